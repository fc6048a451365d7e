// The message box as a window: while an input script runs, MessageBoxA/W (which keeps its
// record) shows the box as a modal dialog of its owner with the text, the type's icon and
// buttons, and the script's lines answer it ("answer yes", or a press). Esc answers
// Cancel, or OK for a box of one button; a box without either ignores it.
#include "dialog_private.h"

#include <standin/input_script.h>
#include <standin/messagebox.h>
#include <standin/system.h>
#include <win/images.h>
#include <win/messagebox.h>

namespace standin::wnd {

namespace {

// Shows a message box by building a dialog template in memory and running it as a modal dialog.
// Present measures the text, lays out icon, label and buttons in dialog units, and passes a
// BoxState to BoxProc through the creation parameter. BoxProc keeps that pointer in the window's
// DWL_USER slot and ends the dialog with a button's id, which Present returns. The static
// g_install registers Present as the presenter while the program runs.
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kIconId = 20;

struct Button {
  WORD id;
  const char16_t* text;
};

// The order is the order on screen from left to right, and Present picks the default button by its
// index here.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
  }
}

ULONG_PTR IconOfType(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONSTOP: return 32513;
    case MB_ICONQUESTION: return 32514;
    case MB_ICONWARNING: return 32515;
    case MB_ICONINFORMATION: return 32516;
  }
  return 0;
}

// The text broken into lines of at most `width` characters, at blanks where it can.
std::vector<std::u16string> Lines(const std::u16string& text, size_t width) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The test includes the end of the text, so an empty text gives one empty line and a text ending
  // in a newline gives an empty last line.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    std::u16string para = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!para.empty() && para.back() == u'\r') para.pop_back();
    while (para.size() > width) {
      size_t cut = para.rfind(u' ', width);
      // Without a usable blank the line is cut at the full width, so a long word is split. At
      // width 8, "hello world" breaks at the blank at 5, which is dropped.
      if (cut == std::u16string::npos || cut == 0) cut = width;
      lines.push_back(para.substr(0, cut));
      para = para.substr(cut == width ? cut : cut + 1);
    }
    lines.push_back(para);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return lines;
}

struct BoxState {
  UINT type;
  std::vector<Button> buttons;
  WORD defaultId;
};

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Window* w = FindQuiet(box);
    w->dialog->messageBox = true;
    SetWindowLongW(box, DWL_USER, LONG(lParam));
    auto* state = reinterpret_cast<BoxState*>(lParam);
    if (ULONG_PTR icon = IconOfType(state->type))
      SendDlgItemMessageW(box, kIconId, STM_SETICON, WPARAM(LoadIconW(nullptr, MAKEINTRESOURCEW(icon))), 0);
    // The focus is set here, so the answer below is FALSE: TRUE would let the dialog manager
    // choose the control itself.
    SetFocus(GetDlgItem(box, state->defaultId));
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* state = reinterpret_cast<BoxState*>(GetWindowLongW(box, DWL_USER));
  WORD id = LOWORD(wParam);
  bool has = false, hasCancel = false;
  for (const Button& b : state->buttons) {
    has |= b.id == id;
    hasCancel |= b.id == IDCANCEL;
  }
  // DefDlgProcW turns closing into IDCANCEL even when the box has no such button, so the command
  // must be caught here. With a single button its id becomes the answer; otherwise the box stays
  // open.
  if (id == IDCANCEL && !hasCancel) {
    if (state->buttons.size() == 1) EndDialog(box, state->buttons[0].id);
    return TRUE;
  }
  if (has) EndDialog(box, id);
  return TRUE;
}

int Present(const MessageBoxCall& call) {
  if (!InputScriptRunning()) return 0;
  BoxState state{call.type, ButtonsOf(call.type), 0};
  std::u16string text = Utf8ToWide(call.text);
  std::vector<std::u16string> lines = Lines(text, 60);
  size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, l.size());
  bool icon = IconOfType(call.type) != 0;
  // The icon starts at 10 and is 21 wide, so with a gap of 10 the text starts at 41.
  int textX = icon ? 41 : 10;
  // Four horizontal units are one average character and eight vertical units one line of text; the
  // extra 4 leave some slack for wider letters.
  int textWidth = int(longest) * 4 + 4;
  int textHeight = int(lines.size()) * 8;
  int buttons = int(state.buttons.size());
  // Three buttons take 3 * 50 + 2 * 6 = 162 units, which makes the box at least 182 wide.
  int buttonsWidth = buttons * 50 + (buttons - 1) * 6;
  int cx = std::max(textX + textWidth + 10, buttonsWidth + 20);
  // One line of text beside an icon gives max(8, 21) + 14 = 35 for the top of the buttons and a
  // box height of 56.
  int top = std::max(textHeight, icon ? 21 : 0) + 14;
  int cy = top + 14 + 7;

  DialogTemplate t;
  t.extended = true;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.cx = short(cx);
  t.cy = short(cy);
  t.title = TemplateName{true, false, 0, Utf8ToWide(call.caption)};
  t.hasFont = true;
  t.pointSize = 8;
  t.weight = 400;
  t.face = u"MS Shell Dlg";
  if (icon) {
    TemplateItem i;
    i.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    i.x = 10, i.y = 7, i.cx = 21, i.cy = 20, i.id = kIconId;
    i.cls = TemplateName{true, true, WC_STATIC_ATOM, {}};
    t.items.push_back(i);
  }
  TemplateItem label;
  // SS_NOPREFIX shows an ampersand in the message as it is, where a label would otherwise
  // underline the next letter.
  label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  label.x = short(textX), label.y = 10, label.cx = short(textWidth), label.cy = short(textHeight);
  label.id = kTextId;
  label.cls = TemplateName{true, true, WC_STATIC_ATOM, {}};
  label.title = TemplateName{true, false, 0, text};
  t.items.push_back(label);
  // A box of one button keeps index 0, since index 1 would lie outside the list.
  int defaultIndex = (call.type & MB_DEFBUTTON2) && buttons > 1 ? 1 : 0;
  state.defaultId = state.buttons[size_t(defaultIndex)].id;
  int x = (cx - buttonsWidth) / 2;
  for (int i = 0; i < buttons; ++i) {
    TemplateItem b;
    b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
              (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // The step of 56 is a button's width of 50 and the gap of 6. Two buttons in a box 126 wide
    // start at 10 and 66.
    b.x = short(x + i * 56), b.y = short(top), b.cx = 50, b.cy = 14, b.id = state.buttons[size_t(i)].id;
    b.cls = TemplateName{true, true, WC_BUTTON_ATOM, {}};
    b.title = TemplateName{true, false, 0, state.buttons[size_t(i)].text};
    t.items.push_back(b);
  }
  // An owner handle that names no window is replaced by null. The state may live on this stack
  // frame because the call returns after the dialog has ended.
  INT_PTR answer = RunModalDialog(nullptr, t, FindQuiet(call.owner) ? call.owner : nullptr, BoxProc, LPARAM(&state),
                                  true);
  // An answer that is no button's id, such as -1 for a dialog that could not be made, becomes 0.
  for (const Button& b : state.buttons)
    if (b.id == answer) return int(answer);
  return 0;
}

// The destructor takes the presenter out again, so it is not called once this object is gone.
struct Install {
  Install() { SetMessageBoxPresenter(Present); }
  ~Install() { SetMessageBoxPresenter(nullptr); }
} g_install;

}  // namespace

}  // namespace standin::wnd
