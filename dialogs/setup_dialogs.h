// The dialogs the Setup page opens, modal, owned by the sheet frame, with the page's
// SheetState as parameter: the disk (held job) options and the two option dialogs. Each
// changes the working settings in place and ends with 1 (OK) or 2 (Cancel).
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/window.h>

inline constexpr WORD kDiskOptionsTemplate = 5035;
inline constexpr WORD kDiskOptionsTemplateAlt = 5058;  // modelWord27 bit 7
inline constexpr WORD kOptionsTemplate = 5047;
inline constexpr WORD kMoreOptionsTemplate = 5048;

ZB_EXPORT INT_PTR CALLBACK DiskOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OptionsSubDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Sets the status-program switch 6590 and the start button 6422 of `dialog` (the
// option dialog, or the Setup page on a refresh, which lacks them).
void ShowStatusProgramSwitch(HWND dialog, SheetState* sheet);
// Sets the account-tracking check box 6692 from setting 95.
void ShowAccountTracking(HWND dialog, const SheetState* sheet);

// Whether `text` is of `kind`: 64 and 66 digits only, 65 letters and digits only (the
// empty text passes these three), 67 a character other than a blank after the leading
// blanks; any other kind accepts every text.
bool CheckTextKind(const char* text, int kind);
