// The About page of both sheets: the driver's name, a picture of the printer, the
// edition's lines and the versions of the family's files. It is the one page that tests
// the sheet's state before taking it, and it takes its part in the apply of whichever
// sheet it is in.
#include <dialogs/file_version.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/images.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/propsheet.h>
#include <win/version.h>

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kDriverName = 6223, kPrinterIcon = 6396;
constexpr int kEditionLines[3] = {6730, 6731, 6732};
constexpr UINT kStandardEdition[3] = {6733, 6735, 6737};
constexpr UINT kOemEdition[3] = {6734, 6736, 6738};
constexpr char kOemPrefix[] = "Ovix";
constexpr int kTextLimit = 45;  // characters of an edition line or a version label
constexpr WORD kNoDeviceClass = 255;
constexpr DWORD kPathLimit = 260;

// The printer's picture by device class; 0 where the class has none.
constexpr WORD kClassIcons[] = {5119, 5120, 5121, 5122, 5134, 0,    0,    5135, 0,    5136, 5137, 5138, 5139, 0,
                                5140, 5141, 5142, 5135, 5262, 5263, 5264, 5265, 5266, 0,    0,    5262, 5142};

// What a line shows when the file's version cannot be read.
enum class Missing { KeepTemplate, ShowDefault, Empty };
struct VersionLine {
  const char* file;
  int label;  // 0: the line has no label
  int value;
  Missing missing;
};
constexpr VersionLine kVersionLines[] = {
    {"ZBQRN4DD.DLL", 0, 6224, Missing::KeepTemplate},    {"ZBQRN4DL.DLL", 6239, 6240, Missing::KeepTemplate},
    {"ZBQRN4DA.DLL", 6241, 6242, Missing::ShowDefault},  {"ZBQRN4TD.DLL", 6231, 6232, Missing::Empty},
    {"ZBQRN4TE.DLL", 6233, 6234, Missing::Empty},        {"ZBQRN4TF.DLL", 6266, 6267, Missing::Empty},
    {"ZBQRN4BJ.DLL", 6268, 6269, Missing::Empty},
};
constexpr char kDefaultVersion[] = "1.0";
constexpr char kVersionKey[] = "FileVersion";

// The label's template text with its one "%s" replaced by the file's name; any other
// conversion is shown as written, so a translated label can never read past its argument.
std::string FormatLabel(const char* format, const char* file) {
  std::string text = format;
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, file);
  return text;
}

void FillVersionLines(HWND page) {
  for (const VersionLine& line : kVersionLines) {
    char version[kPathLimit + 1];
    bool found = GetFamilyFileVersion(line.file, kVersionKey, version, sizeof version) != 0;
    if (!found && line.missing == Missing::Empty) {
      if (line.label) SetDlgItemTextA(page, line.label, "");
      SetDlgItemTextA(page, line.value, "");
      continue;
    }
    if (line.label) {
      char format[kTextLimit + 1] = "";
      GetDlgItemTextA(page, line.label, format, sizeof format);
      SetDlgItemTextA(page, line.label, FormatLabel(format, line.file).c_str());
    }
    if (found) SetDlgItemTextA(page, line.value, version);
    else if (line.missing == Missing::ShowDefault) SetDlgItemTextA(page, line.value, kDefaultVersion);
  }
}

void FillEditionLines(HWND page, const SheetState* sheet) {
  bool oem = strncasecmp(sheet->driverNameA, kOemPrefix, sizeof kOemPrefix - 1) == 0;
  for (int i = 0; i < 3; ++i) {
    char text[kTextLimit + 1] = "";
    if (LanguageLibrary()) LoadStringA(LanguageLibrary(), (oem ? kOemEdition : kStandardEdition)[i], text, sizeof text);
    SetDlgItemTextA(page, kEditionLines[i], text);
  }
}

void ShowPrinterIcon(HWND page, WORD deviceClass) {
  if (deviceClass == kNoDeviceClass || deviceClass >= sizeof kClassIcons / sizeof kClassIcons[0]) return;
  WORD id = kClassIcons[deviceClass];
  if (!id || !LanguageLibrary()) return;
  if (HICON icon = LoadIconA(LanguageLibrary(), MAKEINTRESOURCEA(id)))
    SendDlgItemMessageA(page, kPrinterIcon, STM_SETICON, WPARAM(icon), 0);
}

BOOL InitPage(HWND page, const PROPSHEETPAGEW* record) {
  auto* sheet = record ? reinterpret_cast<SheetState*>(record->lParam) : nullptr;
  if (!IsValidSheetState(sheet)) return FALSE;
  SetWindowLongW(page, DWL_USER, LONG(reinterpret_cast<uintptr_t>(sheet)));
  if (sheet->driverNameW) SetDlgItemTextW(page, kDriverName, sheet->driverNameW);
  ShowPrinterIcon(page, sheet->deviceClass);
  FillVersionLines(page);
  FillEditionLines(page, sheet);
  ++(sheet->isDocumentSheet ? sheet->docPageCount : sheet->prtPageCount);
  return TRUE;
}

// OK marks the sheet's changes; Apply also tells the frame that the page holds nothing
// unapplied and takes the page's turn in the commit. The flags are set after the
// document sheet's commit, which the last page to apply runs.
void Apply(HWND page, SheetState* sheet, bool ok) {
  bool document = sheet->isDocumentSheet != 0;
  if (!ok) {
    SendMessageW(GetParent(page), PSM_UNCHANGED, WPARAM(page), 0);
    if (document) CommitDocumentSheet(sheet);
  }
  sheet->sheetResult = sheet->unsavedChanges = 1;
  if (!document) CommitPrinterSheet(sheet);
}

}  // namespace

int GetFamilyFileVersion(const char* fileName, const char* key, char* text, size_t size) {
  if (!fileName || !key || !text || size == 0) return 0;
  char folders[3][kPathLimit + 1] = {};
  DWORD n = GetModuleFileNameA(DialogLibraryModule(), folders[0], kPathLimit + 1);
  if (n == 0 || n > kPathLimit) folders[0][0] = 0;  // a path that does not fit is skipped
  else {
    char* cut = strrchr(folders[0], '\\');
    char* colon = strrchr(folders[0], ':');
    if (colon > cut) cut = colon;
    if (cut) cut[1] = 0;
    else folders[0][0] = 0;
  }
  UINT m = GetSystemDirectoryA(folders[1], kPathLimit + 1);
  if (m == 0 || m > kPathLimit) folders[1][0] = 0;
  m = GetWindowsDirectoryA(folders[2], kPathLimit + 1);
  if (m == 0 || m > kPathLimit) folders[2][0] = 0;

  for (const char* folder : folders) {
    if (!folder[0]) continue;
    std::string path = folder;
    if (path.back() != '\\') path += '\\';
    path += fileName;
    if (path.size() > kPathLimit) continue;
    DWORD handle = 0;
    DWORD blockSize = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (blockSize == 0) continue;
    std::string block(blockSize, '\0');
    if (!GetFileVersionInfoA(path.c_str(), handle, blockSize, block.data())) continue;
    // The first place with version information answers, whatever it holds.
    void* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) || !translation ||
        length < 4)
      return 0;
    WORD pair[2];
    memcpy(pair, translation, sizeof pair);
    char query[64 + kPathLimit];
    int q = snprintf(query, sizeof query, "\\StringFileInfo\\%08lx\\%s",
                     static_cast<unsigned long>((DWORD(pair[0]) << 16) | pair[1]), key);
    if (q < 0 || size_t(q) >= sizeof query) return 0;
    void* value = nullptr;
    if (!VerQueryValueA(block.data(), query, &value, &length) || !value || length == 0) return 0;
    const char* chars = static_cast<const char*>(value);
    size_t count = strnlen(chars, length);
    if (count == 0) return 0;
    if (count > size - 1) count = size - 1;
    memcpy(text, chars, count);
    text[count] = 0;
    return 1;
  }
  return 0;
}

ZB_PAGE_PROC(AboutDlgProc) {
  if (message == WM_INITDIALOG) return InitPage(page, reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
  if (message != WM_NOTIFY) return FALSE;
  auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
  if (!notify) return FALSE;
  switch (notify->hdr.code) {
    case PSN_APPLY:
      if (SheetState* sheet = PageSheetState(page)) Apply(page, sheet, notify->lParam != 0);
      return FALSE;
    case PSN_RESET:
    case PSN_KILLACTIVE:
      return FALSE;
    default:
      return TRUE;
  }
}
