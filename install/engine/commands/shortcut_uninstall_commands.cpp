// The shortcut and uninstaller commands (see shortcut_uninstall_commands.h).
#include "install/engine/commands/shortcut_uninstall_commands.h"

#include <win/com.h>
#include <win/files.h>
#include <win/kernel.h>
#include <win/shell_folders.h>

#include "install/engine/commands/install_engine.h"
#include "install/engine/engine.h"
#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/files/system_path.h"
#include "install/lib/ini/ini_file.h"
#include "install/lib/os_info.h"
#include "install/lib/runtime.h"
#include "install/lib/shell/shortcut.h"
#include "install/lib/zip/zip_extract.h"

namespace {

// Creates Start menu links and sets up the uninstaller. For a link, the folder field is mapped to
// a shell id and then to a path, to which the group is added before the link is made. For the
// uninstaller, an archive is unpacked into a temporary folder, the engine DLL inside it is run on
// a small generated script, and the folder is removed. The uninstall command then flushes the
// operations the engine has queued, so commands that queue them must run before it.
struct SpecialFolder {
  const char* name;
  int32_t id;
};
// The names of the script's folder field and the shell's ids (its CSIDL_ values).
constexpr SpecialFolder kSpecialFolders[] = {
    {"DESKTOP", 0},         {"PROGRAMS", 2},          {"CONTROLS", 3},
    {"PRINTERS", 4},        {"PERSONAL", 5},          {"FAVORITES", 6},
    {"STARTUP", 7},         {"RECENT", 8},            {"SENDTO", 9},
    {"BITBUCKET", 10},      {"STARTMENU", 11},        {"DESKTOPDIRECTORY", 16},
    {"DRIVES", 17},         {"NETWORK", 18},          {"NETHOOD", 19},
    {"FONTS", 20},          {"TEMPLATES", 21},        {"COMMON_STARTMENU", 22},
    {"COMMON_PROGRAMS", 23}, {"COMMON_STARTUP", 24},  {"COMMON_DESKTOPDIRECTORY", 25},
    {"APPDATA", 26},        {"PRINTHOOD", 27},
};
constexpr int32_t kCommonPrograms = 23;
constexpr int32_t kUserPrograms = 2;

CStdStr Field(const std::vector<CStdStr>& fields, size_t index) {
  return index < fields.size() ? fields[index] : CStdStr();
}

}  // namespace

StartMenuInfo::StartMenuInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemAddGroup") {}

bool StartMenuInfo::Process() {
  // COM has to be initialised on this thread before the base class runs the lines, because
  // handling them makes shell calls.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return GenericInfo::Process();
}

int32_t StartMenuInfo::folderIdFromName(const CStdStr& name) {
  for (const SpecialFolder& folder : kSpecialFolders)
    if (rt::MbsICmp(name.c_str(), folder.name) == 0) return folder.id;
  // The table is matched without regard to case, so "desktop" gives 0. A name not found there
  // falls back to a Programs folder: the user's own on Windows 9x, the one shared by all users
  // elsewhere.
  return OSInfo().Is9x() ? kUserPrograms : kCommonPrograms;
}

CStdStr StartMenuInfo::getSpecialFolder(const CStdStr& name) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, folderIdFromName(name), &list)) || !list) return CStdStr();
  char path[MAX_PATH + 1] = "";
  // The path is copied out before the item list is freed. A virtual folder such as PRINTERS has no
  // file system path, so the result is empty and the caller makes no link.
  CStdStr folder = SHGetPathFromIDListA(list, path) ? CStdStr(path) : CStdStr();
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
    // The shell allocated the list and the caller owns it, so it goes back through the shell's
    // allocator.
    allocator->Free(list);
    allocator->Release();
  }
  return folder;
}

bool StartMenuInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.size() < 4) {
    GetDebugLog() << "StartMenuInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  PathObject folder;
  CStdStr special = getSpecialFolder(fields[0]);
  folder.SetDirectory(special);
  CStdStr group = engine_->DecodeMacros(fields[1], kExpandAll);
  // An empty group puts the link directly in the special folder.
  if (!group.empty()) folder.AppendDirectory(group);
  CStdStr itemName = engine_->DecodeMacros(fields[2], kExpandAll);
  PathObject target;
  target.SetFullPath(engine_->DecodeMacros(fields[3], kExpandAll));
  CStdStr arguments = engine_->DecodeMacros(Field(fields, 4), kExpandAll);

  // A folder without a path (a virtual folder) would put the link below the drive's root.
  bool created = false;
  if (!special.empty()) {
    Shortcut link;
    link.SetLocation(folder, itemName);
    link.target = target;
    link.arguments = arguments;
    created = link.CreateLink();
  }
  if (!created) {
    GetDebugLog() << "StartMenuInfo::HandleCommand: failed to create link." << std::endl;
    GetDebugLog() << "\tLink folder: " << folder.GetFullPath() << std::endl;
    GetDebugLog() << "\tItem name: " << itemName << std::endl;
    GetDebugLog() << "\tTarget file: " << target.GetFullPath() << std::endl;
    GetDebugLog() << "\tArguments: " << arguments << std::endl;
  }
  // True even when no link was made: the details are logged above, and false would make ReadINF
  // report the line as a parse error too.
  return true;
}

UninstallInfo::UninstallInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemUninstall") {}

bool UninstallInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.empty()) {
    GetDebugLog() << "UninstallInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  PathObject archive;
  archive.SetFullPath(engine_->DecodeMacros(fields[0], kExpandAll));
  CStdStr identifier = engine_->DecodeMacros(Field(fields, 1), kExpandAll);

  // Only the unpacking and the engine run are skipped for a custom installation; the flush at the
  // end still happens.
  if (engine_->isCustomInstall()) {
    GetDebugLog() << "UninstallInfo::HandleCommand: Skipping - custom installer is running." << std::endl;
  } else {
    SystemPath folder(SystemPath::kTemporary);
    folder.AppendDirectory(archive.GetFileName() + "_Extracted");
    CStdStr folderName = folder.GetDirectory();
    // Anyone may write to the temporary folder: what is there under this name (a link,
    // a planted engine) is removed, and the folder must be this run's own new one.
    if (GetFileAttributesA(folderName.c_str()) != INVALID_FILE_ATTRIBUTES) WipeOutDirectory(folder);
    // CreateDirectoryA fails if the name still exists, so a folder that could not be removed ends
    // the attempt here instead of being reused.
    if (!CreateDirectoryA(folderName.c_str(), nullptr)) {
      GetDebugLog() << "UninstallInfo::HandleCommand: could not create temp path " << folderName << std::endl;
    } else if (!ZipExtractAll(archive, folder)) {
      GetDebugLog() << "UninstallerInfo::HandleCommand: could not extract " << archive.GetFullPath() << " to "
                    << folderName << std::endl;
    } else {
      InstallEngine installer(folderName + "\\Install\\x86\\Engine.dll");
      installer.SetWorkingDir(folderName + "\\Install\\x86");
      // The working folder and language are handed over before DoInstall, which runs the
      // installation.
      installer.SetLanguage(engine_->getLanguageCode());
      CStdStr script = folderName + "\\Temp.isf";
      IniFile isf(false);
      isf.SetValue("Install", "Uninstaller", "1");
      // DoInstall receives a path, so the script must be on disk first. It lies inside the
      // extraction folder and is removed with it.
      isf.Write(script);
      installer.DoInstall(script, "", "");
      uint32_t code = installer.GetErrorCode();
      GetDebugLog() << "UninstallerInfo::HandleCommand: installation returned code " << code << std::endl;
      // Removed while the engine is still loaded: its file and the folder go at the next
      // restart.
      WipeOutDirectory(folder);
      // The destructor unloads again at the end of this block and finds nothing left to free.
      installer.unload();
    }
  }
  // Reached on each path past the argument check, even when extraction failed, so that operations
  // queued by commands such as AddRegInfo are not left pending.
  engine_->FlushLogOps(identifier);
  return true;
}
