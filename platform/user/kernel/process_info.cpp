// What a process may ask about itself and its machine: its pseudo-handle, and whether it
// runs under 32-bit emulation, which holds on a machine with a 64-bit processor
// architecture (the Session Manager's PROCESSOR_ARCHITECTURE, seeded "x86").
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/kernel.h>

#include <strings.h>

#include <string>

using namespace standin;

namespace {

// The pseudo-handle every process uses for itself.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(LONG_PTR(-1));

std::string ProcessorArchitecture() {
  auto value = registry::GetValue(kEnvironmentKey, "PROCESSOR_ARCHITECTURE");
  if (!value) return {};
  std::u16string wide;
  for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
    char16_t c = char16_t(value->data[i] | (value->data[i + 1] << 8));
    if (!c) break;
    wide.push_back(c);
  }
  return WideToUtf8(wide);
}

}  // namespace

extern "C" {

HANDLE WINAPI GetCurrentProcess() { return kCurrentProcess; }

BOOL WINAPI IsWow64Process(HANDLE process, BOOL* wow64) {
  if (!wow64) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process != kCurrentProcess) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::string architecture = ProcessorArchitecture();
  *wow64 = strcasecmp(architecture.c_str(), "AMD64") == 0 || strcasecmp(architecture.c_str(), "IA64") == 0;
  return TRUE;
}

}  // extern "C"
