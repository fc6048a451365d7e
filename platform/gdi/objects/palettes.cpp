// Logical palettes (win/palette.h): objects of the graphics interface's table holding
// their entries. A context remembers the palette selected into it; at 32 bits a pixel
// realising maps no entry.
#include "platform/gdi/context/dc.h"
#include "platform/gdi/objects/objects.h"

#include <win/palette.h>

#include <cstring>
#include <map>
#include <mutex>

namespace standin::gdi {

namespace {

struct Palette : Object {
  Palette() : Object(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

constexpr WORD kVersion = 0x300;
constexpr WORD kMaxEntries = 1024;

std::mutex g_mutex;
std::map<HDC, HPALETTE> g_selected;  // handles are never reused, so a dead context's entry is harmless

std::shared_ptr<Palette> PaletteOf(HPALETTE handle) {
  auto object = Find(handle, OBJ_PAL);
  if (!object || object->stock) return nullptr;
  return std::static_pointer_cast<Palette>(object);
}

}  // namespace

}  // namespace standin::gdi

using namespace standin;
using namespace standin::gdi;

extern "C" {

ZB_API HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != kVersion || palette->palNumEntries == 0 ||
      palette->palNumEntries > kMaxEntries)
    return Refuse<HPALETTE>();
  auto made = std::make_shared<Palette>();
  made->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(Register(made));
}

ZB_API HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  if (!FindDc(dc) || !Find(palette, OBJ_PAL)) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_selected.find(dc);
  HPALETTE old = it != g_selected.end() ? it->second : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  g_selected[dc] = palette;
  return old;
}

ZB_API UINT WINAPI RealizePalette(HDC dc) {
  if (!FindDc(dc)) return UINT(GDI_ERROR);
  return 0;
}

ZB_API BOOL WINAPI AnimatePalette(HPALETTE handle, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto palette = PaletteOf(handle);
  if (!palette || !entries) return FALSE;
  // Only entries marked PC_RESERVED change, as the platform animates them.
  for (UINT i = 0; i < count && start + i < palette->entries.size(); ++i)
    if (palette->entries[start + i].peFlags & PC_RESERVED) palette->entries[start + i] = entries[i];
  return TRUE;
}

ZB_API UINT WINAPI GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries) {
  auto palette = PaletteOf(handle);
  if (!palette) return 0;
  if (!entries) return UINT(palette->entries.size());
  UINT n = 0;
  for (; n < count && start + n < palette->entries.size(); ++n) entries[n] = palette->entries[start + n];
  return n;
}

ZB_API UINT WINAPI SetPaletteEntries(HPALETTE handle, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto palette = PaletteOf(handle);
  if (!palette || !entries) return 0;
  UINT n = 0;
  for (; n < count && start + n < palette->entries.size(); ++n) palette->entries[start + n] = entries[n];
  return n;
}

}  // extern "C"
