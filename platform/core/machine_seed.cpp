// The seeded layout of a new machine (see standin/machine_layout.h). The table of shell
// folders is the one place that names them, for the seeding and for the shell.
#include <standin/database.h>
#include <standin/machine_layout.h>
#include <standin/machine_settings.h>
#include <standin/registry_store.h>
#include <standin/system.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>

namespace standin {
namespace {

constexpr const char* kUser = "HKEY_CURRENT_USER";
constexpr const char* kMachine = "HKEY_LOCAL_MACHINE";
constexpr const char* kDefault = "HKEY_USERS";

#define USER_PROFILE "C:\\Documents and Settings\\User"
#define ALL_USERS "C:\\Documents and Settings\\All Users"
#define DEFAULT_USER "C:\\Documents and Settings\\Default User"

// SeedMachine uses each row twice: it creates the folder of the last column, then stores that path
// as the value named in the third column, under the key ShellFolderKey builds from the root.
const std::vector<ShellFolder> kShellFolders = {
    {16, kUser, "Desktop", USER_PROFILE "\\Desktop"},
    {2, kUser, "Programs", USER_PROFILE "\\Start Menu\\Programs"},
    {5, kUser, "Personal", USER_PROFILE "\\My Documents"},
    {6, kUser, "Favorites", USER_PROFILE "\\Favorites"},
    {7, kUser, "Startup", USER_PROFILE "\\Start Menu\\Programs\\Startup"},
    {8, kUser, "Recent", USER_PROFILE "\\Recent"},
    {9, kUser, "SendTo", USER_PROFILE "\\SendTo"},
    {11, kUser, "Start Menu", USER_PROFILE "\\Start Menu"},
    {19, kUser, "NetHood", USER_PROFILE "\\NetHood"},
    {20, kUser, "Fonts", "C:\\WINDOWS\\Fonts"},
    {21, kUser, "Templates", USER_PROFILE "\\Templates"},
    {26, kUser, "AppData", USER_PROFILE "\\Application Data"},
    {27, kUser, "PrintHood", USER_PROFILE "\\PrintHood"},
    {25, kMachine, "Common Desktop", ALL_USERS "\\Desktop"},
    {23, kMachine, "Common Programs", ALL_USERS "\\Start Menu\\Programs"},
    {22, kMachine, "Common Start Menu", ALL_USERS "\\Start Menu"},
    {24, kMachine, "Common Startup", ALL_USERS "\\Start Menu\\Programs\\Startup"},
    {35, kMachine, "Common AppData", ALL_USERS "\\Application Data"},
    {-1, kDefault, "Desktop", DEFAULT_USER "\\Desktop"},
    {-1, kDefault, "Programs", DEFAULT_USER "\\Start Menu\\Programs"},
    {-1, kDefault, "Start Menu", DEFAULT_USER "\\Start Menu"},
    {-1, kDefault, "Startup", DEFAULT_USER "\\Start Menu\\Programs\\Startup"},
};

// Folders of a new machine beside the system folders and the shell folders.
const char* const kFolders[] = {
    kProgramFilesFolder,
    kCommonFilesFolder,
    "C:\\WINDOWS\\Inf",
    "C:\\WINDOWS\\Driver Cache\\i386",
    "C:\\WINDOWS\\system32\\spool\\drivers\\win40",
    "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86",
};

// Makes the folder and its missing ancestors, outermost first, by cutting the path at each slash
// and at its end: "/a/b" gives "/a", then "/a/b". Starting at 1 passes over a leading slash. For a
// folder that exists mkdir fails and changes nothing.
void MakeFolders(const std::string& host) {
  for (size_t i = 1; i <= host.size(); ++i)
    if (i == host.size() || host[i] == '/') mkdir(host.substr(0, i).c_str(), 0755);
}

// The machine's own programs, built beside the stand-in's libraries: the command
// interpreter and the DLL runner in the system folder.
void PlaceSystemPrograms() {
  // The address of a function in this module leads to the module's own file, so the programs are
  // looked for beside it, whatever the current directory is.
  Dl_info self = {};
  if (!dladdr(reinterpret_cast<void*>(&SeedMachine), &self) || !self.dli_fname) return;
  for (auto [file, place] : {std::pair{"cmd.exe", kCommandInterpreter}, std::pair{"rundll32.exe", kDllRunner}}) {
    std::filesystem::path built = std::filesystem::path(self.dli_fname).parent_path() / file;
    std::error_code error;
    // A program that was not built is left out, and one already in place is kept. With the error
    // argument a failed file operation is reported there instead of thrown, so seeding goes on.
    if (std::filesystem::exists(built, error))
      std::filesystem::copy_file(built, MapPath(std::string_view(place)), std::filesystem::copy_options::skip_existing,
                                 error);
  }
}

// The default user's folders lie one level deeper than the others: "HKEY_USERS" becomes
// "HKEY_USERS\.Default\" before the common path, while "HKEY_CURRENT_USER" only gets its
// backslash.
std::string ShellFolderKey(const ShellFolder& folder) {
  std::string key = std::string(folder.root) + "\\";
  if (std::string(folder.root) == kDefault) key += ".Default\\";
  return key + kShellFoldersPath;
}

}  // namespace

const std::vector<ShellFolder>& ShellFolders() { return kShellFolders; }

// Folders and font links are made again on every call, so ones that were deleted come back. The
// registry entries and the system programs are written only while the "seeded" setting is zero.
void SeedMachine() {
  for (const char* folder : kFolders) MakeFolders(MapPath(std::string_view(folder)));
  for (const ShellFolder& folder : kShellFolders) MakeFolders(MapPath(std::string_view(folder.folder)));
  // Links the font files only; the faces are registered below, inside the transaction.
  SeedFonts(false);
  if (MachineSetting("seeded")) return;

  // Takes the database's write lock at once rather than at the first write, so two processes that
  // both found the machine unseeded go through the rest one after the other.
  Execute("BEGIN IMMEDIATE");
  // Another process may have seeded the machine while this one waited for the lock.
  if (MachineSetting("seeded")) {
    // Nothing has been written here; the commit just ends the transaction and gives up the lock.
    Execute("COMMIT");
    return;
  }
  using registry::SetString;
  SetString(kNtVersionKey, "CurrentVersion", "5.1");
  SetString(kNtVersionKey, "CurrentBuildNumber", "2600");
  SetString(kNtVersionKey, "CSDVersion", "Service Pack 2");
  SetString(kWindowsVersionKey, "ProgramFilesDir", kProgramFilesFolder);
  SetString(kWindowsVersionKey, "CommonFilesDir", kCommonFilesFolder);
  registry::CreateKey(std::string(kWindowsVersionKey) + "\\RunOnce");
  registry::CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes");
  registry::CreateKey("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager");
  SetString(kEnvironmentKey, "PROCESSOR_ARCHITECTURE", "x86");
  for (const ShellFolder& folder : kShellFolders) SetString(ShellFolderKey(folder), folder.valueName, folder.folder);
  PlaceSystemPrograms();
  SeedFonts(true);
  // Set within the same transaction as the entries, so the flag never appears without them. If the
  // process ends before the commit, the next call seeds again, and the program copies and font
  // links already made are kept.
  SetMachineSetting("seeded", 1);
  Execute("COMMIT");
}

}  // namespace standin
