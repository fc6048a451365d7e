// The computer name of the simulated machine.
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/system_info.h>

#include <cstring>
#include <string>

using namespace standin;

namespace {

constexpr const char* kComputerNameKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr const char* kDefaultComputerName = "ZBHOST";

std::string ComputerName() {
  auto value = registry::GetValue(kComputerNameKey, "ComputerName");
  if (!value || value->data.size() < 2) return kDefaultComputerName;
  std::u16string wide(reinterpret_cast<const char16_t*>(value->data.data()), value->data.size() / 2);
  while (!wide.empty() && wide.back() == u'\0') wide.pop_back();
  std::string name;
  if (wide.empty() || !EncodeCodePage(ActiveCodePage(), wide, name)) return kDefaultComputerName;
  return name;
}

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
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = DWORD(name.size());
  return TRUE;
}
