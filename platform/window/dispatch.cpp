// Sending: a sent message calls the window's procedure at once, re-entrantly, with its
// texts converted between the sender's character set and the procedure's. The window's
// record stays alive for the call even when the procedure destroys the window. Code of a
// freed module is never called: such a window gets the default window procedure.
#include "window_private.h"

#include <standin/system.h>

#include <map>
#include <mutex>

namespace standin::wnd {

namespace {

struct ProcCharsets {
  std::mutex mutex;
  std::map<WNDPROC, bool> unicode;
};

ProcCharsets& Charsets() {
  static auto* c = new ProcCharsets;
  return *c;
}

}  // namespace

bool ProcUnicode(WNDPROC proc, bool fallback) {
  ProcCharsets& c = Charsets();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.unicode.find(proc);
  return it == c.unicode.end() ? fallback : it->second;
}

void NoteProc(WNDPROC proc, bool unicode) {
  if (!proc) return;
  ProcCharsets& c = Charsets();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.unicode[proc] = unicode;
}

LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  auto hold = Hold(w);
  if (!hold) return 0;
  ThreadState& t = Thread();
  ++t.sendDepth;
  LRESULT result;
  if (!w->deadCode && w->proc && IsDeadCode(reinterpret_cast<const void*>(w->proc))) {
    w->deadCode = true;
    RecordFault(Describe(w) + ": its window procedure lies in a freed module and is not called");
  }
  if (w->deadCode || !w->proc)
    result = CallProc(DefWindowProcW, true, w->handle, message, wParam, lParam, unicode);
  else
    result = CallProc(w->proc, w->unicode, w->handle, message, wParam, lParam, unicode);
  --t.sendDepth;
  return result;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  Window* w = Find(window);
  return w ? Send(w, message, wParam, lParam, unicode) : 0;
}

void NotifyParent(Window* control, WORD code) {
  if (!control->parent) return;
  Send(control->parent, WM_COMMAND, MAKEWPARAM(WORD(control->id), code), LPARAM(control->handle));
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

namespace {

LRESULT CallWindowProcOf(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (!proc) return 0;
  if (IsDeadCode(reinterpret_cast<const void*>(proc))) {
    RecordFault("a window procedure of a freed module was to be called; the default procedure answered");
    return CallProc(DefWindowProcW, true, window, message, wParam, lParam, unicode);
  }
  return CallProc(proc, ProcUnicode(proc, unicode), window, message, wParam, lParam, unicode);
}

}  // namespace

extern "C" {

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(window, message, wParam, lParam, true);
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(window, message, wParam, lParam, false);
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcOf(proc, window, message, wParam, lParam, true);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcOf(proc, window, message, wParam, lParam, false);
}

// Every window of a process is sent to from its own thread: no message comes from another.
BOOL WINAPI InSendMessage() { return FALSE; }

}  // extern "C"
