// Applying a settings block to a settings record: every record whose setting the table
// applies writes its current value back, and the public checksum is stamped last. A
// record is read only when it is as large as its setting's layout; the model's tables
// that the source and the output bin look up are read only as far as their entries go,
// and an entry beyond that leaves its attribute as it is.
#include <ui/settings/block/settings_block.h>

#include <ui/front/library_module.h>
#include <ui/settings/block/block_walk.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/papers/paper_format.h>
#include <win/kernel.h>

#include <cstring>

namespace {

// Carries a sheet's choices back into the devmode, one record at a time. ApplySettingsBlock gets
// the size from the owning sheet, ApplySettingRecords matches each record with its definition, and
// ApplyRecord picks the writer by the definition's kind. Records are applied in block order, so
// where two write one field, as color screening and resolution both do with pdImageEnhance, the
// later one stands. The model words that select the lookup tables come from the same devmode that
// is being written.
void ApplyNumber(const NumericSetting* r, const SettingDefinition& d, DriverDevmode& dm) {
  PrivateDevmode& pd = dm.priv;
  switch (d.rule) {
    case SettingRule::Field:
    case SettingRule::Memory: WriteSettingField(dm, d.type, d.offset, r->current); break;
    case SettingRule::EconoMode: WriteSettingField(dm, FieldType::Byte, EconoModeOffset(dm), r->current); break;
    case SettingRule::NUp:
      // The record packs both codes into one number with the order in the high byte, as NumberOf
      // in the filler does: 260 (0x0104) gives code 4 and order 1.
      pd.pdNupCode = BYTE(WORD(r->current) & 0xFF);
      pd.pdNupOrder = BYTE(WORD(r->current) >> 8);
      break;
    // For an installed option the filler puts the model's word in `current` and the installed flag
    // in `minimum`, so the flag has to be taken from there.
    case SettingRule::InstalledOption: WriteSettingField(dm, d.type, d.offset, r->minimum); break;
    // The choice is not the stored value: choice 2 is stored as 3 and also turns image enhancement
    // on, choice 1 turns it off, and choice 0 leaves it as it was. Another number changes nothing.
    case SettingRule::ColorScreening:
      if (r->current == 0) {
        pd.pdColorScreening = 0;
      } else if (r->current == 1) {
        pd.pdColorScreening = 1;
        pd.pdImageEnhance = 0;
      } else if (r->current == 2) {
        pd.pdColorScreening = 3;
        pd.pdImageEnhance = 1;
      }
      break;
    case SettingRule::NoField:
    case SettingRule::AlwaysOn:
    // A model word is only shown, never stored. Darkness and the output bin are list rules, which
    // ApplyList handles.
    case SettingRule::ModelWord:
    case SettingRule::Darkness:
    case SettingRule::OutputBin: break;
  }
}

void ApplyPaper(const PaperSetting* r, DriverDevmode& dm, HMODULE module) {
  dm.pub.dmPaperSize = SHORT(r->current);
  // A listed paper size carries no measurements of its own, so old ones are cleared first; only
  // size 256 goes on to set them.
  dm.pub.dmPaperWidth = dm.pub.dmPaperLength = 0;
  if (r->current != 256) return;
  CustomPaperLimits limits;
  GetCustomPaperLimits(module, dm.priv.pdModel.w[kMwPaperLimits], &limits);  // all 0 when missing
  // Converts 1/1200 inch to the tenths of a millimetre that a DEVMODE uses, 254 to the inch: 10200
  // units (8.5 inches) become 2159. The custom size starts at the model's largest sheet.
  dm.pub.dmPaperWidth = SHORT(MulDiv(int(limits.maxWidth), 254, 1200));
  dm.pub.dmPaperLength = SHORT(MulDiv(int(limits.maxHeight), 254, 1200));
}

void ApplySource(const SourceSetting* r, DriverDevmode& dm, HMODULE module) {
  dm.pub.dmDefaultSource = SHORT(r->current);
  ModelTable<PaperSourceHeader, PaperSourceEntry> table;
  if (!ReadModelTable(module, kPaperSourceTableType, dm.priv.pdModel.w[kMwPaperSources], table)) return;
  for (WORD i = 0; i < table.count; ++i)  // the last entry of the bin wins
    if (table.entries[i].binCode == r->current) dm.priv.pdSourceAttribute = BYTE(table.entries[i].attribute & 0xFF);
}

void ApplyResolution(const ResolutionSetting* r, DriverDevmode& dm) {
  // `current` is an index into the five choices. A larger one skips the choice but still reaches
  // the last line, which sets the vertical resolution equal to the print quality.
  if (r->current < 5) {
    const ResolutionChoice& choice = r->options[r->current];
    // An empty choice has no resolution to give; the record keeps its own.
    if (choice.dpi == 0) return;
    dm.pub.dmPrintQuality = SHORT(choice.dpi);
    // An imageEnhance of 2 in a choice means that it has no say, so the present value stays.
    if (choice.imageEnhance != 2) dm.priv.pdImageEnhance = BYTE(choice.imageEnhance);
  }
  dm.pub.dmYResolution = dm.pub.dmPrintQuality;
}

void ApplyList(const ListSetting* r, const SettingDefinition& d, DriverDevmode& dm, HMODULE module) {
  PrivateDevmode& pd = dm.priv;
  if (d.rule == SettingRule::Darkness) {
    WORD v = r->current;
    // Undoes DarknessValue, which folds two fields into one list value. Values 1 to 5 are
    // densities in mode 4 and values from 6 up are densities in mode 1: 3 gives mode 4 with
    // density 3, 8 gives mode 1 with density 3, and 0 clears both.
    if (v < 6) {
      pd.pdDensity = BYTE(v);
      pd.pdEconoMode = v == 0 ? 0 : 4;
    } else {
      pd.pdEconoMode = 1;
      pd.pdDensity = BYTE(v - 5);
    }
    return;
  }
  WriteSettingField(dm, FieldType::Byte, d.offset, r->current);
  if (d.rule != SettingRule::OutputBin) return;
  // The value just written also serves as the index of the bin's entry in the model's table.
  ModelTable<OptionListHeader, OptionEntry, 64> bins;
  if (ReadModelTable(module, d.listType, pd.pdModel.w[d.listWord], bins) && r->current < bins.count)
    pd.pdOutputBinAttribute = BYTE(bins.entries[r->current].extra & 0xFF);
}

void ApplyTrayTypes(const TrayTypeSetting* r, DriverDevmode& dm) {
  PrivateDevmode& pd = dm.priv;
  for (const TrayGroup& g : r->groups) {
    // Groups are filled from the front, so the first bin code of 0 ends those in use.
    if (g.binCode == 0) break;
    // The loop does not stop at a match: each slot with this bin gets the paper type.
    for (int slot = 0; slot < kTrayGroups; ++slot)
      if (pd.pdTrayBins[slot] == SHORT(g.binCode)) pd.pdTrayPaperType[slot] = BYTE(g.current & 0xFF);
  }
}

void ApplyRecord(const SettingRecordHeader* record, const SettingDefinition& d, DriverDevmode& dm, HMODULE module) {
  PrivateDevmode& pd = dm.priv;
  switch (d.kind) {
    case 1: ApplyNumber(RecordAs<NumericSetting>(record), d, dm); break;
    case 2: ApplyPaper(RecordAs<PaperSetting>(record), dm, module); break;
    case 3: ApplySource(RecordAs<SourceSetting>(record), dm, module); break;
    case 4: dm.pub.dmTTOption = SHORT(RecordAs<TrueTypeSetting>(record)->current); break;
    case 5: {
      auto* r = RecordAs<TextSetting>(record);
      CopySettingText(reinterpret_cast<char*>(&dm) + d.offset, sizeof r->current, r->current, sizeof r->current);
      pd.pdByte467 = r->currentUnder;
      break;
    }
    case 6: ApplyResolution(RecordAs<ResolutionSetting>(record), dm); break;
    case 7: ApplyList(RecordAs<ListSetting>(record), d, dm, module); break;
    case 8: pd.pdRet = BYTE(RecordAs<RetSetting>(record)->current & 0xFF); break;
    case 9: ApplyTrayTypes(RecordAs<TrayTypeSetting>(record), dm); break;
    case 10: {
      auto* r = RecordAs<FontMaskSetting>(record);
      pd.pdFontMask1 = r->currentMask1;
      pd.pdFontMask2 = r->currentMask2;
      break;
    }
    case 11: {
      auto* r = RecordAs<WatermarkSetting>(record);
      // The bytes are stored as pairing, mode, first, second, which is not the order of the
      // record's fields; FillWatermarks reads them by the same indexes.
      pd.pdBytes671[2] = BYTE(r->currentFirst & 0xFF);
      pd.pdBytes671[3] = BYTE(r->currentSecond & 0xFF);
      pd.pdBytes671[0] = BYTE(r->currentPairing & 0xFF);
      pd.pdBytes671[1] = BYTE(r->currentMode & 0xFF);
      break;
    }
    case 12: WriteSettingField(dm, FieldType::Byte, d.offset, RecordAs<ObjectModeSetting>(record)->current); break;
    case 14: WriteSettingField(dm, FieldType::Dword, d.offset, LONG(RecordAs<DwordSetting>(record)->current)); break;
    case 15: {
      auto* r = RecordAs<HoldSetting>(record);
      pd.pdHoldType = BYTE(r->current & 0xFF);
      CopySettingText(pd.pdHoldUserName, r->userName);
      CopySettingText(pd.pdHoldPin, r->pin);
      pd.pdDuplicateHeldJobs = r->duplicateHeldJobs;
      break;
    }
    case 16: {
      auto* r = RecordAs<ProfileSetting>(record);
      pd.pdProfileType = r->currentType;
      memcpy(pd.pdProfileId, r->currentId, sizeof pd.pdProfileId);
      break;
    }
    case 17: {
      auto* r = RecordAs<AccountSetting>(record);
      pd.pdAccounting = BYTE(r->current & 0xFF);
      CopySettingText(pd.pdAccountNumber, r->accountNumber);
      CopySettingText(pd.pdHostId, r->hostId);
      CopySettingText(pd.pdUserId, r->userId);
      break;
    }
    default: break;
  }
}

}  // namespace

void ApplySettingRecords(const SettingsBlockHeader* block, DWORD size, DriverDevmode* devmode) {
  if (!devmode) return;
  HMODULE module = LibraryModule();
  ForEachRecord(reinterpret_cast<const BYTE*>(block), size, [&](const SettingRecordHeader* record) {
    // ApplyRecord casts the record to the layout of the definition's kind, so the size has to be
    // checked against that kind first.
    const SettingDefinition* d = FindSettingDefinition(record->id);
    if (d && RecordHoldsKind(record, *d)) ApplyRecord(record, *d, *devmode, module);
  });
  StampDevmodeCrc(devmode);
}

// A block without a valid header or without a sheet has size 0 here, so no record is applied and
// only the checksum is renewed. Such a block has to go through ApplySettingRecords with a size of
// its own.
void ApplySettingsBlock(const SettingsBlockHeader* block, DriverDevmode* devmode) {
  ApplySettingRecords(block, SheetBlockSize(block), devmode);
}
