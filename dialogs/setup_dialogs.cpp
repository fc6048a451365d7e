// The disk-options and option dialogs of the Setup page. Until they are built they end
// at once as cancelled, and the status-program controls are left as they are.
#include <dialogs/setup_dialogs.h>

#include <win/dialog.h>
#include <win/messages.h>

ZB_EXPORT INT_PTR CALLBACK DiskOptionsDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) EndDialog(dialog, 2);
  return message == WM_INITDIALOG;
}

INT_PTR CALLBACK OptionsSubDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) EndDialog(dialog, 2);
  return message == WM_INITDIALOG;
}

void ShowStatusProgramSwitch(HWND, SheetState*) {}
void ShowAccountTracking(HWND, const SheetState*) {}
bool CheckTextKind(const char*, int) { return true; }
