// The classic look of the standard controls, drawn plainly: raised push buttons (a black
// frame for the default one), sunken check boxes and round radio buttons, etched group
// boxes and lines, texts in the colours the parent gives (WM_CTLCOLOR*), white fields
// with the selection in the highlight colours, combo boxes with their drop button, and
// scroll bars with arrows, a dithered shaft and a thumb. Focus shows as a dotted frame.
#include "../controls/control_paint.h"

#include <win/images.h>
#include <win/paint.h>

#include <algorithm>

namespace standin::wnd {

namespace {

// Draws the standard controls into a context that the caller gets and releases. ControlBrush sends
// the parent the colour message, in whose handler it may set the context's text colours, and falls
// back to the default brush when there is no parent or no answer. The painters work from back to
// front: background first, then edges and marks, then text, and the focus frame last. They take
// the control's state from small look structures and keep none themselves; the one thing shared
// between calls is the pattern brush of DrawShaft.
HBRUSH ControlBrush(Window* w, HDC dc, UINT message) {
  LRESULT answer = w->parent ? Send(w->parent, message, WPARAM(dc), LPARAM(w->handle)) : 0;
  HBRUSH brush = reinterpret_cast<HBRUSH>(answer);
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefaultControlColor(message, dc));
  return BrushOf(brush);
}

// Answers the font selected before, which the caller must select again when done. Without a font
// the stock one for dialogs is used.
HGDIOBJ UseFont(HDC dc, HFONT font) {
  return SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
}

// The colour is a COLOR_ index and not an RGB value; right and bottom are not filled.
void Fill(HDC dc, int left, int top, int right, int bottom, int color) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, GetSysColorBrush(color));
}

std::u16string_view TextOf(Window* w) {
  // A text beginning with 0xFFFF carries a resource number and no words, so nothing is shown.
  if (!w->text.empty() && w->text[0] == 0xFFFF) return {};
  return w->text;
}

// The length is passed because a view need not end in a zero. The rectangle is a copy, so the
// caller's stays as it was.
void Text(HDC dc, std::u16string_view text, RECT r, UINT format) {
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), &r, format);
}

// Text of a disabled control: grey, with its highlight below and to the right.
void Grayed(HDC dc, std::u16string_view text, RECT r, UINT format) {
  COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT shadow = r;
  OffsetRect(&shadow, 1, 1);
  // The highlight goes first so that the grey text lies over it; the context's text colour is put
  // back afterwards.
  Text(dc, text, shadow, format);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  Text(dc, text, r, format);
  SetTextColor(dc, old);
}

// A triangle of four rows pointing `direction` (0 up, 1 down, 2 left, 3 right).
}  // namespace

void DrawArrow(HDC dc, RECT r, int direction, bool enabled) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int color = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  for (int i = 0; i < 4; ++i) {
    // Row i covers the cells from -3 + i up to but not including 4 - i, so the rows are 7, 5, 3
    // and 1 cells wide. The widest is drawn first: pointing up, it lies at cy + 1 and the tip at
    // cy - 2.
    int from = -3 + i, to = 4 - i;  // the row's cells, across the direction
    switch (direction) {
      case 0: Fill(dc, cx + from, cy + 1 - i, cx + to, cy + 2 - i, color); break;
      case 1: Fill(dc, cx + from, cy - 2 + i, cx + to, cy - 1 + i, color); break;
      case 2: Fill(dc, cx + 1 - i, cy + from, cx + 2 - i, cy + to, color); break;
      case 3: Fill(dc, cx - 2 + i, cy + from, cx - 1 + i, cy + to, color); break;
    }
  }
}

namespace {

void CheckMark(HDC dc, int x, int y, int color) {
  // The mark of a 9-pixel box: down from the left, then up to the right, 3 pixels tall.
  const int tops[] = {2, 3, 4, 3, 2, 1, 0};
  // x and y are the inner corner of the box. Column 0 covers rows y + 4 to y + 6, column 2 is
  // lowest at y + 6 to y + 8, and column 6 ends highest at y + 2 to y + 4.
  for (int i = 0; i < 7; ++i) Fill(dc, x + 1 + i, y + 1 + tops[i] + 1, x + 2 + i, y + 4 + tops[i] + 1, color);
}

void Round(HDC dc, RECT r, COLORREF pen, COLORREF fill) {
  HPEN p = CreatePen(PS_SOLID, 1, pen);
  HBRUSH b = CreateSolidBrush(fill);
  HGDIOBJ oldPen = SelectObject(dc, p), oldBrush = SelectObject(dc, b);
  Ellipse(dc, r.left, r.top, r.right, r.bottom);
  // The old pen and brush go back first, since objects still selected must not be deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(p);
  DeleteObject(b);
}

// Holds the checkered brush of the scroll bar shaft and the bitmap it is made from, and frees both
// together.
struct Dither {
  HBITMAP bitmap = nullptr;
  HBRUSH brush = nullptr;
  Dither() {
    // One WORD for each row, because CreateBitmap expects rows of whole words; neighbouring rows
    // differ, which makes the checkers.
    static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    bitmap = CreateBitmap(8, 8, 1, 1, rows);
    brush = CreatePatternBrush(bitmap);
  }
  ~Dither() {
    if (brush) DeleteObject(brush);
    if (bitmap) DeleteObject(bitmap);
  }
};

}  // namespace

// The shaft of a scroll bar: every other pixel in the highlight colour.
void DrawShaft(HDC dc, RECT r) {
  // Made at the first call and used by every scroll bar after it.
  static Dither dither;
  // A brush from a one-bit bitmap has no colours of its own: it takes the context's text and
  // background colours at the moment of filling, so these are set just for the fill.
  COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
  COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  FillRect(dc, &r, dither.brush);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}

namespace {

void PushButton(Window* w, HDC dc, const ButtonLook& look) {
  RECT c = ClientRect(w);
  // The parent is still asked, as its handler may rely on the message, but the brush it answers is
  // not used: the face keeps the button colour.
  ControlBrush(w, dc, WM_CTLCOLORBTN);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  RECT r = c;
  bool isDefault = look.type == BS_DEFPUSHBUTTON;
  if (isDefault) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    // The black frame takes one pixel on each side, and the edge is then drawn inside it.
    InflateRect(&r, -1, -1);
  }
  if (look.pushed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  }
  RECT text = r;
  // The caption moves a pixel down and right with the pressed face.
  if (look.pushed) OffsetRect(&text, 1, 1);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // Set after the parent was asked, so the system's button text colour replaces the one the parent
  // chose.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (look.enabled)
    Text(dc, TextOf(w), text, format);
  else
    Grayed(dc, TextOf(w), text, format);
  if (look.focused) {
    // Measured from the client area and not from r, so the frame stays put when the button is
    // pressed. An inset of 4 clears the default frame (1) and the raised edge (2) by a pixel: 75
    // by 23 gives {4, 4, 71, 19}.
    RECT focus = c;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
  }
}

void CheckOrRadio(Window* w, HDC dc, const ButtonLook& look) {
  RECT c = ClientRect(w);
  HBRUSH brush = ControlBrush(w, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &c, brush);
  bool radio = look.type == BS_RADIOBUTTON || look.type == BS_AUTORADIOBUTTON;
  bool left = w->style & BS_LEFTTEXT;
  int size = radio ? 12 : 13;
  // With BS_LEFTTEXT the box stands at the right edge and the text to its left.
  int x = left ? c.right - size : 0;
  // A client height of 23 and a box of 13 put it at y 5.
  int y = (c.bottom - size) / 2;
  if (radio) {
    Round(dc, RECT{x, y, x + size, y + size}, GetSysColor(COLOR_BTNSHADOW),
          GetSysColor(look.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    if (look.check == BST_CHECKED)
      Round(dc, RECT{x + 4, y + 4, x + 8, y + 8}, GetSysColor(look.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT),
            GetSysColor(look.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  } else {
    RECT box{x, y, x + size, y + size};
    // BF_ADJUST shrinks box to what lies inside the edge, 9 by 9 pixels, the size CheckMark draws
    // for.
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The third state shows the same mark in grey on the button face, as a disabled box does.
    bool mixed = look.check == BST_INDETERMINATE;
    FillRect(dc, &box, GetSysColorBrush(look.enabled && !mixed ? COLOR_WINDOW : COLOR_BTNFACE));
    if (look.check != BST_UNCHECKED)
      CheckMark(dc, box.left, box.top, look.enabled && !mixed ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  }
  // Four pixels lie between box and text, so a check box's text begins at 17.
  RECT text = left ? RECT{0, 0, c.right - size - 4, c.bottom} : RECT{size + 4, 0, c.right, c.bottom};
  UINT format = DT_VCENTER | DT_SINGLELINE | (left ? DT_RIGHT : DT_LEFT);
  // Without this the second pass of Grayed could wipe out the highlight drawn by the first.
  SetBkMode(dc, TRANSPARENT);
  if (look.enabled)
    Text(dc, TextOf(w), text, format);
  else
    Grayed(dc, TextOf(w), text, format);
  if (look.focused && !TextOf(w).empty()) {
    RECT extent = text;
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(TextOf(w).data()), int(TextOf(w).size()), &extent,
              DT_SINGLELINE | DT_CALCRECT);
    int h = extent.bottom - extent.top;
    RECT focus{text.left - 1, (c.bottom - h) / 2 - 1, extent.right + 1, (c.bottom + h) / 2 + 1};
    // The measured extent begins at the left, while this text is set to the right. With text
    // ending at 83 and 30 wide, the frame {-1, 31} moves by 53 to {52, 84}.
    if (left) OffsetRect(&focus, text.right - extent.right, 0);
    DrawFocusRect(dc, &focus);
  }
}

void GroupBox(Window* w, HDC dc, const ButtonLook& look) {
  RECT c = ClientRect(w);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  HBRUSH brush = ControlBrush(w, dc, WM_CTLCOLORSTATIC);
  // The top line runs through the middle of the title: a text height of 16 puts it at y 8. The
  // inside is not filled, so controls lying in the box keep their pixels.
  RECT frame{0, tm.tmHeight / 2, c.right, c.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::u16string_view text = TextOf(w);
  if (text.empty()) return;
  RECT extent{0, 0, c.right, c.bottom};
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), &extent, DT_SINGLELINE | DT_CALCRECT);
  // Clears the line behind the title, 2 pixels wider on either side. A title 40 wide is drawn from
  // 8 to 48 and the gap goes from 6 to 50, or to the control's edge if that is nearer.
  RECT back{6, 0, std::min<LONG>(c.right, 10 + extent.right), tm.tmHeight};
  FillRect(dc, &back, brush);
  RECT at{8, 0, c.right, tm.tmHeight};
  SetBkMode(dc, TRANSPARENT);
  if (look.enabled)
    Text(dc, text, at, DT_SINGLELINE | DT_LEFT | DT_TOP);
  else
    Grayed(dc, text, at, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

}  // namespace

// Chooses the painter by button type, with the font selected around it so that all measuring
// inside uses it. A type not listed is drawn as a push button; without a context nothing happens.
void PaintButton(Window* w, HDC dc, const ButtonLook& look) {
  if (!dc) return;
  HGDIOBJ old = UseFont(dc, look.font);
  switch (look.type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: CheckOrRadio(w, dc, look); break;
    case BS_GROUPBOX: GroupBox(w, dc, look); break;
    default: PushButton(w, dc, look); break;
  }
  SelectObject(dc, old);
}

// The style's type decides what is drawn. Rectangles, frames and etched lines use system colours
// and do not ask the parent; icons, bitmaps and texts are laid on the brush it gives.
void PaintStatic(Window* w, HDC dc, HFONT font, HANDLE image) {
  if (!dc) return;
  RECT c = ClientRect(w);
  HGDIOBJ old = UseFont(dc, font);
  DWORD type = w->style & SS_TYPEMASK;
  switch (type) {
    case SS_BLACKRECT: Fill(dc, 0, 0, c.right, c.bottom, COLOR_WINDOWFRAME); break;
    case SS_GRAYRECT: Fill(dc, 0, 0, c.right, c.bottom, COLOR_BTNSHADOW); break;
    case SS_WHITERECT: Fill(dc, 0, 0, c.right, c.bottom, COLOR_WINDOW); break;
    case SS_BLACKFRAME: FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(dc, &c, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_ETCHEDHORZ: DrawEdge(dc, &c, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(dc, &c, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(dc, &c, EDGE_ETCHED, BF_RECT); break;
    case SS_ICON: {
      FillRect(dc, &c, ControlBrush(w, dc, WM_CTLCOLORSTATIC));
      if (image) DrawIcon(dc, 0, 0, static_cast<HICON>(image));
      break;
    }
    case SS_BITMAP: {
      FillRect(dc, &c, ControlBrush(w, dc, WM_CTLCOLORSTATIC));
      BITMAP info{};
      // When the handle is null or GetObjectW gives nothing for it, only the background is
      // painted.
      if (image && GetObjectW(image, sizeof info, &info)) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(source, image);
        BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        // A bitmap can be selected into one context at a time, so it is let go before the context
        // is deleted; the image itself is not owned here.
        SelectObject(source, previous);
        DeleteDC(source);
      }
      break;
    }
    default: {
      FillRect(dc, &c, ControlBrush(w, dc, WM_CTLCOLORSTATIC));
      UINT format = (w->style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
      if (type == SS_CENTER) format |= DT_CENTER;
      if (type == SS_RIGHT) format |= DT_RIGHT;
      // These three types break long lines; the other text types keep each line whole.
      if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) format |= DT_WORDBREAK;
      // DrawText centres vertically only a single line, so the two flags go together and the text
      // no longer wraps.
      if (w->style & SS_CENTERIMAGE) format |= DT_VCENTER | DT_SINGLELINE;
      SetBkMode(dc, TRANSPARENT);
      if (IsEnabled(w))
        Text(dc, TextOf(w), c, format | DT_EXPANDTABS);
      else
        Grayed(dc, TextOf(w), c, format | DT_EXPANDTABS);
      break;
    }
  }
  // Drawn last, over the outermost pixels of whatever the type painted.
  if (w->style & SS_SUNKEN) DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT);
  SelectObject(dc, old);
}

void PaintEdit(Window* w, HDC dc, const EditLook& look) {
  if (!dc) return;
  RECT c = ClientRect(w);
  // A read-only or disabled field is announced to the parent as a static, so it takes the static's
  // colours and not those of an editable field.
  bool quiet = (w->style & ES_READONLY) || !IsEnabled(w);
  HBRUSH brush = ControlBrush(w, dc, quiet ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &c, brush);
  HGDIOBJ old = UseFont(dc, look.font);
  // After ControlBrush, so that grey wins over the colour the parent set.
  if (!IsEnabled(w)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  std::vector<std::u16string_view> lines;
  std::u16string_view all = look.text;
  if (w->style & ES_MULTILINE) {
    size_t start = 0;
    // The test allows start to equal the size, so a text ending in a line break gets a last empty
    // line and an empty text gets one line.
    while (start <= all.size()) {
      size_t end = all.find(u'\n', start);
      std::u16string_view line = all.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
      if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
      lines.push_back(line);
      if (end == std::u16string_view::npos) break;
      start = end + 1;
    }
  } else {
    lines.push_back(all);
  }
  // The selection is hidden while the field is without focus, unless ES_NOHIDESEL asks for it to
  // stay.
  bool showSelection = (look.focused || (w->style & ES_NOHIDESEL)) && look.selStart != look.selEnd;
  size_t offset = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::u16string_view line = lines[i];
    int y = 1 + int(i) * tm.tmHeight;
    SIZE whole{};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(line.data()), int(line.size()), &whole);
    int x = 1;
    if ((w->style & 3) == ES_CENTER) x = (c.right - whole.cx) / 2;
    if ((w->style & 3) == ES_RIGHT) x = c.right - whole.cx - 1;
    // Cuts the selection to this line. In "ab", CR, LF, "cd" with 1 to 5 selected, the first line
    // gives 1 to 2, "b"; the second begins at offset 4 and gives 0 to 1, "c". selStart must not
    // lie after selEnd, or the parts below would overlap.
    int lo = std::clamp(look.selStart - int(offset), 0, int(line.size()));
    int hi = std::clamp(look.selEnd - int(offset), 0, int(line.size()));
    if (!showSelection) lo = hi = 0;
    const std::u16string_view parts[3] = {line.substr(0, size_t(lo)), line.substr(size_t(lo), size_t(hi - lo)),
                                          line.substr(size_t(hi))};
    COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    for (int p = 0; p < 3; ++p) {
      if (parts[p].empty()) continue;
      if (p == 1) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
      }
      SIZE size{};
      GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(parts[p].data()), int(parts[p].size()), &size);
      ExtTextOutW(dc, x, y, p == 1 ? ETO_OPAQUE | ETO_CLIPPED : ETO_CLIPPED, &c,
                  reinterpret_cast<LPCWSTR>(parts[p].data()), UINT(parts[p].size()), nullptr);
      // The next part begins where this one ended; alignment was settled above from the width of
      // the whole line.
      x += size.cx;
      if (p == 1) {
        SetTextColor(dc, text);
        SetBkColor(dc, back);
      }
    }
    // The line break counts as two characters, CR and LF, though neither is in the line; the
    // selection's positions are counted the same way.
    offset += line.size() + 2;
  }
  SelectObject(dc, old);
}

// Fills the whole list and leaves the parent's text colour on the context, where PaintListItem
// reads it. It must therefore run before the items are painted.
void PaintListBackground(Window* w, HDC dc) {
  if (!dc) return;
  RECT c = ClientRect(w);
  FillRect(dc, &c, ControlBrush(w, dc, WM_CTLCOLORLISTBOX));
}

void PaintListItem(Window* w, HDC dc, const RECT& rect, const ListItemLook& item, HFONT font) {
  if (!dc) return;
  HGDIOBJ old = UseFont(dc, font);
  // The context's own colour is the start; grey replaces it in a disabled list, and the highlight
  // text colour replaces both for a selected item.
  COLORREF text = GetTextColor(dc);
  if (!IsEnabled(w)) text = GetSysColor(COLOR_GRAYTEXT);
  if (item.selected) {
    FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  COLORREF oldText = SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  RECT at{rect.left + 2, rect.top, rect.right, rect.bottom};
  Text(dc, item.text, at, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // Put back so that the next item again starts from the parent's colour.
  SetTextColor(dc, oldText);
  if (item.focused) DrawFocusRect(dc, &rect);
  SelectObject(dc, old);
}

// Draws the closed part of the combo box within field: edge, background, drop button and, where
// there is no edit control, the chosen text.
void PaintCombo(Window* w, HDC dc, const ComboLook& look, const RECT& field) {
  if (!dc) return;
  HBRUSH brush = ControlBrush(w, dc, WM_CTLCOLOREDIT);
  RECT f = field;
  DrawEdge(dc, &f, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &f, brush);
  RECT text = f;
  if ((w->style & 3) != CBS_SIMPLE) {
    // The button takes 16 pixels inside the sunken edge. With f {2, 2, 98, 19} it is {82, 2, 98,
    // 19}, and the text ends at 82. CBS_SIMPLE has no button and keeps the full width.
    RECT button{f.right - 16, f.top, f.right, f.bottom};
    text.right = button.left;
    if (look.dropped) {
      FrameRect(dc, &button, GetSysColorBrush(COLOR_BTNSHADOW));
      RECT inside = button;
      InflateRect(&inside, -1, -1);
      FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
      // Moves only the arrow, since the pressed button is already drawn.
      OffsetRect(&button, 1, 1);
    } else {
      DrawEdge(dc, &button, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    DrawArrow(dc, button, 1, IsEnabled(w));
  }
  // The text belongs to the edit control. Leaving here is before the font is selected, so there is
  // nothing to put back.
  if (look.hasEdit) return;
  HGDIOBJ old = UseFont(dc, look.font);
  InflateRect(&text, -1, -1);
  if (!IsEnabled(w)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // While the list is open the field shows no highlight. When it does, the highlight text colour
  // replaces the grey set above.
  if (look.focused && !look.dropped) {
    FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  RECT at{text.left + 2, text.top, text.right, text.bottom};
  Text(dc, look.text, at, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (look.focused && !look.dropped) DrawFocusRect(dc, &text);
  SelectObject(dc, old);
}

void PaintScrollBar(Window* w, HDC dc, const ScrollLook& look) {
  if (!dc) return;
  RECT c = ClientRect(w);
  // Sent for the parent's sake; the shaft is drawn in system colours whatever it answers.
  ControlBrush(w, dc, WM_CTLCOLORSCROLLBAR);
  DrawShaft(dc, c);
  // With no room for arrows only the shaft is drawn, and the thumb is left out too.
  if (look.arrow <= 0) return;
  // A vertical bar of 16 by 100 with arrow 16 has its buttons at {0, 0, 16, 16} and {0, 84, 16,
  // 100}.
  RECT first = look.vertical ? RECT{0, 0, c.right, look.arrow} : RECT{0, 0, look.arrow, c.bottom};
  RECT last = look.vertical ? RECT{0, c.bottom - look.arrow, c.right, c.bottom}
                            : RECT{c.right - look.arrow, 0, c.right, c.bottom};
  DrawEdge(dc, &first, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DrawEdge(dc, &last, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DrawArrow(dc, first, look.vertical ? 0 : 2, look.enabled);
  DrawArrow(dc, last, look.vertical ? 1 : 3, look.enabled);
  // An empty thumb rectangle means there is none to draw. It comes after the shaft, which would
  // otherwise cover it.
  if (look.thumb.right > look.thumb.left && look.thumb.bottom > look.thumb.top) {
    RECT thumb = look.thumb;
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

}  // namespace standin::wnd
