// Timers on the virtual clock. A timer is due when the clock has reached the time it was
// set plus its elapse; its WM_TIMER is made when the queue is asked for one, once however
// far the clock moved, and the next period starts then. Timers die with their window.
#include "window_private.h"

#include <standin/system.h>
#include <standin/window.h>

#include <mutex>

namespace standin::wnd {

namespace {

struct Timer {
  HWND window = nullptr;
  DWORD thread = 0;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
};

struct Clock {
  std::mutex mutex;
  uint64_t now = 0;
  std::vector<Timer> timers;
  UINT_PTR nextId = 0x7FF0;
};

Clock& TheClock() {
  static Clock* clock = new Clock;
  return *clock;
}

}  // namespace

void KillTimersOf(Window* w) {
  Clock& c = TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::erase_if(c.timers, [&](const Timer& t) { return t.window == w->handle; });
}

bool TakeDueTimer(MSG* msg, HWND filter, bool remove) {
  Clock& c = TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  DWORD thread = CurrentThreadId();
  Timer* best = nullptr;
  for (Timer& t : c.timers) {
    if (t.thread != thread || t.due > c.now) continue;
    if (filter && t.window != filter) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  *msg = MSG{best->window, WM_TIMER, best->id, LPARAM(reinterpret_cast<uintptr_t>(best->proc)), DWORD(c.now), {}};
  if (remove) best->due = c.now + best->elapse;
  return true;
}

bool NextTimerDue(DWORD* due) {
  Clock& c = TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  DWORD thread = CurrentThreadId();
  bool any = false;
  uint64_t best = 0;
  for (const Timer& t : c.timers) {
    if (t.thread != thread) continue;
    if (!any || t.due < best) best = t.due;
    any = true;
  }
  if (any) *due = DWORD(best);
  return any;
}

bool TimerProcIsLive(TIMERPROC proc) {
  Clock& c = TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (const Timer& t : c.timers)
    if (t.proc == proc) return !IsDeadCode(reinterpret_cast<const void*>(proc));
  return false;
}

bool AnyTimerDue() {
  Clock& c = TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  DWORD thread = CurrentThreadId();
  for (const Timer& t : c.timers)
    if (t.thread == thread && t.due <= c.now) return true;
  return false;
}

}  // namespace standin::wnd

namespace standin {

DWORD VirtualClock() {
  auto& c = wnd::TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  return DWORD(c.now);
}

void AdvanceVirtualClock(DWORD milliseconds) {
  auto& c = wnd::TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.now += milliseconds;
}

}  // namespace standin

using namespace standin;
using namespace standin::wnd;

extern "C" {

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Window* w = nullptr;
  if (window && !(w = Find(window))) return 0;
  if (elapse < 10) elapse = 10;
  Clock& c = TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!window) {
    // A timer without a window gets a new id of its own (any id given is not used).
    id = c.nextId++;
  }
  for (Timer& t : c.timers)
    if (t.window == window && t.id == id && (window || t.thread == CurrentThreadId())) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = c.now + elapse;
      return window ? (id ? id : 1) : id;
    }
  c.timers.push_back(Timer{window, w ? w->thread : CurrentThreadId(), id, elapse, proc, c.now + elapse});
  return window ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  Clock& c = TheClock();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (auto it = c.timers.begin(); it != c.timers.end(); ++it)
    if (it->window == window && it->id == id) {
      c.timers.erase(it);
      return TRUE;
    }
  return FALSE;
}

}  // extern "C"
