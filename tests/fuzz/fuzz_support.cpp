/*
 * Gives each fuzz process a machine of its own under a private root folder, and the helpers with
 * which the targets install printers, load modules and handle files there. LLVMFuzzerInitialize
 * sets the root before anything else, because the helpers map Windows paths into it, then runs the
 * target's SetUp. After that it either returns to the fuzzer or, when ZB_FUZZ_SEEDS names a
 * folder, writes the target's seeds and exits. Loaded modules and printer handles are kept from
 * one input to the next.
 */
#include "fuzz_support.h"

#include <standin/database.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/kernel.h>
#include <win/gdi_types.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zbfuzz {

namespace {

std::string& Root() {
  static std::string root;
  return root;
}

// Closed when the run ends, after static objects made after the set-up are gone.
std::map<std::string, HANDLE>& OpenPrinters() {
  // Allocated and never deleted: the map is first built after RemoveRoot is registered, so as a
  // plain static it would be destroyed before RemoveRoot walks it.
  static auto* open = new std::map<std::string, HANDLE>;
  return *open;
}

void RemoveRoot() {
  for (auto& [name, printer] : OpenPrinters()) ClosePrinter(printer);
  OpenPrinters().clear();
  if (!Root().empty()) {
    // The database is closed before its folder is deleted, and the printers before the database.
    standin::CloseDatabase();
    std::error_code ignored;
    fs::remove_all(Root(), ignored);
  }
}

void WriteSeeds(const std::string& folder) {
  fs::create_directories(folder);
  int n = 0;
  for (const std::string& seed : Seeds()) {
    char name[32];
    snprintf(name, sizeof name, "seed-%03d", n++);
    std::ofstream(fs::path(folder) / name, std::ios::binary) << seed;
  }
}

}  // namespace

std::string BinDir() {
  const char* env = std::getenv("ZB_BIN_DIR");
  // An unset or empty variable falls back to the folder compiled in as the macro.
  return env && *env ? env : ZB_BIN_DIR;
}

std::string InstallDriverFile(const std::string& fileName) {
  std::string target = std::string(standin::kDriverFolder) + "\\" + fileName;
  // Throws if the built file is missing, so a bad folder stops the set-up.
  fs::copy_file(BinDir() + "/" + fileName, standin::MapPath(std::string_view(target)),
                fs::copy_options::overwrite_existing);
  return target;
}

void AddPrinter(const std::string& printerName, const std::string& driverName) {
  std::string folder = standin::kDriverFolder;
  standin::spooler::Driver driver;
  driver.name = driverName;
  driver.driverPath = InstallDriverFile("ZBQRN4DD.DLL");
  InstallDriverFile("ZBQRN4F0.DFM");
  InstallDriverFile("ZBQRN4D$.INI");
  driver.configFile = InstallDriverFile("ZBQRN4DA.DLL");
  driver.dataFile = folder + "\\ZBQRN4DA.DLL";
  driver.helpFile = folder + "\\ZBQRN4DA.HLP";
  driver.dependentFiles = {folder + "\\ZBQRN4DU.DLL", folder + "\\ZBQRN4D$.INI"};
  standin::spooler::AddDriver(driver);
  standin::spooler::Printer printer;
  printer.name = printerName;
  printer.driver = driverName;
  printer.port = "LPT1:";
  Check(standin::spooler::AddPrinter(printer), "the printer cannot be added");
}

HMODULE HoldModule(const std::string& windowsPath) {
  static std::map<std::string, HMODULE> held;
  // A reference into the map, so the load below fills the entry; a failed load leaves null and is
  // tried again at the next call.
  HMODULE& module = held[windowsPath];
  if (!module) module = LoadLibraryA(windowsPath.c_str());
  return module;
}

HMODULE HoldInterfaceLibrary() {
  HMODULE library = HoldModule(std::string(standin::kDriverFolder) + "\\ZBQRN4DA.DLL");
  Check(library != nullptr, "the interface library cannot be loaded");
  return library;
}

std::vector<BYTE> CallerRecord(std::string_view bytes) {
  std::vector<BYTE> record(bytes.begin(), bytes.end());
  if (record.size() < offsetof(DEVMODEW, dmFields)) record.resize(offsetof(DEVMODEW, dmFields));
  auto* dm = reinterpret_cast<const DEVMODEW*>(record.data());
  // Taken before the resize, which can move the bytes and leave dm dangling. A 100-byte input
  // declaring 212 + 1000 grows to 1212 with zeros; one longer than declared keeps its length.
  size_t declared = size_t(dm->dmSize) + dm->dmDriverExtra;
  if (record.size() < declared) record.resize(declared);
  return record;
}

void WriteMachineFile(const std::string& windowsPath, std::string_view bytes) {
  std::ofstream(standin::MapPath(std::string_view(windowsPath)), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that can't be opened reads as an empty string.
std::string ReadMachineFile(const std::string& windowsPath) {
  std::ifstream in(standin::MapPath(std::string_view(windowsPath)), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void RemoveMachineFile(const std::string& windowsPath) {
  std::error_code ignored;
  fs::remove(standin::MapPath(std::string_view(windowsPath)), ignored);
}

HANDLE Printer(const std::string& printerName) {
  // The handle stays in the map until RemoveRoot closes it, so callers must not close it.
  HANDLE& printer = OpenPrinters()[printerName];
  if (!printer) {
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    Check(OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults), "the printer cannot be opened");
  }
  return printer;
}

void ResetPrinter(const std::string& printerName, const std::string& driverName) {
  standin::spooler::DeletePrinter(printerName);
  standin::spooler::Printer printer;
  printer.name = printerName;
  printer.driver = driverName;
  printer.port = "LPT1:";
  Check(standin::spooler::AddPrinter(printer), "the printer cannot be added again");
}

void RemoveJobs(const std::string& printerName) {
  for (const standin::spooler::Job& job : standin::spooler::ListJobs(printerName)) standin::spooler::DeleteJob(job.id);
}

void FreeHandedOut(const void* lockedBlock) {
  if (!lockedBlock) return;
  // The handle is looked up while the block is still locked, since the caller has only the
  // address.
  HGLOBAL block = GlobalHandle(lockedBlock);
  Check(block != nullptr, "a handed-out list is not a global block");
  GlobalUnlock(block);
  // GlobalFree returns null on success.
  Check(GlobalFree(block) == nullptr, "a handed-out list cannot be freed");
}

void Fail(const char* what) {
  fprintf(stderr, "fuzz target: %s\n", what);
  abort();
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A memory-backed folder where there is one: each input writes the machine database.
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  zbfuzz::Root() = (base / ("zbqrn4-fuzz-" + std::to_string(getpid()))).string();
  // Clears what an aborted process with the same id left, as abort skips exit handlers.
  fs::remove_all(zbfuzz::Root());
  if (!standin::UseSystemRoot(zbfuzz::Root())) {
    fprintf(stderr, "fuzz target: %s\n", standin::DatabaseError().c_str());
    exit(2);
  }
  // Registered once Root() has built its string, so it runs before that string is destroyed.
  atexit(zbfuzz::RemoveRoot);
  zbfuzz::SetUp();
  if (const char* folder = std::getenv("ZB_FUZZ_SEEDS"); folder && *folder) {
    // Comes after SetUp because a target's Seeds may call the modules loaded there.
    zbfuzz::WriteSeeds(folder);
    exit(0);
  }
  return 0;
}
