// The locked spooler wrappers. Every call creates or opens its mutex, waits for it at
// most 200 ms, makes the spooler call, and releases and closes the mutex however the call
// ends. A wait that does not get the mutex never blocks the call: it is made without the
// lock, and the caller sees the spooler's own result and last error, so that contention
// is not mistaken for a spooler failure. An abandoned mutex (its owner ended while
// holding it) is owned by the waiter, so it is used and released like a normal one;
// leaving it owned would make every later caller wait out its time.
#include <ui/settings/spooler_lock.h>

#include <win/handles.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstdio>

namespace {

struct MutexName {
  SpoolerFunction function;
  const char* name;
  bool perLevel;
};

// One mutex per function and level; the ANSI and wide forms share it, and the names hold
// no printer name, so one mutex serves all printers.
constexpr MutexName kMutexNames[] = {
    {SpoolerFunction::GetPrinter, "GetPrinter", true},
    {SpoolerFunction::SetPrinter, "SetPrinter", true},
    {SpoolerFunction::GetPrinterDriver, "GetPrinterDriver", true},
    {SpoolerFunction::GetPrinterData, "GetPrinterData", false},
    {SpoolerFunction::SetPrinterData, "SetPrinterData", false},
};

// Holds a spooler mutex for one call.
class SpoolerMutexHold {
 public:
  SpoolerMutexHold(SpoolerFunction function, DWORD level) {
    char name[64];
    FormatSpoolerMutexName(name, sizeof name, function, level);
    mutex_ = CreateMutexA(GetSpoolerMutexAttributes(), FALSE, name);
    if (mutex_) {
      DWORD wait = WaitForSingleObject(mutex_, kSpoolerMutexWait);
      owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
  }
  ~SpoolerMutexHold() {
    // Keeps the spooler's last error for the caller.
    DWORD error = GetLastError();
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
    SetLastError(error);
  }
  SpoolerMutexHold(const SpoolerMutexHold&) = delete;
  SpoolerMutexHold& operator=(const SpoolerMutexHold&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

template <class Call>
auto Locked(SpoolerFunction function, DWORD level, Call&& call) {
  SpoolerMutexHold hold(function, level);
  return call();
}

constexpr int kSpoolerRetries = 1;

// The mutexes' security attributes, made on first use and freed when the library unloads
// (or the process ends). A present but null access list grants every account all access.
struct SpoolerMutexAttributes {
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  SpoolerMutexAttributes() {
    auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
    if (descriptor && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION))
      SetSecurityDescriptorDacl(descriptor, TRUE, nullptr, FALSE);
    attributes.lpSecurityDescriptor = descriptor;
  }
  ~SpoolerMutexAttributes() { LocalFree(attributes.lpSecurityDescriptor); }
  SpoolerMutexAttributes(const SpoolerMutexAttributes&) = delete;
  SpoolerMutexAttributes& operator=(const SpoolerMutexAttributes&) = delete;
};

}  // namespace

void FormatSpoolerMutexName(char* name, size_t size, SpoolerFunction function, DWORD level) {
  for (const MutexName& entry : kMutexNames) {
    if (entry.function != function) continue;
    if (entry.perLevel)
      snprintf(name, size, "%sZem%sMutex_%d", "", entry.name, int(level));
    else
      snprintf(name, size, "%sZem%sMutex", "", entry.name);
    return;
  }
  if (size) name[0] = 0;
}

SECURITY_ATTRIBUTES* GetSpoolerMutexAttributes() {
  static SpoolerMutexAttributes attributes;
  return &attributes.attributes;
}

BOOL LockedGetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return Locked(SpoolerFunction::GetPrinter, level,
                [&] { return GetPrinterA(printer, level, buffer, size, needed); });
}

BOOL LockedGetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return Locked(SpoolerFunction::GetPrinter, level,
                [&] { return GetPrinterW(printer, level, buffer, size, needed); });
}

BOOL LockedSetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  return Locked(SpoolerFunction::SetPrinter, level, [&] { return SetPrinterW(printer, level, info, command); });
}

BOOL LockedGetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                             LPDWORD needed) {
  return Locked(SpoolerFunction::GetPrinterDriver, level,
                [&] { return GetPrinterDriverA(printer, environment, level, buffer, size, needed); });
}

BOOL LockedGetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                             LPDWORD needed) {
  return Locked(SpoolerFunction::GetPrinterDriver, level,
                [&] { return GetPrinterDriverW(printer, environment, level, buffer, size, needed); });
}

DWORD LockedGetPrinterDataA(HANDLE printer, LPCSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  return Locked(SpoolerFunction::GetPrinterData, 0, [&] {
    return GetPrinterDataA(printer, const_cast<LPSTR>(name), type, data, size, needed);
  });
}

DWORD LockedGetPrinterDataW(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                            LPDWORD needed) {
  return Locked(SpoolerFunction::GetPrinterData, 0, [&] {
    return GetPrinterDataW(printer, const_cast<LPWSTR>(name), type, data, size, needed);
  });
}

DWORD LockedSetPrinterDataA(HANDLE printer, LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
  return Locked(SpoolerFunction::SetPrinterData, 0, [&] {
    return SetPrinterDataA(printer, const_cast<LPSTR>(name), type, const_cast<LPBYTE>(data), size);
  });
}

DWORD LockedSetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
  return Locked(SpoolerFunction::SetPrinterData, 0, [&] {
    return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, const_cast<LPBYTE>(data), size);
  });
}

BOOL RetryGetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  BOOL ok = FALSE;
  for (int attempt = 0; attempt < kSpoolerRetries; ++attempt) {
    ok = LockedGetPrinterW(printer, level, buffer, size, needed);
    if (ok || GetLastError() == ERROR_INSUFFICIENT_BUFFER) break;
  }
  return ok;
}

BOOL RetrySetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  BOOL ok = FALSE;
  for (int attempt = 0; attempt < kSpoolerRetries && !ok; ++attempt)
    ok = LockedSetPrinterW(printer, level, info, command);
  return ok;
}

DWORD RetryGetPrinterDataW(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  DWORD rc = ERROR_INVALID_FUNCTION;
  for (int attempt = 0; attempt < kSpoolerRetries; ++attempt) {
    rc = LockedGetPrinterDataW(printer, name, type, data, size, needed);
    if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) break;
  }
  return rc;
}

DWORD ForwardSetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
  return LockedSetPrinterDataW(printer, name, type, data, size);
}

BOOL ForwardGetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                              LPDWORD needed) {
  return LockedGetPrinterDriverW(printer, environment, level, buffer, size, needed);
}
