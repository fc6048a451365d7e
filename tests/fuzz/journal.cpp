// The EMF journal the family's print processor reads: the input's first byte picks the
// printer (each with the print processor and its own output language, PCL5 or PCL XL, as
// its current settings), the rest is the data of a job that ends on it, which the
// spooler hands to the processor. The processor checks the journal whole and plays a good
// one through the printer's driver to a printer that keeps nothing. The seeds are
// journals the driver writes of the main job's pages, for a printer language and in the
// journal language of its own. A malformed journal fails its job and leaves no printer
// job; a crash, overrun or leak is a fault.
#include "fuzz_support.h"

#include <common/devmode.h>
#include <common/journal_format.h>
#include <platform/host/test_document.h>
#include <standin/engine.h>
#include <standin/gdi.h>
#include <standin/settings_record.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/gdi.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDriver = "Zembrik Laser";
constexpr const char* kProcessor = "ZBQRN4PP";
constexpr const char* kProcessorFile = "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86\\ZBQRN4PP.DLL";
// The languages the journal plays back to, one printer each. The pixel languages are left
// out: under the sanitizers a page of pixels takes seconds, growing with the square of
// the resolution the journal names (up to 4,800 dpi), while the processor reads and plays
// a journal alike for every language.
constexpr BYTE kLanguages[] = {kLanguagePcl5, kLanguagePclXl};
constexpr int kPrinters = int(std::size(kLanguages));

std::string PrinterName(int i) { return "Office " + std::to_string(i); }

std::vector<BYTE> Settings(int printer, BYTE language, BYTE renderSelect) {
  standin::SettingsRecordOptions options;
  options.driverName = kDriver;
  options.printerName = PrinterName(printer);
  options.language = language;
  std::vector<BYTE> record = standin::MakeSettingsRecord(options);
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  dm->priv.pdRenderSelect = renderSelect;
  StampDevmodeCrc(dm);
  return record;
}

using Draw = bool (*)(HDC);

// A page with printer data passed through and a copy count set.
bool EscapesPage(HDC dc) {
  const char data[] = "\x09\0\x1B*r0F@PJL";
  const char copies[] = "\x02\0";
  return ExtEscape(dc, PASSTHROUGH, sizeof data - 1, data, 0, nullptr) > 0 &&
         ExtEscape(dc, SETCOPYCOUNT, sizeof copies - 1, copies, 0, nullptr) > 0 && standin::DrawVectorPage(dc);
}

// The journal of a document of `pages` the driver writes for `language`, on printer 0
// while no print processor plays it.
std::string Journaled(BYTE language, std::initializer_list<Draw> pages) {
  std::string printer = PrinterName(0);
  std::vector<BYTE> record = Settings(0, language, 1);
  std::u16string name = standin::Utf8ToWide(printer);
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
  zbfuzz::Check(dc != nullptr, "a context for the seeds cannot be made");
  DOCINFOW info{sizeof(DOCINFOW), u"fuzz", nullptr, nullptr, 0};
  zbfuzz::Check(StartDocW(dc, &info) > 0, "a seed's document cannot start");
  DWORD job = standin::gdi::JobOf(dc);
  bool ok = true;
  for (Draw draw : pages) ok = ok && StartPage(dc) > 0 && draw(dc) && EndPage(dc) > 0;
  zbfuzz::Check(ok && EndDoc(dc) > 0, "a seed's document cannot be printed");
  std::vector<BYTE> data = standin::spooler::JobData(job);
  DeleteDC(dc);
  zbfuzz::RemoveJobs(printer);
  return std::string(data.begin(), data.end());
}

void UsePrintProcessor(bool on) {
  for (int i = 0; i < kPrinters; ++i) {
    auto printer = standin::spooler::FindPrinter(PrinterName(i));
    zbfuzz::Check(printer.has_value(), "a printer is missing");
    printer->printProcessor = on ? kProcessor : "WinPrint";
    zbfuzz::Check(standin::spooler::UpdatePrinter(*printer), "a printer cannot be changed");
  }
}

}  // namespace

namespace zbfuzz {

void SetUp() {
  Check(standin::spooler::InstallPrintProcessor(BinDir() + "/payload/ZBQRN4PP.DLL",
                                                {kProcessor, "Windows NT x86", kProcessorFile}),
        "the print processor cannot be added");
  // Held, so that its coverage counters stay mapped between jobs.
  Check(HoldModule(kProcessorFile) != nullptr, "the print processor cannot be loaded");
  for (int i = 0; i < kPrinters; ++i) {
    AddPrinter(PrinterName(i), kDriver);
    auto printer = standin::spooler::FindPrinter(PrinterName(i));
    printer->devmode = Settings(i, kLanguages[i], 0);
    Check(standin::spooler::UpdatePrinter(*printer), "a printer's settings cannot be stored");
  }
  // The user-mode graphics and the spooler load and free these as they go; held, their
  // coverage counters stay mapped.
  HoldInterfaceLibrary();
  Check(HoldModule(std::string(standin::kDriverFolder) + "\\ZBQRN4DD.DLL") != nullptr, "the driver cannot be loaded");
  UsePrintProcessor(true);
  standin::engine::UseNullPrinter(true);
}

std::vector<std::string> Seeds() {
  // The seeds are written with the printer keeping the data and no processor playing it.
  standin::engine::UseNullPrinter(false);
  UsePrintProcessor(false);
  // A printer language's journal is the same for each language: the printer's settings
  // decide what it plays back to.
  std::string small = Journaled(kLanguagePclXl, {standin::DrawVectorPage});
  std::vector<std::string> others = {
      Journaled(kLanguagePcl5, {standin::DrawTestPage, standin::DrawVectorPage}),
      Journaled(kLanguagePcl5, {standin::DrawTextPage, EscapesPage}),
      Journaled(kLanguagePcl5, {standin::DrawImagePage}),
      Journaled(kLanguageJournal, {standin::DrawTestPage, standin::DrawTextPage}),
  };
  UsePrintProcessor(true);
  standin::engine::UseNullPrinter(true);
  std::vector<std::string> seeds;
  for (int printer = 0; printer < kPrinters; ++printer) seeds.push_back(std::string(1, char(printer)) + small);
  for (size_t i = 0; i < others.size(); ++i) seeds.push_back(std::string(1, char(i % kPrinters)) + others[i]);
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  std::string printer = PrinterName(input.Take<BYTE>() % kPrinters);
  std::string_view journal = input.Rest();
  auto job = standin::spooler::StartJob(printer, "fuzz", "RAW");
  Check(job.has_value(), "a job cannot be started");
  Check(standin::spooler::AppendJob(job->id, journal.data(), journal.size()), "a job's data cannot be written");
  Check(standin::spooler::EndJob(job->id), "a job cannot be ended");
  bool played = standin::spooler::ProcessEndedJob(job->id);
  // A refused journal leaves its job alone: the data kept, no printer job beside it.
  std::vector<standin::spooler::Job> jobs = standin::spooler::ListJobs(printer);
  if (!played) {
    Check(jobs.size() == 1, "a refused journal left a printer job");
    Check(standin::spooler::JobData(job->id).size() == journal.size(), "a refused journal lost its data");
  }
  RemoveJobs(printer);
  return 0;
}
