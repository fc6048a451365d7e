// The memory under the record tables, the seam between the shared table code and the
// module that builds it. Each module that links common/record_table.cpp defines these
// once: the interface library keeps a table's bytes in a movable global block, locked
// while the table is open (ui/settings/table_memory.cpp); the graphics driver keeps them
// in engine pool memory (driver/table_memory.cpp).
#pragma once

#include <common/record_table.h>

// A zero-filled block for a handle or a name copy, or null.
void* TableMemoryAlloc(DWORD size);
void TableMemoryFree(void* memory);

// Gives the table a block of `size` (> 0) bytes, not zero-filled: block and base set.
// False when it cannot, block and base then null.
bool TableBlockAlloc(PrinterDataTable* table, DWORD size);
// Changes the size of the table's block, keeping the first bytes of the table (at least
// the smaller of the new size and table->size); base may move. False when it cannot,
// the block then as it was and still reached at base.
bool TableBlockResize(PrinterDataTable* table, DWORD size);
// Frees the table's block (none allowed): block and base become null.
void TableBlockFree(PrinterDataTable* table);
