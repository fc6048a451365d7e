// Message queues, one per thread, and the message loop's calls.
//
// Retrieval order: posted messages, then input (messages already made from the script,
// then the script's next action), then WM_PAINT, then timers that are due. When none of
// these is there, a modal loop cancels its innermost window by an Esc key (recorded; a
// window that stays open after that is closed as cancelled), and outside one GetMessage
// answers WM_QUIT: nothing ever sleeps. PeekMessage takes no script input, so that a
// wait loop does not eat it.
#include "window_private.h"

#include <standin/system.h>
#include <standin/window.h>
#include <win/paint.h>
#include <win/sync.h>

#include <map>
#include <mutex>

namespace standin::wnd {

namespace {

// Keeps one ThreadState per thread and feeds the message loops from it. Other threads reach a
// state through the thread map to post to it, under QueueMutex; input, key states and modal loops
// are used by the owning thread without the lock. GetMessage, PeekMessage and RunModalLoop share
// Retrieve, and the two DispatchMessage forms share Dispatch. Thread() locks the mutex itself on
// first use, so it must be called before the lock is taken, not under it.
std::mutex& QueueMutex() {
  // Allocated and never deleted, so that the mutex still exists when a thread's slot is destroyed
  // late in the process.
  static std::mutex* m = new std::mutex;
  return *m;
}

// Read and changed under QueueMutex.
std::map<DWORD, ThreadState*>& Threads() {
  static auto* threads = new std::map<DWORD, ThreadState*>;
  return *threads;
}

struct ThreadSlot {
  ThreadState* state = nullptr;
  // Unlisting and deleting happen under one lock, so a thread that is posting can't be left
  // holding a deleted state.
  ~ThreadSlot() {
    if (!state) return;
    std::lock_guard<std::mutex> lock(QueueMutex());
    Threads().erase(state->id);
    delete state;
  }
};

thread_local ThreadSlot t_slot;

bool InRange(UINT message, UINT first, UINT last) {
  // A range of 0 to 0 means no filter.
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (filter && m.hwnd != filter) return false;
  return InRange(m.message, first, last);
}

bool TakeFrom(std::deque<QueuedMessage>& queue, MSG* msg, HWND filter, UINT first, UINT last, bool remove,
              bool* unicode) {
  // Takes the oldest match, which need not be at the front; messages that don't match keep their
  // places.
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Matches(it->msg, filter, first, last)) continue;
    *msg = it->msg;
    *unicode = it->unicode;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

void NoteKeys(ThreadState& t, const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Bit 0x80 says the key is down and bit 1 toggles on each press: from 0, a press gives 0x81,
      // the release 0x01 and the next press 0x80.
      t.keys[m.wParam & 0xFF] = BYTE((t.keys[m.wParam & 0xFF] ^ 1) | 0x80);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: t.keys[m.wParam & 0xFF] &= BYTE(~0x80); break;
    case WM_LBUTTONDOWN: t.keys[VK_LBUTTON] |= 0x80; break;
    case WM_LBUTTONUP: t.keys[VK_LBUTTON] &= BYTE(~0x80); break;
    case WM_RBUTTONDOWN: t.keys[VK_RBUTTON] |= 0x80; break;
    case WM_RBUTTONUP: t.keys[VK_RBUTTON] &= BYTE(~0x80); break;
  }
  if (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL && m.hwnd) {
    if (Window* w = FindQuiet(m.hwnd)) {
      // Adds the client area's origin, as the cursor is kept in the coordinates that msg->pt and
      // GetMessagePos report.
      POINT o = ClientOrigin(w);
      t.cursor = {o.x + GET_X_LPARAM(m.lParam), o.y + GET_Y_LPARAM(m.lParam)};
    }
  }
}

// Searches parents before their children; a hidden window hides its whole subtree. Nothing is
// marked as painted here, so the same WM_PAINT is found again until the window is validated.
bool FindPaint(Window* w, HWND filter, MSG* msg) {
  if (!(w->style & WS_VISIBLE)) return false;
  if (w->thread == CurrentThreadId() && NeedsPaint(w) && (!filter || filter == w->handle)) {
    *msg = MSG{w->handle, WM_PAINT, 0, 0, 0, {}};
    return true;
  }
  for (Window* child : w->children)
    if (FindPaint(child, filter, msg)) return true;
  return false;
}

// Converts a character message taken by an ANSI loop: a double-byte character becomes
// two messages, the trail byte kept for the next retrieval.
void ToAnsi(ThreadState& t, MSG* msg) {
  if (msg->message != WM_CHAR && msg->message != WM_SYSCHAR && msg->message != WM_DEADCHAR) return;
  char16_t c = char16_t(msg->wParam);
  std::string bytes = Narrow(std::u16string_view(&c, 1));
  // A character with no narrow form goes through unchanged.
  if (bytes.empty()) return;
  msg->wParam = BYTE(bytes[0]);
  if (bytes.size() > 1) {
    MSG trail = *msg;
    trail.wParam = BYTE(bytes[1]);
    t.pendingAnsi.push_back(QueuedMessage{trail, false});
  }
}

// Called when a modal loop has run dry, so t.modal must not be empty. The first call queues Esc; a
// further one without progress in between ends the loop through forceEnd.
void Idle(ThreadState& t) {
  ModalLoop& loop = t.modal.back();
  Window* w = FindQuiet(loop.window);
  if (!w) {
    if (loop.forceEnd) loop.forceEnd();
    return;
  }
  if (loop.idleCancels++ == 0) {
    RecordScriptEvent("nothing to do: " + Describe(w) + " cancelled as Esc would");
    // Esc goes to the focused control if it lies within the modal window, else to the window
    // itself.
    HWND target = w->handle;
    for (Window* f = FindQuiet(t.focus); f; f = f->parent)
      if (f == w) target = t.focus;
    QueueInput(MSG{target, WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {}});
    QueueInput(MSG{target, WM_KEYUP, VK_ESCAPE, LPARAM(0xC0010001), 0, {}});
  } else {
    RecordScriptEvent("nothing to do: " + Describe(w) + " stayed open after Esc and was closed as cancelled");
    if (loop.forceEnd) loop.forceEnd();
  }
}

}  // namespace

DWORD CurrentThreadId() { return GetCurrentThreadId(); }

ThreadState& Thread() {
  if (!t_slot.state) {
    t_slot.state = new ThreadState;
    // The id is set before the state is published in the map, where other threads can find it.
    t_slot.state->id = CurrentThreadId();
    std::lock_guard<std::mutex> lock(QueueMutex());
    Threads()[t_slot.state->id] = t_slot.state;
  }
  return *t_slot.state;
}

// Does not lock: the caller must hold QueueMutex, and must go on holding it while it uses the
// result.
ThreadState* ThreadById(DWORD id) {
  auto& threads = Threads();
  auto it = threads.find(id);
  return it == threads.end() ? nullptr : it->second;
}

void QueueInput(const MSG& msg) {
  MSG m = msg;
  m.time = VirtualClock();
  Thread().input.push_back(QueuedMessage{m, true});
}

void PushModal(HWND window, std::function<void()> forceEnd) {
  Thread().modal.push_back(ModalLoop{window, std::move(forceEnd), 0});
}

// Searches from the innermost loop outwards, so with nested loops on one window the latest entry
// goes first. An unknown window changes nothing.
void PopModal(HWND window) {
  auto& modal = Thread().modal;
  for (auto it = modal.end(); it != modal.begin();) {
    --it;
    if (it->window == window) {
      modal.erase(it);
      return;
    }
  }
}

void DropMessagesOf(Window* w) {
  {
    std::lock_guard<std::mutex> lock(QueueMutex());
    if (ThreadState* t = ThreadById(w->thread))
      std::erase_if(t->posted, [&](const QueuedMessage& q) { return q.msg.hwnd == w->handle; });
  }
  // Input and pending trail bytes are not guarded by the mutex, so they are cleared only on the
  // window's own thread.
  if (w->thread == CurrentThreadId()) {
    ThreadState& t = Thread();
    std::erase_if(t.input, [&](const QueuedMessage& q) { return q.msg.hwnd == w->handle; });
    std::erase_if(t.pendingAnsi, [&](const QueuedMessage& q) { return q.msg.hwnd == w->handle; });
  }
}

bool Retrieve(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool script, bool unicode) {
  ThreadState& t = Thread();
  for (;;) {
    bool fromUnicode = true;
    bool found = false;
    bool input = false;
    // Comes before the other sources so that a trail byte directly follows its lead byte.
    if (!unicode && !t.pendingAnsi.empty() && Matches(t.pendingAnsi.front().msg, filter, first, last)) {
      *msg = t.pendingAnsi.front().msg;
      if (remove) t.pendingAnsi.pop_front();
      return true;
    }
    {
      std::lock_guard<std::mutex> lock(QueueMutex());
      found = TakeFrom(t.posted, msg, filter, first, last, remove, &fromUnicode);
    }
    // A call without script leaves the input queue untouched.
    if (!found && script) {
      found = TakeFrom(t.input, msg, filter, first, last, remove, &fromUnicode);
      input = found;
    }
    if (!found) {
      std::lock_guard<std::mutex> lock(QueueMutex());
      // The quit is a flag, not a queued message, so it waits until no matching posted message or
      // input is left.
      if (t.quit && InRange(WM_QUIT, first, last)) {
        *msg = MSG{nullptr, WM_QUIT, WPARAM(t.quitCode), 0, VirtualClock(), t.cursor};
        if (remove) t.quit = false;
        return true;
      }
    }
    if (!found && script) {
      ScriptStep step = NextScriptInput();
      if (step == ScriptStep::Queued || step == ScriptStep::Acted) {
        // The script made progress, so the loop's next idle moment starts again with Esc.
        if (!t.modal.empty()) t.modal.back().idleCancels = 0;
        continue;
      }
    }
    if (!found) {
      for (Window* top : TopLevels())
        if ((found = FindPaint(top, filter, msg))) break;
    }
    if (!found) found = TakeDueTimer(msg, filter, remove) && InRange(WM_TIMER, first, last);
    if (found) {
      // Key states follow input as it is removed, so peeking without removal leaves them alone,
      // and so do posted key messages.
      if (input && remove) NoteKeys(t, *msg);
      t.messageTime = msg->time = msg->time ? msg->time : VirtualClock();
      msg->pt = t.cursor;
      if (!unicode && fromUnicode) ToAnsi(t, msg);
      return true;
    }
    if (!script) return false;
    if (t.modal.empty()) {
      *msg = MSG{nullptr, WM_QUIT, 0, 0, VirtualClock(), t.cursor};
      return true;
    }
    // Having queued Esc, the loop goes round and takes it as ordinary input.
    Idle(t);
    if (t.input.empty()) {
      // The loop was ended for want of input: let it look at its end condition.
      *msg = MSG{nullptr, WM_NULL, 0, 0, VirtualClock(), t.cursor};
      return true;
    }
  }
}

// Runs until done() holds, the window is gone or a quit arrives. done() is asked before each
// retrieval, so a loop that is already finished takes no message.
void RunModalLoop(Window* window, const std::function<bool()>& done, const std::function<void()>& forceEnd) {
  // The handle is copied because the window may be destroyed while its messages are handled.
  HWND handle = window->handle;
  PushModal(handle, forceEnd);
  while (!done()) {
    MSG msg;
    Retrieve(&msg, nullptr, 0, 0, true, true, true);
    if (msg.message == WM_QUIT) {
      // A quit ends the loop; the outer loop sees it again.
      PostQuitMessage(int(msg.wParam));
      if (forceEnd) forceEnd();
      break;
    }
    if (!FindQuiet(handle)) break;
    // Keys the dialog has used must not be dispatched a second time.
    if (msg.hwnd && IsDialogMessageW(handle, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  PopModal(handle);
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

namespace {

BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  DWORD thread = CurrentThreadId();
  if (window && window != reinterpret_cast<HWND>(0xFFFF)) {
    Window* w = Find(window);
    if (!w) return FALSE;
    thread = w->thread;
  }
  // Makes sure the calling thread has a state to post to; this has to happen before the lock,
  // which Thread() may take itself.
  Thread();
  std::lock_guard<std::mutex> lock(QueueMutex());
  ThreadState* t = ThreadById(thread);
  if (!t) return FALSE;
  MSG m{window, message, wParam, lParam, VirtualClock(), {}};
  // Queued characters are kept as UTF-16, so a narrow one is widened here; a byte that doesn't
  // widen to a single unit stays as it was.
  if (!unicode && message == WM_CHAR) {
    char byte = char(wParam & 0xFF);
    std::u16string wide = Widen(&byte, 1);
    if (wide.size() == 1) m.wParam = wide[0];
  }
  t->posted.push_back(QueuedMessage{m, true});
  return TRUE;
}

LRESULT Dispatch(const MSG* msg, bool unicode) {
  if (!msg) return 0;
  // A timer with a callback bypasses the window procedure. The message may outlive its window or
  // its timer, so both are checked before the call.
  if (msg->message == WM_TIMER && msg->lParam) {
    Window* w = msg->hwnd ? Find(msg->hwnd) : nullptr;
    if (msg->hwnd && !w) return 0;
    TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (!TimerProcIsLive(proc)) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  Window* w = Find(msg->hwnd);
  if (!w) return 0;
  // Keeps the Window object alive during Send, since its handler may destroy the window and w is
  // used afterwards.
  auto hold = Hold(w);
  LRESULT result = Send(w, msg->message, msg->wParam, msg->lParam, unicode);
  // A window left invalid would be given WM_PAINT again and again, so the omission is recorded and
  // the window validated here.
  if (msg->message == WM_PAINT && FindQuiet(msg->hwnd) && NeedsPaint(w)) {
    RecordFault(Describe(w) + " did not validate its WM_PAINT");
    Validate(w, nullptr);
  }
  return result;
}

}  // namespace

extern "C" {

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Post(window, message, wParam, lParam, true);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Post(window, message, wParam, lParam, false);
}

BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  Thread();
  std::lock_guard<std::mutex> lock(QueueMutex());
  ThreadState* t = ThreadById(threadId);
  if (!t) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t->posted.push_back(QueuedMessage{MSG{nullptr, message, wParam, lParam, VirtualClock(), {}}, true});
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  ThreadState& t = Thread();
  std::lock_guard<std::mutex> lock(QueueMutex());
  t.quit = true;
  t.quitCode = exitCode;
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT first, UINT last) {
  // Errors give -1, which is also nonzero; a loop that tests only for zero would carry on.
  if (!msg) return -1;
  if (window && !Find(window)) return -1;
  Retrieve(msg, window, first, last, true, true, true);
  return msg->message != WM_QUIT;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
  if (!msg) return -1;
  if (window && !Find(window)) return -1;
  Retrieve(msg, window, first, last, true, true, false);
  return msg->message != WM_QUIT;
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  // Without script the call returns FALSE when nothing is there, instead of idling a modal loop or
  // making up a quit.
  return Retrieve(msg, window, first, last, remove & PM_REMOVE, false, true);
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  return Retrieve(msg, window, first, last, remove & PM_REMOVE, false, false);
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  ThreadState& t = Thread();
  int vk = int(msg->wParam);
  bool shift = t.keys[VK_SHIFT] & 0x80;
  WCHAR c = 0;
  if (vk >= 'A' && vk <= 'Z')
    c = WCHAR(shift ? vk : vk + 32);
  else if (vk >= '0' && vk <= '9')
    c = WCHAR(vk);
  else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB)
    c = WCHAR(vk == VK_RETURN ? '\r' : vk);
  if (!c) return FALSE;
  UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // Goes to the front so that the character comes before input that was already waiting, such as
  // the key's own release.
  t.input.push_front(QueuedMessage{MSG{msg->hwnd, message, c, msg->lParam, msg->time, msg->pt}, true});
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) { return Dispatch(msg, true); }
LRESULT WINAPI DispatchMessageA(const MSG* msg) { return Dispatch(msg, false); }

DWORD WINAPI GetMessageTime() { return Thread().messageTime; }

DWORD WINAPI GetMessagePos() {
  POINT p = Thread().cursor;
  // Each coordinate is cut to 16 bits, so -5 is stored as 0xFFFB and has to be read back as
  // signed.
  return DWORD(MAKELONG(WORD(p.x), WORD(p.y)));
}

SHORT WINAPI GetKeyState(int key) {
  BYTE k = Thread().keys[key & 0xFF];
  // The down bit moves to the sign bit, so a held key reads as negative: 0x81 becomes 0x8001.
  return SHORT((k & 0x80 ? 0x8000 : 0) | (k & 1));
}

SHORT WINAPI GetAsyncKeyState(int key) { return SHORT(GetKeyState(key) & 0x8000); }

}  // extern "C"
