// The record tables' memory in the interface library: a table's bytes are one movable
// global block, locked from the moment it is made until it is freed, so that the base
// address stays valid while the table is open; handles and name copies are local blocks.
#include <common/table_memory.h>

#include <win/memory.h>

void* TableMemoryAlloc(DWORD size) { return LocalAlloc(LPTR, size); }

void TableMemoryFree(void* memory) {
  if (memory) LocalFree(memory);
}

bool TableBlockAlloc(PrinterDataTable* table, DWORD size) {
  table->block = GlobalAlloc(GMEM_MOVEABLE, size);
  table->base = table->block ? static_cast<BYTE*>(GlobalLock(table->block)) : nullptr;
  if (!table->base && table->block) {
    GlobalFree(table->block);
    table->block = nullptr;
  }
  return table->base != nullptr;
}

bool TableBlockResize(PrinterDataTable* table, DWORD size) {
  // Unlocked, the block may move behind its handle; on failure the old one is locked
  // again where it was.
  GlobalUnlock(table->block);
  HGLOBAL resized = GlobalReAlloc(table->block, size, GMEM_MOVEABLE);
  if (resized) table->block = resized;
  table->base = static_cast<BYTE*>(GlobalLock(table->block));
  return resized != nullptr;
}

void TableBlockFree(PrinterDataTable* table) {
  if (table->block) {
    GlobalUnlock(table->block);
    GlobalFree(table->block);
  }
  table->block = nullptr;
  table->base = nullptr;
}
