// WinHelpA/W: the machine shows no help; each call is recorded with its file, command and
// data, and for the context-help commands the table of {control id, help id} pairs up to
// its {0, 0} end (read at most 1024 pairs far).
#include "window_private.h"

#include <standin/system.h>
#include <standin/window.h>
#include <win/help.h>

#include <mutex>

namespace {

std::mutex g_mutex;
std::vector<standin::HelpCall> g_calls;

BOOL Record(HWND window, std::string file, UINT command, ULONG_PTR data) {
  standin::HelpCall call{window, std::move(file), command, data, {}};
  if ((command == HELP_WM_HELP || command == HELP_CONTEXTMENU) && data) {
    const DWORD* pairs = reinterpret_cast<const DWORD*>(data);
    for (int i = 0; i < 1024 && (pairs[0] || pairs[1]); ++i, pairs += 2) call.ids.emplace_back(pairs[0], pairs[1]);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.push_back(std::move(call));
  return TRUE;
}

}  // namespace

namespace standin {

std::vector<HelpCall> RecordedHelpCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_calls;
}

void ClearHelpCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.clear();
}

}  // namespace standin

extern "C" {

BOOL WINAPI WinHelpW(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data) {
  return Record(window, helpFile ? standin::WideToUtf8(standin::WideFrom(helpFile)) : std::string(), command, data);
}

BOOL WINAPI WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  return Record(window, helpFile ? standin::WideToUtf8(standin::wnd::Widen(helpFile)) : std::string(), command, data);
}

}  // extern "C"
