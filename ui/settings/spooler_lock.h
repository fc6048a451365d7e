// Serialized spooler access: each wrapped spooler call holds a named mutex of the machine
// (one per function and level, shared by every process and by the dialog library's own
// build), so that the driver's code makes at most one such call of a kind at a time.
// Each takes and returns exactly what the spooler function does.
#pragma once

#include <win/spooler.h>
#include <win/sync.h>

// Spooler functions that have a mutex of their own.
enum class SpoolerFunction { GetPrinter, SetPrinter, GetPrinterDriver, GetPrinterData, SetPrinterData };

// How long a wrapped call waits for its mutex before it goes on without it.
inline constexpr DWORD kSpoolerMutexWait = 200;

// Writes the mutex name of a function ("ZemGetPrinterMutex_2", "ZemGetPrinterDataMutex")
// into `name` (at least 64 characters); the level is used by the functions that take one.
void FormatSpoolerMutexName(char* name, size_t size, SpoolerFunction function, DWORD level);

// The security attributes of the mutexes: inheritable, with a descriptor that lets every
// account open, wait on and release them. One descriptor per process.
SECURITY_ATTRIBUTES* GetSpoolerMutexAttributes();

BOOL LockedGetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL LockedGetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL LockedSetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
BOOL LockedGetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                             LPDWORD needed);
BOOL LockedGetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                             LPDWORD needed);
DWORD LockedGetPrinterDataA(HANDLE printer, LPCSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);
DWORD LockedGetPrinterDataW(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);
DWORD LockedSetPrinterDataA(HANDLE printer, LPCSTR name, DWORD type, const BYTE* data, DWORD size);
DWORD LockedSetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size);

// The entry points of the callers. The retry count is one: each makes its call once.
BOOL RetryGetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL RetrySetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
DWORD RetryGetPrinterDataW(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);
DWORD ForwardSetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size);
BOOL ForwardGetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                              LPDWORD needed);
