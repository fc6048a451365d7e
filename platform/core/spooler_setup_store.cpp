// Print processors, port monitors, driver removal, the users' rights on printers and the
// document-properties journal in the machine database (standin/spooler_setup.h).
#include <standin/database.h>
#include <standin/machine_settings.h>
#include <standin/spooler_setup.h>
#include <standin/system.h>

#include <strings.h>

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace standin::spooler {
namespace {

// Keeps the spooler's setup side as rows of the machine database, with a few switches kept as
// machine settings. Both monitor functions seed the platform's monitors first, so a fresh machine
// already has them when it is listed or added to. Installing a print processor copies its file
// into the mapped folder and then goes through the same insert as a plain add. A printer's
// plain-user flag is a setting whose key is built in one place, so that writing and reading agree
// on it.
constexpr const char* kMonitorsSeeded = "spooler.monitors_seeded";
constexpr const char* kPlainUserPrefix = "spooler.plain_user.";
constexpr const char* kBuiltInProcessor = "WinPrint";

// The port monitors every machine of the platform has.
const Monitor kPlatformMonitors[] = {
    {"Local Port", "localspl.dll"},
    {"Standard TCP/IP Port", "tcpmon.dll"},
    {"USB Monitor", "usbmon.dll"},
};

// The setting is written after the inserts, so a run that stops halfway is repeated, and OR IGNORE
// lets the repeat pass over rows already there. Once it is set, a platform monitor that was
// changed or removed is not put back.
void SeedMonitors() {
  if (MachineSetting(kMonitorsSeeded)) return;
  for (const Monitor& m : kPlatformMonitors)
    Statement(Database(), "INSERT OR IGNORE INTO monitors(name, file) VALUES (?, ?)").Bind(1, m.name).Bind(2, m.file).Run();
  SetMachineSetting(kMonitorsSeeded, 1);
}

// Printer names match without regard to case, so the setting is kept under the folded name.
std::string PlainUserSetting(const std::string& printer) {
  // "Front Desk" becomes "spooler.plain_user.front desk".
  std::string key = kPlainUserPrefix;
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which bytes of non-ASCII names can be.
  for (char c : printer) key.push_back(char(tolower(static_cast<unsigned char>(c))));
  return key;
}

}  // namespace

// A plain INSERT, unlike the OR REPLACE in AddMonitor: a row that breaks a uniqueness rule of the
// table is refused, not overwritten.
bool AddPrintProcessor(const PrintProcessor& p) {
  return Statement(Database(), "INSERT INTO print_processors(name, environment, file) VALUES (?, ?, ?)")
      .Bind(1, p.name)
      .Bind(2, p.environment)
      .Bind(3, p.file)
      .Run();
}

bool InstallPrintProcessor(const std::string& hostFile, const PrintProcessor& p) {
  std::error_code error;
  fs::path target = MapPath(std::string_view(p.file));
  // The error is not looked at here, since a folder that could not be made makes the copy below
  // fail as well.
  fs::create_directories(target.parent_path(), error);
  // Copying comes before the insert, so a failed copy leaves no row that names a file which was
  // not installed.
  if (!fs::copy_file(hostFile, target, fs::copy_options::overwrite_existing, error)) return false;
  return AddPrintProcessor(p);
}

std::optional<PrintProcessor> FindPrintProcessor(const std::string& name, const std::string& environment) {
  // The built-in processor has no row and is answered in code, in whatever case it is asked for
  // and with an empty file name.
  if (strcasecmp(name.c_str(), kBuiltInProcessor) == 0)
    return PrintProcessor{kBuiltInProcessor, environment.empty() ? "Windows NT x86" : environment, ""};
  Statement q(Database(),
              "SELECT name, environment, file FROM print_processors WHERE name = ? AND (? = '' OR environment = ?)");
  // The environment is bound twice because the query names it twice: an empty one matches rows of
  // every environment, and the first row found is returned.
  q.Bind(1, name).Bind(2, environment).Bind(3, environment);
  if (!q.Step()) return std::nullopt;
  return PrintProcessor{q.Text(0), q.Text(1), q.Text(2)};
}

std::vector<Monitor> ListMonitors() {
  SeedMonitors();
  std::vector<Monitor> out;
  Statement q(Database(), "SELECT name, file FROM monitors ORDER BY rowid");
  while (q.Step()) out.push_back(Monitor{q.Text(0), q.Text(1)});
  return out;
}

bool AddMonitor(const Monitor& monitor) {
  // Seeding first keeps a later seeding run from coming after the caller's own monitors.
  SeedMonitors();
  return Statement(Database(), "INSERT OR REPLACE INTO monitors(name, file) VALUES (?, ?)")
      .Bind(1, monitor.name)
      .Bind(2, monitor.file)
      .Run();
}

bool DeleteDriver(const std::string& name, const std::string& environment) {
  Statement q(Database(), "SELECT 1 FROM drivers WHERE name = ? AND environment = ?");
  q.Bind(1, name).Bind(2, environment);
  // A DELETE that matches no row still succeeds in SQLite, so the lookup is what tells the caller
  // that there was no such driver.
  if (!q.Step()) return false;
  return Statement(Database(), "DELETE FROM drivers WHERE name = ? AND environment = ?")
      .Bind(1, name)
      .Bind(2, environment)
      .Run();
}

bool DriverInUse(const std::string& name) {
  // NOCASE folds ASCII letters only. DeleteDriver does not ask this question, so a caller that
  // must keep used drivers asks it first.
  Statement q(Database(), "SELECT 1 FROM printers WHERE driver = ? COLLATE NOCASE");
  q.Bind(1, name);
  return q.Step();
}

std::vector<DocumentPropertiesCall> ListDocumentPropertiesCalls() {
  std::vector<DocumentPropertiesCall> out;
  Statement q(Database(), "SELECT printer, device, mode FROM document_properties_calls ORDER BY id");
  while (q.Step()) out.push_back(DocumentPropertiesCall{q.Text(0), q.Text(1), DWORD(q.Int(2))});
  return out;
}

void RecordDocumentPropertiesCall(const DocumentPropertiesCall& call) {
  Statement(Database(), "INSERT INTO document_properties_calls(printer, device, mode) VALUES (?, ?, ?)")
      .Bind(1, call.printer)
      .Bind(2, call.device)
      .Bind(3, int64_t(call.mode))
      .Run();
}

void SetPlainUser(const std::string& printer, bool plain) { SetMachineSetting(PlainUserSetting(printer), plain ? 1 : 0); }

bool IsPlainUser(const std::string& printer) { return MachineSetting(PlainUserSetting(printer)) != 0; }

}  // namespace standin::spooler
