// DrvPrinterEvent and DrvUpgradePrinter, the copy of the driver INI file's sections into
// the printer's data and the post-install run. Initialisation and upgrade hold the
// library's printer set-up lock while they change the INI file and the printer's data,
// so that two printers set up at once do not interleave; the post-install program, the
// logging and the device context run after it is left.
#include <ui/front/printer_events.h>

#include <common/devmode.h>
#include <ui/front/driver_ini.h>
#include <ui/front/events/run_process.h>
#include <ui/front/install_log.h>
#include <ui/front/library_module.h>
#include <ui/front/property_sheets.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/locale_checks.h>
#include <ui/settings/printer_config.h>
#include <ui/settings/spooler_lock.h>
#include <win/gdi.h>
#include <win/kernel.h>
#include <win/printer_interface.h>
#include <win/process.h>
#include <win/profile.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Answers the spooler's printer events and its driver upgrade call. Set-up runs in a fixed order
// under one lock: the INI file is updated, its sections are copied into the printer's data, then
// the settings record is fetched, and that last result decides what the spooler is told. The
// post-install program and the log entries follow outside the lock. The INI helpers turn sections
// into text of bounded length, and the record helpers return blocks that own the strings their
// records point to.
constexpr char kDriverSetupKey[] = "SOFTWARE\\Zembrik\\DriverSetup\\";
constexpr DWORD kDetachedNormalPriority = DETACHED_PROCESS | NORMAL_PRIORITY_CLASS;

// ---- the INI sections ----

// The names of a key list as GetPrivateProfileString returned it, within `length`.
std::vector<std::string> KeyNames(const char* list, DWORD length) {
  std::vector<std::string> names;
  const char* end = list + length;
  // Names lie end to end, each closed by a null byte: AB, null, C, null gives two names as p moves
  // through 0, 3 and 5. An empty name or the returned length ends the walk.
  for (const char* p = list; p < end && *p;) {
    size_t n = strnlen(p, size_t(end - p));
    names.emplace_back(p, n);
    p += n + 1;
  }
  return names;
}

// A null key name makes the profile call list the section's keys instead of reading a value. The
// next call overwrites the buffer, but the names already returned are copies.
std::vector<std::string> SectionKeys(const char* section, std::vector<char>& buffer, DWORD* length) {
  *length = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), DWORD(buffer.size()), kDriverIniFile);
  return KeyNames(buffer.data(), *length);
}

// A value longer than `limit` characters comes back cut to `limit`; the extra byte is for the
// terminator. A missing key gives an empty string.
std::string IniValue(const char* section, const std::string& key, size_t limit) {
  std::vector<char> value(limit + 1);
  DWORD n = GetPrivateProfileStringA(section, key.c_str(), "", value.data(), DWORD(value.size()), kDriverIniFile);
  return std::string(value.data(), n);
}

// Appends an entry when it fits with `reserve` bytes after it; false ends the text.
bool Append(std::string& text, const std::string& entry, size_t reserve) {
  // With 8000 bytes so far and a reserve of 1, an entry of 191 bytes still fits and one of 192
  // does not. A refused entry leaves the text unchanged.
  if (text.size() + entry.size() + reserve > kIniCopyLimit) return false;
  text += entry;
  return true;
}

// c_str() has a null after the text, so the count may include it. Text built with Append for a
// terminated value must reserve that byte there.
void Store(HANDLE printer, const char* name, const std::string& text, bool withTerminator) {
  LockedSetPrinterDataA(printer, name, REG_BINARY, reinterpret_cast<const BYTE*>(text.c_str()),
                        DWORD(text.size() + (withTerminator ? 1 : 0)));
}

// ---- helpers of the events ----

std::vector<BYTE> PrinterRecordW(HANDLE printer, DWORD level, DWORD size) {
  // PrinterRecordSize gives 0 when the spooler reported no size.
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  DWORD needed = 0;
  if (!RetryGetPrinterW(printer, level, block.data(), size, &needed)) return {};
  // The record's strings lie inside this block, so a caller must keep the vector as long as it
  // uses the record's pointers.
  return block;
}

// Asks with no buffer: the call is expected to fail and leave the byte count in `needed`.
DWORD PrinterRecordSize(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  RetryGetPrinterW(printer, level, nullptr, 0, &needed);
  return needed;
}

std::string Ansi(LPCWSTR text) {
  if (!text) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  // The length of -1 makes the count include the terminator: "abc" gives n = 4 and the string is
  // cut back to 3.
  out.resize(size_t(n - 1));
  return out;
}

// Reads and removes the installer's request for a silent post-install run.
BOOL TakeSilentRequest(HANDLE printer) {
  std::vector<BYTE> block = PrinterRecordW(printer, 4, PrinterRecordSize(printer, 2));
  if (block.size() < sizeof(PRINTER_INFO_4W)) return FALSE;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(block.data());
  // An empty name would leave the path at the setup key itself, and the key at that path is
  // deleted below.
  if (!info->pPrinterName || !*info->pPrinterName) return FALSE;
  std::string path = kDriverSetupKey + Ansi(info->pPrinterName);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return FALSE;
  DWORD value = 0, type = 0, size = sizeof value;
  // Only a four-byte REG_DWORD of exactly 1 asks for silence; another type, size or number means
  // an ordinary run.
  BOOL silent = RegQueryValueExA(key, "SilentInstall", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_DWORD && size == sizeof value && value == 1
                ? TRUE
                : FALSE;
  // Removed whatever it held, so that one request serves one event.
  RegDeleteValueA(key, "SilentInstall");
  RegCloseKey(key);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
  return silent;
}

// A device context made and deleted at once, so that the graphics interface sets the
// printer up.
void TouchDeviceContext(LPCWSTR printerName) {
  if (HDC dc = CreateDCW(u"WINSPOOL", printerName, nullptr, nullptr)) DeleteDC(dc);
}

// Full path of the driver INI file, empty when it would not fit.
std::string DriverIniPath() {
  char folder[MAX_PATH] = "";
  UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  std::string path = std::string(folder, length) + "\\" + kDriverIniFile;
  return length && path.size() < MAX_PATH ? path : std::string();
}

// An empty path, which DriverIniPath returns when it has none, logs nothing.
void LogFile(LPCWSTR printerName, HANDLE printer, const char* path, int kind) {
  if (path && *path)
    LogInstalledItem(printerName, nullptr, printer, nullptr, path, nullptr, nullptr, nullptr, nullptr, nullptr, kind);
}

// The INI work, the sections and the settings record under the set-up lock; the
// GetPrinterDevmode result.
DWORD SetUpPrinterData(LPCWSTR printerName, HANDLE printer) {
  EnterCriticalSection(PrinterSetupLock());
  // Must come before the copy, which reads its sections from this file.
  UpdateDriverIni(printerName, printer);
  CopyIniSectionsToPrinterData(printer);
  DriverDevmode devmode;
  DWORD result = GetPrinterDevmode(printer, &devmode, nullptr, DM_OUT_BUFFER);
  LeaveCriticalSection(PrinterSetupLock());
  return result;
}

// Null text gives false. A blank (0x20) passes, since only characters below it count as control
// characters.
bool HasQuoteOrControl(LPCWSTR text) {
  for (; text && *text; ++text)
    if (*text == u'"' || *text < 0x20) return true;
  return false;
}

}  // namespace

WORD CopyIniSectionsToPrinterData(HANDLE printer) {
  std::vector<char> keys(kIniKeyListSize), sectionKeys(kIniKeyListSize);
  DWORD length = 0;

  std::vector<std::string> names = SectionKeys("FontSubstitutes", keys, &length);
  // A list this short skips the section and leaves the value already stored with the printer as it
  // was. The same test guards the two sections below.
  if (length > 2) {
    std::string text;
    for (const std::string& key : names)
      if (!Append(text, key + "=" + IniValue("FontSubstitutes", key, kIniCopyLimit) + ";", 1)) break;
    Store(printer, "FontSubstitutes", text, true);
  }

  names = SectionKeys("ALIAS", keys, &length);
  if (length > 2) {
    std::string text;
    for (const std::string& program : names) {
      // Each ALIAS entry maps a program to the name of another section, read up to 31 characters.
      std::string section = IniValue("ALIAS", program, 31);
      DWORD sectionLength = 0;
      std::vector<std::string> settings = SectionKeys(section.c_str(), sectionKeys, &sectionLength);
      // Programs whose section is unnamed or has no keys add nothing. This also guarantees that
      // `group` is not empty when its last character is replaced below.
      if (section.empty() || sectionLength <= 2 || settings.empty()) continue;
      std::string group;
      for (const std::string& setting : settings)
        group += program + "!" + setting + "=" + IniValue(section.c_str(), setting, kIniCopyLimit) + "!";
      // Program P with settings A=1 and B=2 builds P!A=1!P!B=2! and the last mark turns into a
      // semicolon, which closes the group: P!A=1!P!B=2;
      group.back() = ';';
      // No reserve here, because ALIAS is stored without a terminator.
      if (!Append(text, group, 0)) break;
    }
    Store(printer, "ALIAS", text, false);
  }

  names = SectionKeys("AdditionalFonts", keys, &length);
  if (length > 2) {
    // Only the values are kept, each closed by a semicolon; the key names are dropped.
    std::string text;
    for (const std::string& key : names)
      if (!Append(text, IniValue("AdditionalFonts", key, kIniCopyLimit) + ";", 1)) break;
    Store(printer, "AdditionalFonts", text, true);
  }

  // The key is the code page written in decimal, such as 932. A code page of 0 skips this section.
  if (UINT codePage = GetDbcsCodePage()) {
    std::string text = IniValue("DBCSpfm", std::to_string(codePage), kIniKeyListSize - 1);
    if (text.size() > 2) Store(printer, "DBCSpfm", text, true);
  }
  return 1;
}

void RunPostInstall(LPCWSTR printerName, HANDLE printer, BOOL silent) {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameW(LibraryModule(), path, MAX_PATH);
  // A length of MAX_PATH means the path was cut short, so nothing is started.
  if (length == 0 || length >= MAX_PATH || !printerName) return;
  std::u16string folder(path, length);
  size_t cut = folder.find_last_of(u"\\:");
  if (cut == std::u16string::npos) return;
  folder.resize(cut + 1);

  std::vector<BYTE> block = PrinterRecordW(printer, 2, PrinterRecordSize(printer, 2));
  if (block.size() < sizeof(PRINTER_INFO_2W)) return;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
  if (!info->pPortName || !*info->pPortName) return;
  if (HasQuoteOrControl(info->pPortName) || HasQuoteOrControl(printerName)) return;

  // Paths in a folder with a blank are quoted, so the program reads them whole.
  bool blank = folder.find(u' ') != std::u16string::npos;
  auto quoted = [&](const std::u16string& text) { return blank ? u"\"" + text + u"\"" : text; };
  std::u16string program = folder + u"ZBQRN4PI.EXE";
  std::u16string line = quoted(program);
  if (silent == 1) line += u" -s";
  line += u" -i " + quoted(folder + u"ZBQRN4DA.ALL");
  line += u" -d ZBQRN4DD.DLL";
  // Port and printer names are quoted whatever the folder looks like, as they may hold blanks of
  // their own.
  line += u" -p \"" + std::u16string(info->pPortName) + u"\"";
  line += u" -n \"" + std::u16string(printerName) + u"\"";
  RunProcess(program.c_str(), line.c_str(), nullptr, WORD(0 /* SW_HIDE */), kDetachedNormalPriority, TRUE);
}

ZB_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, int event, DWORD, LPARAM) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // A caller who is refused full access may still get a handle with default rights from the second
  // try.
  if (!OpenPrinterW(printerName, &printer, &all) && !OpenPrinterW(printerName, &printer, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL silent = TakeSilentRequest(printer);
  std::string iniPath = DriverIniPath();
  BOOL result = TRUE;
  // Cases leave with break, not return, so that the printer handle is closed below.
  switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
      TouchDeviceContext(printerName);
      UpdateDriverIni(printerName, printer);
      RunPostInstall(printerName, printer, silent);
      LogFile(printerName, printer, iniPath.c_str(), kLogDriverItem);
      break;
    case PRINTER_EVENT_INITIALIZE: {
      // The lock is free again when this returns, so waiting for the post-install program does not
      // hold up the set-up of another printer.
      DWORD devmode = SetUpPrinterData(printerName, printer);
      RunPostInstall(printerName, printer, silent);
      LogFile(printerName, printer, iniPath.c_str(), kLogDriverItem);
      char path[MAX_PATH];
      // `path` starts uninitialised and is shared by the three lookups, so it is read only after
      // the lookup that filled it succeeds.
      if (GetFontSummaryFilePath(printer, path, sizeof path)) LogFile(printerName, printer, path, kLogPrinterItem);
      if (GetSoftFontMetricsFilePath(printer, path, sizeof path)) LogFile(printerName, printer, path, kLogPrinterItem);
      if (GetCartridgeMetricsFilePath(printer, path, sizeof path))
        LogFile(printerName, printer, path, kLogPrinterItem);
      TouchDeviceContext(printerName);
      // Bit 0x8000 of the GetPrinterDevmode result makes the event fail, although the steps above
      // have been carried out by then.
      result = (devmode & 0x8000) ? FALSE : TRUE;
      break;
    }
    case PRINTER_EVENT_DELETE:
      ClearPrinterDataAtDeletion(printer, LibraryModule());
      DeleteFontSummaryFile(Ansi(printerName).c_str());
      break;
    case PRINTER_EVENT_CACHE_REFRESH: TouchDeviceContext(printerName); break;
    default: result = FALSE; break;
  }
  ClosePrinter(printer);
  return result;
}

ZB_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE information) {
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(information);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // The level is checked before the record is used, since the level decides its layout. Full
  // access is required here, with no second try.
  if (level != 1 || !info || !OpenPrinterW(info->pPrinterName, &printer, &all)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An upgrade repeats only the locked set-up, without RunPostInstall or LogFile.
  DWORD devmode = SetUpPrinterData(info->pPrinterName, printer);
  ClosePrinter(printer);
  return (devmode & 0x8000) ? FALSE : TRUE;
}
