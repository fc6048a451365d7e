// Window classes, kept per (name, instance) with names compared without regard to case.
// A window's class is found on the instance that creates it, then among the global
// classes (CS_GLOBALCLASS) of every instance, then among the system classes. A class
// cannot go while windows of it live.
#include "window_private.h"
#include "controls/controls_private.h"
#include "dialog/dialog_private.h"

#include <standin/system.h>

#include <cstring>
#include <map>

namespace standin::wnd {

namespace {

// Keeps one process-wide list of class records and a table from folded names to atoms, and answers
// the class calls from them. The A and W entry points turn their arguments into UTF-16 names or
// atoms, then share one path for registering, finding, describing and removing. Both registering
// and finding first make sure the system classes are in the list, so their atoms are recorded
// before a program's class can ask for one. Windows point at the shared records, so a class value
// changed through one window is seen through the others of that class.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  // Latin-1 capitals also lie 32 below their small letters, so 0xC9 becomes 0xE9. 0xD7 is the
  // multiplication sign and stays as it is. Letters outside these two ranges compare exactly.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  return c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

struct Classes {
  std::vector<std::shared_ptr<WindowClass>> all;  // registration order
  std::map<std::u16string, ATOM> atoms;           // folded name -> atom
  ATOM nextAtom = 0xC000;
};

Classes& Registry() {
  static Classes* classes = new Classes;
  return *classes;
}

std::u16string Folded(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = Fold(c);
  return out;
}

// Gives a name its atom, taking a new number only for a name not seen before: the first gets
// 0xC000, the next 0xC001. Entries outlive Unregister, so a name registered again gets its old
// atom, and classes of different instances with one name share it.
ATOM AtomFor(std::u16string_view name) {
  Classes& r = Registry();
  auto [it, added] = r.atoms.try_emplace(Folded(name), r.nextAtom);
  if (added) ++r.nextAtom;
  return it->second;
}

// Makes one pass for each level of precedence, so a class registered late on the instance still
// wins over an earlier global one. Within a pass the first registered match wins. Answers null
// when no pass matches.
std::shared_ptr<WindowClass> Lookup(const std::function<bool(const WindowClass&)>& matches, HINSTANCE instance) {
  EnsureSystemClasses();
  Classes& r = Registry();
  for (auto& c : r.all)
    if (!c->system && c->instance == instance && matches(*c)) return c;
  // System classes carry CS_GLOBALCLASS too, so they are excluded here to keep them for the last
  // pass.
  for (auto& c : r.all)
    if (!c->system && (c->style & CS_GLOBALCLASS) && matches(*c)) return c;
  for (auto& c : r.all)
    if (c->system && matches(*c)) return c;
  return nullptr;
}

// The class named by a name argument: an atom or a string.
std::shared_ptr<WindowClass> ByName(LPCWSTR name, HINSTANCE instance) {
  // An atom travels in the pointer itself: a value below 0x10000, such as 0xC001, is a number and
  // must not be read as text.
  if (IS_INTRESOURCE(name)) return FindClassAtom(ATOM(ULONG_PTR(name)), instance);
  return FindClass(WideFrom(name), instance);
}

std::u16string NameArgument(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return {};
  return Widen(name);
}
std::u16string NameArgument(LPCWSTR name) { return WideFrom(name); }

ATOM Register(UINT style, WNDPROC proc, int classExtra, int windowExtra, HINSTANCE instance, HICON icon,
              HCURSOR cursor, HBRUSH background, ULONG_PTR menuName, std::u16string name, HICON iconSmall,
              bool unicode) {
  EnsureSystemClasses();
  // Extra sizes are bytes, and 4096 is the largest accepted. The checks come before any change, so
  // a refused call leaves the list and the atoms as they were.
  if (name.empty() || !proc || classExtra < 0 || windowExtra < 0 || classExtra > 4096 || windowExtra > 4096) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Classes& r = Registry();
  // Only this instance's own classes count as duplicates. The same name may exist on another
  // instance or as a system class, which the new class then hides for its instance.
  for (auto& c : r.all)
    if (!c->system && c->instance == instance && SameName(c->name, name)) {
      SetLastErrorValue(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  auto c = std::make_shared<WindowClass>();
  // The atom must be taken before the next line moves the name away.
  c->atom = AtomFor(name);
  c->name = std::move(name);
  c->instance = instance;
  c->style = style;
  c->proc = proc;
  c->unicode = unicode;
  c->windowExtra = windowExtra;
  c->classExtra.assign(size_t(classExtra), 0);
  c->icon = icon;
  c->iconSmall = iconSmall;
  c->cursor = cursor;
  c->background = background;
  c->menuName = menuName;
  NoteProc(proc, unicode);
  r.all.push_back(c);
  return c->atom;
}

// What the four registrations share: the plain and extended records differ only in their
// size and small icon, the A and W forms in the character set of the names.
template <class Record>
ATOM RegisterFields(const Record& wc, HICON iconSmall, bool wide) {
  if (IS_INTRESOURCE(wc.lpszClassName)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Only an integer menu id is kept, so 101 is stored as 101; a menu named by a string is stored
  // as 0.
  ULONG_PTR menu = IS_INTRESOURCE(wc.lpszMenuName) ? ULONG_PTR(wc.lpszMenuName) : 0;
  return Register(wc.style, wc.lpfnWndProc, wc.cbClsExtra, wc.cbWndExtra, wc.hInstance, wc.hIcon, wc.hCursor,
                  wc.hbrBackground, menu, NameArgument(wc.lpszClassName), iconSmall, wide);
}

// Pass a pointer of the caller's own, as LocalClass returns, not a reference into the list,
// because the erase below moves and destroys the list's elements.
bool Unregister(const std::shared_ptr<WindowClass>& c, HINSTANCE instance) {
  if (!c || c->system || c->instance != instance) {
    SetLastErrorValue(ERROR_CLASS_DOES_NOT_EXIST);
    return false;
  }
  if (c->windows > 0) {
    SetLastErrorValue(ERROR_CLASS_HAS_WINDOWS);
    return false;
  }
  std::erase(Registry().all, c);
  return true;
}

// Searches only the instance's own classes, unlike Lookup, so unregistering cannot reach a global
// class of another instance or a system class.
std::shared_ptr<WindowClass> LocalClass(LPCWSTR name, HINSTANCE instance) {
  for (auto& c : Registry().all) {
    if (c->system || c->instance != instance) continue;
    if (IS_INTRESOURCE(name) ? c->atom == ATOM(ULONG_PTR(name)) : SameName(c->name, WideFrom(name))) return c;
  }
  return nullptr;
}

// Fills what the A and W records have in common. The menu and class names differ in pointer type,
// so the callers set them.
template <class Info>
void Fill(const WindowClass& c, Info* wc) {
  wc->style = c.style;
  wc->lpfnWndProc = c.proc;
  wc->cbClsExtra = int(c.classExtra.size());
  wc->cbWndExtra = c.windowExtra;
  wc->hInstance = c.instance;
  wc->hIcon = c.icon;
  wc->hCursor = c.cursor;
  wc->hbrBackground = c.background;
}

// Lets reading and writing share one table of fields. Each field is accessed as a single LONG, so
// it must be 32 bits wide. Null means the index is not in the table, which callers report as
// ERROR_INVALID_INDEX.
LONG* ClassField(WindowClass& c, int index) {
  switch (index) {
    case GCL_STYLE: return reinterpret_cast<LONG*>(&c.style);
    case GCL_HBRBACKGROUND: return reinterpret_cast<LONG*>(&c.background);
    case GCL_HCURSOR: return reinterpret_cast<LONG*>(&c.cursor);
    case GCL_HICON: return reinterpret_cast<LONG*>(&c.icon);
    case GCL_HICONSM: return reinterpret_cast<LONG*>(&c.iconSmall);
    case GCL_HMODULE: return reinterpret_cast<LONG*>(&c.instance);
    case GCL_MENUNAME: return reinterpret_cast<LONG*>(&c.menuName);
    default: return nullptr;
  }
}

DWORD GetClassLongOf(HWND window, int index) {
  Window* w = Find(window);
  if (!w) return 0;
  WindowClass& c = *w->cls;
  if (index >= 0) {
    // All four bytes must fit: with 8 extra bytes, index 4 is the last accepted (4 + 4 = 8) and 5
    // is refused.
    if (size_t(index) + 4 > c.classExtra.size()) {
      SetLastErrorValue(ERROR_INVALID_INDEX);
      return 0;
    }
    DWORD v;
    // Copied bytewise because the index need not be a multiple of four.
    memcpy(&v, c.classExtra.data() + index, 4);
    return v;
  }
  switch (index) {
    case GCL_WNDPROC: return DWORD(reinterpret_cast<uintptr_t>(c.proc));
    case GCL_CBWNDEXTRA: return DWORD(c.windowExtra);
    case GCL_CBCLSEXTRA: return DWORD(c.classExtra.size());
    case GCW_ATOM: return c.atom;
  }
  if (LONG* field = ClassField(c, index)) return DWORD(*field);
  SetLastErrorValue(ERROR_INVALID_INDEX);
  return 0;
}

// Answers the previous value. The atom and the two extra sizes can be read but not set: they are
// missing from ClassField, so they end in ERROR_INVALID_INDEX.
DWORD SetClassLongOf(HWND window, int index, LONG value, bool unicode) {
  Window* w = Find(window);
  if (!w) return 0;
  WindowClass& c = *w->cls;
  if (index >= 0) {
    if (size_t(index) + 4 > c.classExtra.size()) {
      SetLastErrorValue(ERROR_INVALID_INDEX);
      return 0;
    }
    DWORD old;
    memcpy(&old, c.classExtra.data() + index, 4);
    memcpy(c.classExtra.data() + index, &value, 4);
    return old;
  }
  if (index == GCL_WNDPROC) {
    DWORD old = DWORD(reinterpret_cast<uintptr_t>(c.proc));
    c.proc = reinterpret_cast<WNDPROC>(uintptr_t(DWORD(value)));
    // The character set follows the call used, A or W, and must change together with the procedure
    // so that text is converted correctly for it.
    c.unicode = unicode;
    NoteProc(c.proc, unicode);
    return old;
  }
  if (LONG* field = ClassField(c, index)) {
    LONG old = *field;
    *field = value;
    return DWORD(old);
  }
  SetLastErrorValue(ERROR_INVALID_INDEX);
  return 0;
}

}  // namespace

// Answers a copy of the list, so a caller can walk it while classes are registered or removed, and
// the records it holds stay alive.
std::vector<std::shared_ptr<WindowClass>> AllClasses() { return Registry().all; }

std::shared_ptr<WindowClass> FindClass(std::u16string_view name, HINSTANCE instance) {
  return Lookup([&](const WindowClass& c) { return SameName(c.name, name); }, instance);
}

// Classes on several instances can share an atom, so the instance still decides which one is
// found.
std::shared_ptr<WindowClass> FindClassAtom(ATOM atom, HINSTANCE instance) {
  return Lookup([&](const WindowClass& c) { return c.atom == atom; }, instance);
}

// Adds the record directly, without Register's checks. It must not call EnsureSystemClasses, which
// is what runs it.
void RegisterSystemClass(const char16_t* name, ATOM atom, Kind kind, WNDPROC proc, UINT style, int windowExtra,
                         HBRUSH background) {
  auto c = std::make_shared<WindowClass>();
  c->atom = atom;
  c->name = name;
  c->system = true;
  c->kind = kind;
  c->style = style | CS_GLOBALCLASS;
  c->proc = proc;
  c->windowExtra = windowExtra;
  c->background = background;
  NoteProc(proc, true);
  Registry().all.push_back(c);
  // Ties the name to its fixed atom, so a program's class of the same name gets this atom as well
  // and a search by atom keeps the usual precedence.
  Registry().atoms[Folded(name)] = atom;
}

void EnsureSystemClasses() {
  static bool done = false;
  if (done) return;
  // Set before registering, so a nested call returns at once instead of starting again.
  done = true;
  RegisterControlClasses();
  // The background is system colour index 15 plus one, the form BrushOf takes, and not a real
  // brush handle.
  RegisterSystemClass(u"#32770", 0x8002, Kind::Dialog, DefDlgProcW, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA,
                      reinterpret_cast<HBRUSH>(uintptr_t(15 + 1)));
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  return wc ? RegisterFields(*wc, nullptr, false) : 0;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  return wc ? RegisterFields(*wc, nullptr, true) : 0;
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  // The size tells whether the caller's record has the expected layout, so it is checked before
  // the other fields are read.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterFields(*wc, wc->hIconSm, false);
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterFields(*wc, wc->hIconSm, true);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (!className) return FALSE;
  // An atom is handed on unchanged, since widening it would read from a small number as an
  // address.
  if (IS_INTRESOURCE(className)) return Unregister(LocalClass(reinterpret_cast<LPCWSTR>(className), instance), instance);
  std::u16string name = Widen(className);
  return Unregister(LocalClass(name.c_str(), instance), instance);
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  if (!className) return FALSE;
  return Unregister(LocalClass(className, instance), instance);
}

BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc) {
  if (!className || !wc) return FALSE;
  // Held in a local so that the pointer given to ByName stays valid during the search.
  std::u16string name = IS_INTRESOURCE(className) ? std::u16string() : Widen(className);
  auto c = IS_INTRESOURCE(className) ? ByName(reinterpret_cast<LPCWSTR>(className), instance)
                                     : ByName(name.c_str(), instance);
  if (!c) {
    SetLastErrorValue(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  Fill(*c, wc);
  wc->lpszMenuName = reinterpret_cast<LPCSTR>(c->menuName);
  // Hands back the caller's own argument, so the result is an atom if the class was asked for by
  // atom, and no pointer into the class record gets out.
  wc->lpszClassName = className;
  return TRUE;
}

BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc) {
  if (!className || !wc) return FALSE;
  auto c = ByName(className, instance);
  if (!c) {
    SetLastErrorValue(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  Fill(*c, wc);
  wc->lpszMenuName = reinterpret_cast<LPCWSTR>(c->menuName);
  wc->lpszClassName = className;
  return TRUE;
}

int WINAPI GetClassNameA(HWND window, LPSTR buffer, int size) {
  Window* w = Find(window);
  if (!w) return 0;
  // The name is given as it was registered, with its original case, since folding is used only for
  // comparing and for the atom table.
  return CopyAnsi(w->cls->name, buffer, size);
}

int WINAPI GetClassNameW(HWND window, LPWSTR buffer, int size) {
  Window* w = Find(window);
  if (!w) return 0;
  return CopyWide(w->cls->name, buffer, size);
}

DWORD WINAPI GetClassLongA(HWND window, int index) { return GetClassLongOf(window, index); }
DWORD WINAPI GetClassLongW(HWND window, int index) { return GetClassLongOf(window, index); }
// The A and W forms differ only when the index is GCL_WNDPROC, where the flag gives the new
// procedure's character set.
DWORD WINAPI SetClassLongA(HWND window, int index, LONG value) { return SetClassLongOf(window, index, value, false); }
DWORD WINAPI SetClassLongW(HWND window, int index, LONG value) { return SetClassLongOf(window, index, value, true); }

}  // extern "C"
