// The Edit class: a field of text with a selection and a caret, typed into with
// characters and edited with the keys a user has (Backspace, Delete, the arrows, Home,
// End). Every change, by the user, by SetWindowText or by EM_REPLACESEL, sends EN_UPDATE
// and then EN_CHANGE; focus changes send EN_SETFOCUS and EN_KILLFOCUS. The text limit
// (EM_LIMITTEXT) bounds what the user types (EN_MAXTEXT when a character does not fit),
// and ES_NUMBER refuses characters other than digits.
#include "controls_private.h"
#include "control_paint.h"

#include <standin/system.h>

#include <cstring>

namespace standin::wnd {

namespace {

constexpr int kDefaultLimit = 32767;
constexpr int kNoLimit = 0x7FFFFFFE;

struct EditState : ControlBase {
  std::u16string text;
  // The anchor may lie after the caret when a selection was extended backwards, so code that needs
  // an ordered range goes through Low and High.
  int selStart = 0;  // the anchor
  int selEnd = 0;    // the caret
  int limit = kDefaultLimit;
  bool modified = false;
  // Zero means the text is shown as it is.
  WCHAR password = 0;
  // The whole text before the last Replace, which makes undo a single level; it counts only while
  // canUndo is set.
  std::u16string undo;
  bool canUndo = false;
};

int Low(const EditState* s) { return std::min(s->selStart, s->selEnd); }
int High(const EditState* s) { return std::max(s->selStart, s->selEnd); }

// Callers store the new text and selection first, so a parent that queries the field from either
// notice sees the finished change.
void Changed(Window* w) {
  Invalidate(w, nullptr, true, false);
  NotifyParent(w, EN_UPDATE);
  if (FindQuiet(w->handle)) NotifyParent(w, EN_CHANGE);
}

// Replaces the selection with `text`, cut to the limit when `limited`; false when nothing
// of it fits.
bool Replace(Window* w, EditState* s, std::u16string text, bool limited, bool byUser) {
  int lo = Low(s), hi = High(s);
  if (limited) {
    // Selected characters are about to go, so they count as free room: with limit 10, nine
    // characters and two selected, room is 10 - (9 - 2) = 3. The result can be negative when the
    // limit was set below the present length.
    int room = s->limit - (int(s->text.size()) - (hi - lo));
    if (room < 0) room = 0;
    if (int(text.size()) > room) {
      text.resize(size_t(room));
      if (byUser) NotifyParent(w, EN_MAXTEXT);
      // With a selection the call goes on even if nothing of the new text fits, and the selection
      // is still deleted.
      if (text.empty() && lo == hi) return false;
    }
  }
  s->undo = s->text;
  s->canUndo = true;
  s->text.replace(size_t(lo), size_t(hi - lo), text);
  s->selStart = s->selEnd = lo + int(text.size());
  s->modified = true;
  Changed(w);
  return true;
}

// Applied to typed characters alone; WM_SETTEXT and EM_REPLACESEL store their text uncased.
// Letters outside ASCII pass unchanged.
std::u16string Cased(Window* w, std::u16string text) {
  for (char16_t& c : text) {
    if ((w->style & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = char16_t(c - 32);
    if ((w->style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  return text;
}

void Char(Window* w, EditState* s, WCHAR c) {
  if (w->style & ES_READONLY) return;
  if (c == VK_BACK) {
    // Without a selection, Backspace selects what precedes the caret and lets Replace delete it,
    // so both cases share the undo and notification path.
    if (Low(s) == High(s)) {
      if (Low(s) == 0) return;
      s->selStart = s->selEnd - 1;
      // A line break is stored as two characters and goes as one. In "a\r\n" with the caret at 3,
      // selStart falls to 2, then to 1, and "a" remains.
      if (s->selStart > 0 && s->text[size_t(s->selStart)] == u'\n' && s->text[size_t(s->selStart) - 1] == u'\r')
        --s->selStart;
    }
    Replace(w, s, u"", false, true);
    return;
  }
  if (c == u'\r') {
    if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) Replace(w, s, u"\r\n", true, true);
    return;
  }
  // Backspace and Enter were handled above, so this drops the remaining control characters, such
  // as those from Ctrl combinations, except the tab.
  if (c < 0x20 && c != u'\t') return;
  if (c == u'\t' && !(w->style & ES_MULTILINE)) return;
  // Tested after Backspace, which therefore still works in a number field.
  if ((w->style & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  Replace(w, s, Cased(w, std::u16string(1, c)), true, true);
}

void Key(Window* w, EditState* s, WPARAM key) {
  bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  int n = int(s->text.size());
  int caret = s->selEnd;
  switch (key) {
    // Without Shift, an arrow first collapses a selection to its edge instead of moving on: from a
    // selection of 2 to 5, Left puts the caret at 2 and Right at 5. With Shift the caret moves one
    // character from where it stands.
    case VK_LEFT: caret = shift ? std::max(0, caret - 1) : (Low(s) != High(s) ? Low(s) : std::max(0, caret - 1)); break;
    case VK_RIGHT:
      caret = shift ? std::min(n, caret + 1) : (Low(s) != High(s) ? High(s) : std::min(n, caret + 1));
      break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = n; break;
    case VK_DELETE:
      if (w->style & ES_READONLY) return;
      if (Low(s) == High(s)) {
        if (caret >= n) return;
        s->selEnd = caret + 1;
      }
      Replace(w, s, u"", false, true);
      return;
    default: return;
  }
  s->selEnd = caret;
  // Shift leaves the anchor in place, which is what extends or shrinks the selection.
  if (!shift) s->selStart = caret;
  Invalidate(w, nullptr, true, false);
}

void Paint(Window* w, EditState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w->handle, &ps);
  // The mask has one character per character of text, so the selection offsets fit it too.
  // EditLook holds only a view, so this string has to live until PaintEdit returns.
  std::u16string shown = s->password ? std::u16string(s->text.size(), s->password) : s->text;
  PaintEdit(w, dc, EditLook{shown, Low(s), High(s), s->focused, s->font});
  EndPaint(w->handle, &ps);
}

// Lines of a multi-line field, by their first character.
std::vector<int> LineStarts(const std::u16string& text) {
  // There is at least one line, even in an empty text. "ab\r\ncd" gives 0 and 4, and a text ending
  // in a newline gets an empty last line.
  std::vector<int> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') starts.push_back(int(i + 1));
  return starts;
}

int LineLength(const std::u16string& text, int start) {
  size_t end = text.find(u'\n', size_t(start));
  if (end == std::u16string::npos) end = text.size();
  // Drops the carriage return of a line break from the count: for "ab\r\ncd" from 0, the newline
  // is at 3 and the length is 2. On the last line, which has no newline, a final carriage return
  // is counted.
  if (end > size_t(start) && text[end - 1] == u'\r' && end < text.size()) --end;
  return int(end - size_t(start));
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindQuiet(hwnd);
  if (!w) return 0;
  auto* s = StateOf<EditState>(w);
  int n = int(s->text.size());
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The first text is stored directly, without EN_UPDATE or EN_CHANGE. An ordinal in place of
      // a name is not text and leaves the field empty.
      if (cs && !IsOrdinalText(cs->lpszName)) s->text = WideFrom(cs->lpszName);
      if (w->style & ES_MULTILINE) s->limit = kNoLimit;
      // A password edit shows every character as an asterisk from the start.
      if ((w->style & ES_PASSWORD) && !(w->style & ES_MULTILINE)) s->password = u'*';
      return TRUE;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      // Claims Enter from the dialog only when Char would insert a line break for it; otherwise
      // the dialog keeps it for its default button.
      if ((w->style & ES_MULTILINE) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
          (w->style & ES_WANTRETURN))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // The text limit is not applied here, and the earlier undo text is given up with canUndo.
      s->text = IsOrdinalText(text) ? std::u16string() : WideFrom(text);
      s->selStart = s->selEnd = 0;
      s->modified = false;
      s->canUndo = false;
      Changed(w);
      return TRUE;
    }
    case WM_GETTEXT:
      if (!lParam) return 0;
      return CopyWide(s->text, reinterpret_cast<LPWSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH: return n;
    case WM_CHAR: Char(w, s, WCHAR(wParam)); return 0;
    case WM_KEYDOWN:
      // F1 is passed on because default handling turns it into a help request. Other keys end
      // here, even those Key ignores.
      if (wParam == VK_F1) return DefWindowProcW(hwnd, message, wParam, lParam);
      Key(w, s, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocusTo(w);
      // Moving the focus sends notices, and a handler may destroy the field, so the handle is
      // looked up again before the state is touched.
      if (FindQuiet(hwnd)) {
        s->selStart = s->selEnd = n;
        Invalidate(w, nullptr, true, false);
      }
      return 0;
    case WM_LBUTTONUP: return 0;
    case WM_CONTEXTMENU: return 0;  // the field's own menu: nothing to show here
    case WM_SETFOCUS:
      s->focused = true;
      Invalidate(w, nullptr, true, false);
      NotifyParent(w, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      Invalidate(w, nullptr, true, false);
      NotifyParent(w, EN_KILLFOCUS);
      return 0;
    case EM_GETSEL: {
      int lo = Low(s), hi = High(s);
      if (wParam) memcpy(reinterpret_cast<void*>(wParam), &lo, 4);
      if (lParam) memcpy(reinterpret_cast<void*>(lParam), &hi, 4);
      // The return value has 16 bits for each end and caps them at 65535; the optional pointers
      // receive the full values.
      return MAKELONG(WORD(std::min(lo, 0xFFFF)), WORD(std::min(hi, 0xFFFF)));
    }
    case EM_SETSEL: {
      int start = int(wParam), end = int(lParam);
      // A start of -1 drops the selection and leaves the caret where it is.
      if (start == -1) {
        s->selStart = s->selEnd;
      } else {
        // Negative or too large positions mean the end of the text, so 0 and -1 select everything.
        // A start beyond the end is kept in that order, as anchor and caret.
        if (start < 0 || start > n) start = n;
        if (end < 0 || end > n) end = n;
        s->selStart = start;
        s->selEnd = end;
      }
      Invalidate(w, nullptr, true, false);
      return 0;
    }
    case EM_REPLACESEL: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      if (!text) return 0;
      Replace(w, s, WideFrom(text), true, false);
      // Replace has just made the change undoable; a zero wParam withdraws that.
      if (!wParam) s->canUndo = false;
      return 0;
    }
    case WM_CLEAR:
      if (!(w->style & ES_READONLY) && Low(s) != High(s)) Replace(w, s, u"", false, false);
      return 0;
    case EM_LIMITTEXT:
      // Zero lifts the limit, and larger values are capped to fit an int. Text already longer is
      // not cut.
      s->limit = wParam == 0 ? kNoLimit : int(std::min<WPARAM>(wParam, kNoLimit));
      return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_SETREADONLY:
      if (wParam)
        w->style |= ES_READONLY;
      else
        w->style &= ~ES_READONLY;
      Invalidate(w, nullptr, true, false);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      s->password = WCHAR(wParam);
      Invalidate(w, nullptr, true, false);
      return 0;
    case EM_GETPASSWORDCHAR: return s->password;
    case EM_CANUNDO: return s->canUndo;
    case EM_UNDO:
    case WM_UNDO:
      if (!s->canUndo) return FALSE;
      // Swapping keeps the replaced text, and canUndo stays set, so a second undo restores it:
      // "abc" goes back to "ab", then to "abc".
      std::swap(s->text, s->undo);
      s->selStart = s->selEnd = int(s->text.size());
      Changed(w);
      return TRUE;
    case EM_EMPTYUNDOBUFFER: s->canUndo = false; return 0;
    case EM_SCROLLCARET: return TRUE;
    case EM_GETFIRSTVISIBLELINE: return 0;
    case EM_GETLINECOUNT: return (w->style & ES_MULTILINE) ? LRESULT(LineStarts(s->text).size()) : 1;
    case EM_LINEINDEX: {
      if (!(w->style & ES_MULTILINE)) return 0;
      auto starts = LineStarts(s->text);
      if (int(wParam) == -1) {
        int line = 0;
        for (size_t i = 0; i < starts.size(); ++i)
          if (starts[i] <= s->selEnd) line = int(i);
        return starts[size_t(line)];
      }
      return wParam < starts.size() ? starts[wParam] : -1;
    }
    case EM_LINEFROMCHAR: {
      if (!(w->style & ES_MULTILINE)) return 0;
      int at = int(wParam) == -1 ? s->selEnd : int(wParam);
      auto starts = LineStarts(s->text);
      int line = 0;
      for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i] <= at) line = int(i);
      return line;
    }
    case EM_LINELENGTH: {
      if (!(w->style & ES_MULTILINE)) return n;
      // The parameter is a character position, not a line number; -1 stands for the caret.
      int at = int(wParam) == -1 ? s->selEnd : int(wParam);
      auto starts = LineStarts(s->text);
      int start = 0;
      for (int st : starts)
        if (st <= at) start = st;
      return LineLength(s->text, start);
    }
    case EM_GETLINE: {
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      if (!buffer) return 0;
      // The caller passes the buffer's capacity in its first element, which must be read before
      // the copy overwrites it.
      WORD size = buffer[0];
      auto starts = LineStarts(s->text);
      // A single-line field is one line whatever characters it holds, so any index but 0 gets
      // nothing.
      if (!(w->style & ES_MULTILINE)) starts = {0};
      if (wParam >= starts.size()) return 0;
      int start = starts[wParam];
      int len = (w->style & ES_MULTILINE) ? LineLength(s->text, start) : n;
      int copy = std::min<int>(len, size);
      // No terminating null is written; the caller has to rely on the returned count.
      memcpy(buffer, s->text.data() + start, size_t(copy) * 2);
      return copy;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) Invalidate(w, nullptr, true, false);
      return 0;
    case WM_GETFONT: return LRESULT(s->font);
    case WM_ENABLE: Invalidate(w, nullptr, true, false); return 0;
    // Reports the background as erased, which leaves all drawing to WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, s); return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace standin::wnd
