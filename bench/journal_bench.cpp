// The EMF journal: the driver's records per second writing the test page (paths, images,
// text) through a printer device context, the journal's bytes per page beside the PCL XL
// job of the same page, and the throughput of the two image-bit encoders.
#include <benchmark/benchmark.h>

#include "bench/driver_printer_machine.h"

#include <common/devmode.h>
#include <driver/journal/journal.h>
#include <platform/host/test_document.h>
#include <standin/database.h>
#include <standin/engine.h>
#include <standin/gdi.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <unistd.h>
#include <win/gdi.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Serves as the name of both the driver and the printer in the setup, and Open must pass the same
// name to reach it.
constexpr char kPrinter[] = "Zembrik Laser";

struct Machine {
  Machine() {
    root = BenchRoot("journal-");
    SetUpDriverPrinterMachine(root, kPrinter);
  }
  // The modules are released and the database closed before the folder that holds their files is
  // deleted.
  ~Machine() {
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

std::vector<BYTE> Record(BYTE language, bool journal) {
  standin::SettingsRecordOptions options;
  options.language = language;
  std::vector<BYTE> record = standin::MakeSettingsRecord(options);
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  dm->priv.pdRenderSelect = journal ? 1 : 0;
  // Has to follow the last change to the record, because a checksum stamped earlier would no
  // longer match it.
  StampDevmodeCrc(dm);
  return record;
}

// Returns with the document already started, so the caller owes it EndDoc and then DeleteDC.
HDC Open(const std::vector<BYTE>& record) {
  std::u16string name = standin::Utf8ToWide(kPrinter);
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
  DOCINFOW info{sizeof(DOCINFOW), u"Benchmark", nullptr, nullptr, 0};
  StartDocW(dc, &info);
  return dc;
}

// The bytes of a one-page document of the test page, and for a journal the drawing
// records of its page (from the page table that ends it).
size_t OnePage(BYTE language, bool journal, DWORD* records) {
  HDC dc = Open(Record(language, journal));
  // The job is looked up while the context exists; its data is read further down, once EndDoc has
  // completed it.
  DWORD job = standin::gdi::JobOf(dc);
  StartPage(dc);
  standin::DrawTestPage(dc);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  std::vector<BYTE> data = standin::spooler::JobData(job);
  // Jobs too short to hold the fields read here are passed over, and the caller's count then keeps
  // its value. The PCL XL call passes null because its output has no such table.
  if (records && data.size() >= 16 + 36) {
    DWORD tableSize;
    // The last four bytes give the size of the table, which leads back to its start, and the count
    // lies 12 + 28 = 40 bytes into it. In a 10,000-byte job with a 56-byte table, the table starts
    // at 9,944 and the count is at 9,984.
    memcpy(&tableSize, data.data() + data.size() - 4, 4);
    memcpy(records, data.data() + data.size() - tableSize + 12 + 28, 4);
  }
  return data.size();
}

void BM_JournalRecordsPerSecond(benchmark::State& state) {
  TheMachine();
  DWORD records = 0;
  // Both sample pages are printed before the null printer is switched on, since their sizes are
  // read from the stored job data.
  size_t journalBytes = OnePage(kLanguagePcl5, true, &records);
  size_t xlBytes = OnePage(kLanguagePclXl, false, nullptr);
  standin::engine::UseNullPrinter(true);
  // One document stays open for the whole loop, so a round is the cost of a page without that of
  // creating the context or starting the document.
  HDC dc = Open(Record(kLanguagePcl5, true));
  for (auto _ : state) {
    StartPage(dc);
    standin::DrawTestPage(dc);
    EndPage(dc);
  }
  EndDoc(dc);
  DeleteDC(dc);
  // Switched back after EndDoc, so the closing output of the long document is dropped as well.
  standin::engine::UseNullPrinter(false);
  // The count from the one-page sample stands for every page, as all rounds draw the same one.
  state.SetItemsProcessed(int64_t(state.iterations()) * records);
  state.counters["records/page"] = records;
  state.counters["journal bytes/page"] = double(journalBytes);
  state.counters["PCL XL bytes/page"] = double(xlBytes);
}
BENCHMARK(BM_JournalRecordsPerSecond)->Unit(benchmark::kMillisecond);

// A picture-like 24-bit image: white margins, runs of one colour, and noise.
std::vector<BYTE> Image(ULONG width, ULONG rows, ULONG rowBytes) {
  std::vector<BYTE> bits(size_t(rowBytes) * rows, 0);
  // A fixed seed gives the same noise in every run, which keeps the ratios comparable.
  std::mt19937 random(7);
  for (ULONG y = 0; y < rows; ++y)
    for (ULONG x = 0; x < width; ++x) {
      BYTE* p = bits.data() + size_t(y) * rowBytes + 3 * x;
      // At 1,024 pixels, 0 to 255 are white, 256 to 511 have one colour that changes from row to
      // row, and 512 to 1,023 are noise that hardly forms runs.
      if (x < width / 4) {
        p[0] = p[1] = p[2] = 0xFF;
      } else if (x < width / 2) {
        p[0] = BYTE(y), p[1] = 0x40, p[2] = 0x80;
      } else {
        p[0] = BYTE(random()), p[1] = BYTE(random()), p[2] = BYTE(random());
      }
    }
  return bits;
}

void BM_EncodeRgbRuns(benchmark::State& state) {
  // Rounds the row up to a multiple of four bytes: 1,024 pixels take 3,072 as they are, while
  // 1,023 would take 3,069 and be padded to 3,072.
  ULONG width = 1024, rows = 256, rowBytes = (3 * width + 3) & ~3u;
  std::vector<BYTE> bits = Image(width, rows, rowBytes), out(bits.size() + 10);
  ULONG n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = EncodeRgbRuns(bits.data(), rowBytes, width, rows, out.data()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bits.size()));
  // The encoded size over the raw size, so smaller is better. A result of 0 is reported as 1.0,
  // the bits at their full size.
  state.counters["ratio"] = n ? double(n) / double(bits.size()) : 1.0;
}
BENCHMARK(BM_EncodeRgbRuns);

void BM_EncodeByteRuns(benchmark::State& state) {
  ULONG width = 2048, rows = 512, rowBytes = (width + 3) & ~3u;
  std::vector<BYTE> bits(size_t(rowBytes) * rows);
  std::mt19937 random(11);
  // The left half of a row is one long run of 0xFF; the right half is random but limited to 16
  // values, so short repeats do turn up.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = (i % rowBytes) < width / 2 ? 0xFF : BYTE(random() & 0x0F);
  std::vector<BYTE> out(bits.size() + 10);
  ULONG n = 0;
  // This encoder gets the image as one stretch of bytes, without width or row size, so a run is
  // not bound to a row.
  for (auto _ : state) benchmark::DoNotOptimize(n = EncodeByteRuns(bits.data(), ULONG(bits.size()), out.data()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bits.size()));
  state.counters["ratio"] = n ? double(n) / double(bits.size()) : 1.0;
}
BENCHMARK(BM_EncodeByteRuns);

}  // namespace
