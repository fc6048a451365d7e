// Fixture of the engine bridge's tests: the sheet fixture's printer with the property-sheet
// engine's stand-in ZBQRN4UI beside the interface library, a small tree file of the test's
// own beside the driver's data file (ZBQRN4DA.DLL, whose models the graphics driver reads), and the engine's journal and exports
// at hand while a sheet is open.
#pragma once

#include "../sheet_fixture.h"

#include <standin/spooler_store.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zbtest {

class EngineFixture : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    InstallDriverFile("ZBQRN4UI.DLL");
    WriteMachineFile(DriverFile("ZBQRN4DA.RES"), "");
    WriteMachineFile(DriverFile("ZBQRN4UI.JS"), "");
    std::filesystem::remove(standin::MapPath(std::string_view(kJournal)));
  }
  void TearDown() override {
    EXPECT_EQ(GetModuleHandleA("ZBQRN4UI.DLL"), nullptr);
    SheetFixture::TearDown();
  }

  static std::string DriverFile(const std::string& name) { return std::string(standin::kDriverFolder) + "\\" + name; }

  void WriteMachineFile(const std::string& windowsPath, const std::string& text) {
    std::ofstream(standin::MapPath(std::string_view(windowsPath)), std::ios::binary) << text;
  }
  void WriteTree(const std::string& text, const std::string& name = "ZBQRN4DA.XML") {
    WriteMachineFile(DriverFile(name), text);
  }

  // The driver of "Office" with another data file (ZBQRN4DA.DLL is its own).
  void SetDataFile(const std::string& name) {
    standin::spooler::Driver driver;
    driver.name = "Zembrik XL 4500";
    driver.driverPath = DriverFile("ZBQRN4DD.DLL");
    driver.configFile = DriverFile("ZBQRN4DA.DLL");
    driver.dataFile = name.empty() ? std::string() : DriverFile(name);
    driver.helpFile = DriverFile("ZBQRN4DA.HLP");
    driver.dependentFiles = {DriverFile("ZBQRN4DU.DLL"), DriverFile("ZBQRN4D$.INI")};
    ASSERT_TRUE(standin::spooler::AddDriver(driver));
  }

  std::vector<std::string> Journal() {
    std::ifstream in(standin::MapPath(std::string_view(kJournal)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int JournalCount(const std::string& line) {
    int n = 0;
    for (const std::string& l : Journal()) n += l == line;
    return n;
  }
  bool Journalled(const std::string& line) { return JournalCount(line) > 0; }

  template <class F>
  F EngineExport(const char* name) {
    HMODULE engine = GetModuleHandleA("ZBQRN4UI.DLL");
    return engine ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(engine, name))) : nullptr;
  }
  DWORD Run(const std::string& command) {
    auto run = EngineExport<DWORD(WINAPI*)(const char*)>("UiEngineRun");
    return run ? run(command.c_str()) : 0xDEADu;
  }
  DWORD Ask(DWORD code, DWORD operation, const char* path, bool foreign = false) {
    auto ask = EngineExport<DWORD(WINAPI*)(DWORD, DWORD, const char*, BOOL)>("UiEngineAsk");
    return ask ? ask(code, operation, path, foreign) : 0xDEADu;
  }
  std::string Listing() {
    auto listing = EngineExport<DWORD(WINAPI*)(char*, DWORD)>("UiEngineListing");
    if (!listing) return {};
    std::string text(listing(nullptr, 0) + 1, '\0');
    listing(text.data(), DWORD(text.size()));
    text.pop_back();
    return text;
  }
  // The listed value of `path` ("" when it is not listed).
  std::string ValueOf(const std::string& path) {
    std::istringstream lines(Listing());
    std::string prefix = path + " = ";
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return {};
  }
  std::vector<LONG> Counters() {
    std::vector<LONG> c(4, -1);
    auto counters = EngineExport<BOOL(WINAPI*)(LONG*)>("UiEngineCounters");
    if (counters) counters(c.data());
    return c;
  }

  static constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4ui.txt";
};

}  // namespace zbtest
