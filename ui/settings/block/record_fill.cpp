// The records of the settings block, kind by kind. Choice lists come from the model's
// tables, each read only as far as its entries go and cut at the record's capacity; a
// table that cannot be read leaves the list empty. Texts are cut to their field and
// always end with a NUL.
#include <ui/settings/block/record_fill.h>

#include <ui/settings/block/block_walk.h>
#include <ui/settings/block/resolution_options.h>
#include <ui/settings/block/setting_table.h>
#include <ui/settings/model_resources.h>

#include <cstring>

namespace {

// Turns devmode fields and model tables into the records that the sheet's controls work on.
// FillSettingRecord finds the setting's definition and hands the record to the filler of its kind,
// which reads everything through a RecordSource. The source has two forms: a build passes defaults
// and a list entry, while an update passes neither, and the fillers then leave most defaults and
// ranges as the build made them. What is packed or translated here is undone when the block is
// applied, so the two sides have to change together.
constexpr WORD kLargeCapacity = 500;

const WORD* ModelWords(const DriverDevmode& devmode) { return devmode.priv.pdModel.w; }
const BYTE* Bytes(const DriverDevmode& devmode) { return reinterpret_cast<const BYTE*>(&devmode); }

// --- Numbers (kind 1) -------------------------------------------------------------

LONG NumberOf(const SettingDefinition& d, const DriverDevmode& dm) {
  const PrivateDevmode& pd = dm.priv;
  switch (d.rule) {
    case SettingRule::Field:
    case SettingRule::Memory: return ReadSettingField(dm, d.type, d.offset);
    case SettingRule::NoField: return 0;
    case SettingRule::AlwaysOn: return 1;
    case SettingRule::ModelWord:
    // For an installed option this is the model's word, not the devmode's flag; FillNumber keeps
    // the flag in `minimum`.
    case SettingRule::InstalledOption: return ModelWords(dm)[d.listWord];
    case SettingRule::EconoMode: return ReadSettingField(dm, FieldType::Byte, EconoModeOffset(dm));
    // Order 1 with code 4 gives 260; ApplyNumber splits it again.
    case SettingRule::NUp: return pd.pdNupOrder * 256 + pd.pdNupCode;
    // The stored 3 is shown as choice 2, the reverse of the mapping in ApplyNumber.
    case SettingRule::ColorScreening: return pd.pdColorScreening == 3 ? 2 : pd.pdColorScreening;
    case SettingRule::Darkness:
    case SettingRule::OutputBin: break;
  }
  return 0;
}

// Gives the default to set against NumberOf. Most rules just read the same value from the
// defaults; the cases listed need a different source or field.
LONG DefaultNumberOf(const SettingDefinition& d, const DriverDevmode& defaults, const DriverDevmode& dm) {
  switch (d.rule) {
    case SettingRule::AlwaysOn: return 0;
    // The order comes from the current devmode and only the code from the defaults, so when the
    // block is built a different order alone does not make the current value differ from the
    // default.
    case SettingRule::NUp: return dm.priv.pdNupOrder * 256 + defaults.priv.pdNupCode;
    case SettingRule::InstalledOption: return ReadSettingField(defaults, d.type, d.offset);
    // The field is chosen by the current devmode, so that current value and default are read at
    // the same offset.
    case SettingRule::EconoMode: return ReadSettingField(defaults, FieldType::Byte, EconoModeOffset(dm));
    default: return NumberOf(d, defaults);
  }
}

void FillNumber(NumericSetting* r, const SettingDefinition* d, const RecordSource& s) {
  // The list entry gives the range even for an id without a definition, which is why this comes
  // before the test of `d`.
  if (s.defaults && s.entry) {
    r->minimum = SHORT(s.entry->word2);
    r->maximum = SHORT(s.entry->word3);
  }
  if (!d) return;
  const DriverDevmode& dm = *s.devmode;
  r->current = SHORT(NumberOf(*d, dm));
  if (!s.defaults) return;
  r->def = SHORT(DefaultNumberOf(*d, *s.defaults, dm));
  // Memory takes its range from the model's words, replacing the one from the list entry.
  if (d->rule == SettingRule::Memory) {
    r->minimum = SHORT(ModelWords(dm)[kMwMemory]);
    r->maximum = SHORT(ModelWords(dm)[kMwMaxMemory]);
  } else if (d->rule == SettingRule::InstalledOption) {
    // This replaces the entry's lower bound. ApplyNumber writes `minimum` back to the same field,
    // so the flag survives a round trip.
    r->minimum = SHORT(ReadSettingField(dm, d->type, d->offset));  // the installed flag
  }
}

// --- Lists (kinds 7, 8, 12 and the tray groups) ------------------------------------

// Choices from an OptionList-shaped table, cut at `capacity`, ended by 0xFFFF.
void FillChoices(ListChoice* options, int capacity, HMODULE module, WORD type, WORD id, bool withFlags) {
  // `options` must have room for capacity + 1 elements: a full list still needs a place for the
  // end mark.
  memset(options, 0, sizeof(ListChoice) * (capacity + 1));
  ModelTable<OptionListHeader, OptionEntry, kListChoices> table;
  int n = 0;
  // A type of 0 stands for no table; the list then holds just the end mark, as it does when the
  // read fails.
  if (type && ReadModelResourceTable(module, type, id, table))
    for (; n < table.count && n < capacity; ++n)
      options[n] = {table.entries[n].value, table.entries[n].stringId, withFlags ? table.entries[n].flags : WORD(0)};
  options[n].value = kChoiceListEnd;
}

WORD ListValueOf(const SettingDefinition& d, const DriverDevmode& dm) {
  if (d.rule == SettingRule::Darkness) return DarknessValue(dm);
  return WORD(ReadSettingField(dm, FieldType::Byte, d.offset));
}

void FillList(ListSetting* r, const SettingDefinition& d, const RecordSource& s) {
  r->current = ListValueOf(d, *s.devmode);
  if (s.defaults) r->def = d.rule == SettingRule::Darkness ? s.defaults->priv.pdDensity : ListValueOf(d, *s.defaults);
  // This reader is given the model word plus 1, so a word of 4 asks for id 5, while the
  // ReadModelTable calls in the other fillers pass the word unchanged. The flags are kept for
  // output bins alone.
  FillChoices(r->options, kListChoices, s.module, d.listType, WORD(ModelWords(*s.devmode)[d.listWord] + 1),
              d.rule == SettingRule::OutputBin);
}

void FillRet(RetSetting* r, const SettingDefinition& d, const RecordSource& s) {
  r->current = s.devmode->priv.pdRet;
  if (s.defaults) r->def = s.defaults->priv.pdRet;
  memset(r->options, 0, sizeof r->options);
  ModelTable<RetHeader, RetEntry, kListChoices> table;
  int n = 0;
  // The loop has no capacity test of its own; the limit in the table's type bounds the count, and
  // the end mark goes in the place after it.
  if (ReadModelTable(s.module, d.listType, ModelWords(*s.devmode)[d.listWord], table))
    for (; n < table.count; ++n) {
      const RetEntry& e = table.entries[n];
      r->options[n] = {e.value, e.tonerSaving, e.maxResolution, e.nameIndex};
    }
  r->options[n].value = kChoiceListEnd;
}

void FillObjectMode(ObjectModeSetting* r, const SettingDefinition& d, const RecordSource& s) {
  r->current = WORD(ReadSettingField(*s.devmode, FieldType::Byte, d.offset));
  if (s.defaults) r->def = WORD(ReadSettingField(*s.defaults, FieldType::Byte, d.offset));
  memset(r->options, 0, sizeof r->options);
  ModelTable<OptionListHeader, OptionEntry, kObjectModeChoices> table;
  int n = 0;
  if (ReadModelTable(s.module, d.listType, ModelWords(*s.devmode)[d.listWord], table))
    for (; n < table.count; ++n) r->options[n] = {table.entries[n].value, table.entries[n].stringId};
  r->options[n].value = kChoiceListEnd;
}

// One group per tray slot whose bin and PJL variable have a map entry with a readable
// paper-type list.
void FillTrayTypes(TrayTypeSetting* r, const RecordSource& s) {
  // Clearing comes before the early return, so a model without a map yields no groups instead of
  // stale ones, and the zero bin code after the last group ends the list for ApplyTrayTypes.
  memset(r->groups, 0, sizeof r->groups);
  const PrivateDevmode& pd = s.devmode->priv;
  ModelTable<OptionListHeader, TrayPaperTypeEntry> map;
  if (!ReadModelTable(s.module, kTrayPaperTypeMapType, ModelWords(*s.devmode)[kMwTrayPaperTypes], map)) return;
  int groups = 0;
  for (int slot = 0; slot < kTrayGroups && groups < kTrayGroups; ++slot) {
    if (pd.pdTrayBins[slot] == 0) continue;
    for (WORD m = 0; m < map.count; ++m) {
      const TrayPaperTypeEntry& e = map.entries[m];
      // Both bin and PJL variable must agree, as a bin code alone may not tell two map entries
      // apart.
      if (SHORT(e.binCode) != pd.pdTrayBins[slot] || e.pjlVariable != pd.pdTrayPjlVar[slot]) continue;
      OptionListHeader list;
      // Only the header is read here, for the default type. If that fails, the search goes on with
      // the next map entry, and since no group has been taken yet, no gap is left.
      if (LoadModelResource(s.module, kPaperTypeListType, e.paperTypeList, &list, sizeof list) != sizeof list) continue;
      TrayGroup& g = r->groups[groups++];
      g.binCode = e.binCode;
      g.current = pd.pdTrayPaperType[slot];
      // The default comes from the model's list and not from the default devmode, so it is
      // rewritten on an update too.
      g.def = list.word1;
      FillChoices(g.options, kListChoices, s.module, kPaperTypeListType, e.paperTypeList, false);
      // The first usable map entry settles the slot, which keeps it to one group.
      break;
    }
  }
}

// --- The other kinds ---------------------------------------------------------------

bool SourceHoldsMany(HMODULE module, WORD capacityList) {
  ModelTable<OptionListHeader, OptionEntry> capacities;
  if (!ReadModelTable(module, kOptionList285Type, capacityList, capacities)) return false;
  // The limit itself does not count as large: a capacity of 500 gives false, 501 gives true.
  for (WORD i = 0; i < capacities.count; ++i)
    if (capacities.entries[i].stringId > kLargeCapacity) return true;  // word 1 is the capacity
  return false;
}

void FillSource(SourceSetting* r, const RecordSource& s) {
  r->current = WORD(s.devmode->pub.dmDefaultSource);
  if (s.defaults) r->def = WORD(s.defaults->pub.dmDefaultSource);
  r->largeCapacity = 0;
  memset(r->sources, 0, sizeof r->sources);
  ModelTable<PaperSourceHeader, PaperSourceEntry, 11> table;
  if (!ReadModelTable(s.module, kPaperSourceTableType, ModelWords(*s.devmode)[kMwPaperSources], table)) return;
  for (WORD i = 0; i < table.count; ++i) {
    const PaperSourceEntry& e = table.entries[i];
    r->sources[i] = {e.maskBit, e.binCode, e.sourceCode, e.words3to6[0]};
    // One large source is enough; later ones cannot clear the flag.
    if (SourceHoldsMany(s.module, e.capacityList)) r->largeCapacity = 1;
  }
}

void FillTrueType(TrueTypeSetting* r, const RecordSource& s) {
  r->current = WORD(s.devmode->pub.dmTTOption);
  if (s.defaults) r->def = WORD(s.defaults->pub.dmTTOption);
  r->bitmapAllowed = 1;
  // Downloading is offered only while the N-up code is 0, so a change of N-up needs this record
  // filled again.
  r->downloadAllowed = s.devmode->priv.pdNupCode == 0 ? 1 : 0;
  r->outlineAllowed = ModelWords(*s.devmode)[kMwFeatures26] & 0x1;
  r->explicitBitmap = 0;
}

void FillText(TextSetting* r, const SettingDefinition& d, const RecordSource& s) {
  constexpr size_t kField = sizeof r->current;
  CopySettingText(r->current, kField, reinterpret_cast<const char*>(Bytes(*s.devmode) + d.offset), kField);
  r->currentUnder = s.devmode->priv.pdByte467;
  if (!s.defaults) return;
  CopySettingText(r->def, kField, reinterpret_cast<const char*>(Bytes(*s.defaults) + d.offset), kField);
  r->defaultUnder = s.defaults->priv.pdByte467;
}

void FillResolution(ResolutionSetting* r, const RecordSource& s) {
  if (!s.defaults) return;  // the update rebuilds it with the sheet's defaults
  const DriverDevmode& dm = *s.devmode;
  BuildResolutionOptions(s.module, &dm, s.defaults, r, RequestedResolution(dm), dm.priv.pdImageEnhance,
                         dm.priv.pdLanguage, dm.priv.pdNupCode);
  FillResolutionChoices(s.module, dm, *s.defaults, r);
}

void FillFontMasks(FontMaskSetting* r, const RecordSource& s) {
  r->currentMask1 = s.devmode->priv.pdFontMask1;
  r->currentMask2 = s.devmode->priv.pdFontMask2;
  if (!s.defaults) return;
  r->defaultMask1 = s.defaults->priv.pdFontMask1;
  r->defaultMask2 = s.defaults->priv.pdFontMask2;
}

void FillWatermarks(WatermarkSetting* r, const RecordSource& s) {
  const BYTE* b = s.devmode->priv.pdBytes671;  // 671 pairing, 672 mode, 673 first, 674 second
  r->currentFirst = b[2];
  r->currentSecond = b[3];
  r->currentPairing = b[0];
  r->currentMode = b[1];
  // Without defaults this is an update, and the range and defaults from the build stay.
  if (!s.defaults) return;
  if (s.entry) {
    r->minimum = s.entry->word2;
    r->maximum = s.entry->word3;
  }
  const BYTE* d = s.defaults->priv.pdBytes671;
  r->defaultFirst = d[2];
  r->defaultSecond = d[3];
  r->defaultPairing = d[0];
  r->defaultMode = d[1];
}

void FillDword(DwordSetting* r, const SettingDefinition& d, const RecordSource& s) {
  r->current = DWORD(ReadSettingField(*s.devmode, FieldType::Dword, d.offset));
  if (s.defaults) r->def = DWORD(ReadSettingField(*s.defaults, FieldType::Dword, d.offset));
}

void FillHold(HoldSetting* r, const RecordSource& s) {
  const PrivateDevmode& pd = s.devmode->priv;
  r->current = pd.pdHoldType;
  CopySettingText(r->userName, pd.pdHoldUserName);
  CopySettingText(r->pin, pd.pdHoldPin);
  r->duplicateHeldJobs = pd.pdDuplicateHeldJobs;
  if (!s.defaults) return;
  r->def = s.defaults->priv.pdHoldType;
  WORD w30 = ModelWords(*s.devmode)[kMwFeatures30];
  // The 0x2000 bit wins over 0x400: a model with both gets 16, one with just 0x400 gets 8, and one
  // with neither gets 0.
  r->capability = (w30 & 0x2000) ? 16 : (w30 & 0x400) ? 8 : 0;
}

void FillProfile(ProfileSetting* r, const RecordSource& s) {
  r->currentType = s.devmode->priv.pdProfileType;
  memcpy(r->currentId, s.devmode->priv.pdProfileId, sizeof r->currentId);
  if (!s.defaults) return;
  r->defaultType = s.defaults->priv.pdProfileType;
  memcpy(r->defaultId, s.defaults->priv.pdProfileId, sizeof r->defaultId);
}

void FillAccount(AccountSetting* r, const RecordSource& s) {
  const PrivateDevmode& pd = s.devmode->priv;
  r->current = pd.pdAccounting;
  CopySettingText(r->accountNumber, pd.pdAccountNumber);
  CopySettingText(r->hostId, pd.pdHostId);
  CopySettingText(r->userId, pd.pdUserId);
  if (!s.defaults) return;
  r->def = s.defaults->priv.pdAccounting;
  if (s.entry) {
    r->minimum = s.entry->word2;
    r->maximum = s.entry->word3;
  }
}

}  // namespace

// Folds economy mode and density into one list value, which ApplyList splits again. In mode 4 the
// density stands as it is, so 3 stays 3; in another mode 5 is added, so 3 becomes 8. A density of
// 0 gives 0 either way.
WORD DarknessValue(const DriverDevmode& devmode) {
  const PrivateDevmode& pd = devmode.priv;
  if (pd.pdEconoMode == 4) return pd.pdDensity;
  return pd.pdDensity ? WORD(pd.pdDensity + 5) : 0;
}

// Sets the id ranges for user papers and custom forms, where 0 for both ends means that there are
// none. The model must have its own papers (0x4000), and under PCL XL it must also carry the
// 0x8000 bit.
void SetPaperRanges(PaperSetting* r, const DriverDevmode& devmode, bool keepCustomForms) {
  WORD w28 = ModelWords(devmode)[kMwFeatures28];
  bool ownPapers = (w28 & 0x4000) != 0;
  bool excludedByLanguage = devmode.priv.pdLanguage == kLanguagePclXl && !(w28 & 0x8000);
  bool userPapers = ownPapers && !excludedByLanguage;
  // The ranges include both ends: 512 to 519 is 8 papers, and 640 to 671 below is 32 forms.
  r->firstUserPaper = userPapers ? 512 : 0;
  r->lastUserPaper = userPapers ? 519 : 0;
  r->spoolerFormBase = userPapers ? 768 : 0;
  r->unit = 1200;
  // On an update that finds PCL XL excluding the papers, the custom form range stays as it was,
  // although the user paper range has already gone to 0. A build passes false and clears both.
  if (keepCustomForms && excludedByLanguage) return;
  r->firstCustomForm = userPapers ? 640 : 0;
  r->lastCustomForm = userPapers ? 671 : 0;
}

// The caller must have set the record's id and given it the room that `kind` needs, because the
// filler is chosen by `kind` and writes that whole layout.
void FillSettingRecord(SettingRecordHeader* record, WORD kind, const RecordSource& s) {
  const SettingDefinition* d = FindSettingDefinition(record->id);
  // A definition of another kind would describe a different layout, so it is dropped. A number
  // record then still gets its range from the list entry; a record of another kind is left
  // untouched.
  if (d && d->kind != kind) d = nullptr;
  if (kind == 1) return FillNumber(RecordAs<NumericSetting>(record), d, s);
  if (!d) return;
  switch (kind) {
    case 2: {
      auto* r = RecordAs<PaperSetting>(record);
      r->current = WORD(s.devmode->pub.dmPaperSize);
      if (s.defaults) r->def = WORD(s.defaults->pub.dmPaperSize);
      // Missing defaults mark an update, the one case in which the custom form range may be kept.
      SetPaperRanges(r, *s.devmode, !s.defaults);
      break;
    }
    case 3: FillSource(RecordAs<SourceSetting>(record), s); break;
    case 4: FillTrueType(RecordAs<TrueTypeSetting>(record), s); break;
    case 5: FillText(RecordAs<TextSetting>(record), *d, s); break;
    case 6: FillResolution(RecordAs<ResolutionSetting>(record), s); break;
    case 7: FillList(RecordAs<ListSetting>(record), *d, s); break;
    case 8: FillRet(RecordAs<RetSetting>(record), *d, s); break;
    case 9: FillTrayTypes(RecordAs<TrayTypeSetting>(record), s); break;
    case 10: FillFontMasks(RecordAs<FontMaskSetting>(record), s); break;
    case 11: FillWatermarks(RecordAs<WatermarkSetting>(record), s); break;
    case 12: FillObjectMode(RecordAs<ObjectModeSetting>(record), *d, s); break;
    case 14: FillDword(RecordAs<DwordSetting>(record), *d, s); break;
    case 15: FillHold(RecordAs<HoldSetting>(record), s); break;
    case 16: FillProfile(RecordAs<ProfileSetting>(record), s); break;
    case 17: FillAccount(RecordAs<AccountSetting>(record), s); break;
    default: break;
  }
}
