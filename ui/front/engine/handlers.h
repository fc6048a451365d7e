// The request handlers of the engine bridge, by group. Each group answers the codes it
// owns (nothing for any other code); the bridge tries them in turn.
#pragma once

#include <common/settings_block.h>
#include <common/sheet_state.h>
#include <common/ui_engine.h>

#include <cstddef>
#include <optional>

namespace ui_engine {

struct Call {
  DWORD code;
  DWORD operation;
  SheetState* sheet;
  SettingsNode* node;
  NodeValue* value;
};

using Answer = std::optional<DWORD>;

Answer InformationCode(const Call& call);
Answer GenericSettingCode(const Call& call);
Answer SettingRuleCode(const Call& call);       // settings with rules of their own
Answer InstalledOptionCode(const Call& call);   // the printer configuration
Answer WatermarkCode(const Call& call);
Answer OverlayAndFormCode(const Call& call);    // overlays, server papers, toolkit actions
Answer UserPaperCode(const Call& call);         // user papers and custom forms
Answer ProfileCode(const Call& call);

// The working record of setting `id` when it holds at least `bytes` bytes, else null.
SettingRecordHeader* Record(SheetState* sheet, WORD id, size_t bytes);
template <typename T>
T* RecordAt(SheetState* sheet, WORD id, size_t offset) {
  SettingRecordHeader* record = Record(sheet, id, offset + sizeof(T));
  return record ? reinterpret_cast<T*>(reinterpret_cast<BYTE*>(record) + offset) : nullptr;
}
// The 16-bit current value of setting `id` (offset 6), or null.
inline WORD* Current(SheetState* sheet, WORD id) { return RecordAt<WORD>(sheet, id, 6); }

// Compares the working settings and configuration with the saved ones: 1 when the user
// changed something that is stored, else 0.
DWORD AreSettingsChanged(SheetState* sheet);
// Sets \DeviceContext\SettingsChanged and the sheet's settingsChanged to that test.
void UpdateSettingsChanged(const Call& call);

}  // namespace ui_engine
