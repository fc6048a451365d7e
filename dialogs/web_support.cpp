// The web-access test. The manufacturer name becomes part of a registry path, so a name
// with a backslash, which would reach another key, is not supported.
#include <dialogs/web_support.h>
#include <ui/settings/spooler_lock.h>

#include <win/kernel.h>
#include <win/profile.h>
#include <win/registry.h>

#include <cstring>
#include <iterator>

namespace {

// Ends in a backslash because IsWebSupported appends the manufacturer name directly to it.
constexpr char16_t kWebAccessKey[] = u"SOFTWARE\\Zembrik\\Web_Access\\";
constexpr DWORD kConfigurationBytes = 512;
constexpr DWORD kIsSupportedBytes = 4;

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

void ReadPrinterManufacturer(HANDLE printer, WCHAR (&name)[kManufacturerChars + 1]) {
  memset(name, 0, sizeof name);
  DWORD type = 0, needed = 0;
  // One character less than the array holds, so a value filling all 24 bytes still leaves name[12]
  // for the terminator.
  constexpr DWORD kBytes = kManufacturerChars * sizeof(WCHAR);
  DWORD read = RetryGetPrinterDataW(printer, u"Manufacturer", &type, reinterpret_cast<BYTE*>(name), kBytes, &needed);
  if (read != ERROR_SUCCESS || needed > kBytes) {
    memcpy(name, kOtherManufacturer, sizeof kOtherManufacturer);
    return;
  }
  // On success needed is the number of bytes read: 14 bytes end the name at index 7, 24 bytes at
  // index 12, the last element.
  name[needed / sizeof(WCHAR)] = 0;
  if (name[0] == 0) memcpy(name, kOwnManufacturer, sizeof kOwnManufacturer);
}

bool IsWebSupported(const WCHAR* manufacturer) {
  if (!manufacturer) return false;
  size_t nameLength = Length(manufacturer);
  for (size_t i = 0; i < nameLength; ++i)
    if (manufacturer[i] == u'\\') return false;
  constexpr size_t kKeyLength = sizeof kWebAccessKey / sizeof(WCHAR) - 1;
  WCHAR keyPath[kKeyLength + 64];
  // The name and its terminator share 64 characters of keyPath, so 63 is the longest name that can
  // be copied below.
  if (nameLength >= 64) return false;
  memcpy(keyPath, kWebAccessKey, kKeyLength * sizeof(WCHAR));
  memcpy(keyPath + kKeyLength, manufacturer, (nameLength + 1) * sizeof(WCHAR));
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  WCHAR supported[kIsSupportedBytes / sizeof(WCHAR)] = {};
  DWORD supportedSize = sizeof supported;
  // The result is held until both values are read, so the key is closed in one place. Text longer
  // than the 4 bytes fails the query and counts as unsupported.
  bool on = RegQueryValueExW(key, u"IsSupported", nullptr, nullptr, reinterpret_cast<BYTE*>(supported),
                             &supportedSize) == ERROR_SUCCESS;
  // Compared whole: "1" alone, with or without its terminator.
  on = on && supported[0] == u'1' && (supportedSize == sizeof(WCHAR) || supported[1] == 0);
  WCHAR configuration[kConfigurationBytes / sizeof(WCHAR)] = {};
  DWORD configurationSize = sizeof configuration;
  LONG read = RegQueryValueExW(key, u"ConfigurationFile", nullptr, nullptr, reinterpret_cast<BYTE*>(configuration),
                               &configurationSize);
  RegCloseKey(key);
  if (!on) return false;
  // Without this value IsSupported alone decides; any other failure, such as a path over 512
  // bytes, means no.
  if (read == ERROR_FILE_NOT_FOUND) return true;
  if (read != ERROR_SUCCESS) return false;
  size_t held = configurationSize / sizeof(WCHAR);
  size_t end = 0;
  while (end < held && configuration[end]) ++end;
  // At 256 the terminator written next would fall outside the array; a shorter value without one
  // is ended where its data stops.
  if (end == std::size(configuration)) return false;  // no terminator within the value's room
  configuration[end] = 0;
  if (end == 0) return true;
  char path[kConfigurationBytes];
  if (WideCharToMultiByte(CP_ACP, 0, configuration, -1, path, sizeof path, nullptr, nullptr) == 0) return false;
  char webSupport[4] = {};
  GetPrivateProfileStringA("CONFIGURE", "WEB_SUPPORT", "", webSupport, sizeof webSupport, path);
  // Just the exact text "0" switches the page off; "1" or "00" leaves it on.
  return strcmp(webSupport, "0") != 0;
}
