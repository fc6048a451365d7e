// Font files for tests: installed metrics in the packed and aligned layouts, the records
// of the soft-font and cartridge metrics files, cartridge files, the double-byte metrics
// file and font summary files, all as plain bytes a test writes into the machine.
#pragma once

#include <common/devmode.h>
#include <common/fonts/font_metrics.h>

#include <string>
#include <vector>

namespace zbtest {

// One font's metrics. Lengths are in the font's own units (dots at `resolution` for a
// bitmap font, master units for a scalable one).
struct TestFont {
  std::string face = "Test Face";
  std::string select = "\x1B(#SYMSET\x1B(s1p0s0b4101T\x1B(s#HEIGHTV";
  std::string printerName;  // DriverInfo item 3; empty: none
  SHORT symbolSet = 0;
  BYTE firstChar = 32;
  BYTE lastChar = 126;
  BYTE defaultChar = 32;
  bool variablePitch = true;
  bool scalable = false;          // an extended text metrics record with min != max scale
  SHORT masterUnits = 8782;
  WORD resolution = 300;
  WORD pixHeight = 50;
  WORD ascent = 38;
  WORD avgWidth = 25;
  WORD maxWidth = 40;
  WORD weight = 400;
  BYTE italic = 0;
  BYTE charSet = 0;
  std::vector<WORD> widths;       // last - first + 1 widths; empty: avgWidth each
  std::vector<FontKerningRecord> kerning;
  DWORD printerMemory = 0;        // DriverInfo item 1
  bool driverInfo = true;
  bool oldDriverInfo = false;     // packed only: the form before version 2
  SHORT maxAscent = 0, maxDescent = 0;
};

// Installed metrics in the packed (version 0x100) and aligned (0x200) layouts.
std::string PackedMetrics(const TestFont& design);
std::string AlignedMetrics(const TestFont& design);

// A record of a record table: fields {key, bytes}, in the order given.
std::string TableRecord(const std::vector<std::pair<WORD, std::string>>& fields);
std::string Word(WORD value);
std::string Text(const std::string& text);  // with its NUL

// An installed cartridge file holding the given metrics records.
std::string CartridgeFile(const std::vector<std::string>& records);
// The double-byte metrics file of the given aligned records.
std::string DbcsMetricsFile(const std::vector<std::string>& records);

// A font summary file: its header (count as given, or the number of records) and the
// records {key, table bytes}, first to last.
struct SummaryRecord {
  DriverDevmode key;
  std::string table;
};
std::string FontSummaryFile(const std::vector<SummaryRecord>& records, int count = -1, const std::string& lines = "");

}  // namespace zbtest
