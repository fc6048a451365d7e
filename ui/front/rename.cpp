// Rename: a printer's per-user values and its printer data carried over to its new name.
// The old per-user key goes only once every value was read and written under the new
// name, so a failed copy loses nothing; the old printer data stays where it was.
#include <ui/front/install_log.h>
#include <win/kernel.h>
#include <win/nls.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kUserPrintersKey[] = "Software\\Zembrik\\Printers\\";
constexpr char kPrintersKey[] = "System\\CurrentControlSet\\control\\print\\printers\\";
constexpr size_t kNameLimit = 255;

// The caller's record: only its third and fourth fields are read.
struct RenameInfo {
  DWORD unused0;
  DWORD unused1;
  const char* oldName;
  const char* newName;
};
static_assert(sizeof(RenameInfo) == 16);

std::u16string Wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(size_t(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(size_t(n - 1));
  return wide;
}

// A name a key path can take: 1 to 255 characters, without a backslash.
bool UsableName(const char* name) {
  if (!name) return false;
  size_t length = strnlen(name, kNameLimit + 1);
  return length > 0 && length <= kNameLimit && !memchr(name, '\\', length);
}

// Copies every value of `from` into `to`; true when each was read and written. `written`
// hears of each copied value.
template <class Written>
bool CopyValues(HKEY from, HKEY to, Written written) {
  // The buffers fit the longest name and data of the key.
  DWORD longestName = 0, longestData = 0;
  for (DWORD i = 0;; ++i) {
    char probe[kNameLimit + 2];
    DWORD nameSize = sizeof probe, dataSize = 0, type = 0;
    LONG rc = RegEnumValueA(from, i, probe, &nameSize, nullptr, &type, nullptr, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return false;
    if (nameSize > longestName) longestName = nameSize;
    if (dataSize > longestData) longestData = dataSize;
  }
  std::vector<char> name(longestName + 1);
  std::vector<BYTE> data(longestData + 1);
  bool ok = true;
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = DWORD(name.size()), dataSize = DWORD(data.size()), type = 0;
    LONG rc = RegEnumValueA(from, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || RegSetValueExA(to, name.data(), 0, type, data.data(), dataSize) != ERROR_SUCCESS) {
      ok = false;
      continue;
    }
    written(name.data());
  }
  return ok;
}

WORD CopyPrinterUserKey(const std::string& newName, const std::string& oldName) {
  HANDLE printer = nullptr;
  OpenPrinterA(const_cast<LPSTR>(oldName.c_str()), &printer, nullptr);  // for the log only
  std::string oldPath = kUserPrintersKey + oldName, newPath = kUserPrintersKey + newName;
  HKEY oldKey = nullptr, newKey = nullptr;
  WORD result = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, oldPath.c_str(), 0, KEY_READ, &oldKey) == ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_CURRENT_USER, newPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &newKey,
                      nullptr) == ERROR_SUCCESS) {
    std::u16string printerW = Wide(newName), keyW = Wide(newPath);
    bool copied = CopyValues(oldKey, newKey, [&](const char* value) {
      std::u16string valueW = Wide(value);
      LogInstalledItem(printerW.c_str(), nullptr, printer, nullptr, nullptr, "hkcu", keyW.c_str(), nullptr,
                       valueW.c_str(), nullptr, kLogPrinterItem);
      LogInstalledItem(printerW.c_str(), nullptr, printer, nullptr, nullptr, "hkcu", keyW.c_str(), nullptr, nullptr,
                       nullptr, kLogPrinterItem);
    });
    RegCloseKey(oldKey);
    oldKey = nullptr;
    if (copied && RegDeleteKeyA(HKEY_CURRENT_USER, oldPath.c_str()) == ERROR_SUCCESS) result = 1;
  }
  if (oldKey) RegCloseKey(oldKey);
  if (newKey) RegCloseKey(newKey);
  if (printer) ClosePrinter(printer);
  return result;
}

WORD CopyPrinterDriverData(const std::string& newName, const std::string& oldName) {
  std::string newPath = kPrintersKey + newName, oldPath = kPrintersKey + oldName + "\\PrinterDriverData";
  HKEY printerKey = nullptr, newKey = nullptr, oldKey = nullptr;
  WORD result = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, newPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &printerKey,
                      nullptr) == ERROR_SUCCESS &&
      RegCreateKeyExA(printerKey, "PrinterDriverData", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &newKey, nullptr) ==
          ERROR_SUCCESS &&
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, oldPath.c_str(), 0, KEY_READ, &oldKey) == ERROR_SUCCESS)
    result = CopyValues(oldKey, newKey, [](const char*) {}) ? 1 : 0;
  for (HKEY key : {oldKey, newKey, printerKey})
    if (key) RegCloseKey(key);
  return result;
}

}  // namespace

ZB_EXPORT DWORD WINAPI Rename(const RenameInfo* info) {
  // Equal names would copy a key onto itself and then delete it.
  if (!info || !UsableName(info->oldName) || !UsableName(info->newName) ||
      strcasecmp(info->oldName, info->newName) == 0)
    return 0;
  std::string oldName = info->oldName, newName = info->newName;
  WORD user = CopyPrinterUserKey(newName, oldName);
  WORD data = CopyPrinterDriverData(newName, oldName);
  return user && data ? 1 : 0;
}
