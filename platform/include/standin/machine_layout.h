// What a new machine holds beside its system folders: the Windows version it plays (an
// NT-family system, XP with service pack 2, on a 32-bit processor), the program-files
// folders, the user profiles with their shell folders, the registry values that name
// all of these, and the command interpreter in the system folder. EnsureSystemRoot seeds them once per machine; tests change the values
// afterwards to play other systems.
#pragma once

#include <win/base.h>

#include <vector>

namespace standin {

inline constexpr const char* kProgramFilesFolder = "C:\\Program Files";
inline constexpr const char* kCommonFilesFolder = "C:\\Program Files\\Common Files";
inline constexpr const char* kUserProfileFolder = "C:\\Documents and Settings\\User";
inline constexpr const char* kAllUsersProfileFolder = "C:\\Documents and Settings\\All Users";
inline constexpr const char* kDefaultUserProfileFolder = "C:\\Documents and Settings\\Default User";
inline constexpr const char* kCommandInterpreter = "C:\\WINDOWS\\system32\\cmd.exe";
inline constexpr const char* kDllRunner = "C:\\WINDOWS\\system32\\rundll32.exe";

// Registry keys the version and the folders are read from (full paths with their root).
inline constexpr const char* kWindowsVersionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kNtVersionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr const char* kEnvironmentKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr const char* kShellFoldersPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A shell folder: the shell's folder id (-1 for the default profile's, which the shell
// does not serve), the registry root and value naming it under kShellFoldersPath
// (HKEY_USERS values are under ".Default\"), and the folder.
struct ShellFolder {
  int id;
  const char* root;
  const char* valueName;
  const char* folder;
};
ZB_API const std::vector<ShellFolder>& ShellFolders();

// The machine's font list and its aliases, and the folder of its font files.
inline constexpr const char* kFontsKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
inline constexpr const char* kFontSubstitutesKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
inline constexpr const char* kFontsFolder = "C:\\WINDOWS\\Fonts";
// Puts the standard font files into the Fonts folder (links to the host's font packages)
// and, when `registerFaces`, their entries and the aliases into the registry.
ZB_API void SeedFonts(bool registerFaces);

// Seeds the registry values and makes the folders of a new machine; a machine that has
// been seeded before is left as it is (its values may have been changed on purpose).
ZB_API void SeedMachine();
// Links the platform's own modules (COMPSTUI.DLL) into the machine's system folder.
ZB_API void PlaceSystemModules();

}  // namespace standin
