// Synchronisation and security descriptors of the user-mode kernel: named and unnamed
// mutexes (owned by a thread, recursive, abandoned when the owner ends), critical
// sections, and the security records that CreateMutex accepts.
#pragma once

#include <win/base.h>

#pragma pack(push, 4)

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
static_assert(sizeof(SECURITY_ATTRIBUTES) == 12);
typedef SECURITY_ATTRIBUTES* PSECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct ACL;
typedef ACL* PACL;

// The absolute form of a security descriptor.
struct SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  WORD Control;
  PVOID Owner;
  PVOID Group;
  PACL Sacl;
  PACL Dacl;
};
static_assert(sizeof(SECURITY_DESCRIPTOR) == 20);
typedef PVOID PSECURITY_DESCRIPTOR;

struct CRITICAL_SECTION {
  PVOID DebugInfo;  // the stand-in keeps its lock here
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
};
static_assert(sizeof(CRITICAL_SECTION) == 24);
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

#pragma pack(pop)

#define SECURITY_DESCRIPTOR_REVISION 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH 20
#define SE_DACL_PRESENT 0x0004

#define SYNCHRONIZE 0x00100000
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x001F0001

#define ERROR_NOT_OWNER 288

extern "C" {
ZB_API BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
ZB_API BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl,
                                             BOOL defaulted);

// A named mutex is one object for every process of the machine. When the name already
// exists the handle opens it, last error ERROR_ALREADY_EXISTS, and `initialOwner` is
// ignored; otherwise last error is 0.
ZB_API HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
ZB_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// Null with ERROR_FILE_NOT_FOUND when no process has the name open.
ZB_API HANDLE WINAPI OpenMutexA(DWORD access, BOOL inheritHandle, LPCSTR name);
ZB_API HANDLE WINAPI OpenMutexW(DWORD access, BOOL inheritHandle, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
ZB_API BOOL WINAPI ReleaseMutex(HANDLE mutex);

ZB_API DWORD WINAPI GetCurrentThreadId();
ZB_API DWORD WINAPI GetCurrentProcessId();

ZB_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
ZB_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
ZB_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
ZB_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
ZB_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);
}
