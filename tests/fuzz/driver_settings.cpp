// What the graphics driver reads when a device is enabled and a page printed: the
// settings record an application hands DrvEnablePDEV (of any size and version, in a
// buffer exactly as large as its size fields say), and the printer data values the
// driver reads (font substitutions, the double-byte and additional font lists, the
// summary file's name, the output redirection, compression). The driver is loaded by the engine host;
// each input enables a device, enumerates and realizes its faces and prints one page to
// a printer that keeps nothing. A refusal is an answer; a crash, overrun or leak is not.
#include "fuzz_support.h"

#include <common/devmode.h>
#include <common/printer_data.h>
#include <standin/engine.h>
#include <standin/engine_host.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler_types.h>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik Laser";
const char* const kValues[] = {printer_data::kFontSubstitutes, printer_data::kDbcsPfm,
                               printer_data::kAdditionalFonts, printer_data::kFontSummaryFile, "OutputRedirect", "Compress"};

standin::EngineHost host;

std::vector<BYTE> Settings(BYTE language) {
  standin::SettingsRecordOptions options;
  options.driverName = kDriver;
  options.printerName = kPrinter;
  options.language = language;
  return standin::MakeSettingsRecord(options);
}

void UseDevice(const std::vector<BYTE>& settings) {
  standin::DeviceContext dc(host, kPrinter);
  if (!dc.Create(settings)) return;
  std::vector<standin::EnumeratedFace> faces = dc.EnumerateDeviceFaces();
  if (!faces.empty())
    if (FONTOBJ* font = dc.RealizeDeviceFace(faces.front().face, 40)) standin::engine::DeleteFont(font);
  if (dc.StartDoc(u"fuzz") && dc.StartPage()) dc.SendPage();
  dc.EndDoc();
  dc.Destroy();
}

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  Check(host.Load(std::string(standin::kDriverFolder) + "\\ZBQRN4DD.DLL"), "the driver cannot be loaded");
  standin::engine::UseNullPrinter(true);
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl, kLanguageRaster, kLanguageTiles}) {
    std::vector<BYTE> record = Settings(language);
    seeds.push_back(std::string(1, '\0') + std::string(record.begin(), record.end()));
    std::string older(record.begin(), record.begin() + 212);
    reinterpret_cast<DEVMODEW*>(older.data())->dmSize = 212;
    reinterpret_cast<DEVMODEW*>(older.data())->dmDriverExtra = 0;
    seeds.push_back(std::string(1, '\0') + older);
  }
  seeds.push_back(std::string(1, '\1') + std::string("A=B;C=D", 8));
  seeds.push_back(std::string(1, '\2') + std::string("ZBQRN4F0.DFM\0", 13));
  seeds.push_back(std::string(1, '\3') + std::string("Face One\0Face Two\0", 18));
  seeds.push_back(std::string(1, '\5') + std::string("\1\0\0\0", 4));
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  uint8_t which = input.Take<uint8_t>() % (1 + std::size(kValues));
  std::string_view rest = input.Rest();
  if (which == 0) {
    UseDevice(CallerRecord(rest));  // the application's record
  } else {
    const char* name = kValues[which - 1];
    standin::spooler::SetData(kPrinter, name, which >= 5 ? REG_DWORD : REG_BINARY, rest.data(), rest.size());
    UseDevice(Settings(kLanguagePcl5));
    standin::spooler::DeleteData(kPrinter, name);
  }
  return 0;
}
