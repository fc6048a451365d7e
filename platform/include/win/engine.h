// The graphics engine's driver interface, as a printer graphics driver sees it: the
// records the engine and the driver exchange, the driver function numbers, and the
// engine services a driver may call. Kernel-mode code includes this and nothing of the
// user-mode areas.
#pragma once

#include <win/base.h>
#include <win/gdi_types.h>

#pragma pack(push, 4)

struct HDEV__;
typedef HDEV__* HDEV;
struct DHPDEV__;
typedef DHPDEV__* DHPDEV;
struct DHSURF__;
typedef DHSURF__* DHSURF;
struct HSURF__;
typedef HSURF__* HSURF;
typedef HSURF HBITMAP;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;

typedef LONG_PTR(WINAPI* PFN)();

struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};
struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};
static_assert(sizeof(DRVENABLEDATA) == 12);

#define DDI_DRIVER_VERSION_NT4 0x20000u

// Driver function numbers of the engine.
enum : ULONG {
  INDEX_DrvEnablePDEV = 0,
  INDEX_DrvCompletePDEV = 1,
  INDEX_DrvDisablePDEV = 2,
  INDEX_DrvEnableSurface = 3,
  INDEX_DrvDisableSurface = 4,
  INDEX_DrvResetPDEV = 7,
  INDEX_DrvRealizeBrush = 12,
  INDEX_DrvDitherColor = 13,
  INDEX_DrvStrokePath = 14,
  INDEX_DrvFillPath = 15,
  INDEX_DrvStrokeAndFillPath = 16,
  INDEX_DrvBitBlt = 18,
  INDEX_DrvCopyBits = 19,
  INDEX_DrvStretchBlt = 20,
  INDEX_DrvTextOut = 23,
  INDEX_DrvEscape = 24,
  INDEX_DrvQueryFont = 26,
  INDEX_DrvQueryFontTree = 27,
  INDEX_DrvQueryFontData = 28,
  INDEX_DrvSendPage = 32,
  INDEX_DrvStartPage = 33,
  INDEX_DrvEndDoc = 34,
  INDEX_DrvStartDoc = 35,
  INDEX_DrvGetGlyphMode = 37,
  INDEX_DrvFree = 42,
  INDEX_DrvQueryAdvanceWidths = 53,
  INDEX_DrvStartBanding = 57,
  INDEX_DrvNextBand = 58,
  INDEX_DrvQuerySpoolType = 62,
  INDEX_LAST = 89,
};

struct CIECHROMA { LONG x; LONG y; LONG Y; };
struct COLORINFO {
  CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
  LONG RedGamma, GreenGamma, BlueGamma;
  LONG MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye;
  LONG YellowInMagentaDye, CyanInYellowDye, MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);

struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
};
static_assert(sizeof(GDIINFO) == 264);

struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};
static_assert(sizeof(DEVINFO) == 300);

#define DT_RASPRINTER 2

// Bitmap formats.
enum : ULONG {
  BMF_1BPP = 1,
  BMF_4BPP = 2,
  BMF_8BPP = 3,
  BMF_16BPP = 4,
  BMF_24BPP = 5,
  BMF_32BPP = 6,
};
#define BMF_TOPDOWN 0x0001u
#define BMF_NOZEROINIT 0x0002u

// Surface types.
#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};
static_assert(sizeof(SURFOBJ) == 52);

// Hook flags of EngAssociateSurface.
enum : FLONG {
  HOOK_BITBLT = 0x1,
  HOOK_STRETCHBLT = 0x2,
  HOOK_TEXTOUT = 0x8,
  HOOK_STROKEPATH = 0x20,
  HOOK_FILLPATH = 0x40,
  HOOK_STROKEANDFILLPATH = 0x80,
  HOOK_COPYBITS = 0x400,
};

// Palette modes.
#define PAL_INDEXED 0x1u
#define PAL_BITFIELDS 0x2u
#define PAL_RGB 0x4u
#define PAL_BGR 0x8u

// Pool allocation.
#define FL_ZERO_MEMORY 0x1u

// Escapes the engine passes through from applications.
#define QUERYESCSUPPORT 8
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20

// Flags of DrvEndDoc: the document was aborted.
#define ED_ABORTDOC 1

// ---------------------------------------------------------------------------------------
// Plain engine types. FIX is 28.4 fixed point (16 units a pixel); FLOATL and FLOATOBJ are
// plain 32-bit floats in this engine.
typedef LONG FIX;
typedef float FLOATL;
typedef float FLOATOBJ;
typedef SHORT FWORD;
typedef SHORT FSHORT;
typedef LONG PTRDIFF;
typedef ULONG MIX;
typedef ULONG ROP4;
typedef ULONG HGLYPH;
typedef ULONG_PTR IDENT;
typedef SIZEL SIZE;

#define HGLYPH_INVALID 0xFFFFFFFFu

struct POINTFIX { FIX x; FIX y; };
struct RECTFX { FIX xLeft; FIX yTop; FIX xRight; FIX yBottom; };
struct POINTE { FLOATL x; FLOATL y; };
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};
// A point with 32.32 coordinates; the engine writes 28.4 values into the high parts.
struct POINTQF { LARGE_INTEGER x; LARGE_INTEGER y; };
union FLOAT_LONG {
  FLOATL e;
  LONG l;
};
static_assert(sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16 && sizeof(POINTE) == 8);
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(POINTQF) == 16 && sizeof(FLOAT_LONG) == 4);

#define LTOFX(x) ((FIX)((x) << 4))
#define FXTOL(x) ((LONG)((x) >> 4))
#define FXTOLROUND(x) ((LONG)(((x) + 8) >> 4))

// Raster operations: a ROP4's low byte is the ROP3 where the mask is set, its high byte
// the ROP3 where it is clear. A ROP3's bit (P << 2 | S << 1 | D) is the result for pattern
// P, source S and destination D. A MIX holds two ROP2 codes (1 to 16), foreground in the
// low byte and background in the next. The ROP2 codes, stretch modes and hatch styles
// are shared with the user-mode graphics (win/gdi_types.h).
#define ROP4_FROM_ROP3(rop3) ((ROP4)(((rop3) & 0xFF) | (((rop3) & 0xFF) << 8)))

// The engine's error for a pixel format it cannot take.
#define ERROR_INVALID_PIXEL_FORMAT 2000

// ---------------------------------------------------------------------------------------
// Clip objects.
enum : BYTE {
  DC_TRIVIAL = 0,
  DC_RECT = 1,
  DC_COMPLEX = 3,
};
enum : BYTE {
  FC_RECT = 1,
  FC_RECT4 = 2,
  FC_COMPLEX = 3,
};
enum : BYTE {
  TC_RECTANGLES = 0,
  TC_PATHOBJ = 2,
};
#define OC_BANK_CLIP 1
// Enumeration kinds and directions of CLIPOBJ_cEnumStart.
enum : ULONG {
  CT_RECTANGLES = 0,
};
enum : ULONG {
  CD_RIGHTDOWN = 0,
  CD_LEFTDOWN = 1,
  CD_RIGHTUP = 2,
  CD_LEFTUP = 3,
  CD_ANY = 4,
};
#define CD_LEFTWARDS 1u
#define CD_UPWARDS 2u

struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
static_assert(sizeof(CLIPOBJ) == 24);
static_assert(offsetof(CLIPOBJ, iDComplexity) == 20);

// The batch CLIPOBJ_bEnum fills: c rectangles follow the count.
struct ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
};
static_assert(sizeof(ENUMRECTS) == 20);

// ---------------------------------------------------------------------------------------
// Paths. Points are 28.4; a batch carries the flags of its subpath.
enum : FLONG {
  PD_BEGINSUBPATH = 0x01,
  PD_ENDSUBPATH = 0x02,
  PD_RESETSTYLE = 0x04,
  PD_CLOSEFIGURE = 0x08,
  PD_BEZIERS = 0x10,
  PD_ALL = 0x1F,
};
enum : FLONG {
  PO_BEZIERS = 0x01,
  PO_ELLIPSE = 0x02,
  PO_ALL_INTEGERS = 0x04,
  PO_ENUM_AS_INTEGERS = 0x08,
};
// Fill modes of EngFillPath.
enum : FLONG {
  FP_ALTERNATEMODE = 1,
  FP_WINDINGMODE = 2,
};

struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};
static_assert(sizeof(PATHOBJ) == 8);

struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};
static_assert(sizeof(PATHDATA) == 12);

// ---------------------------------------------------------------------------------------
// Brushes. iSolidColor is 0x00BBGGRR, or -1 when the brush is a hatch or a pattern.
// The hatch argument of DrvRealizeBrush for a colour to dither: the colour in the low 24 bits.
#define RB_DITHERCOLOR 0x80000000u
// Answers of DrvDitherColor.
enum : ULONG {
  DCR_SOLID = 0,
  DCR_DRIVER = 1,
  DCR_HALFTONE = 2,
};
#define DM_DEFAULT 0x00000001u
#define DM_MONOCHROME 0x00000002u

enum : FLONG {
  BR_DEVICE_ICM = 0x01,
  BR_HOST_ICM = 0x02,
  BR_CMYKCOLOR = 0x04,
  BR_ORIGCOLOR = 0x08,
};

struct BRUSHOBJ {
  ULONG iSolidColor;
  PVOID pvRbrush;
  FLONG flColorType;
};
static_assert(sizeof(BRUSHOBJ) == 12);

// ---------------------------------------------------------------------------------------
// Colour translation from a source surface's pixels to colours. In this engine
// XLATEOBJ_iXlate always answers a colour 0x00BBGGRR, on every device. An indexed source
// has cEntries colours in pulXlate.
enum : FLONG {
  XO_TRIVIAL = 0x01,
  XO_TABLE = 0x02,
  XO_TO_MONO = 0x04,
  XO_FROM_CMYK = 0x08,
  XO_DEVICE_ICM = 0x10,
  XO_HOST_ICM = 0x20,
};
// Palettes of XLATEOBJ_cGetPalette.
enum : ULONG {
  XO_SRCPALETTE = 1,
  XO_DESTPALETTE = 2,
  XO_DESTDCPALETTE = 3,
  XO_SRCBITFIELDS = 4,
  XO_DESTBITFIELDS = 5,
};

struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};
static_assert(sizeof(XLATEOBJ) == 20);

// ---------------------------------------------------------------------------------------
// Transforms: x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy.
struct XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
};
static_assert(sizeof(XFORML) == 24);

struct FLOATOBJ_XFORM {
  FLOATOBJ eM11;
  FLOATOBJ eM12;
  FLOATOBJ eM21;
  FLOATOBJ eM22;
  FLOATOBJ eDx;
  FLOATOBJ eDy;
};
static_assert(sizeof(FLOATOBJ_XFORM) == 24);

struct XFORMOBJ {
  ULONG ulReserved;
};
static_assert(sizeof(XFORMOBJ) == 4);

// Complexity of a transform (XFORMOBJ_iGetXform); DDI_ERROR when it cannot be had.
enum : ULONG {
  GX_IDENTITY = 0,
  GX_OFFSET = 1,
  GX_SCALE = 2,
  GX_GENERAL = 3,
};
#define DDI_ERROR 0xFFFFFFFFu
// Modes of XFORMOBJ_bApplyXform: POINTL to POINTL, its inverse, POINTL to POINTFIX, and
// POINTFIX back to POINTL through the inverse.
enum : ULONG {
  XF_LTOL = 0,
  XF_INV_LTOL = 1,
  XF_LTOFX = 2,
  XF_INV_FXTOL = 3,
};

// ---------------------------------------------------------------------------------------
// Line attributes. A cosmetic line has an integer width (elWidth.l) and styles in the
// device's style units (GDIINFO xStyleStep, yStyleStep, denStyleStep); a geometric line
// has a float width and styles in world units, taken through the transform.
enum : FLONG {
  LA_GEOMETRIC = 0x01,
  LA_ALTERNATE = 0x02,
  LA_STARTGAP = 0x04,
  LA_STYLED = 0x08,
};
enum : ULONG {
  JOIN_ROUND = 0,
  JOIN_BEVEL = 1,
  JOIN_MITER = 2,
};
enum : ULONG {
  ENDCAP_ROUND = 0,
  ENDCAP_SQUARE = 1,
  ENDCAP_BUTT = 2,
};

struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;
  FLOAT_LONG elStyleState;
};
static_assert(sizeof(LINEATTRS) == 32);

// ---------------------------------------------------------------------------------------
// Colour adjustment handed to a stretch (24 bytes).
struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);

// ---------------------------------------------------------------------------------------
// Font metrics. Offsets (dp...) count from the start of the record that holds them.
enum : FLONG {
  FM_INFO_TECH_TRUETYPE = 0x00000001,
  FM_INFO_TECH_BITMAP = 0x00000002,
  FM_INFO_TECH_STROKE = 0x00000004,
  FM_INFO_TECH_OUTLINE_NOT_TRUETYPE = 0x00000008,
  FM_INFO_ARB_XFORMS = 0x00000010,
  FM_INFO_1BPP = 0x00000020,
  FM_INFO_4BPP = 0x00000040,
  FM_INFO_8BPP = 0x00000080,
  FM_INFO_16BPP = 0x00000100,
  FM_INFO_24BPP = 0x00000200,
  FM_INFO_32BPP = 0x00000400,
  FM_INFO_INTEGER_WIDTH = 0x00000800,
  FM_INFO_CONSTANT_WIDTH = 0x00001000,
  FM_INFO_NOT_CONTIGUOUS = 0x00002000,
  FM_INFO_TECH_MM = 0x00004000,
  FM_INFO_RETURNS_OUTLINES = 0x00008000,
  FM_INFO_RETURNS_STROKES = 0x00010000,
  FM_INFO_RETURNS_BITMAPS = 0x00020000,
  FM_INFO_DSIG = 0x00040000,
  FM_INFO_RIGHT_HANDED = 0x00080000,
  FM_INFO_INTEGRAL_SCALING = 0x00100000,
  FM_INFO_90DEGREE_ROTATIONS = 0x00200000,
  FM_INFO_OPTICALLY_FIXED_PITCH = 0x00400000,
  FM_INFO_DO_NOT_ENUMERATE = 0x00800000,
  FM_INFO_ISOTROPIC_SCALING_ONLY = 0x01000000,
  FM_INFO_ANISOTROPIC_SCALING_ONLY = 0x02000000,
  FM_INFO_TECH_CFF = 0x04000000,
  FM_INFO_FAMILY_EQUIV = 0x08000000,
  FM_INFO_DBCS_FIXED_PITCH = 0x10000000,
  FM_INFO_NONNEGATIVE_AC = 0x20000000,
  FM_INFO_IGNORE_TC_RA_ABLE = 0x40000000,
  FM_INFO_TECH_TYPE1 = 0x80000000,
};
enum : USHORT {
  FM_SEL_ITALIC = 0x0001,
  FM_SEL_UNDERSCORE = 0x0002,
  FM_SEL_NEGATIVE = 0x0004,
  FM_SEL_OUTLINED = 0x0008,
  FM_SEL_STRIKEOUT = 0x0010,
  FM_SEL_BOLD = 0x0020,
  FM_SEL_REGULAR = 0x0040,
};
// Embedding rights (fsType).
enum : USHORT {
  FM_NO_EMBEDDING = 0x0002,
  FM_READONLY_EMBED = 0x0004,
  FM_EDITABLE_EMBED = 0x0008,
};

struct IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;
  PTRDIFF dpwszUniqueName;
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
};
static_assert(sizeof(IFIMETRICS) == 184);
static_assert(offsetof(IFIMETRICS, dpFontSim) == 24);
static_assert(offsetof(IFIMETRICS, dpCharSets) == 40);
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44);
static_assert(offsetof(IFIMETRICS, flInfo) == 48);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56);
static_assert(offsetof(IFIMETRICS, fwdAveCharWidth) == 76);
static_assert(offsetof(IFIMETRICS, fwdUnderscoreSize) == 100);
static_assert(offsetof(IFIMETRICS, chFirstChar) == 108);
static_assert(offsetof(IFIMETRICS, wcFirstChar) == 112);
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 120);
static_assert(offsetof(IFIMETRICS, rclFontBox) == 144);
static_assert(offsetof(IFIMETRICS, achVendId) == 160);
static_assert(offsetof(IFIMETRICS, cKerningPairs) == 164);
static_assert(offsetof(IFIMETRICS, panose) == 172);

// Extra metrics that may follow IFIMETRICS when cjIfiExtra is non-zero.
struct IFIEXTRA {
  ULONG ulIdentifier;
  PTRDIFF dpFontSig;
  ULONG cig;
  PTRDIFF dpDesignVector;
  PTRDIFF dpAxesInfoW;
  ULONG aulReserved[1];
};
static_assert(sizeof(IFIEXTRA) == 24);

// Simulations a face allows: offsets, from the start of this record, of FONTDIFF records
// (0 when the simulation is not offered).
struct FONTSIM {
  PTRDIFF dpBold;
  PTRDIFF dpItalic;
  PTRDIFF dpBoldItalic;
};
static_assert(sizeof(FONTSIM) == 12);

struct FONTDIFF {
  BYTE jReserved1;
  BYTE jReserved2;
  BYTE jReserved3;
  BYTE bWeight;
  USHORT usWinWeight;
  FSHORT fsSelection;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  POINTL ptlCaret;
};
static_assert(sizeof(FONTDIFF) == 20);

struct FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  FWORD fwdKern;
};
static_assert(sizeof(FD_KERNINGPAIR) == 6);

struct FD_XFORM {
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
};
static_assert(sizeof(FD_XFORM) == 16);

struct FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
};
static_assert(sizeof(FD_DEVICEMETRICS) == 124);
static_assert(offsetof(FD_DEVICEMETRICS, fxMaxAscender) == 24);
static_assert(offsetof(FD_DEVICEMETRICS, cxMax) == 64);
static_assert(offsetof(FD_DEVICEMETRICS, lNonLinearExtLeading) == 92);

// Glyph set of a font: cRuns runs of consecutive characters, each with its glyph handles
// (phg null when the handles are the characters themselves).
struct WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
};
static_assert(sizeof(WCRUN) == 8);
struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
};
static_assert(sizeof(FD_GLYPHSET) == 24);
static_assert(offsetof(FD_GLYPHSET, awcrun) == 16);
enum : FLONG {
  GS_UNICODE_HANDLES = 0x01,
  GS_8BIT_HANDLES = 0x02,
  GS_16BIT_HANDLES = 0x04,
};

// ---------------------------------------------------------------------------------------
// Glyphs. A glyph's bits: rows from the top, each padded to a whole byte, most significant
// bit leftmost; ptlOrigin is the bitmap's top-left corner relative to the glyph's origin.
struct GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[1];
};
static_assert(sizeof(GLYPHBITS) == 20);
static_assert(offsetof(GLYPHBITS, aj) == 16);

union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};
static_assert(sizeof(GLYPHDEF) == 4);

// Metrics of one glyph in 28.4: fxD the advance, fxA and fxAB the start and end of the ink
// along the baseline, fxInkTop and fxInkBottom the ink's extent from the baseline towards
// the ascent (the bottom of a descender is negative), rclInk the ink box in pixels
// relative to the origin, ptqD the advance vector (28.4 values in the high parts).
struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
};
static_assert(sizeof(GLYPHDATA) == 60);
static_assert(offsetof(GLYPHDATA, rclInk) == 28);
static_assert(offsetof(GLYPHDATA, ptqD) == 44);

struct GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
};
static_assert(sizeof(GLYPHPOS) == 16);

// ---------------------------------------------------------------------------------------
// Strings of glyphs.
enum : FLONG {
  SO_FLAG_DEFAULT_PLACEMENT = 0x00000001,
  SO_HORIZONTAL = 0x00000002,
  SO_VERTICAL = 0x00000004,
  SO_REVERSED = 0x00000008,
  SO_ZERO_BEARINGS = 0x00000010,
  SO_CHAR_INC_EQUAL_BM_BASE = 0x00000020,
  SO_MAXEXT_EQUAL_BM_SIDE = 0x00000040,
  SO_DO_NOT_SUBSTITUTE_DEVICE_FONT = 0x00000080,
  SO_GLYPHINDEX_TEXTOUT = 0x00000100,
  SO_ESC_NOT_ORIENT = 0x00000200,
  SO_DXDY = 0x00000400,
  SO_CHARACTER_EXTRA = 0x00000800,
  SO_BREAK_EXTRA = 0x00001000,
};

// pgp is null when the glyphs are to be enumerated (STROBJ_vEnumStart, STROBJ_bEnum);
// pwszOrg is null for glyph-index text.
struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
};
static_assert(sizeof(STROBJ) == 36);

// ---------------------------------------------------------------------------------------
// Realized fonts.
enum : FLONG {
  FO_TYPE_RASTER = 0x00000001,
  FO_TYPE_DEVICE = 0x00000002,
  FO_TYPE_TRUETYPE = 0x00000004,
  FO_TYPE_OPENTYPE = 0x00000008,
  FO_SIM_BOLD = 0x00002000,
  FO_SIM_ITALIC = 0x00004000,
  FO_EM_HEIGHT = 0x00008000,
  FO_GRAY16 = 0x00010000,
  FO_NOGRAY16 = 0x00020000,
  FO_NOHINTS = 0x00040000,
  FO_NO_CHOICE = 0x00080000,
  FO_CFF = 0x00100000,
  FO_POSTSCRIPT = 0x00200000,
  FO_MULTIPLEMASTER = 0x00400000,
  FO_VERT_FACE = 0x00800000,
  FO_DBCS_FONT = 0x01000000,
};
// Modes of FONTOBJ_cGetGlyphs and answers of DrvGetGlyphMode.
enum : ULONG {
  FO_HGLYPHS = 0,
  FO_GLYPHBITS = 1,
  FO_PATHOBJ = 2,
};
// Modes of DrvQueryFontData, DrvQueryAdvanceWidths and DrvQueryFontTree.
enum : ULONG {
  QFD_GLYPHANDBITMAP = 1,
  QFD_GLYPHANDOUTLINE = 2,
  QFD_MAXEXTENTS = 3,
  QFD_TT_GLYPHANDBITMAP = 4,
  QFD_TT_GRAY1_BITMAP = 5,
};
enum : ULONG {
  QAW_GETWIDTHS = 0,
  QAW_GETEASYWIDTHS = 1,
};
enum : ULONG {
  QFT_LIGATURES = 1,
  QFT_KERNPAIRS = 2,
  QFT_GLYPHSET = 3,
};

// iUniq: one per realization; iTTUniq: one per font file and face, equal across sizes;
// iFace: the face's number (engine faces: in the engine's font list; device faces: the
// driver's face number).
struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
};
static_assert(sizeof(FONTOBJ) == 44);
static_assert(offsetof(FONTOBJ, iTTUniq) == 16);

#pragma pack(pop)

// Driver functions the engine calls back while it draws or builds objects (the rest of the
// table is called by the engine host, standin/engine_host.h).
typedef BOOL(WINAPI* PFN_DrvCopyBits)(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                                      RECTL* targetRect, POINTL* sourcePoint);
typedef BOOL(WINAPI* PFN_DrvBitBlt)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                    RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                                    POINTL* brushOrigin, ROP4 rop4);
typedef BOOL(WINAPI* PFN_DrvStretchBlt)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                        XLATEOBJ* xlate, COLORADJUSTMENT* adjust, POINTL* halftoneOrigin,
                                        RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode);
typedef BOOL(WINAPI* PFN_DrvStrokePath)(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                        BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix);
typedef BOOL(WINAPI* PFN_DrvFillPath)(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                                      POINTL* brushOrigin, MIX mix, FLONG options);
typedef BOOL(WINAPI* PFN_DrvStrokeAndFillPath)(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                               BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill,
                                               POINTL* brushOrigin, MIX mix, FLONG options);
typedef BOOL(WINAPI* PFN_DrvTextOut)(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                                     RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
typedef BOOL(WINAPI* PFN_DrvRealizeBrush)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                          XLATEOBJ* xlate, ULONG hatch);
typedef ULONG(WINAPI* PFN_DrvDitherColor)(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* cell);
typedef IFIMETRICS*(WINAPI* PFN_DrvQueryFont)(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
typedef PVOID(WINAPI* PFN_DrvQueryFontTree)(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
typedef LONG(WINAPI* PFN_DrvQueryFontData)(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                                           PVOID buffer, ULONG size);
typedef BOOL(WINAPI* PFN_DrvQueryAdvanceWidths)(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                                ULONG count);
typedef ULONG(WINAPI* PFN_DrvGetGlyphMode)(DHPDEV pdev, FONTOBJ* font);
typedef void(WINAPI* PFN_DrvFree)(PVOID block, ULONG_PTR id);

// Engine services. Declared here as the driver calls them; defined by the engine area.
extern "C" {
ZB_API PVOID WINAPI EngAllocMem(ULONG flags, ULONG size, ULONG tag);
ZB_API void WINAPI EngFreeMem(PVOID block);
ZB_API void WINAPI EngSetLastError(ULONG code);
ZB_API ULONG WINAPI EngGetLastError();
ZB_API INT WINAPI EngMulDiv(INT a, INT b, INT c);

ZB_API HANDLE WINAPI EngLoadModule(LPWSTR fileName);
ZB_API PVOID WINAPI EngMapModule(HANDLE module, PULONG size);
ZB_API void WINAPI EngFreeModule(HANDLE module);
ZB_API PVOID WINAPI EngFindResource(HANDLE module, int name, int type, PULONG size);
ZB_API LPWSTR WINAPI EngGetDriverName(HDEV device);
ZB_API LPWSTR WINAPI EngGetPrinterDataFileName(HDEV device);

// Printer data and information through the engine (result: a system error code).
ZB_API DWORD WINAPI EngGetPrinterData(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data,
                                      DWORD size, LPDWORD needed);
ZB_API BOOL WINAPI EngGetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
ZB_API BOOL WINAPI EngWritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written);

ZB_API HSURF WINAPI EngCreateDeviceSurface(DHSURF deviceSurface, SIZEL size, ULONG format);
ZB_API HBITMAP WINAPI EngCreateBitmap(SIZEL size, LONG stride, ULONG format, FLONG flags, PVOID bits);
ZB_API BOOL WINAPI EngAssociateSurface(HSURF surface, HDEV device, FLONG hooks);
ZB_API BOOL WINAPI EngMarkBandingSurface(HSURF surface);
ZB_API SURFOBJ* WINAPI EngLockSurface(HSURF surface);
ZB_API void WINAPI EngUnlockSurface(SURFOBJ* surface);
ZB_API BOOL WINAPI EngDeleteSurface(HSURF surface);
ZB_API BOOL WINAPI EngEraseSurface(SURFOBJ* surface, RECTL* rect, ULONG color);

ZB_API HPALETTE WINAPI EngCreatePalette(ULONG mode, ULONG colorCount, ULONG* colors, FLONG red, FLONG green,
                                        FLONG blue);
ZB_API BOOL WINAPI EngDeletePalette(HPALETTE palette);

ZB_API FD_GLYPHSET* WINAPI EngComputeGlyphSet(INT codePage, INT first, INT count);

// Code pages. The ANSI code page is the system's; the N forms convert in it, the other
// two in any code page (0 is the ANSI code page). Sizes and results are in bytes. Only
// whole characters are written: a character that does not fit ends the conversion. A
// byte sequence the code page cannot decode, or a character it lacks, becomes '?'.
// Nothing is terminated that the input did not terminate.
ZB_API void WINAPI EngGetCurrentCodePage(USHORT* oemCodePage, USHORT* ansiCodePage);
ZB_API void WINAPI EngMultiByteToUnicodeN(LPWSTR unicode, ULONG maxUnicodeBytes, ULONG* unicodeBytes, CHAR* multiByte,
                                          ULONG multiByteBytes);
ZB_API void WINAPI EngUnicodeToMultiByteN(CHAR* multiByte, ULONG maxMultiByteBytes, ULONG* multiByteBytes,
                                          LPWSTR unicode, ULONG unicodeBytes);
// Result: the bytes written to the output, or -1 for an unknown code page or bad sizes.
ZB_API INT WINAPI EngMultiByteToWideChar(UINT codePage, LPWSTR wide, INT wideBytes, LPSTR multiByte,
                                         INT multiByteBytes);
ZB_API INT WINAPI EngWideCharToMultiByte(UINT codePage, LPWSTR wide, INT wideBytes, LPSTR multiByte,
                                         INT multiByteBytes);
// Clip objects. CLIPOBJ_cEnumStart answers the number of rectangles when it is known and
// cLimit is not exceeded, else -1; CLIPOBJ_bEnum fills an ENUMRECTS of at most cj bytes and
// answers TRUE while more rectangles follow. The clip's path is freed with EngDeletePath.
ZB_API ULONG WINAPI CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL all, ULONG type, ULONG direction, ULONG limit);
ZB_API BOOL WINAPI CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG cj, ULONG* buffer);
ZB_API PATHOBJ* WINAPI CLIPOBJ_ppoGetPath(CLIPOBJ* clip);
ZB_API void WINAPI EngDeletePath(PATHOBJ* path);

// Paths: batches of 28.4 points; PATHOBJ_bEnum answers TRUE while more batches follow.
ZB_API void WINAPI PATHOBJ_vEnumStart(PATHOBJ* path);
ZB_API BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* data);
ZB_API void WINAPI PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* bounds);

// Brushes. The realization block belongs to the brush and is freed with it.
ZB_API PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG size);
ZB_API PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush);

// Colour translation: the colour 0x00BBGGRR of a source pixel.
ZB_API ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG pixel);
ZB_API ULONG WINAPI XLATEOBJ_cGetPalette(XLATEOBJ* xlate, ULONG palette, ULONG count, ULONG* colors);

// Transforms.
ZB_API ULONG WINAPI XFORMOBJ_iGetXform(XFORMOBJ* xform, XFORML* out);
ZB_API ULONG WINAPI XFORMOBJ_iGetFloatObjXform(XFORMOBJ* xform, FLOATOBJ_XFORM* out);
ZB_API BOOL WINAPI XFORMOBJ_bApplyXform(XFORMOBJ* xform, ULONG mode, ULONG count, PVOID in, PVOID out);

// Engine floating point. FLOATOBJ_GetLong takes the integer part (towards zero).
ZB_API void WINAPI FLOATOBJ_SetFloat(FLOATOBJ* f, FLOATL value);
ZB_API void WINAPI FLOATOBJ_SetLong(FLOATOBJ* f, LONG value);
ZB_API LONG WINAPI FLOATOBJ_GetFloat(FLOATOBJ* f);
ZB_API LONG WINAPI FLOATOBJ_GetLong(FLOATOBJ* f);
ZB_API void WINAPI FLOATOBJ_AddFloat(FLOATOBJ* f, FLOATL value);
ZB_API void WINAPI FLOATOBJ_AddLong(FLOATOBJ* f, LONG value);
ZB_API void WINAPI FLOATOBJ_Add(FLOATOBJ* f, FLOATOBJ* other);
ZB_API void WINAPI FLOATOBJ_SubFloat(FLOATOBJ* f, FLOATL value);
ZB_API void WINAPI FLOATOBJ_SubLong(FLOATOBJ* f, LONG value);
ZB_API void WINAPI FLOATOBJ_Sub(FLOATOBJ* f, FLOATOBJ* other);
ZB_API void WINAPI FLOATOBJ_MulFloat(FLOATOBJ* f, FLOATL value);
ZB_API void WINAPI FLOATOBJ_MulLong(FLOATOBJ* f, LONG value);
ZB_API void WINAPI FLOATOBJ_Mul(FLOATOBJ* f, FLOATOBJ* other);
ZB_API void WINAPI FLOATOBJ_DivFloat(FLOATOBJ* f, FLOATL value);
ZB_API void WINAPI FLOATOBJ_DivLong(FLOATOBJ* f, LONG value);
ZB_API void WINAPI FLOATOBJ_Div(FLOATOBJ* f, FLOATOBJ* other);
ZB_API void WINAPI FLOATOBJ_Neg(FLOATOBJ* f);
ZB_API BOOL WINAPI FLOATOBJ_EqualLong(FLOATOBJ* f, LONG value);
ZB_API BOOL WINAPI FLOATOBJ_GreaterThanLong(FLOATOBJ* f, LONG value);
ZB_API BOOL WINAPI FLOATOBJ_LessThanLong(FLOATOBJ* f, LONG value);
ZB_API BOOL WINAPI FLOATOBJ_Equal(FLOATOBJ* f, FLOATOBJ* other);
ZB_API BOOL WINAPI FLOATOBJ_GreaterThan(FLOATOBJ* f, FLOATOBJ* other);
ZB_API BOOL WINAPI FLOATOBJ_LessThan(FLOATOBJ* f, FLOATOBJ* other);

// Strings of glyphs.
ZB_API void WINAPI STROBJ_vEnumStart(STROBJ* text);
ZB_API BOOL WINAPI STROBJ_bEnum(STROBJ* text, ULONG* count, GLYPHPOS** glyphs);

// Realized fonts. FONTOBJ_cGetGlyphs takes one glyph handle and answers 1 with the
// glyph's GLYPHDATA (its gdf holding GLYPHBITS or a PATHOBJ by the mode), 0 on failure.
// TrueType glyph handles are glyph indices. The file of a collection comes whole.
ZB_API IFIMETRICS* WINAPI FONTOBJ_pifi(FONTOBJ* font);
ZB_API XFORMOBJ* WINAPI FONTOBJ_pxoGetXform(FONTOBJ* font);
ZB_API FD_GLYPHSET* WINAPI FONTOBJ_pfdg(FONTOBJ* font);
ZB_API ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* glyphs, PVOID* out);
ZB_API PVOID WINAPI FONTOBJ_pvTrueTypeFontFile(FONTOBJ* font, ULONG* size);

// The engine's own drawing, into engine bitmaps of 1 and 24 bits per pixel; on a device
// surface the affected rectangle goes through a temporary bitmap and the driver's
// DrvCopyBits. Sources and patterns may have any of the six formats.
ZB_API BOOL WINAPI EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                             RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                             POINTL* brushOrigin, ROP4 rop4);
ZB_API BOOL WINAPI EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                               POINTL* sourcePoint);
ZB_API BOOL WINAPI EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                 COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* targetRect,
                                 RECTL* sourceRect, POINTL* maskPoint, ULONG mode);
ZB_API BOOL WINAPI EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                    COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* targetRect,
                                    RECTL* sourceRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);
ZB_API BOOL WINAPI EngStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                                 POINTL* brushOrigin, LINEATTRS* line, MIX mix);
ZB_API BOOL WINAPI EngFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                               MIX mix, FLONG options);
ZB_API BOOL WINAPI EngStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                        BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin,
                                        MIX mix, FLONG options);
ZB_API BOOL WINAPI EngLineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2,
                             RECTL* bounds, MIX mix);
ZB_API BOOL WINAPI EngPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
ZB_API BOOL WINAPI EngTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                              RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
}
