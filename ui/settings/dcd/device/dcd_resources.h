// The model description resources the driver-configuration converters read, each copied
// into a buffer of the largest size the converters accept; an entry past the bytes
// copied is never counted, whatever the resource's count word says.
#pragma once

#include <common/devmode.h>
#include <ui/front/library_module.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>

#include <cstring>

template <class Entry, WORD Bytes>
struct DcdResource {
  OptionListHeader header;
  Entry entries[(Bytes - sizeof(OptionListHeader)) / sizeof(Entry)];
  WORD count = 0;

  // Resource (type, id) of the interface library; false when it yields no bytes.
  bool Load(WORD type, WORD id) {
    static_assert(offsetof(DcdResource, entries) == sizeof(OptionListHeader));
    static_assert(sizeof header + sizeof entries == Bytes);
    memset(&header, 0, Bytes);
    count = 0;
    WORD n = LoadModelResource(LibraryModule(), type, id, &header, Bytes);
    if (n == 0) return false;
    count = TableEntryCount<OptionListHeader, Entry>(header, n);
    return true;
  }
  // The model's table that word `word` of its record indexes (id = word + 1).
  bool LoadModel(const DriverDevmode* devmode, WORD type, int word) {
    return Load(type, WORD(devmode->priv.pdModel.w[word] + 1));
  }
};

// PaperTypeList entries: the media id (the paper type the record holds) and, in the
// entry's fourth word, the printer's media code; the second word is the name's string id.
struct PaperTypeEntry {
  WORD mediaId;
  WORD stringId;
  WORD flags;
  WORD mediaCode;
};
// OptionList285 entries: the configured value and the capacity in sheets.
struct CapacityEntry {
  WORD value;
  SHORT capacity;
  WORD flags;
  WORD extra;
};
// OptionList274 entries: an output option's id and its mask bits.
struct OutputOptionEntry {
  SHORT optionId;
  WORD stringId;
  WORD mask;
  WORD attribute;
};
static_assert(sizeof(PaperTypeEntry) == 8 && sizeof(CapacityEntry) == 8 && sizeof(OutputOptionEntry) == 8);

using DcdPaperSources = DcdResource<PaperSourceEntry, 272>;
using DcdTrayMaps = DcdResource<TrayPaperTypeEntry, 88>;
using DcdPaperTypes = DcdResource<PaperTypeEntry, 184>;
using DcdOutputOptions = DcdResource<OutputOptionEntry, 144>;
using DcdCodePages = DcdResource<CodePageEntry, 88>;
using DcdCapacities = DcdResource<CapacityEntry, 40>;
