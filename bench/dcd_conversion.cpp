// Driver-configuration data: the printer's settings as every device context and every
// capability query reads them (GetPrinterDevmode, which refreshes the stored settings with
// the installed options of DefDrvCfgData), and the export and the import of that
// printer's DCD alone, with a few collections behind it.
#include <benchmark/benchmark.h>

#include <common/printer_data.h>
#include <standin/database.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <ui/front/library_module.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/dcd/engine/dcd_items.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/tables/typed_tables.h>
#include <unistd.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The printer is added, opened and given its records under this one name, so the watermarks,
// papers, forms and macros belong to the printer that the open handle reads.
constexpr char kPrinter[] = "Office";

// Finds the folder of the running benchmark through its /proc link. readlink writes no terminator,
// so one byte of the buffer is held back for it, and a failed call (-1) ends as an empty string
// rather than an unterminated one.
std::string BinFolder() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  return fs::path(self).parent_path().string();
}

// A machine with the interface library loaded, an XL 4500 printer with watermarks, user
// papers, custom forms and macros, and its current settings and DefDrvCfgData stored.
struct Machine {
  // The order of the steps matters: the system root is chosen before MapPath places files under
  // it, the library is copied before it is loaded, and the driver and printer are registered
  // before the printer is opened.
  Machine() {
    root = (fs::temp_directory_path() / ("zbqrn4-dcd-bench-" + std::to_string(getpid()))).string();
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(root);
    standin::UseSystemRoot(root);
    std::string folder = std::string(standin::kDriverFolder) + "\\";
    for (const char* file : {"ZBQRN4DA.DLL", "ZBQRN4DD.DLL", "ZBQRN4DU.DLL", "ZBQRN4DL.DLL", "ZBQRN4D$.INI"})
      fs::copy_file(BinFolder() + "/" + file, standin::MapPath(std::string_view(folder + file)),
                    fs::copy_options::overwrite_existing);
    library = LoadLibraryA((folder + "ZBQRN4DA.DLL").c_str());
    SetLibraryModule(library);
    standin::spooler::Driver driver;
    driver.name = "Zembrik XL 4500";
    driver.driverPath = folder + "ZBQRN4DD.DLL";
    driver.configFile = driver.dataFile = folder + "ZBQRN4DA.DLL";
    standin::spooler::AddDriver(driver);
    standin::spooler::Printer printer;
    printer.name = kPrinter;
    printer.driver = driver.name;
    printer.port = "LPT1:";
    standin::spooler::AddPrinter(printer);
    // Full access is requested because the handle also serves to store settings, not just to read
    // them.
    PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterA(const_cast<LPSTR>(kPrinter), &handle, &all);

    LOGFONTA font{};
    strcpy(font.lfFaceName, "Arial");
    font.lfHeight = -480;
    PaperVariantMargins margins[4] = {};
    // The kinds of record get separate id ranges: watermarks 1 to 5, macros 101 to 105, user
    // papers 512 to 514 and custom forms 640 to 644.
    for (WORD i = 1; i <= 5; ++i) {
      std::string n = std::to_string(i);
      AddWatermarkRecord(kPrinter, i, ("Mark " + n).c_str(), ("CONFIDENTIAL " + n).c_str(), &font, 0x808080, 50, 0,
                         0, 0);
      AddMacroRecord(kPrinter, WORD(100 + i), ("Overlay " + n).c_str(), 1, 6);
      // Just the first three rounds add a paper, with widths of 6100, 6200 and 6300.
      if (i <= 3)
        SetUserDefFormRecord(kPrinter, WORD(511 + i), ("Paper " + n).c_str(), 768, 0, WORD(6000 + i * 100), 9000,
                             32, margins);
      // A form names its watermark and overlay by text, so the names must match the records added
      // above in the same round: "Form 2" uses "Mark 2" and "Overlay 2". The braces zero every
      // field not set here.
      CustomFormBody form{};
      snprintf(form.name, sizeof form.name, "Form %u", unsigned(i));
      form.paperId = 1;
      snprintf(form.frontWatermark.name, sizeof form.frontWatermark.name, "Mark %u", unsigned(i));
      snprintf(form.frontOverlay.name, sizeof form.frontOverlay.name, "Overlay %u", unsigned(i));
      AddUserAssocFormRecord(kPrinter, WORD(639 + i), form);
    }
    // Comes last so that the records above are in place; the settings it fills in are the input of
    // both the export and the import.
    GetPrinterDevmode(handle, &settings, nullptr, DM_OUT_BUFFER);  // stores both values
  }
  // Undoes the setup backwards: the module is withdrawn before its library is unloaded, and the
  // database is closed before the folder is deleted.
  ~Machine() {
    ClosePrinter(handle);
    SetLibraryModule(nullptr);
    FreeLibrary(library);
    standin::CloseDatabase();
    fs::remove_all(root);
  }
  std::string root;
  HMODULE library = nullptr;
  HANDLE handle = nullptr;
  DriverDevmode settings{};
};

// The first benchmark to run builds the machine, ahead of its timed loop, and the others share it
// until the program exits.
Machine& TheMachine() {
  static Machine machine;
  return machine;
}

void BM_GetPrinterDevmode(benchmark::State& state) {
  Machine& m = TheMachine();
  DriverDevmode dm;
  for (auto _ : state) benchmark::DoNotOptimize(GetPrinterDevmode(m.handle, &dm, nullptr, DM_OUT_BUFFER));
  state.counters["reads/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetPrinterDevmode)->Unit(benchmark::kMicrosecond);

void BM_ExportDcd(benchmark::State& state) {
  Machine& m = TheMachine();
  DWORD bytes = 0;
  for (auto _ : state) {
    BYTE* dcd = nullptr;
    ConvertDevmodeToDcd(&m.settings, kDcdAll, &dcd, &bytes, m.handle, 0);
    // The export hands back a pointer into a locked global block. The handle has to be recovered
    // from that pointer so the block can be unlocked and freed; this release is part of the
    // measured time.
    HGLOBAL block = GlobalHandle(dcd);
    GlobalUnlock(block);
    GlobalFree(block);
  }
  state.counters["DCD bytes"] = double(bytes);
}
BENCHMARK(BM_ExportDcd)->Unit(benchmark::kMicrosecond);

void BM_ImportDcd(benchmark::State& state) {
  Machine& m = TheMachine();
  BYTE* dcd = nullptr;
  DWORD length = 0;
  ConvertDevmodeToDcd(&m.settings, kDcdAll, &dcd, &length, m.handle, 0);
  // A private copy of the exported bytes lets the global block go before the timing starts.
  std::vector<BYTE> bytes(dcd, dcd + length);
  HGLOBAL block = GlobalHandle(dcd);
  GlobalUnlock(block);
  GlobalFree(block);
  for (auto _ : state) {
    // Import writes into the settings it is given, so a round starts from a new copy of them and a
    // new global block of data. The clock is stopped meanwhile, which leaves just
    // ApplyDcdToDevmode in the measurement.
    state.PauseTiming();
    DriverDevmode dm = m.settings;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, length);
    auto* data = static_cast<BYTE*>(GlobalLock(copy));
    memcpy(data, bytes.data(), length);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ApplyDcdToDevmode(kPrinter, data, length, kDcdAll, &dm, m.handle, 1));
  }
}
BENCHMARK(BM_ImportDcd)->Unit(benchmark::kMicrosecond);

}  // namespace
