// User-mode kernel services: last error, modules and their resources, system folders
// and code-page conversion. Other user-mode areas have headers of their own (files,
// memory, synchronisation, registry, spooler, user interface).
#pragma once

#include <win/base.h>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define RT_STRING_TYPE 6
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define ERROR_DLL_INIT_FAILED 1114
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002

// A module's entry: ELF has no image entry of its own, so a module that wants one
// exports it under this name. It is called with DLL_PROCESS_ATTACH when the module is
// first loaded (FALSE fails the load, and the entry is then called to detach) and with
// DLL_PROCESS_DETACH at the last FreeLibrary.
#define ZB_MODULE_ENTRY_NAME "DllInitialize"
typedef BOOL(WINAPI* PFN_ModuleEntry)(HMODULE module, DWORD reason, LPVOID reserved);

extern "C" {
ZB_API DWORD WINAPI GetLastError();
ZB_API void WINAPI SetLastError(DWORD code);

// Modules. A module handle is the loader's handle of the module's file; modules are
// found by Windows path (mapped into the system root) or, for a bare name, in the
// folder of the calling program, the system folder and the Windows folder. Loads are
// counted: the module's entry runs at the first load and after the last free.
ZB_API HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
ZB_API HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
// With LOAD_LIBRARY_AS_DATAFILE the file is only checked to be a module image and
// mapped as data: no entry runs, GetModuleHandle does not find it, and the handle (its
// low bit set) is good for FreeLibrary and for reading its resources. Without the flag, LoadLibraryA; `file`
// must be null.
ZB_API HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags);
ZB_API BOOL WINAPI FreeLibrary(HMODULE module);
ZB_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
ZB_API HMODULE WINAPI GetModuleHandleA(LPCSTR name);
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS `name` is an address inside the module
// wanted (a module finds its own handle so); UNCHANGED_REFCOUNT leaves the module's
// load count as it is.
ZB_API BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);
ZB_API DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
ZB_API DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// Resources of a module, by numeric type and id.
ZB_API HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
ZB_API HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
ZB_API HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
ZB_API LPVOID WINAPI LockResource(HGLOBAL resource);
ZB_API DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
ZB_API BOOL WINAPI FreeResource(HGLOBAL resource);
ZB_API int WINAPI LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);
ZB_API int WINAPI LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);

ZB_API UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
ZB_API UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size);
ZB_API UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size);
ZB_API UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size);

// a × b / c with a 64-bit product, rounded to the nearest integer (halves away from
// zero); -1 when c is 0 or the result does not fit in 32 bits.
ZB_API int WINAPI MulDiv(int a, int b, int c);

ZB_API UINT WINAPI GetACP();
ZB_API BOOL WINAPI IsValidCodePage(UINT codePage);
ZB_API int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outSize);
ZB_API int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outSize,
                                      LPCSTR defaultChar, BOOL* usedDefault);

// The pseudo-handle of the calling process (it needs no closing).
ZB_API HANDLE WINAPI GetCurrentProcess();
// Whether the process runs under 32-bit emulation on a 64-bit system: TRUE on a machine
// whose processor architecture (PROCESSOR_ARCHITECTURE under the Session Manager's
// Environment key) is AMD64 or IA64. The kernel library "kernel32" is found by
// GetModuleHandle, so that callers can look this up by name.
ZB_API BOOL WINAPI IsWow64Process(HANDLE process, BOOL* wow64);
}
