// Bringing a sheet's working block up to date with its settings record after a profile
// or the defaults were loaded into it: each record's current value and choices as the
// builder makes them, with the defaults left alone, except where a setting has a rule
// of its own here.
#include <ui/settings/block/settings_block.h>

#include <ui/front/library_module.h>
#include <ui/settings/block/block_walk.h>
#include <ui/settings/block/record_fill.h>
#include <ui/settings/block/resolution_options.h>

#include <algorithm>
#include <iterator>

namespace {

// The installed configuration and the model's read-only words: not refreshed.
constexpr BYTE kKeptSettings[] = {11, 20, 21, 22, 23, 24, 51, 52, 55, 70, 81, 82, 84, 99, 102, 107, 108};

bool Kept(WORD id) {
  return std::find(std::begin(kKeptSettings), std::end(kKeptSettings), id) != std::end(kKeptSettings);
}

}  // namespace

void UpdateSettingsBlock(SettingsBlockHeader* block, const DriverDevmode* devmode, SheetState* sheet) {
  if (!block || !devmode || !sheet) return;
  HMODULE module = LibraryModule();
  const DriverDevmode& dm = *devmode;
  const WORD* w = dm.priv.pdModel.w;
  const RecordSource current{module, devmode, nullptr, nullptr};
  ForEachRecord(reinterpret_cast<BYTE*>(block), sheet->settingsSize, [&](SettingRecordHeader* record) {
    const SettingDefinition* d = FindSettingDefinition(record->id);
    if (!d || !RecordHoldsKind(record, *d) || Kept(record->id)) return;
    switch (record->id) {
      case 17: RecordAs<NumericSetting>(record)->current = dm.priv.pdEconoMode; break;
      case 48: RecordAs<NumericSetting>(record)->current = SHORT(dm.pub.dmICMMethod); break;
      case 49: RecordAs<NumericSetting>(record)->current = SHORT(dm.pub.dmICMIntent); break;
      case 50:
        BuildResolutionOptions(module, devmode, sheet->defaultDevmode, RecordAs<ResolutionSetting>(record),
                               RequestedResolution(dm), dm.priv.pdImageEnhance, dm.priv.pdLanguage, dm.priv.pdNupCode);
        break;
      case 59: RecordAs<FontMaskSetting>(record)->currentMask1 = dm.priv.pdFontMask1; break;
      case 77:
        if (w[kMwFeatures30] & (0x400 | 0x2000)) FillSettingRecord(record, d->kind, current);
        break;
      case 95:
        if (!(w[kMwFeatures27] & 0x4)) RecordAs<AccountSetting>(record)->current = dm.priv.pdAccounting;
        break;
      default: FillSettingRecord(record, d->kind, current); break;
    }
  });
}
