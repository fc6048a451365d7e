// Logical brushes (solid, hatched, bitmap and DIB patterns) and their realizations for a
// context's surface: one engine brush per logical brush and the context colours it
// depends on (a hatch's background, a monochrome pattern's two colours), kept across
// calls and bands until the brush is gone or the surface changes.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/engine.h>
#include <standin/system.h>
#include <win/memory.h>

using namespace standin;
using namespace standin::gdi;

namespace standin::gdi {
namespace {

// Makes brushes in two stages. MakePaint turns a LOGBRUSH into a Paint that is tied to no surface,
// and the create functions register it as a Brush by way of CreateBrushIndirect. When something is
// drawn, Dc::RealizeBrush turns the Paint into an engine brush for the context's surface and keeps
// it by paint and colours; RealizeColor does the same for a bare colour. The cache keys do not
// name the surface, so DropRealizations has to run when it changes.
constexpr size_t kBrushSlotsBeforePurge = 256;
constexpr size_t kColorSlotsBeforePurge = 64;

std::shared_ptr<Paint> PatternFromBitmap(HBITMAP handle) {
  auto bitmap = FindAs<Bitmap>(handle, OBJ_BITMAP);
  if (!bitmap || !bitmap->image) return nullptr;
  auto paint = std::make_shared<Paint>();
  paint->style = BS_PATTERN;
  LONG shift = 0;
  // The brush takes a copy of the pixels, so it does not depend on the caller's bitmap afterwards.
  paint->pattern = EngineBitmap::CopyOf(bitmap->image->so, RECTL{0, 0, bitmap->width, bitmap->height}, &shift);
  if (!paint->pattern) return Refuse<std::shared_ptr<Paint>>();
  paint->patternColors = bitmap->Colors();
  return paint;
}

std::shared_ptr<Paint> PatternFromPackedDib(const void* packed, UINT usage) {
  auto layout = ReadDibHeader(static_cast<const BITMAPINFO*>(packed), usage);
  if (!layout) return nullptr;
  const BYTE* bits = static_cast<const BYTE*>(packed) + layout->headerSize;
  // The bits lie behind the header in the same block, and all rows must be there before the
  // pattern is made from them.
  if (!DibBitsFit(*layout, bits, ULONG(layout->height))) return nullptr;
  auto paint = std::make_shared<Paint>();
  paint->style = BS_DIBPATTERNPT;
  paint->pattern = WrapDibBits(*layout, bits, ULONG(layout->height), true);
  if (!paint->pattern) return Refuse<std::shared_ptr<Paint>>();
  paint->patternColors = layout->colors;
  return paint;
}

}  // namespace

std::shared_ptr<Paint> MakePaint(const LOGBRUSH& brush) {
  switch (brush.lbStyle) {
    case BS_SOLID:
    case BS_NULL:
    case BS_HATCHED: {
      // The style becomes an index for the engine's hatches, so anything from HS_DDI_MAX up is
      // refused here.
      if (brush.lbStyle == BS_HATCHED && brush.lbHatch >= HS_DDI_MAX) return Refuse<std::shared_ptr<Paint>>();
      auto paint = std::make_shared<Paint>();
      paint->style = brush.lbStyle;
      paint->color = brush.lbColor;
      paint->hatch = brush.lbStyle == BS_HATCHED ? ULONG(brush.lbHatch) : 0;
      return paint;
    }
    case BS_PATTERN:
    case BS_PATTERN8X8:
      return PatternFromBitmap(reinterpret_cast<HBITMAP>(brush.lbHatch));
    case BS_DIBPATTERNPT:
      // For DIB patterns lbColor carries the colour usage and lbHatch the address of the packed
      // DIB.
      return PatternFromPackedDib(reinterpret_cast<const void*>(brush.lbHatch), brush.lbColor);
    case BS_DIBPATTERN:
    case BS_DIBPATTERN8X8: {
      HGLOBAL memory = reinterpret_cast<HGLOBAL>(brush.lbHatch);
      // The handle is locked just while the DIB is read, and the unlock below also runs when no
      // paint came out.
      void* packed = GlobalLock(memory);
      if (!packed) return Refuse<std::shared_ptr<Paint>>();
      auto paint = PatternFromPackedDib(packed, brush.lbColor);
      GlobalUnlock(memory);
      return paint;
    }
    default:
      return Refuse<std::shared_ptr<Paint>>();
  }
}

// Translates pattern pixels to colours: in a monochrome pattern 0 becomes the foreground and 1 the
// background. The caller owns the result and must delete it.
XLATEOBJ* MakeXlate(const PixelColors& colors, ULONG foreground, ULONG background) {
  switch (colors.kind) {
    case PixelColors::Kind::Mono:
      return engine::CreateXlate({foreground, background});
    case PixelColors::Kind::Indexed:
      return engine::CreateXlate(colors.colors);
    default:
      return engine::CreateDirectXlate(colors.directType, colors.masks[0], colors.masks[1], colors.masks[2]);
  }
}

RealizedBrush::~RealizedBrush() {
  if (object) engine::DeleteBrush(object);
}

std::shared_ptr<RealizedBrush> Dc::RealizeBrush(const std::shared_ptr<Paint>& paint, ULONG foreground,
                                                ULONG background) {
  SURFOBJ* target = Surface();
  if (!paint || paint->Null() || !target) return nullptr;
  bool mono = paint->pattern && paint->patternColors.kind == PixelColors::Kind::Mono;
  // Colours the brush does not depend on are set to 0, so that they do not split the key. A solid
  // brush used under two text colours then shares one realization, while a hatch still differs by
  // background.
  if (!mono) foreground = 0;
  if (!mono && paint->style != BS_HATCHED) background = 0;
  auto key = std::make_tuple(paint->uniq, foreground, background);
  auto found = brushes_.find(key);
  if (found != brushes_.end()) return found->second.brush;

  auto made = std::make_shared<RealizedBrush>();
  if (paint->style == BS_SOLID) {
    made->object = engine::CreateSolidBrush(target, EngineColor(paint->color));
  } else if (paint->style == BS_HATCHED) {
    made->object = engine::CreateHatchBrush(target, paint->hatch, EngineColor(paint->color), background);
  } else if (paint->pattern) {
    XLATEOBJ* xlate = MakeXlate(paint->patternColors, foreground, background);
    made->object = engine::CreatePatternBrush(target, paint->pattern->so, xlate);
    // The translation serves only the making of the brush and is deleted whether or not that
    // worked.
    if (xlate) engine::DeleteXlate(xlate);
  }
  // A failure is not stored, so the next call tries again.
  if (!made->object) return nullptr;
  // The limit starts a sweep and is not a ceiling: slots whose paint still exists stay, and the
  // map may grow past 256.
  if (brushes_.size() >= kBrushSlotsBeforePurge) {
    for (auto it = brushes_.begin(); it != brushes_.end();)
      it = it->second.owner.expired() ? brushes_.erase(it) : std::next(it);
  }
  brushes_[key] = BrushSlot{paint, made};
  return made;
}

// Takes a colour in the engine's form, as no EngineColor conversion happens here, unlike for a
// Paint's colour.
std::shared_ptr<RealizedBrush> Dc::RealizeColor(ULONG color) {
  SURFOBJ* target = Surface();
  if (!target) return nullptr;
  auto found = colors_.find(color);
  if (found != colors_.end()) return found->second;
  auto made = std::make_shared<RealizedBrush>();
  made->object = engine::CreateSolidBrush(target, color);
  if (!made->object) return nullptr;
  if (colors_.size() >= kColorSlotsBeforePurge) {
    // Colours no kept call still uses go.
    for (auto it = colors_.begin(); it != colors_.end();)
      it = it->second.use_count() == 1 ? colors_.erase(it) : std::next(it);
  }
  colors_[color] = made;
  return made;
}

// Empties the caches only. A brush or font that a caller still holds through its shared pointer
// lives on until released.
void Dc::DropRealizations() {
  brushes_.clear();
  colors_.clear();
  fonts.clear();
}

}  // namespace standin::gdi

extern "C" {

ZB_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
  // The structure is checked before MakePaint reads it; a paint that cannot be made ends in a null
  // handle with nothing registered.
  if (!brush || !Readable(brush, sizeof *brush)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto paint = MakePaint(*brush);
  if (!paint) return nullptr;
  auto object = std::make_shared<Brush>();
  object->paint = paint;
  return reinterpret_cast<HBRUSH>(Register(object));
}

ZB_API HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  LOGBRUSH brush{BS_SOLID, color, 0};
  return CreateBrushIndirect(&brush);
}

ZB_API HBRUSH WINAPI CreateHatchBrush(int style, COLORREF color) {
  // A negative style is refused before the unsigned conversion below; styles that are too large
  // are left to MakePaint.
  if (style < 0) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGBRUSH brush{BS_HATCHED, color, ULONG_PTR(style)};
  return CreateBrushIndirect(&brush);
}

ZB_API HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
  LOGBRUSH brush{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)};
  return CreateBrushIndirect(&brush);
}

ZB_API HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
  // The usage travels in lbColor, where MakePaint looks for it.
  LOGBRUSH brush{BS_DIBPATTERNPT, usage, reinterpret_cast<ULONG_PTR>(packedDib)};
  return CreateBrushIndirect(&brush);
}

}  // extern "C"
