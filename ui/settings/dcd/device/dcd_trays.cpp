// Input trays in driver-configuration data: which of the model's paper sources are
// installed, their configured capacity and the media type each tray holds; the media
// type of the automatic tray; the default paper source by its source code.
#include <ui/settings/dcd/engine/dcd_maps.h>
#include <ui/settings/dcd/device/dcd_media.h>
#include <ui/settings/dcd/device/dcd_resources.h>
#include <ui/settings/dcd/engine/dcd_routines.h>
#include <ui/settings/printer_config.h>

#include <cstdlib>

namespace {

// Moves tray settings between the devmode record and tagged stream elements. Export loads the
// model's paper sources and tray maps and writes an element per source that has a DCD code; import
// gathers the numbers of an element first and applies them afterwards, so the order of its
// children does not matter. A media type takes one route both ways: bin to tray slot, slot variant
// to paper-type list, then list entry and DCD code matched through the media code. The automatic
// bin is left out of the tray list and has its own pair of routines.
constexpr WORD kAutomaticBin = 7;
constexpr int kTraySlots = 11;
constexpr DWORD kTrayEntry = 0x10000;
constexpr DWORD kSourceItem = 1, kStateItem = 2, kCapacityItem = 3, kMediaItem = 5;
constexpr LONG kNotStored = -1;  // no source code is -1: the accessor's "not stored"

// The last of the four words packs two bytes, the item in the low one and the option in the high
// one: 0x0203 gives item 3 and option 2.
BYTE ConfigItem(const PaperSourceEntry& e) { return BYTE(e.words3to6[3] & 0xFF); }
BYTE ConfigOption(const PaperSourceEntry& e) { return BYTE(e.words3to6[3] >> 8); }

// The first tray slot that holds `bin`, or -1.
int TraySlot(const DriverDevmode* dm, WORD bin) {
  for (int i = 0; i < kTraySlots; ++i)
    if (WORD(dm->priv.pdTrayBins[i]) == bin) return i;
  return -1;
}

// The paper-type list of the tray map's entry for `bin` and `variant`.
bool LoadPaperTypes(const DriverDevmode* dm, const DcdTrayMaps& maps, WORD bin, WORD variant, DcdPaperTypes* types) {
  // The first entry that matches both bin and variant decides. If its list cannot be loaded the
  // answer is false, and no later entry is tried.
  for (WORD i = 0; i < maps.count; ++i) {
    const TrayPaperTypeEntry& e = maps.entries[i];
    if (e.binCode == bin && e.pjlVariable == variant) return types->Load(kPaperTypeListType, e.paperTypeList);
  }
  return false;
}

const PaperTypeEntry* TypeById(const DcdPaperTypes& types, WORD mediaId) {
  for (WORD i = 0; i < types.count; ++i)
    if (types.entries[i].mediaId == mediaId) return &types.entries[i];
  return nullptr;
}

// The media id of a DCD media code: for each pair of that code in map order, the first
// entry of the list with the pair's media code.
bool MediaIdForCode(const DcdPaperTypes& types, DWORD code, WORD* mediaId) {
  const DriverConfigValueMap& map = kDcdMediaCodeMap;
  // Map order outranks list order. If the code has pairs for device codes 5 and then 3, a list
  // that holds 3 before 5 still gives the entry with 5.
  for (DWORD p = 0; p < map.count; ++p) {
    if (map.pairs[p].dcd != LONG(code)) continue;
    for (WORD i = 0; i < types.count; ++i) {
      if (LONG(types.entries[i].mediaCode) == map.pairs[p].device) {
        *mediaId = types.entries[i].mediaId;
        return true;
      }
    }
  }
  // `mediaId` keeps its old value here, so a caller must test the result first.
  return false;
}

// Writes a tray slot's media type; 0 when there is nothing to write.
int WriteSlotMedia(TagStream** stream, DcdContext* context, DWORD tag, const DcdTrayMaps& maps, WORD bin,
                   DcdPaperTypes* types) {
  const DriverDevmode* dm = context->devmode;
  int slot = TraySlot(dm, bin);
  if (slot < 0 || !LoadPaperTypes(dm, maps, bin, dm->priv.pdTrayPjlVar[slot], types)) return 0;
  const PaperTypeEntry* type = TypeById(*types, dm->priv.pdTrayPaperType[slot]);
  const DcdValuePair* pair = type ? DcdPairForDevice(kDcdMediaCodeMap, type->mediaCode) : nullptr;
  return pair ? WriteDcdNumber(stream, context, tag, DWORD(pair->dcd)) : 0;
}

// Gives the tray slot of `bin` the media type of a DCD media code; true when found.
bool ReadSlotMedia(DcdContext* context, const DcdTrayMaps& maps, WORD bin, DWORD code) {
  DriverDevmode* dm = context->devmode;
  int slot = TraySlot(dm, bin);
  DcdPaperTypes types;
  WORD mediaId = 0;
  // The lookups run in this order because each needs the one before: the slot gives the variant,
  // the variant gives the list, the list gives the id. A miss at any step leaves the record
  // unchanged.
  if (slot < 0 || !LoadPaperTypes(dm, maps, bin, dm->priv.pdTrayPjlVar[slot], &types) ||
      !MediaIdForCode(types, code, &mediaId))
    return false;
  dm->priv.pdTrayPaperType[slot] = BYTE(mediaId);
  return true;
}

// A source's list of capacities, by its word 7 as every per-model table is indexed.
bool LoadCapacities(const PaperSourceEntry& e, DcdCapacities* capacities) {
  return capacities->Load(kOptionList285Type, WORD(e.capacityList + 1));
}

// The capacity configured for an installed tray, 0 when none is known.
WORD ConfiguredCapacity(const DcdContext* context, const PaperSourceEntry& e) {
  WORD state = 0;
  if (GetPrinterConfigSourceBits(context->printer, e.sourceCode, &state) != 1) return 0;
  DcdCapacities capacities;
  if (!LoadCapacities(e, &capacities)) return 0;
  // The printer configuration stores a list value, not the capacity itself. With an entry of value
  // 2 and capacity -500, state 2 gives 500; the sign is dropped here and again in CapacitySetting.
  for (WORD i = 0; i < capacities.count; ++i)
    if (capacities.entries[i].value == state) return WORD(abs(capacities.entries[i].capacity));
  return 0;
}

int WriteTray(TagStream** stream, DcdContext* context, const PaperSourceEntry& e, const DcdTrayMaps& maps,
              DcdPaperTypes* types) {
  DcdElementWriter tray(stream, kTrayEntry);
  if (!tray.Begun()) return -1;
  const DcdValuePair* source = DcdPairForDevice(kDcdSourceCodeMap, SHORT(e.sourceCode));
  if (!source) return tray.Close();  // cancelled: nothing is said of this tray
  bool installed = (e.maskBit & context->devmode->priv.pdSourceMask) != 0;
  if (!tray.Take(WriteDcdNumber(stream, context, kSourceItem, DWORD(source->dcd))) ||
      !tray.Take(WriteDcdNumber(stream, context, kStateItem, installed ? kDcdInstalledState : kDcdNotInstalledState)))
    return tray.Fail();
  // Capacity goes out only for an installed tray with a known capacity, so a missing item tells an
  // importer nothing more than 0 would.
  if (WORD capacity = installed ? ConfiguredCapacity(context, e) : 0)
    if (!tray.Take(WriteDcdNumber(stream, context, kCapacityItem, capacity))) return tray.Fail();
  if (!tray.Take(WriteSlotMedia(stream, context, kMediaItem, maps, e.binCode, types))) return tray.Fail();
  return tray.Close();
}

// One tray element as read. -1 marks a number that was absent, and a capacity of 0 means the same.
struct ImportedTray {
  LONG source = -1, state = -1, media = -1;
  DWORD capacity = 0;
};

ImportedTray ReadTrayElement(TagStream** stream) {
  ImportedTray t;
  // A number that cannot be read is passed over, and if a tag comes twice the later value stands.
  ForEachDcdChild(stream, [&](DWORD tag) {
    DWORD v = 0;
    if (!ReadDcdExactNumber(stream, &v)) return;
    if (tag == kSourceItem) t.source = LONG(v);
    if (tag == kStateItem) t.state = LONG(v);
    if (tag == kCapacityItem) t.capacity = v;
    if (tag == kMediaItem) t.media = LONG(v);
  });
  return t;
}

const PaperSourceEntry* SourceForCode(const DcdPaperSources& sources, LONG dcdCode) {
  const DcdValuePair* pair = DcdPairForDcd(kDcdSourceCodeMap, dcdCode);
  if (!pair) return nullptr;
  for (WORD i = 0; i < sources.count; ++i) {
    const PaperSourceEntry& e = sources.entries[i];
    if (SHORT(e.sourceCode) == pair->device && e.binCode != kAutomaticBin) return &e;
  }
  return nullptr;
}

// The capacity list's entry for an imported capacity, or null.
const BYTE* CapacitySetting(const PaperSourceEntry& e, DWORD capacity, DcdCapacities* capacities) {
  // Reverse of ConfiguredCapacity: 500 finds the entry of capacity 500 or -500 and gives the
  // address of its value. That address lies in the list, so the caller's `capacities` must outlive
  // its use.
  if (!LoadCapacities(e, capacities)) return nullptr;
  for (WORD i = 0; i < capacities->count; ++i)
    if (DWORD(abs(capacities->entries[i].capacity)) == capacity)
      return reinterpret_cast<const BYTE*>(&capacities->entries[i].value);
  return nullptr;
}

}  // namespace

int WriteDcdTrays(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  DcdPaperSources sources;
  DcdTrayMaps maps;
  if (!sources.LoadModel(context->devmode, kPaperSourceTableType, kMwPaperSources) ||
      !maps.LoadModel(context->devmode, kTrayPaperTypeMapType, kMwTrayPaperTypes))
    return 0;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  DcdPaperTypes types;
  for (WORD i = 0; i < sources.count; ++i) {
    if (sources.entries[i].binCode == kAutomaticBin) continue;
    if (!item.Take(WriteTray(stream, context, sources.entries[i], maps, &types))) return item.Fail();
  }
  return item.Close();
}

int ReadDcdTrays(TagStream** stream, DcdContext* context, DWORD, const void*) {
  DriverDevmode* dm = context->devmode;
  // One configuration record is read up front, passed to each option change below and written back
  // once after the walk, so changes to several trays end in a single write.
  PrinterConfigRecord config{};
  if (context->applyConfiguration) ReadPrinterConfig(context->printer, &config);
  DcdPaperSources sources;
  DcdTrayMaps maps;
  bool applied = false;
  if (sources.LoadModel(dm, kPaperSourceTableType, kMwPaperSources)) {
    maps.LoadModel(dm, kTrayPaperTypeMapType, kMwTrayPaperTypes);
    ForEachDcdChild(stream, [&](DWORD tag) {
      if (!IsDcdEntry(tag, kTrayEntry)) return;
      ImportedTray t = ReadTrayElement(stream);
      if (t.source == -1) return;
      const PaperSourceEntry* e = SourceForCode(sources, t.source);
      if (!e) return;
      bool stateApplied = false;
      if (t.state == LONG(kDcdInstalledState)) {
        // The mask has a bit per source: with bit 0x0002, installing turns 0x0005 into 0x0007 and
        // removing turns it back. A state other than these two changes neither mask nor
        // configuration.
        dm->priv.pdSourceMask |= e->maskBit;
        stateApplied = true;
      } else if (t.state == LONG(kDcdNotInstalledState)) {
        dm->priv.pdSourceMask &= WORD(~e->maskBit);
        t.capacity = 0;
        stateApplied = true;
      }
      if (stateApplied) applied = true;
      if (stateApplied && context->applyConfiguration) {
        DcdCapacities capacities;
        const BYTE* setting = CapacitySetting(*e, t.capacity, &capacities);
        SetPrinterConfigOption(context->printer, 1, t.state == LONG(kDcdInstalledState), kConfigKindOption,
                               ConfigItem(*e), ConfigOption(*e), setting, &config);
      }
      // Media does not depend on the state: an element with source and media alone still counts as
      // applied when the slot takes it.
      if (t.media != -1 && ReadSlotMedia(context, maps, e->binCode, DWORD(t.media))) applied = true;
    });
  }
  if (context->applyConfiguration) WritePrinterConfig(context->printer, &config);
  return applied ? 1 : 0;
}

// Get and set share one walk over the model's sources. A get turns the record's bin into a source
// code; a set turns a source code into a bin and returns the code, which ReadDcdAccessorMapped
// compares with the one it sent.
LONG AccessPaperSource(DcdContext* context, DWORD set, LONG value) {
  DriverDevmode* dm = context->devmode;
  DcdPaperSources sources;
  if (!sources.LoadModel(dm, kPaperSourceTableType, kMwPaperSources)) return kNotStored;
  for (WORD i = 0; i < sources.count; ++i) {
    const PaperSourceEntry& e = sources.entries[i];
    if (!set && e.binCode == WORD(dm->pub.dmDefaultSource)) return SHORT(e.sourceCode);
    if (set && SHORT(e.sourceCode) == value) {
      dm->pub.dmDefaultSource = SHORT(e.binCode);
      return value;
    }
  }
  // A failed set must differ from the requested value, while a get with no matching bin answers 7.
  return set ? kNotStored : LONG(kAutomaticBin);
}

int WriteDcdAutoTrayMedia(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  DcdTrayMaps maps;
  if (!maps.LoadModel(context->devmode, kTrayPaperTypeMapType, kMwTrayPaperTypes)) return 0;
  DcdPaperTypes types;
  return WriteSlotMedia(stream, context, tag, maps, kAutomaticBin, &types);
}

int ReadDcdAutoTrayMedia(TagStream** stream, DcdContext* context, DWORD, const void*) {
  DWORD code = 0;
  if (!ReadDcdExactNumber(stream, &code)) return 0;
  DcdTrayMaps maps;
  if (maps.LoadModel(context->devmode, kTrayPaperTypeMapType, kMwTrayPaperTypes))
    ReadSlotMedia(context, maps, kAutomaticBin, code);
  // Once the number is read the answer is 1, whether or not a slot took the code.
  return 1;
}

namespace {
// The automatic tray's paper-type list, as the custom forms use it.
bool AutomaticPaperTypes(const DriverDevmode* dm, DcdPaperTypes* types) {
  // Variant 0 is asked for here, unlike the slot routines, which take the variant from the record.
  DcdTrayMaps maps;
  return maps.LoadModel(dm, kTrayPaperTypeMapType, kMwTrayPaperTypes) &&
         LoadPaperTypes(dm, maps, kAutomaticBin, 0, types);
}
}  // namespace

DWORD GetMediaTypeCode(const DriverDevmode* dm, WORD mediaId) {
  DcdPaperTypes types;
  if (!AutomaticPaperTypes(dm, &types)) return 0;
  const PaperTypeEntry* type = TypeById(types, mediaId);
  const DcdValuePair* pair = type ? DcdPairForDevice(kDcdMediaCodeMap, type->mediaCode) : nullptr;
  return pair ? DWORD(pair->dcd) : 0;
}

WORD FindMediaTypeByCode(const DriverDevmode* dm, DWORD code, WORD* mediaId) {
  DcdPaperTypes types;
  return AutomaticPaperTypes(dm, &types) && MediaIdForCode(types, code, mediaId) ? 1 : 0;
}
