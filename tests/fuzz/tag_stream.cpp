// Tag streams read from printer data: the value DefDrvCfgData holds whatever was stored
// or forced into it, loaded with TagStreamLoad and walked element by element, every
// element entered, read in pieces, its payload taken, rewound and closed. A walk must
// stay within the elements it entered and end.
#include "fuzz_support.h"

#include <common/printer_data.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <ui/front/library_module.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/tagstream/tag_stream.h>
#include <win/spooler.h>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik XL 4500";

// Walks the elements of the innermost open element (or the top level); the bytes of
// payload seen.
DWORD Walk(TagStream** stream, int depth, zbfuzz::Input& steps) {
  DWORD seen = 0;
  DWORD tag = 0;
  for (int elements = 0; elements < 4096 && TagStreamOpenNext(stream, &tag); ++elements) {
    const BYTE* payload = nullptr;
    DWORD length = TagStreamPayload(stream, &payload);
    zbfuzz::Check(length == 0 || payload != nullptr, "a payload without an address");
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < length; ++i) sum = BYTE(sum + payload[i]);  // every payload byte is readable
    seen += length;
    BYTE piece[7];
    switch (steps.Take<uint8_t>() % 4) {
      case 0:
        if (depth < 32) seen += Walk(stream, depth + 1, steps);
        break;
      case 1:
        while (TagStreamRead(stream, piece, sizeof piece) == sizeof piece) {
        }
        break;
      case 2:
        TagStreamRewind(stream);
        if (depth < 32) Walk(stream, depth + 1, steps);
        break;
      default:
        break;
    }
    zbfuzz::Check(TagStreamEnd(stream) == 1, "an element entered cannot be closed");
  }
  return seen;
}

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  SetLibraryModule(HoldInterfaceLibrary());
}

std::vector<std::string> Seeds() {
  // The DCD the library stores for a new printer, and a stream of nested elements.
  DriverDevmode settings{};
  GetPrinterDevmode(Printer(kPrinter), &settings, nullptr, DM_OUT_BUFFER);
  std::vector<std::string> seeds;
  if (auto stored = standin::spooler::GetData(kPrinter, printer_data::kDefDrvCfgData))
    seeds.push_back(SeedWriter().Put(uint32_t(0)).Append({reinterpret_cast<const char*>(stored->data.data()),
                                                            stored->data.size()}).Done());
  TagStream* stream = nullptr;
  TagStreamCreate(&stream);
  TagStreamBegin(&stream, 1);
  TagStreamBegin(&stream, 2);
  TagStreamWrite(&stream, "abcdefgh", 8);
  TagStreamEnd(&stream);
  TagStreamBegin(&stream, 3);
  TagStreamEnd(&stream);
  TagStreamEnd(&stream);
  DWORD length = 0;
  BYTE* bytes = TagStreamDetach(&stream, &length);
  seeds.push_back(SeedWriter().Put(uint32_t(0x03020100)).Append({reinterpret_cast<const char*>(bytes), length}).Done());
  FreeHandedOut(bytes);
  TagStreamDestroy(&stream);
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  std::string_view stepBytes = input.Bytes(4);
  std::string_view value = input.Rest();
  HANDLE printer = Printer(kPrinter);
  SetPrinterDataA(printer, const_cast<LPSTR>(printer_data::kDefDrvCfgData), REG_BINARY,
                  reinterpret_cast<LPBYTE>(const_cast<char*>(value.data())), DWORD(value.size()));
  TagStream* stream = nullptr;
  Check(TagStreamCreate(&stream) == 1, "no stream");
  WORD loaded = TagStreamLoad(&stream, printer_data::kDefDrvCfgData, printer);
  Check(loaded == (value.empty() ? 0 : 1), "a stored value not loaded");
  Input steps(reinterpret_cast<const uint8_t*>(stepBytes.data()), stepBytes.size());
  DWORD seen = Walk(&stream, 0, steps);
  Check(seen <= value.size() * 40, "a walk read more than the stream holds");
  TagStreamRewind(&stream);
  Walk(&stream, 0, steps);
  TagStreamDestroy(&stream);
  return 0;
}
