// The spooler's document and printer properties (win/document_properties.h): the
// printer's interface library is loaded as its driver record names it, and its sheet
// exports are called with the headers of the platform, directly or through the common
// property-sheet library of the system folder, which shows the sheet. The ANSI form
// converts the device name and the records' public parts in the active code page.
// Every DocumentProperties call is journaled for tests (standin/spooler_setup.h).
#include <standin/driver_interface.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/document_properties.h>
#include <win/kernel.h>
#include <win/spooler.h>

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

// The ANSI public part is the wide one with both names in single bytes: 32 bytes shorter
// before dmFormName and 32 more when the record reaches past it.
constexpr WORD kNameBytesA = 32, kNameBytesW = 64;
constexpr WORD kFormNameA = offsetof(DEVMODEA, dmFormName), kFormNameW = offsetof(DEVMODEW, dmFormName);
constexpr WORD kAfterFormNameA = kFormNameA + kNameBytesA, kAfterFormNameW = kFormNameW + kNameBytesW;

WORD WidePublicSize(WORD ansiSize) {
  return WORD(ansiSize + kNameBytesA + (ansiSize > kFormNameA ? kNameBytesA : 0));
}
WORD AnsiPublicSize(WORD wideSize) {
  return WORD(wideSize - kNameBytesA - (wideSize > kFormNameW ? kNameBytesA : 0));
}

void NameToWide(const CHAR* in, WCHAR* out) {
  char name[33] = {};
  memcpy(name, in, 32);
  WCHAR wide[33] = {};
  MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 33);
  memcpy(out, wide, kNameBytesW);
}
void NameToAnsi(const WCHAR* in, CHAR* out) {
  WCHAR name[33] = {};
  memcpy(name, in, kNameBytesW);
  char ansi[65] = {};
  WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, 64, nullptr, nullptr);
  memcpy(out, ansi, 32);
}

// An ANSI record as a wide one (public part converted, private part copied); empty for
// a record too short to carry its sizes.
std::vector<BYTE> WideRecord(const DEVMODEA* in) {
  if (!in || in->dmSize < offsetof(DEVMODEA, dmFields)) return {};
  const auto* a = reinterpret_cast<const BYTE*>(in);
  WORD ansiSize = in->dmSize, wideSize = WidePublicSize(ansiSize);
  std::vector<BYTE> out(size_t(wideSize) + in->dmDriverExtra);
  BYTE* w = out.data();
  NameToWide(in->dmDeviceName, reinterpret_cast<DEVMODEW*>(w)->dmDeviceName);
  WORD middle = ansiSize < kFormNameA ? ansiSize : kFormNameA;
  memcpy(w + kNameBytesW, a + kNameBytesA, middle - kNameBytesA);
  if (ansiSize > kFormNameA) {
    CHAR form[32] = {};
    memcpy(form, a + kFormNameA, (ansiSize < kAfterFormNameA ? ansiSize : kAfterFormNameA) - kFormNameA);
    NameToWide(form, reinterpret_cast<DEVMODEW*>(w)->dmFormName);
    if (ansiSize > kAfterFormNameA) memcpy(w + kAfterFormNameW, a + kAfterFormNameA, ansiSize - kAfterFormNameA);
  }
  memcpy(w + wideSize, a + ansiSize, in->dmDriverExtra);
  reinterpret_cast<DEVMODEW*>(w)->dmSize = wideSize;
  return out;
}

// A wide record written as an ANSI one into `out` (room the caller sized by the
// platform's protocol).
void AnsiRecord(const DEVMODEW* in, DEVMODEA* out) {
  const auto* w = reinterpret_cast<const BYTE*>(in);
  auto* a = reinterpret_cast<BYTE*>(out);
  WORD wideSize = in->dmSize, ansiSize = AnsiPublicSize(wideSize);
  WORD extra = in->dmDriverExtra;
  NameToAnsi(in->dmDeviceName, out->dmDeviceName);
  WORD middle = wideSize < kFormNameW ? wideSize : kFormNameW;
  memcpy(a + kNameBytesA, w + kNameBytesW, middle - kNameBytesW);
  if (wideSize > kFormNameW) {
    NameToAnsi(in->dmFormName, out->dmFormName);
    if (wideSize > kAfterFormNameW) memcpy(a + kAfterFormNameA, w + kAfterFormNameW, wideSize - kAfterFormNameW);
  }
  memmove(a + ansiSize, w + wideSize, extra);
  out->dmSize = ansiSize;
}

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
  if (mode == 0 || (!output && !(mode & DM_PROMPT))) return size - 2 * (kNameBytesW - kNameBytesA);

  std::vector<BYTE> in;
  if (input) {
    in = WideRecord(input);
    if (in.empty()) {
      SetLastErrorValue(ERROR_INVALID_PARAMETER);
      return -1;
    }
  }
  std::vector<BYTE> out(output ? size_t(size) : 0);
  LONG result = RunDocumentProperties(window, *open, printer, wideName,
                                      output ? reinterpret_cast<DEVMODEW*>(out.data()) : nullptr,
                                      in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), mode);
  auto* written = reinterpret_cast<const DEVMODEW*>(out.data());
  if (result == IDOK && output && (mode & DM_COPY) && written->dmSize >= kFormNameW &&
      size_t(written->dmSize) + written->dmDriverExtra <= out.size())
    AnsiRecord(written, output);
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
