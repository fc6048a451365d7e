// Engine.dll, the install engine that the family's uninstaller archive carries beside
// the uninstaller (Install\x86 of the archive). The post-install program extracts the
// archive, loads the engine by its full path, names the working folder and the
// language, and hands it a script; a script whose [Install] section says
// "Uninstaller=1" installs the uninstaller ZBUNINST.EXE from the working folder into
// "<Program Files>\Zembrik\Uninstall" and records it under HKLM\SOFTWARE\Zembrik\Uninstall.
// Every call is journalled (C:\WINDOWS\TEMP\engine.txt, fields separated by "|").
// GetErrorCode answers 0, or the system's code of the step that failed last.
#include <win/base.h>
#include <win/files.h>
#include <win/kernel.h>
#include <win/profile.h>
#include <win/registry.h>

#include <string>

#include "outside/common/journal.h"

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\engine.txt";
constexpr const char* kUninstaller = "ZBUNINST.EXE";
constexpr const char* kRecordKey = "SOFTWARE\\Zembrik\\Uninstall";

std::string g_workingFolder;
std::string g_language;
DWORD g_error = 0;

void Journal(const std::string& line) { AppendJournal(kJournal, line); }

bool Failed(DWORD error) {
  g_error = error ? error : ERROR_INVALID_FUNCTION;
  Journal("error|" + std::to_string(g_error));
  return false;
}

std::string ProgramFilesFolder() {
  HKEY key = nullptr;
  std::string folder = "C:\\Program Files";
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key) != 0)
    return folder;
  char value[MAX_PATH] = {};
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == 0 &&
      type == REG_SZ && value[0])
    folder = value;
  RegCloseKey(key);
  return folder;
}

bool MakeFolder(const std::string& folder) {
  if (CreateDirectoryA(folder.c_str(), nullptr)) return true;
  DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || Failed(error);
}

bool InstallUninstaller() {
  if (g_workingFolder.empty()) return Failed(ERROR_PATH_NOT_FOUND);
  std::string source = g_workingFolder + "\\" + kUninstaller;
  std::string maker = ProgramFilesFolder() + "\\Zembrik";
  std::string folder = maker + "\\Uninstall";
  if (!MakeFolder(maker) || !MakeFolder(folder)) return false;
  std::string target = folder + "\\" + kUninstaller;
  if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) return Failed(GetLastError());
  HKEY key = nullptr;
  DWORD disposition = 0;
  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition);
  if (rc != 0) return Failed(DWORD(rc));
  rc = RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(target.c_str()),
                      DWORD(target.size() + 1));
  if (rc == 0)
    rc = RegSetValueExA(key, "Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(g_language.c_str()),
                        DWORD(g_language.size() + 1));
  RegCloseKey(key);
  if (rc != 0) return Failed(DWORD(rc));
  Journal("installed|" + target);
  return true;
}

}  // namespace

ZB_EXPORT void WINAPI SetWorkingDirA(const char* folder) {
  Journal("SetWorkingDirA|" + JournalText(folder));
  g_workingFolder = folder ? folder : "";
  while (!g_workingFolder.empty() && g_workingFolder.back() == '\\') g_workingFolder.pop_back();
}

ZB_EXPORT void WINAPI SetLanguageA(const char* language) {
  Journal("SetLanguageA|" + JournalText(language));
  g_language = language ? language : "";
}

ZB_EXPORT BYTE WINAPI DoInstallA(const char* script, const char* first, const char* second) {
  Journal("DoInstallA|" + JournalText(script) + "|" + JournalText(first) + "|" + JournalText(second));
  g_error = 0;
  if (!script || GetFileAttributesA(script) == INVALID_FILE_ATTRIBUTES) return Failed(ERROR_FILE_NOT_FOUND);
  char value[16] = {};
  GetPrivateProfileStringA("Install", "Uninstaller", "", value, sizeof value, script);
  if (std::string(value) != "1") {
    Journal("nothing to install");
    return TRUE;
  }
  return InstallUninstaller() ? TRUE : FALSE;
}

ZB_EXPORT DWORD WINAPI GetErrorCode() {
  Journal("GetErrorCode|" + std::to_string(g_error));
  return g_error;
}
