// The custom paper size dialog (template 5026): a user paper's name and size, typed in
// tenths of an inch or in millimetres and kept within the model's custom-paper limits.
// OK recomputes the printable areas of a changed size and stores the paper in the
// printer's "UserDefForms" table (CallBackAccess operation 6). The working record lives
// on the sheet's heap while the dialog is open.
#include <dialogs/custom/paper_dialogs.h>

#include <dialogs/page_frame.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messages.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

using namespace paper_dialogs;

namespace {

constexpr int kWidthLabel = 6481, kWidthEdit = 6482, kHeightLabel = 6483, kHeightEdit = 6484, kInches = 6485,
              kMillimetres = 6486, kNameLabel = 6487, kNameEdit = 6488, kWidthRange = 6489, kHeightRange = 6490,
              kWidthSpin = 6492, kHeightSpin = 6493;
constexpr int kSizeChars = 4;
constexpr WORD kStartingPaper = 768;
constexpr WORD kMetricFlag = 0x1000;
constexpr WORD kTenths = 0, kMillimetreUnits = 1;
constexpr float kTenthFactor = 120.0f;            // 1/1200 inch per tenth of an inch
constexpr float kMillimetreFactor = 47.244095f;  // 1/1200 inch per millimetre

const DWORD kHelpTable[] = {6481, 1833, 6482, 1833, 6492, 1833, 6483, 1834, 6484, 1834, 6493, 1834, 6485, 1800,
                            6486, 1801, 6487, 1835, 6488, 1835, 6489, 1836, 6490, 1837, 6491, 1838, 0,    0};

// The dialog's own record: naturally aligned, as its fields are handed on by address.
struct PaperSizeWork {
  PaperDefinition paper;
  DWORD openWidth, openHeight;  // 1/1200 inch
  DWORD newWidth, newHeight;    // clamped into the limits
  DWORD minWidth, minHeight, maxWidth, maxHeight;
  WORD openShownWidth, openShownHeight;  // in the shown units
  WORD newShownWidth, newShownHeight;
  WORD minShownWidth, minShownHeight, maxShownWidth, maxShownHeight;
  WORD openUnits;
  float factor;
  WORD shownUnits;
};
static_assert(sizeof(PaperSizeWork) == 168 && offsetof(PaperSizeWork, openWidth) == 108);

PaperSizeWork* WorkOf(const PaperDialogParameter* p) { return static_cast<PaperSizeWork*>(p->sheet->paperDialogWork); }

// The minimum wins over a maximum below it.
DWORD Clamp(DWORD value, DWORD low, DWORD high) { return std::max(std::min(value, high), low); }

WORD Shown(DWORD length, float factor) { return WORD(DWORD(float(length) / factor + 0.5f)); }
DWORD Length(int shown, float factor) { return DWORD(float(shown) * factor + 0.5f); }

std::string ShownText(int value, WORD units) {
  char text[24];
  if (units == kMillimetreUnits)
    snprintf(text, sizeof text, "%d", value);
  else
    snprintf(text, sizeof text, "%d.%01d", value / 10, value % 10);
  return text;
}

std::string RangeText(int low, int high, WORD units) {
  char text[48];
  if (units == kMillimetreUnits)
    snprintf(text, sizeof text, "(%d - %d)", low, high);
  else
    snprintf(text, sizeof text, "(%d.%01d - %d.%01d)", low / 10, low % 10, high / 10, high % 10);
  return text;
}

int Divisor(WORD units) { return units == kMillimetreUnits ? 1 : 10; }

void ComputeShown(PaperSizeWork* w) {
  w->factor = w->shownUnits == kMillimetreUnits ? kMillimetreFactor : kTenthFactor;
  w->openShownWidth = Shown(w->openWidth, w->factor);
  w->openShownHeight = Shown(w->openHeight, w->factor);
  w->newShownWidth = Shown(w->newWidth, w->factor);
  w->newShownHeight = Shown(w->newHeight, w->factor);
  w->minShownWidth = Shown(w->minWidth, w->factor);
  w->minShownHeight = Shown(w->minHeight, w->factor);
  w->maxShownWidth = Shown(w->maxWidth, w->factor);
  w->maxShownHeight = Shown(w->maxHeight, w->factor);
}

void WriteRanges(HWND dialog, const PaperSizeWork* w) {
  SetDlgItemTextA(dialog, kWidthRange, RangeText(w->minShownWidth, w->maxShownWidth, w->shownUnits).c_str());
  SetDlgItemTextA(dialog, kHeightRange, RangeText(w->minShownHeight, w->maxShownHeight, w->shownUnits).c_str());
}

// The edit's text, read past its limit so that a longer text is refused, not cut.
std::string EditText(HWND dialog, int id, int chars) {
  std::string text(size_t(chars) + 1, '\0');
  int n = GetDlgItemTextA(dialog, id, text.data(), chars + 1);
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

// The paper's definition from the stored user papers, else from the standard table.
void LoadPaper(SheetState* sheet, PaperDefinition* paper, WORD id) {
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (!access) return;
  paper->paperId = id;
  WORD found = 0;
  access(sheet, kCbaGetUserDefForm, paper, &found);
  if (found != 1) {
    memset(paper, 0, sizeof *paper);
    paper->paperId = id;
    access(sheet, kCbaGetStandardPaperGeometry, paper, nullptr);
  }
  paper->paperId = id;
  paper->name[sizeof paper->name - 1] = 0;
}

BOOL Start(HWND dialog, PaperDialogParameter* p) {
  auto* w = static_cast<PaperSizeWork*>(StartPaperDialog(dialog, p, sizeof(PaperSizeWork)));
  if (!w) return TRUE;
  SheetState* sheet = p->sheet;
  const bool edit = p->command == kEditCommand;
  if (edit) {
    WORD id = 0;
    if (!SelectedPageId(p->page, &id)) {
      EndPaperDialog(dialog, p, IDCANCEL);
      return TRUE;
    }
    LoadPaper(sheet, &w->paper, id);
    w->shownUnits = (w->paper.flags & kMetricFlag) ? kMillimetreUnits : kTenths;
    SetDlgItemTextA(dialog, kNameEdit, w->paper.name);
  } else {
    // A paper id past the range would be taken for another kind of paper: with every id
    // in use nothing can be made.
    WORD id = LowestFreePageId(p->page, kFirstUserPaper, kLastUserPaper);
    if (id > kLastUserPaper) {
      EndPaperDialog(dialog, p, IDCANCEL);
      return TRUE;
    }
    LoadPaper(sheet, &w->paper, kStartingPaper);
    w->paper.paperId = id;
    memset(w->paper.name, 0, sizeof w->paper.name);
    w->shownUnits = sheet->metricUnits ? kMillimetreUnits : kTenths;
  }
  w->openUnits = w->shownUnits;
  const WORD* limits = sheet->paperLimits;  // maximum width, minimum width, maximum height, minimum height
  w->maxWidth = limits[0];
  w->minWidth = limits[1];
  w->maxHeight = limits[2];
  w->minHeight = limits[3];
  w->openWidth = w->paper.width;
  w->openHeight = w->paper.height;
  w->newWidth = Clamp(w->openWidth, w->minWidth, w->maxWidth);
  w->newHeight = Clamp(w->openHeight, w->minHeight, w->maxHeight);

  CheckRadioButton(dialog, kInches, kMillimetres, w->shownUnits == kMillimetreUnits ? kMillimetres : kInches);
  SendDlgItemMessageW(dialog, kNameEdit, EM_LIMITTEXT, kNameChars, 0);
  SendDlgItemMessageW(dialog, kWidthEdit, EM_LIMITTEXT, kSizeChars, 0);
  SendDlgItemMessageW(dialog, kHeightEdit, EM_LIMITTEXT, kSizeChars, 0);
  ComputeShown(w);
  if (edit) {
    SetDlgItemTextA(dialog, kWidthEdit, ShownText(w->newShownWidth, w->shownUnits).c_str());
    SetDlgItemTextA(dialog, kHeightEdit, ShownText(w->newShownHeight, w->shownUnits).c_str());
  }
  WriteRanges(dialog, w);
  for (int id : {kWidthSpin, kHeightSpin}) {
    ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    EnableWindow(GetDlgItem(dialog, id), FALSE);
  }
  return TRUE;
}

// A typed size taken before the units change: in 1/1200 inch at the old factor, kept
// within the limits as every new size is.
void TakeTyped(HWND dialog, PaperSizeWork* w, int edit, WORD shown, DWORD* length, DWORD low, DWORD high) {
  std::string text = EditText(dialog, edit, 16);
  int value = 0;
  if (text.empty() || !ReadSizeText(text.c_str(), Divisor(w->shownUnits), &value) || value == shown) return;
  // The length may lie in a packed record: copied, not stored through a DWORD pointer.
  DWORD taken = Clamp(Length(value, w->factor), low, high);
  memcpy(length, &taken, sizeof taken);
  w->openUnits = w->shownUnits;
}

void SwitchUnits(HWND dialog, PaperSizeWork* w, WORD units) {
  if (units == w->shownUnits) return;
  bool widthTyped = GetWindowTextLengthW(GetDlgItem(dialog, kWidthEdit)) > 0;
  bool heightTyped = GetWindowTextLengthW(GetDlgItem(dialog, kHeightEdit)) > 0;
  TakeTyped(dialog, w, kWidthEdit, w->newShownWidth, &w->newWidth, w->minWidth, w->maxWidth);
  TakeTyped(dialog, w, kHeightEdit, w->newShownHeight, &w->newHeight, w->minHeight, w->maxHeight);
  w->shownUnits = units;
  ComputeShown(w);
  if (widthTyped) SetDlgItemTextA(dialog, kWidthEdit, ShownText(w->newShownWidth, units).c_str());
  if (heightTyped) SetDlgItemTextA(dialog, kHeightEdit, ShownText(w->newShownHeight, units).c_str());
  WriteRanges(dialog, w);
}

// A size field on OK: valid, not empty, within the limits shown.
bool ReadField(HWND dialog, int edit, const PaperSizeWork* w, WORD low, WORD high, int* value) {
  std::string text = EditText(dialog, edit, 16);
  return !text.empty() && ReadSizeText(text.c_str(), Divisor(w->shownUnits), value) && *value >= low &&
         *value <= high;
}

// The printable width or height of a set: the paper less twice its margin, rounded down
// to a multiple of 4, and 0 for margins wider than the paper.
WORD Printable(DWORD length, WORD margin) {
  long long area = (long long)length - 2LL * margin;
  return area <= 0 ? 0 : WORD(area & ~3LL);
}

void NewWidth(PaperDefinition& paper, DWORD width) {
  PaperVariantMargins* m = paper.margins;
  paper.width = WORD(width);
  m[0].printableWidth = Printable(width, m[0].leftMargin);
  m[1].printableHeight = Printable(width, m[1].topMargin);
  m[2].printableWidth = Printable(width, m[2].leftMargin);
  m[3].printableHeight = Printable(width, m[3].topMargin);
}

void NewHeight(PaperDefinition& paper, DWORD height) {
  PaperVariantMargins* m = paper.margins;
  paper.height = WORD(height);
  m[0].printableHeight = Printable(height, m[0].leftMargin);
  m[1].printableWidth = Printable(height, m[1].leftMargin);
  m[2].printableHeight = Printable(height, m[2].topMargin);
  m[3].printableWidth = Printable(height, m[3].leftMargin);
}

void Accept(HWND dialog, PaperDialogParameter* p) {
  PaperSizeWork* w = WorkOf(p);
  std::string name = EditText(dialog, kNameEdit, kNameChars + 1);
  const std::string own(w->paper.name, strnlen(w->paper.name, sizeof w->paper.name));
  if (name.empty() || !CheckPaperName(p->sheet, name, own.c_str()) ||
      PageListHasOther(p->page, name, w->paper.paperId)) {
    RefuseField(dialog, kNameLabel, kNameEdit);
    return;
  }
  int width = 0, height = 0;
  if (!ReadField(dialog, kWidthEdit, w, w->minShownWidth, w->maxShownWidth, &width)) {
    RefuseField(dialog, kWidthLabel, kWidthEdit);
    return;
  }
  if (!ReadField(dialog, kHeightEdit, w, w->minShownHeight, w->maxShownHeight, &height)) {
    RefuseField(dialog, kHeightLabel, kHeightEdit);
    return;
  }
  w->openUnits = w->shownUnits;
  if (w->shownUnits == kMillimetreUnits)
    w->paper.flags |= kMetricFlag;
  else
    w->paper.flags &= WORD(~kMetricFlag);
  // A size typed back to the one shown at opening is the paper's own again, whatever a
  // units switch took on the way.
  w->newWidth = Clamp(width != w->openShownWidth ? Length(width, w->factor) : w->openWidth, w->minWidth, w->maxWidth);
  if (w->newWidth != w->openWidth) NewWidth(w->paper, w->newWidth);
  w->newHeight =
      Clamp(height != w->openShownHeight ? Length(height, w->factor) : w->openHeight, w->minHeight, w->maxHeight);
  if (w->newHeight != w->openHeight) NewHeight(w->paper, w->newHeight);
  memset(w->paper.name, 0, sizeof w->paper.name);
  memcpy(w->paper.name, name.data(), std::min(name.size(), sizeof w->paper.name - 1));
  if (PFN_CallBackAccess access = FindCallBackAccess(p->sheet)) access(p->sheet, kCbaSetUserDefForm, &w->paper, nullptr);
  p->sheet->metricUnits = w->shownUnits;
  EndPaperDialog(dialog, p, IDOK);
}

}  // namespace

ZB_EXPORT INT_PTR CALLBACK UserPaperSizeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return Start(dialog, reinterpret_cast<PaperDialogParameter*>(lParam));
  PaperDialogParameter* p = PaperDialogParameterOf(dialog);
  if (!p) return FALSE;
  INT_PTR result = FALSE;
  if (PaperDialogMessage(dialog, p, message, wParam, lParam, kHelpTable, &result)) return result;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: Accept(dialog, p); return TRUE;
        case IDCANCEL: EndPaperDialog(dialog, p, IDCANCEL); return TRUE;
        case kInches:
        case kMillimetres:
          if (HIWORD(wParam) == BN_CLICKED)
            SwitchUnits(dialog, WorkOf(p), LOWORD(wParam) == kMillimetres ? kMillimetreUnits : kTenths);
          return TRUE;
        case kNameEdit:
        case kWidthEdit:
        case kHeightEdit: return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
