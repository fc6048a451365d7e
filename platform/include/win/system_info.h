// Information about the machine and its session: the computer name and the logon name.
#pragma once

#include <win/base.h>

#define MAX_COMPUTERNAME_LENGTH 15
#define ERROR_BUFFER_OVERFLOW 111

extern "C" {
// The machine's NetBIOS name, from the registry value ComputerName under
// HKLM\SYSTEM\CurrentControlSet\Control\ComputerName\ComputerName ("ZBHOST" when the
// machine has none). `size` holds the buffer's size in characters; on success it gets
// the name's length, and a buffer too small gives ERROR_BUFFER_OVERFLOW with the size
// needed, terminator included.
ZB_API BOOL WINAPI GetComputerNameA(LPSTR buffer, LPDWORD size);
// The logon name of the session's user (standin::SetLogonUserName; "ZBUSER" by default).
// `size` holds the buffer's size in characters; on success it gets the name's length
// with its terminator, and a buffer too small gives ERROR_INSUFFICIENT_BUFFER with the
// size needed.
ZB_API BOOL WINAPI GetUserNameA(LPSTR buffer, LPDWORD size);
ZB_API BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size);
}
