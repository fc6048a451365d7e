// Plain graphics records shared by the engine interface and the user-mode graphics
// interface: points, rectangles, the settings record's public part, logical fonts, and
// the mix modes, stretch modes and hatch styles both name.
#pragma once

#include <win/base.h>

#pragma pack(push, 4)

// Lays out the records that the graphics headers pass by address, so their sizes and field offsets
// are a binary contract, and the static assertions stop the build when one moves. gdi.h aliases
// the geometry records under its own names (POINT is POINTL), so both layers share them without
// conversion. In the settings record, dmFields tells which of the other members carry a value. The
// constants after each record are the values for its fields or for drawing state.
struct POINTL { LONG x; LONG y; };
struct SIZEL { LONG cx; LONG cy; };
struct RECTL { LONG left; LONG top; LONG right; LONG bottom; };
typedef POINTL* PPOINTL;
typedef RECTL* PRECTL;
typedef SIZEL* PSIZEL;
// Red sits in the low byte: RGB(1, 2, 3) in gdi.h gives 0x00030201. RGBQUAD there starts with
// blue, so the two can't be copied onto each other.
typedef DWORD COLORREF;

// Public part of the settings record (220 bytes).
struct DEVMODEW {
  WCHAR dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  // Size in bytes of the public part, 220 for this layout; the driver's private data follows it
  // and is counted by dmDriverExtra.
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  SHORT dmOrientation;
  SHORT dmPaperSize;
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[32];
  // The form name ends at offset 166, so this WORD brings the DWORDs after it to 168 without
  // padding.
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
typedef DEVMODEW* PDEVMODEW;
typedef DEVMODEW* LPDEVMODEW;
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200);

// dmFields bits
enum : DWORD {
  // A member counts only when its bit is set: DM_ORIENTATION | DM_COPIES, 0x101, offers
  // dmOrientation and dmCopies and leaves the rest out.
  DM_ORIENTATION = 0x1,
  DM_PAPERSIZE = 0x2,
  DM_PAPERLENGTH = 0x4,
  DM_PAPERWIDTH = 0x8,
  DM_SCALE = 0x10,
  DM_COPIES = 0x100,
  DM_DEFAULTSOURCE = 0x200,
  DM_PRINTQUALITY = 0x400,
  DM_COLOR = 0x800,
  DM_DUPLEX = 0x1000,
  DM_YRESOLUTION = 0x2000,
  DM_TTOPTION = 0x4000,
  DM_COLLATE = 0x8000,
  DM_FORMNAME = 0x10000,
  DM_MEDIATYPE = 0x2000000,
  DM_DITHERTYPE = 0x4000000,
};

// Mode bits of the document-properties calls: take the caller's record in, hand one out.
#define DM_OUT_BUFFER 2
// Separate bits, so both can be asked for in one call: 8 | 2 is 10.
#define DM_IN_BUFFER 8

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4
// Negative, so that dmPrintQuality can tell these levels from a positive resolution in dots per
// inch; the field must stay signed.
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMBIN_CASSETTE 14

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Room for 31 characters and the terminating null.
  WCHAR lfFaceName[32];
};
static_assert(sizeof(LOGFONTW) == 92);

// Matches LOGFONTW over its first 28 bytes; only the face name differs, 32 bytes against 64, which
// gives 60 and 92 in all.
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[32];
};
static_assert(sizeof(LOGFONTA) == 60);

// Character sets of fonts (lfCharSet, IFIMETRICS jWinCharSet).
enum : BYTE {
  ANSI_CHARSET = 0,
  DEFAULT_CHARSET = 1,
  SYMBOL_CHARSET = 2,
  SHIFTJIS_CHARSET = 128,
  HANGEUL_CHARSET = 129,
  // Same value as HANGEUL_CHARSET, so a switch can't have a case for each.
  HANGUL_CHARSET = 129,
  JOHAB_CHARSET = 130,
  GB2312_CHARSET = 134,
  CHINESEBIG5_CHARSET = 136,
  GREEK_CHARSET = 161,
  TURKISH_CHARSET = 162,
  VIETNAMESE_CHARSET = 163,
  HEBREW_CHARSET = 177,
  ARABIC_CHARSET = 178,
  BALTIC_CHARSET = 186,
  RUSSIAN_CHARSET = 204,
  THAI_CHARSET = 222,
  EASTEUROPE_CHARSET = 238,
  OEM_CHARSET = 255,
};

// Pitch (low bits) and family (high nibble) of lfPitchAndFamily.
enum : BYTE {
  DEFAULT_PITCH = 0,
  FIXED_PITCH = 1,
  VARIABLE_PITCH = 2,
  // Combined with a pitch by OR: VARIABLE_PITCH | FF_SWISS is 0x22. Mask off the low nibble before
  // comparing families.
  FF_DONTCARE = 0x00,
  FF_ROMAN = 0x10,
  FF_SWISS = 0x20,
  FF_MODERN = 0x30,
  FF_SCRIPT = 0x40,
  FF_DECORATIVE = 0x50,
};
#define FW_NORMAL 400
#define FW_SEMIBOLD 600
#define FW_BOLD 700

// The ten-byte PANOSE classification of a typeface.
struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

// Mix modes (ROP2 codes) of pens and fills, from 1 to 16.
enum : ULONG {
  // Each code less one is a truth table indexed by 2 * pen + destination: R2_COPYPEN gives 12,
  // binary 1100, which is set just where the pen bit is.
  R2_BLACK = 1,
  R2_NOTMERGEPEN = 2,
  R2_MASKNOTPEN = 3,
  R2_NOTCOPYPEN = 4,
  R2_MASKPENNOT = 5,
  R2_NOT = 6,
  R2_XORPEN = 7,
  R2_NOTMASKPEN = 8,
  R2_MASKPEN = 9,
  R2_NOTXORPEN = 10,
  R2_NOP = 11,
  R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13,
  R2_MERGEPENNOT = 14,
  R2_MERGEPEN = 15,
  R2_WHITE = 16,
};

// Stretch modes.
enum : ULONG {
  // The STRETCH_ macros in gdi.h expand to these names, so a rename here breaks them.
  BLACKONWHITE = 1,
  WHITEONBLACK = 2,
  COLORONCOLOR = 3,
  HALFTONE = 4,
};

// Hatch styles of brushes.
enum : ULONG {
  HS_HORIZONTAL = 0,
  HS_VERTICAL = 1,
  HS_FDIAGONAL = 2,
  HS_BDIAGONAL = 3,
  HS_CROSS = 4,
  HS_DIAGCROSS = 5,
  // One past the last style, a bound and not a hatch.
  HS_DDI_MAX = 6,
};

#pragma pack(pop)
