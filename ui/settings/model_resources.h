// The model description resources of the interface library: the model list, the model
// records, the per-model tables, and the per-program overrides in the printer data value
// ALIAS.
#pragma once

#include <common/model_record.h>
#include <ui/settings/model_tables.h>
#include <win/base.h>

#include <cstring>

// Copies at most `maximum` bytes of resource (type, id) of `module` into `buffer`.
// Result the bytes copied, or the resource's size when `buffer` is null; 0 when the
// resource does not exist, is empty or cannot be loaded.
WORD LoadModelResource(HMODULE module, WORD type, WORD id, void* buffer, WORD maximum);

// Loads model `index`: its name (string 10000 + index, 32 bytes) and its 82-byte record
// (type 260, id 10500 + index). 1 when both were loaded, else 0.
WORD LoadModelRecord(ModelRecord* record, SHORT index, HMODULE module);

// The model of a driver: the key "Model" of the driver's section of ZBQRN4DD.INI (the
// driver name itself when there is none) looked up in the model list without regard to
// case. Result the model index, or -1.
SHORT FindModelIndex(HMODULE module, const char* driverName);

// The per-model table `type` that model word `modelWord` indexes (id = word + 1).
WORD LoadModelTable(HMODULE module, WORD type, WORD modelWord, void* buffer, WORD maximum);

// A per-model table read into a buffer of room for `MaxEntries` entries; `count` never
// exceeds the entries that were read.
template <class Header, class Entry, WORD MaxEntries = 32>
struct ModelTable {
  Header header;
  Entry entries[MaxEntries];
  WORD count;
};

// Reads table (`type`, `id`), at most as many entries as `table` holds. False, with a
// zero count, when not even the header could be read.
template <class Header, class Entry, WORD MaxEntries>
bool ReadModelResourceTable(HMODULE module, WORD type, WORD id, ModelTable<Header, Entry, MaxEntries>& table) {
  memset(&table, 0, sizeof table);
  WORD n = LoadModelResource(module, type, id, &table.header, WORD(sizeof(Header) + sizeof table.entries));
  if (n < sizeof(Header)) return false;
  table.count = TableEntryCount<Header, Entry>(table.header, n);
  return true;
}
// The same for the table that model word `modelWord` indexes (id = word + 1).
template <class Header, class Entry, WORD MaxEntries>
bool ReadModelTable(HMODULE module, WORD type, WORD modelWord, ModelTable<Header, Entry, MaxEntries>& table) {
  return ReadModelResourceTable(module, type, WORD(modelWord + 1), table);
}

// The override of `key` for the running program in the printer's ALIAS value, applied
// only when `current` equals `trigger`; else, or when nothing matches, `current`.
BYTE GetAliasValue(BYTE current, HANDLE printer, const char* key, BYTE trigger);

// String ids of the keys the job-time code looks up.
inline constexpr UINT kAliasGraphicModeString = 14000;  // "GraphicMode"
inline constexpr UINT kAliasMetaSpoolString = 14001;    // "MetaSpool"
