// Selecting, deleting and describing objects. A bitmap is selected into one memory
// context at a time; a region selected into a context becomes its clip region.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/system.h>

#include <algorithm>
#include <cstring>

using namespace standin;
using namespace standin::gdi;

namespace {

// Answers the calls that select, delete and describe objects by handle. Each call resolves its
// handle through Find or FindDc, and most then switch on the object's kind. SelectObject swaps a
// shared reference in the context's state and, except for regions, returns the replaced object's
// handle so that the caller can restore it; for bitmaps it also keeps selectedInto in step.
// GetObjectOf builds a local record and passes it to CopyOut, which reports the record's size for
// a null buffer and otherwise copies as much as fits.
int CopyOut(const void* record, size_t size, int bufferSize, LPVOID buffer) {
  if (!buffer) return int(size);
  // The sign test precedes the cast, which would turn a negative size into a huge one. The whole
  // stated buffer must be readable, not just the part the record fills.
  if (bufferSize < 0 || !Readable(buffer, ULONG(bufferSize))) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A short buffer gets the start of the record, and the count returned is what was copied.
  size_t n = std::min(size, size_t(bufferSize));
  memcpy(buffer, record, n);
  return int(n);
}

BITMAP BitmapRecord(const Bitmap& b) {
  BITMAP out{};
  out.bmWidth = b.width;
  out.bmHeight = b.height;
  out.bmPlanes = 1;
  out.bmBitsPixel = b.bitsPerPixel;
  if (b.dibSection) {
    // DIB section rows pad to 32 bits and others to 16: 9 pixels of 1 bit take 4 bytes here and 2
    // below.
    out.bmWidthBytes = LONG(((uint64_t(b.width) * b.bitsPerPixel + 31) / 32) * 4);
    out.bmBits = const_cast<BYTE*>(b.image->pixels.data());
  } else {
    out.bmWidthBytes = LONG(((uint64_t(b.width) * b.bitsPerPixel + 15) / 16) * 2);
  }
  return out;
}

// `wide` matters for fonts alone, the one record that holds text.
int GetObjectOf(HGDIOBJ handle, int size, LPVOID buffer, bool wide) {
  auto object = Find(handle);
  if (!object) return 0;
  switch (object->kind) {
    case OBJ_PEN: {
      auto& pen = static_cast<Pen&>(*object);
      LOGPEN record{pen.style, {pen.width, 0}, pen.color};
      return CopyOut(&record, sizeof record, size, buffer);
    }
    case OBJ_EXTPEN: {
      auto& pen = static_cast<Pen&>(*object);
      size_t entries = pen.userStyles.size();
      // EXTLOGPEN declares one style entry, so room for one is kept even when the pen has none.
      // The size handed to CopyOut counts the real entries.
      std::vector<BYTE> record(offsetof(EXTLOGPEN, elpStyleEntry) + std::max<size_t>(entries, 1) * sizeof(DWORD));
      auto* r = reinterpret_cast<EXTLOGPEN*>(record.data());
      r->elpPenStyle = pen.style;
      // A stored width of 0 is reported as 1.
      r->elpWidth = DWORD(pen.width ? pen.width : 1);
      r->elpBrushStyle = pen.logBrush.lbStyle;
      r->elpColor = pen.logBrush.lbColor;
      r->elpHatch = pen.logBrush.lbHatch;
      r->elpNumEntries = DWORD(entries);
      for (size_t i = 0; i < entries; ++i) r->elpStyleEntry[i] = pen.userStyles[i];
      return CopyOut(record.data(), offsetof(EXTLOGPEN, elpStyleEntry) + entries * sizeof(DWORD), size, buffer);
    }
    case OBJ_BRUSH: {
      const Paint& paint = *static_cast<Brush&>(*object).paint;
      LOGBRUSH record{paint.style, paint.color, paint.hatch};
      return CopyOut(&record, sizeof record, size, buffer);
    }
    case OBJ_FONT: {
      const LOGFONTW& lf = static_cast<Font&>(*object).lf;
      if (wide) return CopyOut(&lf, sizeof lf, size, buffer);
      LOGFONTA record{};
      // The fields ahead of the face name are laid out alike in both structures, so they copy as
      // one block and the name alone is converted.
      memcpy(&record, &lf, offsetof(LOGFONTA, lfFaceName));
      std::string face;
      EncodeCodePage(ActiveCodePage(), std::u16string_view(lf.lfFaceName, WideLength(lf.lfFaceName)), face);
      // At most 31 bytes are copied into the zeroed record, which leaves the terminator in place.
      memcpy(record.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
      return CopyOut(&record, sizeof record, size, buffer);
    }
    case OBJ_BITMAP: {
      const Bitmap& b = static_cast<Bitmap&>(*object);
      // A null buffer is told the DIBSECTION size; a buffer too small for that gets the plain
      // BITMAP below.
      if (b.dibSection && (!buffer || size >= int(sizeof(DIBSECTION)))) {
        DIBSECTION record{};
        record.dsBm = BitmapRecord(b);
        record.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        record.dsBmih.biWidth = b.width;
        // A negative height marks top-down rows, as ReadDibHeader reads it.
        record.dsBmih.biHeight = b.topDown ? -b.height : b.height;
        record.dsBmih.biPlanes = 1;
        record.dsBmih.biBitCount = b.bitsPerPixel;
        record.dsBmih.biCompression = b.masks[0] ? BI_BITFIELDS : BI_RGB;
        record.dsBmih.biSizeImage = DWORD(record.dsBm.bmWidthBytes) * DWORD(b.height);
        record.dsBmih.biClrUsed = DWORD(b.colors.size());
        memcpy(record.dsBitfields, b.masks, sizeof record.dsBitfields);
        return CopyOut(&record, sizeof record, size, buffer);
      }
      BITMAP record = BitmapRecord(b);
      return CopyOut(&record, sizeof record, size, buffer);
    }
    case OBJ_PAL: {
      WORD entries = 0;
      return CopyOut(&entries, sizeof entries, size, buffer);
    }
    default:
      SetLastErrorValue(ERROR_INVALID_HANDLE);
      return 0;
  }
}

}  // namespace

extern "C" {

ZB_API HGDIOBJ WINAPI GetStockObject(int index) {
  auto object = StockObject(index);
  if (!object) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return object->handle;
}

ZB_API HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ objectHandle) {
  auto dc = FindDc(handle);
  if (!dc) return nullptr;
  auto object = Find(objectHandle);
  if (!object) return nullptr;
  DcState& state = dc->state;
  switch (object->kind) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
      // The handle is read before the assignment, since the state may hold the last reference to a
      // pen whose handle is already dead.
      HGDIOBJ previous = state.pen->handle;
      state.pen = std::static_pointer_cast<Pen>(object);
      return previous;
    }
    case OBJ_BRUSH: {
      HGDIOBJ previous = state.brush->handle;
      state.brush = std::static_pointer_cast<Brush>(object);
      return previous;
    }
    case OBJ_FONT: {
      HGDIOBJ previous = state.font->handle;
      state.font = std::static_pointer_cast<Font>(object);
      return previous;
    }
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<Bitmap>(object);
      // Bitmaps go into memory contexts only. One held by another context is refused, while
      // selecting it again into its own is allowed.
      if (dc->dcKind != DcKind::Memory ||
          (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != dc.get())) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      HGDIOBJ previous = state.bitmap ? state.bitmap->handle : nullptr;
      // The old bitmap is released before the new one is claimed; in the other order, reselecting
      // the same bitmap would end with selectedInto cleared.
      if (state.bitmap && state.bitmap->selectedInto == dc.get()) state.bitmap->selectedInto = nullptr;
      state.bitmap = bitmap;
      // Stock bitmaps are left unmarked, so several contexts can hold one at once.
      if (!bitmap->stock) bitmap->selectedInto = dc.get();
      dc->DropRealizations();
      return previous;
    }
    case OBJ_REGION: {
      int complexity = SelectClipRgn(handle, reinterpret_cast<HRGN>(objectHandle));
      // Regions answer a complexity instead of a previous handle. A failure of 0 becomes -1,
      // widened through intptr_t to a pointer with all bits set.
      return reinterpret_cast<HGDIOBJ>(intptr_t(complexity ? complexity : int(GDI_ERROR)));
    }
    default:
      SetLastErrorValue(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

ZB_API BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  auto object = Find(handle);
  if (!object) return FALSE;
  // Deleting a stock object reports success and leaves its handle alive.
  if (object->stock) return TRUE;
  if (object->kind == OBJ_DC || object->kind == OBJ_MEMDC) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Unregister(handle);
  return TRUE;
}

ZB_API int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  return GetObjectOf(object, size, buffer, true);
}
ZB_API int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  return GetObjectOf(object, size, buffer, false);
}

// A dead handle gives 0, with the last error set by Find.
ZB_API DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  auto object = Find(handle);
  return object ? object->kind : 0;
}

ZB_API HGDIOBJ WINAPI GetCurrentObject(HDC handle, UINT type) {
  auto dc = FindDc(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      // A context has one pen slot, so either pen type answers whichever kind is selected.
      return dc->state.pen->handle;
    case OBJ_BRUSH:
      return dc->state.brush->handle;
    case OBJ_FONT:
      return dc->state.font->handle;
    case OBJ_BITMAP:
      // Null here means no bitmap is selected, and no last error is set for it.
      return dc->state.bitmap ? dc->state.bitmap->handle : nullptr;
    case OBJ_PAL:
      return GetStockObject(DEFAULT_PALETTE);
    default:
      SetLastErrorValue(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

}  // extern "C"
