// The journal path's writer, shared by its document control, vector drawing, images and
// text: counted record output, the job and page records, the page table, the page flags,
// the four object tables and the state records every drawing call begins with. The byte
// format is common/journal_format.h.
#pragma once

#include "driver/pdev.h"

#include <common/journal_format.h>

struct RealizedBrush;

// Bits of the current page's flags (kept in the page table's head).
inline constexpr DWORD kPageGray = 0x01;
inline constexpr DWORD kPageColor = 0x02;
inline constexpr DWORD kPageTable256 = 0x04;
inline constexpr DWORD kPageDirect = 0x08;
inline constexpr DWORD kPageText = 0x10;
inline constexpr DWORD kPageDrawing = 0x20;
inline constexpr DWORD kPageStretch = 0x40;
inline constexpr DWORD kPageRop = 0x80;

inline constexpr int kObjectSlots = 64;
inline constexpr ULONG kObjectEntrySize = 16;
inline constexpr ULONG kGlyphSetEntrySize = 8204;
inline constexpr ULONG kPageTableBytes = 65520;
inline constexpr ULONG kPageTableRows = (kPageTableBytes - 12) / 36;  // 1,819
inline constexpr WORD kMaxJournalPages = 65535;

#pragma pack(push, 1)
struct ObjectEntry {
  DWORD handle;
  DWORD key1;
  DWORD key2;
  WORD age;  // 1 the most recently used, 0 a free entry
  BYTE pad[2];
};
static_assert(sizeof(ObjectEntry) == kObjectEntrySize);

struct GlyphSetEntry {
  DWORD handle;
  DWORD fontId;
  WORD age;
  BYTE pad[2];
  WORD sent[4096];  // bit 15 - (g mod 16) of word g / 16: glyph g was sent with this set
};
static_assert(sizeof(GlyphSetEntry) == kGlyphSetEntrySize);
#pragma pack(pop)

enum class ObjectTable { kFonts = 0, kBrushes = 1, kPens = 2 };

inline bool JournalLanguage4(const DriverPdev* p) { return p->outputLanguage == kLanguageJournal; }
inline bool JournalPageOpen(const DriverPdev* p) { return (p->docState & 0x02) != 0; }

// Output. Every byte goes through WriteJournal; a drawing record is also counted for the
// page's properties.
void JournalWrite(DriverPdev* p, const void* bytes, ULONG count);
void JournalWriteCounted(DriverPdev* p, const void* bytes, ULONG count);
// Counts one record of `count` bytes whose pieces the caller then writes uncounted.
void JournalCount(DriverPdev* p, ULONG count);
void JournalRecord0(DriverPdev* p, DWORD type);                        // 8 bytes, counted
void JournalRecord1(DriverPdev* p, DWORD type, DWORD value);           // 12 bytes, counted
void JournalPoint(DriverPdev* p, DWORD type, LONG x, LONG y);          // 16 bytes, counted
void JournalBounds(DriverPdev* p, DWORD type);                         // 24 bytes, counted
void JournalResetClipRecord(DriverPdev* p);                            // EXTSELECTCLIPRGN copy, no region

// The page table and the current page's flags.
journal::PageTableHead* JournalTable(DriverPdev* p);
journal::PageRow* JournalRow(DriverPdev* p, WORD page);  // row of page (from 1), or null
DWORD& JournalPageFlags(DriverPdev* p);
// Makes room for the row of page `page`; false (last error 534) beyond 65,535 pages or
// 8 when the table cannot grow.
bool JournalReserveRow(DriverPdev* p, WORD page);
void NoteJournalColour(DriverPdev* p, DWORD rgb);

// The job records of the first page, the page header with its default state, the page
// end with its properties, and the page table.
void JournalWriteJobRecords(DriverPdev* p);
void JournalWriteSettingsRecord(DriverPdev* p);
BOOL JournalWritePageHeader(DriverPdev* p);
BOOL JournalWritePageEnd(DriverPdev* p);
void JournalWritePageTable(DriverPdev* p);

// Object tables: a find answers the handle or -1 and ages the table; an add takes the next
// handle (written with a DELETEOBJECT for the object it evicts) and answers it.
LONG FindObject(DriverPdev* p, ObjectTable table, DWORD key1, DWORD key2);
DWORD AddObject(DriverPdev* p, ObjectTable table, DWORD key1, DWORD key2);
DWORD NextJournalHandle(DriverPdev* p);
// Forgets a table's entries, writing a DELETEOBJECT for each when `records`.
void ClearObjects(DriverPdev* p, ObjectTable table, bool records);
inline LONG FindFontObject(DriverPdev* p, DWORD id) { return FindObject(p, ObjectTable::kFonts, id, 0); }
inline DWORD AddFontObject(DriverPdev* p, DWORD id) { return AddObject(p, ObjectTable::kFonts, id, 0); }
inline LONG FindBrushObject(DriverPdev* p, DWORD kind, DWORD value) {
  return FindObject(p, ObjectTable::kBrushes, kind, value);
}
inline DWORD AddBrushObject(DriverPdev* p, DWORD kind, DWORD value) {
  return AddObject(p, ObjectTable::kBrushes, kind, value);
}
inline LONG FindPenObject(DriverPdev* p, DWORD width, DWORD color) {
  return FindObject(p, ObjectTable::kPens, width, color);
}
inline DWORD AddPenObject(DriverPdev* p, DWORD width, DWORD color) {
  return AddObject(p, ObjectTable::kPens, width, color);
}
inline void DeleteBrushObjects(DriverPdev* p) { ClearObjects(p, ObjectTable::kBrushes, true); }
// Glyph sets of language 4.
GlyphSetEntry* FindGlyphSet(DriverPdev* p, DWORD fontId);
GlyphSetEntry* AddGlyphSet(DriverPdev* p, DWORD fontId);
bool IsGlyphSent(const GlyphSetEntry* set, ULONG glyph);
void MarkGlyphSent(GlyphSetEntry* set, ULONG glyph);
void DeleteGlyphSets(DriverPdev* p);
// The pen table and the kept extended pen; with `records` a DELETEOBJECT for each.
void DeletePenObjects(DriverPdev* p, bool records);
void ForgetExtendedPen(DriverPdev* p);

// Starts the page when a drawing call comes while a watermark announced one.
void JournalImplicitPage(DriverPdev* p);

// Drawing helpers shared by vector, image and text output.
void JournalSetBkMode(DriverPdev* p, DWORD mode);
void JournalSetRop2(DriverPdev* p, DWORD rop2);
void JournalSetBkColor(DriverPdev* p, DWORD rgb);
void JournalSetTextColor(DriverPdev* p, DWORD rgb);
void JournalSetPolyFillMode(DriverPdev* p, DWORD mode);
BOOL JournalWritePath(DriverPdev* p, PATHOBJ* path, const POINTL* offset);
BOOL JournalSelectClip(DriverPdev* p, CLIPOBJ* clip);
BOOL JournalSelectPen(DriverPdev* p, XFORMOBJ* xform, BRUSHOBJ* brush, LINEATTRS* line);
BOOL JournalSelectBrush(DriverPdev* p, BRUSHOBJ* brush);
// DrvBitBlt's operations without a source: record 108 with the brush when the operation
// uses it.
BOOL JournalRopRectangle(DriverPdev* p, CLIPOBJ* clip, const RECTL* target, BRUSHOBJ* brush, POINTL* brushOrigin,
                         ROP4 rop);
// The bitmap info of a pattern: header and colour table (or the zero u32), with the
// colours noted. Answers the bytes written to `out` (at least 40 + 1024).
ULONG JournalPatternInfo(DriverPdev* p, const RealizedBrush* b, BYTE* out);
// The pattern's rows as the record stores them (24-bit rows for a colour pattern), into
// `out` when given; answers their size.
ULONG JournalPatternBits(const RealizedBrush* b, BYTE* out);

// Image records: the part of the source on the surface as a BITBLT, a stretch as a
// STRETCHDIBITS (the visible part under a trivial or rectangle clip, else whole source
// rows under the clip). FALSE (last error 8) when memory fails.
BOOL JournalWriteImage(DriverPdev* p, const RECTL* target, DWORD rop, const POINTL* srcPoint, SURFOBJ* src,
                       XLATEOBJ* xlate);
BOOL JournalWriteStretchedImage(DriverPdev* p, const RECTL* dst, DWORD rop, const RECTL* srcRect, SURFOBJ* src,
                                CLIPOBJ* clip, XLATEOBJ* xlate);

// Encoders of image bits. Each answers the encoded length, or 0 when the encoding is given
// up (it would exceed its limit) and the raw bits must be stored.
ULONG EncodeRgbRuns(const BYTE* bits, ULONG rowBytes, ULONG width, ULONG rows, BYTE* out);
ULONG EncodeByteRuns(const BYTE* bits, ULONG length, BYTE* out);
// Bytes an encoder's output buffer needs for `raw` bytes of input.
inline ULONG EncodeBound(ULONG raw) { return raw + raw / 64 + 16; }
