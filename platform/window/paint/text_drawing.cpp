// DrawText: text in a rectangle, on one line or broken at blanks to the rectangle's
// width, aligned left, centred or right (and, on one line, top, centred or at the bottom),
// with "&" marking the mnemonic that is underlined ("&&" is an ampersand) unless
// DT_NOPREFIX, and cut at the rectangle unless DT_NOCLIP. DT_CALCRECT only measures.
#include "../window_private.h"

#include <standin/system.h>

#include <win/paint.h>

#include <algorithm>

namespace standin::wnd {

namespace {

// Lays out text and draws it line by line. DrawTextW expands tabs, has Break split the text into
// Line records with the mnemonic marks already removed, and then either measures the lines or
// places and draws each one. The underline index refers to the line's own text, so whatever
// shortens or splits a line must keep it in step. Widths come from the font selected in the device
// context, which the caller has to select beforehand.
struct Line {
  std::u16string text;
  int underline = -1;  // the character under the mnemonic's mark
};

int Width(HDC dc, std::u16string_view text) {
  if (text.empty()) return 0;
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), &size);
  return size.cx;
}

// Takes the mnemonic marks out of a text, keeping where the first one was.
std::u16string WithoutPrefix(std::u16string_view text, int* underline) {
  std::u16string out;
  *underline = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // A mark is dropped and the character after it kept, so "&&" yields one ampersand and "&File
    // && &Edit" becomes "File & Edit" with underline 0. A lone mark at the end of the text
    // disappears.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && *underline < 0) *underline = int(out.size());
    } else if (text[i] == u'&') {
      continue;
    }
    out += text[i];
  }
  return out;
}

std::vector<Line> Break(HDC dc, const std::u16string& text, UINT format, int width) {
  std::vector<std::u16string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::u16string one;
    // Line ends are removed, not replaced by blanks: "a\r\nb" becomes "ab".
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') one += c;
    paragraphs.push_back(one);
  } else {
    size_t start = 0;
    // The test includes the end of the text, so a trailing newline gives a last empty line and an
    // empty text gives one line.
    while (start <= text.size()) {
      size_t end = text.find(u'\n', start);
      std::u16string p = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
      if (!p.empty() && p.back() == u'\r') p.pop_back();
      paragraphs.push_back(p);
      if (end == std::u16string::npos) break;
      start = end + 1;
    }
  }
  std::vector<Line> lines;
  for (const std::u16string& p : paragraphs) {
    int underline = -1;
    std::u16string shown = (format & DT_NOPREFIX) ? p : WithoutPrefix(p, &underline);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || Width(dc, shown) <= width) {
      lines.push_back(Line{shown, underline});
      continue;
    }
    // Break at blanks; a word wider than the line is broken where it must be.
    size_t start = 0;
    while (start < shown.size()) {
      size_t end = start, lastBreak = std::u16string::npos;
      // Grows the line a character at a time, measuring the whole piece each time, and remembers
      // the last blank that still fits.
      while (end < shown.size() && Width(dc, std::u16string_view(shown).substr(start, end - start + 1)) <= width) {
        if (shown[end] == u' ') lastBreak = end;
        ++end;
      }
      if (end >= shown.size()) {
        lines.push_back(Line{shown.substr(start), underline >= int(start) ? underline - int(start) : -1});
        break;
      }
      // Without a usable blank the word is cut where it stops fitting, but at least one character
      // is taken; otherwise a rectangle narrower than a character would loop forever.
      size_t cut = lastBreak != std::u16string::npos && lastBreak > start ? lastBreak : std::max(end, start + 1);
      // The mnemonic's index is made relative to this line, or -1 when it lies on another.
      int mark = underline >= int(start) && underline < int(cut) ? underline - int(start) : -1;
      lines.push_back(Line{shown.substr(start, cut - start), mark});
      // The blanks at the break are swallowed, so the next line starts with a word.
      start = cut;
      while (start < shown.size() && shown[start] == u' ') ++start;
    }
  }
  return lines;
}

}  // namespace

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (!dc || !text || !rect) return 0;
  size_t n = count < 0 ? WideLength(text) : size_t(count);
  std::u16string all(reinterpret_cast<const char16_t*>(text), n);
  if (format & DT_EXPANDTABS) {
    std::u16string expanded;
    // A tab becomes eight blanks wherever it stands, with no alignment to tab stops.
    for (char16_t c : all) expanded += c == u'\t' ? std::u16string(8, u' ') : std::u16string(1, c);
    all = expanded;
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int lineHeight = tm.tmHeight;
  int width = rect->right - rect->left;
  std::vector<Line> lines = Break(dc, all, format, width);
  int height = int(lines.size()) * lineHeight;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, Width(dc, l.text));
    // Broken text can only narrow the rectangle; unbroken text sets its width to the widest line,
    // even if that makes it wider.
    if (!(format & DT_WORDBREAK) || widest < width) rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  // The positions below are top-left corners, so the caller's alignment is set aside and restored
  // at the end.
  UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // A 14-pixel line in a 20-pixel rectangle starts 3 pixels down.
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  for (Line& l : lines) {
    // Characters are dropped until the rest fits together with the dots; if none fits, the dots
    // are drawn alone and may be clipped.
    if ((format & DT_END_ELLIPSIS) && Width(dc, l.text) > width) {
      while (!l.text.empty() && Width(dc, l.text + u"...") > width) l.text.pop_back();
      l.text += u"...";
    }
    int w = Width(dc, l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    ExtTextOutW(dc, x, y, options, rect, reinterpret_cast<LPCWSTR>(l.text.c_str()), UINT(l.text.size()), nullptr);
    if (l.underline >= 0 && !(format & DT_HIDEPREFIX) && l.underline < int(l.text.size())) {
      int from = x + Width(dc, std::u16string_view(l.text).substr(0, size_t(l.underline)));
      int to = from + Width(dc, std::u16string_view(l.text).substr(size_t(l.underline), 1));
      HBRUSH pen = CreateSolidBrush(GetTextColor(dc));
      RECT mark{from, y + tm.tmAscent + 1, to, y + tm.tmAscent + 2};
      RECT clipped = mark;
      // ETO_CLIPPED covers just the text, so the underline is cut to the rectangle by hand.
      if ((format & DT_NOCLIP) || IntersectRect(&clipped, &mark, rect)) FillRect(dc, &clipped, pen);
      DeleteObject(pen);
    }
    y += lineHeight;
  }
  SetTextAlign(dc, oldAlign);
  return height;
}

int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (!text) return 0;
  std::u16string wide = count < 0 ? Widen(text) : Widen(text, size_t(count));
  // Passes the converted length, since a count of bytes need not match the count of UTF-16 units.
  return DrawTextW(dc, reinterpret_cast<LPCWSTR>(wide.c_str()), int(wide.size()), rect, format);
}

}  // extern "C"
