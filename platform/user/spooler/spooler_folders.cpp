// The spooler's printer-driver and print-processor folders of this machine, one per
// environment (the folders exist from the machine's start).
#include <standin/system.h>
#include <win/spooler.h>

#include <strings.h>

#include <cstring>
#include <string>

using namespace standin;

namespace {

// One row of the table that turns a caller's environment name into a folder name; both exported
// queries reach it through Folder.
struct Environment {
  const char* name;
  const char* folder;  // below spool\drivers and spool\prtprocs
};
// The first row doubles as the default when the caller names no environment, so its position
// matters.
const Environment kEnvironments[] = {
    {"Windows NT x86", "w32x86"},
    {"Windows 4.0", "win40"},
    {"Windows x64", "x64"},
};

BOOL Folder(LPSTR server, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
            const char* kind) {
  if (server && server[0]) {
    SetLastErrorValue(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (level != 1) {
    SetLastErrorValue(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const Environment* found = nullptr;
  if (!environment || !environment[0]) found = &kEnvironments[0];
  // The test of found comes first, so a null environment, already settled by the default, never
  // reaches strcasecmp.
  for (const Environment& e : kEnvironments)
    if (!found && strcasecmp(environment, e.name) == 0) found = &e;
  if (!found) {
    SetLastErrorValue(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  std::string folder = std::string(kSystemFolder) + "\\spool\\" + kind + "\\" + found->folder;
  // The count includes the terminating null, which the copy below carries along.
  DWORD bytes = DWORD(folder.size() + 1);
  // Stored before the size test, so a caller can ask with no buffer, read the size and call again.
  // The earlier failures leave it untouched.
  if (needed) *needed = bytes;
  if (!buffer || size < bytes) {
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(buffer, folder.c_str(), bytes);
  return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR server, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                       LPDWORD needed) {
  return Folder(server, environment, level, buffer, size, needed, "drivers");
}

BOOL WINAPI GetPrintProcessorDirectoryA(LPSTR server, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                        LPDWORD needed) {
  return Folder(server, environment, level, buffer, size, needed, "prtprocs");
}

}  // extern "C"
