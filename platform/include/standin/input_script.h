// The input script: what a user does to the windows of this process, one action a line,
// given by a test or in a file handed to a started program (the variable below names it,
// the way the command line travels). GetMessage takes the next action when it has no
// posted message; each action reaches the window procedures as input does (mouse
// buttons, keys, characters), so the controls notify by themselves.
//
// Lines (blank lines and lines starting with '#' are skipped; <id> is a control id in the
// active window, <item> a quoted item text or #<index>):
//   click <id> [<x> <y>]          left click, at the centre or at a point of the control
//   select <id> <item>            selects a list or combo-box item as the mouse does
//   clear <id> <item>             clears an item of a multiple-selection list
//   type [<id>] "text"            focuses the control (when given) and types the text
//   focus <id>                    moves the focus there as the Tab key would
//   key <key>                     Enter, Esc, Tab, Shift+Tab, Space, F1, Up, Down, Left,
//                                 Right, Home, End, PageUp, PageDown, Delete, Backspace,
//                                 Alt+<letter>
//   help <id>                     context help on the control (WM_HELP)
//   menu <id>                     right click (WM_CONTEXTMENU)
//   press ok|cancel|apply|help|yes|no|<id>   presses a button of the active dialog or sheet
//   page <n>|"caption"            selects a page of the active property sheet (from 1)
//   scroll <id> <code> [<pos>]    lineup, linedown, pageup, pagedown, top, bottom (and the
//                                 left/right forms), thumb <pos>
//   answer ok|cancel|yes|no|retry|abort|ignore  answers the active message box
//   move <x> <y>                  moves the active window to that screen point
//   wait <ms>                     lets that much time pass on the virtual clock
//
// An action no user could do (a control that is missing, hidden, disabled or not in the
// active window) is a script error: it is recorded with its line and ends the script.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace standin {

// The file of a started program's script (a Windows path of the machine or a host path);
// the program's window system reads it when it loads.
inline constexpr const char* kInputScriptVariable = "ZB_INPUT_SCRIPT";

struct ScriptEvent {
  int line = 0;  // the script line it belongs to (0 when no line was running)
  std::string text;
  bool operator==(const ScriptEvent&) const = default;
};

// Makes `text` the input script of this process. A bad line refuses the whole script:
// false, with "line <n>: ..." in *error, and nothing of it runs.
ZB_API bool LoadInputScript(const std::string& text, std::string* error = nullptr);
ZB_API bool LoadInputScriptFile(const std::string& path, std::string* error = nullptr);
// True while lines remain and no error has ended the script.
ZB_API bool InputScriptRunning();
// Errors that ended the script, and what the system did for want of input (a modal
// window cancelled as Esc would), in order.
ZB_API std::vector<ScriptEvent> InputScriptErrors();
ZB_API std::vector<ScriptEvent> InputScriptRecords();
ZB_API void ClearInputScript();

}  // namespace standin
