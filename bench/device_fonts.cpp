// Device fonts: the advance widths and glyph data the engine asks for per glyph, upright
// and turned, through the driver loaded by the engine host; and the driver's device-font
// table, built from the resident list and 50 installed soft fonts against taken from a
// summary-file hit.
#include <benchmark/benchmark.h>

#include "bench/driver_printer_machine.h"

#include <common/fonts/device_font_table.h>
#include <common/fonts/font_files.h>
#include <driver/fonts/device_fonts.h>
#include <standin/database.h>
#include <standin/engine.h>
#include <standin/engine_host.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Also part of the names of the soft-font file and the summary file, which are "zem", this name
// and an extension.
constexpr char kPrinter[] = "Zembrik Laser";

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read as soon as the function returns.
void WriteFile(const std::string& windowsPath, const std::string& bytes) {
  std::ofstream(standin::MapPath(std::string_view(windowsPath)), std::ios::binary) << bytes;
}

// The two bytes of the value in memory order, as the records below store their numbers.
std::string Word(WORD v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

// One field of a soft-font record: key, size, data and a closing zero. The size counts the whole
// field, 2 + 2 + data + 1, so a two-byte id gives 7.
std::string Field(WORD key, const std::string& data) { return Word(key) + Word(WORD(data.size() + 5)) + data + '\0'; }

// A packed metrics file of a variable-pitch bitmap font.
std::string PackedFont(const std::string& face) {
  // Starts as a zeroed header, so header fields not assigned below stay 0.
  std::string r(sizeof(PfmHeader), '\0');
  // This reference points into the string's own buffer and is good only until the string grows, so
  // all its uses come before the first append.
  auto& h = *reinterpret_cast<PfmHeader*>(r.data());
  h.dfVersion = kPackedFontVersion;
  h.dfVertRes = h.dfHorizRes = 300;
  h.dfAscent = 38;
  h.dfPixHeight = 50;
  h.dfPitchAndFamily = 0x21;
  h.dfAvgWidth = 25;
  h.dfMaxWidth = 40;
  h.dfFirstChar = 32;
  h.dfLastChar = 126;
  h.dfWeight = 400;
  // The width table of a variable-pitch font has one entry more than its characters: 126 - 32 + 2
  // = 96. The widths run from 20 to 39 and then start again at 20.
  for (int i = 0; i < 96; ++i) r += Word(WORD(20 + i % 20));
  size_t extension = r.size();
  r += std::string(sizeof(PfmExtension), '\0');
  // Taken before the name is appended, so it is the name's offset from the start of the file.
  DWORD faceAt = DWORD(r.size());
  r += face + '\0';
  // The appends may have moved the buffer, so the header is looked up again instead of going
  // through the earlier reference.
  reinterpret_cast<PfmHeader*>(r.data())->dfFace = faceAt;
  (void)extension;
  return r;
}

// A machine with the driver installed, a printer that uses it and 50 installed soft fonts.
struct Machine {
  Machine() {
    root = BenchRoot("");
    driverPath = SetUpDriverPrinterMachine(root, kPrinter);
    std::string table;
    for (int i = 0; i < 50; ++i) {
      // A record carries the font's id (1 to 50), its path and its packed metrics. The path brings
      // a zero of its own, in addition to the one Field adds.
      std::string record = Field(kSoftFontId, Word(WORD(i + 1))) +
                           Field(kSoftFontPath, "C:\\FONTS\\S" + std::to_string(i) + ".PFM" + '\0') +
                           Field(kSoftFontBytes, PackedFont("Soft " + std::to_string(i)));
      // Closes the record with a field of key 0 and no data, whose size is therefore the bare 5
      // bytes.
      record += Word(0) + Word(5) + '\0';
      // The length in front counts its own two bytes, and as a 16-bit number it limits a record to
      // 65,533 bytes.
      table += Word(WORD(record.size() + 2)) + record;
    }
    WriteFile(std::string(standin::kDriverFolder) + "\\zem" + kPrinter + kSoftFontExtension, table);
    settings = standin::MakeSettingsRecord();
  }
  // The database is closed before the folder is deleted.
  ~Machine() {
    standin::CloseDatabase();
    fs::remove_all(root);
  }
  std::string root, driverPath;
  std::vector<BYTE> settings;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

// Measures one driver call that covers all the glyphs. The driver must be loaded before its
// function is looked up, and the device context created before its Pdev is passed or a face
// realized.
void BM_AdvanceWidthsPerGlyph(benchmark::State& state) {
  Machine& m = TheMachine();
  standin::EngineHost host;
  host.Load(m.driverPath);
  standin::DeviceContext dc(host, kPrinter);
  dc.Create(m.settings);
  auto widths = host.Fn<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths);
  FONTOBJ* font = dc.RealizeDeviceFace(2, 100, double(state.range(0)));
  std::vector<HGLYPH> glyphs;
  // Glyphs 0x20 to 0x7E, 95 in all, so a round counts as 95 items.
  for (HGLYPH c = 0x20; c < 0x7F; ++c) glyphs.push_back(c);
  std::vector<USHORT> out(glyphs.size());
  for (auto _ : state) widths(dc.Pdev(), font, QAW_GETWIDTHS, glyphs.data(), out.data(), ULONG(glyphs.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(glyphs.size()));
  // Done while the context and the host still exist; they are destroyed in that order when the
  // function returns.
  standin::engine::DeleteFont(font);
}
BENCHMARK(BM_AdvanceWidthsPerGlyph)->Arg(0)->Arg(30);

void BM_GlyphDataPerGlyph(benchmark::State& state) {
  Machine& m = TheMachine();
  standin::EngineHost host;
  host.Load(m.driverPath);
  standin::DeviceContext dc(host, kPrinter);
  dc.Create(m.settings);
  auto data = host.Fn<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData);
  FONTOBJ* font = dc.RealizeDeviceFace(2, 100, double(state.range(0)));
  GLYPHDATA gd;
  HGLYPH c = 0x20;
  for (auto _ : state) {
    data(dc.Pdev(), font, QFD_GLYPHANDBITMAP, c, &gd, nullptr, 0);
    // Steps through the same 95 glyphs, one a round, and goes from 0x7E back to 0x20, so the rate
    // is an average over the range and not the cost of one glyph.
    c = c == 0x7E ? 0x20 : c + 1;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  standin::engine::DeleteFont(font);
}
BENCHMARK(BM_GlyphDataPerGlyph)->Arg(0)->Arg(30);

// The table of the resident list and the 50 soft fonts, built, then taken from a summary
// file that holds it.
void BM_DeviceFontTable(benchmark::State& state) {
  Machine& m = TheMachine();
  bool summaryHit = state.range(0) != 0;
  std::string summary = std::string(standin::kDriverFolder) + "\\zem" + kPrinter + kFontSummaryExtension;
  // Both cases begin without a summary file, so one left by an earlier run can't stand in for the
  // built table.
  fs::remove(standin::MapPath(std::string_view(summary)));
  HDEV device = standin::engine::CreateDeviceHandle(standin::Utf8ToWide(m.driverPath));
  HANDLE module = EngLoadModule(EngGetDriverName(device));
  HANDLE printer = standin::spooler::Open(kPrinter, 0);
  auto* dm = reinterpret_cast<DriverDevmode*>(m.settings.data());
  if (summaryHit) {
    // The built table, stored as the summary file's only record.
    void* table = LoadDeviceFonts(device, nullptr, dm, module, printer);
    // The kerning data is taken as the table's last part, so its end less the table's start is the
    // size to store. Kerning at offset 9,000 with 200 bytes would give 9,200.
    DeviceFontTableView view = ViewDeviceFontTable(table);
    DWORD size = DWORD(reinterpret_cast<const BYTE*>(view.kerning) + view.kerningSize -
                       static_cast<const BYTE*>(table));
    FontSummaryFileHeader header = MakeFontSummaryHeader();
    header.recordCount = 1;
    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    // The record is the settings, a four-byte size and the table. The settings are the very ones
    // the timed loads pass.
    file += std::string(reinterpret_cast<const char*>(dm), sizeof *dm) +
            std::string(reinterpret_cast<const char*>(&size), 4) +
            std::string(static_cast<const char*>(table), size);
    WriteFile(summary, file);
    EngFreeMem(table);
  }
  int64_t entries = 0;
  for (auto _ : state) {
    // The table belongs to the caller and is freed in the same round, so the time includes its
    // release.
    void* table = LoadDeviceFonts(device, nullptr, dm, module, printer);
    entries = DeviceFontCount(table);
    EngFreeMem(table);
  }
  state.counters["fonts"] = double(entries);
  state.SetItemsProcessed(int64_t(state.iterations()));
  standin::spooler::Close(printer);
  EngFreeModule(module);
  standin::engine::DeleteDeviceHandle(device);
}
BENCHMARK(BM_DeviceFontTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
