// Settings records of any size and version: converted by the interface library's
// DrvConvertDevMode as the spooler calls it (the library loaded from its driver record),
// merged into the printer's settings (GetPrinterDevmode, MergeDevmode), and stored as the
// printer's CurrentDevmode before its settings are read. The caller's record lies in a
// buffer exactly as large as its size fields say; the output room is exactly what the
// call is told. Every answer must be a valid record or a refusal.
#include "fuzz_support.h"

#include <common/devmode.h>
#include <standin/driver_interface.h>
#include <standin/system.h>
#include <ui/front/library_module.h>
#include <ui/settings/devmode/devmode_convert.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <win/printer_interface.h>
#include <win/spooler.h>

#include <memory>
#include <optional>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik XL 4500";
constexpr size_t kHeader = offsetof(DEVMODEW, dmFields);

std::optional<standin::spooler::DriverInterface>& Spooler() {
  static std::optional<standin::spooler::DriverInterface> spooler;
  return spooler;
}

void CheckDriverRecord(const DriverDevmode& dm, const char* what) {
  using zbfuzz::Check;
  Check(dm.pub.dmSize == kDevmodePublicSize && dm.pub.dmDriverExtra == kDevmodePrivateSize, what);
}

enum Mode : uint8_t { kConvert, kDefault, kMergeGiven, kMergeDirect, kStoredCurrent, kModes };

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  SetLibraryModule(HoldInterfaceLibrary());
  Spooler().emplace(kPrinter);
  Check(Spooler()->Loaded(), "the spooler cannot load the interface library");
}

std::vector<std::string> Seeds() {
  DriverDevmode full{};
  DWORD size = sizeof full;
  Check(Spooler()->ConvertDevMode(kPrinter, nullptr, &full.pub, &size, CDM_DRIVER_DEFAULT), "no default record");
  std::string record(reinterpret_cast<const char*>(&full), sizeof full);
  std::string older = record.substr(0, 212);
  reinterpret_cast<DEVMODEW*>(older.data())->dmSize = 212;
  reinterpret_cast<DEVMODEW*>(older.data())->dmDriverExtra = 0;
  std::string publicOnly = record.substr(0, kDevmodePublicSize);
  reinterpret_cast<DEVMODEW*>(publicOnly.data())->dmDriverExtra = 0;
  std::vector<std::string> seeds;
  for (uint8_t mode = 0; mode < kModes; ++mode)
    for (const std::string* in : {&record, &older, &publicOnly})
      seeds.push_back(SeedWriter()
                          .Put(mode)
                          .Put(WORD(kDevmodePublicSize))
                          .Put(WORD(kDevmodePrivateSize))
                          .Put(WORD(kDevmodeTotalSize))
                          .Append(*in)
                          .Done());
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  auto mode = Mode(input.Take<uint8_t>() % kModes);
  WORD outSize = input.Take<WORD>(), outExtra = input.Take<WORD>();
  DWORD room = input.Take<WORD>() % 4096;
  std::string_view given = input.Rest();
  std::vector<BYTE> in = CallerRecord(given);
  auto* inRecord = reinterpret_cast<const DEVMODEW*>(in.data());

  switch (mode) {
    case kConvert:
    case kDefault: {
      // Exactly the room the call is told of; the size fields set where they fit.
      auto out = std::make_unique<BYTE[]>(room ? room : 1);
      memset(out.get(), 0, room ? room : 1);
      if (room >= kHeader) {
        reinterpret_cast<DEVMODEW*>(out.get())->dmSize = outSize;
        reinterpret_cast<DEVMODEW*>(out.get())->dmDriverExtra = outExtra;
      }
      DWORD told = room;
      BOOL done = Spooler()->ConvertDevMode(kPrinter, mode == kConvert ? inRecord : nullptr,
                                            reinterpret_cast<DEVMODEW*>(out.get()), &told,
                                            mode == kConvert ? CDM_CONVERT : CDM_DRIVER_DEFAULT);
      if (done && mode == kDefault) {
        Check(told == kDevmodeTotalSize, "a default record of another size");
        CheckDriverRecord(*reinterpret_cast<DriverDevmode*>(out.get()), "a default record of another shape");
      }
      if (done && mode == kConvert) Check(told <= room, "a converted record larger than its room");
      break;
    }
    case kMergeGiven: {
      DriverDevmode out{};
      DWORD result = GetPrinterDevmode(Printer(kPrinter), &out, inRecord, DM_IN_BUFFER | DM_OUT_BUFFER);
      if (!(result & 0x8000)) CheckDriverRecord(out, "a merged record of another shape");
      break;
    }
    case kMergeDirect: {
      DriverDevmode base{};
      if (GetPrinterDevmode(Printer(kPrinter), &base, nullptr, DM_OUT_BUFFER) & 0x8000) break;
      DriverDevmode out = base;
      MergeDevmode(&out, inRecord, DevmodeCrcMatches, &base, nullptr, kPrinter, Printer(kPrinter));
      CheckDriverRecord(out, "a merged record of another shape");
      break;
    }
    case kStoredCurrent: {
      // The stored value is outside input too: whatever it holds, the settings read back
      // are a whole record.
      SetPrinterDataA(Printer(kPrinter), const_cast<LPSTR>("CurrentDevmode"), REG_BINARY, in.data(),
                      DWORD(given.empty() ? 0 : in.size()));
      DriverDevmode out{};
      DWORD result = GetPrinterDevmode(Printer(kPrinter), &out, nullptr, DM_OUT_BUFFER);
      if (!(result & 0x8000)) CheckDriverRecord(out, "the printer's settings of another shape");
      break;
    }
    default:
      break;
  }
  return 0;
}
