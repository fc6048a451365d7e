// The spooler's document and printer properties (win/document_properties.h): the
// printer's interface library is loaded as its driver record names it, and its sheet
// exports are called with the headers of the platform, directly or through the common
// property-sheet library of the system folder, which shows the sheet. The ANSI form
// converts the device name and the records (standin/devmode_forms.h) in the active code page.
// Every DocumentProperties call is journaled for tests (standin/spooler_setup.h).
#include <standin/devmode_forms.h>
#include <standin/driver_interface.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/document_properties.h>
#include <win/kernel.h>
#include <win/spooler.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace standin;

namespace {

constexpr char16_t kCommonUiFile[] = u"\\COMPSTUI.DLL";

// Runs `callback` as a sheet of the common property-sheet library; its result, -1 when
// the library or its entry cannot be had. `*sheetResult` is what the sheet stored.
LONG RunCommonPropertySheet(HWND window, PFNPROPSHEETUI callback, LPARAM parameter, DWORD* sheetResult) {
  WCHAR path[MAX_PATH];
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n + std::size(kCommonUiFile) > MAX_PATH) return -1;
  memcpy(path + n, kCommonUiFile, sizeof kCommonUiFile);
  HMODULE library = LoadLibraryW(path);
  if (!library) return -1;
  auto run = reinterpret_cast<PFN_CommonPropertySheetUIW>(
      reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")));
  LONG result = -1;
  if (run) result = run(window, callback, parameter, sheetResult);
  DWORD error = LastError();
  FreeLibrary(library);
  SetLastErrorValue(error);
  return result;
}

// An export of the interface library, or null with the last error set.
template <class F>
F LibraryExport(const spooler::DriverInterface& library, const char* name) {
  if (!library.Loaded()) {
    SetLastErrorValue(library.Error());
    return nullptr;
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(library.Find(name)));
}

spooler::OpenPrinter* OpenedPrinter(HANDLE printer) {
  spooler::OpenPrinter* open = spooler::FromHandle(printer);
  if (!open) SetLastErrorValue(ERROR_INVALID_HANDLE);
  return open;
}

LONG RunDocumentProperties(HWND window, const spooler::OpenPrinter& open, HANDLE printer, LPWSTR deviceName,
                           DEVMODEW* output, DEVMODEW* input, DWORD mode) {
  spooler::DriverInterface library(open.printer);
  auto sheets = LibraryExport<PFN_DrvDocumentPropertySheets>(library, "DrvDocumentPropertySheets");
  if (!sheets) return -1;
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = deviceName;
  header.pdmIn = input;
  header.pdmOut = output;
  header.fMode = mode;
  if (mode & DM_PROMPT) {
    DWORD sheetResult = CPSUI_CANCEL;
    LONG result = RunCommonPropertySheet(window, sheets, LPARAM(&header), &sheetResult);
    if (result < 0) return result;
    return sheetResult == CPSUI_OK ? IDOK : IDCANCEL;
  }
  LONG result = sheets(nullptr, LPARAM(&header));
  if (result <= 0) return result < 0 ? result : -1;
  if (mode == 0 || !output) return LONG(header.cbOut);
  return IDOK;
}

// The ANSI record is 64 bytes shorter than the wide one the driver reports.
constexpr LONG kAnsiShorter = 64;

}  // namespace

extern "C" {

LONG WINAPI DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                                DWORD mode) {
  spooler::OpenPrinter* open = OpenedPrinter(printer);
  if (!open) return -1;
  spooler::RecordDocumentPropertiesCall({open->printer, deviceName ? WideToUtf8(WideFrom(deviceName)) : "", mode});
  return RunDocumentProperties(window, *open, printer, deviceName, output, input, mode);
}

LONG WINAPI DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName, DEVMODEA* output, DEVMODEA* input,
                                DWORD mode) {
  spooler::OpenPrinter* open = OpenedPrinter(printer);
  if (!open) return -1;
  std::u16string name;
  if (deviceName) {
    int n = MultiByteToWideChar(CP_ACP, 0, deviceName, -1, nullptr, 0);
    name.resize(size_t(n > 0 ? n : 1));
    MultiByteToWideChar(CP_ACP, 0, deviceName, -1, name.data(), n);
  }
  spooler::RecordDocumentPropertiesCall({open->printer, WideToUtf8(WideFrom(name.c_str())), mode});
  LPWSTR wideName = deviceName ? name.data() : nullptr;

  // The driver's record size, for the wide output and for the answer to a size query (its
  // public part is the full one, so the ANSI record is 64 bytes shorter).
  LONG size = RunDocumentProperties(window, *open, printer, wideName, nullptr, nullptr, 0);
  if (size <= 0) return size < 0 ? size : -1;
  if (mode == 0 || (!output && !(mode & DM_PROMPT))) return size - kAnsiShorter;

  std::vector<BYTE> in;
  if (input) {
    in = WideDevmode(input);
    if (in.empty()) {
      SetLastErrorValue(ERROR_INVALID_PARAMETER);
      return -1;
    }
  }
  std::vector<BYTE> out(output ? size_t(size) : 0);
  LONG result = RunDocumentProperties(window, *open, printer, wideName,
                                      output ? reinterpret_cast<DEVMODEW*>(out.data()) : nullptr,
                                      in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), mode);
  // The caller's room is the ANSI size of the driver's record.
  auto* written = reinterpret_cast<const DEVMODEW*>(out.data());
  if (result == IDOK && output && (mode & DM_COPY) && out.size() >= offsetof(DEVMODEW, dmFields) &&
      size_t(written->dmSize) + written->dmDriverExtra <= out.size()) {
    std::vector<BYTE> ansi = AnsiDevmode(written);
    if (!ansi.empty() && size > kAnsiShorter && ansi.size() <= size_t(size - kAnsiShorter))
      memcpy(output, ansi.data(), ansi.size());
  }
  return result;
}

LONG WINAPI AdvancedDocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                        DEVMODEW* input) {
  spooler::OpenPrinter* open = OpenedPrinter(printer);
  if (!open) return -1;
  spooler::DriverInterface library(open->printer);
  auto advanced = LibraryExport<PFN_DrvAdvancedDocumentProperties>(library, "DrvAdvancedDocumentProperties");
  if (!advanced) return -1;
  return advanced(window, printer, deviceName, output, input);
}

BOOL WINAPI PrinterProperties(HWND window, HANDLE printer) {
  spooler::OpenPrinter* open = OpenedPrinter(printer);
  if (!open) return FALSE;
  spooler::DriverInterface library(open->printer);
  auto sheets = LibraryExport<PFN_DrvDevicePropertySheets>(library, "DrvDevicePropertySheets");
  if (!sheets) return FALSE;
  std::u16string name = Utf8ToWide(open->printer);
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = (open->access & PRINTER_ACCESS_ADMINISTER) ? 0 : DPS_NOPERMISSION;
  header.hPrinter = printer;
  header.pszPrinterName = name.data();
  DWORD sheetResult = CPSUI_CANCEL;
  LONG result = RunCommonPropertySheet(window, sheets, LPARAM(&header), &sheetResult);
  return result >= 0 && sheetResult == CPSUI_OK ? TRUE : FALSE;
}

}  // extern "C"
