// The Overlay page of the document sheet: two tabs of a tab strip share it. On the
// overlay tab the user picks the stored form macros printed on two kinds of pages and
// whether they go under or over the page; on the watermark tab two stored watermarks,
// how they pair with the pages and the second watermark's mode. The overlays and
// watermarks come from the interface library (CallBackAccess); the choice lives in
// settings 26, 27, 28 and 62 of the working block. The lists' choices are read when the
// page is left, so a list command only tells the frame whether anything differs.
#include <common/callback_access.h>
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <dialogs/setting_records.h>
#include <dialogs/summary_window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messages.h>
#include <win/nls.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

constexpr int kStrip = 6480, kOverlayTab = 6478, kWatermarkTab = 6479;
// Each tab owns a block of eleven consecutive ids. EnableRange walks the whole block and
// InitOverlayPage lists it for the strip, so a new control of a tab needs an id inside its block,
// or both the block's end and the arrays in InitOverlayPage must grow.
constexpr int kOverlayFirst = 6350, kOverlayLast = 6360, kWatermarkFirst = 6467, kWatermarkLast = 6477;
constexpr int kPairing0 = 6351, kPairing1 = 6352, kFirstOverlayLabel = 6354, kFirstOverlayList = 6355,
              kSecondOverlayLabel = 6356, kSecondOverlayList = 6357, kUnder = 6359, kOver = 6360;
constexpr int kMarkPairing0 = 6468, kMarkPairing1 = 6469, kFirstMarkLabel = 6471, kFirstMarkList = 6472,
              kSecondMarkLabel = 6473, kSecondMarkList = 6474, kMarkMode0 = 6476, kMarkMode1 = 6477;
constexpr int kDefaults = 6283;

constexpr WORD kPairingSetting = 26, kFirstOverlaySetting = 27, kSecondOverlaySetting = 28, kWatermarkSetting = 62;
constexpr UINT kNoneName = 6141, kFirstLabelSingle = 6172, kSecondLabelSingle = 6173, kFirstLabelPaired = 6174,
               kSecondLabelPaired = 6175;
constexpr WORD kLanguageXl = 2;
constexpr DWORD kXlMacroTypes = 0x40, kOtherMacroTypes = 0x21;  // type 6; types 0 and 5
// Taken from the record itself, so StoredName and StoreName accept only arrays of exactly the
// stored field's size and follow it if the record changes.
constexpr size_t kStoredNameChars = sizeof(TextSetting::current);

// Pairs of a control id and its help number, closed by a pair of zeros. A list shares the number
// of its label: 6354 and 6355 both give 1404.
constexpr DWORD kHelpTable[] = {
    6350, 1400, 6351, 1401, 6352, 1402, 6353, 1403, 6354, 1404, 6355, 1404, 6356, 1405, 6357, 1405,
    6283, 1011, 6358, 1408, 6359, 1406, 6360, 1407, 6467, 1409, 6468, 1410, 6469, 1411, 6470, 1412,
    6471, 1413, 6472, 1413, 6473, 1414, 6474, 1414, 6475, 1415, 6476, 1416, 6477, 1417, 6478, 1418,
    6479, 1421, 6480, DWORD(-1), 0, 0,
};
// What ActivateOverlayPage disables when the sheet may not be changed: the choices of both tabs,
// their labels and the defaults button. The tab buttons 6478 and 6479 are not among them, so both
// tabs can still be looked at.
constexpr int kLockedControls[] = {6351, 6352, 6354, 6355, 6356, 6357, 6359, 6360, 6468,
                                   6469, 6471, 6472, 6473, 6474, 6476, 6477, 6283};

LRESULT Send(HWND page, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(page, id, message, wParam, lParam);
}

// The size passed along is that of the whole record the result is cast to. The result can be null,
// and callers test it, or HaveOverlays, before they use it.
TextSetting* Overlay(const SheetState* sheet, WORD id) {
  return reinterpret_cast<TextSetting*>(setting_records::Working(sheet, id, sizeof(TextSetting)));
}
const TextSetting* SavedOverlay(const SheetState* sheet, WORD id) {
  return reinterpret_cast<const TextSetting*>(setting_records::Saved(sheet, id, sizeof(TextSetting)));
}
WatermarkSetting* Watermarks(const SheetState* sheet) {
  return reinterpret_cast<WatermarkSetting*>(setting_records::Working(sheet, kWatermarkSetting, sizeof(WatermarkSetting)));
}
const WatermarkSetting* SavedWatermarks(const SheetState* sheet) {
  return reinterpret_cast<const WatermarkSetting*>(
      setting_records::Saved(sheet, kWatermarkSetting, sizeof(WatermarkSetting)));
}
bool HaveOverlays(const SheetState* sheet) {
  return Overlay(sheet, kFirstOverlaySetting) && Overlay(sheet, kSecondOverlaySetting);
}

// A stored name as a string: it may fill its field without a NUL.
std::string StoredName(const char (&field)[kStoredNameChars]) { return std::string(field, strnlen(field, sizeof field)); }

// Names are compared without regard to case throughout the page, so picking a name that differs
// from the stored one only in case does not count as a change.
bool SameName(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The text of a list item, measured first: an overlay name may be longer than any buffer
// the page would guess.
std::string ItemText(HWND page, int list, int item) {
  LRESULT length = Send(page, list, CB_GETLBTEXTLEN, WPARAM(item));
  // CB_ERR is negative, so a bad index and an empty item both end here with an empty name.
  if (length <= 0) return {};
  // CB_GETLBTEXTLEN leaves out the terminating NUL that CB_GETLBTEXT writes, hence the extra byte;
  // the resize below cuts the string back to the text.
  std::string text(size_t(length) + 1, '\0');
  if (Send(page, list, CB_GETLBTEXT, WPARAM(item), LPARAM(text.data())) < 0) return {};
  text.resize(strlen(text.c_str()));
  return text;
}

// The selected name of a list; the none entry or no selection give an empty name.
std::string SelectedName(HWND page, int list) {
  auto item = int(Send(page, list, CB_GETCURSEL));
  // Item 0 is the none entry and CB_ERR is -1, so one test covers both. This relies on
  // AddNoneEntry's item standing first in the list.
  return item > 0 ? ItemText(page, list, item) : std::string();
}

// Keeps at most one character less than the field holds, so the result always ends in a NUL.
// Clearing the field first removes the tail of a longer old name, which would otherwise disturb
// RestoreDefaults, where whole fields are compared byte by byte.
void StoreName(char (&field)[kStoredNameChars], const std::string& name) {
  size_t n = name.size() < sizeof field - 1 ? name.size() : sizeof field - 1;
  memset(field, 0, sizeof field);
  memcpy(field, name.data(), n);
}

// Stops a list's redrawing while it fills; false for a list of the hidden tab, which is
// left alone: resuming the redrawing of a window shows it.
bool StopRedraw(HWND page, int list) {
  HWND control = GetDlgItem(page, list);
  if (!control || !(GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE)) return false;
  SendMessageA(control, WM_SETREDRAW, FALSE, 0);
  return true;
}
void ResumeRedraw(HWND page, int list, bool stopped) {
  if (stopped) SendDlgItemMessageA(page, list, WM_SETREDRAW, TRUE, 0);
}

// Added right after CB_RESETCONTENT, so it becomes item 0. Its item data 0 matches the id 0 that
// stands for no watermark. The loaded name has at most 63 characters, so with the parentheses and
// the NUL it needs 66 of the 80 bytes.
void AddNoneEntry(HWND page, int list) {
  char none[64] = {}, text[80];
  if (LanguageLibrary()) LoadStringA(LanguageLibrary(), kNoneName, none, sizeof none);
  snprintf(text, sizeof text, "(%s)", none);
  auto item = int(Send(page, list, CB_ADDSTRING, 0, LPARAM(text)));
  if (item >= 0) Send(page, list, CB_SETITEMDATA, WPARAM(item), 0);
}

// A list block of the interface library: its bytes, and its release by handle.
struct ListBlock {
  void* data = nullptr;
  size_t Size() const { return data ? GlobalSize(GlobalHandle(data)) : 0; }
  ~ListBlock() {
    if (!data) return;
    HGLOBAL handle = GlobalHandle(data);
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
};

// Walks the packed names of a block (each ended by a NUL, the list by an empty name), at
// most `count` of them and never past the block: a name without its NUL within the block
// ends the walk, so a count larger than the block holds is cut.
template <class F>
void WalkNames(const ListBlock& names, WORD count, F each) {
  auto* p = static_cast<const char*>(names.data);
  size_t size = names.Size(), at = 0;
  for (WORD i = 0; i < count && p && at < size; ++i) {
    size_t length = strnlen(p + at, size - at);
    // When the remaining bytes hold no NUL, strnlen returns all of them and at + length reaches
    // size. In a block of 8 bytes with a name starting at 5 and no NUL after it, length is 3 and 5
    // + 3 >= 8 stops the walk.
    if (length == 0 || at + length >= size) break;
    each(i, std::string(p + at, length));
    at += length + 1;
  }
}

// Gives 0 for an index past the block: index 2 needs 6 bytes, so a block of 4 yields 0. As 0 is
// also a valid type, callers check the index against WordCount first to tell the two apart.
WORD WordOf(const ListBlock& block, WORD index) {
  WORD v = 0;
  if (block.data && (size_t(index) + 1) * sizeof(WORD) <= block.Size())
    memcpy(&v, static_cast<const BYTE*>(block.data) + size_t(index) * sizeof(WORD), sizeof v);
  return v;
}
// Capped because the result is a WORD: without the cap a block of 131072 bytes, 65536 words, would
// wrap to a count of 0. A null block has size 0 and so counts no words.
WORD WordCount(const ListBlock& block) { return WORD(block.Size() / sizeof(WORD) > 0xFFFF ? 0xFFFF : block.Size() / 2); }

// Selects the list entry of a stored name: the one of the same name (case aside), else
// the first that begins with it, else the none entry. A name cut to the field's length
// still finds the longer name it came from.
void SelectName(HWND page, int list, const std::string& name) {
  auto count = int(Send(page, list, CB_GETCOUNT));
  int found = 0;
  if (!name.empty()) {
    // The search for the whole name runs over the entire list before any prefix is tried. With the
    // items (none), Formal and Form, the stored name Form selects item 2, although item 1 also
    // begins with it.
    for (int i = 1; i < count && !found; ++i)
      if (SameName(ItemText(page, list, i), name)) found = i;
    for (int i = 1; i < count && !found; ++i) {
      std::string text = ItemText(page, list, i);
      // The length test keeps out items shorter than the stored name; only an item at least as
      // long can be the name it was cut from.
      if (text.size() >= name.size() && SameName(text.substr(0, name.size()), name)) found = i;
    }
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so selecting from code does not come back through
  // OnCommand; the fill methods report the page's state themselves.
  Send(page, list, CB_SETCURSEL, WPARAM(found));
}

// Matches by item data instead of text, since a watermark is stored as an id. Id 0 skips the
// search, and an id that is no longer listed also ends at the none entry.
void SelectId(HWND page, int list, WORD id) {
  auto count = int(Send(page, list, CB_GETCOUNT));
  int found = 0;
  for (int i = 1; i < count && id != 0 && !found; ++i)
    if (Send(page, list, CB_GETITEMDATA, WPARAM(i)) == LRESULT(id)) found = i;
  Send(page, list, CB_SETCURSEL, WPARAM(found));
}

// The id of the watermark selected in a list, looked up by its name; 0 for the none entry.
WORD SelectedWatermarkId(HWND page, SheetState* sheet, int list) {
  std::string name = SelectedName(page, list);
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (name.empty() || !access) return 0;
  // Starts at 0, so a lookup that writes no id counts as the none entry.
  WORD id = 0;
  access(sheet, kCbaFindWatermarkId, name.data(), &id);
  return id;
}

// Compares the page with the saved block and enables or disables the sheet's Apply button
// accordingly. Pairing, placement and mode come from the working records, which the radio buttons
// update at once. Names and watermark ids come from the lists, because an overlay pick reaches its
// record only later. A record that is missing on either side is not counted as a difference.
void ReportOverlayPageChanged(HWND page, SheetState* sheet) {
  bool same = true;
  WORD working, saved;
  if (setting_records::CurrentOf(sheet, kPairingSetting, &working) &&
      SavedSetting(sheet, kPairingSetting) && setting_records::WordAt(SavedSetting(sheet, kPairingSetting), 6, &saved))
    same = same && working == saved;
  const TextSetting *first = Overlay(sheet, kFirstOverlaySetting), *second = Overlay(sheet, kSecondOverlaySetting);
  const TextSetting *savedFirst = SavedOverlay(sheet, kFirstOverlaySetting),
                    *savedSecond = SavedOverlay(sheet, kSecondOverlaySetting);
  if (first && savedFirst)
    same = same && first->currentUnder == savedFirst->currentUnder &&
           SameName(SelectedName(page, kFirstOverlayList), StoredName(savedFirst->current));
  if (second && savedSecond)
    same = same && second->currentUnder == savedSecond->currentUnder &&
           SameName(SelectedName(page, kSecondOverlayList), StoredName(savedSecond->current));
  const WatermarkSetting *marks = Watermarks(sheet), *savedMarks = SavedWatermarks(sheet);
  // Testing `same` first spares the two watermark lookups through the interface library once a
  // difference is known.
  if (same && marks && savedMarks)
    same = marks->currentPairing == savedMarks->currentPairing && marks->currentMode == savedMarks->currentMode &&
           SelectedWatermarkId(page, sheet, kFirstMarkList) == savedMarks->currentFirst &&
           SelectedWatermarkId(page, sheet, kSecondMarkList) == savedMarks->currentSecond;
  SendMessageW(GetParent(page), same ? PSM_UNCHANGED : PSM_CHANGED, WPARAM(page), 0);
}

void SetLabels(HWND page, int first, int second, bool paired) {
  char text[128] = {};
  if (!LanguageLibrary()) return;
  LoadStringA(LanguageLibrary(), paired ? kFirstLabelPaired : kFirstLabelSingle, text, sizeof text);
  SetDlgItemTextA(page, first, text);
  // Emptied between the loads so that the second label cannot repeat the first one's text if its
  // own string is missing.
  text[0] = 0;
  LoadStringA(LanguageLibrary(), paired ? kSecondLabelPaired : kSecondLabelSingle, text, sizeof text);
  SetDlgItemTextA(page, second, text);
}
void OverlayLabels(HWND page, const SheetState* sheet) {
  SetLabels(page, kFirstOverlayLabel, kSecondOverlayLabel, SettingValueOr(sheet, kPairingSetting, 0) != 0);
}
void WatermarkLabels(HWND page, const SheetState* sheet) {
  const WatermarkSetting* marks = Watermarks(sheet);
  SetLabels(page, kFirstMarkLabel, kSecondMarkLabel, marks && marks->currentPairing != 0);
}

// Sets both buttons explicitly, so the pair is right whatever was checked before. CheckDlgButton
// raises no click notification, so refreshing the radios from within OnCommand does not start
// another command.
void CheckPair(HWND page, int zero, int one, bool isOne) {
  CheckDlgButton(page, zero, isOne ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(page, one, isOne ? BST_CHECKED : BST_UNCHECKED);
}
void PairingRadios(HWND page, const SheetState* sheet) {
  WORD v;
  if (SettingValue(sheet, kPairingSetting, &v)) CheckPair(page, kPairing0, kPairing1, v != 0);
}
// One pair of radios serves both overlays, and it is read from the first record; OnCommand keeps
// the two records equal by writing the same value to both.
void PlacementRadios(HWND page, const SheetState* sheet) {
  if (const TextSetting* first = Overlay(sheet, kFirstOverlaySetting))
    CheckPair(page, kUnder, kOver, first->currentUnder != 0);
}
void WatermarkRadios(HWND page, const SheetState* sheet) {
  if (const WatermarkSetting* marks = Watermarks(sheet)) {
    CheckPair(page, kMarkPairing0, kMarkPairing1, marks->currentPairing != 0);
    CheckPair(page, kMarkMode0, kMarkMode1, marks->currentMode != 0);
  }
}

// Rebuilds both lists from the library and selects what the records hold. CB_RESETCONTENT drops
// the current selection, so a pick not yet stored is lost unless ReadOverlayChoice has run before,
// as RefreshOverlayPage makes sure.
void FillOverlayLists(HWND page, SheetState* sheet) {
  TextSetting *first = Overlay(sheet, kFirstOverlaySetting), *second = Overlay(sheet, kSecondOverlaySetting);
  if (!first || !second) return;
  bool stopped[2] = {StopRedraw(page, kFirstOverlayList), StopRedraw(page, kSecondOverlayList)};
  for (int list : {kFirstOverlayList, kSecondOverlayList}) {
    Send(page, list, CB_RESETCONTENT);
    AddNoneEntry(page, list);
  }
  if (PFN_CallBackAccess access = FindCallBackAccess(sheet)) {
    // The blocks live only within this branch and are freed at its end; that is early enough,
    // since the combo boxes keep their own copies of the strings.
    ListBlock names, types;
    ListRequest request{&names.data, &types.data};
    WORD count = 0;
    access(sheet, kCbaListMacros, &request, &count);
    WORD language = SettingValueOr(sheet, setting_records::kLanguage, 0);
    DWORD wanted = language == kLanguageXl ? kXlMacroTypes : kOtherMacroTypes;
    WORD typed = WordCount(types);
    WalkNames(names, count, [&](WORD i, const std::string& name) {
      WORD type = WordOf(types, i);
      // Bit n of `wanted` stands for type n. Type 5 gives 0x20, which 0x21 lets through and 0x40
      // rejects. The test against 31 comes before the shift, which would be undefined for a larger
      // type. The test against `typed` drops names without a type, which WordOf would report as
      // type 0 and 0x21 would accept.
      if (i >= typed || type > 31 || !((1u << type) & wanted)) return;
      for (int list : {kFirstOverlayList, kSecondOverlayList}) Send(page, list, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    });
  }
  ResumeRedraw(page, kFirstOverlayList, stopped[0]);
  ResumeRedraw(page, kSecondOverlayList, stopped[1]);
  SelectName(page, kFirstOverlayList, StoredName(first->current));
  SelectName(page, kSecondOverlayList, StoredName(second->current));
  ReportOverlayPageChanged(page, sheet);
}

void FillWatermarkLists(HWND page, SheetState* sheet) {
  WatermarkSetting* marks = Watermarks(sheet);
  if (!marks) return;
  bool stopped[2] = {StopRedraw(page, kFirstMarkList), StopRedraw(page, kSecondMarkList)};
  for (int list : {kFirstMarkList, kSecondMarkList}) {
    Send(page, list, CB_RESETCONTENT);
    AddNoneEntry(page, list);
  }
  if (PFN_CallBackAccess access = FindCallBackAccess(sheet)) {
    ListBlock ids, names;
    // The ids come first and the names second here, the reverse of the macro request, where the
    // names take the first place.
    ListRequest request{&ids.data, &names.data};
    WORD count = 0;
    access(sheet, kCbaListWatermarks, &request, &count);
    WORD listed = WordCount(ids);
    WalkNames(names, count, [&](WORD i, const std::string& name) {
      // A name without an id is left out: WordOf would give it 0, and picking it would mean no
      // watermark.
      if (i >= listed) return;
      for (int list : {kFirstMarkList, kSecondMarkList}) {
        auto item = int(Send(page, list, CB_ADDSTRING, 0, LPARAM(name.c_str())));
        // The id goes to the index CB_ADDSTRING returned, not to the walk's counter, because the
        // none entry already shifts the items by one.
        if (item >= 0) Send(page, list, CB_SETITEMDATA, WPARAM(item), WordOf(ids, i));
      }
    });
  }
  ResumeRedraw(page, kFirstMarkList, stopped[0]);
  ResumeRedraw(page, kSecondMarkList, stopped[1]);
  SelectId(page, kFirstMarkList, marks->currentFirst);
  SelectId(page, kSecondMarkList, marks->currentSecond);
  ReportOverlayPageChanged(page, sheet);
}

// The lists' overlays become the stored names; a changed name marks its record.
bool ReadOverlayChoice(HWND page, SheetState* sheet) {
  TextSetting *first = Overlay(sheet, kFirstOverlaySetting), *second = Overlay(sheet, kSecondOverlaySetting);
  if (!first || !second) return false;
  bool changed = false;
  for (auto [record, list] : {std::pair{first, kFirstOverlayList}, std::pair{second, kSecondOverlayList}}) {
    std::string old = StoredName(record->current), name = SelectedName(page, list);
    StoreName(record->current, name);
    // The old name is compared with what was actually stored, not with the list's text. A long
    // name that StoreName cuts to the same stored form as before is therefore no change.
    if (!SameName(old, StoredName(record->current))) {
      record->h.changed = 1;
      changed = true;
    }
  }
  if (changed) CallSheetRefresh(sheet);
  return changed;
}

// Like ReadOverlayChoice, it needs filled lists, since no selection reads as id 0. Nothing is
// written or marked while both ids are equal to the stored ones.
bool ReadWatermarkChoice(HWND page, SheetState* sheet) {
  WatermarkSetting* marks = Watermarks(sheet);
  if (!marks) return false;
  WORD first = SelectedWatermarkId(page, sheet, kFirstMarkList);
  WORD second = SelectedWatermarkId(page, sheet, kSecondMarkList);
  if (first == marks->currentFirst && second == marks->currentSecond) return false;
  marks->currentFirst = first;
  marks->currentSecond = second;
  marks->h.changed = 1;
  CallSheetRefresh(sheet);
  return true;
}

// Brings the page in line with the records after a setting has changed. The lists are read first
// because the fills below empty them and select again from the records; without that, a pick not
// yet stored would jump back to the old value.
void RefreshOverlayPage(HWND page, SheetState* sheet) {
  ReadOverlayChoice(page, sheet);
  ReadWatermarkChoice(page, sheet);
  CallSheetRefresh(sheet);
  PairingRadios(page, sheet);
  if (HaveOverlays(sheet)) {
    OverlayLabels(page, sheet);
    FillOverlayLists(page, sheet);
    PlacementRadios(page, sheet);
  }
  if (Watermarks(sheet)) {
    WatermarkRadios(page, sheet);
    WatermarkLabels(page, sheet);
    FillWatermarkLists(page, sheet);
  }
}

void EnableRange(HWND page, int first, int last, bool enabled) {
  for (int id = first; id <= last; ++id)
    if (HWND control = GetDlgItem(page, id)) EnableWindow(control, enabled);
}

// Shows a tab's controls; the other tab's stay disabled so that no key reaches them.
void SelectTab(HWND page, SheetState* sheet, int tab) {
  Send(page, kStrip, WM_USER + 4, WPARAM(tab));
  bool overlays = tab == kOverlayTab;
  EnableRange(page, overlays ? kWatermarkFirst : kOverlayFirst, overlays ? kWatermarkLast : kOverlayLast, false);
  if (sheet->mayChange) EnableRange(page, overlays ? kOverlayFirst : kWatermarkFirst, overlays ? kOverlayLast : kWatermarkLast, true);
  UpdateLayoutPreview(page, sheet);
}

void InitOverlayPage(HWND page, SheetState* sheet) {
  // The first word is the number of ids that follow. The loop adds 6350 to 6360 for the overlay
  // tab and 6467 to 6477 for the watermark tab, so both arrays need twelve places.
  WORD overlayControls[12] = {11}, watermarkControls[12] = {11};
  for (int i = 0; i < 11; ++i) {
    overlayControls[1 + i] = WORD(kOverlayFirst + i);
    watermarkControls[1 + i] = WORD(kWatermarkFirst + i);
  }
  Send(page, kStrip, WM_USER + 1, kOverlayTab, LPARAM(overlayControls));
  Send(page, kStrip, WM_USER + 1, kWatermarkTab, LPARAM(watermarkControls));
  SelectTab(page, sheet, kOverlayTab);
  EnsureSummaryWindow(page, sheet);
}

// Sets each record to its own defaults and marks it only if something differed. RefreshOverlayPage
// reads the lists back into the records, so the order matters: a group's defaults are written and
// its lists refilled before the refresh that follows. Otherwise the old selections would overwrite
// the defaults just set.
void RestoreDefaults(HWND page, SheetState* sheet) {
  if (SettingRecordHeader* pairing = WorkingSetting(sheet, kPairingSetting)) {
    WORD def;
    // This refresh may still store the lists' old selections, but the blocks below then replace
    // them with the defaults.
    if (setting_records::WordAt(pairing, 8, &def) && StoreSetting(sheet, kPairingSetting, def)) RefreshOverlayPage(page, sheet);
    PairingRadios(page, sheet);
  }
  if (HaveOverlays(sheet)) {
    for (WORD id : {kFirstOverlaySetting, kSecondOverlaySetting}) {
      TextSetting* t = Overlay(sheet, id);
      // Worked out before the copy, as afterwards the two sides are always equal.
      bool differs = t->currentUnder != t->defaultUnder || memcmp(t->current, t->def, sizeof t->current) != 0;
      t->currentUnder = t->defaultUnder;
      memcpy(t->current, t->def, sizeof t->current);
      if (differs) MarkSettingChanged(&t->h);
    }
    PlacementRadios(page, sheet);
    OverlayLabels(page, sheet);
    FillOverlayLists(page, sheet);
    RefreshOverlayPage(page, sheet);
  }
  if (WatermarkSetting* marks = Watermarks(sheet)) {
    bool differs = marks->currentPairing != marks->defaultPairing || marks->currentMode != marks->defaultMode ||
                   marks->currentFirst != marks->defaultFirst || marks->currentSecond != marks->defaultSecond;
    marks->currentPairing = marks->defaultPairing;
    marks->currentMode = marks->defaultMode;
    marks->currentFirst = marks->defaultFirst;
    marks->currentSecond = marks->defaultSecond;
    if (differs) MarkSettingChanged(&marks->h);
    WatermarkRadios(page, sheet);
    WatermarkLabels(page, sheet);
    FillWatermarkLists(page, sheet);
    RefreshOverlayPage(page, sheet);
  }
  SetFocus(GetDlgItem(page, kDefaults));
  UpdateLayoutPreview(page, sheet);
}

// Returns TRUE for the ids it handles. Cases that break reach the report at the end, while those
// that return early leave the frame's changed state as it was.
BOOL OnCommand(HWND page, SheetState* sheet, int id, int code) {
  switch (id) {
    case kOverlayTab:
    case kWatermarkTab: SelectTab(page, sheet, id); return TRUE;
    case kPairing0:
    case kPairing1:
      if (StoreSetting(sheet, kPairingSetting, id == kPairing1 ? 1 : 0)) RefreshOverlayPage(page, sheet);
      OverlayLabels(page, sheet);
      break;
    case kUnder:
    case kOver: {
      TextSetting *first = Overlay(sheet, kFirstOverlaySetting), *second = Overlay(sheet, kSecondOverlaySetting);
      if (!first || !second) return TRUE;
      // kOver is stored as 1 in currentUnder and kUnder as 0, the same reading PlacementRadios
      // uses when it checks the buttons.
      BYTE v = id == kOver ? 1 : 0;
      bool changed = first->currentUnder != v || second->currentUnder != v;
      first->currentUnder = second->currentUnder = v;
      if (changed && MarkSettingChanged(&second->h)) RefreshOverlayPage(page, sheet);
      break;
    }
    case kMarkPairing0:
    case kMarkPairing1:
    case kMarkMode0:
    case kMarkMode1: {
      WatermarkSetting* marks = Watermarks(sheet);
      if (!marks) return TRUE;
      bool pairing = id == kMarkPairing0 || id == kMarkPairing1;
      // Both pairs of radios share this case: the id selects the field, and the second button of
      // either pair stands for 1. kMarkMode1 thus sets currentMode to 1 and leaves currentPairing
      // alone.
      DWORD& field = pairing ? marks->currentPairing : marks->currentMode;
      DWORD v = id == kMarkPairing1 || id == kMarkMode1 ? 1 : 0;
      if (field != v) {
        field = v;
        if (MarkSettingChanged(&marks->h)) RefreshOverlayPage(page, sheet);
      }
      // The labels' wording depends on the pairing only, so a change of mode leaves them as they
      // are.
      if (pairing) {
        WatermarkLabels(page, sheet);
        UpdateLayoutPreview(page, sheet);
      }
      break;
    }
    case kFirstMarkList:
    case kSecondMarkList:
      // A combo box also reports opening, closing and focus changes through WM_COMMAND; only a new
      // selection matters here.
      if (code != CBN_SELCHANGE) return TRUE;
      // A watermark pick is stored at once, ahead of the preview update, whereas an overlay pick
      // stays in its list until the page is refreshed or left.
      ReadWatermarkChoice(page, sheet);
      UpdateLayoutPreview(page, sheet);
      break;
    case kFirstOverlayList:
    case kSecondOverlayList:
      if (code != CBN_SELCHANGE) return TRUE;
      break;
    case kDefaults: RestoreDefaults(page, sheet); break;
    default: return FALSE;
  }
  ReportOverlayPageChanged(page, sheet);
  return TRUE;
}

// Fills the page from the records each time it becomes active. It must not read the lists first:
// on the first activation they are still empty, and reading them would clear the stored choices.
// The locking comes last and covers the controls of both tabs.
void ActivateOverlayPage(HWND page, SheetState* sheet) {
  PairingRadios(page, sheet);
  if (HaveOverlays(sheet)) {
    PlacementRadios(page, sheet);
    OverlayLabels(page, sheet);
    FillOverlayLists(page, sheet);
  }
  if (Watermarks(sheet)) {
    WatermarkRadios(page, sheet);
    WatermarkLabels(page, sheet);
    FillWatermarkLists(page, sheet);
  }
  if (!sheet->mayChange)
    for (int id : kLockedControls)
      if (HWND control = GetDlgItem(page, id)) EnableWindow(control, FALSE);
}

BOOL OnNotify(HWND page, SheetState* sheet, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      ActivateOverlayPage(page, sheet);
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      // The property sheet sends this both when another page is chosen and when the user confirms
      // the sheet, so the lists' choices are stored in either case. The FALSE result below lets
      // the page be left.
      ReadOverlayChoice(page, sheet);
      ReadWatermarkChoice(page, sheet);
      SetWindowLongW(page, DWL_MSGRESULT, FALSE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// WM_INITDIALOG goes to the page frame first, and the sheet state is asked for only once the frame
// has accepted it. Later messages are offered to the shared document handler before this page's
// own cases, and notifications also to the frame, so OnNotify sees only what both have passed on.
ZB_PAGE_PROC(OverlayDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return FALSE;
    InitOverlayPage(page, PageSheetState(page));
    return result;
  }
  SheetState* sheet = PageSheetState(page);
  if (!sheet) return FALSE;
  if (HandleDocumentPageMessage(message, wParam, lParam, sheet, kHelpTable, &result)) return result;
  switch (message) {
    case WM_NOTIFY:
      if (HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return result;
      return lParam ? OnNotify(page, sheet, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND: return OnCommand(page, sheet, LOWORD(wParam), HIWORD(wParam));
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item || (item->CtlID != UINT(kOverlayTab) && item->CtlID != UINT(kWatermarkTab))) return FALSE;
      // The tab buttons are owner-drawn, and the request is passed to the strip with the button's
      // id; the message number tells it whether that button has the focus.
      Send(page, kStrip, (item->itemState & ODS_FOCUS) ? WM_USER + 6 : WM_USER + 7, item->CtlID);
      SetWindowLongW(page, DWL_MSGRESULT, 1);
      return TRUE;
    }
    default: return FALSE;
  }
}
