// Opening and closing record tables kept in printer data, through the serialized
// printer-data read and write.
#include <ui/settings/tables/printer_data_table.h>

#include <common/table_memory.h>
#include <ui/settings/spooler_lock.h>
#include <win/spooler.h>
#include <win/spooler_types.h>

namespace {

// Reads a grown value again at its new size, so that a write by another process between
// the size query and the read is not taken for a damaged value.
constexpr int kReadAttempts = 3;

HANDLE OpenWithFullAccess(const char* printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName), &printer, &defaults)) printer = nullptr;
  return printer;
}

// Reads the value into the table; the table stays empty when it cannot.
void ReadTable(PrinterDataTable* table, HANDLE printer) {
  DWORD type = 0, needed = 0;
  LockedGetPrinterDataA(printer, table->tableName, &type, nullptr, 0, &needed);
  for (int attempt = 0; attempt < kReadAttempts && needed; ++attempt) {
    if (!TableBlockAlloc(table, needed)) return;
    DWORD size = needed;
    DWORD rc = LockedGetPrinterDataA(printer, table->tableName, &type, table->base, size, &needed);
    if (rc == ERROR_SUCCESS) {
      TableFinishLoad(table, needed < size ? needed : size);
      return;
    }
    TableBlockFree(table);
    if (rc != ERROR_MORE_DATA || needed <= size) {
      LockedSetPrinterDataA(printer, table->tableName, REG_BINARY, nullptr, 0);
      return;
    }
  }
}

}  // namespace

PrinterDataTable* OpenPrinterDataTable(const char* printerName, const char* tableName) {
  if (!printerName) return nullptr;
  PrinterDataTable* table = CreateTableHandle(printerName, tableName);
  if (!table) return nullptr;
  HANDLE printer = OpenWithFullAccess(printerName);
  if (!printer && !OpenPrinterA(const_cast<LPSTR>(printerName), &printer, nullptr)) printer = nullptr;
  if (!printer) {
    // Without the printer the table could never be written back: no handle, so that what
    // the caller stores is not reported as stored.
    FreeTableHandle(table);
    return nullptr;
  }
  ReadTable(table, printer);
  ClosePrinter(printer);
  table->current = table->base;
  return table;
}

void ClosePrinterDataTable(PrinterDataTable* table) {
  if (!table) return;
  if (table->modified && table->printerName) {
    HANDLE printer = OpenWithFullAccess(table->printerName);
    if (printer) {
      LockedSetPrinterDataA(printer, table->tableName, REG_BINARY, table->size ? table->base : nullptr,
                            table->size);
      ClosePrinter(printer);
    }
  }
  FreeTableHandle(table);
}

void ClearNamedTable(const char* printerName, const char* tableName) {
  PrinterDataTable* table = OpenPrinterDataTable(printerName, tableName);
  TableClear(table);
  ClosePrinterDataTable(table);
}
