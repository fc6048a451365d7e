// The handle table, engine bitmaps owned by the graphics interface, and the stock objects.
#include "platform/gdi/objects/objects.h"

#include <standin/system.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace standin::gdi {
namespace {

// Maps handle values to shared objects in one process-wide table under a mutex, and makes engine
// bitmaps and stock objects. Register enters an object, Find hands out a reference that outlasts a
// concurrent Unregister, and Unregister drops the table's own. EngineBitmap's factories deliver
// pixels, surface and lock together or return null. StockObject holds its own mutex while it takes
// the table's, so code under the table's lock must not call it.
constexpr uintptr_t kKindBits = 5;

std::mutex g_tableMutex;
// Callers must hold g_tableMutex. The map is never freed, so it stays usable while static objects
// are destroyed at exit.
std::unordered_map<uintptr_t, std::shared_ptr<Object>>& Table() {
  static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<Object>>;
  return *table;
}
// Starting at 1 keeps every handle value non-null, whatever the kind bits are.
uintptr_t g_nextHandle = 1;
uint64_t g_nextUniq = 1;

}  // namespace

Object::~Object() = default;

HGDIOBJ Register(std::shared_ptr<Object> object) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  // The counter sits above five kind bits: the third object registered, if a brush (OBJ_BRUSH is
  // 2), gets 3 * 32 + 2 = 98.
  uintptr_t value = (g_nextHandle++ << kKindBits) | (object->kind & ((1u << kKindBits) - 1));
  object->handle = reinterpret_cast<HGDIOBJ>(value);
  Table()[value] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(value);
}

// `otherKind` lets a caller accept two kinds, such as OBJ_PEN and OBJ_EXTPEN; it has no effect
// when `kind` is 0.
std::shared_ptr<Object> Find(HGDIOBJ handle, DWORD kind, DWORD otherKind) {
  std::shared_ptr<Object> found;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
    // Copying the pointer under the lock keeps the object alive for the kind test and the caller
    // after the lock is released.
    if (it != Table().end()) found = it->second;
  }
  if (found && (kind == 0 || found->kind == kind || (otherKind && found->kind == otherKind))) return found;
  SetLastErrorValue(ERROR_INVALID_HANDLE);
  return nullptr;
}

void Unregister(HGDIOBJ handle) {
  std::shared_ptr<Object> dropped;  // released outside the lock: its destructor may call back
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
    // An unknown or already dead handle is ignored, with no last error set.
    if (it == Table().end()) return;
    dropped = std::move(it->second);
    Table().erase(it);
  }
}

// Stock objects are left out, since they stay registered once made.
int64_t LiveHandles() {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  int64_t n = 0;
  for (auto& entry : Table())
    if (!entry.second->stock) ++n;
  return n;
}

// Takes the table's mutex, which is not recursive. Paint and Font call this as they are
// constructed, so neither may be created while that lock is held.
uint64_t NextUniq() {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  return g_nextUniq++;
}

ULONG FormatOfBits(ULONG bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      return BMF_1BPP;
    case 4:
      return BMF_4BPP;
    case 8:
      return BMF_8BPP;
    case 16:
      return BMF_16BPP;
    case 24:
      return BMF_24BPP;
    case 32:
      return BMF_32BPP;
    default:
      // 0 stands for a depth with no format.
      return 0;
  }
}

// Formats without a fixed depth listed here give 0, on which Create and CopyOf return null.
ULONG BitsOfFormat(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

EngineBitmap::~EngineBitmap() {
  // This runs before the `pixels` member is destroyed, so the surface goes while its memory still
  // exists.
  if (surface) EngDeleteSurface(surface);
}

std::unique_ptr<EngineBitmap> EngineBitmap::Create(LONG width, LONG height, ULONG format, bool bottomUp) {
  ULONG bits = BitsOfFormat(format);
  if (width <= 0 || height <= 0 || !bits) return nullptr;
  uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  // Checked before allocating. Even the largest LONG sides at 32 bits stay just below 2^64, so the
  // product cannot wrap.
  if (stride * uint64_t(height) > 0x40000000u) return nullptr;
  auto out = std::make_unique<EngineBitmap>();
  out->pixels.assign(size_t(stride * height), 0);
  // The surface keeps a pointer into `pixels`, so the vector must not be resized from here on.
  out->surface = reinterpret_cast<HSURF>(
      EngCreateBitmap(SIZEL{width, height}, LONG(stride), format, bottomUp ? 0 : BMF_TOPDOWN, out->pixels.data()));
  out->so = out->surface ? EngLockSurface(out->surface) : nullptr;
  if (!out->so) return nullptr;
  return out;
}

std::unique_ptr<EngineBitmap> EngineBitmap::CopyOf(SURFOBJ* source, const RECTL& rect, LONG* shift) {
  *shift = 0;
  ULONG bits = source ? BitsOfFormat(source->iBitmapFormat) : 0;
  if (!bits || !source->pvScan0) return nullptr;
  // The rectangle is clipped to the source, and the shift and size of the copy refer to the
  // clipped one.
  RECTL r = IntersectRects(rect, RECTL{0, 0, source->sizlBitmap.cx, source->sizlBitmap.cy});
  if (RectEmpty(r)) return nullptr;
  // Whole bytes of each row: sub-byte formats start at the byte that holds the left pixel.
  LONG perByte = bits < 8 ? LONG(8 / bits) : 1;
  // At 1 bit a left edge of 13 moves back to 8, with a shift of 5; at 4 bits an edge of 5 moves to
  // 4, with a shift of 1.
  LONG left = bits < 8 ? r.left - r.left % perByte : r.left;
  *shift = r.left - left;
  LONG width = r.right - left;
  auto out = Create(width, r.bottom - r.top, source->iBitmapFormat);
  if (!out) return nullptr;
  size_t fromByte = size_t(uint64_t(left) * bits / 8);
  // Rounds up to cover a partial last byte: 12 pixels of 1 bit copy 2 bytes.
  size_t bytes = size_t((uint64_t(width) * bits + 7) / 8);
  for (LONG y = r.top; y < r.bottom; ++y) {
    // lDelta is negative for bottom-up surfaces, so the offset is signed and 64 bits wide. Both
    // sides count rows from the top, whichever way each is stored.
    const BYTE* from = static_cast<const BYTE*>(source->pvScan0) + int64_t(y) * source->lDelta + fromByte;
    BYTE* to = static_cast<BYTE*>(out->so->pvScan0) + int64_t(y - r.top) * out->so->lDelta;
    memcpy(to, from, bytes);
  }
  return out;
}

PixelColors Bitmap::Colors() const {
  PixelColors out;
  // Tested before the monochrome case, so a 1-bit DIB section uses its own table instead of the
  // context's colours.
  if (dibSection && bitsPerPixel <= 8) {
    out.kind = PixelColors::Kind::Indexed;
    out.colors = colors;
    out.colors.resize(size_t(1) << bitsPerPixel, 0);
  } else if (bitsPerPixel == 1) {
    out.kind = PixelColors::Kind::Mono;
  } else if (bitsPerPixel <= 8) {
    // A device-dependent bitmap of 4 or 8 bits: the default gray ramp.
    out.kind = PixelColors::Kind::Indexed;
    ULONG n = 1u << bitsPerPixel;
    for (ULONG i = 0; i < n; ++i) {
      // Spreads the indexes evenly from 0 to 255: at 4 bits, index 5 gives 5 * 255 / 15 = 85, the
      // gray 0x555555.
      ULONG v = i * 255 / (n - 1);
      out.colors.push_back(v | v << 8 | v << 16);
    }
  } else if (bitsPerPixel == 16) {
    out.directType = PAL_BITFIELDS;
    // Each mask that is 0 falls back to its 5-5-5 value on its own.
    out.masks[0] = masks[0] ? masks[0] : 0x7C00;
    out.masks[1] = masks[1] ? masks[1] : 0x03E0;
    out.masks[2] = masks[2] ? masks[2] : 0x001F;
  } else if (masks[0]) {
    // Reached by deeper bitmaps with masks; without them the defaults of PixelColors, Direct and
    // PAL_BGR, stand.
    out.directType = PAL_BITFIELDS;
    memcpy(out.masks, masks, sizeof out.masks);
  }
  return out;
}

std::shared_ptr<Object> StockObject(int index) {
  static std::mutex mutex;
  static std::shared_ptr<Object>* stock = new std::shared_ptr<Object>[DC_PEN + 1];
  // Refuses the unassigned index 9 and those past DEFAULT_GUI_FONT, DC_BRUSH and DC_PEN among
  // them, without setting an error; GetStockObject does that.
  if (index < 0 || index > DEFAULT_GUI_FONT || index == 9) return nullptr;
  // Held until the object is stored, so two threads asking at once get the same one.
  std::lock_guard<std::mutex> lock(mutex);
  if (stock[index]) return stock[index];
  std::shared_ptr<Object> made;
  auto solid = [](COLORREF color, UINT style = BS_SOLID) {
    auto brush = std::make_shared<Brush>();
    brush->paint = std::make_shared<Paint>();
    brush->paint->style = style;
    brush->paint->color = color;
    return brush;
  };
  auto pen = [](DWORD style, COLORREF color) {
    auto p = std::make_shared<Pen>(OBJ_PEN);
    p->style = style;
    p->color = color;
    p->paint = std::make_shared<Paint>();
    // A null pen gets a null paint, so that both agree that nothing is drawn.
    p->paint->style = style == PS_NULL ? BS_NULL : BS_SOLID;
    p->paint->color = color;
    return p;
  };
  auto font = [index](LONG height, LONG weight, BYTE pitchAndFamily, const char16_t* face) {
    auto f = std::make_shared<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = index == OEM_FIXED_FONT ? OEM_CHARSET : ANSI_CHARSET;
    f->lf.lfPitchAndFamily = pitchAndFamily;
    // Stops at 31 characters, leaving the zeroed last element as the terminator.
    for (size_t i = 0; face[i] && i < 31; ++i) f->lf.lfFaceName[i] = face[i];
    f->stockIndex = index;
    return f;
  };
  switch (index) {
    case WHITE_BRUSH:
      made = solid(0xFFFFFF);
      break;
    case LTGRAY_BRUSH:
      made = solid(0xC0C0C0);
      break;
    case GRAY_BRUSH:
      made = solid(0x808080);
      break;
    case DKGRAY_BRUSH:
      made = solid(0x404040);
      break;
    case BLACK_BRUSH:
      made = solid(0x000000);
      break;
    case NULL_BRUSH:
      made = solid(0, BS_NULL);
      break;
    case WHITE_PEN:
      made = pen(PS_SOLID, 0xFFFFFF);
      break;
    case BLACK_PEN:
      made = pen(PS_SOLID, 0x000000);
      break;
    case NULL_PEN:
      made = pen(PS_NULL, 0x000000);
      break;
    case OEM_FIXED_FONT:
      made = font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Terminal");
      break;
    case ANSI_FIXED_FONT:
      made = font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier");
      break;
    case ANSI_VAR_FONT:
      made = font(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif");
      break;
    case SYSTEM_FONT:
      made = font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"System");
      break;
    case DEVICE_DEFAULT_FONT:
      made = font(16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"System");
      break;
    case SYSTEM_FIXED_FONT:
      made = font(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Fixedsys");
      break;
    case DEFAULT_GUI_FONT:
      // A negative height asks for a character height; the positive ones above are cell heights.
      made = font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg");
      break;
    case DEFAULT_PALETTE:
      made = std::make_shared<Object>(OBJ_PAL);
      break;
    default:
      return nullptr;
  }
  // Set before Register publishes the object, because DeleteObject and LiveHandles rely on the
  // flag for whatever they find in the table.
  made->stock = true;
  Register(made);
  stock[index] = made;
  return made;
}

}  // namespace standin::gdi
