// What the window system's areas share about icons, cursors and bitmap images.
#pragma once

#include "dib_decode.h"

#include <win/window.h>

#include <cstdint>
#include <vector>

namespace standin::wnd {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  std::vector<uint8_t> mask;     // 1 where transparent
  bool cursor = false;
  bool shared = false;
  POINT hotspot{};
};
const IconImage* IconOf(HICON icon);
uint16_t Le16Of(const BYTE* p);
// A bitmap resource as a bitmap of the drawing layer (IMAGE_BITMAP of LoadImage).
HANDLE LoadBitmapImage(HINSTANCE instance, LPCWSTR name, UINT flags);

}  // namespace standin::wnd
