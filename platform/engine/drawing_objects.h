// The engine-side records behind the drawing objects the engine hands to a driver: each
// begins with the public record the driver sees, so the driver's pointer is the record's
// address, and carries a magic that, with the live-object table, tells the engine's own
// objects from records a driver made itself.
#pragma once

#include "internal.h"

#include <atomic>
#include <vector>

namespace standin::engine::internal {

constexpr uint32_t kClipMagic = 0x434C4950;   // "CLIP"
constexpr uint32_t kPathMagic = 0x50415448;   // "PATH"
constexpr uint32_t kBrushMagic = 0x42525348;  // "BRSH"
constexpr uint32_t kXlateMagic = 0x584C4154;  // "XLAT"
constexpr uint32_t kXformMagic = 0x58464F52;  // "XFOR"
constexpr uint32_t kFontMagic = 0x464F4E54;   // "FONT"
constexpr uint32_t kStringMagic = 0x53545252;  // "STRR"

template <class T>
T* FindObject(const void* pointer, uint32_t magic) {
  if (!pointer || !IsTracked(const_cast<void*>(pointer))) return nullptr;
  auto* object = static_cast<T*>(const_cast<void*>(pointer));
  return object->magic == magic ? object : nullptr;
}
// Live drawing objects of this process, for the leak checks of the tests.
std::atomic<int64_t>& DrawingObjectCount();
void RegisterObject(void* object);
void UnregisterObject(void* object);

// A region: bands of equal height, each with sorted, disjoint x intervals.
struct Band {
  LONG top = 0;
  LONG bottom = 0;
  std::vector<std::pair<LONG, LONG>> spans;
};

struct EngineClip {
  CLIPOBJ co{};
  uint32_t magic = kClipMagic;
  std::vector<Band> bands;
  std::vector<RECTL> pending;  // the rectangles still to enumerate
  size_t next = 0;
  bool started = false;
};
// The region of any clip as disjoint rectangles: engine clips by their bands, a clip a
// driver made by its complexity and bounds (null: trivial). False for a complex clip the
// engine did not make.
bool ClipRegionOf(CLIPOBJ* clip, std::vector<RECTL>& rects, bool& trivial);

struct PathPiece {
  bool bezier = false;
  std::vector<POINTFIX> points;
};
struct Subpath {
  POINTFIX start{};
  std::vector<PathPiece> pieces;
  bool closed = false;
};
struct EnginePath {
  PATHOBJ po{};
  uint32_t magic = kPathMagic;
  std::vector<Subpath> subpaths;
  bool ownedElsewhere = false;  // a glyph outline: freed with its font
  // Enumeration state.
  size_t subpath = 0;
  size_t piece = 0;
  size_t point = 0;
  bool begun = false;
  std::vector<POINTFIX> batch;
};
EnginePath* NewPath(bool ownedElsewhere = false);
void FreePath(EnginePath* path);
void UpdatePathHeader(EnginePath* path);

enum class BrushKind { Solid, Hatch, Pattern };
struct EngineBrush {
  BRUSHOBJ bo{};
  uint32_t magic = kBrushMagic;
  BrushKind kind = BrushKind::Solid;
  ULONG color = 0;
  ULONG style = 0;
  ULONG foreground = 0;
  ULONG background = 0;
  HSURF target = nullptr;
  HSURF pattern = nullptr;  // the engine's copy
  XLATEOBJ* xlate = nullptr;  // the engine's copy
  PVOID block = nullptr;      // BRUSHOBJ_pvAllocRbrush
  bool tried = false;
  ULONG calls = 0;
  ULONG lastHatch = 0;
};
PVOID RealizeBrush(EngineBrush* brush);
// The engine's 8 x 8 hatch patterns: rows top to bottom, most significant bit leftmost.
extern const BYTE kHatchRows[6][8];

struct EngineXlate {
  XLATEOBJ xo{};
  uint32_t magic = kXlateMagic;
  std::vector<ULONG> table;
  ULONG masks[3] = {0, 0, 0};
};
// The colour of a source pixel through any translation; null: the format's own colours.
ULONG TranslatePixel(XLATEOBJ* xlate, ULONG format, ULONG pixel);

struct EngineXform {
  XFORMOBJ xo{};
  uint32_t magic = kXformMagic;
  XFORML m{};
};
bool XformMatrix(XFORMOBJ* xform, XFORML& out);
bool FiniteMatrix(const XFORML& m);

}  // namespace standin::engine::internal
