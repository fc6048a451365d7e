// The device-font table of a device: the summary lookup, the kernel-mode build, the use
// marks, and the table's release.
#include "driver/fonts/device_fonts.h"

#include <common/fonts/device_font_setup.h>
#include <common/fonts/device_font_table.h>
#include <common/fonts/font_files.h>
#include <common/printer_data.h>

#include <cstring>

#include "driver/alloc.h"
#include "driver/fonts/font_files.h"
#include "driver/pdev.h"
#include "driver/services.h"

namespace {

// The summary file's path: the printer data value when it holds a path ended inside its
// 260 bytes, else the default path in the driver's folder.
bool SummaryPath(HDEV device, HANDLE printer, char* path, size_t size) {
  DWORD type = 0, needed = 0;
  char value[kFontFilePathSize] = {};
  // The value is used only if it has a NUL within the bytes returned, is not empty and fits the
  // caller's buffer with its NUL; the strlen and strcpy below depend on these tests. A value that
  // fails one of them is dropped in favour of the default path.
  if (printer && ReadPrinterData(printer, const_cast<LPWSTR>(u"FontSummaryFile"), &type, reinterpret_cast<BYTE*>(value),
                                 sizeof value, &needed) == ERROR_SUCCESS &&
      needed <= sizeof value && memchr(value, 0, needed) && value[0] && strlen(value) < size) {
    strcpy(path, value);
    return true;
  }
  return DriverFontFilePath(device, printer, kFontSummaryExtension, path, size);
}

}  // namespace

int FontSummaryKeyMatches(const DriverDevmode* a, const DriverDevmode* b) {
  return MatchFontSummaryKey(*a, *b, SummaryKeyRule::kDriver) ? 1 : 0;
}

void* LoadFontSummary(HDEV device, const DriverDevmode* devmode, HANDLE printer) {
  char path[kFontFilePathSize];
  if (!SummaryPath(device, printer, path, sizeof path)) return nullptr;
  WCHAR wide[kFontFilePathSize + 1];
  AnsiToUnicode(wide, path, int(sizeof wide / sizeof wide[0]));
  HANDLE module = EngLoadModule(wide);
  if (!module) return nullptr;
  ULONG size = 0;
  const auto* file = static_cast<const BYTE*>(EngMapModule(module, &size));
  void* table = nullptr;
  DWORD tableSize = 0;
  // An offset of 0 means that no table was found, whether the file could not be mapped or no
  // record in it matches the settings.
  DWORD at = file ? FindFontSummaryTable(file, size, *devmode, SummaryKeyRule::kDriver, &tableSize) : 0;
  // The table is copied because the mapped file goes away with EngFreeModule, which runs on every
  // path from here on. When the allocation fails the result is null, as if nothing had been found.
  if (at && (table = DriverAlloc(tableSize)) != nullptr) {
    memcpy(table, file + at, tableSize);
    // FreeDeviceFontTable later frees the blocks the entries point to, so pointer values that came
    // from the file must not stay in the copy.
    ClearDriverFields(table, tableSize);
  }
  EngFreeModule(module);
  return table;
}

// The lookup and the build both work on a private copy of the settings record, so the caller's
// record stays as it was passed. The table is built only when the summary file gives none.
void* LoadDeviceFonts(HDEV device, LPWSTR, DriverDevmode* devmode, HANDLE module, HANDLE printer) {
  auto* copy = static_cast<DriverDevmode*>(DriverAlloc(sizeof(DriverDevmode)));
  if (!copy) return nullptr;
  memcpy(copy, devmode, sizeof *copy);
  void* table = LoadFontSummary(device, copy, printer);
  if (!table) {
    FontSetupContext context;
    context.module = module;
    context.printer = printer;
    context.device = device;
    FontBlock work = FontBlockAlloc(kFontSetupWorkBlockSize);
    DWORD size = 0;
    // Without the work block the table stays null, which readers take as a device without fonts.
    if (work) table = CreateDeviceFontTable(copy, work, context, &size);
  }
  DriverFree(copy);
  return table;
}

// The driver blocks go first because their only pointers are in the table itself. A second call
// finds a null table and does nothing.
void FreeDeviceFontTable(DriverPdev* pdev) {
  if (!pdev || !pdev->deviceFontTable) return;
  DeviceFontTableView view = ViewDeviceFontTable(pdev->deviceFontTable);
  for (WORD i = 0; i < view.count; ++i) {
    DeviceFontEntry& e = view.entries[i];
    DriverFree(e.driverBlock1);
    DriverFree(e.driverBlock2);
    e.driverBlock1 = e.driverBlock2 = nullptr;
  }
  DriverFree(pdev->deviceFontTable);
  pdev->deviceFontTable = nullptr;
}

// The counters give the age of each font's last selection. With counters -1, 0 and 2, selecting
// entry 0 leaves 0, 1 and 3.
void NoteDeviceFontUse(DriverPdev* pdev, void* table, ULONG index) {
  DeviceFontTableView view = ViewDeviceFontTable(table);
  for (WORD i = 0; i < view.count; ++i) {
    DeviceFontEntry& e = view.entries[i];
    if (i == index) {
      e.useCounter = 0;
      if (!e.usedInDocument) {
        e.usedInDocument = 1;
        ++pdev->deviceFontsUsed;
      }
    } else if (e.useCounter != -1) {
      ++e.useCounter;
    }
  }
}

ULONG DeviceFontCount(const void* table) {
  return table ? static_cast<const DeviceFontTableHeader*>(table)->entryCount : 0;
}

// Both words are zeroed first, so an index past the table yields 0 and 0 and not the caller's old
// values.
void DeviceFontCodePages(const void* table, ULONG index, DWORD* first, DWORD* second) {
  *first = *second = 0;
  DeviceFontTableView view = ViewDeviceFontTable(const_cast<void*>(table));
  if (index < view.count) EntryCodePages(view, view.entries[index], first, second);
}

// Only driver block 1 is dropped here; block 2 stays with the entry until FreeDeviceFontTable.
void ResetDeviceFontTableUse(void* table) {
  DeviceFontTableView view = ViewDeviceFontTable(table);
  for (WORD i = 0; i < view.count; ++i) {
    DeviceFontEntry& e = view.entries[i];
    e.useCounter = -1;
    e.usedInDocument = 0;
    DriverFree(e.driverBlock1);
    e.driverBlock1 = nullptr;
  }
}

// The use counters are left alone, so the ages run on. A font selected again after this call
// raises deviceFontsUsed once more.
void ClearDeviceFontUsedMarks(void* table) {
  DeviceFontTableView view = ViewDeviceFontTable(table);
  for (WORD i = 0; i < view.count; ++i) view.entries[i].usedInDocument = 0;
}

DWORD ResidentDeviceFontMemory(void* table) {
  DeviceFontTableView view = ViewDeviceFontTable(table);
  DWORD sum = 0;
  for (WORD i = 0; i < view.count; ++i) {
    DeviceFontEntry& e = view.entries[i];
    // A font with a download file takes printer memory only once it has been selected: one of
    // 40000 bytes with counter -1 adds nothing, and with any other counter it adds 40000. Entries
    // that are not counted keep their used marks.
    if (e.printerMemory && (e.downloadFileName == kAbsentOffset || e.useCounter != -1)) {
      sum += e.printerMemory;
      e.usedInDocument = 0;
    }
  }
  return sum;
}
