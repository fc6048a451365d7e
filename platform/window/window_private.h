// What only the window system's own files share: the records of classes and windows, the
// handle table, per-thread input state (queues, focus, activation, modal loops), and the
// internal calls between the areas (sending with text conversion, geometry, painting
// state). Windows belong to the thread that made them; other threads may only post.
#pragma once

#include <win/controls.h>
#include <win/dialog.h>
#include <win/gdi_text.h>
#include <win/messages.h>
#include <win/window.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace standin::wnd {

// The system classes the window system knows by kind (hit tests, text conversion of the
// list messages, the dialog manager's treatment of its items).
enum class Kind { None, Button, Edit, Static, ListBox, ComboBox, ComboList, ScrollBar, Dialog };

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  HINSTANCE instance = nullptr;
  bool system = false;
  Kind kind = Kind::None;
  UINT style = 0;
  WNDPROC proc = nullptr;
  bool unicode = true;
  int windowExtra = 0;
  std::vector<BYTE> classExtra;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  ULONG_PTR menuName = 0;
  bool deadCode = false;  // the module holding its procedure was freed
  int windows = 0;        // live windows of the class
};

// The private state of a built-in control, owned by its window.
struct ControlState {
  virtual ~ControlState() = default;
};

// What the dialog manager keeps for a dialog window.
struct DialogState {
  DLGPROC proc = nullptr;
  bool procUnicode = true;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HFONT font = nullptr;
  bool ownsFont = false;
  int baseX = 0;  // dialog base units of the dialog font
  int baseY = 0;
  HWND savedFocus = nullptr;
  bool messageBox = false;
  HINSTANCE instance = nullptr;
  WORD defaultId = 0;
  HWND disabledOwner = nullptr;  // the owner a modal loop disabled, to enable again
};

// What painting keeps for a window: a top-level window's 32-bpp backing bitmap (the
// window's pixels, with its children's), and the context of a CS_OWNDC window.
struct PaintState {
  HDC backingDc = nullptr;
  HBITMAP backingBitmap = nullptr;
  HGDIOBJ backingOld = nullptr;
  void* backingBits = nullptr;
  int width = 0;
  int height = 0;
  HDC ownDc = nullptr;
  HBITMAP ownBitmap = nullptr;
  HGDIOBJ ownOld = nullptr;
  int ownWidth = 0;
  int ownHeight = 0;
  PaintState() = default;
  PaintState(const PaintState&) = delete;
  PaintState& operator=(const PaintState&) = delete;
  ~PaintState();
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  DWORD thread = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  Window* parent = nullptr;       // child windows
  Window* owner = nullptr;        // top-level windows
  std::vector<Window*> children;  // the top of the z-order first
  RECT rect{};                    // in the parent's client area; on the screen for top-level windows
  std::u16string text;
  WNDPROC proc = nullptr;
  bool unicode = true;
  HINSTANCE instance = nullptr;
  UINT_PTR id = 0;
  LONG userData = 0;
  std::vector<BYTE> extra;
  DWORD helpId = 0;
  HICON icon = nullptr;
  RECT update{};  // the part of the client area to paint, in client coordinates
  bool erase = false;
  bool redraw = true;
  bool dying = false;       // DestroyWindow has begun
  bool destroying = false;  // destruction ended; the handle no longer answers
  bool deadCode = false;
  BYTE pendingLeadByte = 0;  // first byte of a double-byte WM_CHAR from an ANSI sender
  struct Bar {
    int min = 0, max = 100, page = 0, pos = 0;
  } bars[2];  // the window's own horizontal and vertical scroll-bar values
  std::unique_ptr<ControlState> control;
  std::unique_ptr<DialogState> dialog;
  std::unique_ptr<PaintState> paint;
};

// ---- the handle table (window_table.cpp) ----

// The live window behind a handle; null (last error ERROR_INVALID_WINDOW_HANDLE) for a
// handle that was never a window or whose window is being destroyed.
Window* Find(HWND handle);
Window* FindQuiet(HWND handle);
// Keeps a window's record alive across a call that may destroy it.
std::shared_ptr<Window> Hold(Window* window);
HWND Register(std::shared_ptr<Window> window);
void Unregister(Window* window);
// The desktop's handle: it stands for the screen and has no record.
HWND DesktopHandle();
// Top-level windows, the top of the z-order first.
std::vector<Window*>& TopLevels();
// Every live window, parents before their children.
std::vector<Window*> AllWindows();
template <class T>
T* ControlOf(HWND handle) {
  Window* w = FindQuiet(handle);
  return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

// ---- creation and destruction (window.cpp) ----

HWND CreateWindowOf(DWORD exStyle, std::shared_ptr<WindowClass> cls, LPCVOID name, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param, bool unicode);
bool DestroyWindowOf(Window* window);

// ---- classes (window_class.cpp) ----

std::shared_ptr<WindowClass> FindClass(std::u16string_view name, HINSTANCE instance);
std::shared_ptr<WindowClass> FindClassAtom(ATOM atom, HINSTANCE instance);
std::vector<std::shared_ptr<WindowClass>> AllClasses();
// The system classes, registered once per process.
void RegisterSystemClass(const char16_t* name, ATOM atom, Kind kind, WNDPROC proc, UINT style, int windowExtra,
                         HBRUSH background);
void EnsureSystemClasses();

// ---- sending (dispatch.cpp, text_messages.cpp) ----

LRESULT Send(Window* window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode = true);
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode = true);
// Calls a window procedure, converting text between the sender's and the procedure's
// character sets.
LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 bool senderUnicode);
// The character set a procedure was registered with (`fallback` when unknown).
bool ProcUnicode(WNDPROC proc, bool fallback);
void NoteProc(WNDPROC proc, bool unicode);
// Sends WM_COMMAND with a notification code to a control's parent.
void NotifyParent(Window* control, WORD code);

// ---- text (text.cpp) ----

std::u16string Widen(LPCSTR text);
std::u16string Widen(LPCSTR text, size_t bytes);
std::string Narrow(std::u16string_view text);
// Copies `text` into a buffer of `size` units, cut at a whole character, terminated;
// answers the units copied.
int CopyWide(std::u16string_view text, LPWSTR buffer, int size);
int CopyAnsi(std::u16string_view text, LPSTR buffer, int size);
// A text given to a window, or none when it is an integer or an ordinal (0xFFFF, id).
bool IsOrdinalText(LPCWSTR text);

// ---- geometry (geometry.cpp) ----

struct Insets {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Insets FrameInsets(DWORD style, DWORD exStyle);
// The client area's top-left corner and the window's top-left corner on the screen.
POINT ClientOrigin(Window* window);
POINT WindowOrigin(Window* window);
RECT ClientRect(Window* window);        // in client coordinates
RECT WindowScreenRect(Window* window);  // on the screen
bool IsVisible(Window* window);          // the window and all its parents
bool IsEnabled(Window* window);
Window* TopLevelOf(Window* window);
// Moves and sizes, with the change messages; `flags` as SetWindowPos.
bool SetPosition(Window* window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

// ---- state (state.cpp) ----

bool Show(Window* window, int command);
void Activate(Window* window, bool clicked);
void SetFocusTo(Window* window);
// After a window went away or was hidden or disabled: moves the focus and activation off it.
void ForgetFocus(Window* window);

// ---- painting state (invalidation.cpp) ----

void Invalidate(Window* window, const RECT* clientRect, bool erase, bool children);
void Validate(Window* window, const RECT* clientRect);
bool NeedsPaint(Window* window);

// ---- painting (paint/) ----

// Fills the window's client area with its class brush; false when the class has none.
bool EraseBackground(Window* window, HDC dc);
// The default colours of a control's WM_CTLCOLOR* and the brush answered.
LRESULT DefaultControlColor(UINT message, HDC dc);
// A brush that a class or a caller gives as a system colour index plus one, or itself.
HBRUSH BrushOf(HBRUSH brush);
// Draws the window's frame, border, caption and scroll bars.
void PaintNonClient(Window* window);
void DrawNonClient(Window* window, HDC dc, int width, int height);
// Sends WM_PAINT to every window of the tree that needs it, parents first.
void PaintPending(Window* window);
// The top-level window's backing context (made or resized as needed).
HDC BackingOf(Window* top);
// The pixels of a window as they are in its top-level window's backing bitmap.
bool WindowPixels(Window* window, std::vector<uint32_t>* pixels, int* width, int* height);

// ---- queues and modal loops (queue.cpp) ----

struct QueuedMessage {
  MSG msg{};
  bool unicode = true;
};

struct ModalLoop {
  HWND window = nullptr;
  // Ends the loop when Esc did not: the loop's owner closes its window as cancelled.
  std::function<void()> forceEnd;
  int idleCancels = 0;
};

struct ThreadState {
  DWORD id = 0;
  std::deque<QueuedMessage> posted;  // guarded by the queue mutex
  bool quit = false;
  int quitCode = 0;
  std::deque<QueuedMessage> input;  // input messages made from the script
  std::vector<ModalLoop> modal;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  int sendDepth = 0;
  DWORD messageTime = 0;
  POINT cursor{};
  BYTE keys[256]{};
  std::deque<QueuedMessage> pendingAnsi;  // trail bytes of a character taken by GetMessageA
};
ThreadState& Thread();
ThreadState* ThreadById(DWORD id);
DWORD CurrentThreadId();
// Queues input made from the script.
void QueueInput(const MSG& msg);
void PushModal(HWND window, std::function<void()> forceEnd);
void PopModal(HWND window);
// Takes the next message. `script` lets it take script input and treat a loop with
// nothing to do; PeekMessage takes neither.
bool Retrieve(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool script, bool unicode);
void DropMessagesOf(Window* window);
// Runs a message loop until `done` answers true (a modal loop over `window`).
void RunModalLoop(Window* window, const std::function<bool()>& done, const std::function<void()>& forceEnd);

// ---- timers (timers.cpp) ----

void KillTimersOf(Window* window);
// A timer message that is due for this thread, or false.
bool TakeDueTimer(MSG* msg, HWND filter, bool remove);
// The earliest due time of this thread's timers after `now`, or false.
bool NextTimerDue(DWORD* due);
bool AnyTimerDue();
// Whether a timer procedure belongs to a live timer and to code that was not freed.
bool TimerProcIsLive(TIMERPROC proc);

// ---- faults (faults.cpp) ----

void RecordFault(const std::string& text);
std::string Describe(Window* window);
// Whether an address lies in a module that was freed while the window system held it.
bool IsDeadCode(const void* address);

// ---- the input script (input_script.cpp) ----

enum class ScriptStep { None, Queued, Acted, Waiting };
ScriptStep NextScriptInput();
int CurrentScriptLine();
void RecordScriptEvent(const std::string& text);

// ---- fonts (dialog/dialog_units.cpp) ----

// The height of a line in a font (the default dialog font's when the font is null or
// cannot be measured).
int FontHeightOf(HFONT font);

// ---- dialog manager hooks (dialog_manager.cpp) ----

bool IsDialog(Window* window);
// The dialog that a control lives in (its nearest dialog ancestor), or null.
Window* DialogOf(Window* window);

}  // namespace standin::wnd
