// The record tables' memory in the graphics driver: engine pool blocks (tag 'Dzpm').
// The pool cannot resize a block, so a resize copies into a new one.
#include <common/table_memory.h>

#include "alloc.h"

#include <cstring>

void* TableMemoryAlloc(DWORD size) {
  void* memory = DriverAlloc(size);
  if (memory) memset(memory, 0, size);
  return memory;
}

void TableMemoryFree(void* memory) { DriverFree(memory); }

bool TableBlockAlloc(PrinterDataTable* table, DWORD size) {
  table->base = static_cast<BYTE*>(DriverAlloc(size));
  table->block = table->base;
  return table->base != nullptr;
}

bool TableBlockResize(PrinterDataTable* table, DWORD size) {
  auto* resized = static_cast<BYTE*>(DriverAlloc(size));
  if (!resized) return false;
  // The table's own size bounds what the old block holds that still counts.
  DWORD keep = table->size < size ? table->size : size;
  memcpy(resized, table->base, keep);
  DriverFree(table->base);
  table->base = resized;
  table->block = resized;
  return true;
}

void TableBlockFree(PrinterDataTable* table) {
  DriverFree(table->base);
  table->block = nullptr;
  table->base = nullptr;
}
