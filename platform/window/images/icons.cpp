// Icons and cursors: loaded from a module's group and image resources (the image whose
// size is nearest the one asked, the deepest colours among those), or the system's own.
// LoadIcon and LoadCursor answer shared objects that live as long as the process;
// LoadImage without LR_SHARED answers one the caller destroys.
#include "icons.h"

#include "../window_private.h"

#include <standin/system.h>
#include <win/controls.h>
#include <win/images.h>
#include <win/kernel.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <tuple>
#include <memory>
#include <mutex>

namespace standin::wnd {

// Loads icons and cursors, hands them out as opaque handles and keeps the current cursor. A
// request runs from an exported loader through Load, which takes the pixels from FromResources
// when there is a module and from SystemImage when there is none, and ends in Add, which makes the
// handle. One table behind one mutex holds the images, the cache of shared handles and the current
// cursor. IconOf turns a handle back into its image for drawing, and DestroyIcon removes it unless
// it is shared.
uint16_t Le16Of(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }

namespace {

// Owns each image through its handle. The shared map holds handles only, and they stay good
// because DestroyIcon refuses to erase an image marked shared.
struct IconTable {
  std::mutex mutex;
  std::map<HICON, std::unique_ptr<IconImage>> icons;
  // The key is module, id and whether a cursor was asked for, since an icon and a cursor may carry
  // the same id. The size is not part of it.
  std::map<std::tuple<HINSTANCE, ULONG_PTR, bool>, HICON> shared;
  // Handles are numbers and not pointers. They go up by 2 and are not used again after a destroy,
  // so a stale handle is simply not found.
  uintptr_t next = 0x00300002;
  HCURSOR current = nullptr;
};

// Made at first use and not destroyed at exit, so handles still resolve while other static objects
// are torn down.
IconTable& Icons() {
  static auto* t = new IconTable;
  return *t;
}

// Takes the table's mutex itself. The mutex is not recursive, so a caller must not hold it here.
HICON Add(std::unique_ptr<IconImage> image) {
  IconTable& t = Icons();
  std::lock_guard<std::mutex> lock(t.mutex);
  HICON handle = reinterpret_cast<HICON>(t.next);
  t.next += 2;
  t.icons[handle] = std::move(image);
  return handle;
}

// The system's icons and cursors: plain figures drawn in their colours.
std::unique_ptr<IconImage> SystemImage(ULONG_PTR id, bool cursor) {
  // Each id gives an image, so this does not fail: an unlisted icon id becomes a white disc, and a
  // cursor id is not looked at, every cursor being the same arrow.
  auto image = std::make_unique<IconImage>();
  image->width = image->height = 32;
  image->cursor = cursor;
  image->shared = true;
  image->pixels.assign(32 * 32, 0);
  // Starts wholly transparent; the loops below clear the mask only where the figure has a pixel.
  image->mask.assign(32 * 32, 1);
  uint32_t color = 0x000000;
  if (!cursor) {
    switch (id) {
      case 32513: color = 0xFF0000; break;  // error: red
      case 32514: color = 0x0000FF; break;  // question: blue
      case 32515: color = 0xFFFF00; break;  // warning: yellow
      case 32516: color = 0x0000FF; break;  // information: blue
      default: color = 0xFFFFFF; break;
    }
    for (int y = 2; y < 30; ++y)
      for (int x = 2; x < 30; ++x) {
        int dx = x - 16, dy = y - 16;
        // A disc of radius 14 around (16, 16) with a black rim 2 pixels wide. At (2, 16) dx is -14
        // and 196 is not over 196, so the pixel belongs to the disc; 196 is over 144, so it is
        // rim.
        if (dx * dx + dy * dy > 14 * 14) continue;
        image->pixels[size_t(y * 32 + x)] = (dx * dx + dy * dy > 12 * 12) ? 0x000000 : color;
        image->mask[size_t(y * 32 + x)] = 0;
      }
  } else {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x <= y / 2 + 1; ++x) {
        image->pixels[size_t(y * 32 + x)] = (x == 0 || x == y / 2 + 1 || y == 15) ? 0x000000 : 0xFFFFFF;
        image->mask[size_t(y * 32 + x)] = 0;
      }
  }
  return image;
}

// Picks the group entry nearest the wanted size, the deepest colours among equals.
const GRPICONDIRENTRY* Pick(const BYTE* group, size_t size, int wanted, bool cursor) {
  if (size < sizeof(GRPICONDIR)) return nullptr;
  GRPICONDIR dir;
  memcpy(&dir, group, sizeof dir);
  if (dir.idReserved != 0 || dir.idType != (cursor ? 2 : 1) || dir.idCount == 0) return nullptr;
  // Divides the remaining bytes instead of multiplying the count, so the test cannot overflow. It
  // must come before the loop, which trusts idCount.
  if (size_t(dir.idCount) > (size - sizeof dir) / sizeof(GRPICONDIRENTRY)) return nullptr;
  const auto* entries = reinterpret_cast<const GRPICONDIRENTRY*>(group + sizeof dir);
  const GRPICONDIRENTRY* best = nullptr;
  int bestDistance = 0;
  for (int i = 0; i < dir.idCount; ++i) {
    const GRPICONDIRENTRY& e = entries[i];
    // A cursor entry keeps its width as a 16-bit number beginning at bWidth. An icon entry has one
    // byte, where 0 stands for 256.
    int side = cursor ? int(Le16Of(&e.bWidth)) : (e.bWidth ? e.bWidth : 256);
    int distance = side > wanted ? side - wanted : wanted - side;
    // Wanting 32 with entries of 16 and 48, both are 16 away, so the higher wBitCount wins; if
    // that is equal too, the earlier entry stays.
    if (!best || distance < bestDistance || (distance == bestDistance && e.wBitCount > best->wBitCount)) {
      best = &e;
      bestDistance = distance;
    }
  }
  return best;
}

// Works in two steps: the group resource names the images, Pick chooses one, and its nID leads to
// the image resource. Any step that finds nothing answers null, and Load sets the error.
std::unique_ptr<IconImage> FromResources(HINSTANCE instance, ULONG_PTR id, bool cursor, int wanted) {
  HRSRC groupRes = FindResourceW(instance, MAKEINTRESOURCEW(id),
                                 MAKEINTRESOURCEW(cursor ? RT_GROUP_CURSOR_TYPE : RT_GROUP_ICON_TYPE));
  if (!groupRes) return nullptr;
  const BYTE* group = static_cast<const BYTE*>(LockResource(LoadResource(instance, groupRes)));
  const GRPICONDIRENTRY* entry = Pick(group, SizeofResource(instance, groupRes), wanted, cursor);
  if (!entry) return nullptr;
  WORD imageId;
  // Copied bytewise because the entry may lie at an odd address in the resource data.
  memcpy(&imageId, reinterpret_cast<const BYTE*>(entry) + offsetof(GRPICONDIRENTRY, nID), 2);
  HRSRC imageRes =
      FindResourceW(instance, MAKEINTRESOURCEW(imageId), MAKEINTRESOURCEW(cursor ? RT_CURSOR_TYPE : RT_ICON_TYPE));
  if (!imageRes) return nullptr;
  const BYTE* bits = static_cast<const BYTE*>(LockResource(LoadResource(instance, imageRes)));
  size_t size = SizeofResource(instance, imageRes);
  auto image = std::make_unique<IconImage>();
  image->cursor = cursor;
  if (cursor) {
    // A cursor image begins with its hotspot, two little-endian 16-bit numbers, and the bitmap
    // follows. Bytes 10, 0, 4, 0 give the hotspot (10, 4). The four bytes must be skipped before
    // decoding.
    if (size < 4) return nullptr;
    image->hotspot = {LONG(bits[0] | bits[1] << 8), LONG(bits[2] | bits[3] << 8)};
    bits += 4;
    size -= 4;
  }
  DecodedDib dib;
  if (!DecodePackedDib(bits, size, true, &dib)) return nullptr;
  image->width = dib.width;
  image->height = dib.height;
  image->pixels = std::move(dib.pixels);
  image->mask = std::move(dib.mask);
  return image;
}

// Only numeric ids are served; a name given as a string fails with an error.
HICON Load(HINSTANCE instance, LPCWSTR name, bool cursor, bool shared, int wanted) {
  if (!IS_INTRESOURCE(name)) {
    SetLastErrorValue(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  ULONG_PTR id = ULONG_PTR(name);
  auto key = std::make_tuple(instance, id, cursor);
  // The cache is asked first, and the size plays no part: once an icon was loaded shared at 32, a
  // shared request for 16 gets the same handle. The lock ends with this block because Add takes it
  // again.
  if (shared) {
    IconTable& t = Icons();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.shared.find(key);
    if (it != t.shared.end()) return it->second;
  }
  std::unique_ptr<IconImage> image = instance ? FromResources(instance, id, cursor, wanted) : SystemImage(id, cursor);
  if (!image) {
    SetLastErrorValue(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // Replaces the mark SystemImage set, so a system image loaded without LR_SHARED can be destroyed
  // like any other.
  image->shared = shared;
  HICON handle = Add(std::move(image));
  if (shared) {
    IconTable& t = Icons();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.shared[key] = handle;
  }
  return handle;
}

// Passes a numeric id through unchanged. A string is widened into keep, which the caller must hold
// for as long as it uses the answer.
LPCWSTR NameOf(LPCSTR name, std::u16string& keep) {
  if (IS_INTRESOURCE(name)) return reinterpret_cast<LPCWSTR>(name);
  keep = Widen(name);
  return keep.c_str();
}

}  // namespace

// The pointer stays good after the lock is gone, since the map may grow without moving the image,
// but it ends with DestroyIcon for an image that is not shared.
const IconImage* IconOf(HICON icon) {
  IconTable& t = Icons();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.icons.find(icon);
  return it == t.icons.end() ? nullptr : it->second.get();
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) { return Load(instance, name, false, true, 32); }

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  std::u16string keep;
  return LoadIconW(instance, NameOf(name, keep));
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) { return Load(instance, name, true, true, 32); }

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  std::u16string keep;
  return LoadCursorW(instance, NameOf(name, keep));
}

BOOL WINAPI DestroyIcon(HICON icon) {
  IconTable& t = Icons();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.icons.find(icon);
  if (it == t.icons.end()) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A shared icon stays; destroying it is allowed and does nothing.
  if (!it->second->shared) t.icons.erase(it);
  return TRUE;
}

// Icons and cursors live in the same table, so one function destroys both.
BOOL WINAPI DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

// Stores the handle without looking it up, null included, and answers the one before it, which is
// null at the first call.
HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  IconTable& t = Icons();
  std::lock_guard<std::mutex> lock(t.mutex);
  HCURSOR old = t.current;
  t.current = cursor;
  return old;
}

HCURSOR WINAPI GetCursor() {
  IconTable& t = Icons();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.current;
}

// The height is not used: cx alone is the wanted size, and 0 or less means 32.
HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int, UINT flags) {
  if (flags & LR_LOADFROMFILE) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int wanted = cx > 0 ? cx : 32;
  switch (type) {
    case IMAGE_ICON: return Load(instance, name, false, flags & LR_SHARED, wanted);
    case IMAGE_CURSOR: return Load(instance, name, true, flags & LR_SHARED, wanted);
    case IMAGE_BITMAP: return LoadBitmapImage(instance, name, flags);
  }
  SetLastErrorValue(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  std::u16string keep;
  return LoadImageW(instance, NameOf(name, keep), type, cx, cy, flags);
}

}  // extern "C"
