// The helpers over a dialog's items: finding them by id among the dialog's children,
// their texts and numbers, and the check state of buttons.
#include "dialog_private.h"

#include <standin/system.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace standin::wnd {

namespace {

// Reads a number as the dialog manager does: blanks before and after it, a sign when
// signed, and nothing else; false when it is empty, has other characters or does not fit.
bool ParseNumber(std::u16string_view text, bool isSigned, UINT* value) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    // The sign alone decides, so even "-0" is refused for an unsigned number.
    if (negative && !isSigned) return false;
    ++i;
  }
  // The start of the digits is kept so that blanks or a sign alone can be told from a number.
  size_t digits = i;
  uint64_t v = 0;
  while (i < n && text[i] >= u'0' && text[i] <= u'9') {
    v = v * 10 + uint64_t(text[i] - u'0');
    // Stopping above 2^32 keeps the 64-bit value from overflowing on long input. Exactly
    // 4294967296 still passes here and is refused by the range checks below.
    if (v > 0x100000000ull) return false;
    ++i;
  }
  if (i == digits) return false;
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i != n) return false;
  if (isSigned) {
    // A negative number may be one larger in magnitude: "-2147483648" fits, "2147483648" does not.
    if (negative ? v > uint64_t(INT_MAX) + 1 : v > uint64_t(INT_MAX)) return false;
    *value = negative ? UINT(-int64_t(v)) : UINT(v);
  } else {
    if (v > UINT_MAX) return false;
    *value = UINT(v);
  }
  return true;
}

}  // namespace

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  // Just the direct children are searched, and the first of several with the same id wins.
  for (Window* c : d->children)
    if (int(c->id) == id) return c->handle;
  SetLastErrorValue(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND window) {
  Window* w = Find(window);
  // Other windows have no id to report, so they give 0.
  if (!w || !(w->style & WS_CHILD)) return 0;
  return int(w->id);
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  // A missing item gives 0, which looks the same as a message that returned 0; the last error
  // tells more.
  return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item && SetWindowTextW(item, text);
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item && SetWindowTextA(item, text);
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  // Emptied first, so that a missing item leaves an empty text and not the buffer's old content.
  if (buffer && size > 0) buffer[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  return item ? UINT(GetWindowTextW(item, buffer, size)) : 0;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  return item ? UINT(GetWindowTextA(item, buffer, size)) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The longest result, "-2147483648", takes 11 characters and the null. The value 0xFFFFFFFF
  // becomes "-1" when signed and "4294967295" when not.
  char text[16];
  snprintf(text, sizeof text, isSigned ? "%d" : "%u", isSigned ? int(value) : value);
  std::u16string wide(text, text + strlen(text));
  return SetDlgItemTextW(dialog, id, wide.c_str());
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Cleared before anything can fail, since the 0 returned on failure is also a valid number.
  if (translated) *translated = FALSE;
  HWND item = GetDlgItem(dialog, id);
  if (!item) return 0;
  int length = GetWindowTextLengthW(item);
  // One more unit makes room for the terminating null; the text is then cut to what was really
  // copied, so the null is not parsed.
  std::u16string text(size_t(length) + 1, u'\0');
  int got = GetWindowTextW(item, text.data(), length + 1);
  text.resize(size_t(got));
  UINT value = 0;
  if (!ParseNumber(text, isSigned, &value)) return 0;
  if (translated) *translated = TRUE;
  return value;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  // The result says that the item exists, not that it understood the message.
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? UINT(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  Window* d = Find(dialog);
  if (!d) return FALSE;
  // The handles are gathered first because a BM_SETCHECK handler may change the list of children;
  // each is looked up again before its turn.
  std::vector<HWND> buttons;
  for (Window* c : d->children)
    if (int(c->id) >= first && int(c->id) <= last) buttons.push_back(c->handle);
  // With first 10, last 12 and check 11, buttons 10 and 12 are cleared and 11 is checked. A check
  // outside the range clears them all.
  for (HWND b : buttons)
    if (Window* c = FindQuiet(b)) SendMessageW(b, BM_SETCHECK, int(c->id) == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

}  // extern "C"
