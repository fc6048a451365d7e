// The device-font table of a device. The table is built from the printer's font summary
// file or the model's font resources; a device without device fonts has an empty table.
#include "device_fonts.h"

#include "../alloc.h"

namespace {
struct DeviceFontTable {
  ULONG count;
};
}  // namespace

void* LoadDeviceFonts(HDEV, LPWSTR, DriverDevmode*, HANDLE, HANDLE) {
  auto* table = static_cast<DeviceFontTable*>(DriverAlloc(sizeof(DeviceFontTable)));
  if (table) table->count = 0;
  return table;
}

void FreeDeviceFontTable(void* table) { DriverFree(table); }

ULONG DeviceFontCount(const void* table) { return table ? static_cast<const DeviceFontTable*>(table)->count : 0; }

void DeviceFontCodePages(const void*, ULONG, DWORD* first, DWORD* second) { *first = *second = 0; }

// The table holds no device fonts yet, so nothing is in use and nothing stays resident.
void ResetDeviceFontTableUse(void*) {}

DWORD ResidentDeviceFontMemory(void*) { return 0; }
