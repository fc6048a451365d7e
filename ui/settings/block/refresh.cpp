// RefreshProc, the export that the dialog library calls after a page changed settings:
// for each record marked as changed it clears the mark and brings the settings that
// depend on it up to date; a change to a setting that a profile fixes drops the profile
// identity. A dependency whose records are not in the block is left alone.
#include <ui/settings/block/settings_exports.h>

#include <common/sheet_state.h>
#include <ui/front/library_module.h>
#include <ui/settings/block/block_walk.h>
#include <ui/settings/block/resolution_options.h>
#include <ui/settings/model_tables.h>

#include <bitset>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace {

// The settings whose change means the settings are no longer a profile's (setting 95
// too, unless the model keeps the account number with its installed configuration).
const std::bitset<kSettingSlots>& ProfileSettings() {
  static const std::bitset<kSettingSlots> ids = [] {
    std::bitset<kSettingSlots> b;
    for (auto [first, last] : std::initializer_list<std::pair<int, int>>{
             {1, 10}, {12, 19}, {25, 50}, {53, 54}, {57, 63}, {66, 69}, {71, 79}, {83, 83}, {85, 88}, {90, 91},
             {93, 93}, {97, 101}, {104, 106}, {109, 111}, {114, 125}})
      for (int id = first; id <= last; ++id) b.set(size_t(id));
    return b;
  }();
  return ids;
}

class Refresh {
 public:
  Refresh(SettingsBlockHeader* block, DWORD size) : block_(block), size_(size), sheet_(block->sheet) {}

  void Run() {
    bool header = true;
    bool counted = false;
    ForEachRecord(reinterpret_cast<BYTE*>(block_), size_, [&](SettingRecordHeader* record) {
      bool first = std::exchange(header, false);
      if (first || !record->changed) return;
      record->changed = 0;
      Propagate(record);
      counted = counted || CountsAgainstProfile(record->id);
    });
    auto* profile = Find<ProfileSetting>(94);
    if (counted && profile) {
      profile->currentType = 0;
      memset(profile->currentId, 0, sizeof profile->currentId);
    }
  }

 private:
  template <class Record>
  Record* Find(WORD id) {
    SettingRecordHeader* record = FindSettingRecord(block_, size_, id);
    return record && record->size >= sizeof(Record) ? reinterpret_cast<Record*>(record) : nullptr;
  }

  bool CountsAgainstProfile(WORD id) const {
    if (id == 95) return !(sheet_->devmode && (sheet_->devmode->priv.pdModel.w[kMwFeatures27] & 0x4));
    return id < kSettingSlots && ProfileSettings().test(id);
  }

  void Propagate(SettingRecordHeader* record) {
    switch (record->id) {
      case 47: NUpChanged(*RecordAs<NumericSetting>(record)); break;
      case 13: LanguageChanged(*RecordAs<ListSetting>(record)); break;
      case 50: ResolutionChanged(); break;
      case 53:
        if (RecordAs<NumericSetting>(record)->current == 1)
          if (auto* source = Find<SourceSetting>(4)) source->current = 7;  // automatic selection
        break;
      default: break;
    }
  }

  void NUpChanged(const NumericSetting& nup) {
    BYTE code = BYTE(WORD(nup.current) & 0xFF);
    if (auto* trueType = Find<TrueTypeSetting>(7)) {
      trueType->downloadAllowed = code == 0 ? 1 : 0;
      if (code != 0 && trueType->current == DMTT_DOWNLOAD) trueType->current = DMTT_DOWNLOAD_OUTLINE;
    }
    if (auto* language = Find<ListSetting>(13)) RebuildResolutions(BYTE(language->current & 0xFF), code);
  }

  void LanguageChanged(const ListSetting& language) {
    BYTE value = BYTE(language.current & 0xFF);
    auto* paper = Find<PaperSetting>(2);
    auto* capabilities = Find<NumericSetting>(81);
    if (paper && capabilities) {
      WORD w28 = WORD(capabilities->current);
      bool excluded = value == kLanguagePclXl && !(w28 & 0x8000);
      // A model without papers of its own does not gain them with another language.
      if (excluded || (w28 & 0x4000)) {
        paper->firstUserPaper = excluded ? 0 : 512;
        paper->lastUserPaper = excluded ? 0 : 519;
        paper->spoolerFormBase = excluded ? 0 : 768;
      }
    }
    if (auto* nup = Find<NumericSetting>(47)) RebuildResolutions(value, BYTE(WORD(nup->current) & 0xFF));
  }

  void ResolutionChanged() {
    ForEachRecord(reinterpret_cast<BYTE*>(block_), size_, [](SettingRecordHeader* record) {
      if (record->id == 50 && record->size >= sizeof(ResolutionSetting)) {
        auto* r = RecordAs<ResolutionSetting>(record);
        r->flag = r->enhancement != 0 ? 1 : 0;
      }
    });
  }

  void RebuildResolutions(BYTE language, BYTE nupCode) {
    auto* resolution = Find<ResolutionSetting>(50);
    if (!resolution) return;
    WORD dpi = 0, level = 0;
    if (resolution->current < 5) {
      dpi = resolution->options[resolution->current].dpi;
      level = resolution->options[resolution->current].imageEnhance;
    }
    BuildResolutionOptions(LibraryModule(), sheet_->devmode, sheet_->defaultDevmode, resolution, dpi, level, language,
                           nupCode);
  }

  SettingsBlockHeader* block_;
  DWORD size_;
  SheetState* sheet_;
};

}  // namespace

extern "C" void WINAPI RefreshProc(SettingsBlockHeader* block, LPARAM) {
  static_assert(std::is_same_v<decltype(&RefreshProc), PFN_RefreshProc>);
  DWORD size = SheetBlockSize(block);
  if (size) Refresh(block, size).Run();
}
