// The document-properties exports of the interface library and the routines behind
// them: the unprompted merge of a caller's record into the printer's, and the prompted
// sheets run through the common property-sheet library of the system folder. A sheet
// that could not run has stored no result, so its caller is told it failed.
#include <common/printer_data.h>
#include <ui/front/library_module.h>
#include <ui/front/property_sheets.h>
#include <ui/front/sheet_state.h>
#include <ui/settings/devmode/devmode_convert.h>
#include <ui/settings/user_presence.h>
#include <win/kernel.h>
#include <win/spooler.h>

#include <cstring>
#include <iterator>

namespace {

constexpr char16_t kCommonUiLibrary[] = u"\\compstui.dll";
constexpr DWORD kAdvancedPromptMode = DM_ADVANCED | DM_PROMPT | DM_COPY;

}  // namespace

LONG RunCommonPropertySheetUI(HWND window, PFNPROPSHEETUI callback, LPARAM parameter, DWORD* result) {
  WCHAR path[MAX_PATH];
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n + std::size(kCommonUiLibrary) > MAX_PATH) return -1;
  memcpy(path + n, kCommonUiLibrary, sizeof kCommonUiLibrary);
  HMODULE library = LoadLibraryW(path);
  if (!library) return -1;
  auto run = reinterpret_cast<PFN_CommonPropertySheetUIW>(
      reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")));
  LONG answer = run ? run(window, callback, parameter, result) : -1;
  FreeLibrary(library);
  return answer;
}

LONG MergeDocumentProperties(DOCUMENTPROPERTYHEADER* header) {
  NoUserScope noUser;  // no sheet is shown: nobody sees a box
  header->cbOut = kDevmodeSize;
  if (header->fMode == 0 || !header->pdmOut) return kDevmodeSize;
  SheetState* sheet = CreateSheetState(header->hPrinter, header->pdmIn);
  if (!sheet) return -1;
  // A caller's record too short to give the output its shape leaves no output.
  bool copied = !(header->fMode & (DM_UPDATE | DM_COPY)) ||
                CopyDevmodeToOutput(&sheet->devmode->pub, header->pdmIn, header->pdmOut);
  DestroySheetState(sheet);
  return copied ? 1 : -1;
}

LONG RunDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode) {
  DOCUMENTPROPERTYHEADER header;
  memset(&header, 0, sizeof header);
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = deviceName;
  header.pdmIn = input;
  header.pdmOut = output;
  header.fMode = mode;
  if (!(mode & DM_PROMPT)) return MergeDocumentProperties(&header);
  DWORD result = 0;
  if (RunCommonPropertySheetUI(window, DrvDocumentPropertySheets, LPARAM(&header), &result) < 0) return -1;
  return LONG(result);
}

extern "C" LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                             DEVMODEW* input, DWORD mode) {
  if (mode == 0 || !output) return kDevmodeSize;
  LONG result = RunDocumentProperties(window, printer, deviceName, output, input, mode);
  if (result > 0) return IDOK;
  return result == 0 ? IDCANCEL : result;
}

extern "C" LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                                     DEVMODEW* output, DEVMODEW* input) {
  if (!output) return kDevmodeSize;
  return RunDocumentProperties(window, printer, deviceName, output, input, kAdvancedPromptMode) > 0 ? 1 : 0;
}

extern "C" BOOL WINAPI PrinterProperties(HWND window, HANDLE printer) {
  DEVICEPROPERTYHEADER header;
  memset(&header, 0, sizeof header);
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  WCHAR permission[64];
  DWORD granted = 1;
  if (LoadStringW(LibraryModule(), printer_data::kPermissionNameString, permission, int(std::size(permission))) <= 0 ||
      SetPrinterDataW(printer, permission, REG_DWORD, reinterpret_cast<BYTE*>(&granted), sizeof granted) !=
          ERROR_SUCCESS)
    header.Flags |= DPS_NOPERMISSION;
  DWORD result = 0;
  if (RunCommonPropertySheetUI(window, DrvDevicePropertySheets, LPARAM(&header), &result) < 0) return FALSE;
  return result != 0 ? TRUE : FALSE;
}
