// Running the input script: when the queue has no posted message and no input left, it
// asks for the next action, which becomes input messages (mouse buttons at a point of the
// control, keys to the focus, characters) or is done as the system does it for a user
// (moving a window, context help, letting time pass). An action may take several steps
// (a combo box drops its list before an item is clicked), each made when the queue asks
// again, so that it sees what the earlier step did. An action no user could do is a
// script error: recorded with its line, it ends the script.
#include "script_private.h"

#include "../controls/controls_private.h"
#include "../dialog/dialog_private.h"

#include <standin/input_script.h>
#include <standin/system.h>
#include <standin/window.h>
#include <win/messagebox.h>
#include <win/propsheet.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace standin::wnd {

namespace {

// The state kept between calls of NextScriptInput: next is the action in hand and step counts the
// calls already spent on it. line is 0 when no action is in progress, and waitUntil holds the
// deadline of a wait over its steps.
struct Runner {
  std::vector<Action> actions;
  size_t next = 0;
  int step = 0;
  bool running = false;
  int line = 0;
  DWORD waitUntil = 0;
  std::vector<ScriptEvent> errors;
  std::vector<ScriptEvent> records;
};

// Made on first use, so that g_fromEnvironment can load a script during static initialization, and
// never deleted, so it can still be reached while other statics are destroyed.
Runner& TheRunner() {
  static auto* r = new Runner;
  return *r;
}

// Thrown from wherever an action turns out to be impossible, and caught only in NextScriptInput,
// which adds the line and stops the script.
struct Failure {
  std::string text;
};

enum class Did { Queued, Acted, Waiting };

// The two parts are independent: did tells the queue what happened in this step, and done tells
// whether the script goes on to the next action or calls this one again with a higher step.
struct Outcome {
  Did did;
  bool done;
};

std::string Id(int id) { return "control " + std::to_string(id); }

Window* Active() {
  Window* active = FindQuiet(GetActiveWindow());
  if (!active) throw Failure{"there is no active window"};
  return active;
}

// The control of that id that a user can reach in the active window.
Window* Reachable(int id) {
  Window* active = Active();
  // Searches level by level, so among controls that share an id the shallower ones come first. The
  // first match that is both visible and enabled wins; a hidden twin does not get in the way of a
  // usable one.
  std::vector<Window*> level = active->children, matches;
  while (!level.empty()) {
    std::vector<Window*> below;
    for (Window* w : level) {
      if (int(w->id) == id) matches.push_back(w);
      below.insert(below.end(), w->children.begin(), w->children.end());
    }
    level = std::move(below);
  }
  for (Window* m : matches)
    if (IsVisible(m) && IsEnabled(m)) return m;
  if (!matches.empty()) throw Failure{Id(id) + (IsVisible(matches[0]) ? " is disabled" : " is hidden")};
  // Nothing in the active window has the id. Looking through the other windows only serves to tell
  // a control that is elsewhere from one that does not exist.
  for (Window* w : AllWindows())
    if ((w->style & WS_CHILD) && int(w->id) == id) throw Failure{Id(id) + " is not in the active window"};
  throw Failure{Id(id) + " is missing"};
}

POINT Centre(Window* w) {
  RECT c = ClientRect(w);
  return {c.right / 2, c.bottom / 2};
}

// The window a mouse message at that point of `target` reaches: the one that holds the
// mouse, else the deepest child under the point.
Window* Under(Window* target, POINT client, POINT* local) {
  POINT o = ClientOrigin(target);
  // Screen coordinates are the common ground between the two windows. With the target's origin at
  // (100, 50), client point (10, 5) is screen (110, 55); a child whose origin is (105, 52) gets it
  // as (5, 3).
  POINT screen{o.x + client.x, o.y + client.y};
  Window* to = FindQuiet(GetCapture());
  if (!to) {
    to = target;
    for (bool deeper = true; deeper;) {
      deeper = false;
      for (Window* c : to->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        RECT r = WindowScreenRect(c);
        if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom) continue;
        // A child that answers HTTRANSPARENT lets the mouse through, so the search moves on to its
        // next sibling and, if none takes the point, stays with the parent.
        if (Send(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
        to = c;
        deeper = true;
        break;
      }
    }
  }
  POINT p = ClientOrigin(to);
  *local = {screen.x - p.x, screen.y - p.y};
  return to;
}

void Mouse(UINT message, Window* target, POINT client, WPARAM keys) {
  POINT local;
  Window* to = Under(target, client, &local);
  QueueInput(MSG{to->handle, message, keys, MAKELPARAM(local.x, local.y), 0, {}});
}

// The button's own flag goes with the press only, as the button is no longer down at the release.
// Other keys, such as MK_CONTROL, go with both.
void Click(Window* target, POINT client, WPARAM keys = 0, bool right = false) {
  Mouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, target, client, keys | (right ? MK_RBUTTON : MK_LBUTTON));
  Mouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, target, client, keys);
}

HWND KeyTarget() {
  HWND focus = GetFocus();
  if (focus) return focus;
  return Active()->handle;
}

// The target is taken once, so the presses and releases of one stroke go to the same window.
// Modifiers are pressed before the key and released after it in reverse order.
void Key(const KeyStroke& k) {
  HWND to = KeyTarget();
  if (k.alt) {
    QueueInput(MSG{to, WM_SYSKEYDOWN, VK_MENU, 0x20380001, 0, {}});
    // Bit 29 of the last word says that Alt is held. It is set for the second key's press and
    // release, and clear in the release of Alt itself.
    QueueInput(MSG{to, WM_SYSKEYDOWN, WPARAM(k.vk), 0x20000001, 0, {}});
    QueueInput(MSG{to, WM_SYSKEYUP, WPARAM(k.vk), LPARAM(0xE0000001), 0, {}});
    QueueInput(MSG{to, WM_KEYUP, VK_MENU, LPARAM(0xC0380001), 0, {}});
    return;
  }
  if (k.shift) QueueInput(MSG{to, WM_KEYDOWN, VK_SHIFT, 0x002A0001, 0, {}});
  if (k.control) QueueInput(MSG{to, WM_KEYDOWN, VK_CONTROL, 0x001D0001, 0, {}});
  QueueInput(MSG{to, WM_KEYDOWN, WPARAM(k.vk), 0x00000001, 0, {}});
  QueueInput(MSG{to, WM_KEYUP, WPARAM(k.vk), LPARAM(0xC0000001), 0, {}});
  if (k.control) QueueInput(MSG{to, WM_KEYUP, VK_CONTROL, LPARAM(0xC01D0001), 0, {}});
  if (k.shift) QueueInput(MSG{to, WM_KEYUP, VK_SHIFT, LPARAM(0xC02A0001), 0, {}});
}

// In a dialog the focus moves through WM_NEXTDLGCTL, so the dialog can keep its default button in
// step, which setting the focus directly would bypass. TRUE says that the first parameter is a
// window handle.
void Focus(Window* control) {
  if (Window* dialog = TopDialogOf(control))
    Send(dialog, WM_NEXTDLGCTL, WPARAM(control->handle), TRUE);
  else
    SetFocusTo(control);
}

int FindItem(HWND list, const ScriptItem& item, const char* what) {
  int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  if (item.byIndex) {
    // Indexes start at 0, so a list of three items has #0 to #2 and #3 is an error.
    if (item.index >= count) throw Failure{std::string(what) + " has no item #" + std::to_string(item.index)};
    return item.index;
  }
  LRESULT i = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(item.text.c_str()));
  if (i == LB_ERR) throw Failure{std::string(what) + " has no item \"" + WideToUtf8(item.text) + "\""};
  return int(i);
}

// Scrolls the list (as a user drags its scroll bar) until the item shows, and answers a
// point inside the item.
POINT ItemPoint(HWND list, int index) {
  Window* w = FindQuiet(list);
  RECT r;
  SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
  // An item that is only partly in view is scrolled too. Its rectangle has to be read again
  // afterwards, because the item has moved, and not always to the top: near the end a list may
  // have nothing left to scroll.
  if (r.top < 0 || r.bottom > ClientRect(w).bottom) {
    SendMessageW(list, LB_SETTOPINDEX, WPARAM(index), 0);
    SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
  }
  // Stays near the left edge but inside narrow items: a width of 100 gives 4 pixels from the left,
  // a width of 6 gives 3.
  return {r.left + std::min<LONG>(4, (r.right - r.left) / 2), (r.top + r.bottom) / 2};
}

// Serves both select and clear, told apart by the last parameter. The control is looked up again
// at each step, since the step before may have changed it.
Outcome Select(const Action& a, int step, bool clear) {
  Window* target = Reachable(a.id);
  std::string what = Id(a.id);
  if (target->cls->kind == Kind::ListBox) {
    bool multiple = target->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    if (clear && !multiple) throw Failure{"no user can clear an item of " + what + ", a list of one selection"};
    int index = FindItem(target->handle, a.item, what.c_str());
    bool selected = SendMessageW(target->handle, LB_GETSEL, WPARAM(index), 0) > 0;
    // A click toggles an item in these lists, so an item already in the wanted state must be left
    // alone: select finds it selected (true != false), or clear finds it not selected (false !=
    // true).
    if (multiple && selected != clear) return {Did::Acted, true};
    POINT p = ItemPoint(target->handle, index);
    // In an extended list a plain click would drop the rest of the selection; with Ctrl held it
    // toggles this one item.
    Click(target, p, (target->style & LBS_EXTENDEDSEL) ? MK_CONTROL : 0);
    return {Did::Queued, true};
  }
  if (target->cls->kind == Kind::ComboBox) {
    if (clear) throw Failure{"no user can clear an item of " + what + ", a combo box"};
    HWND list = ListOfCombo(target->handle);
    bool simple = (target->style & 3) == CBS_SIMPLE;
    // The first step only opens the list, and the item is clicked in the next, once the list is
    // there. As the click is made at step 0 only, a list that stays shut ends in the error below
    // and not in endless clicks.
    if (step == 0 && !simple && !ComboDropped(target->handle)) {
      Click(target, ComboDropPoint(target->handle));
      return {Did::Queued, false};
    }
    Window* l = FindQuiet(list);
    if (!l || !IsVisible(l)) throw Failure{"the list of " + what + " did not drop"};
    int index = FindItem(list, a.item, what.c_str());
    Click(l, ItemPoint(list, index));
    return {Did::Queued, true};
  }
  throw Failure{what + " is no list"};
}

Outcome Scroll(const Action& a, int step) {
  Window* bar = Reachable(a.id);
  if (bar->cls->kind != Kind::ScrollBar) throw Failure{Id(a.id) + " is no scroll bar"};
  const std::string& w = a.word;
  if (w == "top" || w == "bottom" || w == "left" || w == "right") {
    // The focus is given in a step of its own, so whatever it sets off happens before the Home or
    // End key is queued.
    if (step == 0) {
      Focus(bar);
      return {Did::Acted, false};
    }
    int vk = (w == "top" || w == "left") ? VK_HOME : VK_END;
    QueueInput(MSG{bar->handle, WM_KEYDOWN, WPARAM(vk), 1, 0, {}});
    QueueInput(MSG{bar->handle, WM_KEYUP, WPARAM(vk), LPARAM(0xC0000001), 0, {}});
    return {Did::Queued, true};
  }
  // A drag is a press on the thumb, a move with the button held and a release at the point for the
  // wanted position. All three go straight to the bar, without the search for the window under the
  // point.
  if (w == "thumb") {
    POINT from;
    if (!ScrollPartPoint(bar->handle, ScrollPart::Thumb, &from)) throw Failure{Id(a.id) + " has no thumb to drag"};
    POINT to = ScrollThumbPointFor(bar->handle, a.number);
    QueueInput(MSG{bar->handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y), 0, {}});
    QueueInput(MSG{bar->handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y), 0, {}});
    QueueInput(MSG{bar->handle, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y), 0, {}});
    return {Did::Queued, true};
  }
  // The last choice stands for pagedown and pageright. Nothing else gets here, as the parser
  // admits only known words and the ends and the thumb were dealt with above.
  ScrollPart part = (w == "lineup" || w == "lineleft")     ? ScrollPart::LineUp
                    : (w == "linedown" || w == "lineright") ? ScrollPart::LineDown
                    : (w == "pageup" || w == "pageleft")    ? ScrollPart::PageUp
                                                            : ScrollPart::PageDown;
  POINT p;
  if (!ScrollPartPoint(bar->handle, part, &p)) throw Failure{Id(a.id) + " has no room to " + w};
  Click(bar, p);
  return {Did::Queued, true};
}

// A word that is not in the list gives back id. So "press 12" works, where the word is "12" and
// the id is 12.
int PressId(const std::string& word, int id) {
  if (word == "ok") return IDOK;
  if (word == "cancel") return IDCANCEL;
  if (word == "apply") return ID_APPLY_NOW;
  if (word == "help") return IDHELP;
  if (word == "yes") return IDYES;
  if (word == "no") return IDNO;
  if (word == "retry") return IDRETRY;
  if (word == "abort") return IDABORT;
  if (word == "ignore") return IDIGNORE;
  return id;
}

Outcome Page(const Action& a) {
  Window* sheet = Active();
  HWND tabs = reinterpret_cast<HWND>(Send(sheet, PSM_GETTABCONTROL, 0, 0));
  Window* strip = FindQuiet(tabs);
  if (!strip) throw Failure{"the active window is no property sheet"};
  int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  int index = -1;
  if (a.text.empty()) {
    // Pages are counted from 1 in a script and tabs from 0, so page 2 is tab 1.
    index = a.number - 1;
    if (index >= count) throw Failure{"the sheet has no page " + std::to_string(a.number)};
  } else {
    // Stops at the first tab with that title, so of two pages with the same title the earlier is
    // taken.
    for (int i = 0; i < count && index < 0; ++i) {
      WCHAR text[128] = {};
      TCITEMW item{TCIF_TEXT, 0, 0, text, 128, 0, 0};
      SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
      if (SameText(WideFrom(text), a.text)) index = i;
    }
    if (index < 0) throw Failure{"the sheet has no page \"" + WideToUtf8(a.text) + "\""};
  }
  if (!IsVisible(strip) || !IsEnabled(strip)) throw Failure{"the tabs of the sheet are not shown"};
  RECT r{};
  SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r));
  Click(strip, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return {Did::Queued, true};
}

Outcome Wait(const Action& a, int step) {
  Runner& r = TheRunner();
  // The deadline is set once. Setting it at each step would push it back whenever a timer came
  // due.
  if (step == 0) r.waitUntil = VirtualClock() + DWORD(a.number);
  // Timers already due go first: time stands still until the queue has dealt with them, even for
  // "wait 0".
  if (AnyTimerDue()) return {Did::Waiting, false};
  DWORD now = VirtualClock(), due = 0;
  // Moves time from one timer to the next instead of jumping. With the clock at 1000, "wait 500"
  // ends at 1500; a timer due at 1200 moves the clock by 200 and gets its turn, and a later step
  // adds the last 300. A timer due exactly at the deadline still runs within the wait.
  if (NextTimerDue(&due) && due > now && due <= r.waitUntil) {
    AdvanceVirtualClock(due - now);
    return {Did::Waiting, false};
  }
  if (r.waitUntil > now) AdvanceVirtualClock(r.waitUntil - now);
  return {Did::Acted, true};
}

// Carries out one step of an action. It throws Failure when the action cannot be done, so it must
// be called where that is caught.
Outcome Perform(const Action& a, int step) {
  switch (a.verb) {
    case Verb::Click: {
      Window* target = Reachable(a.id);
      Click(target, a.hasPoint ? a.point : Centre(target));
      return {Did::Queued, true};
    }
    case Verb::Select: return Select(a, step, false);
    case Verb::Clear: return Select(a, step, true);
    case Verb::Type:
      // With an id, the first step moves the focus and the second types, so the characters follow
      // the focus to wherever it has settled by then.
      if (a.hasId && step == 0) {
        Focus(Reachable(a.id));
        return {Did::Acted, false};
      }
      if (!GetFocus()) throw Failure{"nothing has the focus to type into"};
      for (char16_t c : a.text) QueueInput(MSG{GetFocus(), WM_CHAR, c, 1, 0, {}});
      return {Did::Queued, true};
    case Verb::Focus: Focus(Reachable(a.id)); return {Did::Acted, true};
    case Verb::Key: Key(a.key); return {Did::Queued, true};
    case Verb::Help: {
      Window* target = Reachable(a.id);
      POINT o = ClientOrigin(target), c = Centre(target);
      HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, int(target->id), target->handle, target->helpId,
                    {o.x + c.x, o.y + c.y}};
      // Sent at once and not queued, so the help request has been handled when this step returns.
      // The point in info is in screen coordinates, hence the added origin.
      Send(target, WM_HELP, 0, LPARAM(&info));
      return {Did::Acted, true};
    }
    case Verb::Menu: {
      Window* target = Reachable(a.id);
      Click(target, Centre(target), 0, true);
      return {Did::Queued, true};
    }
    case Verb::Press: {
      Window* button = Reachable(PressId(a.word, a.id));
      if (button->cls->kind != Kind::Button) throw Failure{Id(int(button->id)) + " is no button"};
      Click(button, Centre(button));
      return {Did::Queued, true};
    }
    case Verb::Page: return Page(a);
    case Verb::Scroll: return Scroll(a, step);
    case Verb::Answer: {
      Window* box = Active();
      // The check keeps an answer from pressing an OK button in an ordinary dialog that happens to
      // be active.
      if (!box->dialog || !box->dialog->messageBox) throw Failure{"the active window is no message box"};
      Window* button = FindQuiet(GetDlgItem(box->handle, PressId(a.word, 0)));
      if (!button || !IsVisible(button)) throw Failure{"the message box has no " + a.word + " button"};
      Click(button, Centre(button));
      return {Did::Queued, true};
    }
    case Verb::Move: {
      Window* top = Active();
      SetPosition(top, nullptr, a.point.x, a.point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return {Did::Acted, true};
    }
    case Verb::Wait: return Wait(a, step);
  }
  return {Did::Acted, true};
}

// The constructor of the global below runs before main, so a script named in the environment is
// loaded before the program's own code starts.
struct ScriptFromEnvironment {
  ScriptFromEnvironment() {
    const char* path = getenv(kInputScriptVariable);
    if (!path || !*path) return;
    // Copied before unsetenv, which may end the life of the string getenv returned. With the
    // variable gone, processes started later do not inherit the script.
    std::string copy = path;
    unsetenv(kInputScriptVariable);
    std::string error;
    if (!LoadInputScriptFile(copy, &error)) TheRunner().errors.push_back(ScriptEvent{0, error});
  }
} g_fromEnvironment;

}  // namespace

// Makes one step per call: each way through the loop body returns. The script still counts as
// running after its last action and ends at the next call, which finds nothing left.
ScriptStep NextScriptInput() {
  Runner& r = TheRunner();
  while (r.running && r.next < r.actions.size()) {
    const Action& a = r.actions[r.next];
    // Set before the step and kept after it, so events recorded while the queued input is handled
    // still carry this action's line.
    r.line = a.line;
    Outcome o;
    try {
      o = Perform(a, r.step);
    } catch (const Failure& f) {
      r.errors.push_back(ScriptEvent{a.line, f.text});
      r.running = false;
      r.line = 0;
      return ScriptStep::None;
    }
    // The step goes back to 0 with each new action, because actions use step 0 to tell that they
    // are starting.
    if (o.done) {
      ++r.next;
      r.step = 0;
    } else {
      ++r.step;
    }
    switch (o.did) {
      case Did::Queued: return ScriptStep::Queued;
      case Did::Acted: return ScriptStep::Acted;
      case Did::Waiting: return ScriptStep::Waiting;
    }
  }
  r.running = false;
  r.line = 0;
  return ScriptStep::None;
}

int CurrentScriptLine() { return TheRunner().line; }

void RecordScriptEvent(const std::string& text) {
  Runner& r = TheRunner();
  r.records.push_back(ScriptEvent{r.line, text});
}

}  // namespace standin::wnd

namespace standin {

// Parses into a local list first, so a bad script leaves the one now loaded, and its progress, as
// it was. Errors and records of earlier scripts are kept. A script without actions loads well but
// does not run.
bool LoadInputScript(const std::string& text, std::string* error) {
  std::vector<wnd::Action> actions;
  if (!wnd::ParseScript(text, &actions, error)) return false;
  wnd::Runner& r = wnd::TheRunner();
  r.actions = std::move(actions);
  r.next = 0;
  r.step = 0;
  r.line = 0;
  r.running = !r.actions.empty();
  return true;
}

bool LoadInputScriptFile(const std::string& path, std::string* error) {
  // A drive letter, as in C:\in.txt, marks a Windows path, which has to be mapped to the host.
  // Other paths are opened as given.
  bool windowsPath = path.size() >= 2 && path[1] == ':';
  std::string host = windowsPath ? MapPath(std::string_view(path)) : path;
  std::ifstream in(host, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the script " + path;
    return false;
  }
  std::stringstream all;
  all << in.rdbuf();
  return LoadInputScript(all.str(), error);
}

// Stays true after the last action until the queue asks once more, so it turns false only when
// NextScriptInput finds no action left.
bool InputScriptRunning() { return wnd::TheRunner().running; }

std::vector<ScriptEvent> InputScriptErrors() { return wnd::TheRunner().errors; }

std::vector<ScriptEvent> InputScriptRecords() { return wnd::TheRunner().records; }

// Puts back a fresh Runner, which drops the recorded errors and events along with the script; read
// them before calling this.
void ClearInputScript() {
  wnd::Runner& r = wnd::TheRunner();
  r = wnd::Runner();
}

}  // namespace standin
