// The font files of a printer that both driver libraries read: the names of the soft-font
// and cartridge metrics files and of the font summary file, the fields of their records,
// the cartridge file header, and the summary file's header and key. The interface library
// writes these files (ui/settings/fonts); the graphics driver only reads them.
#pragma once

#include <common/devmode.h>
#include <common/fonts/device_font_table.h>
#include <win/base.h>

#include <cstddef>

inline constexpr char kSoftFontExtension[] = ".PFM";
inline constexpr char kCartridgeExtension[] = ".PCM";
inline constexpr char kFontSummaryExtension[] = ".PCL";
inline constexpr char kSoftFontTableName[] = "SoftFont";
inline constexpr char kCartridgeTableName[] = "Cartridge";
inline constexpr char kDbcsMetricsFileName[] = "ZBQRN4F0.DFM";
inline constexpr size_t kFontFilePathSize = 260;
inline constexpr size_t kFontPrinterNameSize = 64;

// Fields of a soft-font record (the soft-font metrics file, and the old printer data table
// "SoftFont", which has the first four).
inline constexpr WORD kSoftFontId = 1;
inline constexpr WORD kSoftFontPath = 2;
inline constexpr WORD kSoftFontSecondName = 3;
inline constexpr WORD kSoftFontKind = 4;
inline constexpr WORD kSoftFontBytes = 5;
// Fields of a cartridge record.
inline constexpr WORD kCartridgeId = 1;
inline constexpr WORD kCartridgePath = 2;
inline constexpr WORD kCartridgeKind = 3;
inline constexpr WORD kCartridgeBytes = 4;
// The most an installed metrics file may hold: its field's length word counts the header too.
inline constexpr DWORD kInstalledMetricsMaximum = 65530;

#pragma pack(push, 1)
// An installed cartridge metrics file: this header, then font metrics records one after
// another from `firstFont`, each as long as the word at its offset 2.
struct CartridgeFileHeader {
  WORD magic;  // 0xCAC
  WORD version;
  DWORD size;
  DWORD titleOffset;
  DWORD firstFont;
};

struct FontSummaryFileHeader {
  char text[18];       // the first 17 characters of kFontSummaryVersionText and a NUL
  WORD devmodeSize;    // 1256
  WORD recordCount;
  WORD reserved;
  DWORD firstRecord;   // offset of the first record; text lines lie between
};
#pragma pack(pop)
static_assert(sizeof(CartridgeFileHeader) == 16);
static_assert(sizeof(FontSummaryFileHeader) == 28);
static_assert(offsetof(FontSummaryFileHeader, recordCount) == 20);
static_assert(offsetof(FontSummaryFileHeader, firstRecord) == 24);

inline constexpr WORD kCartridgeMagic = 0xCAC;
inline constexpr char kFontSummaryVersionText[] = "Version 1.0.0.0 for Windows NT";
inline constexpr size_t kFontSummaryTextLength = 17;
// A record: the settings record it is keyed by, the table's size s, then s bytes of table.
inline constexpr DWORD kFontSummaryRecordHead = kDevmodeTotalSize + 4;

// The header of a new summary file (no records, no text lines).
FontSummaryFileHeader MakeFontSummaryHeader();
// Whether a header read from a file is that of a summary file: its text (without regard
// to case) and its settings-record size.
bool IsFontSummaryHeader(const FontSummaryFileHeader& header);

// Whether two settings records key the same summary record. The interface library asks
// both to have DM_PRINTQUALITY in dmFields; the driver asks for equal dmFields.
enum class SummaryKeyRule { kLibrary, kDriver };
bool MatchFontSummaryKey(const DriverDevmode& a, const DriverDevmode& b, SummaryKeyRule rule);

// The table that the bytes of a summary file hold for `key` under `rule`: the records are
// walked from the first, each checked against the bytes, and a table that does not pass
// CheckDeviceFontTable counts as no match. Result the table's offset within the bytes
// (its size in `*size`), or 0 when there is none.
DWORD FindFontSummaryTable(const BYTE* file, DWORD fileSize, const DriverDevmode& key, SummaryKeyRule rule,
                           DWORD* size);

// The name of a printer's font file: "zem", the last component of the printer name (after
// its last '\' or '/', so that no name leads out of the folder), then the extension; or
// "ZFS_NONE" and the extension when there is no printer name. False when it does not fit.
bool FontFileName(const char* printerName, const char* extension, char* name, size_t size);
// The file's path: `folder` (which ends with its separator) and `name`, or the bare name
// when the folder is empty or the two would not fit in 260 characters.
void FontFilePath(const char* folder, const char* name, char* path, size_t size);
