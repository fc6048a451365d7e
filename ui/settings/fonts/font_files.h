// The installed soft fonts and font cartridges of a printer: two record tables kept in
// the files "zem<printer>.PFM" and "zem<printer>.PCM" of the driver folder, each record
// holding the path of the metrics file the user installed and a copy of that file. The
// old soft-font list in the printer data table "SoftFont" moves into the soft-font file
// whenever that file is loaded. The graphics driver reads both files when it builds its
// device-font table.
#pragma once

#include <common/fonts/font_files.h>
#include <common/record_table.h>
#include <win/base.h>

// Paths of a printer's font files, from its printer information and driver folder
// (ZFS_NONE.* when the printer information cannot be read, the bare name when the folder
// cannot be read or would not fit). The summary form also hands back the printer name.
bool GetSoftFontMetricsFilePath(HANDLE printer, char* path, size_t size);
bool GetCartridgeMetricsFilePath(HANDLE printer, char* path, size_t size);
bool GetFontSummaryFilePath(HANDLE printer, char* path, size_t size, WCHAR* printerName = nullptr,
                            size_t nameSize = 0);
// The printer's name from its printer information, ANSI, cut to 63 characters; empty
// when the information cannot be read.
void GetFontPrinterName(HANDLE printer, char* name, size_t size);

// The file's table in memory (an empty table when the file is new or unreadable; null
// when no memory can be had). Loading the soft-font file first moves the old printer-data
// list into it.
PrinterDataTable* LoadSoftFontMetricsFile(const char* printerName, HANDLE printer);
PrinterDataTable* LoadCartridgeMetricsFile(const char* printerName, HANDLE printer);
// Writes the table back and frees it. The file is replaced only once its new contents are
// written whole, so a failed write keeps the fonts installed before.
void SaveSoftFontMetricsFile(PrinterDataTable* table, HANDLE printer);
void SaveCartridgeMetricsFile(PrinterDataTable* table, HANDLE printer);
// Moves the records of the printer-data table "SoftFont" into the soft-font table.
void MigrateSoftFontTable(const char* printerName, HANDLE printer, PrinterDataTable* softFonts);

// Fields of the current record; each given slot receives its field's data. 1 when every
// asked field exists.
WORD GetSoftFontFields(PrinterDataTable* table, const BYTE** path, const BYTE** secondName, const BYTE** kind,
                       const BYTE** bytes);
WORD GetCartridgeMetricsFields(PrinterDataTable* table, const BYTE** path, const BYTE** kind, const BYTE** bytes);

// Edits by printer name: each opens the printer (full access, else the default), loads
// the table, changes it, saves it and closes the printer. 1 when the change was made.
// An add first removes the record of the same path; a metrics file longer than
// kInstalledMetricsMaximum is refused before anything changes.
WORD AddSoftFontRecord(const char* printerName, const char* path, const char* secondName, WORD kind);
WORD AddCartridgeMetricsRecord(const char* printerName, const char* path, WORD kind);
WORD DeleteSoftFontRecord(const char* printerName, const char* path, const char* secondName);
WORD DeleteCartridgeMetricsRecord(const char* printerName, const char* path);
void ClearSoftFontRecords(const char* printerName);
void ClearCartridgeMetricsRecords(const char* printerName);
void DeleteSoftFontMetricsFile(const char* printerName);
void DeleteCartridgeMetricsFile(const char* printerName);
void DeleteFontSummaryFile(const char* printerName);

// The lists ListInstalledFontFiles fills: locked movable blocks the caller unlocks and
// frees. Per installed file: its source (1 soft font, 2 cartridge), its font kind (0 when
// none), its path and its second name (empty for cartridges). Word lists end with 0,
// name lists with an empty name.
#pragma pack(push, 1)
struct InstalledFontLists {
  WORD size;  // 20
  WORD reserved;
  WORD** sources;
  char** paths;
  char** secondNames;
  WORD** fontKinds;
};
// A request of ManageInstalledFontFile: operation 1 add, 2 delete, 3 find.
struct InstalledFontRequest {
  WORD size;  // 20
  WORD operation;
  SHORT sourceKind;  // in/out: 0 either, 1 soft font, 2 cartridge
  WORD reserved;
  char* path;        // in, or out (260 bytes) when empty
  char* secondName;  // in, or out (260 bytes) when empty
  WORD fontKind;     // in/out
  WORD reserved2;
};
#pragma pack(pop)
static_assert(sizeof(InstalledFontLists) == 20);
static_assert(sizeof(InstalledFontRequest) == 20);
inline constexpr WORD kInstalledFontAdd = 1;
inline constexpr WORD kInstalledFontDelete = 2;
inline constexpr WORD kInstalledFontFind = 3;

// Result the number of installed files listed; 0 (every list freed) when a list cannot
// have its memory.
WORD ListInstalledFontFiles(const char* printerName, HANDLE printer, InstalledFontLists* lists);
WORD ManageInstalledFontFile(const char* printerName, HANDLE printer, InstalledFontRequest* request);
