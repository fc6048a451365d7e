// Dialog units: a dialog's base units are the average width of the 52 letters of its
// font (rounded) and the font's height; x units are a quarter of the first, y units an
// eighth of the second. The drawing layer measures fonts through the seam of
// standin/window.h; until it does, a font measures as a plain sans-serif face.
#include "dialog_private.h"

#include <standin/system.h>
#include <standin/window.h>
#include <win/kernel.h>

#include <algorithm>
#include <cstring>

namespace standin::wnd {

namespace {

DialogFontMeasurer g_measurer = nullptr;

// The system font of dialogs without DS_SETFONT.
constexpr int kSystemBaseX = 8;
constexpr int kSystemBaseY = 16;

FontMeasure Estimate(const LOGFONTW& font) {
  int em = font.lfHeight < 0 ? -font.lfHeight : (font.lfHeight * 5 + 3) / 6;
  if (em == 0) em = 11;
  FontMeasure m;
  m.averageWidth = (em * 52 + 50) / 100;
  m.height = (em * 6 + 2) / 5;
  return m;
}

LOGFONTW DefaultFont() {
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(8, 96, 72);
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  memcpy(lf.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
  return lf;
}

}  // namespace

void BaseUnitsOf(const LOGFONTW& font, int* x, int* y) {
  FontMeasure m = MeasureDialogFont(font);
  *x = m.averageWidth > 0 ? m.averageWidth : kSystemBaseX;
  *y = m.height > 0 ? m.height : kSystemBaseY;
}

LOGFONTW DialogLogFont(const DialogTemplate& t) {
  LOGFONTW lf = DefaultFont();
  if (!t.hasFont) return lf;
  WORD points = t.pointSize == 0x7FFF ? 8 : t.pointSize;
  lf.lfHeight = -MulDiv(points, 96, 72);
  lf.lfWeight = t.weight ? t.weight : 400;
  lf.lfItalic = t.italic;
  lf.lfCharSet = t.charset;
  size_t n = std::min<size_t>(t.face.size(), 31);
  memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  memcpy(lf.lfFaceName, t.face.data(), n * 2);
  return lf;
}

HFONT CreateDialogFont(const LOGFONTW&) { return nullptr; }

void DeleteDialogFont(HFONT) {}

int FontHeightOf(HFONT font) {
  (void)font;
  return MeasureDialogFont(DefaultFont()).height;
}

}  // namespace standin::wnd

namespace standin {

void SetDialogFontMeasurer(DialogFontMeasurer measurer) { wnd::g_measurer = measurer; }

FontMeasure MeasureDialogFont(const LOGFONTW& font) {
  FontMeasure m;
  if (wnd::g_measurer && wnd::g_measurer(font, &m)) return m;
  return wnd::Estimate(font);
}

}  // namespace standin

using namespace standin;
using namespace standin::wnd;

extern "C" {

LONG WINAPI GetDialogBaseUnits() { return MAKELONG(kSystemBaseX, kSystemBaseY); }

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  Window* w = Find(dialog);
  if (!w || !rect || !w->dialog) return FALSE;
  int bx = w->dialog->baseX, by = w->dialog->baseY;
  rect->left = MulDiv(rect->left, bx, 4);
  rect->right = MulDiv(rect->right, bx, 4);
  rect->top = MulDiv(rect->top, by, 8);
  rect->bottom = MulDiv(rect->bottom, by, 8);
  return TRUE;
}

}  // extern "C"
