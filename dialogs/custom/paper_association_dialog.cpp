// The paper association dialog (template 5027): a custom form that ties a paper size and
// a paper type to an overlay and a watermark for each side of the sheet, stored in the
// printer's "UserAssocForms" table (CallBackAccess operation 10). Three side modes show
// their own overlay and watermark lists with their placement radios: both sides alike,
// the front side and the back side. The form's record lives on the sheet's heap while
// the dialog is open.
#include <dialogs/custom/paper_dialogs.h>

#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_settings.h>
#include <dialogs/setting_records.h>
#include <dialogs/summary_rows.h>
#include <dialogs/window_helpers.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messages.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

using namespace paper_dialogs;
namespace sr = setting_records;

namespace {

constexpr int kNameLabel = 6494, kNameEdit = 6495, kSizeList = 6497, kTypeList = 6499;
constexpr int kBothSides = 6501, kFrontSide = 6502, kBackSide = 6503;
// Marks a paper size or type that isn't set. A new form starts with it in both fields, and
// ItemValue returns it for a list without a selection. Item data of -1, cut to a WORD, reads back
// as this same value.
constexpr WORD kNotChosen = 0xFFFF;
constexpr WORD kNoneString = 6141;
constexpr WORD kDuplexCaps = 23, kPaperHandling = 81;
constexpr WORD kDuplexHandling = 0x18;
constexpr WORD kAutomaticSource = 7;
constexpr WORD kLetter = 1, kA4 = 9;
constexpr WORD kPlacementOver = 0, kPlacementUnder = 1;

// Pairs of a control id and its help topic id. The closing pair of zeros ends the table for the
// help call, so new pairs go before it.
const DWORD kHelpTable[] = {
    6494, 1839, 6495, 1839, 6496, 1840, 6497, 1840, 6498, 1841, 6499, 1841, 6500, 1842, 6501, 1843,
    6502, 1844, 6503, 1845, 6504, 1846, 6505, 1846, 6508, 1846, 6511, 1846, 6507, 1847, 6510, 1847,
    6513, 1847, 6506, 1848, 6509, 1848, 6512, 1848, 6514, 1849, 6515, 1849, 6518, 1849, 6521, 1849,
    6517, 1850, 6520, 1850, 6523, 1850, 6516, 1851, 6519, 1851, 6522, 1851, 0,    0,
};

// The controls of one kind of attachment (overlays or watermarks) in the three modes.
struct Attachment {
  // Accept reads the front and back controls alone. The shared ones only pass their choice on, the
  // list through SelectAlike and the radios through PlaceAlike.
  int bothList, frontList, backList;
  int bothOver, bothUnder, frontOver, frontUnder, backOver, backUnder;
};
// The values follow the order of the fields above. Each over id is directly followed by its under
// id, because CheckRadioButton clears every button in the id range it is given.
constexpr Attachment kOverlays{6505, 6508, 6511, 6506, 6507, 6509, 6510, 6512, 6513};
constexpr Attachment kWatermarks{6515, 6518, 6521, 6516, 6517, 6519, 6520, 6522, 6523};

typedef int(WINAPI* PFN_isUSA)();

// Null until Start has stored the pointer, as a dialog's DWL_USER slot begins at zero. A LONG can
// hold it because the parameter's asserted 12 bytes leave four for each pointer.
PaperDialogParameter* ParameterOf(HWND dialog) {
  return reinterpret_cast<PaperDialogParameter*>(GetWindowLongW(dialog, DWL_USER));
}
CustomFormDefinition* FormOf(const PaperDialogParameter* p) {
  return static_cast<CustomFormDefinition*>(p->sheet->paperDialogWork);
}

LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
void Show(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
int Selection(HWND dialog, int list) { return int(Send(dialog, list, CB_GETCURSEL)); }

// Returns the entry's position, or a negative value when the list refuses it. The data goes to the
// returned position, not to the end, since a sorting list may insert the text anywhere.
int AddItem(HWND dialog, int list, const std::string& text, LPARAM data) {
  auto item = int(Send(dialog, list, CB_ADDSTRING, 0, LPARAM(text.c_str())));
  if (item >= 0) Send(dialog, list, CB_SETITEMDATA, WPARAM(item), data);
  return item;
}

// Compares the low 16 bits of the item data and returns the first match, or -1. A failed count is
// negative, so the loop doesn't run.
int FindData(HWND dialog, int list, WORD value) {
  auto count = int(Send(dialog, list, CB_GETCOUNT));
  for (int i = 0; i < count; ++i)
    if (WORD(Send(dialog, list, CB_GETITEMDATA, WPARAM(i))) == value) return i;
  return -1;
}

// The text of a list entry, read by its length first and cut to a name field.
std::string ItemText(HWND dialog, int list, int item) {
  // The length leaves out the closing NUL, hence the extra byte in the buffer below. An error is
  // negative and gives an empty text, just as an empty entry does.
  LRESULT length = Send(dialog, list, CB_GETLBTEXTLEN, WPARAM(item));
  if (length <= 0) return "";
  std::string text(size_t(length) + 1, '\0');
  Send(dialog, list, CB_GETLBTEXT, WPARAM(item), LPARAM(text.data()));
  // The reported length can be larger than the text that is copied, so the string is cut at the
  // real NUL.
  text.resize(strnlen(text.c_str(), size_t(length)));
  if (text.size() > size_t(kNameChars)) text.resize(size_t(kNameChars));
  return text;
}

// Without the language library, or when the string doesn't load, the buffer stays empty and the
// entry reads "()".
std::string NoneText() {
  char none[64] = {};
  if (LanguageLibrary()) LoadStringA(LanguageLibrary(), kNoneString, none, int(sizeof none));
  return "(" + std::string(none) + ")";
}

// Stops at the end of the field, so a field filled to its last byte without a NUL is still read
// within bounds.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Clears the whole field first, so nothing of a longer old name stays behind the new one. At least
// one NUL is kept: a 70-byte text in a 64-byte field is stored as its first 63 bytes.
void SetField(char* field, size_t size, const std::string& text) {
  memset(field, 0, size);
  memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// --- filling ---

void FillPaperSizes(HWND dialog, SheetState* sheet, WORD paper) {
  // Leaving here adds no papers. With the list empty, Accept would store kNotChosen as the form's
  // paper.
  if (!FindCallBackAccess(sheet) || !sheet->interfaceModule) return;
  auto isUSA = reinterpret_cast<PFN_isUSA>(reinterpret_cast<void*>(GetProcAddress(sheet->interfaceModule, "isUSA")));
  if (!isUSA) return;
  for (const ListedRecord& r : ListModelPapers(sheet)) AddItem(dialog, kSizeList, r.name, r.id);
  // Only a form without a paper gets a default: A4 (9) when isUSA returns 0, Letter (1) otherwise.
  // A stored paper that is no longer listed falls to the first entry below instead.
  if (paper == kNotChosen) paper = isUSA() ? kLetter : kA4;
  int item = FindData(dialog, kSizeList, paper);
  Send(dialog, kSizeList, CB_SETCURSEL, WPARAM(item < 0 ? 0 : item));
}

// The paper types of the automatic tray, under their custom names where the printer has
// them.
void FillPaperTypes(HWND dialog, SheetState* sheet, WORD type) {
  const SettingRecordHeader* trays = sr::Working(sheet, sr::kTrayTypes);
  if (!trays || !sr::Working(sheet, sr::kSource)) return;
  const TrayGroup* tray = sr::FindTray(trays, kAutomaticSource);
  int selected = -1;
  // The slots are filled from the front, so the first empty one ends the list. Without an
  // automatic tray the loop doesn't run at all.
  for (size_t i = 0; tray && i < sr::kTrayTypeSlots; ++i) {
    const ListChoice* t = sr::TrayType(tray, i);
    if (!t) break;
    char name[kPageNameChars] = {};
    // The printer's own name for the type wins. Otherwise the name comes from the language
    // library, and a type that has no string there is left out of the list.
    if (!CustomTableName(sheet, "PType", t->value, name)) {
      WORD id = PaperTypeNameId(t->stringId, AlternateLastPaperType(sheet));
      if (id == 0 || !LanguageLibrary() || LoadStringA(LanguageLibrary(), id, name, int(sizeof name)) <= 0) continue;
    }
    int item = AddItem(dialog, kTypeList, name, t->value);
    if (item < 0) continue;
    // Keeps the position AddItem returned rather than the slot number, because skipped types make
    // the two differ.
    if (selected < 0 && t->value == type) selected = item;
  }
  if (selected < 0) selected = 0;  // no type chosen, or one the tray does not offer: the first
  auto count = int(Send(dialog, kTypeList, CB_GETCOUNT));
  if (count > 0) Send(dialog, kTypeList, CB_SETCURSEL, WPARAM(selected));
  // A single entry is shown but locked, and its data is then overwritten with -1. ItemValue cuts
  // that to 0xFFFF, so Accept stores kNotChosen as the type, although the list shows a name.
  Enable(dialog, kTypeList, count >= 2);
  // Nothing to choose: the form keeps no type of its own.
  if (count < 2 && count > 0) Send(dialog, kTypeList, CB_SETITEMDATA, WPARAM(selected), LPARAM(-1));
}

// One attachment's three lists: the none entry and the names, the front and back lists
// on the record's names (a prefix, not case-sensitive), and the radios of each side.
void FillAttachment(HWND dialog, const Attachment& a, const std::vector<ListedRecord>& names, const char* frontName,
                    WORD frontPlacement, const char* backName, WORD backPlacement) {
  const std::string none = NoneText();
  // All three lists get the same entries in the same order, which SelectAlike and ShowLists need
  // because they copy and compare positions. The none entry is added first, and tests such as item
  // > 0 elsewhere take position 0 as no attachment.
  for (int list : {a.bothList, a.frontList, a.backList}) {
    Send(dialog, list, CB_RESETCONTENT);
    AddItem(dialog, list, none, 0);
    for (const ListedRecord& r : names) AddItem(dialog, list, r.name, r.id);
  }
  auto select = [&](int list, const char* name, WORD placement, int over, int under) {
    LRESULT item = 0;
    if (name[0] != 0) {
      // The -1 starts the search at the top of the list. A name that finds nothing selects the
      // none entry.
      item = Send(dialog, list, CB_FINDSTRING, WPARAM(-1), LPARAM(name));
      if (item < 0) item = 0;
    }
    Send(dialog, list, CB_SETCURSEL, WPARAM(item));
    // Over is checked only for a real entry whose flag is 0. The none entry always gets under,
    // whatever the record says.
    CheckRadioButton(dialog, over, under, item > 0 && placement == kPlacementOver ? over : under);
  };
  select(a.frontList, frontName, frontPlacement, a.frontOver, a.frontUnder);
  select(a.backList, backName, backPlacement, a.backOver, a.backUnder);
}

// Overlays as the Overlay page offers them: PCL XL's type 6 under printer language 2,
// else types 0 and 5.
std::vector<ListedRecord> Overlays(SheetState* sheet) {
  const bool xl = SettingValueOr(sheet, sr::kLanguage, 0) == 2;
  std::vector<ListedRecord> overlays;
  WORD position = 0;
  for (ListedRecord& r : ListStored(sheet, kCbaListMacros)) {
    bool offered = xl ? r.id == 6 : r.id == 0 || r.id == 5;
    // Counts every stored macro, offered or not, so the number is the place in the printer's full
    // list. With types 6, 0, 5 and a language other than 2, the two offered overlays get 2 and 3.
    // Accept stores the overlay's name, not this number.
    ++position;
    if (offered) overlays.push_back({position, std::move(r.name)});
  }
  return overlays;
}

// --- the side modes ---

int Mode(HWND dialog) {
  // Both sides is the answer whenever neither single side is checked, so the callers always get
  // one of the three modes.
  if (Checked(dialog, kFrontSide)) return kFrontSide;
  if (Checked(dialog, kBackSide)) return kBackSide;
  return kBothSides;
}

// Hides and disables all six radios, then brings back the one pair of the current mode. The hidden
// front and back radios keep their check marks, and Accept relies on that.
void ShowRadios(HWND dialog, const Attachment& a) {
  const int mode = Mode(dialog);
  for (int id : {a.bothOver, a.bothUnder, a.frontOver, a.frontUnder, a.backOver, a.backUnder}) {
    Show(dialog, id, false);
    Enable(dialog, id, false);
  }
  int over = a.frontOver, under = a.frontUnder;
  bool on = false;
  if (mode == kBothSides) {
    over = a.bothOver, under = a.bothUnder;
    // The pair follows the back list, as the front and back lists move together here.
    on = Selection(dialog, a.backList) > 0;
    // Each shared radio is checked only when both sides agree on it. With the front over and the
    // back under, neither is checked.
    Check(dialog, over, Checked(dialog, a.frontOver) && Checked(dialog, a.backOver));
    Check(dialog, under, Checked(dialog, a.frontUnder) && Checked(dialog, a.backUnder));
  } else if (mode == kFrontSide) {
    on = Selection(dialog, a.frontList) > 0;
  } else {
    over = a.backOver, under = a.backUnder;
    on = Selection(dialog, a.backList) > 0;
  }
  // A placement means nothing without an attachment, so the pair stays visible but disabled while
  // the none entry is selected.
  Enable(dialog, over, on);
  Enable(dialog, under, on);
  Show(dialog, over, true);
  Show(dialog, under, true);
}

// Shows one of the three lists and leaves the selections of the hidden ones alone, so switching
// modes loses no choice.
void ShowLists(HWND dialog, const Attachment& a) {
  const int mode = Mode(dialog);
  for (int id : {a.bothList, a.frontList, a.backList}) {
    Show(dialog, id, false);
    Enable(dialog, id, false);
  }
  int list = mode == kBothSides ? a.bothList : mode == kFrontSide ? a.frontList : a.backList;
  if (mode == kBothSides) {
    int front = Selection(dialog, a.frontList), back = Selection(dialog, a.backList);
    // Front and back both at position 3 show entry 3 in the shared list. With 3 and 5 the -1
    // clears its selection, and the two sides keep their own values until the user picks a shared
    // one.
    Send(dialog, a.bothList, CB_SETCURSEL, WPARAM(front == back ? front : -1));
  }
  Show(dialog, list, true);
  // A list that holds just the none entry offers no choice and stays disabled.
  Enable(dialog, list, Send(dialog, list, CB_GETCOUNT) > 1);
}

// Start calls this once the lists are filled, and later each click on a side radio does. The lists
// must have their selections by then, since the radios' state is worked out from them.
void ShowMode(HWND dialog) {
  for (const Attachment* a : {&kOverlays, &kWatermarks}) {
    ShowLists(dialog, *a);
    ShowRadios(dialog, *a);
  }
}

// --- start ---

void Finish(HWND dialog, PaperDialogParameter* p, INT_PTR result) {
  if (void* work = p->sheet->paperDialogWork) {
    HeapFree(p->sheet->heap, 0, work);
    // Clearing the pointer keeps the block from being freed twice: the WM_DESTROY that follows
    // finds no record, and the dialog procedure returns before its own HeapFree.
    p->sheet->paperDialogWork = nullptr;
  }
  EndDialog(dialog, result);
}

// Ignores case and stops at a NUL or after size bytes, so fields without a closing NUL can be
// compared too.
bool SameText(const char* a, const char* b, size_t size) {
  return strncasecmp(a, b, size) == 0;
}

// Sets up in a fixed order: parameter, record, stored or default values, side mode, lists, and
// last the visible controls. Once the record hangs on the sheet, every way out must go through
// Finish, which frees it. The earlier exits have nothing to free and call EndDialog directly.
BOOL Start(HWND dialog, PaperDialogParameter* p) {
  if (!p || !IsValidSheetState(p->sheet)) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  SetWindowLongW(dialog, DWL_USER, LONG(reinterpret_cast<uintptr_t>(p)));
  SheetState* sheet = p->sheet;
  auto* form =
      static_cast<CustomFormDefinition*>(HeapAlloc(sheet->heap, HEAP_ZERO_MEMORY, sizeof(CustomFormDefinition)));
  if (!form) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  sheet->paperDialogWork = form;
  InheritParentFont(dialog);
  CentreOnParent(dialog);
  TakePageTitle(dialog, p->page);
  CustomFormBody& b = form->body;
  const bool duplex = SettingValueOr(sheet, kDuplexCaps, 0) != 0;
  bool both = duplex;
  if (p->command == kEditCommand) {
    if (!SelectedPageId(p->page, &form->formId)) {
      Finish(dialog, p, IDCANCEL);
      return TRUE;
    }
    // The record goes in with only its formId set, and the rest is still zero from the allocation.
    // Without the access function it stays so, and the dialog opens with an empty name.
    if (PFN_CallBackAccess access = FindCallBackAccess(sheet)) access(sheet, kCbaGetUserAssocForm, form, nullptr);
    SetDlgItemTextA(dialog, kNameEdit, FieldText(b.name, sizeof b.name).c_str());
    // Sides that differ can only be shown one at a time.
    if (!SameText(b.frontOverlay.name, b.backOverlay.name, sizeof b.frontOverlay.name) ||
        b.frontOverlay.flag != b.backOverlay.flag ||
        !SameText(b.frontWatermark.name, b.backWatermark.name, sizeof b.frontWatermark.name))
      both = false;
  } else {
    // An id past the range would be taken for another kind of paper: with every id in
    // use nothing can be made.
    form->formId = LowestFreePageId(p->page, kFirstCustomForm, kLastCustomForm);
    // LowestFreePageId answers 672 when 640 to 671 are all taken.
    if (form->formId > kLastCustomForm) {
      Finish(dialog, p, IDCANCEL);
      return TRUE;
    }
    b.paperId = b.paperType = kNotChosen;
    // The zero-filled record would read as over, because kPlacementOver is 0, so under is set
    // explicitly for all four.
    b.frontOverlay.flag = b.backOverlay.flag = b.frontWatermark.flag = b.backWatermark.flag = kPlacementUnder;
    // Either bit of 0x18 is enough: a handling value of 0x08 offers both sides even when the
    // duplex setting is 0.
    both = duplex || (SettingValueOr(sheet, kPaperHandling, 0) & kDuplexHandling);
  }
  // When editing, both may be false just because the two sides differ. The other radios must stay
  // usable then, so the test goes back to the duplex setting. A new form has no stored sides, and
  // both alone decides.
  const bool sides = p->command == kEditCommand ? duplex : both;
  CheckRadioButton(dialog, kBothSides, kBackSide, both ? kBothSides : kFrontSide);
  if (!sides) {
    Enable(dialog, kBothSides, false);
    Enable(dialog, kBackSide, false);
  }
  Send(dialog, kNameEdit, EM_LIMITTEXT, kNameChars);
  FillPaperSizes(dialog, sheet, b.paperId);
  FillPaperTypes(dialog, sheet, b.paperType);
  FillAttachment(dialog, kWatermarks, ListStored(sheet, kCbaListWatermarks), b.frontWatermark.name,
                 b.frontWatermark.flag, b.backWatermark.name, b.backWatermark.flag);
  FillAttachment(dialog, kOverlays, Overlays(sheet), b.frontOverlay.name, b.frontOverlay.flag, b.backOverlay.name,
                 b.backOverlay.flag);
  ShowMode(dialog);
  return TRUE;
}

// --- commands ---

void SelectAlike(HWND dialog, const Attachment& a) {
  // Copying the position is enough because FillAttachment gave the three lists the same entries.
  // Setting a selection by message sends no notification, so this doesn't call itself through
  // Command.
  int item = Selection(dialog, a.bothList);
  Send(dialog, a.frontList, CB_SETCURSEL, WPARAM(item));
  Send(dialog, a.backList, CB_SETCURSEL, WPARAM(item));
  ShowRadios(dialog, a);
}

// Checks the hidden radios of both sides, where Accept will look for the placement.
void PlaceAlike(HWND dialog, const Attachment& a, bool over) {
  CheckRadioButton(dialog, a.frontOver, a.frontUnder, over ? a.frontOver : a.frontUnder);
  CheckRadioButton(dialog, a.backOver, a.backUnder, over ? a.backOver : a.backUnder);
}

WORD ItemValue(HWND dialog, int list) {
  int item = Selection(dialog, list);
  return item < 0 ? kNotChosen : WORD(Send(dialog, list, CB_GETITEMDATA, WPARAM(item)));
}

// The attachment chosen in a list; the none entry or no selection is none.
std::string Chosen(HWND dialog, int list) {
  int item = Selection(dialog, list);
  return item > 0 ? ItemText(dialog, list, item) : std::string();
}

// The name is checked before anything is written, so a refusal leaves the record as it was and the
// dialog open. Everything else is then read from the front and back controls in all three modes.
void Accept(HWND dialog, PaperDialogParameter* p) {
  CustomFormDefinition* form = FormOf(p);
  CustomFormBody& b = form->body;
  std::string name(size_t(kNameChars) + 2, '\0');
  int n = GetDlgItemTextA(dialog, kNameEdit, name.data(), kNameChars + 2);
  name.resize(n > 0 ? size_t(n) : 0);
  // The name the form had on opening, taken before SetField overwrites it. It is empty for a new
  // form and then matches no name that could be accepted.
  const std::string own = FieldText(b.name, sizeof b.name);
  // The order matters: CheckPaperName trims the name in place, so the page list is searched for
  // the trimmed text and that text is stored. Passing the form's id lets an edited form keep its
  // own entry's name.
  if (name.empty() || !CheckPaperName(p->sheet, name, own.c_str()) || PageListHasOther(p->page, name, form->formId)) {
    RefuseField(dialog, kNameLabel, kNameEdit);
    return;
  }
  SetField(b.name, sizeof b.name, name);
  b.paperId = ItemValue(dialog, kSizeList);
  b.paperType = ItemValue(dialog, kTypeList);
  b.frontOverlay.flag = Checked(dialog, kOverlays.frontOver) ? kPlacementOver : kPlacementUnder;
  b.backOverlay.flag = Checked(dialog, kOverlays.backOver) ? kPlacementOver : kPlacementUnder;
  std::string front = Chosen(dialog, kOverlays.frontList), back = Chosen(dialog, kOverlays.backList);
  // Without an overlay the flag is always stored as under, whatever the radios say.
  if (front.empty()) b.frontOverlay.flag = kPlacementUnder;
  if (back.empty()) b.backOverlay.flag = kPlacementUnder;
  SetField(b.frontOverlay.name, sizeof b.frontOverlay.name, front);
  SetField(b.backOverlay.name, sizeof b.backOverlay.name, back);
  b.frontWatermark.flag = Checked(dialog, kWatermarks.frontOver) ? kPlacementOver : kPlacementUnder;
  b.backWatermark.flag = Checked(dialog, kWatermarks.backOver) ? kPlacementOver : kPlacementUnder;
  SetField(b.frontWatermark.name, sizeof b.frontWatermark.name, Chosen(dialog, kWatermarks.frontList));
  SetField(b.backWatermark.name, sizeof b.backWatermark.name, Chosen(dialog, kWatermarks.backList));
  // Must come before Finish, which frees the record that is handed over here.
  if (PFN_CallBackAccess access = FindCallBackAccess(p->sheet)) access(p->sheet, kCbaSetUserAssocForm, form, nullptr);
  Finish(dialog, p, IDOK);
}

BOOL Command(HWND dialog, PaperDialogParameter* p, int id, UINT code) {
  switch (id) {
    case IDOK: Accept(dialog, p); return TRUE;
    case IDCANCEL: Finish(dialog, p, IDCANCEL); return TRUE;
    case kBothSides:
    case kFrontSide:
    case kBackSide:
      if (code == BN_CLICKED) ShowMode(dialog);
      return TRUE;
    case kNameEdit: return TRUE;
    default: break;
  }
  for (const Attachment* a : {&kOverlays, &kWatermarks}) {
    if (id == a->bothList) {
      // CBN_SELENDOK comes when the user settles on an entry, so merely moving through an open
      // list changes nothing on the sides.
      if (code == CBN_SELENDOK) SelectAlike(dialog, *a);
      return TRUE;
    }
    if (id == a->frontList || id == a->backList) {
      if (code == CBN_SELENDOK) ShowRadios(dialog, *a);
      return TRUE;
    }
    if (id == a->bothOver || id == a->bothUnder) {
      if (code == BN_CLICKED) PlaceAlike(dialog, *a, id == a->bothOver);
      return TRUE;
    }
  }
  // The radios of a single side end up here. They need no handling, as Accept reads their state at
  // the end.
  return FALSE;
}

}  // namespace

ZB_EXPORT INT_PTR CALLBACK UserPaperAssocDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the check below, because the parameter arrives in lParam and DWL_USER is still
  // empty.
  if (message == WM_INITDIALOG) return Start(dialog, reinterpret_cast<PaperDialogParameter*>(lParam));
  PaperDialogParameter* p = ParameterOf(dialog);
  // Drops messages that arrive before Start has set up the record and those that come after Finish
  // has freed it.
  if (!p || !p->sheet->paperDialogWork) return FALSE;
  switch (message) {
    case WM_COMMAND: return Command(dialog, p, LOWORD(wParam), HIWORD(wParam));
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before the
      // comparison.
      if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      Finish(dialog, p, IDCANCEL);
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowContextHelp(message, wParam, lParam, p->sheet->helpFile, kHelpTable) ? TRUE : FALSE;
    case WM_DESTROY:
      // Reached only when the window is destroyed while the record still exists, that is, without
      // Finish having run.
      HeapFree(p->sheet->heap, 0, p->sheet->paperDialogWork);
      p->sheet->paperDialogWork = nullptr;
      return TRUE;
    default: return FALSE;
  }
}
