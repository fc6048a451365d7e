/*
 * Drives one modal dialog for the tests and keeps what happened in function-local statics that
 * outlive it. Run clears the notes, loads the input script and opens the dialog; FixtureProc fills
 * the controls, calls the test's hook and only then starts recording. Each notification is noted
 * before it is acted on. OK or Cancel takes a picture of the controls, stops the recording and
 * ends the dialog, in that order, so that tests can read Notes, LastPicture and NestedResult after
 * the windows are gone.
 */
#include "fixture_dialog.h"

#include <win/images.h>

#include <algorithm>
#include <cstdio>

namespace zbtest {

namespace {

// The order gives the item indexes the tests expect, such as A4 at 2 and A5 at 3.
const char16_t* const kPapers[] = {u"Letter", u"Legal", u"A4", u"A5", u"B5", u"Executive", u"Envelope"};

std::function<void(HWND)>& InitHook() {
  static std::function<void(HWND)> hook;
  return hook;
}

// On from the end of WM_INITDIALOG until OK or Cancel, so that neither filling the controls nor
// closing the dialog adds notes.
bool g_recording = false;
// Lets FixtureProc, a plain callback without access to the test object, find the nested template.
HMODULE g_fixture = nullptr;

std::u16string TextOf(HWND dialog, int id) {
  WCHAR text[128] = {};
  GetDlgItemTextW(dialog, id, text, 128);
  return text;
}

// Must run before EndDialog, while the controls still exist and hold the focus.
void TakePicture(HWND d) {
  Picture& p = LastPicture();
  p = Picture();
  // Relies on the three radio ids being consecutive.
  for (int i = 0; i < 3; ++i) p.radios[i] = IsDlgButtonChecked(d, kRadio1 + i);
  p.check = IsDlgButtonChecked(d, kCheck);
  p.threeState = IsDlgButtonChecked(d, kThreeState);
  p.name = TextOf(d, kName);
  p.copies = TextOf(d, kCopies);
  p.comboText = TextOf(d, kEditCombo);
  p.list = int(SendDlgItemMessageW(d, kList, LB_GETCURSEL, 0, 0));
  p.combo = int(SendDlgItemMessageW(d, kCombo, CB_GETCURSEL, 0, 0));
  p.ownerCombo = int(SendDlgItemMessageW(d, kOwnerCombo, CB_GETCURSEL, 0, 0));
  int items[16];
  int n = int(SendDlgItemMessageW(d, kExtended, LB_GETSELITEMS, 16, LPARAM(items)));
  // A failed query returns LB_ERR, which is negative; the lower bound of 0 turns it into an empty
  // selection.
  p.extended.assign(items, items + std::max(n, 0));
  p.hscroll = GetScrollPos(GetDlgItem(d, kSlider), SB_CTL);
  p.vscroll = GetScrollPos(GetDlgItem(d, kCopiesSpin), SB_CTL);
  p.focus = GetFocus();
}

INT_PTR CALLBACK NestedProc(HWND d, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(d, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// A scroll bar control only reports the user's action, so the procedure has to move it. The
// horizontal codes share the values of the vertical ones, so one switch serves both bars.
void Scroll(HWND bar, int code, int pos) {
  int min = 0, max = 0;
  GetScrollRange(bar, SB_CTL, &min, &max);
  int now = GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINEUP: now -= 1; break;
    case SB_LINEDOWN: now += 1; break;
    case SB_PAGEUP: now -= 4; break;
    case SB_PAGEDOWN: now += 4; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: now = pos; break;
    case SB_TOP: now = min; break;
    case SB_BOTTOM: now = max; break;
    // SB_ENDSCROLL lands here and leaves the position alone.
    default: return;
  }
  SetScrollPos(bar, SB_CTL, std::clamp(now, min, max), TRUE);
}

INT_PTR CALLBACK FixtureProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG:
      for (const char16_t* p : kPapers) {
        SendDlgItemMessageW(d, kList, LB_ADDSTRING, 0, LPARAM(p));
        SendDlgItemMessageW(d, kExtended, LB_ADDSTRING, 0, LPARAM(p));
        SendDlgItemMessageW(d, kCombo, CB_ADDSTRING, 0, LPARAM(p));
        SendDlgItemMessageW(d, kEditCombo, CB_ADDSTRING, 0, LPARAM(p));
        SendDlgItemMessageW(d, kOwnerCombo, CB_ADDSTRING, 0, LPARAM(p));
      }
      SendDlgItemMessageW(d, kCopies, EM_LIMITTEXT, 4, 0);
      SetScrollRange(GetDlgItem(d, kCopiesSpin), SB_CTL, 1, 9999, FALSE);
      SetScrollRange(GetDlgItem(d, kSlider), SB_CTL, 0, 8, FALSE);
      SetScrollPos(GetDlgItem(d, kSlider), SB_CTL, 2, FALSE);
      // The hook comes after the filling, so it sees complete controls, and before recording, so
      // its own changes leave no notes.
      if (InitHook()) InitHook()(d);
      g_recording = true;
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      if (g_recording) RecordedNotes().push_back(Note{m, id, code});
      if ((id == IDOK || id == IDCANCEL) && code == BN_CLICKED) {
        TakePicture(d);
        g_recording = false;
        EndDialog(d, id);
      } else if (id == kAdvanced && code == BN_CLICKED) {
        // Does not return until the nested dialog ends. That dialog has its own procedure, so its
        // commands are not recorded.
        NestedResult() = DialogBoxParamW(g_fixture, MAKEINTRESOURCEW(kNested), d, NestedProc, 0);
      }
      return TRUE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // The position is a signed 16-bit value and has a meaning only for the two thumb codes; the
      // note holds 0 for the others.
      int code = LOWORD(wp), pos = SHORT(HIWORD(wp));
      bool thumb = code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
      if (g_recording) RecordedNotes().push_back(Note{m, GetDlgCtrlID(HWND(lp)), code, thumb ? pos : 0});
      Scroll(HWND(lp), code, pos);
      return TRUE;
    }
    case WM_HELP: {
      auto* info = reinterpret_cast<HELPINFO*>(lp);
      if (g_recording) RecordedNotes().push_back(Note{m, info->iCtrlId, int(info->dwContextId)});
      return TRUE;
    }
    case WM_CONTEXTMENU:
      if (g_recording) RecordedNotes().push_back(Note{m, GetDlgCtrlID(HWND(wp)), 0});
      return TRUE;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (g_recording) RecordedNotes().push_back(Note{m, int(item->CtlID), int(item->itemState)});
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      item->itemHeight = 16;
      return TRUE;
    }
  }
  return FALSE;
}

std::vector<Note> g_customNotes;

LRESULT CALLBACK CustomProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) {
    if (g_recording) RecordedNotes().push_back(Note{m, GetDlgCtrlID(w), 0});
    return 0;
  }
  // Asks the dialog manager to leave typed characters to this control.
  if (m == WM_GETDLGCODE) return DLGC_WANTCHARS;
  return DefWindowProcW(w, m, wp, lp);
}

}  // namespace

std::string ToString(const Note& n) {
  char text[96];
  snprintf(text, sizeof text, "{message 0x%X, id %d, code %d, value %d}", n.message, n.id, n.code, n.value);
  return text;
}

std::vector<Note>& RecordedNotes() {
  static std::vector<Note> notes;
  return notes;
}

Picture& LastPicture() {
  static Picture p;
  return p;
}

void SetInitHook(std::function<void(HWND)> hook) { InitHook() = std::move(hook); }

INT_PTR& NestedResult() {
  // -2 means never opened, distinct from the -1 of a DialogBoxParamW that failed.
  static INT_PTR result = -2;
  return result;
}

void FixtureDialogTest::SetUp() {
  WindowTest::SetUp();
  fixture_ = LoadFixture();
  g_fixture = fixture_;
  // The class must be registered before a dialog containing such a control can be created.
  WNDCLASSW wc{};
  wc.lpfnWndProc = CustomProc;
  wc.hInstance = fixture_;
  wc.lpszClassName = u"ZbFixtureControl";
  ASSERT_NE(RegisterClassW(&wc), 0);
  // These statics last as long as the process, so an earlier test's values are cleared here.
  RecordedNotes().clear();
  SetInitHook(nullptr);
  NestedResult() = -2;
  g_recording = false;
}

void FixtureDialogTest::TearDown() {
  // A hook may hold references to a test's local variables, so it must not outlive the test.
  SetInitHook(nullptr);
  // Unregistering fails while a window of the class exists, so this also checks that none was left
  // behind.
  EXPECT_TRUE(UnregisterClassW(u"ZbFixtureControl", fixture_));
  WindowTest::TearDown();
}

INT_PTR FixtureDialogTest::Run(const std::string& script, HWND owner) {
  RecordedNotes().clear();
  std::string error;
  EXPECT_TRUE(standin::LoadInputScript(script, &error)) << error;
  return DialogBoxParamW(fixture_, MAKEINTRESOURCEW(100), owner, FixtureProc, 0);
}

std::vector<Note> FixtureDialogTest::Notes(bool withFocus) {
  std::vector<Note> out;
  for (const Note& n : RecordedNotes()) {
    // The codes overlap between control types: 3 is LBN_SELCANCEL from a list but CBN_SETFOCUS
    // from a combo box. The id therefore decides how a code is read.
    bool focus = n.message == WM_COMMAND &&
                 (n.code == EN_SETFOCUS || n.code == EN_KILLFOCUS || (n.id == kList || n.id == kExtended
                      ? (n.code == LBN_SETFOCUS || n.code == LBN_KILLFOCUS)
                      : false) ||
                  ((n.id == kCombo || n.id == kEditCombo || n.id == kOwnerCombo) &&
                   (n.code == CBN_SETFOCUS || n.code == CBN_KILLFOCUS)));
    // Drawing requests depend on when windows are painted, so they are left out even when focus
    // notes are wanted.
    if (n.message == WM_DRAWITEM) continue;
    if (!focus || withFocus) out.push_back(n);
  }
  return out;
}

}  // namespace zbtest
