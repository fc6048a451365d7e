// SheetState: the interface library's record of one open property sheet, handed by
// address to the dialog library's pages, which read and change it in place. Only the
// fields that the settings code reads are declared so far; the bytes between them are
// reserved for the sheet's own fields, and the offsets are fixed for both libraries.
#pragma once

#include <common/devmode.h>
#include <common/settings_block.h>
#include <win/base.h>

#include <cstddef>

inline constexpr DWORD kSheetStateSize = 1540;
inline constexpr DWORD kSettingsWorkBufferSize = 1252;  // taken from the sheet's heap while a block is built

// Every field falls on its natural alignment, so the record needs no packing.
struct SheetState {
  BYTE reserved0[12];
  HANDLE heap;  // 12: the sheet's private heap
  BYTE reserved16[396];
  SettingsBlockHeader* settings;       // 412: the working block (a locked global block)
  SettingsBlockHeader* savedSettings;  // 416: the block as last committed, same size
  DWORD settingsSize;                  // 420: bytes of each block
  SettingRecordHeader* settingIndex[kSettingSlots];       // 424: working record of each setting id
  SettingRecordHeader* savedSettingIndex[kSettingSlots];  // 928
  DriverDevmode* devmode;         // 1432: the sheet's settings record
  DriverDevmode* defaultDevmode;  // 1436: the sheet's defaults
  BYTE reserved1440[100];
};

static_assert(sizeof(SheetState) == kSheetStateSize);
static_assert(offsetof(SheetState, heap) == 12);
static_assert(offsetof(SheetState, settings) == 412);
static_assert(offsetof(SheetState, savedSettings) == 416);
static_assert(offsetof(SheetState, settingsSize) == 420);
static_assert(offsetof(SheetState, settingIndex) == 424);
static_assert(offsetof(SheetState, savedSettingIndex) == 928);
static_assert(offsetof(SheetState, devmode) == 1432);
static_assert(offsetof(SheetState, defaultDevmode) == 1436);
