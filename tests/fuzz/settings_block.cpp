// Settings blocks from outside (the block a journal carries) turned into a printer's
// settings record by ConvertTagListToDevmode, through the loaded library. A block has no
// length of its own: the caller's memory holds it and ends with its terminator, so the
// input is followed by zero bytes as far as the largest record reaches. The answer is a
// whole record or a refusal.
#include "fuzz_support.h"

#include <common/devmode.h>
#include <common/settings_block.h>
#include <standin/system.h>
#include <win/printer_interface.h>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik XL 4500";
constexpr size_t kPadding = 0x10000 + 2;

using ConvertTagList = LONG(WINAPI*)(LPVOID, LPCWSTR, const SettingsBlockHeader*, DriverDevmode*);
using ConvertDevMode = BOOL(WINAPI*)(LPCWSTR, const DEVMODEW*, DEVMODEW*, LPDWORD, DWORD);

HMODULE library;

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  library = HoldInterfaceLibrary();
}

std::vector<std::string> Seeds() {
  // A header alone, and a header with one numeric and one choice-like record.
  SettingsBlockHeader header{};
  header.h.size = sizeof header;
  header.h.id = 65;
  std::string head(reinterpret_cast<const char*>(&header), sizeof header);
  std::vector<std::string> seeds{head};
  for (WORD id = 1; id < 80; id += 7) {
    NumericSetting numeric{};
    numeric.h.size = sizeof numeric;
    numeric.h.id = id;
    numeric.current = 2;
    numeric.maximum = 99;
    seeds.push_back(head + std::string(reinterpret_cast<const char*>(&numeric), sizeof numeric));
  }
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  std::vector<BYTE> block(data, data + size);
  block.resize(size + kPadding, 0);
  DriverDevmode out{};
  LONG result = zbfuzz::Export<ConvertTagList>(library, "ConvertTagListToDevmode")(
      nullptr, u"Office", reinterpret_cast<const SettingsBlockHeader*>(block.data()), &out);
  Check(result == 0 || result == 1, "an unexpected answer");
  if (result == 1)
    Check(out.pub.dmSize == kDevmodePublicSize && out.pub.dmDriverExtra == kDevmodePrivateSize,
          "a converted record of another shape");
  return 0;
}
