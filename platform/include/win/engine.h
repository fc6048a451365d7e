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

// Glyph set of a font (only the header the driver keeps is declared here; the runs
// follow it in the engine's block).
struct WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  ULONG* phg;  // HGLYPH array
};
struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
};

// Engine objects that later parts of the driver read; declared here so that every driver
// function has its engine signature.
struct CLIPOBJ;
struct BRUSHOBJ;
struct PATHOBJ;
struct STROBJ;
struct FONTOBJ;
struct XFORMOBJ;
struct LINEATTRS;
struct COLORADJUSTMENT;
struct IFIMETRICS;
struct GLYPHDATA;
typedef ULONG MIX;
typedef ULONG ROP4;
typedef ULONG HGLYPH;

// Colour translation from a source surface's colours to the device's: cEntries entries of
// pulXlate, one 32-bit colour each (byte 0 red, 1 green, 2 blue for an RGB device).
struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};
static_assert(sizeof(XLATEOBJ) == 20);

#pragma pack(pop)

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
}
