// Text conversion of messages between an ANSI and a Unicode side: a message whose
// parameters carry text (window texts, creation records, the list and combo-box strings
// of lists that keep strings, characters) reaches a procedure of the other character set
// converted in the active code page. Texts handed back are cut at a whole character to
// fit the caller's buffer; a double-byte character travels as two ANSI WM_CHARs.
#include "window_private.h"

#include <standin/system.h>

#include <cstring>

namespace standin::wnd {

namespace {

// Sits between a sender and a window procedure of different character sets. CallProc calls the
// procedure directly when the sets agree; otherwise Classify sorts the message into a Text kind,
// and AnsiToWide or WideToAnsi converts the parameters, calls the procedure and converts its
// answer back. Lengths are measured on converted text, because bytes and UTF-16 units differ in
// number. State that outlasts a call is the pending lead byte in the window record, which joins
// two ANSI characters into one.
bool KeepsStrings(HWND handle) {
  Window* w = FindQuiet(handle);
  if (!w) return false;
  switch (w->cls->kind) {
    case Kind::ListBox:
    case Kind::ComboList:
      // An owner-drawn list without the has-strings style holds the caller's own values, so its
      // lParam must not be read as a text pointer.
      return (w->style & LBS_HASSTRINGS) || !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
    case Kind::ComboBox:
      return (w->style & CBS_HASSTRINGS) || !(w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
    default: return false;
  }
}

bool IsListKind(HWND handle) {
  Window* w = FindQuiet(handle);
  return w && (w->cls->kind == Kind::ListBox || w->cls->kind == Kind::ComboList);
}

bool IsComboKind(HWND handle) {
  Window* w = FindQuiet(handle);
  return w && w->cls->kind == Kind::ComboBox;
}

// What has to be converted: In is text passed to the procedure, the Get and Item kinds are text or
// lengths handed back, Create is a creation record, and Char is a character code in wParam.
enum class Text { None, In, GetText, GetLength, ItemText, ItemLength, GetLine, Create, Char };

Text Classify(HWND window, UINT message) {
  switch (message) {
    case WM_SETTEXT:
    case EM_REPLACESEL: return Text::In;
    case WM_GETTEXT: return Text::GetText;
    case WM_GETTEXTLENGTH: return Text::GetLength;
    case WM_NCCREATE:
    case WM_CREATE: return Text::Create;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: return Text::Char;
    case EM_GETLINE: return Text::GetLine;
  }
  // List messages depend on the window as well as the number, as the same LB_ADDSTRING carries
  // text for one list and a plain value for another.
  if (IsListKind(window) && KeepsStrings(window)) {
    switch (message) {
      case LB_ADDSTRING:
      case LB_INSERTSTRING:
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
      case LB_SELECTSTRING: return Text::In;
      case LB_GETTEXT: return Text::ItemText;
      case LB_GETTEXTLEN: return Text::ItemLength;
    }
  }
  if (IsComboKind(window) && KeepsStrings(window)) {
    switch (message) {
      case CB_ADDSTRING:
      case CB_INSERTSTRING:
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
      case CB_SELECTSTRING: return Text::In;
      case CB_GETLBTEXT: return Text::ItemText;
      case CB_GETLBTEXTLEN: return Text::ItemLength;
    }
  }
  return Text::None;
}

UINT ItemLengthMessage(UINT message) { return message == LB_GETTEXT ? UINT(LB_GETTEXTLEN) : UINT(CB_GETLBTEXTLEN); }
UINT ItemTextMessage(UINT message) { return message == LB_GETTEXTLEN ? UINT(LB_GETTEXT) : UINT(CB_GETLBTEXT); }

// Null counts as no pointer too, so a null text reaches the procedure unchanged.
bool IsPointerText(LPARAM lParam) { return !IS_INTRESOURCE(lParam); }

// A window's or an item's text as the procedure answers it, in the procedure's own
// character set; `ok` is false when the item does not exist.
template <class String>
String TextFrom(WNDPROC proc, HWND window) {
  // The length is asked first to size the buffer, with one unit more for the terminator; the text
  // is then cut to the count the procedure reports as copied.
  LRESULT units = proc(window, WM_GETTEXTLENGTH, 0, 0);
  if (units <= 0) return {};
  String text(size_t(units) + 1, 0);
  LRESULT got = proc(window, WM_GETTEXT, WPARAM(units + 1), LPARAM(text.data()));
  text.resize(size_t(got < 0 ? 0 : got));
  return text;
}

// An empty item and a missing one both give an empty string, and ok tells them apart: length 0
// leaves it true, a negative length or a negative copy result makes it false.
template <class String>
String ItemFrom(WNDPROC proc, HWND window, UINT lengthMessage, UINT textMessage, WPARAM index, bool* ok) {
  LRESULT units = proc(window, lengthMessage, index, 0);
  *ok = units >= 0;
  if (units <= 0) return {};
  String text(size_t(units) + 1, 0);
  LRESULT got = proc(window, textMessage, index, LPARAM(text.data()));
  *ok = got >= 0;
  text.resize(size_t(got < 0 ? 0 : got));
  return text;
}

// ---- an ANSI sender, a Unicode procedure ----

LRESULT AnsiToWide(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam, Text kind) {
  switch (kind) {
    case Text::In: {
      if (!IsPointerText(lParam)) return proc(window, message, wParam, lParam);
      // The converted copy lives until the procedure returns and is then freed, so the pointer is
      // good for this call alone.
      std::u16string wide = Widen(reinterpret_cast<LPCSTR>(lParam));
      return proc(window, message, wParam, LPARAM(wide.c_str()));
    }
    case Text::Create: {
      auto* a = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (!a) return proc(window, message, wParam, lParam);
      CREATESTRUCTW w;
      // The two record types differ only in the character type of their text pointers, so the
      // record is copied whole and just the pointers to real text are replaced; null and atom
      // values stay.
      memcpy(&w, a, sizeof w);
      std::u16string name = IsPointerText(LPARAM(a->lpszName)) ? Widen(a->lpszName) : std::u16string();
      std::u16string cls = IsPointerText(LPARAM(a->lpszClass)) ? Widen(a->lpszClass) : std::u16string();
      if (IsPointerText(LPARAM(a->lpszName))) w.lpszName = name.c_str();
      if (IsPointerText(LPARAM(a->lpszClass))) w.lpszClass = cls.c_str();
      return proc(window, message, wParam, LPARAM(&w));
    }
    case Text::GetText: {
      if (!lParam || wParam == 0) return 0;
      // The full text is fetched before cutting, because wParam counts ANSI bytes. With wParam 4
      // and a one-byte character followed by two double-byte ones, CopyAnsi keeps 1 + 2 = 3 bytes
      // plus the terminator and returns 3.
      std::u16string text = TextFrom<std::u16string>(proc, window);
      return CopyAnsi(text, reinterpret_cast<LPSTR>(lParam), int(wParam));
    }
    // The procedure's own count would be in UTF-16 units: two double-byte characters are 2 units
    // but 4 bytes.
    case Text::GetLength: return LRESULT(Narrow(TextFrom<std::u16string>(proc, window)).size());
    case Text::ItemText: {
      bool ok = false;
      std::u16string text = ItemFrom<std::u16string>(proc, window, ItemLengthMessage(message), message, wParam, &ok);
      if (!ok) return LB_ERR;
      if (!lParam) return LB_ERR;
      std::string bytes = Narrow(text);
      // The message has no size parameter, so text and terminator are copied whole; the buffer
      // needs the ItemLength answer plus one byte.
      memcpy(reinterpret_cast<char*>(lParam), bytes.c_str(), bytes.size() + 1);
      return LRESULT(bytes.size());
    }
    case Text::ItemLength: {
      bool ok = false;
      std::u16string text = ItemFrom<std::u16string>(proc, window, message, ItemTextMessage(message), wParam, &ok);
      return ok ? LRESULT(Narrow(text).size()) : LB_ERR;
    }
    case Text::GetLine: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer) return 0;
      WORD size;
      // On entry the buffer's first WORD holds its capacity. It is copied out because a char
      // buffer need not be aligned.
      memcpy(&size, buffer, 2);
      std::u16string wide(size_t(size) + 2, u'\0');
      wide[0] = size;
      LRESULT got = proc(window, message, wParam, LPARAM(wide.data()));
      std::string bytes = Narrow(std::u16string_view(wide.data(), size_t(got < 0 ? 0 : got)));
      size_t n = bytes.size() < size ? bytes.size() : size;
      memcpy(buffer, bytes.data(), n);
      return LRESULT(n);
    }
    case Text::Char: {
      Window* w = FindQuiet(window);
      char bytes[2] = {char(wParam & 0xFF), 0};
      size_t n = 1;
      // The byte completes the character begun by the previous message. In code page 932, 0x82 is
      // held back and 0xA0 then makes one call with U+3042.
      if (w && w->pendingLeadByte) {
        bytes[1] = bytes[0];
        bytes[0] = char(w->pendingLeadByte);
        w->pendingLeadByte = 0;
        n = 2;
      } else {
        std::u16string single;
        // A byte that does not decode alone is kept as a lead byte and the procedure is not called
        // yet. Without a window record there is nowhere to keep it, so it goes on to Widen, which
        // turns it into '?'.
        if (!DecodeCodePage(ActiveCodePage(), std::string_view(bytes, 1), single) && w) {
          w->pendingLeadByte = BYTE(bytes[0]);
          return 0;
        }
      }
      std::u16string wide = Widen(bytes, n);
      LRESULT result = 0;
      for (char16_t c : wide) result = proc(window, message, c, lParam);
      return result;
    }
    case Text::None: break;
  }
  return proc(window, message, wParam, lParam);
}

// ---- a Unicode sender, an ANSI procedure ----

LRESULT WideToAnsi(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam, Text kind) {
  switch (kind) {
    case Text::In: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // Also lets through text that begins with 0xFFFF, which marks an ordinal and would be
      // spoiled by conversion.
      if (IsOrdinalText(text)) return proc(window, message, wParam, lParam);
      std::string bytes = Narrow(WideFrom(text));
      return proc(window, message, wParam, LPARAM(bytes.c_str()));
    }
    case Text::Create: {
      auto* w = reinterpret_cast<CREATESTRUCTW*>(lParam);
      if (!w) return proc(window, message, wParam, lParam);
      CREATESTRUCTA a;
      memcpy(&a, w, sizeof a);
      std::string name = IsOrdinalText(w->lpszName) ? std::string() : Narrow(WideFrom(w->lpszName));
      std::string cls = IsOrdinalText(w->lpszClass) ? std::string() : Narrow(WideFrom(w->lpszClass));
      if (!IsOrdinalText(w->lpszName)) a.lpszName = name.c_str();
      if (!IsOrdinalText(w->lpszClass)) a.lpszClass = cls.c_str();
      return proc(window, message, wParam, LPARAM(&a));
    }
    case Text::GetText: {
      if (!lParam || wParam == 0) return 0;
      std::string ansi = TextFrom<std::string>(proc, window);
      std::u16string wide = Widen(ansi.data(), ansi.size());
      return CopyWide(wide, reinterpret_cast<LPWSTR>(lParam), int(wParam));
    }
    case Text::GetLength: {
      std::string text = TextFrom<std::string>(proc, window);
      // Fewer units than bytes can result, so the ANSI length cannot be passed on as it is.
      return LRESULT(Widen(text.data(), text.size()).size());
    }
    case Text::ItemText: {
      bool ok = false;
      std::string text = ItemFrom<std::string>(proc, window, ItemLengthMessage(message), message, wParam, &ok);
      if (!ok || !lParam) return LB_ERR;
      std::u16string wide = Widen(text.data(), text.size());
      memcpy(reinterpret_cast<WCHAR*>(lParam), wide.c_str(), (wide.size() + 1) * 2);
      return LRESULT(wide.size());
    }
    case Text::ItemLength: {
      bool ok = false;
      std::string text = ItemFrom<std::string>(proc, window, message, ItemTextMessage(message), wParam, &ok);
      return ok ? LRESULT(Widen(text.data(), text.size()).size()) : LB_ERR;
    }
    case Text::GetLine: {
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      if (!buffer) return 0;
      WORD size = buffer[0];
      std::string bytes(size_t(size) * 2 + 2, '\0');
      // A character may take two bytes, so the procedure is offered twice the room: 40 units
      // become 80 bytes. The capacity field is a WORD, so 40000 units are offered as 65535 bytes,
      // not 80000 wrapped round.
      WORD byteSize = WORD(size * 2 > 0xFFFF ? 0xFFFF : size * 2);
      memcpy(bytes.data(), &byteSize, 2);
      LRESULT got = proc(window, message, wParam, LPARAM(bytes.data()));
      std::u16string wide = Widen(bytes.data(), size_t(got < 0 ? 0 : got));
      size_t n = wide.size() < size ? wide.size() : size;
      memcpy(buffer, wide.data(), n * 2);
      return LRESULT(n);
    }
    case Text::Char: {
      char16_t c = char16_t(wParam);
      std::string bytes = Narrow(std::u16string_view(&c, 1));
      LRESULT result = 0;
      // One call per byte, the counterpart of the lead-byte handling in AnsiToWide. The BYTE cast
      // keeps 0x82 from being sign-extended in wParam.
      for (char b : bytes) result = proc(window, message, WPARAM(BYTE(b)), lParam);
      return result;
    }
    case Text::None: break;
  }
  return proc(window, message, wParam, lParam);
}

}  // namespace

// A null procedure answers 0. Messages without text pass through with their parameters untouched
// even when the character sets differ.
LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 bool senderUnicode) {
  if (!proc) return 0;
  if (procUnicode == senderUnicode) return proc(window, message, wParam, lParam);
  Text kind = Classify(window, message);
  if (kind == Text::None) return proc(window, message, wParam, lParam);
  return senderUnicode ? WideToAnsi(proc, window, message, wParam, lParam, kind)
                       : AnsiToWide(proc, window, message, wParam, lParam, kind);
}

}  // namespace standin::wnd
