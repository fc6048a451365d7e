// The stand-in's own view of the graphics engine area: pool accounting by tag, fault
// injection, the engine-side objects (device handles, surfaces, palettes) that the engine
// host and the tests inspect, and builders of the engine objects a driver reads (clips,
// paths, brushes, colour translations, transforms, strings, realized fonts) from plain
// values, as the user-mode graphics and the tests hand them to a driver.
#pragma once

#include <win/engine.h>

#include <cstdint>
#include <string>
#include <vector>

namespace standin::engine {

// Four-character pool tags as the driver writes them ('Dzpm' is the tag value whose
// bytes in memory read "mpzD"): the first character is the lowest byte.
constexpr ULONG MakeTag(const char (&text)[5]) {
  return ULONG(uint8_t(text[0])) | ULONG(uint8_t(text[1])) << 8 | ULONG(uint8_t(text[2])) << 16 |
         ULONG(uint8_t(text[3])) << 24;
}

struct PoolStats {
  int64_t liveBlocks = 0;
  int64_t liveBytes = 0;
  int64_t totalAllocations = 0;
};
// Live pool blocks of one tag, in this process.
ZB_API PoolStats PoolUsage(ULONG tag);
// Makes the allocation that comes after `successes` more successful ones fail (and
// every later one while `sticky`); a negative count switches failures off.
ZB_API void FailPoolAllocationAfter(int64_t successes, bool sticky = false);
ZB_API int64_t PoolAllocationCount();

// Printer writes: after `bytes` more bytes have been accepted, EngWritePrinter writes
// nothing and fails. A negative value accepts everything.
ZB_API void LimitPrinterWrites(int64_t bytes);
// While on, EngWritePrinter takes every write of any handle and keeps nothing: a printer
// of infinite speed for the benchmarks of the driver's output.
ZB_API void UseNullPrinter(bool on);
// The bytes the null printer has taken since the process started.
ZB_API uint64_t NullPrinterBytes();

// A device handle as the engine gives it to a driver: it names the driver file.
ZB_API HDEV CreateDeviceHandle(const std::u16string& driverWindowsPath);
ZB_API void DeleteDeviceHandle(HDEV device);
// The device record a driver made for the device; surfaces associated with the device
// carry it as their dhpdev, as the engine's surfaces do.
ZB_API void BindDeviceRecord(HDEV device, DHPDEV pdev);

// What a surface is, for the host and the tests.
struct SurfaceInfo {
  bool valid = false;
  bool isDevice = false;
  bool banding = false;
  HDEV associatedDevice = nullptr;
  FLONG hooks = 0;
  SIZEL size{};
  ULONG format = 0;
  DHSURF deviceSurface = nullptr;
};
ZB_API SurfaceInfo DescribeSurface(HSURF surface);
ZB_API int64_t LiveSurfaces();
ZB_API int64_t LivePalettes();

struct PaletteInfo {
  bool valid = false;
  ULONG mode = 0;
  ULONG colorCount = 0;
  ULONG colors[2] = {0, 0};
};
ZB_API PaletteInfo DescribePalette(HPALETTE palette);

// ---------------------------------------------------------------------------------------
// Devices. The engine calls back into the driver (DrvCopyBits, DrvRealizeBrush,
// DrvDitherColor, the font queries) through the table bound to its device handle, and
// reads the style units and palette of the device's GDIINFO and DEVINFO. The host binds
// both when it enables a device; tests bind tables of their own.
ZB_API void BindDriverFunctions(HDEV device, const DRVFN* functions, ULONG count);
ZB_API void BindDeviceInfo(HDEV device, const GDIINFO& gdiInfo, const DEVINFO& devInfo);
// The palette a surface's pixels follow. A surface associated with a device takes the
// device's palette; an engine bitmap without one is indexed by its format's own colours
// (1 bit: 0 black, 1 white) or, at 24 and 32 bits, blue, green, red in memory order.
ZB_API void SetSurfacePalette(HSURF surface, HPALETTE palette);

// Reads one pixel: the index of an indexed surface, else its colour 0x00BBGGRR.
ZB_API ULONG ReadPixel(SURFOBJ* surface, LONG x, LONG y);
// Writes the surface as a PNG file on the host (1 bit: index 1 white; 24 and 32 bits: as
// the surface's palette says). False when the surface has no bits or the file fails.
ZB_API bool SaveSurfaceAsPng(SURFOBJ* surface, const std::string& hostPath);

// ---------------------------------------------------------------------------------------
// Clips. A clip's iUniq stays the same while its region is unchanged. The rectangles of a
// region may overlap; the engine keeps their union. No rectangles: an empty region.
ZB_API CLIPOBJ* CreateTrivialClip();
ZB_API CLIPOBJ* CreateClip(const RECTL& rect);
ZB_API CLIPOBJ* CreateClip(const std::vector<RECTL>& region);
ZB_API void SetClipRegion(CLIPOBJ* clip, const std::vector<RECTL>& region);
ZB_API void DeleteClip(CLIPOBJ* clip);
// The clip's region as disjoint rectangles, in the order of CD_RIGHTDOWN.
ZB_API std::vector<RECTL> ClipRectangles(CLIPOBJ* clip);
// While on, CLIPOBJ_bEnum counts in each batch every rectangle still to come, more than
// the buffer held when it was full, as a faulty engine would (for the tests of drivers).
ZB_API void OverstateClipCounts(bool on);

// ---------------------------------------------------------------------------------------
// Paths, in 28.4 device coordinates, freed with EngDeletePath. A figure starts with
// PathMoveTo; PathBezierTo takes whole triples of points.
ZB_API PATHOBJ* CreatePath();
ZB_API BOOL PathMoveTo(PATHOBJ* path, POINTFIX point);
ZB_API BOOL PathLineTo(PATHOBJ* path, const POINTFIX* points, ULONG count);
ZB_API BOOL PathBezierTo(PATHOBJ* path, const POINTFIX* points, ULONG count);
ZB_API BOOL PathCloseFigure(PATHOBJ* path);
// A Bezier run of any point count, as a faulty path would carry it: its batches then
// hold an incomplete triple (for the tests of drivers).
ZB_API BOOL PathFaultyBezierTo(PATHOBJ* path, const POINTFIX* points, ULONG count);
// A closed polygon; an ellipse inside a box as four Bezier arcs.
ZB_API BOOL PathAddPolygon(PATHOBJ* path, const std::vector<POINTFIX>& points);
ZB_API BOOL PathAddEllipse(PATHOBJ* path, const RECTFX& box);
ZB_API int64_t LivePaths();

// ---------------------------------------------------------------------------------------
// Brushes for a target surface (null: no device, nothing is realized). The engine calls
// the target device's DrvRealizeBrush at most once per brush, when BRUSHOBJ_pvGetRbrush
// first asks: a hatch with the engine's 8 x 8 one-bit pattern (index 1 the foreground, 0
// the background), a pattern as an engine bitmap with its colour translation, a solid
// colour as RB_DITHERCOLOR | colour. On a two-entry palette a solid colour other than
// black and white is realized when the brush is made and keeps its iSolidColor.
ZB_API BRUSHOBJ* CreateSolidBrush(SURFOBJ* target, ULONG color);
ZB_API BRUSHOBJ* CreateHatchBrush(SURFOBJ* target, ULONG style, ULONG foreground, ULONG background);
// The pattern's pixels and the translation are copied: the caller keeps its own.
ZB_API BRUSHOBJ* CreatePatternBrush(SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* xlate);
ZB_API void DeleteBrush(BRUSHOBJ* brush);
struct BrushInfo {
  bool valid = false;
  ULONG realizeCalls = 0;  // calls of DrvRealizeBrush made for this brush
  ULONG hatchArgument = 0;  // the hatch argument of the last call
};
ZB_API BrushInfo DescribeBrush(BRUSHOBJ* brush);

// ---------------------------------------------------------------------------------------
// Colour translations. An indexed source: one colour 0x00BBGGRR per index. A direct
// source: its pixels' layout (PAL_RGB or PAL_BGR bytes, or PAL_BITFIELDS with masks).
ZB_API XLATEOBJ* CreateXlate(const std::vector<ULONG>& colors);
ZB_API XLATEOBJ* CreateDirectXlate(ULONG sourceType, ULONG redMask = 0, ULONG greenMask = 0, ULONG blueMask = 0);
ZB_API void DeleteXlate(XLATEOBJ* xlate);

// Transforms.
ZB_API XFORMOBJ* CreateXform(const XFORML& matrix);
ZB_API void DeleteXform(XFORMOBJ* xform);

// ---------------------------------------------------------------------------------------
// Fonts. The engine's faces are the values of the registry key
// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts: "<face> (TrueType)" = a file
// of the machine's Fonts folder ("<face> & <face> (TrueType)" for the faces of a
// collection, in order). An entry's face name is its name everywhere, whatever the file's
// own family is. A fresh machine gets the Liberation and DejaVu faces, Liberation Sans,
// Serif and Mono also as "Arial", "Times New Roman" and "Courier New", and the aliases of
// ...\FontSubstitutes. A file that cannot be opened, a face beyond its collection or
// tables outside the file leave the entry out (logged once).
struct FaceInfo {
  std::u16string name;    // "Arial Bold"
  std::u16string family;  // "Arial"
  std::string hostFile;
  ULONG faceIndex = 0;  // within a collection
  ULONG iFace = 0;      // 1-based number in the list
  ULONG iTTUniq = 0;    // one per file and face
  bool bold = false;
  bool italic = false;
  bool fixedPitch = false;
  // A raster face (registered with " (Raster)"): its fonts have glyph bits only, no
  // outlines and no font file.
  bool raster = false;
};
ZB_API std::vector<FaceInfo> EngineFaces();
// Reads the font list again (after a test changed the Fonts key or folder).
ZB_API void ReloadFontList();
// The engine face a requested name realizes: the name itself, its FontSubstitutes alias,
// or, for an unknown name, the face that fits its pitch and family (fixed pitch or modern:
// "Courier New"; roman: "Times New Roman"; otherwise "Arial").
ZB_API std::u16string ResolveFaceName(const std::u16string& requested, BYTE pitchAndFamily = 0);

// A realized engine font. From a logical font: lfHeight below 0 is the em height in
// pixels, above 0 the cell height; lfEscapement turns the text (tenths of a degree,
// counter-clockwise on the page); a weight of 600 or more on a face that is not bold
// simulates bold, lfItalic on a face that is not italic simulates italic. The transform
// maps notional units (y down) to device pixels: upright text has eM11, eM22 > 0 and
// eM12 = eM21 = 0.
ZB_API FONTOBJ* RealizeFont(const LOGFONTW& logFont);
ZB_API FONTOBJ* RealizeFont(const std::u16string& face, const XFORML& notionalToDevice, FLONG simulations = 0);
// A device face of the driver bound to `device`: its IFIMETRICS (DrvQueryFont) and glyph
// set (DrvQueryFontTree QFT_GLYPHSET), both read within their sizes; null when the driver
// gives none or an answer does not hold together.
ZB_API FONTOBJ* RealizeDeviceFont(HDEV device, ULONG face, const XFORML& notionalToDevice);
ZB_API void DeleteFont(FONTOBJ* font);
// The glyph index of a character in an engine font (0 when the font lacks it).
ZB_API HGLYPH GlyphOfCharacter(FONTOBJ* font, char16_t character);
// Glyph bitmaps past this many bytes are refused (FONTOBJ_cGetGlyphs answers 0).
constexpr uint64_t kGlyphBitmapLimit = 4u << 20;

// ---------------------------------------------------------------------------------------
// Strings of glyphs. origins holds one origin per glyph, or only the first when charInc
// is not 0. text is empty for glyph-index text (pwszOrg null). With glyphArray false, pgp
// is null and the glyphs come from STROBJ_bEnum in batches of `batch`.
struct StringLayout {
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> origins;
  std::u16string text;
  FLONG accel = 0;
  ULONG charInc = 0;
  bool glyphArray = true;
  ULONG batch = 0;  // 0: all glyphs in one batch
};
// rclBkGround covers the glyphs' cells (advances, ascent and descent of the font).
ZB_API STROBJ* CreateString(FONTOBJ* font, const StringLayout& layout);
// Text in an engine font from its characters: glyphs by the font's character map,
// origins by the advances from `origin` on the baseline.
ZB_API STROBJ* CreateTextString(FONTOBJ* font, const std::u16string& text, POINTL origin, FLONG accel = 0);
ZB_API void DeleteString(STROBJ* text);

// Engine objects of this file (clips, paths, brushes, translations, transforms, fonts,
// strings) still alive in this process.
ZB_API int64_t LiveDrawingObjects();

}  // namespace standin::engine
