// Bitmap resources as DIB sections of the graphics interface, in the resource's own
// format and colours; a resource whose header, colours or bits do not fit is refused.
#include "icons.h"

#include "../window_private.h"

#include <standin/system.h>
#include <win/images.h>
#include <win/kernel.h>

#include <cstring>

namespace standin::wnd {

HANDLE LoadBitmapImage(HINSTANCE instance, LPCWSTR name, UINT) {
  if (!IS_INTRESOURCE(name)) {
    SetLastErrorValue(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HRSRC found = FindResourceW(instance, name, MAKEINTRESOURCEW(RT_BITMAP_TYPE));
  if (!found) return nullptr;
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
  size_t size = SizeofResource(instance, found);
  DecodedDib dib;
  if (!DecodePackedDib(data, size, false, &dib)) {
    SetLastErrorValue(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(data), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  memcpy(bits, data + dib.bitsOffset, dib.bitsSize);
  return bitmap;
}

}  // namespace standin::wnd

using namespace standin::wnd;

extern "C" {

HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  return static_cast<HBITMAP>(LoadBitmapImage(instance, name, 0));
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  return LoadBitmapW(instance, reinterpret_cast<LPCWSTR>(name));
}

}  // extern "C"
