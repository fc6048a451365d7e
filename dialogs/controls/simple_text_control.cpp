// The watermark preview: the watermark's text, rotated and coloured as it will print,
// on a control sized to the paper's shape inside the editor's preview frame.
#include <common/rotation.h>
#include <dialogs/controls/custom_controls.h>

#include <win/gdi.h>
#include <win/messages.h>
#include <win/paint.h>

#include <cstring>
#include <utility>

namespace {

// Paints from a record that the owner passes with WM_USER and goes on owning; without it, sizing
// and painting do nothing. WM_USER + 1 fits the window into the parent's frame in the paper's
// proportions, and WM_PAINT scales the font from the paper's real size to the client area that
// results. Both turn the paper through OrientedPaper, so shape and text agree. The parent's text
// field is read at each paint, and the record's text is used only when that field is empty.
WatermarkPreviewRecord* Record(HWND window) {
  return reinterpret_cast<WatermarkPreviewRecord*>(uintptr_t(GetWindowLongA(window, 0)));
}

// The sheet's orientation (setting 1), 0 when the working block has none.
int Orientation(const WatermarkPreviewRecord* r) {
  if (!r->sheet) return 0;
  const SettingRecordHeader* h = r->sheet->settingIndex[1];
  // The value takes bytes 6 and 7 of the record, so anything shorter than 8 bytes cannot hold it.
  if (!h || h->size < 8) return 0;
  WORD value;
  memcpy(&value, reinterpret_cast<const BYTE*>(h) + 6, 2);
  return value;
}

// The paper's width and height turned to the orientation.
void OrientedPaper(const WatermarkPreviewRecord* r, int orientation, LONG* w, LONG* h) {
  *w = r->paperWidth;
  *h = r->paperHeight;
  // Swaps only when the sides disagree with the orientation: 210000 x 297000 becomes 297000 x
  // 210000 for 2 and stays as it is for 1. Other values leave the paper as stored.
  if ((orientation == 2 && *h > *w) || (orientation == 1 && *h < *w)) std::swap(*w, *h);
}

// Frame size scaled by part / whole, less the 10-pixel inset; a frame too small for the
// inset gives 0 rather than a 16-bit wrap.
int Inset(int frame, LONG part, LONG whole) {
  // A 200-pixel frame with sides 210000 and 297000 gives 141 - 10 = 131 for the short side and 200
  // - 10 = 190 for the long one.
  long long v = (long long)frame * part / whole - 10;
  return v < 0 ? 0 : int(WORD(v));
}

void SizeToPaper(HWND window) {
  WatermarkPreviewRecord* r = Record(window);
  if (!r) return;
  int orientation = Orientation(r);
  if (!orientation) return;
  LONG w, h;
  OrientedPaper(r, orientation, &w, &h);
  LONG m = w > h ? w : h;
  if (w <= 0 || h <= 0) return;  // the editor can hold a paper of size 0
  HWND parent = GetParent(window);
  HWND frame = GetDlgItem(parent, kWatermarkFrameId);
  if (!frame) return;
  RECT f;
  GetWindowRect(frame, &f);
  int width = Inset(f.right - f.left, w, m), height = Inset(f.bottom - f.top, h, m);
  // The centre is found in screen coordinates, but MoveWindow places a child in its parent's
  // client coordinates, hence the conversion below.
  POINT at{(f.left + f.right) / 2 - width / 2, (f.top + f.bottom) / 2 - height / 2};
  ScreenToClient(parent, &at);
  MoveWindow(window, at.x, at.y, width, height, TRUE);
  InvalidateRect(window, nullptr, TRUE);
}

void Paint(HWND window, HDC dc) {
  WatermarkPreviewRecord* r = Record(window);
  if (!r) return;
  char text[65] = {};
  GetDlgItemTextA(GetParent(window), kWatermarkTextFieldId, text, sizeof text);
  if (!text[0]) {
    memcpy(text, r->text, sizeof r->text);
    text[64] = 0;
  }
  int orientation = Orientation(r);
  LONG w, h;
  OrientedPaper(r, orientation, &w, &h);
  if (w <= 0 || h <= 0) return;
  int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  // Paper sizes count 25400 to the inch: 210000 at 96 dpi is 793 pixels. A client 131 wide then
  // gives sx = 165, a scale in thousandths.
  long long pixelW = (long long)w * dpiX / 25400, pixelH = (long long)h * dpiY / 25400;
  if (pixelW <= 0 || pixelH <= 0) return;
  RECT client;
  GetClientRect(window, &client);
  long long sx = client.right * 1000LL / pixelW, sy = client.bottom * 1000LL / pixelH;

  LOGFONTA font = r->font;
  font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
  long long height = (long long)font.lfHeight * dpiY / 72 * sy / 1000;
  // The stored height is in points: -48 at 96 dpi is -64 pixels, and at sy 170 it becomes -10.
  // Anything above -3 is held at -3, as GDI takes 0 to mean a default height.
  font.lfHeight = height >= -2 ? -3 : LONG(height);
  font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  if (font.lfEscapement == 450) {
    bool across = (orientation == 2 && sy > sx) || (orientation == 1 && sy < sx);
    LONG angle = across ? ArcTanTenthDegrees(r->paperHeight, r->paperWidth)
                        : ArcTanTenthDegrees(r->paperWidth, r->paperHeight);
    // Only a stored angle of 45 degrees is replaced by one worked out from the paper's sides. Both
    // fields get it, since GDI expects them to match.
    font.lfEscapement = font.lfOrientation = angle;
  }
  int g = r->lightness * 255 / 100;
  if (g > 255) g = 255;
  COLORREF colour = r->colour;
  // Channels at 0 rise to the lightness and the others go to 255: at lightness 40, g is 102, so
  // pure red becomes (255, 102, 102) and black an even grey of 102.
  auto part = [&](int shift) { return ((colour >> shift) & 0xFF) ? 255 : g; };
  COLORREF ink = colour == 0 ? RGB(g, g, g) : RGB(part(0), part(8), part(16));

  HFONT made = CreateFontIndirectA(&font);
  HGDIOBJ old = SelectObject(dc, made);
  SetTextColor(dc, ink);
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  int n = int(strlen(text));
  SIZE extent{};
  GetTextExtentPoint32A(dc, text, n, &extent);
  int angle = font.lfEscapement / 10;
  long long s = SinDegrees(angle), c = CosDegrees(angle);
  // Finds the text's starting corner so that its rotated box is centred; sine and cosine are
  // scaled by 10000. At 0 degrees x is (width - cx) / 2; at 90 it is (width - cy) / 2, and y is
  // (height + cx) / 2 because the text runs upwards.
  int x = int((client.right - extent.cy * s / 10000 - extent.cx * c / 10000) / 2);
  int y = int((client.bottom + extent.cx * s / 10000 - extent.cy * c / 10000) / 2);
  // ETO_OPAQUE fills the whole client with the window colour in the same call that draws the text.
  ExtTextOutA(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &client, text, n, nullptr);
  SelectObject(dc, old);
  DeleteObject(made);
}

}  // namespace

ZB_EXPORT LRESULT CALLBACK ZembrikSimpleTextControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_USER: SetWindowLongA(window, 0, LONG(lParam)); return 0;
    case WM_USER + 1: SizeToPaper(window); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      Paint(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_DESTROY: return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
