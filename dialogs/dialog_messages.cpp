/*
 * Builds warning texts, label texts, help pop-ups and frame pictures for the dialogs. Texts and
 * bitmaps are loaded from the language library at each call, and no state is kept between calls. A
 * warning goes from the string table through FormatWarningText, which inserts the argument itself
 * instead of handing a translated format to a printf routine. The routines that fill a caller's
 * buffer stay within the size given and end the text with a zero.
 */
#include <dialogs/dialog_messages.h>

#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <win/images.h>
#include <win/help.h>
#include <win/kernel.h>
#include <win/messagebox.h>
#include <win/dialog.h>
#include <win/messages.h>

namespace {

constexpr int kCaptionLength = 32;
constexpr int kTextLength = 148;
constexpr int kArgumentLength = 48;

size_t Length(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The position of the format's one %s, or -1 when it has none, another directive or more.
long SingleStringDirective(const WCHAR* format) {
  // "Value %s" gives 6. "%d", "%%" or a second "%s" gives -1, and the text is then shown
  // literally.
  long found = -1;
  for (size_t i = 0; format[i]; ++i) {
    if (format[i] != u'%') continue;
    if (format[i + 1] != u's' || found >= 0) return -1;
    found = long(i);
    ++i;
  }
  return found;
}

}  // namespace

void FormatWarningText(const WCHAR* format, const WCHAR* argument, WCHAR* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = 0;
  auto put = [&](const WCHAR* s, size_t count) {
    // The test on n + 1 keeps one place free for the closing zero; what does not fit is dropped.
    for (size_t i = 0; i < count && n + 1 < size; ++i) out[n++] = s[i];
  };
  if (!format) format = u"";
  long at = SingleStringDirective(format);
  if (at < 0) {
    put(format, Length(format));
  } else {
    put(format, size_t(at));
    if (argument) put(argument, Length(argument));
    put(format + at + 2, Length(format + at + 2));
  }
  out[n] = 0;
}

void ShowWarningBox(HWND owner, UINT textId, const WCHAR* argument) {
  WCHAR caption[kCaptionLength + 1] = {};
  WCHAR format[kTextLength + 1] = {};
  WCHAR text[kTextLength + kArgumentLength + 1];
  LoadStringW(LanguageLibrary(), kWarningCaptionString, caption, kCaptionLength + 1);
  LoadStringW(LanguageLibrary(), textId, format, kTextLength + 1);
  FormatWarningText(format, argument, text, sizeof text / sizeof *text);
  MessageBoxW(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void LabelWithoutMnemonics(HWND dialog, int labelId, WCHAR* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (GetDlgItemTextW(dialog, labelId, out, size) <= 0) return;
  int to = 0;
  // The text is compacted in place: `to` never passes `from`, so "&Copies" becomes "Copies"
  // without a second buffer.
  for (int from = 0; out[from]; ++from)
    if (out[from] != u'&') out[to++] = out[from];
  out[to] = 0;
}

bool ShowContextHelp(UINT message, WPARAM wParam, LPARAM lParam, const WCHAR* helpFile, const DWORD* table) {
  if (message == WM_HELP) {
    auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    // Help asked for something other than a window opens no pop-up, but the message still counts
    // as handled.
    if (info && info->iContextType == HELPINFO_WINDOW)
      WinHelpW(static_cast<HWND>(info->hItemHandle), helpFile, HELP_WM_HELP, ULONG_PTR(table));
    return true;
  }
  if (message == WM_CONTEXTMENU) {
    WinHelpW(reinterpret_cast<HWND>(wParam), helpFile, HELP_CONTEXTMENU, ULONG_PTR(table));
    return true;
  }
  return false;
}

void DrawFramePicture(HWND dialog, HDC dc, int frameId, WORD pictureId, bool turn) {
  HWND frame = GetDlgItem(dialog, frameId);
  if (!frame) return;
  HBITMAP bitmap = LoadBitmapW(LanguageLibrary(), MAKEINTRESOURCEW(pictureId));
  if (!bitmap) return;
  RECT r;
  GetWindowRect(frame, &r);
  // The frame's rectangle comes in screen coordinates, while the picture is drawn in the dialog's.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  DrawTransparentBitmap(dc, bitmap, r.left, r.top, turn ? TRUE : FALSE);
  DeleteObject(bitmap);
}
