// The EMF journal's byte format, shared by the graphics driver that writes it and the
// family's print processor that checks and plays it. Standard record types keep the public
// enhanced-metafile layout; where the journal departs from it (the "ZEMF" tag instead of a
// header, records not aligned, the image headers with an extra u32 and a ROP index, bit 31
// on compressed images, the zero u32 standing for a 24-bit colour table, its own record
// types, the page table last as type 14) this file is the format. Little-endian, packed.
#pragma once

#include <win/base.h>
#include <win/gdi_types.h>

#include <cstddef>

namespace journal {

inline constexpr char kDatatypeTag[4] = {'Z', 'E', 'M', 'F'};
inline constexpr DWORD kCompressedBit = 0x80000000u;

// Record types.
enum : DWORD {
  kPageTable = 14,  // the last record; the public end-of-file number
  kPolyBezierTo = 5,
  kPolylineTo = 6,
  kSetBrushOrgEx = 13,
  kSetBkMode = 18,
  kSetPolyFillMode = 19,
  kSetRop2 = 20,
  kSetStretchBltMode = 21,
  kSetTextAlign = 22,
  kSetColorAdjustment = 23,
  kSetTextColor = 24,
  kSetBkColor = 25,
  kMoveToEx = 27,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrushIndirect = 39,
  kDeleteObject = 40,
  kSetMiterLimit = 58,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStrokeAndFillPath = 63,
  kStrokePath = 64,
  kSelectClipPath = 67,
  kExtSelectClipRgn = 75,
  kBitBlt = 76,
  kStretchDIBits = 81,
  kExtCreateFontIndirectW = 82,
  kExtTextOutW = 84,
  kCreateDibPatternBrushPt = 94,
  kExtCreatePen = 95,
  // The journal's own records.
  kPageStart = 106,
  kPassThrough = 107,
  kRopRectangle = 108,
  kGlyphImage = 111,
  kJob = 112,
  kPageEnd = 115,
  kJobOptions = 116,
  kSettings = 117,
};

// Tags of the tag lists.
enum : DWORD {
  kTagEnd = 0,
  kTagOrientation = 1,
  kTagPaper = 2,
  kTagPrintableArea = 3,
  kTagPaperArea = 4,
  kTagCopies = 5,
  kTagSource = 6,
  kTagResolution = 7,
  kTagColorJob = 8,
  kTagDuplex = 9,
  kTagCollated = 10,
  kTagPaperType = 11,
  kTagNupOption = 12,
  kTagColumns = 14,
  kTagNupLayout = 17,
  kTagAccount = 40,
  kTagDocumentName = 41,
};

// Tags of the eight page properties, in column order, and their offsets in a page row.
inline constexpr DWORD kPropertyTags[8] = {28, 32, 33, 34, 35, 42, 43, 44};
inline constexpr int kPropertyCount = 8;

#pragma pack(push, 1)

struct RecordHeader {
  DWORD type;
  DWORD size;
};

struct TagHeader {
  DWORD tag;
  DWORD size;  // the whole tag record
};

struct TagValue {  // a tag with one u32
  DWORD tag;
  DWORD size;
  DWORD value;
};
static_assert(sizeof(TagValue) == 12);

struct JobRecord {
  DWORD type;  // 112
  DWORD size;
  DWORD version;   // 2
  DWORD playback;  // 1 when the processor plays the journal back through the driver
  BYTE reserved[8];
  char model[32];
  DWORD tagBytes;
  DWORD tagOffset;  // 64
};
static_assert(sizeof(JobRecord) == 64);

struct JobOptionsRecord {
  DWORD type;  // 116
  DWORD size;
  DWORD tagBytes;
  DWORD tagOffset;  // 16
};
static_assert(sizeof(JobOptionsRecord) == 16);

struct PageStartRecord {
  DWORD type;  // 106
  DWORD size;
  DWORD page;  // from 1
  DWORD tagBytes;
  DWORD tagOffset;  // 20
};
static_assert(sizeof(PageStartRecord) == 20);

struct PageEndRecord {
  DWORD type;  // 115
  DWORD size;  // 128
  DWORD tagBytes;  // 108
  DWORD tagOffset;  // 16
  TagValue properties[8];
  TagValue end;
  DWORD sizeAgain;
};
static_assert(sizeof(PageEndRecord) == 128);

struct PageRow {
  DWORD offset;  // stream offset of the page's first record
  DWORD properties[8];
};
static_assert(sizeof(PageRow) == 36);

// The head of the page-table record (and of the buffer the writer keeps it in).
struct PageTableHead {
  DWORD type;  // 14 in the stream; the column flags while the writer keeps the table
  DWORD size;  // 16 + 36 x pages in the stream; the current page's flags while writing
  WORD pages;
  WORD rowBytes;  // 36, 0 for a document without pages
};
static_assert(sizeof(PageTableHead) == 12);

struct DwordRecord {  // SETBKMODE, SETROP2, SELECTOBJECT, DELETEOBJECT, ...
  DWORD type;
  DWORD size;  // 12
  DWORD value;
};
static_assert(sizeof(DwordRecord) == 12);

struct PointRecord {  // MOVETOEX, SETBRUSHORGEX
  DWORD type;
  DWORD size;  // 16
  LONG x;
  LONG y;
};
static_assert(sizeof(PointRecord) == 16);

struct ClipRegionRecord {  // EXTSELECTCLIPRGN without a region
  DWORD type;
  DWORD size;  // 20
  DWORD regionBytes;  // 0
  DWORD mode;  // 5, copy
  DWORD reserved;
};
static_assert(sizeof(ClipRegionRecord) == 20);

struct BoundsRecord {  // FILLPATH, STROKEPATH, STROKEANDFILLPATH
  DWORD type;
  DWORD size;  // 24
  RECTL bounds;
};
static_assert(sizeof(BoundsRecord) == 24);

struct PolyRecord {  // POLYBEZIERTO, POLYLINETO; points follow
  DWORD type;
  DWORD size;  // 28 + 8 n
  RECTL bounds;
  DWORD count;
};
static_assert(sizeof(PolyRecord) == 28);

struct CreatePenRecord {
  DWORD type;  // 38
  DWORD size;  // 28
  DWORD handle;
  DWORD style;
  LONG width;
  LONG widthY;
  DWORD color;
};
static_assert(sizeof(CreatePenRecord) == 28);

struct CreateBrushRecord {
  DWORD type;  // 39
  DWORD size;  // 24
  DWORD handle;
  DWORD style;  // 0 solid, 2 hatched
  DWORD color;
  DWORD hatch;
};
static_assert(sizeof(CreateBrushRecord) == 24);

struct PatternBrushRecord {  // bitmap info and bits follow
  DWORD type;  // 94
  DWORD size;
  DWORD handle;
  DWORD usage;  // 0
  DWORD infoOffset;  // 32
  DWORD infoBytes;
  DWORD bitsOffset;
  DWORD bitsBytes;
};
static_assert(sizeof(PatternBrushRecord) == 32);

struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  DWORD elpBrushStyle;
  DWORD elpColor;
  DWORD elpHatch;
  DWORD elpNumEntries;
  // elpStyleEntry[] follows
};
static_assert(sizeof(EXTLOGPEN) == 24);

struct ExtCreatePenRecord {  // style entries, then bitmap info and bits of a pattern pen
  DWORD type;  // 95
  DWORD size;
  DWORD handle;
  DWORD infoOffset;
  DWORD infoBytes;
  DWORD bitsOffset;
  DWORD bitsBytes;
  EXTLOGPEN pen;
};
static_assert(sizeof(ExtCreatePenRecord) == 52);

struct BITMAPINFOHEADER {
  DWORD biSize;  // 40
  LONG biWidth;
  LONG biHeight;  // negative for top-down rows
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BitBltRecord {  // bitmap info and bits follow
  DWORD type;  // 76, with bit 31 for compressed bits
  DWORD size;
  RECTL bounds;
  LONG left, top, width, height;
  DWORD rop;  // the ternary ROP index, 0 to 255
  LONG srcX, srcY;
  BYTE srcXform[24];
  DWORD srcBkColor;
  DWORD usage;
  DWORD infoOffset;  // 104
  DWORD infoBytes;
  DWORD bitsOffset;
  DWORD bitsBytes;  // as stored
  DWORD rawBytes;   // before compression
};
static_assert(sizeof(BitBltRecord) == 104);

struct StretchDIBitsRecord {  // bitmap info and bits follow
  DWORD type;  // 81, with bit 31 for compressed bits
  DWORD size;
  RECTL bounds;
  LONG left, top;
  LONG srcX, srcY;
  LONG srcWidth, srcHeight;
  DWORD infoOffset;  // 84
  DWORD infoBytes;
  DWORD bitsOffset;
  DWORD bitsBytes;  // as stored
  DWORD rawBytes;   // before compression
  DWORD usage;
  DWORD rop;  // the ternary ROP index
  LONG width, height;
};
static_assert(sizeof(StretchDIBitsRecord) == 84);

struct RopRectangleRecord {
  DWORD type;  // 108
  DWORD size;  // 44
  BYTE reserved[16];
  LONG left, top, width, height;
  DWORD rop;
};
static_assert(sizeof(RopRectangleRecord) == 44);

struct EXTLOGFONTW {
  ::LOGFONTW elfLogFont;
  WCHAR elfFullName[64];
  WCHAR elfStyle[32];
  DWORD elfVersion;
  DWORD elfStyleSize;
  DWORD elfMatch;
  DWORD elfReserved;
  BYTE elfVendorId[4];
  DWORD elfCulture;
  ::PANOSE elfPanose;
  BYTE pad[2];
};
static_assert(sizeof(EXTLOGFONTW) == 320);

struct CreateFontRecord {
  DWORD type;  // 82
  DWORD size;  // 332
  DWORD handle;
  EXTLOGFONTW font;
};
static_assert(sizeof(CreateFontRecord) == 332);

struct ExtTextOutRecord {  // the string and the position or advance array follow
  DWORD type;  // 84
  DWORD size;
  RECTL bounds;
  DWORD graphicsMode;
  FLOAT xScale, yScale;
  LONG x, y;
  DWORD count;
  DWORD stringOffset;  // 76
  DWORD options;
  RECTL rect;
  DWORD arrayOffset;
};
static_assert(sizeof(ExtTextOutRecord) == 76);

struct GlyphImageRecord {  // the one-bit image follows
  DWORD type;  // 111
  DWORD size;
  DWORD glyphSet;
  DWORD glyph;
  LONG originX, originY;
  DWORD width, height;
  DWORD imageOffset;  // 40
  DWORD imageBytes;
};
static_assert(sizeof(GlyphImageRecord) == 40);

struct PassThroughRecord {  // the printer data follows
  DWORD type;  // 107
  DWORD size;
  DWORD escape;  // 19
  DWORD inSize;
  DWORD outSize;
};
static_assert(sizeof(PassThroughRecord) == 20);

#pragma pack(pop)

// Ternary ROP indexes the journal treats as plain (no page flag 0x80).
inline bool PlainRop(DWORD rop) { return rop == 0x00 || rop == 0xAA || rop == 0xCC || rop == 0xF0 || rop == 0xFF; }
// ROP2 codes the journal treats as plain.
inline bool PlainRop2(DWORD rop2) { return rop2 == 1 || rop2 == 11 || rop2 == 13 || rop2 == 16; }

}  // namespace journal
