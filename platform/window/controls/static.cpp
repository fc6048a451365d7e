// The Static class: texts, icons and bitmaps, frames and rectangles. A static is
// transparent to the mouse unless it has SS_NOTIFY, which makes clicks STN_CLICKED. An
// icon static named by an ordinal text loads that icon from its instance.
#include "controls_private.h"
#include "control_paint.h"

#include <win/images.h>

namespace standin::wnd {

namespace {

// StaticProc keeps one image handle and an ownership flag per window and answers its messages from
// them. An icon loaded at WM_CREATE belongs to the control and is destroyed when another replaces
// it or at WM_NCDESTROY, whereas an image set by message stays the sender's. Changes of image,
// text or enabled state just invalidate the window, and the drawing follows at WM_PAINT.
struct StaticState : ControlBase {
  HANDLE image = nullptr;
  bool ownsImage = false;
};

DWORD TypeOf(Window* w) { return w->style & SS_TYPEMASK; }

void Paint(Window* w, StaticState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w->handle, &ps);
  // For owner draw the parent gets WM_DRAWITEM with the paint DC and the whole client rectangle;
  // without a parent nothing is drawn.
  if (TypeOf(w) == SS_OWNERDRAW) {
    DRAWITEMSTRUCT item{ODT_STATIC, UINT(w->id), 0, ODA_DRAWENTIRE, IsEnabled(w) ? 0u : UINT(ODS_DISABLED),
                        w->handle, dc, ClientRect(w), 0};
    if (w->parent) Send(w->parent, WM_DRAWITEM, w->id, LPARAM(&item));
  } else {
    PaintStatic(w, dc, s->font, s->image);
  }
  EndPaint(w->handle, &ps);
}

HANDLE SetImage(Window* w, StaticState* s, HANDLE image) {
  HANDLE old = s->image;
  // An owned icon is destroyed here, so the sender gets null back instead of a dead handle.
  // Setting the same handle again must not destroy it.
  if (s->ownsImage && old && old != image) {
    DestroyIcon(static_cast<HICON>(old));
    old = nullptr;
  }
  s->image = image;
  s->ownsImage = false;
  Invalidate(w, nullptr, true, false);
  return old;
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindQuiet(hwnd);
  if (!w) return 0;
  auto* s = StateOf<StaticState>(w);
  switch (message) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      if (TypeOf(w) == SS_ICON && cs && cs->lpszName) {
        LPCWSTR name = cs->lpszName;
        // A title of {0xFFFF, 5} becomes MAKEINTRESOURCEW(5). IS_INTRESOURCE is tested first
        // because such a name is a number, not an address to read.
        if (!IS_INTRESOURCE(name) && name[0] == 0xFFFF) name = MAKEINTRESOURCEW(name[1]);
        if (HICON icon = LoadIconW(w->instance, name)) {
          s->image = icon;
          s->ownsImage = true;
        }
      }
      return 0;
    }
    case WM_NCHITTEST:
      if (!(w->style & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) NotifyParent(w, STN_CLICKED);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ENABLE:
      if (w->style & SS_NOTIFY) NotifyParent(w, wParam ? STN_ENABLE : STN_DISABLE);
      Invalidate(w, nullptr, true, false);
      return 0;
    case WM_SETTEXT: {
      // The title of an icon static names its resource, so success is reported without storing a
      // text.
      if (TypeOf(w) == SS_ICON) return TRUE;
      LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      Invalidate(w, nullptr, true, false);
      return r;
    }
    case STM_SETICON: return LRESULT(SetImage(w, s, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON: return LRESULT(s->image);
    case STM_SETIMAGE: return LRESULT(SetImage(w, s, reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE: return LRESULT(s->image);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) Invalidate(w, nullptr, true, false);
      return 0;
    case WM_GETFONT: return LRESULT(s->font);
    // Claiming the background is erased makes BeginPaint leave the old pixels, which the painting
    // then has to cover.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, s); return 0;
    case WM_NCDESTROY:
      if (s->ownsImage && s->image) DestroyIcon(static_cast<HICON>(s->image));
      s->image = nullptr;
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace standin::wnd
