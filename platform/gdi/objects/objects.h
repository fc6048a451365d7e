// The objects of the user-mode graphics and the table of their handles. A handle names
// its object's kind in its low bits and is never reused, so a deleted or foreign handle
// is refused. The table holds each object by a shared reference: a context that has an
// object selected keeps it alive after DeleteObject has killed its handle, and a banded
// page's recorded calls keep what they draw with.
#pragma once

#include "platform/gdi/objects/region.h"

#include <standin/system.h>
#include <win/engine.h>
#include <win/gdi_text.h>

#include <memory>
#include <vector>

namespace standin::gdi {

class Dc;

struct Object {
  explicit Object(DWORD kind) : kind(kind) {}
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  DWORD kind;  // OBJ_PEN, OBJ_BRUSH, ...
  HGDIOBJ handle = nullptr;
  bool stock = false;
};

// Registers an object and answers its new handle.
HGDIOBJ Register(std::shared_ptr<Object> object);
// The object of a handle, or null (last error ERROR_INVALID_HANDLE) when the handle is
// dead or of none of the kinds asked (0 takes any kind).
std::shared_ptr<Object> Find(HGDIOBJ handle, DWORD kind = 0, DWORD otherKind = 0);
template <class T>
std::shared_ptr<T> FindAs(HGDIOBJ handle, DWORD kind, DWORD otherKind = 0) {
  return std::static_pointer_cast<T>(Find(handle, kind, otherKind));
}
// Kills a handle; its object lives on while something else holds it.
void Unregister(HGDIOBJ handle);
int64_t LiveHandles();
// A number no other object or realization of this process gets.
uint64_t NextUniq();

// Sets the last error (an invalid parameter unless told) and answers the failure value of
// the caller's result: FALSE, 0, a null handle or pointer.
template <class T = BOOL>
T Refuse(DWORD error = ERROR_INVALID_PARAMETER) {
  SetLastErrorValue(error);
  return T{};
}

// Colours as the engine takes them: 0x00BBGGRR, the palette flags dropped.
inline ULONG EngineColor(COLORREF color) { return color & 0x00FFFFFF; }

// The colours of a source's pixels. A monochrome bitmap without colours of its own takes
// the context's text colour for 0 and its background colour for 1.
struct PixelColors {
  enum class Kind { Mono, Indexed, Direct } kind = Kind::Direct;
  std::vector<ULONG> colors;   // Indexed: 0x00BBGGRR per index
  ULONG directType = PAL_BGR;  // Direct: PAL_BGR, or PAL_BITFIELDS with the masks
  ULONG masks[3] = {0, 0, 0};
};

// An engine bitmap owned by the graphics interface: its own pixels, or (for a DIB
// section) pixels the caller writes to.
struct EngineBitmap {
  EngineBitmap() = default;
  ~EngineBitmap();
  EngineBitmap(const EngineBitmap&) = delete;
  EngineBitmap& operator=(const EngineBitmap&) = delete;
  // A bitmap of `format` over fresh zeroed pixels (top-down unless `bottomUp`).
  static std::unique_ptr<EngineBitmap> Create(LONG width, LONG height, ULONG format, bool bottomUp = false);
  // A copy of a rectangle of a surface's pixels (1 and 4 bits: whole bytes, so the copy
  // starts `*shift` pixels left of the rectangle).
  static std::unique_ptr<EngineBitmap> CopyOf(SURFOBJ* source, const RECTL& rect, LONG* shift);
  SURFOBJ* so = nullptr;
  HSURF surface = nullptr;
  std::vector<BYTE> pixels;
};

ULONG FormatOfBits(ULONG bitsPerPixel);
ULONG BitsOfFormat(ULONG format);

// What a logical brush or a pen draws with; shared by the brush, its copies in recorded
// calls and the realizations made from it.
struct Paint {
  uint64_t uniq = NextUniq();
  UINT style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN, BS_DIBPATTERNPT
  COLORREF color = 0;
  ULONG hatch = 0;
  std::unique_ptr<EngineBitmap> pattern;
  PixelColors patternColors;
  bool Null() const { return style == BS_NULL; }
  bool NeedsColors() const { return style == BS_HATCHED || (pattern && patternColors.kind == PixelColors::Kind::Mono); }
};

// A brush description from a LOGBRUSH (solid, null, hatched, a bitmap pattern, a packed
// DIB pattern); null with last error 87 or 6 for one that does not hold together.
std::shared_ptr<Paint> MakePaint(const LOGBRUSH& brush);

// An engine colour translation for a source of these colours: a monochrome source takes
// `foreground` for 0 and `background` for 1. Freed with standin::engine::DeleteXlate.
XLATEOBJ* MakeXlate(const PixelColors& colors, ULONG foreground, ULONG background);

struct Brush : Object {
  Brush() : Object(OBJ_BRUSH) {}
  std::shared_ptr<Paint> paint;
};

struct Pen : Object {
  explicit Pen(DWORD kind) : Object(kind) {}
  DWORD style = PS_SOLID;  // every bit of the style (type, end cap, join, line style)
  LONG width = 0;          // logical units; 0 for a cosmetic pen
  COLORREF color = 0;
  LOGBRUSH logBrush{};
  std::vector<DWORD> userStyles;
  std::shared_ptr<Paint> paint;  // what the pen draws with
  DWORD LineStyle() const { return style & PS_STYLE_MASK; }
  bool Null() const { return LineStyle() == PS_NULL; }
  bool Extended() const { return kind == OBJ_EXTPEN; }
};

struct Font : Object {
  Font() : Object(OBJ_FONT) {}
  LOGFONTW lf{};
  uint64_t uniq = NextUniq();
  int stockIndex = -1;  // SYSTEM_FONT and DEVICE_DEFAULT_FONT take a device's default font
};

struct Bitmap : Object {
  Bitmap() : Object(OBJ_BITMAP) {}
  std::unique_ptr<EngineBitmap> image;
  LONG width = 0;
  LONG height = 0;
  WORD bitsPerPixel = 0;
  bool dibSection = false;
  bool topDown = true;
  std::vector<ULONG> colors;  // the colour table of an indexed DIB section (0x00BBGGRR)
  DWORD masks[3] = {0, 0, 0};
  Dc* selectedInto = nullptr;
  // How a blit reads this bitmap's pixels.
  PixelColors Colors() const;
};

struct Region : Object {
  Region() : Object(OBJ_REGION) {}
  RegionData data;
};

// The stock objects, made on first use.
std::shared_ptr<Object> StockObject(int index);

}  // namespace standin::gdi
