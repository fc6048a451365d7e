// Whole documents: the main job's test document (its test page and vector page, in
// turn) printed through the user-mode graphics to a printer whose port takes every byte
// and keeps none, N pages a document, in each output language the driver writes (PCL5,
// PCL XL, monochrome raster at 600 dpi, halftoned tiles): pages per second and job bytes
// per page. And the interface library's settings round trip as applications and
// companions make it: a merge through the document properties, a settings block turned
// into a record, and a capability query, in calls per second.
#include <common/devmode.h>
#include <common/settings_block.h>
#include <platform/host/test_document.h>
#include <standin/database.h>
#include <standin/driver_interface.h>
#include <standin/engine.h>
#include <standin/gdi.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/device_caps.h>
#include <win/document_properties.h>
#include <win/gdi.h>
#include <win/spooler.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrinter = "Bench";
constexpr const char* kDriver = "Zembrik Laser";

std::string BinFolder() {
  const char* env = std::getenv("ZB_BIN_DIR");
  return env && *env ? env : ZB_BIN_DIR;
}

// One machine for the whole run, with the family's files in the driver folder and a
// printer that uses them.
struct Machine {
  Machine() {
    root = (fs::temp_directory_path() / ("zbqrn4-bench-document-" + std::to_string(getpid()))).string();
    fs::remove_all(root);
    standin::UseSystemRoot(root);
    std::string folder = standin::kDriverFolder;
    for (const char* file : {"ZBQRN4DD.DLL", "ZBQRN4DA.DLL", "ZBQRN4F0.DFM", "ZBQRN4D$.INI", "ZBQRN4DU.DLL",
                             "ZBQRN4DL.DLL"})
      fs::copy_file(BinFolder() + "/" + file, standin::MapPath(std::string_view(folder + "\\" + file)),
                    fs::copy_options::overwrite_existing);
    standin::spooler::Driver driver;
    driver.name = kDriver;
    driver.driverPath = folder + "\\ZBQRN4DD.DLL";
    driver.configFile = folder + "\\ZBQRN4DA.DLL";
    driver.dataFile = driver.configFile;
    driver.dependentFiles = {folder + "\\ZBQRN4DU.DLL", folder + "\\ZBQRN4D$.INI"};
    standin::spooler::AddDriver(driver);
    standin::spooler::Printer printer;
    printer.name = kPrinter;
    printer.driver = kDriver;
    printer.port = "LPT1:";
    standin::spooler::AddPrinter(printer);
    standin::engine::UseNullPrinter(true);
  }
  ~Machine() {
    standin::engine::UseNullPrinter(false);
    standin::gdi::ReleaseModules();
    standin::CloseDatabase();
    fs::remove_all(root);
  }
  std::string root;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

std::vector<BYTE> DocumentSettings(BYTE language) {
  standin::SettingsRecordOptions options;
  options.driverName = kDriver;
  options.printerName = kPrinter;
  options.resolution = 600;
  options.language = language;
  std::vector<BYTE> record = standin::MakeSettingsRecord(options);
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  if (language == kLanguageTiles) dm->pub.dmColor = DMCOLOR_COLOR;
  if (language == kLanguageRaster) dm->priv.pdRenderSelect = 0;
  StampDevmodeCrc(dm);
  return record;
}

// args: output language, pages per document.
void PrintDocument(benchmark::State& state) {
  TheMachine();
  std::vector<BYTE> record = DocumentSettings(BYTE(state.range(0)));
  int pages = int(state.range(1));
  uint64_t before = standin::engine::NullPrinterBytes();
  int64_t printed = 0;
  for (auto _ : state) {
    HDC dc = CreateDCW(u"WINSPOOL", u"Bench", nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
    DOCINFOW info{sizeof(DOCINFOW), u"benchmark document", nullptr, nullptr, 0};
    bool ok = dc && StartDocW(dc, &info) > 0;
    for (int page = 0; ok && page < pages; ++page)
      ok = StartPage(dc) > 0 && (page % 2 ? standin::DrawVectorPage(dc) : standin::DrawTestPage(dc)) &&
           EndPage(dc) > 0;
    ok = dc && EndDoc(dc) > 0 && ok;
    if (dc) DeleteDC(dc);
    if (!ok) {
      state.SkipWithError("the document could not be printed");
      break;
    }
    printed += pages;
  }
  uint64_t bytes = standin::engine::NullPrinterBytes() - before;
  state.counters["pages/s"] = benchmark::Counter(double(printed), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = printed ? double(bytes) / double(printed) : 0;
}
BENCHMARK(PrintDocument)
    ->ArgNames({"language", "pages"})
    ->Args({kLanguagePcl5, 10})
    ->Args({kLanguagePclXl, 10})
    ->Args({kLanguageRaster, 10})
    ->Args({kLanguageTiles, 10})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The settings round trip of the interface library, as calls per second.
void MergeThroughDocumentProperties(benchmark::State& state) {
  TheMachine();
  HANDLE printer = nullptr;
  OpenPrinterA(const_cast<LPSTR>(kPrinter), &printer, nullptr);
  std::vector<BYTE> in = DocumentSettings(kLanguagePcl5), out(kDevmodeTotalSize);
  reinterpret_cast<DEVMODEW*>(in.data())->dmCopies = 3;
  for (auto _ : state) {
    LONG result = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(u"Bench"),
                                      reinterpret_cast<DEVMODEW*>(out.data()), reinterpret_cast<DEVMODEW*>(in.data()),
                                      DM_IN_BUFFER | DM_OUT_BUFFER);
    if (result < 0) {
      state.SkipWithError("the merge failed");
      break;
    }
  }
  ClosePrinter(printer);
  state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MergeThroughDocumentProperties)->UseRealTime()->Unit(benchmark::kMicrosecond);

void SettingsBlockToRecord(benchmark::State& state) {
  TheMachine();
  standin::spooler::DriverInterface library(kPrinter);
  using ConvertTagList = LONG(WINAPI*)(LPVOID, LPCWSTR, const SettingsBlockHeader*, DriverDevmode*);
  auto convert = reinterpret_cast<ConvertTagList>(reinterpret_cast<void*>(library.Find("ConvertTagListToDevmode")));
  std::vector<BYTE> block(sizeof(SettingsBlockHeader) + 64, 0);
  auto* header = reinterpret_cast<SettingsBlockHeader*>(block.data());
  header->h.size = sizeof(SettingsBlockHeader);
  header->h.id = 65;
  DriverDevmode out{};
  for (auto _ : state) {
    if (!convert || convert(nullptr, u"Bench", header, &out) != 1) {
      state.SkipWithError("the block could not be converted");
      break;
    }
  }
  state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SettingsBlockToRecord)->UseRealTime()->Unit(benchmark::kMicrosecond);

void CapabilityQuery(benchmark::State& state) {
  TheMachine();
  std::vector<WORD> papers(512);
  for (auto _ : state) {
    int count = DeviceCapabilitiesW(u"Bench", u"LPT1:", DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()), nullptr);
    if (count <= 0) {
      state.SkipWithError("the capabilities could not be had");
      break;
    }
  }
  state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CapabilityQuery)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
