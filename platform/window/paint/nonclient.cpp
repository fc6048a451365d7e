// The non-client area of the classic look: a raised dialog or sizing frame, a one-pixel
// border, a sunken client edge or a static edge, the caption (a gradient in the active
// or inactive colours, bold text, the close button and, with WS_EX_CONTEXTHELP, the help
// button), and the window's own scroll bars.
#include "../controls/control_paint.h"
#include "../window_private.h"

#include <win/paint.h>

#include <algorithm>
#include <cstring>

namespace standin::wnd {

namespace {

// Paints a window's frame, caption and scroll bars from the outside in. DrawNonClient starts with
// the whole window at origin 0,0 and each part takes its share off the rectangle r, so the order
// of the steps decides where the later parts lie. CaptionButton and ScrollBarFrame draw into
// rectangles cut from what is left. The caption's font is shared by the windows through Caption,
// while the gradient's brushes live for one column each.
struct CaptionFont {
  HFONT font = nullptr;
  CaptionFont() {
    LOGFONTW lf{};
    // A negative height asks for the height of the characters without the internal leading.
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The size includes the terminating zero.
    memcpy(lf.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
    font = CreateFontIndirectW(&lf);
  }
  ~CaptionFont() {
    if (font) DeleteObject(font);
  }
};

HFONT Caption() {
  // Made on the first call and kept until the process ends, so callers must not delete the font.
  static CaptionFont f;
  return f.font;
}

void Fill(HDC dc, int left, int top, int right, int bottom, int color) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, GetSysColorBrush(color));
}

COLORREF Mix(COLORREF a, COLORREF b, int i, int n) {
  // Guards the division by n - 1 below.
  if (n <= 1) return a;
  auto channel = [&](int shift) {
    int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
    // Step 0 gives a and step n - 1 gives b exactly. A channel going from 10 to 166 in 5 steps is
    // 10 + 156 * 2 / 4 = 88 at step 2.
    return COLORREF(x + (y - x) * i / (n - 1)) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

// A small button of the caption with its glyph drawn in pixels.
void CaptionButton(HDC dc, RECT r, bool help) {
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  if (!help) {
    // Two strokes, each two pixels wide, mirrored about cx over seven rows; they start apart at i
    // = -3, meet at i = 0 and part again.
    for (int i = -3; i <= 3; ++i) {
      Fill(dc, cx + i - 1, cy + i, cx + i + 1, cy + i + 1, COLOR_BTNTEXT);
      Fill(dc, cx - i - 1, cy + i, cx - i + 1, cy + i + 1, COLOR_BTNTEXT);
    }
  } else {
    Fill(dc, cx - 2, cy - 4, cx + 2, cy - 3, COLOR_BTNTEXT);
    Fill(dc, cx - 3, cy - 3, cx - 1, cy - 1, COLOR_BTNTEXT);
    Fill(dc, cx + 1, cy - 3, cx + 3, cy, COLOR_BTNTEXT);
    Fill(dc, cx - 1, cy, cx + 2, cy + 1, COLOR_BTNTEXT);
    Fill(dc, cx - 1, cy + 1, cx + 1, cy + 2, COLOR_BTNTEXT);
    Fill(dc, cx - 1, cy + 3, cx + 1, cy + 5, COLOR_BTNTEXT);
  }
}

void ScrollBarFrame(HDC dc, RECT r, bool vertical) {
  DrawShaft(dc, r);
  // An arrow button is square unless the bar is too short; then each gets half the length so that
  // the two don't overlap. A vertical bar 16 wide and 20 high gets two buttons 10 high.
  int arrow = vertical ? std::min<int>(r.right - r.left, (r.bottom - r.top) / 2)
                       : std::min<int>(r.bottom - r.top, (r.right - r.left) / 2);
  RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT last = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom}
                       : RECT{r.right - arrow, r.top, r.right, r.bottom};
  DrawEdge(dc, &first, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DrawEdge(dc, &last, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DrawArrow(dc, first, vertical ? 0 : 2, true);
  DrawArrow(dc, last, vertical ? 1 : 3, true);
}

}  // namespace

void DrawNonClient(Window* w, HDC dc, int width, int height) {
  RECT r{0, 0, width, height};
  DWORD style = w->style, ex = w->exStyle;
  int frame = 0;
  // The sizing frame wins over the dialog frame. WS_CAPTION contains WS_DLGFRAME, so a captioned
  // window gets at least the 3-pixel frame and does not reach the WS_BORDER branch.
  if (style & WS_THICKFRAME)
    frame = 4;
  else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
    frame = 3;
  if (frame) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge has already taken two pixels; face-coloured rings fill the rest, two for a
    // frame of 4 and one for 3.
    for (int i = 2; i < frame; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      InflateRect(&r, -1, -1);
    }
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // WS_CAPTION is two bits, so testing for a nonzero result would also accept a plain border.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    int bar = (ex & WS_EX_TOOLWINDOW) ? 15 : 18;
    // A child's caption follows the state of its top-level window.
    bool active = Thread().active == TopLevelOf(w)->handle;
    COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    int span = r.right - r.left;
    for (int x = 0; x < span; ++x) {
      HBRUSH b = CreateSolidBrush(Mix(from, to, x, span));
      RECT column{r.left + x, r.top, r.left + x + 1, r.top + bar};
      FillRect(dc, &column, b);
      // One brush is made per column, so it has to be freed here or a wide caption would leak
      // hundreds.
      DeleteObject(b);
    }
    Fill(dc, r.left, r.top + bar, r.right, r.top + bar + 1, COLOR_BTNFACE);
    // Buttons are laid from the right, 16 pixels wide with a gap of 2. With r.right at 100 the
    // close button spans 82 to 98 and the help button 64 to 80; the text ends before whatever was
    // placed.
    int right = r.right - 2;
    if (style & WS_SYSMENU) {
      CaptionButton(dc, RECT{right - 16, r.top + 2, right, r.top + bar - 2}, false);
      right -= 18;
      if (ex & WS_EX_CONTEXTHELP) {
        CaptionButton(dc, RECT{right - 16, r.top + 2, right, r.top + bar - 2}, true);
        right -= 18;
      }
    }
    HGDIOBJ old = SelectObject(dc, Caption());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text{r.left + 3, r.top, right - 2, r.top + bar};
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(w->text.c_str()), int(w->text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    // Moves past the caption and its separator line, so the scroll bars start below them.
    r.top += bar + 1;
  }
  if (style & WS_VSCROLL) {
    // When both bars are present each stops 16 pixels short, and the corner square left between
    // them is filled below.
    RECT bar{r.right - 16, r.top, r.right, r.bottom - ((style & WS_HSCROLL) ? 16 : 0)};
    ScrollBarFrame(dc, bar, true);
  }
  if (style & WS_HSCROLL) {
    RECT bar{r.left, r.bottom - 16, r.right - ((style & WS_VSCROLL) ? 16 : 0), r.bottom};
    ScrollBarFrame(dc, bar, false);
    if (style & WS_VSCROLL) Fill(dc, r.right - 16, r.bottom - 16, r.right, r.bottom, COLOR_BTNFACE);
  }
}

}  // namespace standin::wnd
