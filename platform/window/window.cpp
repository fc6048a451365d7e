// Creating and destroying windows, and the window's own data: the longs, the extra
// bytes, the text and the context help id.
//
// Creation sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, tells the parent, and shows
// a window made visible. Destruction takes the owned windows first, sends WM_DESTROY to
// the window and then to its children, and WM_NCDESTROY from the innermost child out;
// a window destroyed inside one of its own messages keeps its record until that message
// returns, and its handle fails from the moment destruction ends.
#include "window_private.h"

#include <standin/system.h>
#include <standin/window.h>

#include <cstring>

namespace standin::wnd {

namespace {

// Builds a window record, links it into its parent's child list or the top-level list, and takes
// it apart again. CreateWindowExA and CreateWindowExW find the class and share CreateWindowOf;
// DestroyWindow leads through DestroyWindowOf to SendDestroy and then Finish, which unlinks and
// unregisters. Handlers run in the middle of both paths and may destroy the window, so the handle
// is looked up again between steps while Hold keeps the record. The remaining calls read or write
// fields of the record, or send text messages to the window's procedure.
struct Placement {
  int x, y, cx, cy;
};

Placement Defaults(DWORD style, HWND parentOrOwner, int x, int y, int cx, int cy) {
  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  // CW_USEDEFAULT in x decides both coordinates and y is then ignored; width and height work the
  // same way through cx. Child and popup windows get 0 in place of a default.
  if (x == CW_USEDEFAULT) {
    x = overlapped ? 22 : 0;
    y = overlapped ? 22 : 0;
  }
  if (cx == CW_USEDEFAULT) {
    cx = overlapped ? kScreenWidth * 3 / 4 : 0;
    cy = overlapped ? kScreenHeight * 3 / 4 : 0;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  return {x, y, cx, cy};
}

// Climbs from the parent upward and stops after the first window that is not a child or that
// refuses parent notices. The id is cut to 16 bits to share wParam with the event.
void NotifyParentOf(Window* w, UINT event) {
  if (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
  for (Window* p = w->parent; p; p = p->parent) {
    Send(p, WM_PARENTNOTIFY, MAKEWPARAM(event, WORD(w->id)), LPARAM(w->handle));
    if (!(p->style & WS_CHILD) || (p->exStyle & WS_EX_NOPARENTNOTIFY)) break;
  }
}

// Undoes the linking in CreateWindowOf: a window is in its parent's list or in the top-level list,
// not in both.
void Unlink(Window* w) {
  if (w->parent) {
    std::erase(w->parent->children, w);
    w->parent = nullptr;
  } else {
    std::erase(TopLevels(), w);
  }
}

void SendDestroy(Window* w) {
  Send(w, WM_DESTROY, 0, 0);
  // A copy, because a WM_DESTROY handler may add or remove children while the list is walked.
  std::vector<Window*> children = w->children;
  for (Window* child : children)
    if (FindQuiet(child->handle) && child->parent == w) SendDestroy(child);
}

// Children are finished before the window's own WM_NCDESTROY, which gives the order from the
// innermost out. Also used alone when WM_NCCREATE is refused, so it must not rely on
// DestroyWindowOf having run.
void Finish(Window* w) {
  std::vector<Window*> children = w->children;
  for (Window* child : children)
    if (FindQuiet(child->handle) && child->parent == w) Finish(child);
  auto hold = Hold(w);
  Send(w, WM_NCDESTROY, 0, 0);
  // From here ForgetFocus sends this window no WM_KILLFOCUS; WM_NCDESTROY is to be its last
  // message.
  w->destroying = true;
  KillTimersOf(w);
  DropMessagesOf(w);
  // Must come before Unlink, which clears the parent link that ForgetFocus uses to find where the
  // focus goes.
  ForgetFocus(w);
  // Windows still owned by this one lose the link, as the pointer would outlive the record.
  for (Window* top : TopLevels())
    if (top->owner == w) top->owner = nullptr;
  Unlink(w);
  --w->cls->windows;
  // Last, since the steps above still work with the handle; KillTimersOf, for one, matches timers
  // by it.
  Unregister(w);
}

}  // namespace

HWND CreateWindowOf(DWORD exStyle, std::shared_ptr<WindowClass> cls, LPCVOID name, DWORD style, int x, int y,
                    int cx, int cy, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param,
                    bool unicode) {
  Window* parent = nullptr;
  Window* owner = nullptr;
  // A child must have a parent. For other windows the handle names an owner, and a child given
  // there is replaced by its top-level window.
  if (style & WS_CHILD) {
    if (!parentHandle) {
      SetLastErrorValue(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    parent = Find(parentHandle);
    if (!parent) return nullptr;
  } else if (parentHandle) {
    Window* p = Find(parentHandle);
    if (!p) return nullptr;
    owner = TopLevelOf(p);
  }
  // An overlapped window is one with neither the child nor the popup bit, and it gets a caption
  // whether asked for or not.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) exStyle |= WS_EX_WINDOWEDGE;
  Placement p = Defaults(style, parentHandle, x, y, cx, cy);

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->thread = CurrentThreadId();
  // Created hidden even if WS_VISIBLE was asked for. With the bit already set, Show at the end
  // would see no change and send no WM_SHOWWINDOW.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parent;
  w->owner = owner;
  w->rect = {p.x, p.y, p.x + p.cx, p.y + p.cy};
  w->proc = cls->proc;
  w->unicode = cls->unicode;
  w->deadCode = cls->deadCode;
  w->instance = instance;
  w->id = ULONG_PTR(menu);
  w->extra.assign(size_t(cls->windowExtra), 0);
  // Taken before the shared pointer is moved into Register, which leaves w empty.
  Window* raw = w.get();
  HWND handle = Register(std::move(w));
  ++cls->windows;
  // New children go to the end of their parent's list, new top-level windows to the front of
  // theirs.
  if (parent)
    parent->children.push_back(raw);
  else
    TopLevels().insert(TopLevels().begin(), raw);

  auto hold = Hold(raw);
  // The style here is the one asked for, WS_VISIBLE included, although the window's own style
  // lacks that bit for now.
  CREATESTRUCTW cs{param,  instance, menu,  parentHandle, p.cy, p.cx, p.y, p.x, LONG(style),
                   static_cast<LPCWSTR>(name), cls->name.c_str(), exStyle};
  // An ANSI caller's record carries its own texts; the class name travels as wide text
  // converted for it.
  std::string ansiClass = Narrow(cls->name);
  CREATESTRUCTA csA{param, instance, menu, parentHandle, p.cy, p.cx, p.y, p.x, LONG(style),
                    static_cast<LPCSTR>(name), ansiClass.c_str(), exStyle};
  // The name pointer is cast to both character types above, but just the record matching the
  // caller is passed on; Send converts it if the procedure uses the other set.
  LPARAM record = unicode ? LPARAM(&cs) : LPARAM(&csA);
  // A zero answer refuses the window. It goes straight to Finish, so it gets WM_NCDESTROY but no
  // WM_DESTROY.
  if (!Send(raw, WM_NCCREATE, 0, record, unicode)) {
    if (FindQuiet(handle)) Finish(raw);
    return nullptr;
  }
  if (!FindQuiet(handle)) return nullptr;
  // After WM_NCCREATE has succeeded, a refusal takes the full destruction path, WM_DESTROY
  // included.
  if (Send(raw, WM_CREATE, 0, record, unicode) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!FindQuiet(handle)) return nullptr;
  RECT client = ClientRect(raw);
  Send(raw, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  POINT origin = ClientOrigin(raw);
  // A child's position is reported relative to its parent's client area: origins of (30, 50) and
  // (20, 40) give (10, 10).
  if (raw->parent) {
    POINT parentOrigin = ClientOrigin(raw->parent);
    origin.x -= parentOrigin.x;
    origin.y -= parentOrigin.y;
  }
  Send(raw, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (!FindQuiet(handle)) return nullptr;
  NotifyParentOf(raw, WM_CREATE);
  if (!FindQuiet(handle)) return nullptr;
  if (style & WS_VISIBLE) Show(raw, SW_SHOW);
  // The messages sent by Show may also have destroyed the window, so the handle is returned only
  // if it still resolves.
  return FindQuiet(handle) ? handle : nullptr;
}

bool DestroyWindowOf(Window* w) {
  // A second DestroyWindow from one of the window's destruction messages does nothing.
  if (w->destroying || w->dying) return true;
  // Set before the first message: it stops a nested destruction, and it keeps NextToActivate and
  // ForgetFocus from choosing this window.
  w->dying = true;
  auto hold = Hold(w);
  HWND handle = w->handle;
  NotifyParentOf(w, WM_DESTROY);
  if (!FindQuiet(handle)) return true;
  if (w->style & WS_VISIBLE)
    SetPosition(w, nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (bool found = true; found;) {
    found = false;
    for (Window* top : TopLevels())
      if (top->owner == w && !top->destroying) {
        DestroyWindowOf(top);
        found = true;
        break;
      }
  }
  if (!FindQuiet(handle)) return true;
  // Focus, capture and activation leave while the parent and owner links are intact, before
  // WM_DESTROY is sent.
  ForgetFocus(w);
  SendDestroy(w);
  if (FindQuiet(handle)) Finish(w);
  return true;
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

namespace {

// Window longs: the extra bytes at 0 and up, the fields at negative indexes.
LONG GetLong(HWND window, int index) {
  Window* w = Find(window);
  if (!w) return 0;
  if (index >= 0) {
    // All four bytes must fit: with 8 extra bytes index 4 is accepted, as 4 + 4 = 8, and index 5
    // is refused.
    if (size_t(index) + 4 > w->extra.size()) {
      SetLastErrorValue(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG v;
    // Copied bytewise because the index need not be a multiple of four.
    memcpy(&v, w->extra.data() + index, 4);
    return v;
  }
  switch (index) {
    case GWL_WNDPROC: return LONG(reinterpret_cast<uintptr_t>(w->proc));
    case GWL_HINSTANCE: return LONG(reinterpret_cast<uintptr_t>(w->instance));
    case GWL_HWNDPARENT: {
      // A child reports its parent, a top-level window its owner.
      Window* p = w->parent ? w->parent : w->owner;
      return p ? LONG(reinterpret_cast<uintptr_t>(p->handle)) : 0;
    }
    case GWL_ID: return LONG(w->id);
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exStyle);
    case GWL_USERDATA: return w->userData;
  }
  SetLastErrorValue(ERROR_INVALID_INDEX);
  return 0;
}

// Returns the previous value, and 0 on failure. The unicode flag tells which entry point was used
// and so the character set of a procedure being installed.
LONG SetLong(HWND window, int index, LONG value, bool unicode) {
  Window* w = Find(window);
  if (!w) return 0;
  if (index >= 0) {
    if (size_t(index) + 4 > w->extra.size()) {
      SetLastErrorValue(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG old;
    memcpy(&old, w->extra.data() + index, 4);
    memcpy(w->extra.data() + index, &value, 4);
    // A dialog's procedure is also kept in its dialog data, so a write to this slot of the extra
    // bytes has to update both.
    if (w->dialog && index == DWL_DLGPROC) {
      w->dialog->proc = reinterpret_cast<DLGPROC>(uintptr_t(DWORD(value)));
      w->dialog->procUnicode = unicode;
    }
    // An old value of 0 looks like a failure; the cleared error code lets the caller tell them
    // apart.
    SetLastErrorValue(0);
    return old;
  }
  LONG old = 0;
  switch (index) {
    case GWL_WNDPROC: {
      old = LONG(reinterpret_cast<uintptr_t>(w->proc));
      // Going through DWORD keeps a value with the top bit set from being sign-extended where
      // pointers are wider than a LONG.
      w->proc = reinterpret_cast<WNDPROC>(uintptr_t(DWORD(value)));
      w->unicode = unicode;
      NoteProc(w->proc, unicode);
      return old;
    }
    case GWL_HINSTANCE:
      old = LONG(reinterpret_cast<uintptr_t>(w->instance));
      w->instance = reinterpret_cast<HINSTANCE>(uintptr_t(DWORD(value)));
      return old;
    case GWL_ID:
      old = LONG(w->id);
      w->id = UINT_PTR(DWORD(value));
      return old;
    case GWL_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
      old = LONG(field);
      DWORD next = DWORD(value);
      // WS_CHILD cannot be switched here: the window's place in the hierarchy stays.
      if (index == GWL_STYLE) next = (next & ~WS_CHILD) | (field & WS_CHILD);
      // Just the bits change; no message is sent and nothing is moved or shown.
      field = next;
      return old;
    }
    case GWL_HWNDPARENT: {
      Window* p = w->parent ? w->parent : w->owner;
      old = p ? LONG(reinterpret_cast<uintptr_t>(p->handle)) : 0;
      // Changes the owner of a top-level window and leaves a child's parent as it is. A handle
      // that does not resolve clears the owner.
      if (!w->parent) {
        Window* o = FindQuiet(reinterpret_cast<HWND>(uintptr_t(DWORD(value))));
        w->owner = o ? TopLevelOf(o) : nullptr;
      }
      return old;
    }
  }
  SetLastErrorValue(ERROR_INVALID_INDEX);
  return 0;
}

// The class a creation names, an atom or a name in the caller's character set, as the
// creating instance sees it.
template <class Char>
std::shared_ptr<WindowClass> ClassNamed(const Char* className, HINSTANCE instance) {
  std::shared_ptr<WindowClass> cls;
  // Null lands here too, since it counts as an ordinal, and ends as an unknown class with the
  // error set.
  if (IS_INTRESOURCE(className))
    cls = className ? FindClassAtom(ATOM(ULONG_PTR(className)), instance) : nullptr;
  else if constexpr (sizeof(Char) == 1)
    cls = FindClass(Widen(className), instance);
  else
    cls = FindClass(WideFrom(className), instance);
  if (!cls) SetLastErrorValue(ERROR_CANNOT_FIND_WND_CLASS);
  return cls;
}

}  // namespace

extern "C" {

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = ClassNamed(className, instance);
  if (!cls) return nullptr;
  return CreateWindowOf(exStyle, cls, windowName, style, x, y, width, height, parent, menu, instance, param, true);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = ClassNamed(className, instance);
  if (!cls) return nullptr;
  return CreateWindowOf(exStyle, cls, windowName, style, x, y, width, height, parent, menu, instance, param, false);
}

BOOL WINAPI DestroyWindow(HWND window) {
  Window* w = Find(window);
  if (!w) return FALSE;
  return DestroyWindowOf(w);
}

BOOL WINAPI IsWindow(HWND window) { return FindQuiet(window) != nullptr; }

BOOL WINAPI IsWindowUnicode(HWND window) {
  Window* w = Find(window);
  return w && w->unicode;
}

LONG WINAPI GetWindowLongA(HWND window, int index) { return GetLong(window, index); }
LONG WINAPI GetWindowLongW(HWND window, int index) { return GetLong(window, index); }
// The A and W forms differ in the flag alone, which matters for the window and dialog procedures.
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) { return SetLong(window, index, value, false); }
LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) { return SetLong(window, index, value, true); }

WORD WINAPI GetWindowWord(HWND window, int index) {
  Window* w = Find(window);
  if (!w) return 0;
  // Words come from the extra bytes only, so negative indexes are refused. With 4 extra bytes the
  // last valid index is 2.
  if (index < 0 || size_t(index) + 2 > w->extra.size()) {
    SetLastErrorValue(ERROR_INVALID_INDEX);
    return 0;
  }
  WORD v;
  memcpy(&v, w->extra.data() + index, 2);
  return v;
}

WORD WINAPI SetWindowWord(HWND window, int index, WORD value) {
  Window* w = Find(window);
  if (!w) return 0;
  if (index < 0 || size_t(index) + 2 > w->extra.size()) {
    SetLastErrorValue(ERROR_INVALID_INDEX);
    return 0;
  }
  WORD old;
  memcpy(&old, w->extra.data() + index, 2);
  memcpy(w->extra.data() + index, &value, 2);
  return old;
}

int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so a bad handle or a procedure that writes nothing leaves the caller a
  // terminated string.
  buffer[0] = 0;
  if (!Find(window)) return 0;
  return int(SendMessageW(window, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!Find(window)) return 0;
  return int(SendMessageA(window, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int WINAPI GetWindowTextLengthW(HWND window) {
  if (!Find(window)) return 0;
  return int(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

// Sent as an ANSI message, so the count is in bytes even when the procedure is a Unicode one.
int WINAPI GetWindowTextLengthA(HWND window) {
  if (!Find(window)) return 0;
  return int(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  if (!Find(window)) return FALSE;
  return BOOL(SendMessageW(window, WM_SETTEXT, 0, LPARAM(text)));
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (!Find(window)) return FALSE;
  return BOOL(SendMessageA(window, WM_SETTEXT, 0, LPARAM(text)));
}

BOOL WINAPI SetWindowContextHelpId(HWND window, DWORD helpId) {
  Window* w = Find(window);
  if (!w) return FALSE;
  w->helpId = helpId;
  return TRUE;
}

// A window whose id was set to 0 and a bad handle both give 0.
DWORD WINAPI GetWindowContextHelpId(HWND window) {
  Window* w = Find(window);
  return w ? w->helpId : 0;
}

}  // extern "C"
