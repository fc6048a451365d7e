// RunProcess: CreateProcessW, and the wait that keeps this thread's windows answering.
#include <ui/front/events/run_process.h>

#include <win/handles.h>
#include <win/messages.h>
#include <win/process.h>

#include <vector>

namespace {
constexpr DWORD kPumpInterval = 50;  // ms between two looks at the message queue

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
}  // namespace

BOOL RunProcess(LPCWSTR application, LPCWSTR commandLine, LPCWSTR folder, WORD show, DWORD creationFlags, BOOL wait) {
  if (!application || !commandLine) return FALSE;
  // CreateProcessW may write into the line, so it gets a copy.
  std::vector<WCHAR> line;
  for (const WCHAR* p = commandLine; *p; ++p) line.push_back(*p);
  line.push_back(0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, creationFlags, nullptr, folder, &startup,
                      &process))
    return FALSE;
  CloseHandle(process.hThread);
  // The process's end, not its exit code, ends the wait: a program may exit with 259.
  if (wait)
    while (WaitForSingleObject(process.hProcess, kPumpInterval) == WAIT_TIMEOUT) PumpMessages();
  CloseHandle(process.hProcess);
  return TRUE;
}
