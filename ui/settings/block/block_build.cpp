// Building a sheet's settings blocks, and freeing them. Each block is one movable global
// block, zero-filled and kept locked for the life of the sheet; the model's list is read
// into a work buffer of the sheet's heap that is returned before the build ends.
#include <ui/settings/block/settings_block.h>

#include <ui/front/library_module.h>
#include <ui/front/setting_index.h>
#include <ui/settings/block/record_fill.h>
#include <ui/settings/model_resources.h>
#include <win/memory.h>

#include <cstring>

namespace {

SettingsBlockHeader* AllocateBlock(DWORD size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return nullptr;
  void* data = GlobalLock(block);
  if (!data) GlobalFree(block);
  return static_cast<SettingsBlockHeader*>(data);
}

void FreeBlock(SettingsBlockHeader* data) {
  if (!data) return;
  HGLOBAL block = GlobalHandle(data);
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace

WORD BuildSettingsBlock(SheetState* sheet, const DriverDevmode& defaults, HANDLE, LPARAM, void*, WORD, DWORD) {
  if (!sheet || !sheet->devmode) return kSettingsBlockFailed;
  const DriverDevmode& devmode = *sheet->devmode;
  HMODULE module = LibraryModule();

  // 1. The model's list.
  auto* work = static_cast<BYTE*>(HeapAlloc(sheet->heap, 0, kSettingsWorkBufferSize));
  if (!work) return kSettingsBlockFailed;
  WORD read = LoadModelTable(module, kDcdSupportListType, devmode.priv.pdModel.w[kMwDcdSupport], work,
                             kSettingsWorkBufferSize);
  if (read < sizeof(WORD)) {
    HeapFree(sheet->heap, 0, work);
    return kSettingsBlockFailed;
  }
  WORD listed;
  memcpy(&listed, work, sizeof listed);
  WORD count = WORD((read - sizeof(WORD)) / sizeof(DcdSupportEntry));
  if (listed < count) count = listed;
  static_assert(sizeof(WORD) + kMaxSettingRecords * sizeof(DcdSupportEntry) == kSettingsWorkBufferSize);
  const auto* entries = reinterpret_cast<const DcdSupportEntry*>(work + sizeof(WORD));

  // 2. The two blocks.
  DWORD size = kBlockHeaderSize + kBlockTrailerSize;
  for (WORD i = 0; i < count; ++i) size += SettingKindSize(entries[i].kind);
  SettingsBlockHeader* working = AllocateBlock(size);
  SettingsBlockHeader* saved = working ? AllocateBlock(size) : nullptr;
  if (!saved) {
    FreeBlock(working);
    HeapFree(sheet->heap, 0, work);
    return kSettingsBlockFailed;
  }
  sheet->settingsSize = size;

  // 3. The header, then one record per entry in the list's order.
  working->h.size = kBlockHeaderSize;
  working->h.id = kBlockHeaderId;
  working->sheet = sheet;
  BYTE* at = reinterpret_cast<BYTE*>(working) + kBlockHeaderSize;
  for (WORD i = 0; i < count; ++i) {
    const DcdSupportEntry& entry = entries[i];
    WORD recordSize = SettingKindSize(entry.kind);
    if (recordSize == 0) continue;
    auto* record = reinterpret_cast<SettingRecordHeader*>(at);
    record->size = recordSize;
    record->id = entry.id;
    record->flags = BYTE(entry.flags & 0xFF);
    FillSettingRecord(record, entry.kind, RecordSource{module, &devmode, &defaults, &entry});
    at += recordSize;
  }

  // 4. Hand both blocks to the sheet.
  HeapFree(sheet->heap, 0, work);
  sheet->settings = working;
  sheet->savedSettings = saved;
  memcpy(saved, working, size);
  IndexWorkingSettings(sheet, working);
  IndexSavedSettings(sheet, saved);
  return kSettingsBlockBuilt;
}

void FreeSettingsBlocks(SheetState* sheet) {
  if (!sheet) return;
  FreeBlock(sheet->settings);
  FreeBlock(sheet->savedSettings);
  sheet->settings = sheet->savedSettings = nullptr;
  sheet->settingsSize = 0;
  memset(sheet->settingIndex, 0, sizeof sheet->settingIndex);
  memset(sheet->savedSettingIndex, 0, sizeof sheet->savedSettingIndex);
}
