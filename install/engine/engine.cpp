// The engine's run sequence: registry settings, the log header and summary, the command
// line and the exit codes.
#include "engine.h"

#include <climits>
#include <cstdlib>
#include <ctime>

#include "install/engine/commands/generic_info.h"
#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/registry.h"
#include "install/lib/text/tokenizer.h"

namespace {

// Drives one post-install run from the command line text to an exit code. Run reads the registry
// settings first, since they name the log file that later steps write to, then parses the switches
// into the printer name, port, silent flag and script. The printer's driver name and the script's
// model sections together lead to the install section, which the uninstall information and the
// network level are read from. A step that the rest depends on ends the run with its own exit code
// when it fails; the commands run last, over the state gathered in the engine's members.
constexpr const char* kSettingsRoot = "HKLM";
constexpr const char* kSettingsKey = "SOFTWARE\\Zembrik";

const char* YesNo(bool flag) { return flag ? "yes" : "no"; }

// The local time as the runtime's asctime writes it: "Wed Jan 02 02:03:55 1980".
CStdStr LocalTimeText() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  CStdStr text;
  // tm_year counts from 1900, so 80 prints as 1980; the modulo on the day and month keeps the
  // indexes inside the name tables.
  text.Format("%s %s %02d %02d:%02d:%02d %04d", kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12], local.tm_mday,
              local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
  return text;
}

}  // namespace

int32_t LeadingNumber(const CStdStr& text) {
  long long value = strtoll(text.c_str(), nullptr, 10);
  // Limits before narrowing: a plain cast would turn 4294967297 into 1, while here it becomes
  // INT32_MAX.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

ZemdrvinEngine::ZemdrvinEngine() : modelSections_(CStdStringList::kUnique) {}

ZemdrvinEngine::~ZemdrvinEngine() = default;

void ZemdrvinEngine::readSettings() {
  Registry registry;
  GetDebugLog().SetLogFile(registry.ReadString(kSettingsRoot, kSettingsKey, "ZemdrvinDebug"));
  // A flag is on only for a number above zero: "1" sets it, while "0", "-1" and "yes" (read as 0)
  // leave it off.
  updateMode_ = LeadingNumber(registry.ReadString(kSettingsRoot, kSettingsKey, "ZemdrvinUpdateAllPrinters")) > 0;
  customInstall_ = LeadingNumber(registry.ReadString(kSettingsRoot, kSettingsKey, "Running")) > 0;
}

void ZemdrvinEngine::logHeader(const CStdStr& commandLine) {
  GetDebugLog() << "---- Post install utility Flight Recorder ----" << std::endl;
  GetDebugLog() << LocalTimeText() << "\n" << std::endl;
  GetDebugLog() << "Command line: " << commandLine << std::endl;
}

bool ZemdrvinEngine::parseCommandLine(const CStdStr& commandLine) {
  PathObject scriptPath;
  Tokenizer tokens(commandLine.c_str(), ' ', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace);
  char pending = '\0';
  CStdStr token;
  // A two-state loop: with no switch pending a token is looked at as a switch, otherwise it is
  // taken as the pending switch's value, even if it starts with a dash.
  while (tokens.HasMoreTokens() && tokens.NextToken(token)) {
    if (token.empty()) continue;
    if (pending == '\0') {
      // Stray text outside a switch is ignored rather than refused.
      if (token.size() != 2 || token[0] != '-') continue;
      char letter = token[1] >= 'a' && token[1] <= 'z' ? char(token[1] - 'a' + 'A') : token[1];
      if (letter == 'S')
        silent_ = true;
      else
        pending = letter;
      continue;
    }
    switch (pending) {
      case 'I':
        scriptPath.SetFullPath(token);
        break;
      case 'N':
        printObjectName_ = token;
        break;
      case 'P':
        port_ = token;
        break;
      default:
        break;  // a value of a switch this program does not use
    }
    pending = '\0';
  }

  // Both checks run even when the first fails, so the log names a missing script and a missing
  // printer name in one run.
  bool ok = true;
  if (FileExists(scriptPath)) {
    script_ = std::make_unique<SectionFile>(scriptPath.GetFullPath());
  } else {
    GetDebugLog() << "parseCommandLine: could not load INF: " << scriptPath.GetFullPath() << std::endl;
    ok = false;
  }
  if (printObjectName_.empty()) {
    GetDebugLog() << "parseCommandLine: no printer name specified." << std::endl;
    ok = false;
  }
  return ok;
}

void ZemdrvinEngine::logSummary() {
  GetDebugLog() << "Driver name:       " << driverName_ << std::endl;
  GetDebugLog() << "Print Object Name: " << printObjectName_ << std::endl;
  GetDebugLog() << "Point and Print:   " << YesNo(pointAndPrint_) << std::endl;
  GetDebugLog() << "Install section:   " << installSection_ << std::endl;
  GetDebugLog() << "Update Mode:       " << YesNo(updateMode_) << std::endl;
  GetDebugLog() << "Custom install:    " << YesNo(customInstall_) << std::endl;
  GetDebugLog() << "Network level:\t\t" << networkLevel_ << std::endl;
}

int32_t ZemdrvinEngine::Run(const CStdStr& commandLine) {
  readSettings();
  logHeader(commandLine);
  if (!parseCommandLine(commandLine)) return kExitBadCommandLine;
  if (!getManufacturers()) return kExitNoManufacturer;
  if (!getPrinterInfo()) return kExitNoPrinter;
  // Needs the driver name from getPrinterInfo and the model sections from getManufacturers.
  installSection_ = findInstallSection(driverName_);
  if (installSection_.empty()) return kExitNoInstallSection;
  CStdStr netSupport;
  // Without the key the network level stays 0.
  if (getValue(installSection_, "ZB_DRV_NETSUPPORT", netSupport)) networkLevel_ = LeadingNumber(netSupport);
  readUninstallInfo();
  // Copies the driver name and port into the macro map, so it has to follow the steps that set
  // them.
  getStrings();
  logSummary();
  runCommands();
  // Reports that the commands were run; runCommands answers nothing, so a command's failure does
  // not show in the exit code.
  return kExitDone;
}
