// Brush objects: solid colours, the six hatches and bitmap patterns, and their
// realization by the driver. The engine asks the target device's DrvRealizeBrush at most
// once per brush; the block the driver fills belongs to the brush and goes with it.
#include "drawing_objects.h"

#include <cstring>

namespace standin::engine::internal {

const BYTE kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

namespace {

constexpr ULONG kRealizationLimit = 1u << 20;
// Realizations are engine pool memory: they count against the pool and fail with it.
constexpr ULONG kRealizationTag = MakeTag("Engb");

HDEV TargetDevice(EngineBrush* b) {
  Surface* s = Lookup<Surface>(b->target, kSurfaceMagic);
  return s ? s->device : nullptr;
}

bool TwoEntryTarget(SURFOBJ* target) {
  if (!target) return false;
  SurfaceColors colors = ColorsOf(target);
  return colors.indexed && colors.colors.size() == 2 && BitsPerPixel(target->iBitmapFormat) == 1;
}

EngineBrush* NewBrush(SURFOBJ* target, BrushKind kind) {
  auto* b = new EngineBrush;
  b->kind = kind;
  b->target = target ? target->hsurf : nullptr;
  b->bo.iSolidColor = 0xFFFFFFFF;
  RegisterObject(b);
  return b;
}

}  // namespace

PVOID RealizeBrush(EngineBrush* b) {
  if (b->bo.pvRbrush || b->tried) return b->bo.pvRbrush;
  b->tried = true;
  HDEV device = TargetDevice(b);
  auto realize = reinterpret_cast<PFN_DrvRealizeBrush>(reinterpret_cast<void*>(DriverFunction(device, INDEX_DrvRealizeBrush)));
  Surface* target = Lookup<Surface>(b->target, kSurfaceMagic);
  if (!realize || !target) return nullptr;
  HSURF pattern = nullptr;
  XLATEOBJ* xlate = nullptr;
  ULONG hatch = 0;
  switch (b->kind) {
    case BrushKind::Solid: hatch = RB_DITHERCOLOR | (b->color & 0xFFFFFF); break;
    case BrushKind::Hatch: {
      hatch = b->style;
      pattern = EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
      SURFOBJ* so = EngLockSurface(pattern);
      for (int y = 0; y < 8; ++y) static_cast<BYTE*>(so->pvScan0)[y * so->lDelta] = kHatchRows[b->style][y];
      xlate = CreateXlate({b->background, b->foreground});
      break;
    }
    case BrushKind::Pattern:
      hatch = HS_DDI_MAX;
      pattern = b->pattern;
      xlate = b->xlate;
      break;
  }
  ++b->calls;
  b->lastHatch = hatch;
  SURFOBJ* patternObject = pattern ? EngLockSurface(pattern) : nullptr;
  BOOL ok = realize(&b->bo, &target->so, patternObject, nullptr, xlate, hatch);
  if (b->kind == BrushKind::Hatch) {
    EngDeleteSurface(pattern);
    DeleteXlate(xlate);
  }
  if (ok && b->block) {
    b->bo.pvRbrush = b->block;
  } else {
    EngFreeMem(b->block);
    b->block = nullptr;
  }
  return b->bo.pvRbrush;
}

}  // namespace standin::engine::internal

using namespace standin::engine::internal;

namespace standin::engine {

BRUSHOBJ* CreateSolidBrush(SURFOBJ* target, ULONG color) {
  EngineBrush* b = NewBrush(target, BrushKind::Solid);
  b->color = color & 0xFFFFFF;
  b->bo.iSolidColor = b->color;
  // On a two-entry palette a gray arrives both as its colour and as the driver's dither.
  if (TwoEntryTarget(target) && b->color != 0 && b->color != 0xFFFFFF) RealizeBrush(b);
  return &b->bo;
}

BRUSHOBJ* CreateHatchBrush(SURFOBJ* target, ULONG style, ULONG foreground, ULONG background) {
  if (style >= HS_DDI_MAX) return nullptr;
  EngineBrush* b = NewBrush(target, BrushKind::Hatch);
  b->style = style;
  b->foreground = foreground & 0xFFFFFF;
  b->background = background & 0xFFFFFF;
  return &b->bo;
}

BRUSHOBJ* CreatePatternBrush(SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* xlate) {
  if (!pattern || !pattern->pvScan0 || !BitsPerPixel(pattern->iBitmapFormat)) return nullptr;
  // The copy keeps the pattern's row order: a bottom-up pattern reaches the driver as one.
  FLONG order = pattern->lDelta < 0 ? 0 : BMF_TOPDOWN;
  HSURF copy = EngCreateBitmap(pattern->sizlBitmap, 0, pattern->iBitmapFormat, order, nullptr);
  if (!copy) return nullptr;
  SURFOBJ* so = EngLockSurface(copy);
  size_t rowBytes = (size_t(pattern->sizlBitmap.cx) * BitsPerPixel(pattern->iBitmapFormat) + 7) / 8;
  for (LONG y = 0; y < pattern->sizlBitmap.cy; ++y)
    memcpy(static_cast<BYTE*>(so->pvScan0) + int64_t(y) * so->lDelta,
           static_cast<BYTE*>(pattern->pvScan0) + int64_t(y) * pattern->lDelta, rowBytes);
  EngineBrush* b = NewBrush(target, BrushKind::Pattern);
  b->pattern = copy;
  if (xlate) {
    // A translation with a table keeps its entries (however many); one without keeps
    // translating by its source type.
    if (xlate->pulXlate && xlate->cEntries) {
      b->xlate = CreateXlate(std::vector<ULONG>(xlate->pulXlate, xlate->pulXlate + xlate->cEntries));
    } else {
      EngineXlate* x = FindObject<EngineXlate>(xlate, kXlateMagic);
      b->xlate = x ? CreateDirectXlate(xlate->iSrcType, x->masks[0], x->masks[1], x->masks[2])
                   : CreateDirectXlate(xlate->iSrcType);
    }
  }
  return &b->bo;
}

void DeleteBrush(BRUSHOBJ* brush) {
  EngineBrush* b = FindObject<EngineBrush>(brush, kBrushMagic);
  if (!b) return;
  if (b->pattern) EngDeleteSurface(b->pattern);
  if (b->xlate) DeleteXlate(b->xlate);
  if (b->block != b->bo.pvRbrush) EngFreeMem(b->block);
  EngFreeMem(b->bo.pvRbrush);
  UnregisterObject(b);
  delete b;
}

BrushInfo DescribeBrush(BRUSHOBJ* brush) {
  BrushInfo info;
  EngineBrush* b = FindObject<EngineBrush>(brush, kBrushMagic);
  if (!b) return info;
  info.valid = true;
  info.realizeCalls = b->calls;
  info.hatchArgument = b->lastHatch;
  return info;
}

}  // namespace standin::engine

extern "C" ZB_API PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG size) {
  EngineBrush* b = FindObject<EngineBrush>(brush, kBrushMagic);
  if (!b || size == 0 || size > kRealizationLimit || b->bo.pvRbrush) return nullptr;
  EngFreeMem(b->block);
  b->block = EngAllocMem(0, size, kRealizationTag);
  return b->block;
}

extern "C" ZB_API PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush) {
  if (!brush) return nullptr;
  EngineBrush* b = FindObject<EngineBrush>(brush, kBrushMagic);
  if (!b) return brush->pvRbrush;
  return RealizeBrush(b);
}
