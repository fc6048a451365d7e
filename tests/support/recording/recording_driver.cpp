// ZBRECDD.DLL: a printer graphics driver for tests. It enables a device as the test set
// it up (hooks, a device surface or an engine bitmap, bands, a small set of device faces),
// records every driver call with the engine objects decoded through the engine's own
// enumeration calls, and answers the font queries from its face set. Its device surface
// is backed by a 24-bit bitmap, so the engine's punts through DrvCopyBits land somewhere.
#include "recorder.h"

#include <standin/engine.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace zbtest::recording;

namespace {

// The module's one recorder: ZbRecorder hands out its address, and the driver functions read the
// setup from it at the time of each call, so a change to the setup counts from the next call on.
Recorder g_recorder;

// Per-device state. EnablePdev allocates it and returns its address as the device handle, the
// later device calls cast that handle back, and DisablePdev deletes it.
struct RecordingPdev {
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  HPALETTE palette = nullptr;
  // The surface's height in rows, set by EnableSurface and multiplied by the band number in
  // NextBand.
  LONG bandHeight = 0;
  int band = 0;
  // Index of the next entry of setup.bandOrigins to answer; StartBanding sets it back for each
  // page.
  size_t nextOrigin = 0;
};

// Works for the device's associated surface, whose dhpdev holds the handle that EnablePdev
// returned.
RecordingPdev* PdevOf(SURFOBJ* so) { return so ? reinterpret_cast<RecordingPdev*>(so->dhpdev) : nullptr; }

// What the driver's brush realization keeps.
struct RealizedRecord {
  // The record sits in memory that the engine allocates and RealizeBrush clears with memset, so
  // its fields must stay plain data without constructors or owned pointers.
  ULONG hatch;
  ULONG format;
  SIZEL size;
  ULONG colors[2];
  ULONG pixelCount;
  // Room for an 8 by 8 pattern. A larger pattern keeps its first 64 pixels, and pixelCount tells
  // how many entries count.
  ULONG pixels[64];
};

// Answers the stored value, an index or a packed colour, before any translation. lDelta is signed
// and the row offset is computed in 64 bits, so bitmaps with a negative stride work too. The
// coordinates are not checked: callers keep them inside the bitmap.
ULONG RawPixel(SURFOBJ* so, LONG x, LONG y) {
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + int64_t(y) * so->lDelta;
  switch (so->iBitmapFormat) {
    case BMF_1BPP:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 5.
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case BMF_4BPP:
      // An even x is the high half of its byte, an odd x the low half.
      return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case BMF_8BPP:
      return row[x];
    case BMF_16BPP:
      return ULONG(row[2 * x] | row[2 * x + 1] << 8);
    case BMF_24BPP:
      return ULONG(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    case BMF_32BPP:
      return ULONG(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | row[4 * x + 3] << 24);
    default:
      return 0;
  }
}

// A null clip leaves hasClip false, which tests can tell apart from a trivial clip, where only the
// bounds are recorded and clipRects stays empty.
void ReadClip(CLIPOBJ* clip, Call& c) {
  if (!clip) return;
  c.hasClip = true;
  c.clipComplexity = clip->iDComplexity;
  c.clipBounds = clip->rclBounds;
  if (clip->iDComplexity == DC_TRIVIAL) return;
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  // Laid out as the engine's rectangle enumeration writes it, a count followed by the rectangles,
  // with room for eight in one batch.
  struct {
    ULONG c;
    RECTL r[8];
  } batch;
  BOOL more;
  do {
    // The result says whether more follows, so the rectangles that come with a FALSE answer are
    // still valid and must be taken before the loop ends.
    more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < batch.c && i < 8; ++i) c.clipRects.push_back(batch.r[i]);
  } while (more);
}

// Keeps one PathBatch per enumeration step, with its flags, because the flags say whether the
// points are curves and where a figure begins or ends.
void ReadPath(PATHOBJ* path, Call& c) {
  if (!path) return;
  PATHOBJ_vEnumStart(path);
  PATHDATA data;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &data);
    PathBatch b;
    b.flags = data.flags;
    // The points belong to the engine and are copied before the next step of the enumeration.
    b.points.assign(data.pptfx, data.pptfx + data.count);
    c.path.push_back(std::move(b));
  } while (more);
}

void ReadLine(LINEATTRS* line, XFORMOBJ* xform, Call& c) {
  if (line) {
    c.hasLine = true;
    c.line = *line;
    // The copied LINEATTRS still points at the caller's style array, so the dash lengths get their
    // own copy. After the call, read styles and not line.pstyle.
    if (line->pstyle) c.styles.assign(line->pstyle, line->pstyle + line->cstyle);
  }
  if (xform) XFORMOBJ_iGetXform(xform, &c.xform);
}

// A solid colour of 0xFFFFFFFF marks a brush that is not solid. Asking for its realization can
// make the engine call RealizeBrush right here, which adds a DrvRealizeBrush entry after the
// drawing call's own. For a solid brush only the existing pointer is read, so nothing is realized.
BrushSeen SeeBrush(BRUSHOBJ* brush) {
  BrushSeen seen;
  if (!brush) return seen;
  seen.present = true;
  seen.solidColor = brush->iSolidColor;
  auto* record =
      static_cast<RealizedRecord*>(brush->iSolidColor == 0xFFFFFFFF ? BRUSHOBJ_pvGetRbrush(brush) : brush->pvRbrush);
  if (record) {
    seen.realized = true;
    seen.hatch = record->hatch;
    seen.patternFormat = record->format;
    seen.patternSize = record->size;
    seen.patternColors.assign(record->colors, record->colors + 2);
    // Only the filled part of the fixed array is copied, so patternPixels has the size of what was
    // read.
    seen.patternPixels.assign(record->pixels, record->pixels + record->pixelCount);
  }
  return seen;
}

// Records the source's format and size, then a sample of at most 16 by 16 pixels from the top left
// of the rectangle.
void ReadSource(SURFOBJ* source, XLATEOBJ* xlate, const RECTL& rect, Call& c) {
  if (!source) return;
  c.hasSource = true;
  c.sourceFormat = source->iBitmapFormat;
  c.sourceSize = source->sizlBitmap;
  // A surface without reachable bits, such as a device surface, gets its format and size recorded
  // but no colours.
  if (!source->pvScan0) return;
  // Clamping keeps RawPixel inside the bitmap. For a 20 pixel wide source and the rectangle {-2,
  // 0, 30, 4}, columns 0 to 15 of four rows are read, 64 colours in all if the source has four
  // rows.
  RECTL r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min(rect.right, source->sizlBitmap.cx),
          std::min(rect.bottom, source->sizlBitmap.cy)};
  for (LONG y = r.top; y < r.bottom && y < r.top + 16; ++y)
    for (LONG x = r.left; x < r.right && x < r.left + 16; ++x) {
      ULONG raw = RawPixel(source, x, y);
      c.sourceColors.push_back(xlate ? XLATEOBJ_iXlate(xlate, raw) : raw);
    }
}

void ReadString(STROBJ* text, FONTOBJ* font, Call& c) {
  if (text) {
    c.accel = text->flAccel;
    c.background = text->rclBkGround;
    if (text->pwszOrg) {
      c.hasText = true;
      // The length comes from cGlyphs, one character for each glyph, and not from a terminator.
      c.text.assign(text->pwszOrg, text->pwszOrg + text->cGlyphs);
    }
    auto take = [&](ULONG count, GLYPHPOS* glyphs) {
      for (ULONG i = 0; i < count; ++i) {
        c.glyphs.push_back(glyphs[i].hg);
        c.positions.push_back(glyphs[i].ptl);
      }
    };
    // With pgp set the whole glyph array is at hand. Otherwise the string must be enumerated, and
    // each batch is taken before the next one is asked for.
    if (text->pgp) {
      take(text->cGlyphs, text->pgp);
    } else {
      STROBJ_vEnumStart(text);
      ULONG count = 0;
      GLYPHPOS* glyphs = nullptr;
      BOOL more;
      do {
        more = STROBJ_bEnum(text, &count, &glyphs);
        take(count, glyphs);
      } while (more);
    }
  }
  if (font) {
    c.fontFace = font->iFace;
    c.fontType = font->flFontType;
    // The font's transform is stored apart from Call::xform, which holds the one given for a
    // stroke.
    if (XFORMOBJ* xo = FONTOBJ_pxoGetXform(font)) XFORMOBJ_iGetXform(xo, &c.fontXform);
  }
}

// The entry is added on arrival, so calls stands in the order in which the calls began: a nested
// realization follows the fill that caused it.
Call& Record(ULONG index) {
  g_recorder.calls.push_back(Call{});
  g_recorder.calls.back().index = index;
  return g_recorder.calls.back();
}

// ---------------------------------------------------------------------------------------
// Device.

DHPDEV WINAPI EnablePdev(DEVMODEW* devmode, LPWSTR, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                         ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV, LPWSTR, HANDLE) {
  // Recorded before the failure test below, so a test that makes the device fail still sees the
  // attempt and its settings record.
  Call& c = Record(INDEX_DrvEnablePDEV);
  const DeviceSetup& s = g_recorder.setup;
  if (devmode) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
    // The private driver data directly follows the public part, so the two sizes together give the
    // whole record.
    c.devmode.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
  }
  if (s.failEnablePdev) {
    EngSetLastError(s.failError);
    return nullptr;
  }
  // No default hatch patterns are supplied; a hatch reaches RealizeBrush by its number.
  for (ULONG i = 0; i < patternCount; ++i) patterns[i] = nullptr;
  GDIINFO g{};
  g.ulVersion = 0x500;
  g.ulTechnology = DT_RASPRINTER;
  // Pixels to millimetres in whole numbers, at 25.4 to the inch: 800 pixels at 100 dpi are 800 *
  // 254 / 1000 = 203.
  g.ulHorzSize = ULONG(s.width * 254 / (s.dpi * 10));
  g.ulVertSize = ULONG(s.height * 254 / (s.dpi * 10));
  g.ulHorzRes = ULONG(s.width);
  g.ulVertRes = ULONG(s.height);
  g.cBitsPixel = s.mono ? 1 : 24;
  g.cPlanes = 1;
  g.ulNumColors = s.mono ? 2 : ULONG(-1);
  g.flRaster = 0x0001 | 0x0800 | 0x2000;
  g.ulLogPixelsX = g.ulLogPixelsY = s.dpi;
  g.flTextCaps = 0x1;
  g.ulAspectX = g.ulAspectY = s.dpi;
  g.ulAspectXY = ULONG(s.dpi * 1.414);
  g.xStyleStep = g.yStyleStep = 1;
  // 4 at 100 dpi. Below 25 dpi the division gives 0, and 1 is used so that the denominator is
  // never zero.
  g.denStyleStep = s.dpi / 25 ? s.dpi / 25 : 1;
  // A margin of a quarter inch on each side. At 100 dpi the offset is 25 pixels, and a printable
  // 800 by 1000 becomes a sheet of 850 by 1050.
  g.ptlPhysOffset = {LONG(s.dpi / 4), LONG(s.dpi / 4)};
  g.szlPhysSize = {s.width + LONG(s.dpi / 2), s.height + LONG(s.dpi / 2)};
  // The engine states how large its buffer is, and no more than that is written; DEVINFO below is
  // treated the same way.
  memcpy(gdiInfo, &g, std::min<ULONG>(gdiInfoSize, sizeof g));
  DEVINFO d{};
  d.flGraphicsCaps = 0x1;
  d.cFonts = ULONG(s.faces.size());
  d.iDitherFormat = s.mono ? BMF_1BPP : BMF_24BPP;
  if (!s.defaultFace.empty()) {
    // A negative height asks for the character height without internal leading: 16 pixels at 100
    // dpi.
    d.lfDefaultFont.lfHeight = -LONG(s.dpi / 6);
    // At most 31 characters are copied, which leaves the last one of the zeroed 32 character field
    // as the terminator.
    memcpy(d.lfDefaultFont.lfFaceName, s.defaultFace.data(), std::min<size_t>(s.defaultFace.size(), 31) * 2);
  }
  // Allocated after the failure exit, so a refused device leaves nothing to release.
  auto* pdev = new RecordingPdev;
  ULONG mono[2] = {0x000000, 0xFFFFFF};
  // A mono device has index 0 black and index 1 white. The palette is kept in the device state
  // because DisablePdev has to delete it.
  pdev->palette =
      s.mono ? EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0) : EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  d.hpalDefault = pdev->palette;
  memcpy(devInfo, &d, std::min<ULONG>(devInfoSize, sizeof d));
  return reinterpret_cast<DHPDEV>(pdev);
}

void WINAPI CompletePdev(DHPDEV pdev, HDEV hdev) {
  Record(INDEX_DrvCompletePDEV);
  // EnableSurface needs this engine handle to associate its surface, so this call must come before
  // it.
  reinterpret_cast<RecordingPdev*>(pdev)->hdev = hdev;
}

void WINAPI DisablePdev(DHPDEV handle) {
  Record(INDEX_DrvDisablePDEV);
  auto* pdev = reinterpret_cast<RecordingPdev*>(handle);
  EngDeletePalette(pdev->palette);
  delete pdev;
}

HSURF WINAPI EnableSurface(DHPDEV handle) {
  Record(INDEX_DrvEnableSurface);
  const DeviceSetup& s = g_recorder.setup;
  if (s.failEnableSurface) {
    EngSetLastError(s.failError);
    return nullptr;
  }
  auto* pdev = reinterpret_cast<RecordingPdev*>(handle);
  int bands = std::max(1, s.bands);
  // Rounded up so that the bands together cover the page: 1000 rows in 3 bands give 334 each, 1002
  // in all.
  pdev->bandHeight = (s.height + bands - 1) / bands;
  SIZEL size{s.width, pdev->bandHeight};
  ULONG format = s.mono ? BMF_1BPP : BMF_24BPP;
  if (s.bitmapSurface) {
    pdev->surface = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, format, BMF_TOPDOWN, nullptr));
  } else {
    // A device surface has no bits of its own that the engine can reach, so a bitmap of the same
    // size is created next to it, 24 bits deep even for a mono device.
    pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, format);
    HSURF backing = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
    // The recorder has a single backing pointer for the module, not one for each device.
    g_recorder.backing = EngLockSurface(backing);
    RECTL all{0, 0, size.cx, size.cy};
    // White stands for blank paper, so untouched pixels read back as such.
    EngEraseSurface(g_recorder.backing, &all, 0xFFFFFF);
  }
  // The hooks decide which drawing calls arrive here. The engine draws the others itself, and on a
  // device surface moves the pixels through CopyBits.
  EngAssociateSurface(pdev->surface, pdev->hdev, s.hooks);
  if (bands > 1) EngMarkBandingSurface(pdev->surface);
  return pdev->surface;
}

void WINAPI DisableSurface(DHPDEV handle) {
  Record(INDEX_DrvDisableSurface);
  auto* pdev = reinterpret_cast<RecordingPdev*>(handle);
  EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
  // The backing exists only for a device surface; with an engine bitmap the pointer is null and
  // there is nothing to delete.
  if (g_recorder.backing) EngDeleteSurface(g_recorder.backing->hsurf);
  g_recorder.backing = nullptr;
}

// Accepts the change of device and carries no state from the old one to the new.
BOOL WINAPI ResetPdev(DHPDEV, DHPDEV) {
  Record(INDEX_DrvResetPDEV);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Document, bands and escapes.

BOOL WINAPI StartDoc(SURFOBJ*, LPWSTR name, DWORD job) {
  Call& c = Record(INDEX_DrvStartDoc);
  if (name) c.docName = name;
  c.jobId = job;
  // Checked after recording, so a refused document still shows its name and job in calls.
  if (g_recorder.setup.failStartDoc) {
    EngSetLastError(g_recorder.setup.failError);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI EndDoc(SURFOBJ*, FLONG flags) {
  Record(INDEX_DrvEndDoc).flags = flags;
  return TRUE;
}

BOOL WINAPI StartPage(SURFOBJ*) {
  Record(INDEX_DrvStartPage);
  return TRUE;
}

BOOL WINAPI SendPage(SURFOBJ*) {
  Record(INDEX_DrvSendPage);
  return TRUE;
}

// The first band is at {0, 0} even when the test lists bandOrigins; the list is used from the
// first NextBand on.
BOOL WINAPI StartBanding(SURFOBJ* so, POINTL* origin) {
  RecordingPdev* pdev = PdevOf(so);
  pdev->band = 0;
  pdev->nextOrigin = 0;
  *origin = {0, 0};
  Record(INDEX_DrvStartBanding).bandOrigin = *origin;
  return TRUE;
}

// An origin of {-1, -1} tells the engine that the page has no more bands. With 3 bands of 334
// rows, StartBanding answers row 0 and this answers 334, then 668, then {-1, -1}. A list in
// bandOrigins replaces that count and repeats its last entry, so it has to contain {-1, -1} for
// the page to end.
BOOL WINAPI NextBand(SURFOBJ* so, POINTL* origin) {
  RecordingPdev* pdev = PdevOf(so);
  const DeviceSetup& s = g_recorder.setup;
  if (!s.bandOrigins.empty()) {
    *origin = s.bandOrigins[std::min(pdev->nextOrigin++, s.bandOrigins.size() - 1)];
  } else if (++pdev->band < s.bands) {
    *origin = {0, pdev->band * pdev->bandHeight};
  } else {
    *origin = {-1, -1};
  }
  Record(INDEX_DrvNextBand).bandOrigin = *origin;
  return TRUE;
}

ULONG WINAPI Escape(SURFOBJ*, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  Call& c = Record(INDEX_DrvEscape);
  c.escape = escape;
  // Copied first, because the handler gets the same buffer and may change it.
  if (in) c.input.assign(static_cast<BYTE*>(in), static_cast<BYTE*>(in) + inSize);
  if (g_recorder.setup.escapeHandler) return g_recorder.setup.escapeHandler(escape, inSize, in, outSize, out);
  // Passthrough data starts with a 16-bit byte count, and answering that count reports all of it
  // as sent: input starting with 05 00 answers 5.
  if (escape == PASSTHROUGH && in && inSize >= 2) return *static_cast<WORD*>(in);
  return g_recorder.setup.escapeResult;
}

// ---------------------------------------------------------------------------------------
// Drawing.

BOOL WINAPI StrokePath(SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* origin,
                       LINEATTRS* line, MIX mix) {
  Call& c = Record(INDEX_DrvStrokePath);
  ReadClip(clip, c);
  ReadPath(path, c);
  // The attributes are copied here, before the miter limit is overwritten below, so the record
  // keeps the value that arrived.
  ReadLine(line, xform, c);
  c.stroke = SeeBrush(brush);
  if (origin) c.brushOrigin = *origin;
  c.mix = mix;
  // A driver may change the attributes it was handed (a miter limit raised to its own
  // minimum): that must stay with this call.
  if (line) line->eMiterLimit = 99.0f;
  return TRUE;
}

BOOL WINAPI FillPath(SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin, MIX mix, FLONG options) {
  Call& c = Record(INDEX_DrvFillPath);
  ReadClip(clip, c);
  ReadPath(path, c);
  c.fill = SeeBrush(brush);
  if (origin) c.brushOrigin = *origin;
  c.mix = mix;
  c.fillMode = options;
  return TRUE;
}

BOOL WINAPI StrokeAndFillPath(SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                              LINEATTRS* line, BRUSHOBJ* fill, POINTL* origin, MIX mix, FLONG options) {
  Call& c = Record(INDEX_DrvStrokeAndFillPath);
  ReadClip(clip, c);
  ReadPath(path, c);
  ReadLine(line, xform, c);
  // When both brushes need realizing, the stroke's DrvRealizeBrush entry comes before the fill's.
  c.stroke = SeeBrush(stroke);
  c.fill = SeeBrush(fill);
  if (origin) c.brushOrigin = *origin;
  c.mix = mix;
  c.fillMode = options;
  if (line) line->eMiterLimit = 99.0f;
  return TRUE;
}

BOOL WINAPI BitBlt(SURFOBJ*, SURFOBJ* source, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                   POINTL* sourcePoint, POINTL*, BRUSHOBJ* brush, POINTL* origin, ROP4 rop4) {
  Call& c = Record(INDEX_DrvBitBlt);
  ReadClip(clip, c);
  c.target = *target;
  if (sourcePoint) c.sourcePoint = *sourcePoint;
  // A plain blit does not scale, so the source rectangle is the target's size placed at the source
  // point. Without a source point the pixels are not read.
  if (source && sourcePoint)
    ReadSource(source, xlate,
               RECTL{sourcePoint->x, sourcePoint->y, sourcePoint->x + target->right - target->left,
                     sourcePoint->y + target->bottom - target->top},
               c);
  c.fill = SeeBrush(brush);
  if (origin) c.brushOrigin = *origin;
  c.rop4 = rop4;
  // Success without drawing: here, as in the other drawing calls apart from CopyBits, the record
  // is the only effect.
  return TRUE;
}

// The one drawing call that really moves pixels, since the engine relies on it to fetch and return
// the device's contents when it draws for the driver.
BOOL WINAPI CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* rect, POINTL* point) {
  Call& c = Record(INDEX_DrvCopyBits);
  ReadClip(clip, c);
  c.target = *rect;
  c.sourcePoint = *point;
  // Reading from the device leaves hasSource false, which lets a test tell the fetching half of a
  // punt from the returning half.
  bool fromDevice = source && source->iType == STYPE_DEVICE;
  if (!fromDevice)
    ReadSource(source, xlate,
               RECTL{point->x, point->y, point->x + rect->right - rect->left, point->y + rect->bottom - rect->top}, c);
  // The engine's punts read the device's pixels and hand them back.
  SURFOBJ* from = fromDevice ? g_recorder.backing : source;
  SURFOBJ* to = target->iType == STYPE_DEVICE ? g_recorder.backing : target;
  // Either side that is the device is replaced by the backing bitmap. The clip is passed as null,
  // so the whole rectangle is copied, and the translation is left out when reading from the
  // device.
  if (from && to) return EngCopyBits(to, from, nullptr, fromDevice ? nullptr : xlate, rect, point);
  return TRUE;
}

BOOL WINAPI StretchBlt(SURFOBJ*, SURFOBJ* source, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT*, POINTL*,
                       RECTL* target, RECTL* sourceRect, POINTL*, ULONG mode) {
  Call& c = Record(INDEX_DrvStretchBlt);
  ReadClip(clip, c);
  c.target = *target;
  c.sourceRect = *sourceRect;
  // The colours are those of the source before scaling, in source order.
  ReadSource(source, xlate, *sourceRect, c);
  c.stretchMode = mode;
  return TRUE;
}

BOOL WINAPI TextOut(SURFOBJ*, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
                    BRUSHOBJ* back, POINTL*, MIX mix) {
  Call& c = Record(INDEX_DrvTextOut);
  ReadClip(clip, c);
  ReadString(text, font, c);
  // The list ends with a rectangle of four zeros, and a null pointer means no list at all.
  for (RECTL* r = extra; r && (r->left || r->top || r->right || r->bottom); ++r) c.extra.push_back(*r);
  if (opaque) {
    c.hasOpaque = true;
    c.opaque = *opaque;
  }
  c.fore = SeeBrush(fore);
  c.back = SeeBrush(back);
  c.mix = mix;
  return TRUE;
}

// Runs when SeeBrush asks for a brush that has no realization yet, and stores the pattern already
// translated to device colours.
BOOL WINAPI RealizeBrush(BRUSHOBJ* brush, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG hatch) {
  Record(INDEX_DrvRealizeBrush);
  // The engine owns this block and ties it to the brush, so the driver does not free it.
  auto* r = static_cast<RealizedRecord*>(BRUSHOBJ_pvAllocRbrush(brush, sizeof(RealizedRecord)));
  if (!r) return FALSE;
  // The clearing matters because pixelCount is used as the write index and colors stays as it is
  // when there is no translation.
  memset(r, 0, sizeof *r);
  r->hatch = hatch;
  if (pattern) {
    r->format = pattern->iBitmapFormat;
    r->size = pattern->sizlBitmap;
    // Both loops test the count, so the array cannot overflow: a 16 by 16 pattern stops after its
    // first four rows.
    for (LONG y = 0; y < pattern->sizlBitmap.cy && r->pixelCount < 64; ++y)
      for (LONG x = 0; x < pattern->sizlBitmap.cx && r->pixelCount < 64; ++x) {
        ULONG raw = RawPixel(pattern, x, y);
        r->pixels[r->pixelCount++] = xlate ? XLATEOBJ_iXlate(xlate, raw) : raw;
      }
  }
  if (xlate)
    for (ULONG i = 0; i < 2; ++i) r->colors[i] = XLATEOBJ_iXlate(xlate, i);
  return TRUE;
}

// Declines to dither and leaves the output buffer untouched, so the engine uses a solid colour.
ULONG WINAPI DitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_SOLID; }

// ---------------------------------------------------------------------------------------
// Device faces: notional units of 1000 an em; glyph handles are the characters.

constexpr FWORD kEm = 1000;

// Proportional widths depend on the character code, so that a mix-up of glyphs shows in the
// positions: 'A' (65) is 500 wide and 'C' (67) is 700. They range from 400 to 700, in line with
// the maximum QueryFont reports.
FWORD AdvanceOf(const DeviceFace& face, HGLYPH glyph) { return face.fixedPitch ? 600 : FWORD(400 + (glyph % 4) * 100); }

// Faces are numbered from 1. Face 0 asks how many there are, and the count is returned in place of
// a pointer. A real answer is a block that the engine gives back through Free.
IFIMETRICS* WINAPI QueryFont(DHPDEV, ULONG_PTR, ULONG face, ULONG_PTR* id) {
  if (id) *id = 0;
  const auto& faces = g_recorder.setup.faces;
  if (face == 0) return reinterpret_cast<IFIMETRICS*>(uintptr_t(faces.size()));
  if (face > faces.size()) {
    EngSetLastError(87);
    return nullptr;
  }
  const DeviceFace& f = faces[face - 1];
  // The family name comes first, then the aliases, each with its terminator, and a further zero
  // closes a list with aliases. The plain append of the name's text keeps these embedded zeros,
  // since the lengths are known.
  std::u16string names = f.name + u'\0';
  for (const auto& alias : f.aliases) names += alias + u'\0';
  if (!f.aliases.empty()) names += u'\0';
  // The names follow the structure, and the last two bytes, zero from the allocation, serve as the
  // empty style and unique name. The name "Abc" without aliases takes 8 bytes, so emptyAt is
  // stringsAt + 8.
  ULONG stringsAt = sizeof(IFIMETRICS), emptyAt = stringsAt + ULONG(names.size() * 2);
  ULONG size = emptyAt + 2;
  auto* block = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, size, standin::engine::MakeTag("Zrec")));
  if (!block) return nullptr;
  ++g_recorder.fontBlocksOut;
  auto* ifi = reinterpret_cast<IFIMETRICS*>(block);
  memcpy(block + stringsAt, names.data(), names.size() * 2);
  ifi->cjThis = size;
  // These are byte offsets from the start of the block, not pointers.
  ifi->dpwszFamilyName = ifi->dpwszFaceName = PTRDIFF(stringsAt);
  ifi->dpwszStyleName = ifi->dpwszUniqueName = PTRDIFF(emptyAt);
  ifi->jWinCharSet = f.charset;
  ifi->jWinPitchAndFamily = BYTE(f.fixedPitch ? FF_MODERN | FIXED_PITCH : FF_SWISS | VARIABLE_PITCH);
  ifi->usWinWeight = f.weight;
  FLONG info = FM_INFO_RIGHT_HANDED | FM_INFO_1BPP;
  info |= f.bitmap ? FLONG(FM_INFO_TECH_BITMAP) : FLONG(FM_INFO_TECH_OUTLINE_NOT_TRUETYPE);
  if (f.fixedPitch) info |= FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH;
  // Tells the engine that the family name is a list of equivalent names, so it must be set just
  // when aliases were appended.
  if (!f.aliases.empty()) info |= FM_INFO_FAMILY_EQUIV;
  ifi->flInfo = info;
  ifi->fsSelection = USHORT(f.weight >= 700 ? FM_SEL_BOLD : FM_SEL_REGULAR);
  ifi->fwdUnitsPerEm = kEm;
  ifi->fwdWinAscender = ifi->fwdMacAscender = ifi->fwdTypoAscender = 800;
  ifi->fwdWinDescender = 200;
  // The Windows descender is a positive distance below the baseline, while these two are signed
  // coordinates, hence 200 there and -200 here.
  ifi->fwdMacDescender = ifi->fwdTypoDescender = -200;
  ifi->fwdAveCharWidth = f.fixedPitch ? 600 : 500;
  ifi->fwdMaxCharInc = f.fixedPitch ? 600 : 700;
  ifi->fwdUnderscoreSize = 50;
  ifi->fwdUnderscorePosition = -100;
  ifi->fwdStrikeoutSize = 50;
  ifi->fwdStrikeoutPosition = 300;
  // The range 0x20 to 0xFF has to agree with the single run that QueryFontTree answers.
  ifi->chFirstChar = 0x20;
  ifi->chLastChar = 0xFF;
  ifi->chDefaultChar = 0x20;
  ifi->chBreakChar = 0x20;
  ifi->wcFirstChar = 0x20;
  ifi->wcLastChar = 0xFF;
  ifi->wcDefaultChar = 0x20;
  ifi->wcBreakChar = 0x20;
  ifi->ptlBaseline = {1, 0};
  ifi->ptlAspect = {LONG(g_recorder.setup.dpi), LONG(g_recorder.setup.dpi)};
  ifi->ptlCaret = {0, 1};
  return ifi;
}

PVOID WINAPI QueryFontTree(DHPDEV, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR* id) {
  if (id) *id = 0;
  // Only the glyph set is answered; other requests, such as kerning pairs, get null.
  if (mode != QFT_GLYPHSET || face == 0 || face > g_recorder.setup.faces.size()) return nullptr;
  auto* set =
      static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, sizeof(FD_GLYPHSET), standin::engine::MakeTag("Zrec")));
  if (!set) return nullptr;
  ++g_recorder.fontBlocksOut;
  set->cjThis = sizeof(FD_GLYPHSET);
  // With this flag the handles equal the Unicode values, so the run needs no handle table and
  // AdvanceOf can work from the character code.
  set->flAccel = GS_UNICODE_HANDLES;
  set->cGlyphsSupported = 0xE0;
  set->cRuns = 1;
  // 0xE0 is 224 characters, from 0x20 up to and including 0xFF.
  set->awcrun[0] = WCRUN{0x20, 0xE0, nullptr};
  return set;
}

// Takes back the blocks of QueryFont and QueryFontTree. A null pointer is ignored so that
// fontBlocksOut stays equal to the blocks still out.
void WINAPI Free(PVOID block, ULONG_PTR) {
  if (!block) return;
  --g_recorder.fontBlocksOut;
  EngFreeMem(block);
}

BOOL WINAPI QueryAdvanceWidths(DHPDEV, FONTOBJ* font, ULONG, HGLYPH* glyphs, PVOID widths, ULONG count) {
  const auto& faces = g_recorder.setup.faces;
  if (!font || font->iFace == 0 || font->iFace > faces.size()) return FALSE;
  XFORML m{};
  XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m);
  // The length of the transformed baseline vector, so rotated text has the same advances as
  // upright text.
  double scale = std::hypot(double(m.eM11), double(m.eM12));
  auto* out = static_cast<USHORT*>(widths);
  for (ULONG i = 0; i < count; ++i)
    out[i] = USHORT(std::lround(AdvanceOf(faces[font->iFace - 1], glyphs[i]) * scale * 16));
  return TRUE;
}

ULONG WINAPI GetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

// Always reports failure, so no glyph image or metrics come from this driver.
LONG WINAPI QueryFontData(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) { return -1; }

// Goes through void* to turn functions of different signatures into the table's one pointer type.
// No signature is checked, so each function must match what the engine expects for its index.
template <class F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

// The engine finds functions by index, so the order is free, but a function missing here is never
// called.
const DRVFN kFunctions[] = {
    {INDEX_DrvEnablePDEV, Fn(EnablePdev)},
    {INDEX_DrvCompletePDEV, Fn(CompletePdev)},
    {INDEX_DrvDisablePDEV, Fn(DisablePdev)},
    {INDEX_DrvEnableSurface, Fn(EnableSurface)},
    {INDEX_DrvDisableSurface, Fn(DisableSurface)},
    {INDEX_DrvResetPDEV, Fn(ResetPdev)},
    {INDEX_DrvStartDoc, Fn(StartDoc)},
    {INDEX_DrvEndDoc, Fn(EndDoc)},
    {INDEX_DrvStartPage, Fn(StartPage)},
    {INDEX_DrvSendPage, Fn(SendPage)},
    {INDEX_DrvStartBanding, Fn(StartBanding)},
    {INDEX_DrvNextBand, Fn(NextBand)},
    {INDEX_DrvEscape, Fn(Escape)},
    {INDEX_DrvStrokePath, Fn(StrokePath)},
    {INDEX_DrvFillPath, Fn(FillPath)},
    {INDEX_DrvStrokeAndFillPath, Fn(StrokeAndFillPath)},
    {INDEX_DrvBitBlt, Fn(BitBlt)},
    {INDEX_DrvCopyBits, Fn(CopyBits)},
    {INDEX_DrvStretchBlt, Fn(StretchBlt)},
    {INDEX_DrvTextOut, Fn(TextOut)},
    {INDEX_DrvRealizeBrush, Fn(RealizeBrush)},
    {INDEX_DrvDitherColor, Fn(DitherColor)},
    {INDEX_DrvQueryFont, Fn(QueryFont)},
    {INDEX_DrvQueryFontTree, Fn(QueryFontTree)},
    {INDEX_DrvQueryFontData, Fn(QueryFontData)},
    {INDEX_DrvQueryAdvanceWidths, Fn(QueryAdvanceWidths)},
    {INDEX_DrvGetGlyphMode, Fn(GetGlyphMode)},
    {INDEX_DrvFree, Fn(Free)},
};

}  // namespace

ZB_EXPORT BOOL WINAPI DrvEnableDriver(ULONG, ULONG size, DRVENABLEDATA* data) {
  if (size < sizeof(DRVENABLEDATA) || !data) return FALSE;
  data->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  // Counted from the table, so a new entry needs no other change.
  data->c = sizeof kFunctions / sizeof kFunctions[0];
  // The engine gets the table itself, which is static and lasts as long as the module is loaded.
  // The cast is needed because the field is not const.
  data->pdrvfn = const_cast<DRVFN*>(kFunctions);
  return TRUE;
}

ZB_EXPORT Recorder* ZbRecorder() { return &g_recorder; }
