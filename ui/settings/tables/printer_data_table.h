// Record tables kept in printer data: one REG_BINARY value per table, the value's name
// being the table's. A table is read whole when it is opened and written back whole when
// it is closed after a change; meanwhile the value is not read again, so of two handles
// open on one table the later close wins.
#pragma once

#include <common/record_table.h>

// A handle on the table, the cursor on its first record; null when the handle cannot be
// allocated, the printer cannot be opened, or the table name is longer than 31
// characters. A value that does not exist,
// or that no memory can hold, opens as an empty table; one that cannot be read is reset to
// an empty value and opens empty.
PrinterDataTable* OpenPrinterDataTable(const char* printerName, const char* tableName);
// Writes the table back when it was changed (an empty table as an empty value) and frees
// everything; null allowed. A printer that cannot be opened is not written; write
// failures are not reported.
void ClosePrinterDataTable(PrinterDataTable* table);
// Opens, clears and closes the named table.
void ClearNamedTable(const char* printerName, const char* tableName);
