// Whole documents: the main job's test document (its test page and vector page, in
// turn) printed through the user-mode graphics to a printer whose port takes every byte
// and keeps none, N pages a document, in each output language the driver writes (PCL5,
// PCL XL, monochrome raster at 600 dpi, halftoned tiles, the EMF journal) and the
// journal played back to PCL XL by the family's print processor: pages per second and
// job bytes per page. And the interface library's settings round trip as applications
// and companions make it: a merge through the document properties, a settings block
// turned into a record, and a capability query, in calls per second.
#include <common/devmode.h>
#include <common/settings_block.h>
#include <platform/host/test_document.h>
#include <standin/database.h>
#include <standin/driver_interface.h>
#include <standin/engine.h>
#include <standin/gdi.h>
#include <standin/settings_record.h>
#include <standin/spooler_setup.h>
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
// A printer whose jobs the family's print processor plays, with PCL XL settings.
constexpr const char* kPlaybackPrinter = "Bench Playback";
constexpr const char* kProcessorFile = "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86\\ZBQRN4PP.DLL";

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
    standin::spooler::InstallPrintProcessor(BinFolder() + "/payload/ZBQRN4PP.DLL",
                                            {"ZBQRN4PP", "Windows NT x86", kProcessorFile});
    printer.name = kPlaybackPrinter;
    printer.printProcessor = "ZBQRN4PP";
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

// `journal` records the document as an EMF journal of the language.
std::vector<BYTE> DocumentSettings(BYTE language, bool journal = false) {
  standin::SettingsRecordOptions options;
  options.driverName = kDriver;
  options.printerName = kPrinter;
  options.resolution = 600;
  options.language = language;
  std::vector<BYTE> record = standin::MakeSettingsRecord(options);
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  if (language == kLanguageTiles) dm->pub.dmColor = DMCOLOR_COLOR;
  if (language == kLanguageRaster) dm->priv.pdRenderSelect = 0;
  if (journal) dm->priv.pdRenderSelect = 1;
  StampDevmodeCrc(dm);
  return record;
}

// The document of `pages` pages on `printer`; its job, 0 when it could not be printed.
DWORD Print(const char16_t* printer, const std::vector<BYTE>& record, int pages) {
  HDC dc = CreateDCW(u"WINSPOOL", printer, nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
  DOCINFOW info{sizeof(DOCINFOW), u"benchmark document", nullptr, nullptr, 0};
  bool ok = dc && StartDocW(dc, &info) > 0;
  DWORD job = ok ? standin::gdi::JobOf(dc) : 0;
  for (int page = 0; ok && page < pages; ++page)
    ok = StartPage(dc) > 0 && (page % 2 ? standin::DrawVectorPage(dc) : standin::DrawTestPage(dc)) && EndPage(dc) > 0;
  ok = dc && EndDoc(dc) > 0 && ok;
  if (dc) DeleteDC(dc);
  return ok ? job : 0;
}

void CountPages(benchmark::State& state, int64_t printed, uint64_t bytesBefore) {
  uint64_t bytes = standin::engine::NullPrinterBytes() - bytesBefore;
  state.counters["pages/s"] = benchmark::Counter(double(printed), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = printed ? double(bytes) / double(printed) : 0;
}

// args: output language, pages per document, 1 to journal it.
void PrintDocument(benchmark::State& state) {
  TheMachine();
  std::vector<BYTE> record = DocumentSettings(BYTE(state.range(0)), state.range(2) != 0);
  int pages = int(state.range(1));
  uint64_t before = standin::engine::NullPrinterBytes();
  int64_t printed = 0;
  for (auto _ : state) {
    if (!Print(u"Bench", record, pages)) {
      state.SkipWithError("the document could not be printed");
      break;
    }
    printed += pages;
  }
  CountPages(state, printed, before);
}
BENCHMARK(PrintDocument)
    ->ArgNames({"language", "pages", "journal"})
    ->Args({kLanguagePcl5, 10, 0})
    ->Args({kLanguagePclXl, 10, 0})
    ->Args({kLanguageRaster, 10, 0})
    ->Args({kLanguageTiles, 10, 0})
    ->Args({kLanguagePclXl, 10, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The journal of the document (PCL XL), kept once, played back by the print processor as
// the spooler hands it an ended job: the played PCL XL job goes to the printer that keeps
// nothing. args: pages per document.
void PlayJournalToPclXl(benchmark::State& state) {
  TheMachine();
  int pages = int(state.range(0));
  standin::engine::UseNullPrinter(false);
  DWORD journal = Print(u"Bench", DocumentSettings(kLanguagePclXl, true), pages);
  standin::engine::UseNullPrinter(true);
  std::vector<BYTE> data = journal ? standin::spooler::JobData(journal) : std::vector<BYTE>();
  if (journal) standin::spooler::DeleteJob(journal);
  auto printer = standin::spooler::FindPrinter(kPlaybackPrinter);
  if (data.empty() || !printer) {
    state.SkipWithError("the journal could not be written");
    return;
  }
  printer->devmode = DocumentSettings(kLanguagePclXl);
  standin::spooler::UpdatePrinter(*printer);
  auto job = standin::spooler::StartJob(kPlaybackPrinter, "benchmark document", "RAW");
  if (!job || !standin::spooler::AppendJob(job->id, data.data(), data.size()) || !standin::spooler::EndJob(job->id)) {
    state.SkipWithError("the journal job could not be stored");
    return;
  }
  uint64_t before = standin::engine::NullPrinterBytes();
  int64_t played = 0;
  for (auto _ : state) {
    bool ok = standin::spooler::ProcessEndedJob(job->id);
    state.PauseTiming();
    for (const auto& other : standin::spooler::ListJobs(kPlaybackPrinter))
      if (other.id != job->id) standin::spooler::DeleteJob(other.id);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the journal could not be played");
      break;
    }
    played += pages;
  }
  CountPages(state, played, before);
  state.counters["journal bytes/page"] = double(data.size()) / pages;
  standin::spooler::DeleteJob(job->id);
}
BENCHMARK(PlayJournalToPclXl)->ArgNames({"pages"})->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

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
