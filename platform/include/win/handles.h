// Generic handle services of the user-mode kernel.
#pragma once

#include <win/base.h>

extern "C" {
ZB_API BOOL WINAPI CloseHandle(HANDLE handle);
ZB_API DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
ZB_API DWORD WINAPI GetTickCount();
ZB_API void WINAPI Sleep(DWORD milliseconds);
}
