// Block transfers: fills and pattern blits become DrvBitBlt without a source, plain
// same-size copies DrvCopyBits, other same-size blits DrvBitBlt with the source, and
// stretches and device-independent bitmaps DrvStretchBlt (a stretch with a raster
// operation other than a copy is stretched into a temporary bitmap first and then
// blitted). A hatch or pattern on a transparent background leaves the destination where
// the pattern's background would be (the rop4's high byte 0xAA). On a banded page the
// source pixels are copied, so the call can be replayed for every band. A colour source
// blitted into a monochrome bitmap has its background colour become 1 and all else 0; a
// monochrome source takes the target's text colour for 0 and its background for 1.
#include "platform/gdi/draw/drawing.h"

#include "platform/gdi/objects/dib.h"

#include <standin/engine.h>
#include <standin/system.h>

#include <algorithm>
#include <cstdlib>

using namespace standin;
using namespace standin::gdi;

namespace {

constexpr BYTE kSourceCopy = 0xCC;
constexpr BYTE kPatternCopy = 0xF0;

BYTE Rop3Of(DWORD rop) { return BYTE(rop >> 16); }
bool UsesSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
bool UsesPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }

// The rop4 of a blit with the brush: a patterned brush on a transparent background
// leaves the destination under the pattern's background.
ROP4 Rop4Of(const DcState& state, const Paint* brush, BYTE rop3) {
  bool patterned = brush && (brush->style == BS_HATCHED || brush->pattern);
  BYTE background = (UsesPattern(rop3) && patterned && state.bkMode == TRANSPARENT) ? 0xAA : rop3;
  return ROP4(rop3) | ROP4(background) << 8;
}

// Source colours as the call keeps them: a monochrome source takes the target's colours.
PixelColors ResolveColors(PixelColors colors, const DcState& target) {
  if (colors.kind == PixelColors::Kind::Mono) {
    colors.kind = PixelColors::Kind::Indexed;
    colors.colors = {EngineColor(target.textColor), EngineColor(target.bkColor)};
  }
  return colors;
}

// The source of a call: the surface itself, or (on a banded page) a copy of the part the
// call reads.
std::shared_ptr<SourceImage> MakeSource(Dc& dc, SURFOBJ* surface, const RECTL& reads, const PixelColors& colors,
                                        std::unique_ptr<EngineBitmap> own = nullptr) {
  auto image = std::make_shared<SourceImage>();
  image->colors = ResolveColors(colors, dc.state);
  if (own) {
    image->own = std::move(own);
    image->so = image->own->so;
  } else if (dc.banding && dc.pageOpen && surface && surface->pvScan0) {
    LONG shift = 0;
    image->own = EngineBitmap::CopyOf(surface, reads, &shift);
    if (!image->own) {
      image->so = surface;  // nothing of the source is read
      return image;
    }
    RECTL inside = IntersectRects(reads, RECTL{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy});
    image->so = image->own->so;
    image->shiftX = shift - inside.left;
    image->shiftY = -inside.top;
  } else {
    image->so = surface;
  }
  return image;
}

BOOL PatternBlit(Dc& dc, const RECTL& target, BYTE rop3, const std::shared_ptr<Paint>& brush) {
  if (RectEmpty(target)) return TRUE;
  if (!BeginDrawing(dc)) return FALSE;
  auto call = std::make_unique<DrawCall>();
  call->op = DrawOp::BitBlt;
  call->clip = dc.state.clip;
  call->bounds = call->target = target;
  call->brushOrigin = dc.state.brushOrigin;
  if (UsesPattern(rop3)) {
    if (!brush || brush->Null()) return TRUE;  // a null brush paints nothing
    call->fill = dc.RealizeBrush(brush, EngineColor(dc.state.textColor), EngineColor(dc.state.bkColor));
    if (!call->fill) return FALSE;
  }
  call->rop4 = Rop4Of(dc.state, brush.get(), rop3);
  return Submit(dc, std::move(call));
}

// A blit or stretch from `source` (source rectangle well ordered, in its pixels) to the
// target rectangle (not ordered when it mirrors).
BOOL SourceBlit(Dc& dc, RECTL target, SURFOBJ* source, RECTL from, const PixelColors& colors, BYTE rop3, bool dib,
                std::unique_ptr<EngineBitmap> own = nullptr) {
  // A mirrored source is a mirrored target.
  if (from.right < from.left) std::swap(from.left, from.right), std::swap(target.left, target.right);
  if (from.bottom < from.top) std::swap(from.top, from.bottom), std::swap(target.top, target.bottom);
  RECTL bounds = Normalized(target);
  if (RectEmpty(bounds) || RectEmpty(from)) return TRUE;
  if (!BeginDrawing(dc)) return FALSE;
  bool same =
      target.right - target.left == from.right - from.left && target.bottom - target.top == from.bottom - from.top;
  auto call = std::make_unique<DrawCall>();
  call->clip = dc.state.clip;
  call->bounds = bounds;
  call->brushOrigin = dc.state.brushOrigin;
  call->target = target;
  call->source = from;
  call->stretchMode = ULONG(dc.state.stretchMode);
  if (rop3 == kSourceCopy && (dib || !same)) {
    call->op = DrawOp::StretchBlt;
  } else if (rop3 == kSourceCopy) {
    call->op = DrawOp::CopyBits;
  } else if (same) {
    call->op = DrawOp::BitBlt;
    call->rop4 = Rop4Of(dc.state, dc.state.brush->paint.get(), rop3);
    if (UsesPattern(rop3)) {
      if (dc.state.brush->paint->Null()) return TRUE;
      call->fill =
          dc.RealizeBrush(dc.state.brush->paint, EngineColor(dc.state.textColor), EngineColor(dc.state.bkColor));
      if (!call->fill) return FALSE;
    }
  } else {
    // Stretched first, then blitted with the raster operation.
    LONG w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    auto stretched = EngineBitmap::Create(w, h, BMF_24BPP);
    if (!stretched) return Refuse();
    XLATEOBJ* xlate = MakeXlate(ResolveColors(colors, dc.state), 0, 0xFFFFFF);
    RECTL into{target.left - bounds.left, target.top - bounds.top, target.right - bounds.left,
               target.bottom - bounds.top};
    COLORADJUSTMENT adjust = DefaultColorAdjustment();
    POINTL halftoneOrigin{0, 0};
    BOOL ok = EngStretchBlt(stretched->so, source, nullptr, nullptr, xlate, &adjust, &halftoneOrigin, &into, &from,
                            nullptr, ULONG(dc.state.stretchMode));
    if (xlate) engine::DeleteXlate(xlate);
    if (!ok) return FALSE;
    PixelColors direct;
    SURFOBJ* so = stretched->so;
    return SourceBlit(dc, bounds, so, RECTL{0, 0, w, h}, direct, rop3, false, std::move(stretched));
  }
  call->image = MakeSource(dc, source, from, colors, std::move(own));
  return Submit(dc, std::move(call));
}

// A pixel of a source surface as a colour (0x00BBGGRR), read by the source's colours.
ULONG SourcePixel(SURFOBJ* so, const PixelColors& colors, LONG x, LONG y) {
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + int64_t(y) * so->lDelta;
  ULONG index = 0;
  switch (so->iBitmapFormat) {
    case BMF_32BPP: return ULONG(row[4 * x + 2]) | ULONG(row[4 * x + 1]) << 8 | ULONG(row[4 * x]) << 16;
    case BMF_24BPP: return ULONG(row[3 * x + 2]) | ULONG(row[3 * x + 1]) << 8 | ULONG(row[3 * x]) << 16;
    case BMF_8BPP: index = row[x]; break;
    case BMF_4BPP: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F; break;
    case BMF_1BPP: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    default: return 0;
  }
  return index < colors.colors.size() ? colors.colors[index] : 0;
}

// Colour to monochrome, as the platform converts: the source context's background colour
// becomes 1 (white), every other colour 0 (black). A 1-bit copy of the source rectangle
// `from` (well ordered) with a black and white table; null when it cannot be made.
std::unique_ptr<EngineBitmap> MonochromeOf(SURFOBJ* so, const PixelColors& colors, const RECTL& from,
                                           ULONG background) {
  RECTL inside = IntersectRects(from, RECTL{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy});
  auto mono = EngineBitmap::Create(from.right - from.left, from.bottom - from.top, BMF_1BPP);
  if (!mono) return nullptr;
  SURFOBJ* out = mono->so;
  for (LONG y = inside.top; y < inside.bottom; ++y)
    for (LONG x = inside.left; x < inside.right; ++x)
      if (SourcePixel(so, colors, x, y) == background) {
        LONG ox = x - from.left, oy = y - from.top;
        static_cast<BYTE*>(out->pvScan0)[int64_t(oy) * out->lDelta + ox / 8] |= BYTE(0x80 >> (ox % 8));
      }
  return mono;
}

struct SourceDc {
  std::shared_ptr<Dc> dc;
  SURFOBJ* so = nullptr;
  PixelColors colors;
};

bool SourceOf(HDC handle, SourceDc& out) {
  out.dc = FindDc(handle);
  if (!out.dc) return false;
  out.so = out.dc->dcKind == DcKind::Information ? nullptr : out.dc->Surface();
  if (!out.so) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return false;
  }
  if (out.dc->dcKind == DcKind::Memory && out.dc->state.bitmap) out.colors = out.dc->state.bitmap->Colors();
  return true;
}

// The rectangle of a source context's pixels for a logical rectangle (its corners kept in
// order, so that a mirror shows).
RECTL SourceRect(const Dc& dc, int x, int y, int w, int h) {
  POINTL a = dc.state.mapping.DevicePoint(x, y), b = dc.state.mapping.DevicePoint(x + w, y + h);
  return RECTL{a.x, a.y, b.x, b.y};
}

}  // namespace

extern "C" {

ZB_API BOOL WINAPI PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  auto dc = FindDrawingDc(handle);
  if (!dc) return FALSE;
  BYTE rop3 = Rop3Of(rop);
  if (UsesSource(rop3)) return Refuse();
  return PatternBlit(*dc, dc->state.mapping.DeviceRect(x, y, x + width, y + height), rop3, dc->state.brush->paint);
}

ZB_API int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  auto dc = FindDrawingDc(handle);
  if (!dc) return 0;
  if (!rect || !Readable(rect, sizeof *rect)) return Refuse();
  auto brush = FindAs<Brush>(brushHandle, OBJ_BRUSH);
  if (!brush) return 0;
  RECTL target = dc->state.mapping.DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
  return PatternBlit(*dc, target, kPatternCopy, brush->paint);
}

ZB_API BOOL WINAPI BitBlt(HDC handle, int x, int y, int width, int height, HDC sourceHandle, int sourceX, int sourceY,
                          DWORD rop) {
  return StretchBlt(handle, x, y, width, height, sourceHandle, sourceX, sourceY, width, height, rop);
}

ZB_API BOOL WINAPI StretchBlt(HDC handle, int x, int y, int width, int height, HDC sourceHandle, int sourceX,
                              int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
  auto dc = FindDrawingDc(handle);
  if (!dc) return FALSE;
  BYTE rop3 = Rop3Of(rop);
  POINTL a = dc->state.mapping.DevicePoint(x, y), b = dc->state.mapping.DevicePoint(x + width, y + height);
  RECTL target{a.x, a.y, b.x, b.y};
  if (!UsesSource(rop3)) return PatternBlit(*dc, Normalized(target), rop3, dc->state.brush->paint);
  // A negative extent mirrors and covers its origin pixel: from (w - 1) with -w the
  // columns w - 1 down to 0.
  if (target.right < target.left) ++target.left, ++target.right;
  if (target.bottom < target.top) ++target.top, ++target.bottom;
  SourceDc source;
  if (!SourceOf(sourceHandle, source)) return FALSE;
  RECTL from = SourceRect(*source.dc, sourceX, sourceY, sourceWidth, sourceHeight);
  bool monoTarget = dc->dcKind == DcKind::Memory && dc->state.bitmap && dc->state.bitmap->bitsPerPixel == 1;
  if (monoTarget && source.colors.kind != PixelColors::Kind::Mono) {
    RECTL ordered = Normalized(from);
    auto mono = MonochromeOf(source.so, source.colors, ordered, EngineColor(source.dc->state.bkColor));
    if (!mono) return Refuse();
    LONG w = ordered.right - ordered.left, h = ordered.bottom - ordered.top;
    RECTL local{from.left <= from.right ? 0 : w, from.top <= from.bottom ? 0 : h, from.left <= from.right ? w : 0,
                from.top <= from.bottom ? h : 0};
    PixelColors blackAndWhite;
    blackAndWhite.kind = PixelColors::Kind::Indexed;
    blackAndWhite.colors = {0x000000, 0xFFFFFF};
    SURFOBJ* so = mono->so;
    return SourceBlit(*dc, target, so, local, blackAndWhite, rop3, false, std::move(mono));
  }
  return SourceBlit(*dc, target, source.so, from, source.colors, rop3, false);
}

ZB_API int WINAPI StretchDIBits(HDC handle, int x, int y, int width, int height, int sourceX, int sourceY,
                                int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                                DWORD rop) {
  auto dc = FindDrawingDc(handle);
  if (!dc) return 0;
  auto layout = ReadDibHeader(info, usage);
  if (!layout || !DibBitsFit(*layout, bits, ULONG(layout->height))) return 0;
  BYTE rop3 = Rop3Of(rop);
  POINTL a = dc->state.mapping.DevicePoint(x, y), b = dc->state.mapping.DevicePoint(x + width, y + height);
  RECTL target{a.x, a.y, b.x, b.y};
  if (!UsesSource(rop3)) return PatternBlit(*dc, Normalized(target), rop3, dc->state.brush->paint) ? layout->height : 0;
  // Rows of a bottom-up bitmap count from its lower edge.
  RECTL from = layout->topDown ? RECTL{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight}
                               : RECTL{sourceX, layout->height - sourceY - sourceHeight, sourceX + sourceWidth,
                                       layout->height - sourceY};
  bool copy = dc->banding && dc->pageOpen;
  auto image = WrapDibBits(*layout, bits, ULONG(layout->height), copy);
  if (!image) return 0;
  SURFOBJ* so = image->so;
  if (!SourceBlit(*dc, target, so, from, layout->colors, rop3, true, std::move(image))) return 0;
  return std::abs(sourceHeight);
}

ZB_API int WINAPI SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                                    UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto dc = FindDrawingDc(handle);
  if (!dc) return 0;
  auto layout = ReadDibHeader(info, usage);
  if (!layout) return 0;
  if (lines == 0 || startScan >= ULONG(layout->height) || width > 0x7FFF || height > 0x7FFF) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lines = std::min<UINT>(lines, ULONG(layout->height) - startScan);
  if (!DibBitsFit(*layout, bits, lines)) return 0;
  // The rows held, in the bitmap's rows from the top.
  LONG bandTop = layout->topDown ? LONG(startScan) : layout->height - LONG(startScan) - LONG(lines);
  LONG top = layout->topDown ? sourceY : layout->height - sourceY - LONG(height);
  RECTL from{sourceX, top, sourceX + LONG(width), top + LONG(height)};
  POINTL origin = dc->state.mapping.DevicePoint(x, y);
  RECTL target{origin.x, origin.y, origin.x + LONG(width), origin.y + LONG(height)};
  // Only the rows and columns held are drawn; no scaling.
  RECTL held{0, bandTop, layout->width, bandTop + LONG(lines)};
  RECTL inside = IntersectRects(from, held);
  if (RectEmpty(inside)) return 0;
  target = {target.left + (inside.left - from.left), target.top + (inside.top - from.top),
            target.right - (from.right - inside.right), target.bottom - (from.bottom - inside.bottom)};
  inside = {inside.left, inside.top - bandTop, inside.right, inside.bottom - bandTop};
  auto image = WrapDibBits(*layout, bits, lines, dc->banding && dc->pageOpen);
  if (!image) return 0;
  SURFOBJ* so = image->so;
  if (!SourceBlit(*dc, target, so, inside, layout->colors, kSourceCopy, true, std::move(image))) return 0;
  return int(inside.bottom - inside.top);
}

}  // extern "C"
