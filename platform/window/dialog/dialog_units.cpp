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
#include <map>
#include <mutex>
#include <tuple>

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

// Measures a font as the platform computes base units: the extent of "A".."Z" "a".."z"
// halved and rounded, and the height of the font's cell.
bool Measure(const LOGFONTW& font, FontMeasure* m) {
  using Key = std::tuple<std::u16string, LONG, LONG, BYTE, BYTE>;
  static std::mutex mutex;
  static std::map<Key, FontMeasure> cache;
  Key key{std::u16string(font.lfFaceName, std::find(font.lfFaceName, font.lfFaceName + 32, u'\0')), font.lfHeight,
          font.lfWeight, font.lfItalic, font.lfCharSet};
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(key);
  if (it != cache.end()) {
    *m = it->second;
    return true;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT f = CreateFontIndirectW(&font);
  if (!dc || !f) {
    if (f) DeleteObject(f);
    if (dc) DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = SelectObject(dc, f);
  SIZE size{};
  TEXTMETRICW tm{};
  bool ok = GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size) &&
            GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteDC(dc);
  if (!ok || size.cx <= 0 || tm.tmHeight <= 0) return false;
  m->averageWidth = int((size.cx / 26 + 1) / 2);
  m->height = int(tm.tmHeight);
  cache[key] = *m;
  return true;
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

HFONT CreateDialogFont(const LOGFONTW& font) { return CreateFontIndirectW(&font); }

void DeleteDialogFont(HFONT font) { DeleteObject(font); }

int FontHeightOf(HFONT font) {
  LOGFONTW lf{};
  if (font && GetObjectW(font, sizeof lf, &lf) == int(sizeof lf)) return MeasureDialogFont(lf).height;
  return MeasureDialogFont(DefaultFont()).height;
}

}  // namespace standin::wnd

namespace standin {

void SetDialogFontMeasurer(DialogFontMeasurer measurer) { wnd::g_measurer = measurer; }

FontMeasure MeasureDialogFont(const LOGFONTW& font) {
  FontMeasure m;
  if (wnd::g_measurer && wnd::g_measurer(font, &m)) return m;
  if (wnd::Measure(font, &m)) return m;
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
