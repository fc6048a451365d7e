// The help system's entry. The machine shows no help: each call is recorded
// (standin/window.h) and succeeds.
#pragma once

#include <win/window.h>

enum : UINT {
  HELP_CONTEXT = 0x0001,
  HELP_QUIT = 0x0002,
  HELP_INDEX = 0x0003,
  HELP_CONTENTS = 0x0003,
  HELP_HELPONHELP = 0x0004,
  HELP_SETINDEX = 0x0005,
  HELP_CONTEXTPOPUP = 0x0008,
  HELP_FORCEFILE = 0x0009,
  HELP_CONTEXTMENU = 0x000A,
  HELP_FINDER = 0x000B,
  HELP_WM_HELP = 0x000C,
  HELP_SETPOPUP_POS = 0x000D,
  HELP_KEY = 0x0101,
  HELP_COMMAND = 0x0102,
  HELP_PARTIALKEY = 0x0105,
};

extern "C" {
ZB_API BOOL WINAPI WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);
ZB_API BOOL WINAPI WinHelpW(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data);
}
