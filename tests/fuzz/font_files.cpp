// The printer's font files: the soft-font and cartridge metrics files (record tables
// whose records hold installed metrics), the font summary file and the double-byte
// metrics file. The input is one of them, chosen by its first byte; the interface library
// lists and looks up what they hold, and the graphics driver, loaded by the engine host,
// enables an information context of the printer, which reads them all to build its
// device-font table, and its faces are enumerated as the engine does.
#include "fuzz_support.h"

#include <common/fonts/font_files.h>
#include <standin/engine_host.h>
#include <standin/settings_record.h>
#include <standin/system.h>
#include <support/font_fixtures.h>
#include <ui/front/library_module.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/fonts/font_summary.h>
#include <win/memory.h>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik Laser";
const std::string kFolder = standin::kDriverFolder;
const std::string kFiles[] = {kFolder + "\\zemOffice.PFM", kFolder + "\\zemOffice.PCM",
                              kFolder + "\\zemOffice.PCL", kFolder + "\\ZBQRN4F0.DFM"};

HMODULE library;
standin::EngineHost host;
std::string dbcsFile;

std::vector<BYTE> Settings() {
  standin::SettingsRecordOptions options;
  options.driverName = kDriver;
  options.printerName = kPrinter;
  return standin::MakeSettingsRecord(options);
}

void LibraryReads() {
  InstalledFontLists lists{};
  lists.size = sizeof lists;
  if (ListInstalledFontFiles(kPrinter, zbfuzz::Printer(kPrinter), &lists)) {
    zbfuzz::FreeHandedOut(lists.sources);
    zbfuzz::FreeHandedOut(lists.paths);
    zbfuzz::FreeHandedOut(lists.secondNames);
    zbfuzz::FreeHandedOut(lists.fontKinds);
  }
  std::vector<BYTE> settings = Settings();
  FontBlock work = nullptr;
  DWORD size = 0;
  FontBlock table = FindFontSummaryRecord(reinterpret_cast<DriverDevmode*>(settings.data()), &work, zbfuzz::Printer(kPrinter), &size);
  if (table) GlobalFree(table);
  if (work) GlobalFree(work);
}

void DriverReads() {
  standin::DeviceContext dc(host, kPrinter);
  if (!dc.Create(Settings(), u"LPT1:", false)) return;
  for (const standin::EnumeratedFace& face : dc.EnumerateDeviceFaces())
    zbfuzz::Check(face.ifi.size() >= sizeof(IFIMETRICS), "a face without its metrics");
  dc.Destroy();
}

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  library = HoldInterfaceLibrary();
  SetLibraryModule(library);
  Check(host.Load(kFolder + "\\ZBQRN4DD.DLL"), "the driver cannot be loaded");
  dbcsFile = ReadMachineFile(kFiles[3]);
}

std::vector<std::string> Seeds() {
  using zbtest::TestFont; using zbtest::Word; using zbtest::Text; using zbtest::PackedMetrics;
  using zbtest::AlignedMetrics; using zbtest::CartridgeFile;
  TestFont design;
  design.face = "Seed Face";
  std::string packed = PackedMetrics(design), aligned = AlignedMetrics(design);
  std::string softFonts = zbtest::TableRecord({{kSoftFontId, Word(1)},
                                       {kSoftFontPath, Text("C:\\FONTS\\SEED.PFM")},
                                       {kSoftFontSecondName, Text("")},
                                       {kSoftFontKind, Word(1)},
                                       {kSoftFontBytes, packed}}) +
                          zbtest::TableRecord({{kSoftFontId, Word(2)},
                                       {kSoftFontPath, Text("C:\\FONTS\\SEED2.PFM")},
                                       {kSoftFontSecondName, Text("")},
                                       {kSoftFontKind, Word(2)},
                                       {kSoftFontBytes, aligned}});
  std::string cartridges = zbtest::TableRecord({{kCartridgeId, Word(1)},
                                        {kCartridgePath, Text("C:\\FONTS\\SEED.PCM")},
                                        {kCartridgeKind, Word(1)},
                                        {kCartridgeBytes, CartridgeFile({packed, packed})}});
  std::vector<BYTE> settings = Settings();
  std::string summary;
  // The summary file the library writes for the printer's settings.
  if (UpdateFontSummaryFile(reinterpret_cast<DriverDevmode*>(settings.data()), library, Printer(kPrinter)))
    summary = ReadMachineFile(kFiles[2]);
  RemoveMachineFile(kFiles[2]);
  std::vector<std::string> seeds;
  uint8_t which = 0;
  for (const std::string* file : {&softFonts, &cartridges, &summary, &dbcsFile})
    seeds.push_back(std::string(1, char(which++)) + *file);
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  uint8_t which = input.Take<uint8_t>() % 4;
  WriteMachineFile(kFiles[which], input.Rest());
  LibraryReads();
  DriverReads();
  if (which == 3)
    WriteMachineFile(kFiles[3], dbcsFile);
  else
    RemoveMachineFile(kFiles[which]);
  return 0;
}
