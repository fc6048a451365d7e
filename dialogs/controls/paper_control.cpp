// The pages-per-sheet preview: a sheet in the paper's shape divided into the layout's
// pages, each with its lines of text (or an envelope), the watermarks, the borders and
// the page numbers.
#include <common/callback_access.h>
#include <dialogs/controls/custom_controls.h>

#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/messages.h>
#include <win/paint.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iterator>

namespace {

using namespace paper_control;

// Draws a small picture of a sheet from settings that its owner sends one at a time. Each WM_USER
// message only stores its value in the window's extra bytes, so a change shows at the next
// WM_PAINT, when Read gathers the bytes into a Preview and Paint draws from it. Later drawing
// covers earlier: outline, watermarks, borders, text lines or envelopes, then page numbers.
// WM_SIZE instead fits the window to the paper's proportions inside a frame control of the parent.
struct Layout {
  WORD columns, rows;
};
// Layout indexes 0 to 7: 1, 2, 3, 4, 6, 9, 12 and 16 pages per sheet (portrait counts).
constexpr Layout kLayouts[8] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 4}};

WORD Word(HWND w, int offset) { return GetWindowWord(w, offset); }
LONG Long(HWND w, int offset) { return GetWindowLongA(w, offset); }

struct Preview {
  int columns, rows;
  bool portrait, borders, mirror, turn180, envelope, downFirst, alternate;
  bool turned;  // the layout's counts differ: pages lie across the sheet
  LONG paperWidth, paperHeight;
  const WatermarkDefinition* watermarks[2];
};

// The stored counts are for portrait, so a landscape sheet swaps them: layout 1 is stored as 1 by
// 2 and gives one column of two rows in portrait, two columns of one row in landscape. Unequal
// counts mark the pages as turned in either case. The watermark pointers are used as stored, so
// their records must outlive every paint.
Preview Read(HWND w) {
  Preview p{};
  int c = Word(w, kColumns), r = Word(w, kRows);
  p.portrait = Word(w, kOrientation) == 1;
  p.turned = c != r;
  p.columns = p.portrait ? c : r;
  p.rows = p.portrait ? r : c;
  p.borders = Word(w, kBorders) != 0;
  p.mirror = Word(w, kMirror) != 0;
  p.turn180 = Word(w, kTurn) != 0;
  p.envelope = Word(w, kEnvelope) != 0;
  p.downFirst = Word(w, kOrder) != 0;
  p.alternate = Word(w, kAlternate) != 0;
  p.paperWidth = Long(w, kPaperWidth);
  p.paperHeight = Long(w, kPaperHeight);
  p.watermarks[0] = reinterpret_cast<const WatermarkDefinition*>(uintptr_t(Long(w, kFirstWatermark)));
  p.watermarks[1] = reinterpret_cast<const WatermarkDefinition*>(uintptr_t(Long(w, kSecondWatermark)));
  return p;
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

struct Metrics {
  int margin, indent, spacing;
};

// Scales the drawing to the cell, within limits that keep it legible. An upright cell of 40 by 60
// gets margin 5, indent 10 and spacing 60 / 13 = 4; a turned one of that size takes its spacing
// from the width, 40 / 13 = 3. Spacing is at least 2, which also guarantees that the loops in
// TextLines advance.
Metrics CellMetrics(int cw, int ch, bool square) {
  int small = std::min(cw, ch);
  Metrics m;
  m.margin = std::clamp(small / 8, 3, 10);
  m.indent = std::clamp(small / 4, m.margin + 2, m.margin + 5);
  int s = (square ? ch : cw) / 13;
  m.spacing = s <= 1 ? 2 : std::min(s, 4);
  return m;
}

void TextLines(HDC dc, const RECT& c, const Metrics& k, const Preview& p) {
  // Mirroring and a half turn each move the line starts to the opposite side, so both together
  // cancel out.
  bool indentOther = p.mirror != p.turn180;
  if (!p.turned) {
    int n = 0;
    for (int y = p.turn180 ? c.bottom - k.margin : c.top + k.margin;
         p.turn180 ? y > c.top + k.margin : y < c.bottom - k.margin; y += p.turn180 ? -k.spacing : k.spacing, ++n) {
      int left = c.left + k.margin, right = c.right - k.margin;
      if (n % 5 == 0) (indentOther ? right : left) = indentOther ? c.right - k.indent : c.left + k.indent;
      Line(dc, left, y, right, y);
    }
  } else {
    int n = 0;
    // On a turned page the text reads from bottom to top and its lines follow one another from
    // left to right, so the indent is at the bottom unless flipped.
    for (int x = p.turn180 ? c.right - k.margin : c.left + k.margin;
         p.turn180 ? x > c.left + k.margin : x < c.right - k.margin; x += p.turn180 ? -k.spacing : k.spacing, ++n) {
      int top = c.top + k.margin, bottom = c.bottom - k.margin;
      if (n % 5 == 0) (indentOther ? top : bottom) = indentOther ? c.top + k.indent : c.bottom - k.indent;
      Line(dc, x, top, x, bottom);
    }
  }
}

// The envelope is drawn in the coordinates of a landscape picture (u across, v down),
// mirrored and turned as asked, then for a portrait sheet turned 90 degrees clockwise.
struct EnvelopeMap {
  RECT cell;
  int lw, lh;  // the landscape picture's width and height
  bool mirror, turn, portrait;
  // In a portrait cell of 60 by 100 the picture is 100 wide and 60 high: its top left corner (0,
  // 0) lands at the cell's top right, and its top right corner (100, 0) at the bottom right.
  POINT At(int u, int v) const {
    if (mirror || turn) u = lw - u;
    if (turn) v = lh - v;
    if (portrait) return {cell.left + (lh - v), cell.top + u};
    return {cell.left + u, cell.top + v};
  }
  void Segment(HDC dc, int u1, int v1, int u2, int v2) const {
    POINT a = At(u1, v1), b = At(u2, v2);
    Line(dc, a.x, a.y, b.x, b.y);
  }
};

// Three short lines at the top left, three across the middle third and a box at the top right, all
// laid out in landscape coordinates. The cell's sides are therefore exchanged for portrait before
// any position is computed.
void Envelope(HDC dc, const RECT& c, const Metrics& k, const Preview& p) {
  int cw = c.right - c.left, ch = c.bottom - c.top;
  EnvelopeMap e{c, p.portrait ? ch : cw, p.portrait ? cw : ch, p.mirror, p.turn180, p.portrait};
  int L = e.lw, m = k.margin, s = k.spacing;
  for (int i = 0; i < 3; ++i) e.Segment(dc, m, m + i * s, m + L / 4, m + i * s);
  for (int i = 0; i < 3; ++i) e.Segment(dc, L / 3, e.lh / 2 + i * s, 2 * L / 3, e.lh / 2 + i * s);
  int right = L - m, left = right - (L / 10 + 2), top = m, bottom = m + L / 10;
  e.Segment(dc, left, top, right, top);
  e.Segment(dc, right, top, right, bottom);
  e.Segment(dc, right, bottom, left, bottom);
  e.Segment(dc, left, bottom, left, top);
}

// Tints a colour towards white: a channel with any value becomes 255 and an empty one takes the
// intensity as a percentage. Pure red at 50 gives RGB(255, 127, 127). Colour 0 stays black
// whatever the intensity.
COLORREF WatermarkInk(const WatermarkDefinition* w) {
  if (w->colour == 0) return 0;
  int g = std::min(255, w->intensity * 255 / 100);
  auto part = [&](int shift) { return ((w->colour >> shift) & 0xFF) ? 255 : g; };
  return RGB(part(0), part(8), part(16));
}

void Watermark(HDC dc, const RECT& c, const Metrics& k, const Preview& p, const WatermarkDefinition* w) {
  if (!w || !w->notRead || !w->id) return;  // the first word is the record's size
  int cw = c.right - c.left, ch = c.bottom - c.top;
  // The cell side that the page's height runs along, which is the cell's width when pages are
  // turned.
  int e = p.turned ? cw : ch;
  int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  LOGFONTA font = w->font;
  font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
  // Scaled in 64 bits, as the product can exceed 32. The caller must ensure a positive
  // paperHeight, the divisor here. Negative heights mean character height to GDI, and the limit of
  // -3 keeps tiny previews from reaching 0, which would select a default size.
  long long height = -(llabs(font.lfHeight) * (long long)e * dpiY) / ((long long)p.paperHeight * 144);
  font.lfHeight = LONG(std::min<long long>(height, -3));
  font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // One byte more than the record's text, so that a text filling all 64 bytes still ends in a NUL.
  char text[65];
  memcpy(text, w->text, 64);
  text[64] = 0;

  LONG stored = font.lfEscapement, escapement;
  bool remembered = false;
  double offsetFromSin = 0, offsetFromCos = 0;
  int cy = -font.lfHeight;
  // Escapements are tenths of a degree, counter-clockwise. Turned pages add 900 and the half turn
  // 1800, so a stored 900 with both comes to 3600, written as 0.
  if (stored == 0)
    escapement = p.turn180 ? (p.turned ? 2700 : 1800) : (p.turned ? 900 : 0);
  else if (stored == 900)
    escapement = p.turn180 ? (p.turned ? 0 : 2700) : (p.turned ? 1800 : 900);
  else {
    double radians;
    if (!p.turned)
      radians = stored * 0.001745;
    else
      radians = (ch > cw && p.portrait ? std::atan(double(ch) / cw) : std::atan(double(cw) / ch)) + 1.5705;
    if (p.turn180) radians += 3.141;
    double s = std::sin(radians), co = std::cos(radians);
    remembered = true;
    // The text is anchored at the middle of its bottom edge, so it must shift to be centred. At 45
    // degrees with cy 20 this gives 20 / (4 * 0.707), about 7 pixels right and 7 down, which is
    // half the text height measured across the slant.
    if (s != 0) offsetFromSin = (s > 0 ? 1 : -1) * cy / (4 * std::fabs(s));
    if (co != 0) offsetFromCos = (co > 0 ? 1 : -1) * cy / (4 * std::fabs(co));
    escapement = LONG(radians * 572.9578);
  }
  font.lfEscapement = font.lfOrientation = escapement;

  int cx0 = (c.left + c.right) / 2, cy0 = (c.top + c.bottom) / 2;
  int x = cx0, y = cy0;
  if (remembered) {
    x += int(offsetFromSin);
    y += int(offsetFromCos);
  } else {
    // For right angles the shift is half the text height towards the text's own bottom: down at 0,
    // right at 900, up at 1800, left at 2700.
    switch ((escapement / 900) % 4) {
      case 0: y += cy / 2; break;
      case 1: x += cy / 2; break;
      case 2: y -= cy / 2; break;
      default: x -= cy / 2; break;
    }
  }
  HFONT made = CreateFontIndirectA(&font);
  HGDIOBJ old = SelectObject(dc, made);
  SetTextColor(dc, WatermarkInk(w));
  SetBkMode(dc, TRANSPARENT);
  SetMapMode(dc, MM_TEXT);
  UINT align = SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
  RECT clip = c;
  InflateRect(&clip, -k.margin, -k.margin);
  // Clipping keeps a long watermark from running into the neighbouring pages.
  ExtTextOutA(dc, x, y, ETO_CLIPPED, &clip, text, UINT(strlen(text)), nullptr);
  SetTextAlign(dc, align);
  SelectObject(dc, old);
  DeleteObject(made);
}

// The page number of cell (col, row), counted from 1.
int PageNumber(const Preview& p, int col, int row) {
  // Turned pages count from the bottom left, because their reading direction runs upwards. With
  // three columns and two rows, the top left cell is page 4 when pages run down first and page 2
  // otherwise.
  if (!p.turned) return p.downFirst ? col * p.rows + row + 1 : row * p.columns + col + 1;
  int fromBottom = p.rows - 1 - row;
  return p.downFirst ? fromBottom * p.columns + col + 1 : col * p.rows + fromBottom + 1;
}

void Numbers(HDC dc, const RECT& sheet, int cw, int ch, const Preview& p) {
  LOGFONTA f{};
  f.lfHeight = -12;
  f.lfWeight = 700;
  f.lfEscapement = f.lfOrientation = p.turned ? 900 : 0;
  strcpy(f.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&f);
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (int row = 0; row < p.rows; ++row)
    for (int col = 0; col < p.columns; ++col) {
      int n = PageNumber(p, col, row);
      int mx = sheet.left + col * cw + cw / 2, my = sheet.top + row * ch + ch / 2;
      // About half the width of the number, for one digit or two. Turned numbers run upwards, so
      // they start that far below the centre instead of left of it.
      int wide = n >= 10 ? 6 : 3;
      int x = p.turned ? mx - 5 : mx - wide, y = p.turned ? my + wide : my - 5;
      char text[12];
      int len = snprintf(text, sizeof text, "%d", n);
      TextOutA(dc, x, y, text, len);
    }
  SetTextAlign(dc, align);
  SelectObject(dc, old);
  DeleteObject(font);
}

void Paint(HWND window, HDC dc) {
  Preview p = Read(window);
  RECT client;
  GetClientRect(window, &client);
  RECT sheet{client.left + 6, client.top + 6, client.right, client.bottom - 6};
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, sheet.left, sheet.top, sheet.right, sheet.bottom);
  SelectObject(dc, oldBrush);
  // Extra bytes start as zero, so a window that has not yet been sent its layout shows only the
  // blank sheet.
  if (p.columns <= 0 || p.rows <= 0) {
    SelectObject(dc, oldPen);
    return;
  }
  int sw = sheet.right - sheet.left, sh = sheet.bottom - sheet.top;
  int cw = sw / p.columns, ch = sh / p.rows;
  if (cw <= 0 || ch <= 0) {  // too small for any page: the outline alone
    SelectObject(dc, oldPen);
    return;
  }
  Metrics k = CellMetrics(cw, ch, !p.turned);
  auto cellAt = [&](int col, int row) {
    return RECT{sheet.left + col * cw, sheet.top + row * ch, sheet.left + (col + 1) * cw, sheet.top + (row + 1) * ch};
  };
  if (p.paperHeight > 0) {
    int which = 0;
    for (int row = 0; row < p.rows; ++row)
      for (int col = 0; col < p.columns; ++col) {
        Watermark(dc, cellAt(col, row), k, p, p.watermarks[which]);
        // Going row by row from the top left, alternating gives watermarks 0, 1, 0, 1; otherwise
        // the first cell alone gets the first one and all the others the second.
        which = p.alternate ? 1 - which : 1;
      }
  }
  if (p.borders) {
    for (int i = 1; i < p.columns; ++i) Line(dc, sheet.left + i * cw, sheet.top, sheet.left + i * cw, sheet.bottom);
    for (int i = 1; i < p.rows; ++i) Line(dc, sheet.left, sheet.top + i * ch, sheet.right, sheet.top + i * ch);
  }
  if (cw > 8 && ch > 8) {
    HPEN grey = CreatePen(PS_SOLID, 1, 0x7A7A7A);
    SelectObject(dc, grey);
    for (int row = 0; row < p.rows; ++row)
      for (int col = 0; col < p.columns; ++col) {
        RECT c = cellAt(col, row);
        if (p.envelope)
          Envelope(dc, c, k, p);
        else
          TextLines(dc, c, k, p);
      }
    // GDI does not delete a pen that is still selected, so the grey one is replaced first.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(grey);
    if (p.columns * p.rows > 1) Numbers(dc, sheet, cw, ch, p);
  }
  SelectObject(dc, oldPen);
}

void SizeToPaper(HWND window) {
  LONG w = Long(window, kPaperWidth), h = Long(window, kPaperHeight);
  if (w <= 0 || h <= 0) return;
  HWND parent = GetParent(window);
  HWND frameWindow = GetDlgItem(parent, kPaperFrameId);
  if (!frameWindow) return;
  RECT frame;
  GetWindowRect(frameWindow, &frame);
  InflateRect(&frame, -20, -20);
  int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  if (fw <= 0 || fh <= 0) return;
  int width, height;
  // Only the ratio of the paper's sides matters, not their unit. The longer side fills the frame:
  // paper of 210 by 297 in a height of 200 becomes 141 wide.
  if (w < h) {
    height = fh;
    width = WORD((long long)w * height / h);
  } else {
    width = fw;
    height = WORD((long long)h * width / w);
  }
  POINT at{frame.left + (fw - width) / 2 - 6, frame.top + (fh - height) / 2 - 6};
  ScreenToClient(parent, &at);
  RECT now;
  GetWindowRect(window, &now);
  POINT nowAt{now.left, now.top};
  ScreenToClient(parent, &nowAt);
  int newW = width + 6, newH = height + 6;
  // MoveWindow can send WM_SIZE, which leads back here; stopping when the window is already in
  // place ends that recursion.
  if (nowAt.x == at.x && nowAt.y == at.y && now.right - now.left == newW && now.bottom - now.top == newH) return;
  MoveWindow(window, at.x, at.y, newW, newH, TRUE);
}

}  // namespace

// The paper's sides take effect in the window's size only at the next WM_SIZE, once both are
// positive.
ZB_EXPORT LRESULT CALLBACK ZembrikPaperControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_USER: {
      // A stored layout past the table takes one page per sheet.
      Layout l = wParam < std::size(kLayouts) ? kLayouts[wParam] : kLayouts[0];
      SetWindowWord(window, kColumns, l.columns);
      SetWindowWord(window, kRows, l.rows);
      return 0;
    }
    case WM_USER + 1: SetWindowWord(window, kOrientation, WORD(wParam)); return 0;
    case WM_USER + 2: SetWindowWord(window, kBorders, WORD(wParam)); return 0;
    case WM_USER + 3: SetWindowWord(window, kKept, WORD(wParam)); return 0;
    case WM_USER + 4: SetWindowWord(window, kMirror, WORD(wParam)); return 0;
    case WM_USER + 5: SetWindowWord(window, kTurn, WORD(wParam)); return 0;
    case WM_USER + 6: SetWindowWord(window, kEnvelope, WORD(wParam)); return 0;
    case WM_USER + 7: SetWindowWord(window, kOrder, WORD(wParam)); return 0;
    // Only the address is kept, so the owner must leave the record in place until it sends another
    // or the window is gone.
    case WM_USER + 8: SetWindowLongA(window, kFirstWatermark, LONG(lParam)); return 0;
    case WM_USER + 9: SetWindowLongA(window, kPaperWidth, LONG(lParam)); return 0;
    case WM_USER + 10: SetWindowLongA(window, kPaperHeight, LONG(lParam)); return 0;
    case WM_USER + 11: SetWindowLongA(window, kSecondWatermark, LONG(lParam)); return 0;
    case WM_USER + 12: SetWindowWord(window, kAlternate, WORD(wParam)); return 0;
    case WM_SIZE: SizeToPaper(window); return 0;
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
