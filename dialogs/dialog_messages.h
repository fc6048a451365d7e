// What the library's pages and dialogs show besides their controls: the warning box of a
// refused value, the context help of their controls and pictures at hidden frames.
#pragma once

#include <win/base.h>
#include <win/window.h>

inline constexpr UINT kWarningCaptionString = 6137;
inline constexpr UINT kNumberRangeString = 6142;

// Fills `out` (`size` characters, at least 1) from a language-library format: a format
// whose one directive is a single %s takes `argument` (cut to fit); any other format is
// shown as it stands, so a translated text can never read past its argument.
void FormatWarningText(const WCHAR* format, const WCHAR* argument, WCHAR* out, size_t size);

// The warning box of a refused value: caption string 6137, text string `textId` with
// `argument` for its %s, the warning icon, owned by `owner`.
void ShowWarningBox(HWND owner, UINT textId, const WCHAR* argument);

// The text of a dialog's label without its "&" characters, within `size` characters.
void LabelWithoutMnemonics(HWND dialog, int labelId, WCHAR* out, int size);

// WM_HELP and WM_CONTEXTMENU: the help file's pop-up for the control, with the dialog's
// table of {control id, help context id} pairs ended by {0, 0}. True when it was one of
// the two messages.
bool ShowContextHelp(UINT message, WPARAM wParam, LPARAM lParam, const WCHAR* helpFile, const DWORD* table);

// Draws the language library's bitmap `pictureId` (pure green transparent, turned by 180
// degrees when `turn` is set) at the top-left corner of the dialog's frame `frameId`;
// nothing when the frame or the bitmap is missing.
void DrawFramePicture(HWND dialog, HDC dc, int frameId, WORD pictureId, bool turn);
