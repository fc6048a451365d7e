// The dialogs the library shows while a job prints: the account prompt, which the
// interface library calls in the printing process, and the manual-duplex instructions,
// shown in process or by the system's DLL runner in a process of their own.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/window.h>

// Asks for the job's account number (template 5046) and copies the accepted one into the
// sheet's account field: 0 when the user cancelled, else 1.
ZB_EXPORT int WINAPI fnGetAcctTrack(HWND owner, DWORD, DWORD, SheetState* sheet);
ZB_EXPORT INT_PTR CALLBACK fnAcctTrackDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The manual-duplex instructions, with the DLL runner's arguments: the command line holds
// the instruction kind (1 to 3) and the path of the resource library whose frame tables
// and pictures animate them. The A form converts the line from the ANSI code page.
ZB_EXPORT void WINAPI showManualDuplexDlgW(HWND owner, HINSTANCE instance, LPCWSTR commandLine, int show);
ZB_EXPORT void WINAPI showManualDuplexDlgA(HWND owner, HINSTANCE instance, LPCSTR commandLine, int show);
ZB_EXPORT INT_PTR CALLBACK ManualDuplexDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The size of a resource of the module (0 when it has none); its bytes are copied when
// `buffer` holds at least that many, else the last error is ERROR_INSUFFICIENT_BUFFER.
ZB_EXPORT DWORD WINAPI CopyModuleResource(HMODULE module, WORD type, WORD name, void* buffer, DWORD size);
