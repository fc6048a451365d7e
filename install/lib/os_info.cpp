// OSInfo (see os_info.h).
#include "os_info.h"

#include <win/kernel.h>

#include <cstdlib>

#include "debug_log.h"
#include "registry.h"
#include "runtime.h"
#include "install/lib/text/tokenizer.h"

namespace {

// Works out the Windows version from registry text and keeps it as a code, service pack, raw
// numbers and a 64-bit flag. The constructor runs initialize, which lets the 9x value decide the
// branch and reads the NT values only when that one is empty. Registry in turn builds an OSInfo
// when it copies access rights to a new key, so this code must only read: creating a key here
// could recurse.
constexpr const char* kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kNtKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";

// "major.minor": the first two parts as integers (0 when missing).
void SplitVersion(const CStdStr& text, int32_t& major, int32_t& minor) {
  Tokenizer parts(text.c_str(), '.', 0);
  CStdStr part;
  major = parts.NextToken(part) ? atoi(part.c_str()) : 0;
  minor = parts.NextToken(part) ? atoi(part.c_str()) : 0;
}

}  // namespace

bool IsWow64() {
  typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, BOOL*);
  HMODULE kernel = GetModuleHandleA("kernel32");
  auto query = kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process"))) : nullptr;
  BOOL wow64 = FALSE;
  // The order matters: the pointer is tested before the call, and wow64 counts only after the
  // query succeeded.
  return query && query(GetCurrentProcess(), &wow64) && wow64;
}

OSInfo::OSInfo() { initialize(); }
OSInfo::~OSInfo() = default;

void OSInfo::initialize() {
  // Every field is reset first, so a repeated call keeps nothing old and the early return below
  // leaves kUnknown with zeros.
  versionCode_ = kUnknown;
  servicePack_ = 0;
  major_ = minor_ = 0;
  is64Bit_ = false;
  Registry registry;
  CStdStr version9x = registry.ReadString("HKLM", kWindowsKey, "VersionNumber");
  int32_t major = 0, minor = 0;
  if (!version9x.empty()) {
    SplitVersion(version9x, major, minor);
    if (major != 4) {
      GetDebugLog() << "OSInfo::initialize: invalid 9X version (major: " << major << ", minor: " << minor << ")"
                    << std::endl;
    } else if (minor >= 90) {
      versionCode_ = kWinMe;
    } else if (minor < 10) {
      // Minor numbers 10 to 89 fall through to Windows 98: "4.10.1998" gives major 4, minor 10.
      versionCode_ = kWin95;
    } else {
      versionCode_ = kWin98;
      CStdStr sub = registry.ReadString("HKLM", kWindowsKey, "SubVersionNumber");
      sub.TrimLeft();
      sub.TrimRight();
      if (!sub.empty() && rt::MbsICmp(sub.c_str(), "A") == 0) versionCode_ = kWin98SE;
    }
  } else {
    CStdStr versionNt = registry.ReadString("HKLM", kNtKey, "CurrentVersion");
    if (versionNt.empty()) {
      GetDebugLog() << "OSInfo::initialize: could not locate version info in the registry!" << std::endl;
      return;
    }
    SplitVersion(versionNt, major, minor);
    bool known = true;
    if (major == 4) {
      versionCode_ = kWinNT4;
    } else if (major == 5) {
      versionCode_ = minor == 0 ? kWin2000 : minor == 1 ? kWinXP : minor == 2 ? kWinServer2003 : kUnknown;
    } else if (major == 6) {
      versionCode_ = kNT6;
    } else {
      known = false;
      GetDebugLog() << "OSInfo::initialize: invalid NT version (major: " << major << ", minor " << minor << ")"
                    << std::endl;
    }
    if (known) {
      if (major != 4) is64Bit_ = IsWow64();
      CStdStr csd = registry.ReadString("HKLM", kNtKey, "CSDVersion");
      if (!csd.empty()) {
        size_t comma = csd.find(',');
        // "Service Pack 1, v.3" is cut to "Service Pack 1", whose text after the last blank gives
        // 1. Without the cut the last word would be "v.3", which atoi reads as 0.
        if (comma != CStdStr::npos) csd = csd.Left(int(comma));
        size_t blank = csd.rfind(' ');
        servicePack_ = atoi(blank == CStdStr::npos ? csd.c_str() : csd.c_str() + blank + 1);
      }
    }
  }
  // Unrecognised versions get here too, so the raw numbers are available even when the code is
  // kUnknown.
  major_ = major;
  minor_ = minor;
}
