// The fixture dialog (template 100 of WINFIX.DLL) and its procedure, which fills the
// controls, records the notifications the controls send, and takes a picture of the
// controls' state when the dialog ends.
#pragma once

#include "window_fixture.h"

#include <string>
#include <vector>

namespace zbtest {

// A notification as the dialog procedure saw it: the message, the control id and the
// code (the notification, the scroll code, or 0).
struct Note {
  UINT message;
  int id;
  int code;
  int value = 0;  // the scroll position for SB_THUMBTRACK and SB_THUMBPOSITION
  bool operator==(const Note& o) const {
    return message == o.message && id == o.id && code == o.code && value == o.value;
  }
};
std::string ToString(const Note& n);
inline void PrintTo(const Note& n, std::ostream* os) { *os << ToString(n); }

// The controls' state when the dialog ended.
struct Picture {
  UINT radios[3]{};
  UINT check = 0, threeState = 0;
  std::u16string name, copies, comboText;
  int list = -1, combo = -1, ownerCombo = -1;
  std::vector<int> extended;
  int hscroll = 0, vscroll = 0;
  HWND focus = nullptr;
};

enum : int {
  kName = 1001, kCopies = 1002, kCopiesSpin = 1050, kRadio1 = 1011, kRadio2 = 1012, kRadio3 = 1013,
  kCheck = 1020, kThreeState = 1021, kList = 1030, kExtended = 1031, kCombo = 1040, kEditCombo = 1041,
  kOwnerCombo = 1042, kSlider = 1051, kIcon = 1060, kOwnerButton = 1070, kCustom = 1080, kAdvanced = 1090,
  kNested = 101, kNestedEdit = 1101,
};

class FixtureDialogTest : public WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the fixture dialog modally with `script` as the input; its result.
  INT_PTR Run(const std::string& script, HWND owner = nullptr);
  // The notifications without the focus ones.
  static std::vector<Note> Notes(bool withFocus = false);

  HMODULE fixture_ = nullptr;
};

// What the procedure saw and kept.
std::vector<Note>& RecordedNotes();
Picture& LastPicture();
// Run from the procedure at WM_INITDIALOG, after the controls are filled.
void SetInitHook(std::function<void(HWND)> hook);
// The result of the nested dialog that "Advanced..." opened, or -2.
INT_PTR& NestedResult();

}  // namespace zbtest
