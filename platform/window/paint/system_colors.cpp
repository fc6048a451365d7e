// The system colours of the classic look, a fixed table, and a brush of each colour,
// made once and kept for the life of the process.
#include "../window_private.h"

#include <win/paint.h>

#include <memory>
#include <mutex>

namespace {

constexpr COLORREF Rgb(int r, int g, int b) { return COLORREF(r | (g << 8) | (b << 16)); }

constexpr COLORREF kColors[] = {
    Rgb(212, 208, 200),  // COLOR_SCROLLBAR
    Rgb(58, 110, 165),   // COLOR_BACKGROUND
    Rgb(10, 36, 106),    // COLOR_ACTIVECAPTION
    Rgb(128, 128, 128),  // COLOR_INACTIVECAPTION
    Rgb(212, 208, 200),  // COLOR_MENU
    Rgb(255, 255, 255),  // COLOR_WINDOW
    Rgb(0, 0, 0),        // COLOR_WINDOWFRAME
    Rgb(0, 0, 0),        // COLOR_MENUTEXT
    Rgb(0, 0, 0),        // COLOR_WINDOWTEXT
    Rgb(255, 255, 255),  // COLOR_CAPTIONTEXT
    Rgb(212, 208, 200),  // COLOR_ACTIVEBORDER
    Rgb(212, 208, 200),  // COLOR_INACTIVEBORDER
    Rgb(128, 128, 128),  // COLOR_APPWORKSPACE
    Rgb(10, 36, 106),    // COLOR_HIGHLIGHT
    Rgb(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    Rgb(212, 208, 200),  // COLOR_BTNFACE
    Rgb(128, 128, 128),  // COLOR_BTNSHADOW
    Rgb(128, 128, 128),  // COLOR_GRAYTEXT
    Rgb(0, 0, 0),        // COLOR_BTNTEXT
    Rgb(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    Rgb(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    Rgb(64, 64, 64),     // COLOR_3DDKSHADOW
    Rgb(212, 208, 200),  // COLOR_3DLIGHT
    Rgb(0, 0, 0),        // COLOR_INFOTEXT
    Rgb(255, 255, 225),  // COLOR_INFOBK
    Rgb(181, 181, 181),  // 25, unused
    Rgb(0, 0, 128),      // COLOR_HOTLIGHT
    Rgb(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    Rgb(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
};

constexpr size_t kCount = sizeof kColors / sizeof kColors[0];

struct Brushes {
  HBRUSH brushes[kCount] = {};
  ~Brushes() {
    for (HBRUSH b : brushes)
      if (b) DeleteObject(b);
  }
};

}  // namespace

extern "C" DWORD WINAPI GetSysColor(int index) {
  if (index < 0 || size_t(index) >= kCount) return 0;
  return kColors[index];
}

extern "C" HBRUSH WINAPI GetSysColorBrush(int index) {
  if (index < 0 || size_t(index) >= kCount) return nullptr;
  static std::mutex mutex;
  static Brushes brushes;
  std::lock_guard<std::mutex> lock(mutex);
  if (!brushes.brushes[index]) brushes.brushes[index] = CreateSolidBrush(kColors[index]);
  return brushes.brushes[index];
}
