// The Paper page of the document sheet: paper size, source or type, the output paper
// size the page is scaled to, the output bin and the finishing options. The values live
// in the sheet's working settings block and are changed in place; the paper lists come
// from the interface library (CallBackAccess). The page keeps the summary window and the
// printer picture in step and tells the frame whether anything differs from the saved
// settings. It owns nothing but the SheetState pointer in its user data.
#include <common/callback_access.h>
#include <dialogs/custom/paper_dialogs.h>
#include <dialogs/language_library.h>
#include <dialogs/name_tables.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <dialogs/setting_records.h>
#include <dialogs/summary_rows.h>
#include <dialogs/summary_window.h>
#include <dialogs/tray_ids.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/gdi.h>
#include <win/help.h>
#include <win/images.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <cstring>
#include <iterator>

namespace sr = setting_records;

namespace {

// Controls.
constexpr int kPaperFrame = 5189, kArrowFrame = 5248, kOutputFrame = 5249, kOutputLabel = 5251;
constexpr int kNoActionButton = 6283, kRadioLabel = 5108;
constexpr int kTypeLabel = 6284, kTypeList = 6285, kSizeLabel = 6286, kSizeList = 6287, kSourceLabel = 6288,
              kSourceList = 6289, kByTypeRadio = 6290, kBySourceRadio = 6291;
constexpr int kStapleLabel = 6368, kStapleList = 6369, kBinLabel = 6420, kBinList = 6370;
constexpr int kPunchLabel = 6553, kPunchList = 6554, kOutputSizeLabel = 6604, kOutputSizeList = 6605;
constexpr int kOffsetLabel = 6721, kOffsetList = 6722;

// Pairs of control id and help topic, read by WinHelp until the closing 0, 0. A topic of DWORD(-1)
// marks a control without help, here the picture frames and their captions.
constexpr DWORD kHelpTable[] = {
    6286, 1100, 6287, 1100, 6284, 1102, 6285, 1102, 6288, 1101, 6289, 1101, 6604, 1150, 6605, 1150,
    6283, 1011, 5108, 1103, 6290, 1103, 6291, 1103, 6420, 1107, 6370, 1107, 6368, 1104, 6369, 1104,
    6371, 1104, 6553, 1112, 6554, 1112, 5187, 1123, 5188, 1108, 6721, 1113, 6722, 1113, 5189, DWORD(-1),
    5249, DWORD(-1), 5248, DWORD(-1), 5250, DWORD(-1), 5251, DWORD(-1), 0, 0,
};

// Disabled at the end of Activate when the sheet may not be changed. A new input control of this
// page belongs here too, or it stays usable on a locked sheet.
constexpr int kLockedControls[] = {6284, 6285, 6286, 6287, 6604, 6605, 6288, 6289, 6420, 6370,
                                   6290, 6291, 6283, 6368, 6369, 6553, 6554, 6721, 6722, 5108};
constexpr int kFinishingControls[] = {kStapleLabel, kStapleList, kPunchLabel, kPunchList, kOffsetLabel, kOffsetList};

constexpr WORD kAutomaticSource = 7;
constexpr WORD kSelectedFormSize = 6606;
constexpr WORD kArrowPicture = 5247;
constexpr WORD kFeederInstalled = 0x0010;      // setting 24: the multipurpose feeder
constexpr DWORD kFeederConfigBit = 0x0800;     // configuration word 0: the same, for the picture
// Lets a bin with a custom number be listed although its bit is missing from the installed
// outputs, see FillBins.
constexpr WORD kAlwaysAvailableBin = 0x8000;
// Bit of the paper handling setting: the type list and the source list then take turns, and
// SetRadios shows the one that fits the chosen radio button.
constexpr WORD kTypeSelectsTrays = 0x0008;
constexpr size_t kNameChars = 64;

// The paper value as the settings store it, and the ids of its two bitmaps in the language
// library.
struct PaperPicture {
  WORD paper, portrait, landscape;
};
constexpr PaperPicture kPaperPictures[] = {
    {1, 5205, 5204},   {5, 5207, 5206},   {7, 5201, 5200},   {9, 5191, 5190},   {11, 5193, 5192},
    {13, 5197, 5196},  {19, 5217, 5216},  {20, 5211, 5210},  {27, 5227, 5226},  {28, 5223, 5222},
    {34, 5219, 5218},  {37, 5215, 5214},  {262, 5195, 5194},
};
constexpr PaperPicture kOtherPaper = {0, 5199, 5198};

bool InRange(WORD v, WORD low, WORD high) { return v >= low && v <= high; }

// False for id 0, a missing language library or a string that is absent or empty. Callers take
// false as "leave this entry out" or fall back to another name. The text is cut to 63 characters
// and the terminator.
bool LoadName(WORD id, char (&text)[kNameChars]) {
  text[0] = 0;
  return id != 0 && LanguageLibrary() && LoadStringA(LanguageLibrary(), id, text, int(sizeof text)) > 0;
}

LRESULT Send(HWND page, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageW(page, id, message, wParam, lParam);
}

// The item data carries the setting's value, so the selection is later read and looked up by value
// and not by position. A negative result means that the list refused the item.
int AddItem(HWND page, int list, const char* text, LPARAM data) {
  auto item = int(SendDlgItemMessageA(page, list, CB_ADDSTRING, 0, LPARAM(text)));
  if (item >= 0) Send(page, list, CB_SETITEMDATA, WPARAM(item), data);
  return item;
}

// Returns the position of the first item carrying the value, or -1. An item whose data is
// LPARAM(-1), as FillPaperTypes sets it, cannot match, because a WORD widens to 0..65535.
int FindData(HWND page, int list, WORD value) {
  auto count = int(Send(page, list, CB_GETCOUNT));
  for (int i = 0; i < count; ++i)
    if (Send(page, list, CB_GETITEMDATA, WPARAM(i)) == LRESULT(value)) return i;
  return -1;
}

void Show(HWND page, int id, bool shown) {
  if (HWND control = GetDlgItem(page, id)) ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

// The picture's configuration is updated only when the library and both of its entry points are
// there.
bool HasPictureLibrary(const SheetState* sheet) {
  return sheet->pictureLibrary && sheet->pfnPaintPrt && sheet->pfnManagePal;
}

// The interface library's papers.
void ListPapers(HWND page, SheetState* sheet, int list, WORD standardOnly) {
  for (const paper_dialogs::ListedRecord& paper : paper_dialogs::ListModelPapers(sheet, standardOnly))
    AddItem(page, list, paper.name.c_str(), paper.id);
}

// For example 40 and 57 are feeder models through the two ranges, 44 is not.
bool FeederModel(WORD c) { return c == 28 || c == 29 || InRange(c, 37, 43) || c == 46 || c == 47 || InRange(c, 53, 59); }

// Lists the installed sources that have a name, and repairs the working source when it is not
// among them. The selected name then decides which tray the printer picture shows.
void FillSources(HWND page, SheetState* sheet) {
  SettingRecordHeader* record = sr::Working(sheet, sr::kSource);
  if (!record) return;
  Send(page, kSourceList, CB_RESETCONTENT);
  // Starts at 0, so that without a value for the installed sources the mask test below rejects the
  // entries.
  WORD installed = 0;
  sr::CurrentOf(sheet, sr::kInstalledSources, &installed);
  const WORD current = sr::Current(record);
  int selected = -1, candidate = -1;
  WORD candidateValue = 0;
  bool automatic = false;
  for (size_t i = 0; const SourceChoice* e = sr::SourceEntry(record, i); ++i) {
    char name[kNameChars];
    if (!(e->maskBit & installed) || !LoadName(GetTrayID(e->sourceCode), name)) continue;
    int item = AddItem(page, kSourceList, name, e->binCode);
    if (item < 0) continue;
    // The candidate replaces a current source that is not listed: the first listed entry, or the
    // automatic source as soon as one turns up. With the values 1, 7, 4 listed and 2 current, the
    // candidate goes from 1 to 7 and stays there, so 7 is stored.
    if (candidate < 0 || (e->binCode == kAutomaticSource && !automatic)) {
      automatic = automatic || e->binCode == kAutomaticSource;
      candidate = item;
      candidateValue = e->binCode;
    }
    if (selected < 0 && e->binCode == current) selected = item;
  }
  // With an empty list there is no candidate: the record keeps its value, and selecting item 0 has
  // no effect.
  if (selected < 0) {
    if (candidate >= 0) sr::SetCurrent(record, candidateValue);
    selected = candidate >= 0 ? candidate : 0;
  }
  Send(page, kSourceList, CB_SETCURSEL, WPARAM(selected));
  if (!HasPictureLibrary(sheet)) return;
  char text[kNameChars] = {};
  // Ends the picture update for an empty list, where the length is CB_ERR, and for a name that
  // would not fit: 63 characters still leave room for the terminator, 64 do not.
  LRESULT length = Send(page, kSourceList, CB_GETLBTEXTLEN, WPARAM(selected));
  if (length < 0 || length >= LRESULT(sizeof text)) return;
  SendDlgItemMessageA(page, kSourceList, CB_GETLBTEXT, WPARAM(selected), LPARAM(text));
  // The item holds the bin code and not the name id, so the id is found again from the displayed
  // text. An unknown text gives 0 and leaves the picture as it is.
  WORD id = FindTrayNameId(text);
  if (id == 0) return;
  SetConfigPaperSource(sheet->printerConfig, PictureTrayCode(id, sheet->deviceClass));
  // The feeder is shown installed only when the installed sources say it is.
  if ((id == 6093 || id == 6097) && FeederModel(sheet->deviceClass) && (installed & kFeederInstalled))
    sheet->printerConfig.words[0] |= kFeederConfigBit;
}

// When the current paper is not listed, the first item is displayed but the record keeps its
// value; setting the selection by message sends no change notification to the page.
void FillPaperSizes(HWND page, SheetState* sheet) {
  const SettingRecordHeader* record = sr::Working(sheet, sr::kPaper);
  if (!record) return;
  Send(page, kSizeList, CB_RESETCONTENT);
  ListPapers(page, sheet, kSizeList, 0);
  int item = FindData(page, kSizeList, sr::Current(record));
  Send(page, kSizeList, CB_SETCURSEL, WPARAM(item < 0 ? 0 : item));
}

// Builds the list from an entry with value 0, which stands for the size of the selected form,
// followed by the standard papers. A current value that is not listed is replaced in the record.
void FillOutputSizes(HWND page, SheetState* sheet) {
  SettingRecordHeader* record = sr::Working(sheet, sr::kOutputPaper);
  if (!record) return;
  Send(page, kOutputSizeList, CB_RESETCONTENT);
  char name[kNameChars];
  // The entry for 0 is needed even without its string, because the fallback below ends at that
  // value.
  if (!LoadName(kSelectedFormSize, name)) strcpy(name, "Selected Form Size");
  AddItem(page, kOutputSizeList, name, 0);
  ListPapers(page, sheet, kOutputSizeList, 1);
  int item = FindData(page, kOutputSizeList, sr::Current(record));
  // Tries the current value, then the default, then 0. With 300 current and 9 as the default, 9 is
  // stored if it is listed, otherwise 0. The record is written in either case, so list and setting
  // agree.
  if (item < 0) {
    WORD fallback = sr::Default(record);
    item = FindData(page, kOutputSizeList, fallback);
    if (item < 0) fallback = 0, item = 0;
    sr::SetCurrent(record, fallback);
  }
  Send(page, kOutputSizeList, CB_SETCURSEL, WPARAM(item));
}

// The types belong to the tray of the current source, so this has to run again whenever the source
// changes. The chosen type is kept in the tray's own entry, which lets different trays remember
// different types.
void FillPaperTypes(HWND page, SheetState* sheet) {
  SettingRecordHeader* trays = sr::Working(sheet, sr::kTrayTypes);
  WORD source = 0;
  if (!trays || !sr::CurrentOf(sheet, sr::kSource, &source)) return;
  Send(page, kTypeList, CB_RESETCONTENT);
  // A source without a tray entry has no types of its own: the list stays empty and disabled.
  TrayGroup* tray = sr::FindTray(trays, source);
  if (!tray) {
    EnableWindow(GetDlgItem(page, kTypeList), FALSE);
    return;
  }
  int selected = -1, first = -1;
  WORD firstValue = 0;
  for (size_t i = 0; const ListChoice* t = sr::TrayType(tray, i); ++i) {
    char name[kNameChars];
    // A name from the custom table wins over the language library's. A type with neither is left
    // out, even if it is the current one.
    if (!CustomTableName(sheet, "PType", t->value, name) &&
        !LoadName(PaperTypeNameId(t->stringId, AlternateLastPaperType(sheet)), name))
      continue;
    int item = AddItem(page, kTypeList, name, t->value);
    if (item < 0) continue;
    if (first < 0) first = item, firstValue = t->value;
    if (selected < 0 && t->value == tray->current) selected = item;
  }
  // The tray's type is not on offer, so the first listed one is stored in the tray. If nothing
  // could be listed, the tray keeps its value.
  if (selected < 0 && first >= 0) {
    tray->current = firstValue;
    selected = first;
  }
  if (selected >= 0) Send(page, kTypeList, CB_SETCURSEL, WPARAM(selected));
  auto count = Send(page, kTypeList, CB_GETCOUNT);
  // This can enable the list whatever the user's rights are, which is why Activate disables the
  // locked controls after the fills.
  EnableWindow(GetDlgItem(page, kTypeList), count > 1);
  // With one type or none there is nothing to choose: a later read keeps the value.
  if (count <= 1 && selected >= 0) Send(page, kTypeList, CB_SETITEMDATA, WPARAM(selected), LPARAM(-1));
}

// Lists the output bins and passes the selected one to the printer picture. The record is only
// read: for an unlisted bin the first item is displayed and the setting stays.
void FillBins(HWND page, SheetState* sheet) {
  const SettingRecordHeader* record = sr::Working(sheet, sr::kOutputBin);
  WORD installed = 0;
  if (!record || !sr::CurrentOf(sheet, sr::kInstalledOutputs, &installed)) return;
  Send(page, kBinList, CB_RESETCONTENT);
  // Name ids in the order the items were added. They are read below by list position, so the list
  // has to keep that order and must not sort.
  WORD nameIds[sr::kOutputBinLimit] = {};
  int items = 0;
  const WORD current = sr::Current(record);
  int selected = -1;
  for (size_t i = 0; const ListChoice* e = sr::Choice(record, i, sr::kOutputBinLimit); ++i) {
    WORD nameId = name_tables::OutputBinName(e->stringId);
    WORD custom = name_tables::At(name_tables::kOutputBinCustomNumbers, e->stringId);
    char name[kNameChars];
    // An entry with a custom number must be installed or flagged as available: flags 0x8000 pass
    // even with 0 installed. It prefers the custom table's name. An entry without such a number
    // needs nothing but a name.
    if (custom != 0) {
      if (!(e->flags & installed) && !(e->flags & kAlwaysAvailableBin)) continue;
      if (!CustomTableName(sheet, "Bin", custom, name) && !LoadName(nameId, name)) continue;
    } else if (!LoadName(nameId, name)) {
      continue;
    }
    int item = AddItem(page, kBinList, name, e->value);
    if (item < 0 || items >= int(std::size(nameIds))) continue;
    nameIds[items++] = nameId;
    if (selected < 0 && e->value == current) selected = item;
  }
  if (selected < 0) selected = 0;
  Send(page, kBinList, CB_SETCURSEL, WPARAM(selected));
  // The comparison guards the empty list, where selected and items are both 0 and there is no name
  // to read.
  if (HasPictureLibrary(sheet) && selected < items)
    SetConfigOutputBin(sheet->printerConfig, PictureBinCode(nameIds[selected]));
}

// Declared early because FillStaples and RefreshPage call each other.
void RefreshPage(HWND page, SheetState* sheet);

// Besides filling the list, this replaces an unlisted staple value by the default. If other
// settings depend on that, it refreshes the whole page, which runs this function a second time
// from inside.
void FillStaples(HWND page, SheetState* sheet) {
  SettingRecordHeader* record = sr::Working(sheet, sr::kStaple);
  if (!record) return;
  Send(page, kStapleList, CB_RESETCONTENT);
  for (size_t i = 0; const ListChoice* e = sr::Choice(record, i); ++i) {
    char name[kNameChars];
    if (LoadName(name_tables::StapleName(e->stringId), name)) AddItem(page, kStapleList, name, e->value);
  }
  int item = FindData(page, kStapleList, sr::Current(record));
  if (item >= 0) {
    Send(page, kStapleList, CB_SETCURSEL, WPARAM(item));
    return;
  }
  WORD fallback = sr::Default(record);
  // Also ends that recursion: once the default is stored, the inner call either finds it listed or
  // returns here, provided that the refresh leaves the value alone.
  if (fallback == sr::Current(record)) return;  // the default is not listed either
  sr::SetCurrent(record, fallback);
  item = FindData(page, kStapleList, fallback);
  Send(page, kStapleList, CB_SETCURSEL, WPARAM(item < 0 ? 0 : item));
  if (MarkSettingChanged(record)) RefreshPage(page, sheet);
}

// For settings whose values are 0, 1 and 2 and index the name table directly. A value without a
// name is skipped, so positions can differ from values: with name 1 missing, value 2 sits at
// position 1. The selection is therefore searched by item data.
void FillFixed(HWND page, SheetState* sheet, WORD setting, int list, const WORD (&names)[3]) {
  const SettingRecordHeader* record = sr::Working(sheet, setting);
  if (!record) return;
  Send(page, list, CB_RESETCONTENT);
  for (WORD value = 0; value < 3; ++value) {
    char name[kNameChars];
    if (LoadName(names[value], name)) AddItem(page, list, name, value);
  }
  int item = FindData(page, list, sr::Current(record));
  Send(page, list, CB_SETCURSEL, WPARAM(item < 0 ? 0 : item));
}

// Byte value 1 means choosing by type, other values by source. Without the choice, the function
// hides the radio buttons and leaves the two lists as they are.
void SetRadios(HWND page, SheetState* sheet) {
  WORD byType = 0;
  bool choice = sr::ByTypeValue(sheet, &byType);
  // A model without the choice shows no radio buttons to choose with.
  for (int id : {kRadioLabel, kByTypeRadio, kBySourceRadio}) Show(page, id, choice);
  if (!choice) return;
  CheckDlgButton(page, kByTypeRadio, byType == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kBySourceRadio, byType == 1 ? BST_UNCHECKED : BST_CHECKED);
  WORD handling = 0;
  // With this bit the page offers one list at a time: the types when choosing by type, otherwise
  // the sources. Without it their visibility is not touched.
  if (sr::CurrentOf(sheet, sr::kPaperHandling, &handling) && (handling & kTypeSelectsTrays)) {
    bool types = byType == 1;
    Show(page, kTypeLabel, types);
    Show(page, kTypeList, types);
    Show(page, kSourceLabel, !types);
    Show(page, kSourceList, !types);
  }
}

// Models whose finishing needs a finisher or the output options bit beside the mailbox.
bool NeedsFinisher(WORD model) {
  constexpr WORD kModels[] = {11, 16, 18, 20, 21, 27, 30, 35, 36, 60, 61, 62};
  for (WORD m : kModels)
    if (m == model) return true;
  return false;
}

// Decides from the installed outputs whether the staple, punch and offset controls appear. 0x20 is
// enough alone. 0x10 is enough except on the models of NeedsFinisher, which also want 0x0080 or a
// bit of 0x3800: model 11 hides them with 0x10 and shows them with 0x90. Without the setting they
// are hidden.
void SetFinishing(HWND page, SheetState* sheet) {
  WORD v = 0;
  bool shown = false;
  bool exists = sr::CurrentOf(sheet, sr::kInstalledOutputs, &v);
  if (exists) {
    bool finisher = (v & 0x3800) || (v & 0x0080);
    if (v & 0x20) shown = true;
    else if (v & 0x10) shown = !NeedsFinisher(sheet->deviceClass) || finisher;
    else shown = finisher;
  }
  for (int id : kFinishingControls) Show(page, id, shown);
  // Has to follow the loop above, which may just have hidden the offset controls that this model
  // keeps.
  if (exists && sheet->deviceClass == 14) {
    Show(page, kOffsetLabel, true);
    Show(page, kOffsetList, true);
  }
}

void FillHolePunch(HWND page, SheetState* sheet) {
  FillFixed(page, sheet, sr::kHolePunch, kPunchList, name_tables::kHolePunches);
}
void FillOffset(HWND page, SheetState* sheet) { FillFixed(page, sheet, sr::kOffset, kOffsetList, name_tables::kOffsets); }

// The lists in the order activation fills them, and in the order a refresh after a
// change of a setting with dependants does (the radio buttons among them).
using Fill = void (*)(HWND, SheetState*);
constexpr Fill kActivationOrder[] = {FillPaperTypes, FillSources, FillPaperSizes, FillOutputSizes,
                                     FillBins,       FillStaples, FillHolePunch,  FillOffset};
// The sources come before the types here, because FillSources may replace the current source and
// FillPaperTypes lists the types of the tray it finds in the setting.
constexpr Fill kRefreshOrder[] = {FillSources, FillPaperSizes, FillOutputSizes, FillPaperTypes, FillBins,
                                  SetRadios,   FillStaples,    FillHolePunch,   FillOffset};

// The sheet's refresh goes first, so the fills read whatever it left in the working settings. The
// finishing controls' visibility is not decided again here; that happens on activation.
void RefreshPage(HWND page, SheetState* sheet) {
  CallSheetRefresh(sheet);
  for (Fill fill : kRefreshOrder) fill(page, sheet);
}

// The locking comes last because the fills may enable controls again.
void Activate(HWND page, SheetState* sheet) {
  for (Fill fill : kActivationOrder) fill(page, sheet);
  SetFinishing(page, sheet);
  SetRadios(page, sheet);
  if (!sheet->mayChange)
    for (int id : kLockedControls)
      if (HWND control = GetDlgItem(page, id)) EnableWindow(control, FALSE);
}

// Works out the changed state anew from the working and saved settings on each call, so a user who
// puts an old value back also takes back the page's changed mark.
void NotifyChanged(HWND page, SheetState* sheet) {
  bool changed = false;
  const auto* working = sr::Working(sheet, sr::kTrayTypes);
  const auto* saved = sr::Saved(sheet, sr::kTrayTypes);
  if (working && saved) {
    // Compares the trays by position and stops at the first difference or where the shorter of the
    // two lists ends. The casts only satisfy TrayEntry's parameter; nothing is written here.
    for (size_t i = 0; !changed; ++i) {
      const TrayGroup* a = sr::TrayEntry(const_cast<SettingRecordHeader*>(working), i);
      const TrayGroup* b = sr::TrayEntry(const_cast<SettingRecordHeader*>(saved), i);
      if (!a || !b) break;
      changed = a->current != b->current;
    }
  }
  for (WORD id : {sr::kSource, sr::kOutputPaper, sr::kPaper, sr::kOutputBin, sr::kStaple, sr::kHolePunch, sr::kOffset})
    changed = changed || SettingDiffers(sheet, id);
  // Compared only on models that have the choice between type and source.
  if (sr::ByTypeChoice(sheet)) changed = changed || SettingDiffers(sheet, sr::kByType);
  SendMessageW(GetParent(page), changed ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(page), 0);
}

// The common pattern after a setting changed: a setting others depend on refreshes the
// whole page, any other refills only its own list.
void AfterChange(HWND page, SheetState* sheet, SettingRecordHeader* record, void (*refill)(HWND, SheetState*)) {
  if (MarkSettingChanged(record))
    RefreshPage(page, sheet);
  else if (refill)
    refill(page, sheet);
}

// Reads a list into a setting's current value; true when it changed.
bool TakeList(HWND page, SheetState* sheet, int list, WORD setting, SettingRecordHeader** record) {
  *record = sr::Working(sheet, setting);
  // The selection is written straight into the record as two bytes at offset 6, so this depends on
  // the header's layout. The record pointer may be null when the result is false; callers use it
  // only after true.
  return *record && ApplyComboSelection(page, list, reinterpret_cast<BYTE*>(*record) + 6, 2);
}

// The notification code is not looked at, so a list's dropdown or focus messages arrive here too.
// That costs little, because a list acts only when its selection differs from the stored value.
// False means the control is not one of this page's.
bool Command(HWND page, SheetState* sheet, int id) {
  SettingRecordHeader* record = nullptr;
  switch (id) {
    case kSizeList:
      InvalidateControlArea(page, kPaperFrame);
      if (TakeList(page, sheet, id, sr::kPaper, &record)) {
        RefreshSummaryRow(sheet, kSummaryRowPaper);
        if (sheet->summaryWindow) UpdateLayoutPreview(sheet->summaryWindow, sheet);
        // No refill: the list already displays the user's choice, and only settings that depend on
        // the paper need a refresh.
        AfterChange(page, sheet, record, nullptr);
      }
      break;
    case kSourceList:
      if (TakeList(page, sheet, id, sr::kSource, &record)) {
        AfterChange(page, sheet, record, FillSources);
        // The paper types are the new tray's.
        if (!record->flags) FillPaperTypes(page, sheet);
        RefreshSummaryRow(sheet, kSummaryRowPaperType);
        RepaintSummaryPicture(sheet);
      }
      break;
    case kTypeList: {
      SettingRecordHeader* trays = sr::Working(sheet, sr::kTrayTypes);
      WORD source = 0;
      // Null when there are no tray types, no source or no tray for it; the selection is then
      // ignored.
      TrayGroup* tray = trays && sr::CurrentOf(sheet, sr::kSource, &source) ? sr::FindTray(trays, source) : nullptr;
      if (tray && ApplyComboSelection(page, kTypeList, &tray->current, 2)) {
        RefreshSummaryRow(sheet, kSummaryRowPaperType);
        // The type was written into the tray's entry, but the record marked as changed is the one
        // that holds the trays.
        AfterChange(page, sheet, trays, FillPaperTypes);
      }
      break;
    }
    case kByTypeRadio:
    case kBySourceRadio: {
      record = sr::ByTypeChoice(sheet);
      WORD value = id == kByTypeRadio ? 1 : 0;
      // A click on the button that is already set stores nothing.
      if (!record || sr::Current(record) == value) break;
      sr::SetCurrent(record, value);
      // Choosing by type hands the tray choice to the automatic source. The source used before is
      // not remembered, so going back to choosing by source finds the automatic one selected.
      if (value == 1)
        if (SettingRecordHeader* source = sr::Working(sheet, sr::kSource)) sr::SetCurrent(source, kAutomaticSource);
      if (MarkSettingChanged(record))
        RefreshPage(page, sheet);
      else
        SetRadios(page, sheet);
      RepaintSummaryPicture(sheet);
      RefreshSummaryRow(sheet, kSummaryRowPaperType);
      break;
    }
    case kOutputSizeList:
      // The arrow and the output picture come and go together: Paint draws both for a nonzero
      // output size and neither for 0.
      InvalidateControlArea(page, kArrowFrame);
      InvalidateControlArea(page, kOutputFrame);
      if (TakeList(page, sheet, id, sr::kOutputPaper, &record)) AfterChange(page, sheet, record, nullptr);
      break;
    case kBinList:
      if (TakeList(page, sheet, id, sr::kOutputBin, &record)) {
        AfterChange(page, sheet, record, FillBins);
        RepaintSummaryPicture(sheet);
      }
      break;
    case kStapleList:
      if (TakeList(page, sheet, id, sr::kStaple, &record)) AfterChange(page, sheet, record, FillStaples);
      break;
    case kPunchList:
      if (TakeList(page, sheet, id, sr::kHolePunch, &record)) AfterChange(page, sheet, record, FillHolePunch);
      break;
    case kOffsetList:
      if (TakeList(page, sheet, id, sr::kOffset, &record)) AfterChange(page, sheet, record, FillOffset);
      break;
    default: return false;
  }
  NotifyChanged(page, sheet);
  return true;
}

// Paper 9 gives 5191 in portrait and 5190 in landscape; paper 8 has no entry and gets the neutral
// picture 5199 or 5198.
WORD PictureOf(WORD paper, bool portrait) {
  const PaperPicture* picture = &kOtherPaper;
  for (const PaperPicture& p : kPaperPictures)
    if (p.paper == paper) picture = &p;
  return portrait ? picture->portrait : picture->landscape;
}

// Draws the language library's picture at the place of the frame control, with a
// sunken edge around it when asked; the picture is released afterwards.
void DrawPicture(HWND page, HDC dc, int frameId, WORD pictureId, bool edge) {
  HWND frame = GetDlgItem(page, frameId);
  if (!frame || !LanguageLibrary()) return;
  HBITMAP bitmap = LoadBitmapW(LanguageLibrary(), MAKEINTRESOURCEW(pictureId));
  if (!bitmap) return;
  RECT place;
  GetWindowRect(frame, &place);
  // The frame's rectangle is in screen coordinates while the device context draws in the page's,
  // so its corners are converted first.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  DrawTransparentBitmap(dc, bitmap, place.left, place.top, FALSE);
  if (edge) {
    // Sized by the bitmap and not by the frame, two pixels outside it. A bitmap of 100 by 120 at
    // 10, 20 gets an edge from 8, 18 to 112, 142.
    RECT around{place.left - 2, place.top - 2, place.left + info.bmWidth + 2, place.top + info.bmHeight + 2};
    DrawEdge(dc, &around, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  // LoadBitmapW creates a new object on each call, so leaving this out would lose a GDI handle
  // with every picture painted.
  DeleteObject(bitmap);
}

// BeginPaint and EndPaint run whatever the settings hold: they validate the update region, and
// without them Windows would keep sending WM_PAINT.
void Paint(HWND page, SheetState* sheet) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(page, &ps);
  if (dc && sheet) {
    WORD paper = 0, orientation = 0;
    sr::CurrentOf(sheet, sr::kPaper, &paper);
    sr::CurrentOf(sheet, sr::kOrientation, &orientation);
    // Only the value 1 counts as portrait, for the paper and the output picture alike.
    bool portrait = orientation == 1;
    DrawPicture(page, dc, kPaperFrame, PictureOf(paper, portrait), true);
    WORD output = 0;
    if (sr::CurrentOf(sheet, sr::kOutputPaper, &output)) {
      // The label is switched during painting, so it follows the same value as the pictures:
      // output size 0 means no separate output paper to show.
      Show(page, kOutputLabel, output != 0);
      if (output != 0) {
        DrawPicture(page, dc, kArrowFrame, kArrowPicture, false);
        DrawPicture(page, dc, kOutputFrame, PictureOf(output, portrait), true);
      }
    }
  }
  EndPaint(page, &ps);
}

// Activation refills the page each time it is shown, so changes made elsewhere in the working
// settings appear. Applying and codes without a case go to the common page frame.
INT_PTR Notify(HWND page, UINT message, WPARAM wParam, LPARAM lParam, SheetState* sheet) {
  auto* notify = reinterpret_cast<const NMHDR*>(lParam);
  if (!notify) return FALSE;
  switch (notify->code) {
    case PSN_SETACTIVE:
      Activate(page, sheet);
      // Zero accepts the activation. The property sheet reads this window value and not the
      // returned TRUE, which only says that the message was handled.
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      // A result left from an earlier message must not keep the user on the page.
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return FALSE;
    case PSN_RESET: return FALSE;
    case PSN_APPLY:
      PageFrameProc(page, message, wParam, lParam, PageRole::Document);
      return FALSE;
    default: return PageFrameProc(page, message, wParam, lParam, PageRole::Document);
  }
}

}  // namespace

ZB_PAGE_PROC(PaperDlgProc) {
  if (message == WM_INITDIALOG) {
    INT_PTR result = FALSE;
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return FALSE;
    // Read after the frame's handler has dealt with WM_INITDIALOG; the check for a missing state
    // further down covers the other messages.
    SheetState* sheet = PageSheetState(page);
    EnsureSummaryWindow(page, sheet);
    // The frames only mark places: a hidden control still has a rectangle, and DrawPicture puts
    // its bitmap there.
    for (int id : {kPaperFrame, kArrowFrame, kOutputFrame}) Show(page, id, false);
    EnsureSummaryWindow(page, sheet);
    return TRUE;
  }
  SheetState* sheet = PageSheetState(page);
  // Messages can reach the procedure before WM_INITDIALOG; without a state they get the default
  // handling.
  if (!sheet) return FALSE;
  switch (message) {
    case WM_COMMAND: return Command(page, sheet, LOWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: return Notify(page, message, wParam, lParam, sheet);
    case WM_PAINT: Paint(page, sheet); return FALSE;
    case WM_HELP: {
      auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // Help asked for from a menu carries a menu item and not a window handle, so it is passed
      // over.
      if (info && info->iContextType == HELPINFO_WINDOW)
        WinHelpW(reinterpret_cast<HWND>(info->hItemHandle), sheet->helpFile, HELP_WM_HELP, ULONG_PTR(kHelpTable));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      WinHelpW(reinterpret_cast<HWND>(wParam), sheet->helpFile, HELP_CONTEXTMENU, ULONG_PTR(kHelpTable));
      return TRUE;
    case WM_DESTROY:
      DestroySummaryWindow(sheet);
      return FALSE;
    default: return FALSE;
  }
}
