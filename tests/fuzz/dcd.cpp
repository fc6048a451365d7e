// Driver-configuration data applied to a printer: a DCD forced into the printer by an
// outside tool (Cfi2DrvForceDCDIntoPrtObj, through the loaded library), and the same
// bytes stored as the printer's DefDrvCfgData, applied when its settings are rebuilt.
// Each input starts from a fresh printer; after it, the printer's settings must still be
// a whole record.
#include "fuzz_support.h"

#include <common/dcd_records.h>
#include <common/printer_data.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/printer_interface.h>
#include <win/spooler.h>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik XL 4500";

using ConvertPrtIntoDcd = DWORD(WINAPI*)(DcdPrinterRecord*);
using ForceDcd = DWORD(WINAPI*)(const DcdForceRecord*);
using ConvertDevMode = BOOL(WINAPI*)(LPCWSTR, const DEVMODEW*, DEVMODEW*, LPDWORD, DWORD);

HMODULE library;

DriverDevmode CurrentSettings() {
  DriverDevmode settings{};
  DWORD size = sizeof settings;
  bool read = zbfuzz::Export<ConvertDevMode>(library, "DrvConvertDevMode")(u"Office", nullptr, &settings.pub, &size, CDM_DRIVER_DEFAULT);
  zbfuzz::Check(read && settings.pub.dmSize == kDevmodePublicSize && settings.pub.dmDriverExtra == kDevmodePrivateSize,
                "the printer's settings are no longer a whole record");
  return settings;
}

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  library = HoldInterfaceLibrary();
}

std::vector<std::string> Seeds() {
  // The printer's own DCD, with every context and with the document settings only.
  std::vector<std::string> seeds;
  DriverDevmode settings = CurrentSettings();
  settings.pub.dmCopies = 3;
  for (DWORD contexts : {0xFFFFFFFFu, 1u, 2u, 4u}) {
    DcdPrinterRecord record{};
    record.size = sizeof record;
    record.level = 1;
    record.devmode = &settings;
    record.devmodeSize = sizeof settings;
    record.contexts = contexts;
    strcpy(record.printerName, kPrinter);
    if (zbfuzz::Export<ConvertPrtIntoDcd>(library, "ConvertPrtIntoDCD")(&record) == 0 && record.dcd) {
      seeds.push_back(SeedWriter()
                          .Put(uint8_t(0))
                          .Put(contexts)
                          .Append({reinterpret_cast<const char*>(record.dcd), record.dcdLength})
                          .Done());
      FreeHandedOut(record.dcd);
    }
  }
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  uint8_t how = input.Take<uint8_t>();
  DWORD contexts = input.Take<DWORD>();
  std::string dcd(input.Rest());
  ResetPrinter(kPrinter, kDriver);
  if (how & 1) {
    // Stored as the printer's configuration, applied when its settings are rebuilt.
    standin::spooler::SetData(kPrinter, printer_data::kDefDrvCfgData, REG_BINARY, dcd.data(), dcd.size());
    CurrentSettings();
  } else {
    DcdForceRecord record{};
    record.printerName = kPrinter;
    record.driverName = kDriver;
    record.contexts = contexts;
    record.modelName = "";
    for (int i = 0; i < 3; ++i) record.descriptor[i] = kDcdDescriptorBits[i];
    record.dcd = reinterpret_cast<const BYTE*>(dcd.data());
    record.dcdLength = DWORD(dcd.size());
    DWORD result = zbfuzz::Export<ForceDcd>(library, "Cfi2DrvForceDCDIntoPrtObj")(&record);
    Check(result == kDcdForceStored || result == kDcdForceNothingApplied || result == kDcdForceBadArgument ||
              (result == kDcdForceNoPrinter && dcd.empty()),
          "an unexpected answer of the forced DCD");
    CurrentSettings();
  }
  return 0;
}
