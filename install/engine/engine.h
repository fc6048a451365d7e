// The post-install engine: the one engine object of a run of ZBQRN4PI. ZemdrvinApp is
// its printer part (which printer, which driver, which port, and whether the printer is a
// connection to another machine); ZemdrvinEngine adds the program's settings, the
// install script with the sections that belong to the printer's driver, the strings
// and macros of the script, the machine's installed drivers and printers, the list of
// install commands, and the run sequence with its exit codes.
#pragma once

#include <win/spooler.h>
#include <win/spooler_types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "install/lib/files/path_object.h"
#include "install/lib/ini/section_file.h"
#include "install/lib/text/sorted_list.h"
#include "install/lib/text/std_str.h"

// Exit codes of the program.
enum ExitCode : int32_t {
  kExitDone = 0,             // the command list was built and run
  kExitBadCommandLine = 1,   // no existing script, or no printer named
  kExitNoPrinter = 2,        // the printer could not be opened or read
  kExitNoManufacturer = 3,   // the script has no Manufacturer section
  kExitNoInstallSection = 4  // no model section names the printer's driver
};

// Expansion flags of ZemdrvinEngine::DecodeMacros.
inline constexpr uint32_t kExpandDirectories = 1;  // $nn$ and %nn%
inline constexpr uint32_t kExpandNames = 2;        // %name%
inline constexpr uint32_t kExpandAll = 255;

class GenericInfo;

// The list of install commands, in the order they run.
using CommandList = std::vector<std::unique_ptr<GenericInfo>>;

// One queued uninstall-log operation: a file (type 1) or a registry value (type 3) that
// a command installed, for the uninstall-log library.
struct LogOp {
  int32_t type = 0;
  CStdStr section;  // "Uninstaller", or "Driver " + the driver name
  CStdStr item;     // a file's full path, or "root, \"key\", value name"
  bool passIdentifier = false;  // hand the uninstaller identifier along
};

class ZemdrvinApp {
 public:
  ZemdrvinApp() = default;
  ZemdrvinApp(const ZemdrvinApp&) = delete;
  ZemdrvinApp& operator=(const ZemdrvinApp&) = delete;

  // Reads the printer named by the print object name from the spooler: its own name for
  // it, its driver and whether it is a connection. On the 9x family the printer is not
  // opened; the name given is taken as the driver name.
  bool getPrinterInfo();
  // The printer lives on another machine: it has a server name that is not this
  // machine's own.
  static bool isPointAndPrint(const PRINTER_INFO_2A& printer);

  const CStdStr& getPrintObjectName() const { return printObjectName_; }
  const CStdStr& getDriverName() const { return driverName_; }
  const CStdStr& getPort() const { return port_; }
  bool isPointAndPrintConnection() const { return pointAndPrint_; }

 protected:
  ~ZemdrvinApp() = default;

  CStdStr printObjectName_;
  CStdStr driverName_;
  CStdStr port_;
  bool pointAndPrint_ = false;
};

class ZemdrvinEngine : public ZemdrvinApp {
 public:
  ZemdrvinEngine();
  ~ZemdrvinEngine();

  // The whole run: settings, log header, command line, script, printer, install
  // section, uninstall information, strings, summary, commands. Answers the exit code.
  int32_t Run(const CStdStr& commandLine);

  // The debug log's file and the update-mode and custom-install flags, from the
  // registry.
  void readSettings();
  // Fills the print object name, port, silent flag and script; false when no script
  // was loaded or no printer was named.
  bool parseCommandLine(const CStdStr& commandLine);

  // ---- the script and the printer's part of it ----

  // The model sections listed in Manufacturer; false when the script has none.
  bool getManufacturers();
  // The install section of a driver: the first field of its line in the first model
  // section that names it; empty when none does.
  CStdStr findInstallSection(const CStdStr& driver) const;
  // The install directory from the uninstall information of the install section.
  void readUninstallInfo();
  // "id, subfolder": the directory of the id with the subfolder appended.
  PathObject parseDirSpec(const CStdStr& text);
  bool getValue(const CStdStr& section, const CStdStr& key, CStdStr& value) const;
  const SectionFile::Section* findSection(const CStdStr& name) const;
  CStdStr getInstallSection() const { return installSection_; }

  // ---- strings and macros ----

  // The installation language and the macro map from the script's Strings sections.
  void getStrings();
  void loadStringsSection(const CStdStr& name);
  // The number in lower-case hexadecimal, at least four digits.
  static CStdStr hexCode(uint32_t n);
  // Expands %name%, %nn% and $nn$ in one pass; values are not expanded again.
  CStdStr DecodeMacros(const CStdStr& text, uint32_t flags);
  // The directory of a directory id; empty (with a log line) for an unknown id.
  PathObject LookupDir(int32_t id);
  CStdStr getLanguageCode() const { return languageCode_; }

  // ---- the command list over the machine's drivers and printers ----

  // Per installed driver of this processor environment an UpdateDepFilesInfo, and for
  // every driver in update mode (else the printer's own driver, letter case counting)
  // its DeleteRegInfo and AddRegInfo. False (logged) when the drivers cannot be read.
  bool SetupMultipleDrivers(CommandList& list);
  // Per selected printer (every one in update mode, else the printer of the run) its
  // PrtDrvDataInfo and MonitorInfo, and for one that is not a connection a
  // ProcessorInfo. True.
  bool setupPrinters(CommandList& list);
  // The first installed driver of that name (no case) and the level of the table
  // searched, also when none is found.
  DRIVER_INFO_3A* findInstalledDriver(const CStdStr& name, int32_t& level);
  bool appliesToContext(int32_t mask) const;
  int32_t getInstalledDriverCount() const { return installedDriverCount_; }
  const CommandList& getCommands() const { return commands_; }
  int32_t getPrinterCount() const { return printerCount_; }

  // ---- the uninstall-log queue ----

  void queueLogOp(int32_t type, const CStdStr& item, const CStdStr& section, bool passIdentifier);
  // Hands every queued operation and the driver's name to the uninstall-log library
  // ZEMLOG.DLL of the system folder, loaded only when something is queued. The queue is
  // kept.
  void FlushLogOps(const CStdStr& identifier);
  const std::vector<LogOp>& getLogOps() const { return logOps_; }

  // ---- state ----

  const SectionFile* getScript() const { return script_.get(); }
  int32_t getNetworkLevel() const { return networkLevel_; }
  bool isSilent() const { return silent_; }
  bool isCustomInstall() const { return customInstall_; }
  bool isUpdateMode() const { return updateMode_; }
  const PathObject& getInstallDirectory() const { return installDirectory_; }

 private:
  void logHeader(const CStdStr& commandLine);
  void logSummary();
  // Builds the command list and runs every command once, in order.
  void runCommands();
  using Table = std::vector<uint64_t>;  // spooler records and their strings, aligned for every record

  CStdStr languageCode_;
  std::unique_ptr<SectionFile> script_;
  int32_t networkLevel_ = 0;
  bool silent_ = false;
  bool customInstall_ = false;
  bool updateMode_ = false;
  PathObject installDirectory_;
  CStdStringList modelSections_;  // file order, duplicates kept
  CStdStr installSection_;
  std::map<CStdStr, CStdStr> macros_;  // names in lower case
  // The installed drivers, at level 6 on Windows 2000 and later, else at level 3 (one
  // table is filled), and the printers at level 2; the commands point into them.
  Table level3Drivers_;
  Table level6Drivers_;
  int32_t installedDriverCount_ = 0;
  Table printerTable_;
  int32_t printerCount_ = 0;
  CommandList commands_;
  std::vector<LogOp> logOps_;
};

// Whether a driver of this version belongs to the running system: any on the 9x family,
// version 3 on Windows 2000 and later, version 2 on NT 4.
bool IsDriverForThisOS(DWORD version);
// The processor environment of the spooler calls: "Windows 4.0" on the 9x family, else
// "Windows NT x86" (this family's drivers are x86 drivers, registered there also on a
// 64-bit system).
CStdStr GetDriverEnvironment();

// The leading decimal number of a text as the C runtime reads it (blanks, an optional
// sign, digits); 0 when it has none.
int32_t LeadingNumber(const CStdStr& text);
