// The command list: the installed drivers and the printers of the machine read from the
// spooler, the commands built over them in the fixed order, and each command run once,
// whatever the others answer. The list is built whole before the first command runs, so
// the selection reflects the machine as it was.
#include <win/kernel.h>
#include <win/spooler.h>

#include <cstring>

#include "engine.h"
#include "install/engine/commands/driver_commands.h"
#include "install/engine/commands/file_commands.h"
#include "install/engine/commands/generic_info.h"
#include "install/engine/commands/registry_commands.h"
#include "install/engine/commands/shortcut_uninstall_commands.h"
#include "install/lib/debug_log.h"
#include "install/lib/os_info.h"
#include "install/lib/runtime.h"

// Turns the spooler's records of installed drivers and printers into command objects and then runs
// these in the order they were added. The commands hold raw pointers into the tables filled here,
// so a table must not be read again or resized while a command may still run. Drivers have to be
// read before printers, because each selected printer looks up its driver record in the driver
// table. Level-6 records are passed around as DRIVER_INFO_3A pointers, which works only while both
// layouts agree up to the last level-3 field, the one checked here.
static_assert(offsetof(DRIVER_INFO_6A, pDefaultDataType) == offsetof(DRIVER_INFO_3A, pDefaultDataType),
              "a level-6 record begins with the level-3 fields");

namespace {

const char* TextOf(const char* text) { return text ? text : ""; }

// A spooler enumeration: the size, then the records into a table of that size. False,
// with the system's error code as last error, when the reading call fails.
template <class Call>
bool Enumerate(std::vector<uint64_t>& table, int32_t& count, Call call) {
  // The first call has no buffer and is expected to fail; only the size it leaves in `needed`
  // matters, so its result is ignored.
  DWORD needed = 0, returned = 0;
  call(nullptr, 0, &needed, &returned);
  // Rounded up to whole 8-byte units, which keeps the records aligned for their pointers: 20 bytes
  // needed give (20 + 7) / 8 = 3 units, or 24 bytes.
  table.assign((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  count = 0;
  if (!call(reinterpret_cast<LPBYTE>(table.data()), needed, &needed, &returned)) {
    table.clear();
    return false;
  }
  count = int32_t(returned);
  return true;
}

}  // namespace

// Driver version 3 belongs to Windows 2000 and later, version 2 to NT 4. The 9x family accepts any
// version, and a system that fits none of the tests accepts no driver.
bool IsDriverForThisOS(DWORD version) {
  OSInfo os;
  if (os.Is9x()) return true;
  if (os.IsWin2000OrLater()) return version == 3;
  if (os.GetVersionCode() == OSInfo::kWinNT4) return version == 2;
  return false;
}

// The same string selects the drivers to enumerate and the environment a print processor is added
// to, so both work on the same set.
CStdStr GetDriverEnvironment() { return OSInfo().Is9x() ? "Windows 4.0" : "Windows NT x86"; }

bool ZemdrvinEngine::appliesToContext(int32_t mask) const { return AppliesToContext(mask, pointAndPrint_); }

bool ZemdrvinEngine::SetupMultipleDrivers(CommandList& list) {
  int32_t level = OSInfo().IsWin2000OrLater() ? 6 : 3;
  Table& table = level == 6 ? level6Drivers_ : level3Drivers_;
  CStdStr environment = GetDriverEnvironment();
  bool read = Enumerate(table, installedDriverCount_, [&](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
    return EnumPrinterDriversA(nullptr, environment.data(), DWORD(level), buffer, size, needed, count) != FALSE;
  });
  if (!read) {
    GetDebugLog() << "SetupMultipleDrivers: EnumPrinterDrivers failed with code " << GetLastError() << std::endl;
    return false;
  }
  auto* bytes = reinterpret_cast<BYTE*>(table.data());
  // The step between records depends on the level. Indexing level-6 records as a DRIVER_INFO_3A
  // array would miss the second record, as the longer records lie further apart.
  size_t recordSize = level == 6 ? sizeof(DRIVER_INFO_6A) : sizeof(DRIVER_INFO_3A);
  for (int32_t i = 0; i < installedDriverCount_; ++i) {
    auto* driver = reinterpret_cast<DRIVER_INFO_3A*>(bytes + size_t(i) * recordSize);
    const char* name = TextOf(driver->pName);
    GetDebugLog() << " Driver found: " << name << std::endl;
    if (!IsDriverForThisOS(driver->cVersion)) {
      GetDebugLog() << "\tSkipping: this driver is not for this OS version" << std::endl;
      continue;
    }
    if (level == 6 && !*TextOf(driver->pHelpFile))
      GetDebugLog() << " WARNING!! Missing RegKey: HelpFile is empty for: " << name << std::endl;
    list.push_back(std::make_unique<UpdateDepFilesInfo>(this, driver, level));
    // Every driver for this system gets the dependent-file check above, but outside update mode
    // only the driver of exactly this name has its registry entries deleted and added again.
    if (!updateMode_ && strcmp(name, driverName_.c_str()) != 0) continue;
    list.push_back(std::make_unique<DeleteRegInfo>(this, name));
    list.push_back(std::make_unique<AddRegInfo>(this, name));
  }
  return true;
}

bool ZemdrvinEngine::setupPrinters(CommandList& list) {
  // A failed enumeration leaves the count at 0, so the loop adds nothing and the method still
  // answers true.
  Enumerate(printerTable_, printerCount_, [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
    return EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer, size, needed, count) !=
           FALSE;
  });
  bool nineX = OSInfo().Is9x();
  auto* printers = reinterpret_cast<PRINTER_INFO_2A*>(printerTable_.data());
  for (int32_t i = 0; i < printerCount_; ++i) {
    PRINTER_INFO_2A* printer = &printers[i];
    if (!updateMode_) {
      bool selected = nineX ? strcmp(TextOf(printer->pDriverName), driverName_.c_str()) == 0
                            : strcmp(TextOf(printer->pPrinterName), printObjectName_.c_str()) == 0;
      if (!selected) continue;
    }
    int32_t level = 0;
    // Null when the printer's driver is not among the enumerated ones; MonitorInfo accepts that
    // and refuses its lines later.
    DRIVER_INFO_3A* driver = findInstalledDriver(TextOf(printer->pDriverName), level);
    list.push_back(std::make_unique<PrtDrvDataInfo>(this, printer));
    list.push_back(std::make_unique<MonitorInfo>(this, driver, level, printer));
    if (!isPointAndPrint(*printer)) list.push_back(std::make_unique<ProcessorInfo>(this, printer));
  }
  return true;
}

DRIVER_INFO_3A* ZemdrvinEngine::findInstalledDriver(const CStdStr& name, int32_t& level) {
  level = OSInfo().IsWin2000OrLater() ? 6 : 3;
  Table& table = level == 6 ? level6Drivers_ : level3Drivers_;
  size_t recordSize = level == 6 ? sizeof(DRIVER_INFO_6A) : sizeof(DRIVER_INFO_3A);
  auto* bytes = reinterpret_cast<BYTE*>(table.data());
  // The table holds records only when it was read at this level.
  int32_t count = table.empty() ? 0 : installedDriverCount_;
  for (int32_t i = 0; i < count; ++i) {
    auto* driver = reinterpret_cast<DRIVER_INFO_3A*>(bytes + size_t(i) * recordSize);
    if (name.CompareNoCase(TextOf(driver->pName)) == 0) return driver;
  }
  return nullptr;
}

// Files are unpacked and installed before the driver commands, which look for them on disk when
// they register a driver.
void ZemdrvinEngine::runCommands() {
  commands_.push_back(std::make_unique<UnzipFileInfo>(this));
  commands_.push_back(std::make_unique<RunExeInfo>(this, 0));
  commands_.push_back(std::make_unique<InstFileInfo>(this));
  SetupMultipleDrivers(commands_);
  setupPrinters(commands_);
  commands_.push_back(std::make_unique<UpdateIniInfo>(this));
  commands_.push_back(std::make_unique<StartMenuInfo>(this));
  commands_.push_back(std::make_unique<RunExeInfo>(this, 1));
  commands_.push_back(std::make_unique<DeleteFileInfo>(this));
  commands_.push_back(std::make_unique<UninstallInfo>(this));
  for (const auto& command : commands_) command->Process();
}
