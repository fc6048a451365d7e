// The user-mode graphics interface: device and information contexts of printers, memory
// contexts over bitmaps, documents and pages, escapes, device capabilities, the drawing
// objects (pens, brushes, bitmaps, regions) with their selection, the context's state
// and coordinate mapping, and the drawing calls. Fonts and text are in win/gdi_text.h.
// Records handed in by applications are read within the sizes they declare.
#pragma once

#include <win/base.h>
#include <win/gdi_types.h>

#pragma pack(push, 4)

struct HDC__;
typedef HDC__* HDC;
typedef void* HGDIOBJ;
struct HPEN__;
typedef HPEN__* HPEN;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HFONT__;
typedef HFONT__* HFONT;
struct HRGN__;
typedef HRGN__* HRGN;
struct HSURF__;
typedef HSURF__* HBITMAP;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;

typedef POINTL POINT;
typedef RECTL RECT;
typedef SIZEL SIZE;
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef SIZE* LPSIZE;

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// ---------------------------------------------------------------------------------------
// Documents.
struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};
struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
};
static_assert(sizeof(DOCINFOW) == 20 && sizeof(DOCINFOA) == 20);
#define SP_ERROR (-1)

// Escapes that the graphics interface answers itself when they come through Escape.
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
#ifndef QUERYESCSUPPORT
#define QUERYESCSUPPORT 8
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20
#endif

// ---------------------------------------------------------------------------------------
// Device capabilities.
enum : int {
  DRIVERVERSION = 0,
  TECHNOLOGY = 2,
  HORZSIZE = 4,
  VERTSIZE = 6,
  HORZRES = 8,
  VERTRES = 10,
  BITSPIXEL = 12,
  PLANES = 14,
  NUMBRUSHES = 16,
  NUMPENS = 18,
  NUMMARKERS = 20,
  NUMFONTS = 22,
  NUMCOLORS = 24,
  PDEVICESIZE = 26,
  CURVECAPS = 28,
  LINECAPS = 30,
  POLYGONALCAPS = 32,
  TEXTCAPS = 34,
  CLIPCAPS = 36,
  RASTERCAPS = 38,
  ASPECTX = 40,
  ASPECTY = 42,
  ASPECTXY = 44,
  LOGPIXELSX = 88,
  LOGPIXELSY = 90,
  SIZEPALETTE = 104,
  NUMRESERVED = 106,
  COLORRES = 108,
  PHYSICALWIDTH = 110,
  PHYSICALHEIGHT = 111,
  PHYSICALOFFSETX = 112,
  PHYSICALOFFSETY = 113,
  SCALINGFACTORX = 114,
  SCALINGFACTORY = 115,
  VREFRESH = 116,
  DESKTOPVERTRES = 117,
  DESKTOPHORZRES = 118,
  BLTALIGNMENT = 119,
  SHADEBLENDCAPS = 120,
  COLORMGMTCAPS = 121,
};
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#ifndef DT_RASPRINTER
#define DT_RASPRINTER 2
#endif
// Raster capabilities.
enum : int {
  RC_BITBLT = 0x0001,
  RC_BANDING = 0x0002,
  RC_SCALING = 0x0004,
  RC_BITMAP64 = 0x0008,
  RC_GDI20_OUTPUT = 0x0010,
  RC_DI_BITMAP = 0x0080,
  RC_PALETTE = 0x0100,
  RC_DIBTODEV = 0x0200,
  RC_BIGFONT = 0x0400,
  RC_STRETCHBLT = 0x0800,
  RC_FLOODFILL = 0x1000,
  RC_STRETCHDIB = 0x2000,
};
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2

// ---------------------------------------------------------------------------------------
// Objects and their kinds.
enum : DWORD {
  OBJ_PEN = 1,
  OBJ_BRUSH = 2,
  OBJ_DC = 3,
  OBJ_METADC = 4,
  OBJ_PAL = 5,
  OBJ_FONT = 6,
  OBJ_BITMAP = 7,
  OBJ_REGION = 8,
  OBJ_METAFILE = 9,
  OBJ_MEMDC = 10,
  OBJ_EXTPEN = 11,
  OBJ_ENHMETADC = 12,
  OBJ_ENHMETAFILE = 13,
};
// Stock objects.
enum : int {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = NULL_BRUSH,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  OEM_FIXED_FONT = 10,
  ANSI_FIXED_FONT = 11,
  ANSI_VAR_FONT = 12,
  SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14,
  DEFAULT_PALETTE = 15,
  SYSTEM_FIXED_FONT = 16,
  DEFAULT_GUI_FONT = 17,
  DC_BRUSH = 18,
  DC_PEN = 19,
};

// Pens.
enum : DWORD {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
  PS_USERSTYLE = 7,
  PS_ALTERNATE = 8,
  PS_STYLE_MASK = 0x0000000F,
  PS_ENDCAP_ROUND = 0x00000000,
  PS_ENDCAP_SQUARE = 0x00000100,
  PS_ENDCAP_FLAT = 0x00000200,
  PS_ENDCAP_MASK = 0x00000F00,
  PS_JOIN_ROUND = 0x00000000,
  PS_JOIN_BEVEL = 0x00001000,
  PS_JOIN_MITER = 0x00002000,
  PS_JOIN_MASK = 0x0000F000,
  PS_COSMETIC = 0x00000000,
  PS_GEOMETRIC = 0x00010000,
  PS_TYPE_MASK = 0x000F0000,
};
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);

// Brushes.
enum : UINT {
  BS_SOLID = 0,
  BS_NULL = 1,
  BS_HOLLOW = BS_NULL,
  BS_HATCHED = 2,
  BS_PATTERN = 3,
  BS_INDEXED = 4,
  BS_DIBPATTERN = 5,
  BS_DIBPATTERNPT = 6,
  BS_PATTERN8X8 = 7,
  BS_DIBPATTERN8X8 = 8,
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 12);

struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
};
static_assert(sizeof(EXTLOGPEN) == 28);

// Bitmaps and device-independent bitmaps.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 24);

struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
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

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
static_assert(sizeof(DIBSECTION) == 84);

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define BI_JPEG 4
#define BI_PNG 5
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Raster operations (ROP3 codes in the high word's low byte, as the platform writes them).
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Regions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
enum : int {
  RGN_AND = 1,
  RGN_OR = 2,
  RGN_XOR = 3,
  RGN_DIFF = 4,
  RGN_COPY = 5,
};

// ---------------------------------------------------------------------------------------
// State.
enum : int {
  MM_TEXT = 1,
  MM_LOMETRIC = 2,
  MM_HIMETRIC = 3,
  MM_LOENGLISH = 4,
  MM_HIENGLISH = 5,
  MM_TWIPS = 6,
  MM_ISOTROPIC = 7,
  MM_ANISOTROPIC = 8,
};
#define TRANSPARENT 1
#define OPAQUE 2
#define ALTERNATE 1
#define WINDING 2
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Text alignment.
enum : UINT {
  TA_NOUPDATECP = 0,
  TA_UPDATECP = 1,
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
  TA_RTLREADING = 256,
};

// Path point types.
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

#pragma pack(pop)

extern "C" {
// Contexts. A printer context is made with the driver "WINSPOOL" (or none) and the
// printer's name; its settings record is the caller's, else the printer's own. An
// information context answers queries and enumerations and draws nothing.
ZB_API HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode);
ZB_API HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
ZB_API HDC WINAPI CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode);
ZB_API HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
// A memory context compatible with `dc` (null: with the screen), holding a 1 x 1
// monochrome bitmap until the caller selects one of its own.
ZB_API HDC WINAPI CreateCompatibleDC(HDC dc);
ZB_API BOOL WINAPI DeleteDC(HDC dc);
// A new settings record for a printer context, between pages only; the context's own
// handle on success.
ZB_API HDC WINAPI ResetDCW(HDC dc, const DEVMODEW* devmode);
ZB_API int WINAPI SaveDC(HDC dc);
ZB_API BOOL WINAPI RestoreDC(HDC dc, int savedDc);

// Documents and pages.
ZB_API int WINAPI StartDocW(HDC dc, const DOCINFOW* info);
ZB_API int WINAPI StartDocA(HDC dc, const DOCINFOA* info);
ZB_API int WINAPI StartPage(HDC dc);
ZB_API int WINAPI EndPage(HDC dc);
ZB_API int WINAPI EndDoc(HDC dc);
ZB_API int WINAPI AbortDoc(HDC dc);

// Escapes.
ZB_API int WINAPI ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out);
ZB_API int WINAPI Escape(HDC dc, int escape, int inSize, LPCSTR in, LPVOID out);
ZB_API int WINAPI DrawEscape(HDC dc, int escape, int inSize, LPCSTR in);

ZB_API int WINAPI GetDeviceCaps(HDC dc, int index);

// Objects.
ZB_API HGDIOBJ WINAPI GetStockObject(int index);
ZB_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
// An object still selected into a context is freed when it is no longer selected; its
// handle is dead at once.
ZB_API BOOL WINAPI DeleteObject(HGDIOBJ object);
ZB_API int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
ZB_API int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
ZB_API DWORD WINAPI GetObjectType(HGDIOBJ object);
ZB_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);

ZB_API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
ZB_API HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
ZB_API HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);

ZB_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
ZB_API HBRUSH WINAPI CreateHatchBrush(int style, COLORREF color);
ZB_API HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
// A brush from a packed device-independent bitmap (header, colour table, bits).
ZB_API HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
ZB_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);

ZB_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
ZB_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
ZB_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
// A bitmap whose bits the caller reaches at *bits; rows as the header says (a negative
// height: top-down).
ZB_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                       DWORD offset);
ZB_API UINT WINAPI GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);

// Regions (device coordinates) and clipping.
ZB_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
ZB_API HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
ZB_API int WINAPI CombineRgn(HRGN target, HRGN first, HRGN second, int mode);
ZB_API BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
ZB_API int WINAPI GetRgnBox(HRGN region, LPRECT box);
ZB_API BOOL WINAPI PtInRegion(HRGN region, int x, int y);
ZB_API int WINAPI OffsetRgn(HRGN region, int x, int y);
ZB_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
ZB_API int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
ZB_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
ZB_API int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The clip box in logical units; 1 into `region` when the context has a clip region.
ZB_API int WINAPI GetClipBox(HDC dc, LPRECT box);
ZB_API int WINAPI GetClipRgn(HDC dc, HRGN region);

// State.
ZB_API int WINAPI SetMapMode(HDC dc, int mode);
ZB_API int WINAPI GetMapMode(HDC dc);
ZB_API BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZB_API BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZB_API BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
ZB_API BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
ZB_API BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT origin);
ZB_API BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin);
ZB_API BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE extent);
ZB_API BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE extent);
ZB_API BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count);
ZB_API BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count);
ZB_API int WINAPI SetROP2(HDC dc, int mode);
ZB_API int WINAPI GetROP2(HDC dc);
ZB_API int WINAPI SetBkMode(HDC dc, int mode);
ZB_API int WINAPI GetBkMode(HDC dc);
ZB_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
ZB_API COLORREF WINAPI GetBkColor(HDC dc);
ZB_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
ZB_API COLORREF WINAPI GetTextColor(HDC dc);
ZB_API int WINAPI SetPolyFillMode(HDC dc, int mode);
ZB_API BOOL WINAPI SetMiterLimit(HDC dc, FLOAT limit, FLOAT* old);
ZB_API int WINAPI GetPolyFillMode(HDC dc);
ZB_API int WINAPI SetStretchBltMode(HDC dc, int mode);
ZB_API int WINAPI GetStretchBltMode(HDC dc);
ZB_API BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZB_API BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT origin);
ZB_API BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT position);

// Lines and shapes, in logical coordinates.
ZB_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
ZB_API BOOL WINAPI LineTo(HDC dc, int x, int y);
ZB_API BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
// 3n + 1 points: a start and n curves of two control points and an end each.
ZB_API BOOL WINAPI PolyBezier(HDC dc, const POINT* points, DWORD count);
// From the current position on, which moves to the last point.
ZB_API BOOL WINAPI PolylineTo(HDC dc, const POINT* points, DWORD count);
ZB_API BOOL WINAPI PolyBezierTo(HDC dc, const POINT* points, DWORD count);
ZB_API BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
ZB_API BOOL WINAPI PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
ZB_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
ZB_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
ZB_API int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// Paths.
ZB_API BOOL WINAPI BeginPath(HDC dc);
ZB_API BOOL WINAPI EndPath(HDC dc);
ZB_API BOOL WINAPI AbortPath(HDC dc);
ZB_API BOOL WINAPI CloseFigure(HDC dc);
ZB_API BOOL WINAPI FillPath(HDC dc);
ZB_API BOOL WINAPI StrokePath(HDC dc);
ZB_API BOOL WINAPI StrokeAndFillPath(HDC dc);
ZB_API BOOL WINAPI SelectClipPath(HDC dc, int mode);

// Block transfers.
ZB_API BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
ZB_API BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
ZB_API BOOL WINAPI StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                              int sourceWidth, int sourceHeight, DWORD rop);
// Source coordinates count from the bitmap's lower-left corner for a bottom-up bitmap.
// Result: the scan lines drawn, 0 on failure.
ZB_API int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                                int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// `bits` holds `lines` scan lines from `startScan` on.
ZB_API int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                                    UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
}
