// Resolution choices from the model's resolution table.
#include <ui/settings/block/resolution_options.h>

#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <win/memory.h>

#include <cstring>

namespace {

constexpr int kChoices = 5;
constexpr WORD kTilesDpi = 600;

// The table's entries as choices for `language`; false when the table cannot be read.
bool LoadChoices(HMODULE module, const DriverDevmode& devmode, BYTE language, ResolutionChoice choices[kChoices]) {
  // `choices` is a pointer here, so the size has to be spelled out with kChoices. The zeroed slots
  // end the list for IndexOf, which stops at the first optionId of 0; after a failed read every
  // lookup therefore gives 0.
  memset(choices, 0, sizeof(ResolutionChoice) * kChoices);
  ResolutionTable table;
  if (LoadModelTable(module, kResolutionTableType, devmode.priv.pdModel.w[kMwResolutions], &table, sizeof table) !=
      sizeof table)
    return false;
  int n = 0;
  for (const ResolutionEntry& e : table.entries) {
    // A skipped entry leaves no gap, because `n` advances only for kept ones: of 600/0, 600/1 and
    // 1200/1, only 600/1 stays and lands in slot 0. An index into the choices is thus not an index
    // into the model's table.
    if (language == kLanguageTiles && (e.dpi != kTilesDpi || e.imageEnhance == 0)) continue;
    choices[n++] = {e.dpi, e.optionId, e.imageEnhance};
  }
  return true;
}

// The first offered choice equal to the pair, or 0.
WORD IndexOf(const ResolutionChoice choices[kChoices], WORD dpi, WORD level) {
  for (int i = 0; i < kChoices && choices[i].optionId != 0; ++i)
    if (choices[i].dpi == dpi && choices[i].imageEnhance == level) return WORD(i);
  // Index 0 stands both for a match in the first slot and for no match, so callers cannot tell the
  // two apart.
  return 0;
}

// `level`, or 0 when the model's table has no entry of that resolution with an
// enhancement level.
WORD EffectiveLevel(HMODULE module, const DriverDevmode& model, WORD dpi, WORD level) {
  ResolutionTable table;
  if (LoadModelTable(module, kResolutionTableType, model.priv.pdModel.w[kMwResolutions], &table, sizeof table) !=
      sizeof table)
    return 0;
  // The requested level comes back, not the entry's: level 3 stays 3 where the table has only
  // 600/1, and IndexOf then finds no match.
  for (const ResolutionEntry& e : table.entries)
    if (e.dpi == dpi && e.imageEnhance != 0) return level;
  return 0;
}

}  // namespace

WORD RequestedResolution(const DriverDevmode& devmode) {
  SHORT quality = devmode.pub.dmPrintQuality;
  if (quality >= 0) return WORD(quality);
  // DMRES_HIGH is -4, so this test keeps the index 4 + quality from going below 0.
  if (quality < DMRES_HIGH) return 0;
  return devmode.priv.pdResolutions[4 + quality];  // -1 slot 3 ... -4 slot 0
}

void BuildResolutionOptions(HMODULE module, const DriverDevmode* devmode, const DriverDevmode* defaults,
                            ResolutionSetting* record, WORD dpi, WORD level, BYTE language, BYTE nupCode) {
  if (!devmode || !record) return;
  // A caller that takes `dpi` and `level` from the record's old choice must read them before the
  // call, since the indexes and options are wiped here. The flag byte is not reset, so a 1 already
  // in it still counts in the last test below.
  record->current = record->def = record->enhancement = 0;
  memset(record->options, 0, sizeof record->options);

  HLOCAL temporary = nullptr;
  if (!defaults) {
    temporary = LocalAlloc(LPTR, sizeof(DriverDevmode));
    defaults = temporary ? static_cast<const DriverDevmode*>(temporary) : devmode;
  }
  WORD defaultDpi = RequestedResolution(*defaults);
  WORD defaultLevel = defaults->priv.pdImageEnhance;

  LoadChoices(module, *devmode, language, record->options);
  if (nupCode == 0 && language == kLanguagePclXl && dpi == 600 && level == 1) record->flag = 1;
  record->current = IndexOf(record->options, dpi, level);
  record->def = IndexOf(record->options, defaultDpi, defaultLevel);
  // This runs after the lookup because it overrides it: with flag 1 and choices 600/0, 600/1, a
  // request for 600/1 is found at index 1 and then set to 0. The default index is not touched.
  const ResolutionChoice& first = record->options[0];
  if (record->flag == 1 && first.dpi != 1200 && first.imageEnhance != 1 && first.imageEnhance != 4)
    record->current = 0;
  if (temporary) LocalFree(temporary);
}

void FillResolutionChoices(HMODULE module, const DriverDevmode& devmode, const DriverDevmode& defaults,
                           ResolutionSetting* record) {
  LoadChoices(module, devmode, devmode.priv.pdLanguage, record->options);
  WORD dpi = RequestedResolution(devmode);
  // Unlike BuildResolutionOptions, the level goes through EffectiveLevel first: 600 dpi with level
  // 2 on a table that has only 600/0 is looked up as 600/0 and found.
  record->current = IndexOf(record->options, dpi, EffectiveLevel(module, devmode, dpi, devmode.priv.pdImageEnhance));
  WORD defaultDpi = RequestedResolution(defaults);
  // The default pair is checked against the table of `devmode`'s model, since the options come
  // from that table as well.
  record->def =
      IndexOf(record->options, defaultDpi, EffectiveLevel(module, devmode, defaultDpi, defaults.priv.pdImageEnhance));
}
