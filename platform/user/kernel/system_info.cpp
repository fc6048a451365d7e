// The computer name of the simulated machine and the logon name of its user, kept in the
// machine's registry so that every process of the machine sees the same names.
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/system_info.h>

#include <cstring>
#include <string>

using namespace standin;

namespace {

// Answers the computer-name and user-name queries from two registry text values, with a fixed name
// when a value gives no usable text. The exported functions read the registry on each call and
// cache nothing here, so a name written by SetLogonUserName shows in the next query. Each takes a
// size in characters and, when the buffer is null or too small, writes back the room needed,
// terminator included.
constexpr const char* kComputerNameKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr const char* kDefaultComputerName = "ZBHOST";
constexpr const char* kSessionKey = "HKEY_CURRENT_USER\\Volatile Environment";
constexpr const char* kDefaultUserName = "ZBUSER";
constexpr DWORD kTextValueType = 1;  // REG_SZ

// A REG_SZ value in the active code page; `fallback` when it is missing or does not convert.
std::string TextValue(const char* key, const char* valueName, const char* fallback) {
  auto value = registry::GetValue(key, valueName);
  // Fewer than two bytes hold no UTF-16 unit. An odd last byte is dropped by the division below: 5
  // bytes give 2 units.
  if (!value || value->data.size() < 2) return fallback;
  std::u16string wide(reinterpret_cast<const char16_t*>(value->data.data()), value->data.size() / 2);
  while (!wide.empty() && wide.back() == u'\0') wide.pop_back();
  std::string name;
  // A value made only of terminators counts as missing, so callers never get an empty stored name.
  if (wide.empty() || !EncodeCodePage(ActiveCodePage(), wide, name)) return fallback;
  return name;
}

std::string ComputerName() { return TextValue(kComputerNameKey, "ComputerName", kDefaultComputerName); }

}  // namespace

extern "C" BOOL WINAPI GetComputerNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name = ComputerName();
  if (!buffer || *size < name.size() + 1) {
    *size = DWORD(name.size() + 1);
    SetLastErrorValue(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  // Success reports the length without the terminator, unlike the user name functions: "ZBHOST"
  // needs room for 7 and reports 6.
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = DWORD(name.size());
  return TRUE;
}

extern "C" BOOL WINAPI GetUserNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name = TextValue(kSessionKey, "USERNAME", kDefaultUserName);
  if (!buffer || *size < name.size() + 1) {
    *size = DWORD(name.size() + 1);
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The count written back here includes the terminator, so "ZBUSER" reports 7.
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = DWORD(name.size() + 1);
  return TRUE;
}

extern "C" BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = standin::Utf8ToWide(TextValue(kSessionKey, "USERNAME", kDefaultUserName));
  if (!buffer || *size < name.size() + 1) {
    *size = DWORD(name.size() + 1);
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The size is compared in characters but copied in bytes.
  memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *size = DWORD(name.size() + 1);
  return TRUE;
}

namespace standin {

void SetLogonUserName(const std::string& name) {
  // Removing the value brings the default name back.
  if (name.empty()) {
    registry::DeleteValue(kSessionKey, "USERNAME");
    return;
  }
  std::u16string wide = Utf8ToWide(name);
  wide.push_back(u'\0');
  registry::CreateKey(kSessionKey);
  registry::SetValue(kSessionKey, "USERNAME", kTextValueType, wide.data(), wide.size() * sizeof(char16_t));
}

}  // namespace standin
