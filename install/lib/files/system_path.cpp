// SystemPath (see system_path.h). The table of codes is the switch in setPath; each
// resolution builds the OSInfo and Registry objects it needs.
#include "install/lib/files/system_path.h"

#include <win/kernel.h>
#include <win/files.h>
#include <win/spooler.h>

#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/os_info.h"
#include "install/lib/registry.h"
#include "install/lib/runtime.h"

namespace {

// Turns a numeric code into a folder or file path by asking the system or the registry, and stores
// the answer in the PathObject base. The constructor hands its code to setPath, which sets the
// directory itself or calls a helper; the driver cabinet helper calls setPath again with other
// codes. Answers are not cached, and only the cabinet search tests whether a path exists.
constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kMachineShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Used under HKU, which holds one subtree per user, so this path starts with the .Default user's
// key.
constexpr const char* kDefaultShellFolders = ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Text that a system call put into a buffer of MAX_PATH characters.
CStdStr Folder(UINT(WINAPI* get)(LPSTR, UINT)) {
  // Zeroed, so that a call that writes nothing yields an empty text; the extra byte leaves room
  // for a terminator after MAX_PATH characters.
  char buffer[MAX_PATH + 1] = "";
  get(buffer, MAX_PATH);
  buffer[MAX_PATH] = '\0';
  return buffer;
}

CStdStr WindowsFolder() { return Folder(GetWindowsDirectoryA); }

CStdStr ShellFolder(const char* root, const char* key, const char* value) {
  return Registry().ReadString(root, key, value);
}

}  // namespace

SystemPath::SystemPath(int32_t code, bool allUsers) { setPath(code, allUsers); }

// The null module stands for the executable of the running process, even when this code sits in a
// DLL. Clearing the file name leaves its folder: C:\A\B\x.exe gives C:\A\B.
void SystemPath::setProgramDirectory() {
  char buffer[MAX_PATH + 1] = "";
  GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  buffer[MAX_PATH] = '\0';
  SetFullPath(buffer);
  SetFileName("");
}

void SystemPath::setPrinterDriverDirectory() {
  char buffer[MAX_PATH + 1] = "";
  DWORD needed = 0;
  // At level 1 the spooler writes a plain path text, hence the cast; the null server and
  // environment mean this machine and its current environment.
  GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), MAX_PATH, &needed);
  buffer[MAX_PATH] = '\0';
  SetDirectory(buffer);
}

void SystemPath::setDriverCabinetPath() {
  if (OSInfo().Is64Bit()) {
    setPath(8, false);
    SetFileName("driver.CAB");
    if (FileExists(*this)) return;
    // Only the directory changes here, so driver.CAB set above stays as the file name for the
    // second test.
    setPath(7, false);
    if (FileExists(*this)) return;
    // Last candidate, answered without a test, so the caller may receive a path that does not
    // exist.
    setPath(6, false);
    SetFileName("driver32.CAB");
    return;
  }
  // On this branch Is64Bit is false, so code 5 resolves to the i386 folder.
  setPath(5, false);
  SetFileName("driver.CAB");
}

void SystemPath::setPath(int32_t code, bool allUsers) {
  auto windowsAnd = [this](const char* sub) {
    SetDirectory(WindowsFolder());
    AppendDirectory(sub);
  };
  switch (code) {
    case 0:
    case 28:
      // Two levels above the program's folder: C:\A\B\C gives C:\A. GetParent returns a plain
      // PathObject, so the assignment goes through the base.
      setProgramDirectory();
      *static_cast<PathObject*>(this) = GetParent().GetParent();
      break;
    case 1: SetDirectory(ShellFolder("HKLM", kWindowsKey, "CommonFilesDir")); break;
    case 2: {
      char buffer[MAX_PATH + 1] = "";
      GetCurrentDirectoryA(MAX_PATH, buffer);
      buffer[MAX_PATH] = '\0';
      // SetDirectory, because SetFullPath would split off the last folder as a file name.
      SetDirectory(buffer);
      break;
    }
    case 3:
      // The shared desktop is read from the default user's key on 9x and from the machine's
      // "Common" value elsewhere.
      if (!allUsers)
        SetDirectory(ShellFolder("HKCU", kShellFolders, "Desktop"));
      else if (OSInfo().Is9x())
        SetDirectory(ShellFolder("HKU", kDefaultShellFolders, "Desktop"));
      else
        SetDirectory(ShellFolder("HKLM", kMachineShellFolders, "Common Desktop"));
      break;
    case 4: setDriverCabinetPath(); break;
    case 5: windowsAnd(OSInfo().Is64Bit() ? "Driver Cache\\x64" : "Driver Cache\\i386"); break;
    case 6: windowsAnd("Driver Cache\\i386"); break;
    case 7: windowsAnd("Driver Cache\\amd64"); break;
    case 8: windowsAnd("Driver Cache\\x64"); break;
    case 9: windowsAnd("Fonts"); break;
    case 10: setProgramDirectory(); break;
    case 11: setPrinterDriverDirectory(); break;
    case 12: {
      setPrinterDriverDirectory();
      OSInfo os;
      // Any other system keeps the driver directory without a version subfolder.
      if (os.GetVersionCode() == OSInfo::kWinNT4)
        AppendDirectory("2");
      else if (os.IsWin2000OrLater())
        AppendDirectory("3");
      break;
    }
    case 13: {
      char buffer[MAX_PATH + 1] = "";
      DWORD needed = 0;
      GetPrintProcessorDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), MAX_PATH, &needed);
      buffer[MAX_PATH] = '\0';
      SetDirectory(buffer);
      break;
    }
    case 14: SetDirectory(ShellFolder("HKLM", kWindowsKey, "ProgramFilesDir")); break;
    case 15: SetDirectory(ShellFolder("HKCU", kShellFolders, "SendTo")); break;
    case 16:
    case 17:
      setPrinterDriverDirectory();
      // With C:\W\spool\drivers\w32x86, code 16 gives C:\W\spool and code 17 gives
      // C:\W\spool\drivers; outside NT both keep the driver directory itself.
      if (OSInfo().IsNT()) SetDirectory(code == 16 ? GetParent().GetParent().GetDirectory() : GetParent().GetDirectory());
      break;
    case 18:
      if (allUsers && OSInfo().Is9x())
        SetDirectory(ShellFolder("HKU", kDefaultShellFolders, "Programs"));
      else if (allUsers)
        SetDirectory(ShellFolder("HKLM", kMachineShellFolders, "Common Programs"));
      else
        SetDirectory(ShellFolder("HKCU", kShellFolders, "Programs"));
      break;
    case 19: SetDirectory(Folder(GetSystemDirectoryA)); break;
    case 20: windowsAnd("Inf"); break;
    // Gives the bare drive, such as C:, without a backslash; GetFullPath adds one only once a file
    // name is set.
    case 21: SetDirectory(rt::SplitPath(WindowsFolder().c_str()).drive); break;
    case 22: {
      char buffer[MAX_PATH + 1] = "";
      GetTempPathA(MAX_PATH, buffer);
      buffer[MAX_PATH] = '\0';
      SetDirectory(buffer);  // the trailing backslash goes
      break;
    }
    case 23: SetDirectory(WindowsFolder()); break;
    case 24:
      setPrinterDriverDirectory();
      // Swaps the environment's own folder for a sibling: drivers\w32x86 becomes drivers\Win40\0.
      SetDirectory(GetParent().GetDirectory());
      AppendDirectory("Win40");
      AppendDirectory("0");
      break;
    case 25:
      setPrinterDriverDirectory();
      // Fixed subfolder, whatever the running system, unlike code 12.
      AppendDirectory("3");
      break;
    case 26:
      setPrinterDriverDirectory();
      AppendDirectory("2");
      break;
    case 27: SetDirectory(ShellFolder("HKLM", kMachineShellFolders, "Common AppData")); break;
    // The path keeps its earlier value, so an object under construction stays empty; the log line
    // is the only sign of the failure.
    default: GetDebugLog() << "SystemPath::ctor: invalid path code " << code << std::endl;
  }
}
