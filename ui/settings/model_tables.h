// Layouts of the model description resources of the interface library: the per-model
// tables of custom resource types 259 to 286 that a model record indexes (resource id =
// the model word + 1). All values are little-endian u16 words.
#pragma once

#include <win/base.h>

// Resource types.
enum ModelResourceType : WORD {
  kPaperSourceTableType = 259,
  kModelRecordType = 260,
  kResolutionTableType = 261,
  kPrinterLanguageTableType = 262,
  kDensityTableType = 263,
  kRetTableType = 264,
  kTrayPaperTypeMapType = 266,
  kPaperTypeListType = 267,
  kOptionList270Type = 270,
  kOptionList272Type = 272,
  kOptionList274Type = 274,
  kOptionList275Type = 275,
  kCodePageTableType = 276,
  kPaperSourceMaskTableType = 277,
  kOptionList278Type = 278,
  kPaperLimitsType = 279,
  kDialogPageListType = 281,
  kDcdSupportListType = 283,
  kDensityTableAltType = 284,
  kOptionList285Type = 285,
  kOptionList286Type = 286,
};

// String resources of the model list: model i is string 10000 + i, its record is the
// type-260 resource 10500 + i.
inline constexpr WORD kModelNameStringBase = 10000;
inline constexpr WORD kModelRecordIdBase = 10500;
inline constexpr WORD kModelRecordSize = 82;

// Words of the model record (ModelRecord::w) that the settings code reads.
enum ModelWord : int {
  kMwMemory = 0,
  kMwMaxMemory = 1,
  kMwWord5 = 5,
  kMwDeviceFontList = 6,
  kMwPaperSet = 7,
  kMwPaperSources = 8,
  kMwResolutions = 9,
  kMwLanguages = 10,
  kMwDensity = 11,
  kMwRet = 12,
  kMwTrayPaperTypes = 13,
  kMwOutputBins = 14,
  kMwStapleOptions = 15,
  kMwColorCorrections = 17,
  kMwObjectColorModes = 19,
  kMwCodePages = 20,
  kMwSourceMask = 21,
  kMwOptionList278 = 22,
  kMwPaperLimits = 23,
  kMwManualColors = 25,
  kMwFeatures26 = 26,
  kMwFeatures27 = 27,
  kMwFeatures28 = 28,
  kMwFeatures29 = 29,
  kMwFeatures30 = 30,
  kMwOption31 = 31,
  kMwOption32 = 32,
  kMwFamily = 34,
  kMwDialogPages = 35,
  kMwWord36 = 36,
  kMwDcdSupport = 37,
  kMwColorDevice = 38,
};

#pragma pack(push, 1)

// The common shape of most tables.
struct OptionListHeader {
  WORD count;
  WORD word1;  // the default, in most lists
  WORD word2;
  WORD word3;
};
struct OptionEntry {
  WORD value;
  WORD stringId;
  WORD flags;
  WORD extra;
};
static_assert(sizeof(OptionListHeader) == 8 && sizeof(OptionEntry) == 8);

struct PaperSourceHeader {
  WORD count;
  WORD defaultIndex;
  DWORD reserved;
};
struct PaperSourceEntry {
  WORD maskBit;       // word 0: the source's bit in pdSourceMask
  WORD binCode;       // word 1: DMBIN code
  WORD sourceCode;    // word 2: the source as the dialogs and the configuration number it
  WORD words3to6[4];  // words 3 to 6: carried as data
  WORD capacityList;  // word 7: the OptionList285 (id = word + 1) of the source's capacities
  WORD attribute;     // word 8: pdSourceAttribute when the source is chosen
  WORD words9to11[3];
};
static_assert(sizeof(PaperSourceHeader) == 8 && sizeof(PaperSourceEntry) == 24);
static_assert(offsetof(PaperSourceEntry, capacityList) == 14 && offsetof(PaperSourceEntry, attribute) == 16);

struct ResolutionEntry {
  WORD dpi;
  WORD optionId;
  WORD imageEnhance;
  WORD reserved;
};
struct ResolutionTable {
  WORD defaultIndex;
  WORD reserved2;
  DWORD reserved4;
  ResolutionEntry entries[5];
};
static_assert(sizeof(ResolutionTable) == 48);

struct RetHeader {
  WORD count;
  WORD defaultRet;
  WORD defaultEconoMode;
  WORD reserved;
};
struct RetEntry {
  WORD value;          // resolution enhancement
  WORD tonerSaving;    // the toner saving the entry goes with; 0 any
  WORD reserved4;
  WORD maxResolution;  // 9999 for any
  WORD nameIndex;      // of the pair's name on the Graphics page
  WORD words5to7[3];
};
static_assert(sizeof(RetHeader) == 8 && sizeof(RetEntry) == 16);

struct TrayPaperTypeEntry {
  WORD maskBit;
  WORD binCode;
  WORD pjlVariable;  // 0 TRAY1 .. 5 MANUAL
  WORD paperTypeList;  // id of the PaperTypeList resource (type 267)
};
static_assert(sizeof(TrayPaperTypeEntry) == 8);

struct CodePageEntry {
  WORD codePage;
  WORD charset;
  WORD index;  // into the font-signature code-page bits
  WORD reserved;
};
static_assert(sizeof(CodePageEntry) == 8);

// The settings a model has, in the order of its settings block: a u16 count, then entries.
struct DcdSupportEntry {
  WORD id;
  WORD kind;   // the record kind of the settings block
  WORD word2;  // a number's minimum
  WORD word3;  // a number's maximum
  WORD flags;  // low byte: the record's flags
};
static_assert(sizeof(DcdSupportEntry) == 10);

// Installable paper sources (type 277): an OptionListHeader whose word 1 is the installed
// source mask, then these.
struct InstallableSourceEntry {
  WORD maskBit;
  WORD binCode;
  WORD trayName;  // the tray-name index of the source (the dialog library's GetTrayID)
  WORD trayCode;
};
// Installable output options (type 278): an OptionListHeader whose word 1 is the
// installed option mask, then these.
struct InstallableOutputEntry {
  WORD maskBit;
  WORD optionCode;  // 0 to 9: the kind of the option's name
  WORD code;
  WORD reserved;
};
static_assert(sizeof(InstallableSourceEntry) == 8 && sizeof(InstallableOutputEntry) == 8);

struct PaperLimits {
  WORD maxWidth;  // 1/1200 inch
  WORD minWidth;
  WORD maxLength;
  WORD minLength;
};
static_assert(sizeof(PaperLimits) == 8);

#pragma pack(pop)

// A table read into a fixed buffer: entries past the bytes read are never counted.
template <class Header, class Entry>
inline WORD TableEntryCount(const Header& header, WORD bytesRead) {
  if (bytesRead < sizeof(Header)) return 0;
  WORD room = WORD((bytesRead - sizeof(Header)) / sizeof(Entry));
  return header.count < room ? header.count : room;
}
