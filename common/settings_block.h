// SettingsBlock: the job settings of one property sheet (or one job) as self-describing
// records laid end to end in one zero-filled global block. The interface library builds
// it, the dialog library changes it in place, and the graphics driver carries it into a
// journal, so the layouts below are shared by all three and fixed.
//
// Every record begins with SettingRecordHeader; its size is the step to the next record,
// and a size of 0 ends the block. The first record is the block header (size 1540, id
// 65) with the address of the owning SheetState; the setting records follow, then at
// least 14 zero bytes. Record kinds are numbered 1 to 17 (13 makes no record); a list of
// choices ends with a value of 0xFFFF in the slot after its last choice.
#pragma once

#include <win/base.h>

#include <cstddef>

struct SheetState;

inline constexpr WORD kBlockHeaderId = 65;
inline constexpr WORD kBlockHeaderSize = 1540;
inline constexpr WORD kBlockTrailerSize = 14;
inline constexpr WORD kHighestSettingId = 125;
inline constexpr WORD kSettingSlots = kHighestSettingId + 1;
inline constexpr WORD kMaxSettingRecords = 125;
inline constexpr WORD kChoiceListEnd = 0xFFFF;

#pragma pack(push, 1)

struct SettingRecordHeader {
  WORD size;     // 0: bytes to the next record; 0 ends the block
  WORD id;       // 2: setting id
  BYTE flags;    // 4: non-zero when other settings depend on this one (a change calls RefreshProc)
  BYTE changed;  // 5: set by a page that changed the setting; RefreshProc clears it
};

struct SettingsBlockHeader {
  SettingRecordHeader h;  // size 1540, id 65, flags and mark 0
  WORD reserved6;         // with the next two bytes: a u32 0 at offset 4
  SheetState* sheet;      // 8: the SheetState that owns the block
  BYTE zero[1528];
};

// Kind 1: a number.
struct NumericSetting {
  SettingRecordHeader h;
  SHORT current;  // 6
  SHORT def;      // 8
  SHORT minimum;  // 10
  SHORT maximum;  // 12
};

// Kind 2: the paper, with the ranges of the printer's own papers (0 where the model does
// not offer them).
struct PaperSetting {
  SettingRecordHeader h;
  WORD current;
  WORD def;
  WORD firstUserPaper;   // 10: 512
  WORD lastUserPaper;    // 12: 519
  WORD unit;             // 14: 1200, the unit of the paper sizes
  WORD spoolerFormBase;  // 16: 768
  WORD firstCustomForm;  // 18: 640
  WORD lastCustomForm;   // 20: 671
};

struct SourceChoice {
  WORD maskBit;     // the source's bit in the installed-source mask (0 ends the list)
  WORD binCode;     // DMBIN value
  WORD sourceCode;  // tray-name index
  WORD word3;
};
// Kind 3: the paper source.
struct SourceSetting {
  SettingRecordHeader h;
  WORD current;
  WORD def;
  WORD largeCapacity;  // 10: 1 when a source holds more than 500 sheets
  SourceChoice sources[11];
};

// Kind 4: the TrueType option with its availability.
struct TrueTypeSetting {
  SettingRecordHeader h;
  WORD current;
  WORD def;
  BYTE bitmapAllowed;    // 10: always 1
  BYTE downloadAllowed;  // 11: 1 when one page goes on a sheet
  BYTE outlineAllowed;   // 12: the model allows download as outline
  BYTE explicitBitmap;   // 13
};

// Kind 5: an overlay name with its placement.
struct TextSetting {
  SettingRecordHeader h;
  char current[64];  // 6
  char def[64];      // 70
  BYTE currentUnder;  // 134
  BYTE defaultUnder;  // 135
};

struct ResolutionChoice {
  WORD dpi;
  WORD optionId;  // 0: not offered; the walk stops here
  WORD imageEnhance;
};
// Kind 6: the resolution as an index into its five choices.
struct ResolutionSetting {
  SettingRecordHeader h;
  WORD current;      // 6: index of the chosen option
  WORD def;          // 8
  WORD enhancement;  // 10: set by the dialogs
  BYTE flag;         // 12
  BYTE reserved13;
  ResolutionChoice options[5];  // 14
};

struct ListChoice {
  WORD value;
  WORD stringId;
  WORD flags;
};
// Kind 7: a value from a list of up to 18 choices.
inline constexpr int kListChoices = 18;
struct ListSetting {
  SettingRecordHeader h;
  WORD current;
  WORD def;
  ListChoice options[kListChoices + 1];  // 10
};

// Words 0, 1, 3 and 4 of the model's enhancement-table entry.
struct RetChoice {
  WORD value;          // of setting 16
  WORD tonerSaving;    // of setting 17 that goes with it; 0 any
  WORD maxResolution;  // the highest dpi the pair is offered at
  WORD nameIndex;      // into the combined enhancement and toner-saver names
};
// Kind 8: resolution enhancement with the toner saving that goes with each choice.
struct RetSetting {
  SettingRecordHeader h;
  WORD current;
  WORD def;
  RetChoice options[kListChoices + 1];  // 10
};

struct TrayGroup {
  WORD binCode;  // 0 ends the groups
  WORD current;
  WORD def;
  ListChoice options[kListChoices + 1];
};
// Kind 9: the paper type of each tray.
inline constexpr int kTrayGroups = 11;
struct TrayTypeSetting {
  SettingRecordHeader h;
  TrayGroup groups[kTrayGroups];  // 6
};

// Kind 10: the code pages of downloaded fonts.
struct FontMaskSetting {
  SettingRecordHeader h;
  WORD reserved6;
  DWORD currentMask1;  // 8
  DWORD defaultMask1;
  DWORD currentMask2;  // 16
  DWORD defaultMask2;
};

// Kind 11: the two watermarks and their modes.
struct WatermarkSetting {
  SettingRecordHeader h;
  WORD minimum;       // 6
  WORD maximum;       // 8
  WORD currentFirst;  // 10: byte 673
  WORD defaultFirst;
  WORD currentSecond;  // 14: byte 674
  WORD defaultSecond;
  WORD reserved18;
  DWORD currentPairing;  // 20: byte 671
  DWORD defaultPairing;
  DWORD currentMode;  // 28: byte 672
  DWORD defaultMode;
};

struct ObjectModeChoice {
  WORD value;
  WORD stringId;
};
// Kind 12: a colour object mode.
inline constexpr int kObjectModeChoices = 3;
struct ObjectModeSetting {
  SettingRecordHeader h;
  WORD current;
  WORD def;
  ObjectModeChoice options[kObjectModeChoices + 1];  // 10
};

// Kind 14: a 32-bit value.
struct DwordSetting {
  SettingRecordHeader h;
  WORD reserved6;
  DWORD current;  // 8
  DWORD def;
};

// Kind 15: print and hold.
struct HoldSetting {
  SettingRecordHeader h;
  WORD current;     // hold type
  WORD def;
  WORD capability;  // 10: 8 or 16, 0 without print and hold
  char userName[25];  // 12
  char pin[5];        // 37
  BYTE duplicateHeldJobs;  // 42
  BYTE reserved43;
};

// Kind 16: the profile the settings came from.
struct ProfileSetting {
  SettingRecordHeader h;
  WORD reserved6;
  DWORD currentType;   // 8
  BYTE currentId[16];  // 12
  DWORD defaultType;   // 28
  BYTE defaultId[16];  // 32
};

// Kind 17: job accounting.
struct AccountSetting {
  SettingRecordHeader h;
  WORD current;
  WORD def;
  WORD minimum;
  WORD maximum;
  char accountNumber[17];  // 14
  char hostId[41];         // 31
  char userId[41];         // 72
  BYTE reserved113;
};

#pragma pack(pop)

// The interface library's RefreshProc, which the dialog library looks up by the name the
// SheetState carries: the working block, and a second argument that carries nothing.
typedef void(WINAPI* PFN_RefreshProc)(SettingsBlockHeader* block, LPARAM unused);

// Record size of each kind; kinds 0 and 13 (and any above 17) make no record.
inline constexpr WORD kSettingKindSizes[18] = {
    0,    14, 22, 100, 14, 136, 44, 124, 162,  // kinds 0 to 8
    1326, 24, 36, 26,  0,  16,  44, 48,  114,  // kinds 9 to 17
};
inline constexpr WORD kLargestSettingRecord = 1326;
inline constexpr WORD SettingKindSize(WORD kind) { return kind < 18 ? kSettingKindSizes[kind] : 0; }

static_assert(sizeof(SettingRecordHeader) == 6);
static_assert(sizeof(SettingsBlockHeader) == kBlockHeaderSize && offsetof(SettingsBlockHeader, sheet) == 8);
static_assert(sizeof(NumericSetting) == kSettingKindSizes[1]);
static_assert(sizeof(PaperSetting) == kSettingKindSizes[2]);
static_assert(sizeof(SourceSetting) == kSettingKindSizes[3] && offsetof(SourceSetting, sources) == 12);
static_assert(sizeof(TrueTypeSetting) == kSettingKindSizes[4]);
static_assert(sizeof(TextSetting) == kSettingKindSizes[5] && offsetof(TextSetting, currentUnder) == 134);
static_assert(sizeof(ResolutionSetting) == kSettingKindSizes[6] && offsetof(ResolutionSetting, options) == 14);
static_assert(sizeof(ListSetting) == kSettingKindSizes[7] && offsetof(ListSetting, options) == 10);
static_assert(sizeof(RetSetting) == kSettingKindSizes[8]);
static_assert(sizeof(TrayGroup) == 120 && sizeof(TrayTypeSetting) == kSettingKindSizes[9]);
static_assert(sizeof(FontMaskSetting) == kSettingKindSizes[10] && offsetof(FontMaskSetting, currentMask2) == 16);
static_assert(sizeof(WatermarkSetting) == kSettingKindSizes[11] && offsetof(WatermarkSetting, currentPairing) == 20 &&
              offsetof(WatermarkSetting, currentMode) == 28);
static_assert(sizeof(ObjectModeSetting) == kSettingKindSizes[12]);
static_assert(kSettingKindSizes[13] == 0);
static_assert(sizeof(DwordSetting) == kSettingKindSizes[14] && offsetof(DwordSetting, current) == 8);
static_assert(sizeof(HoldSetting) == kSettingKindSizes[15] && offsetof(HoldSetting, pin) == 37 &&
              offsetof(HoldSetting, duplicateHeldJobs) == 42);
static_assert(sizeof(ProfileSetting) == kSettingKindSizes[16] && offsetof(ProfileSetting, defaultType) == 28);
static_assert(sizeof(AccountSetting) == kSettingKindSizes[17] && offsetof(AccountSetting, hostId) == 31 &&
              offsetof(AccountSetting, userId) == 72);
