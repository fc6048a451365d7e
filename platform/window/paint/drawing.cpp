// The window system's drawing helpers over the graphics interface: frames, the 3-D edges
// of the classic look, focus rectangles (dotted, inverting, so that drawing one twice
// takes it away), and icons (a mask and a colour image).
#include "../images/icons.h"
#include "../window_private.h"

#include <standin/system.h>
#include <win/images.h>
#include <win/paint.h>

#include <algorithm>

namespace standin::wnd {

namespace {

// Draws edges, frames, focus rectangles and icons out of rectangle fills, one-pixel pattern blits
// and stretched bitmaps. DrawEdge builds an edge from up to two calls of Ring, which draws one
// pixel of thickness through Line and shrinks the rectangle, so the second ring falls inside the
// first. DrawIcon passes through DrawIconEx, which gets its mask and colour bitmaps from Pixels.
// No state is kept between calls.
constexpr DWORD kDestInvert = 0x00550009;

void Line(HDC dc, int left, int top, int right, int bottom, int color) {
  RECT r{left, top, right, bottom};
  if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, GetSysColorBrush(color));
}

// One ring of an edge: its top-left and bottom-right colours.
void Ring(HDC dc, RECT& r, UINT flags, int topLeft, int bottomRight) {
  // The bottom and right sides are drawn after the top and left, so the shared bottom-left and
  // top-right corner pixels end in the bottom-right colour.
  if (flags & BF_TOP) Line(dc, r.left, r.top, r.right, r.top + 1, topLeft);
  if (flags & BF_LEFT) Line(dc, r.left, r.top, r.left + 1, r.bottom, topLeft);
  if (flags & BF_BOTTOM) Line(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
  if (flags & BF_RIGHT) Line(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
  // Shrinks just the sides that were drawn, ready for the next ring: {0,0,10,10} with the four
  // sides becomes {1,1,9,9}.
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_BOTTOM) --r.bottom;
  if (flags & BF_RIGHT) --r.right;
}

// Builds the two halves of a masked draw. The mask is white where the icon is clear and black
// elsewhere; the colour image is black where it is clear. ANDing the first and XORing the second
// then keeps the background under clear pixels and puts the icon's colour elsewhere.
std::vector<uint32_t> Pixels(const IconImage& icon, bool mask) {
  std::vector<uint32_t> out(icon.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // A mask shorter than the pixels leaves the rest opaque.
    bool clear = i < icon.mask.size() && icon.mask[i];
    out[i] = mask ? (clear ? 0xFFFFFF : 0) : (clear ? 0 : icon.pixels[i]);
  }
  return out;
}

}  // namespace

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!dc || !rect || !brush) return 0;
  // A caller may pass a system colour index plus one in place of a real brush.
  brush = BrushOf(brush);
  const RECT& r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                  {r.left, r.bottom - 1, r.right, r.bottom},
                  {r.left, r.top, r.left + 1, r.bottom},
                  {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& s : sides) FillRect(dc, &s, brush);
  return 1;
}

BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!dc || !rect) return FALSE;
  // Works on a copy; the caller's rectangle changes only with BF_ADJUST, and then to what is left
  // inside the rings.
  RECT r = *rect;
  // BF_MONO wins when both flags are set.
  if (flags & (BF_FLAT | BF_MONO)) {
    int color = (flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW;
    if (edge & BDR_OUTER) Ring(dc, r, flags, color, color);
    if (edge & BDR_INNER) Ring(dc, r, flags, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE,
                               (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  } else {
    bool soft = flags & BF_SOFT;
    if (edge & BDR_RAISEDOUTER)
      Ring(dc, r, flags, soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else if (edge & BDR_SUNKENOUTER)
      Ring(dc, r, flags, soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (edge & BDR_RAISEDINNER)
      Ring(dc, r, flags, soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    else if (edge & BDR_SUNKENINNER)
      Ring(dc, r, flags, soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  }
  if (flags & BF_MIDDLE) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect) {
  if (!dc || !rect) return FALSE;
  // Inverting a pixel twice in one call would leave it unchanged, so each outline pixel must be
  // visited once. The rows take the corners, the columns start one below and stop one above them,
  // and a rectangle one pixel high or wide skips its second side. In a 4 by 3 rectangle the top
  // and bottom rows invert x offsets 0 and 2, and the right column its middle pixel.
  const RECT& r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  // The outline's pixels of one checkerboard colour, counted from the top-left corner.
  auto dot = [&](int x, int y) {
    if (((x - r.left) + (y - r.top)) % 2 == 0) PatBlt(dc, x, y, 1, 1, kDestInvert);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}

BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH background, UINT flags) {
  const IconImage* image = IconOf(icon);
  if (!dc || !image) return FALSE;
  if (cx <= 0) cx = image->width;
  if (cy <= 0) cy = image->height;
  if (flags == 0) flags = DI_NORMAL;
  if (background) {
    RECT r{x, y, x + cx, y + cy};
    FillRect(dc, &r, BrushOf(background));
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = image->width;
  // A negative height marks the rows as running from the top down.
  bi.bmiHeader.biHeight = -image->height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> mask = Pixels(*image, true), color = Pixels(*image, false);
  // With both flags the mask must go first: it blackens the opaque pixels so that the XOR after it
  // yields the icon's own colours. A single flag copies its image over the target instead.
  if (flags & DI_MASK)
    StretchDIBits(dc, x, y, cx, cy, 0, 0, image->width, image->height, mask.data(), &bi, DIB_RGB_COLORS,
                  (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
  if (flags & DI_IMAGE)
    StretchDIBits(dc, x, y, cx, cy, 0, 0, image->width, image->height, color.data(), &bi, DIB_RGB_COLORS,
                  (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  return TRUE;
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

}  // extern "C"
