// Whether the sheet's working settings differ from the saved ones in anything that is
// stored: the test behind the engine's \DeviceContext\SettingsChanged.
#include <ui/front/engine/handlers.h>

#include <strings.h>

#include <cstring>
#include <string>

namespace ui_engine {
namespace {

// Compares the working setting records with the saved ones and stops at the first difference.
// AreSettingsChanged runs the tests in turn. Those on records fetch both copies of an id through
// Both and compare single fields rather than whole records, while the printer configuration is
// compared as one block. A record that is absent or too short on either side counts as unchanged.
// The sheet is only read, so the test can be repeated at no cost to its state.
constexpr WORD kComparedCurrents[] = {1,   2,   3,   4,   6,   7,   8,   10,  11,  12,  13,  14,  15,  16,  17,  19,
                                      20,  23,  24,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,
                                      43,  44,  45,  46,  47,  50,  53,  57,  58,  60,  63,  66,  67,  68,  71,  72,
                                      77,  78,  79,  82,  85,  86,  87,  88,  90,  91,  95,  98,  100, 101, 104, 105,
                                      106, 108, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125};

// The record of `id` in the working and the saved block when both hold `bytes` bytes.
struct Pair {
  const BYTE* work;
  const BYTE* saved;
};
// `bytes` must reach the end of the last field the caller reads, since this is the only size test
// before the raw access. The id is used as an index unchecked, so it must be below the slot count.
// On false the pair stays unset.
bool Both(const SheetState* sheet, WORD id, size_t bytes, Pair* pair) {
  const SettingRecordHeader* w = sheet->settingIndex[id];
  const SettingRecordHeader* s = sheet->savedSettingIndex[id];
  if (!w || !s || w->size < bytes || s->size < bytes) return false;
  pair->work = reinterpret_cast<const BYTE*>(w);
  pair->saved = reinterpret_cast<const BYTE*>(s);
  return true;
}

// The size asked for is the offset plus the field: a WORD at offset 6 needs a record of at least 8
// bytes.
template <typename T>
bool Differs(const SheetState* sheet, WORD id, size_t offset) {
  Pair p;
  if (!Both(sheet, id, offset + sizeof(T), &p)) return false;
  return memcmp(p.work + offset, p.saved + offset, sizeof(T)) != 0;
}

bool NameDiffers(const SheetState* sheet, WORD id) {
  Pair p;
  if (!Both(sheet, id, sizeof(TextSetting), &p)) return false;
  auto name = [](const BYTE* record) {
    // One byte more than the field, all zero, ends the text even when the name fills its field
    // completely.
    char text[sizeof TextSetting::current + 1] = {};
    memcpy(text, reinterpret_cast<const TextSetting*>(record)->current, sizeof TextSetting::current);
    return std::string(text);
  };
  // Names that differ only in letter case are the same name here.
  return strcasecmp(name(p.work).c_str(), name(p.saved).c_str()) != 0;
}

bool OverlaysDiffer(const SheetState* sheet) {
  // A difference in record 26 alone is not reported; it needs a new name in record 28 beside it.
  if (Differs<WORD>(sheet, 26, 6) && NameDiffers(sheet, 28)) return true;
  for (WORD id : {27, 28})
    if (Differs<BYTE>(sheet, id, offsetof(TextSetting, currentUnder)) || NameDiffers(sheet, id)) return true;
  return false;
}

// The odd/even flag alone is no change: it only counts with the first watermark.
bool WatermarksDiffer(const SheetState* sheet) {
  constexpr WORD id = 62;
  bool first = Differs<WORD>(sheet, id, offsetof(WatermarkSetting, currentFirst));
  if (first && Differs<DWORD>(sheet, id, offsetof(WatermarkSetting, currentPairing))) return true;
  return Differs<DWORD>(sheet, id, offsetof(WatermarkSetting, currentMode)) || first ||
         Differs<WORD>(sheet, id, offsetof(WatermarkSetting, currentSecond));
}

bool TrayTypesDiffer(const SheetState* sheet) {
  Pair p;
  // Only the header is asked for, because the loop checks the size again for each group and a
  // shorter record is compared as far as it reaches.
  if (!Both(sheet, 29, sizeof(SettingRecordHeader), &p)) return false;
  const auto* w = reinterpret_cast<const SettingRecordHeader*>(p.work);
  const auto* s = reinterpret_cast<const SettingRecordHeader*>(p.saved);
  for (int i = 0; i < kTrayGroups; ++i) {
    size_t end = offsetof(TrayTypeSetting, groups) + (i + 1) * sizeof(TrayGroup);
    if (w->size < end || s->size < end) break;
    const TrayGroup& a = reinterpret_cast<const TrayTypeSetting*>(w)->groups[i];
    const TrayGroup& b = reinterpret_cast<const TrayTypeSetting*>(s)->groups[i];
    // A zero bin code on either side ends the list, so a tray that only one side has is not a
    // change.
    if (a.binCode == 0 || b.binCode == 0) break;
    if (a.current != b.current) return true;
  }
  return false;
}

}  // namespace

DWORD AreSettingsChanged(SheetState* sheet) {
  for (WORD id : kComparedCurrents)
    if (Differs<WORD>(sheet, id, 6)) return 1;
  // These two records are compared at offset 10 instead of 6, so they must hold 12 bytes to count.
  for (WORD id : {51, 52})
    if (Differs<WORD>(sheet, id, 10)) return 1;
  if (memcmp(&sheet->printerConfig, &sheet->savedPrinterConfig, sizeof sheet->printerConfig) != 0) return 1;
  if (Differs<DWORD>(sheet, 59, offsetof(FontMaskSetting, currentMask1)) ||
      Differs<DWORD>(sheet, 59, offsetof(FontMaskSetting, currentMask2)))
    return 1;
  if (OverlaysDiffer(sheet) || WatermarksDiffer(sheet) || TrayTypesDiffer(sheet)) return 1;
  return 0;
}

}  // namespace ui_engine
