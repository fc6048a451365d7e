// The dialogs of the User customisation page that make and edit the printer's user
// papers (custom paper size, template 5026) and custom forms (paper association, 5027),
// and what the two share: the record the page hands them, the size reader, the name
// check and the list readers of CallBackAccess.
#pragma once

#include <common/callback_access.h>
#include <common/sheet_state.h>
#include <win/base.h>
#include <win/window.h>

#include <string>
#include <vector>

ZB_EXPORT INT_PTR CALLBACK UserPaperSizeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZB_EXPORT INT_PTR CALLBACK UserPaperAssocDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace paper_dialogs {

// The page's controls the dialogs read, and the commands that open them.
inline constexpr int kPageList = 6429, kPageTitleLabel = 6430;
inline constexpr DWORD kNewPaperCommand = 6431, kNewFormCommand = 6432, kEditCommand = 6433;
inline constexpr WORD kFirstUserPaper = 512, kLastUserPaper = 519;
inline constexpr WORD kFirstCustomForm = 640, kLastCustomForm = 671;
inline constexpr int kNameChars = 63;  // the 64-byte name fields less their NUL
inline constexpr UINT kRefusedValueString = 6524;
inline constexpr int kLabelChars = 48;

// The DialogBoxParamW parameter of both dialogs.
struct PaperDialogParameter {
  SheetState* sheet;
  HWND page;
  DWORD command;  // kNewPaperCommand, kNewFormCommand or kEditCommand
};
static_assert(sizeof(PaperDialogParameter) == 12);

// A size typed in a dialog, in the shown units: `divisor` 10 for tenths of an inch, 1 for
// millimetres. Digits with at most one decimal point; the fraction is rounded half up on
// the first digit that is dropped. False for any other text, an accumulated value above
// 214748364, more than four fraction digits (a divisor above 3276) or a result above
// 32767. An empty text is 0.
bool ReadSizeText(const char* text, int divisor, int* value);

// Removes leading and trailing blanks in place.
void TrimBlanks(std::string& text);

// The name check of both dialogs: `name` is trimmed in place; false when it is empty,
// holds a "," or a character below 0x20, or when a paper of the model's whole list has
// exactly this name (case-sensitive) while `ownName` differs from it.
bool CheckPaperName(SheetState* sheet, std::string& name, const char* ownName);

// Whether the page's list holds an entry of this name (whole name, not case-sensitive)
// with an id other than `id`.
bool PageListHasOther(HWND page, const std::string& name, WORD id);
// The id (item data) of the page list's selected entry; false without a selection.
bool SelectedPageId(HWND page, WORD* id);
// The lowest id of [first, last] that no entry of the page's list carries; last + 1 when
// every one is taken.
WORD LowestFreePageId(HWND page, WORD first, WORD last);
// The page's label 6430, when it has a text, as the dialog's title.
void TakePageTitle(HWND dialog, HWND page);
// The warning box of a refused field: string 6524 with the label's text (48 characters at
// most, without "&"), caption 6137; the focus goes to `field`.
void RefuseField(HWND dialog, int labelId, int field);

// A stored record of a list CallBackAccess hands out (operations 5, 9, 17): its id and
// name; for operation 0 (macros) `id` holds the macro's type.
struct ListedRecord {
  WORD id;
  std::string name;
};
// The records of list operation `operation`; every block it hands out is freed. The
// names are read within their block, each cut to `nameLimit` bytes.
std::vector<ListedRecord> ListStored(SheetState* sheet, WORD operation, size_t nameLimit = kNameChars);
// The papers a page may offer (operation 34, asked once for the count and once for the
// list, read within the room asked for): standard papers, user papers, custom forms and
// spooler forms, or the standard papers alone.
std::vector<ListedRecord> ListModelPapers(SheetState* sheet, WORD standardOnly = 0);

}  // namespace paper_dialogs
