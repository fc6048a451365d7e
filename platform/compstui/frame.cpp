// The frame of a sheet: a modal dialog of the sheet's owner with a tab strip named by the
// pages' captions, the pages (child dialogs, each made at its first activation with the
// frame's copy of its record) and the buttons OK, Cancel, Apply and Help (9).
//
// Activation sends PSN_SETACTIVE; a page change sends PSN_KILLACTIVE first to the page
// that is left (a TRUE result keeps it). OK and Apply send PSN_KILLACTIVE to the active
// page, then PSN_APPLY to every page made so far, in order (lParam 1 for OK, 0 for Apply);
// a PSNRET_INVALID result shows that page, PSNRET_INVALID_NOCHANGEPAGE keeps the active
// one, and either keeps the sheet open. Cancel sends PSN_RESET to the pages made, Help
// PSN_HELP to the active page (the button is enabled for pages with PSP_HASHELP). Apply is
// enabled while a page is marked changed (PSM_CHANGED, PSM_UNCHANGED) and cleared by an
// Apply that succeeded.
#include "sheet_private.h"

#include <standin/system.h>
#include <standin/window.h>
#include <win/kernel.h>

#include <algorithm>
#include <cstring>

namespace compstui {

namespace {

constexpr WORD kTabsId = 0x3020;

void Put16(std::vector<BYTE>& t, WORD v) {
  t.push_back(BYTE(v));
  t.push_back(BYTE(v >> 8));
}

void Put32(std::vector<BYTE>& t, DWORD v) {
  Put16(t, WORD(v));
  Put16(t, WORD(v >> 16));
}

// The frame's template: its styles and font; its windows are made at WM_INITDIALOG.
std::vector<BYTE> FrameTemplate() {
  std::vector<BYTE> t;
  Put16(t, 1);
  Put16(t, 0xFFFF);
  Put32(t, 0);
  Put32(t, WS_EX_CONTROLPARENT | WS_EX_CONTEXTHELP);
  Put32(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | DS_3DLOOK);
  Put16(t, 0);
  for (int i = 0; i < 4; ++i) Put16(t, 0);
  Put16(t, 0);  // menu
  Put16(t, 0);  // class
  Put16(t, 0);  // title
  Put16(t, 8);
  Put16(t, 400);
  t.push_back(0);
  t.push_back(1);
  for (char16_t c : std::u16string(u"MS Shell Dlg")) Put16(t, c);
  Put16(t, 0);
  return t;
}

Sheet* SheetOfFrame(HWND frame) { return reinterpret_cast<Sheet*>(GetWindowLongW(frame, DWL_USER)); }

LRESULT Notify(Sheet& s, Page& page, UINT code, LPARAM lParam) {
  if (!page.window || !IsWindow(page.window)) return 0;
  PSHNOTIFY n{{s.frame, 0, code}, lParam};
  return SendMessageW(page.window, WM_NOTIFY, 0, LPARAM(&n));
}

RECT PageArea(Sheet& s) {
  RECT r{};
  GetWindowRect(s.tabs, &r);
  MapWindowPoints(nullptr, s.frame, reinterpret_cast<POINT*>(&r), 2);
  int row = TabRowHeight();
  return {r.left + 4, r.top + row + 4, r.right - 4, r.bottom - 4};
}

bool MakePage(Sheet& s, Page& page) {
  if (page.window) return IsWindow(page.window);
  LPCDLGTEMPLATEW t = page.dialogTemplate.empty()
                          ? page.record.pResource
                          : reinterpret_cast<LPCDLGTEMPLATEW>(page.dialogTemplate.data());
  page.window =
      CreateDialogIndirectParamW(page.record.hInstance, t, s.frame, page.record.pfnDlgProc, LPARAM(&page.record));
  if (!page.window) return false;
  RECT area = PageArea(s);
  SetWindowPos(page.window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOACTIVATE);
  return true;
}

void UpdateButtons(Sheet& s) {
  bool help = s.current >= 0 && (s.pages[size_t(s.current)]->record.dwFlags & PSP_HASHELP);
  EnableWindow(GetDlgItem(s.frame, IDHELP), help);
  bool changed = false;
  for (auto& p : s.pages) changed |= p->changed;
  EnableWindow(GetDlgItem(s.frame, ID_APPLY_NOW), changed);
}

// Shows a page; the one that was active has already agreed to go.
void Show(Sheet& s, int index) {
  if (index < 0 || index >= int(s.pages.size())) return;
  if (s.current >= 0 && s.current != index) ShowWindow(s.pages[size_t(s.current)]->window, SW_HIDE);
  Page& page = *s.pages[size_t(index)];
  if (!MakePage(s, page)) return;
  s.current = index;
  SendMessageW(s.tabs, TCM_SETCURSEL, WPARAM(index), 0);
  Notify(s, page, PSN_SETACTIVE, 0);
  if (!IsWindow(page.window)) return;
  ShowWindow(page.window, SW_SHOW);
  UpdateButtons(s);
  if (HWND first = GetNextDlgTabItem(page.window, nullptr, FALSE)) SendMessageW(s.frame, WM_NEXTDLGCTL, WPARAM(first), TRUE);
}

// Asks the active page to let go: false when it keeps the focus (TRUE to PSN_KILLACTIVE).
bool Leave(Sheet& s) {
  if (s.current < 0) return true;
  return Notify(s, *s.pages[size_t(s.current)], PSN_KILLACTIVE, 0) == 0;
}

bool Apply(Sheet& s, bool ok) {
  if (!Leave(s)) return false;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    Page& page = *s.pages[i];
    if (!page.window) continue;
    LRESULT r = Notify(s, page, PSN_APPLY, ok ? 1 : 0);
    if (r == PSNRET_INVALID) {
      if (int(i) != s.current) Show(s, int(i));
      return false;
    }
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  for (auto& p : s.pages) p->changed = false;
  UpdateButtons(s);
  return true;
}

void Cancel(Sheet& s) {
  for (auto& p : s.pages)
    if (p->window) Notify(s, *p, PSN_RESET, 0);
  EndDialog(s.frame, IDCANCEL);
}

HWND Button(Sheet& s, int id, const char16_t* text, RECT r, DWORD style) {
  HWND b = CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, s.frame, reinterpret_cast<HMENU>(uintptr_t(id)),
                           Instance(), nullptr);
  SendMessageW(b, WM_SETFONT, SendMessageW(s.frame, WM_GETFONT, 0, 0), FALSE);
  return b;
}

void Layout(Sheet& s) {
  int pageWidth = 0, pageHeight = 0;
  for (auto& p : s.pages) {
    pageWidth = std::max(pageWidth, p->width);
    pageHeight = std::max(pageHeight, p->height);
  }
  RECT dlu{7, 7, 50, 14};
  MapDialogRect(s.frame, &dlu);
  int mx = dlu.left, my = dlu.top, bw = dlu.right, bh = dlu.bottom;
  if (pageWidth == 0) {
    RECT empty{0, 0, 212, 114};
    MapDialogRect(s.frame, &empty);
    pageWidth = empty.right;
    pageHeight = empty.bottom;
  }
  int row = TabRowHeight();
  int tabsWidth = pageWidth + 8, tabsHeight = row + pageHeight + 8;
  int gap = MulDiv(4, bw, 50);
  int buttonsWidth = 4 * bw + 3 * gap;
  int width = std::max(mx + tabsWidth + mx, buttonsWidth + 2 * mx);
  int buttonsTop = my + tabsHeight + my;
  int height = buttonsTop + bh + my;
  s.tabs = CreateWindowExW(0, kTabsClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, mx, my,
                           tabsWidth, tabsHeight, s.frame, reinterpret_cast<HMENU>(uintptr_t(kTabsId)), Instance(),
                           nullptr);
  SendMessageW(s.tabs, WM_SETFONT, SendMessageW(s.frame, WM_GETFONT, 0, 0), FALSE);
  int x = width - mx - buttonsWidth;
  const struct {
    int id;
    const char16_t* text;
    DWORD style;
  } buttons[] = {{IDOK, u"OK", BS_DEFPUSHBUTTON},
                 {IDCANCEL, u"Cancel", BS_PUSHBUTTON},
                 {ID_APPLY_NOW, u"&Apply", BS_PUSHBUTTON},
                 {IDHELP, u"Help", BS_PUSHBUTTON}};
  for (const auto& b : buttons) {
    Button(s, b.id, b.text, RECT{x, buttonsTop, x + bw, buttonsTop + bh}, b.style);
    x += bw + gap;
  }
  SendMessageW(s.frame, DM_SETDEFID, IDOK, 0);
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(s.frame, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongW(s.frame, GWL_EXSTYLE)));
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  SetWindowPos(s.frame, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
               w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  for (auto& p : s.pages) {
    TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(p->title.c_str()), 0, 0, 0};
    SendMessageW(s.tabs, TCM_INSERTITEMW, SendMessageW(s.tabs, TCM_GETITEMCOUNT, 0, 0), LPARAM(&item));
  }
}

int PageIndex(Sheet& s, HWND window) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i]->window == window) return int(i);
  return -1;
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<Sheet*>(lParam);
    SetWindowLongW(frame, DWL_USER, LONG(lParam));
    s->frame = frame;
    SetWindowTextW(frame, s->caption.c_str());
    Layout(*s);
    Show(*s, 0);
    UpdateButtons(*s);
    return FALSE;
  }
  Sheet* s = SheetOfFrame(frame);
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (Apply(*s, true)) EndDialog(frame, IDOK);
          return TRUE;
        case IDCANCEL: Cancel(*s); return TRUE;
        case ID_APPLY_NOW:
          if (IsWindowEnabled(GetDlgItem(frame, ID_APPLY_NOW))) Apply(*s, false);
          return TRUE;
        case IDHELP:
          if (s->current >= 0) Notify(*s, *s->pages[size_t(s->current)], PSN_HELP, 0);
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->hwndFrom != s->tabs) return FALSE;
      if (hdr->code == TCN_SELCHANGING) {
        SetWindowLongW(frame, DWL_MSGRESULT, Leave(*s) ? FALSE : TRUE);
        return TRUE;
      }
      if (hdr->code == TCN_SELCHANGE) Show(*s, int(SendMessageW(s->tabs, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      int i = PageIndex(*s, reinterpret_cast<HWND>(wParam));
      if (i >= 0) s->pages[size_t(i)]->changed = message == PSM_CHANGED;
      UpdateButtons(*s);
      return TRUE;
    }
    case PSM_SETCURSEL: {
      int index = int(wParam);
      if (lParam)
        for (size_t i = 0; i < s->pages.size(); ++i)
          if (LPARAM(reinterpret_cast<uintptr_t>(s->pages[i].get())) == lParam) index = int(i);
      bool moved = index == s->current || (index >= 0 && index < int(s->pages.size()) && Leave(*s));
      if (moved) Show(*s, index);
      SetWindowLongW(frame, DWL_MSGRESULT, moved);
      return TRUE;
    }
    case PSM_PRESSBUTTON: {
      int id = wParam == PSBTN_OK ? IDOK : wParam == PSBTN_CANCEL ? IDCANCEL
               : wParam == PSBTN_APPLYNOW ? ID_APPLY_NOW : wParam == PSBTN_HELP ? IDHELP : 0;
      if (id) PostMessageW(frame, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(frame, id)));
      return TRUE;
    }
    case PSM_GETCURRENTPAGEHWND:
      SetWindowLongW(frame, DWL_MSGRESULT,
                     s->current >= 0 ? LONG(reinterpret_cast<uintptr_t>(s->pages[size_t(s->current)]->window)) : 0);
      return TRUE;
    case PSM_GETTABCONTROL:
      SetWindowLongW(frame, DWL_MSGRESULT, LONG(reinterpret_cast<uintptr_t>(s->tabs)));
      return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR RunFrame(Sheet& sheet) {
  std::vector<BYTE> t = FrameTemplate();
  INT_PTR result = DialogBoxIndirectParamW(Instance(), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), sheet.owner,
                                           FrameProc, LPARAM(&sheet));
  sheet.frame = nullptr;
  sheet.tabs = nullptr;
  for (auto& p : sheet.pages) p->window = nullptr;
  return result;
}

}  // namespace compstui
