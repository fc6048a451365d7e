// The printer toolkit's feedback: the input is a tagged list handed to ZBToolKitFeedBack
// in a global block of its own size, as the toolkit sends one. A list the first pass
// refuses answers 0; an answered list of commands 14 and 15 must itself read as a whole
// list. The address in tag 18 comes from the toolkit, which the bridge trusts, so the
// target points every such element at a word of its own before the call.
#include "fuzz_support.h"

#include <common/toolkit.h>
#include <standin/spooler_store.h>
#include <ui/front/library_module.h>
#include <ui/front/toolkit_bridge.h>
#include <win/memory.h>

#include <cstring>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik XL 4500";

std::string Element(WORD tag, const std::string& data) {
  WORD step = WORD(data.size() + kTaggedElementOverhead);
  return std::string(reinterpret_cast<const char*>(&tag), 2) + std::string(reinterpret_cast<const char*>(&step), 2) +
         data + std::string(1, '\0');
}
std::string Word(WORD v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string Text(const char* t) { return std::string(t) + std::string(1, '\0'); }

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  SetLibraryModule(HoldInterfaceLibrary());
}

std::vector<std::string> Seeds() {
  const std::string end = Element(0, "");
  const std::string printer = Element(kTagPrinter, Text(kPrinter));
  std::vector<std::string> seeds;
  for (WORD command : {6, 7, 8, 9, 10, 11, 12, 14, 15})
    seeds.push_back(Element(kTagFormat, Word(command)) + Element(kTagMacroType, Word(6)) + printer +
                    Element(kTagResultWord, std::string(4, '\0')) + Element(kTagMacroId, Word(3)) +
                    Element(kTagMacroName, Text("Logo")) + Element(kTagKind3, "") +
                    Element(kTagSoftFontPath, Text("C:\\FONTS\\A.PFM")) + Element(kTagCartridgePath, Text("C:\\K.PCM")) +
                    end);
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  if (size == 0) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  auto* list = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  Check(list != nullptr, "no memory for the list");
  memcpy(list, data, size);
  WORD result = 0;
  DWORD address = DWORD(reinterpret_cast<uintptr_t>(&result));
  for (size_t at = 0; at + 4 <= size;) {
    WORD tag, step;
    memcpy(&tag, list + at, 2);
    memcpy(&step, list + at + 2, 2);
    if (tag == 0 || step < kTaggedElementOverhead || step > size - at) break;
    if (tag == kTagResultWord && step >= 4 + 4) memcpy(list + at + 4, &address, 4);
    at += step;
  }
  std::vector<TaggedElement> elements;
  bool whole = ReadTaggedList(list, &elements);
  DWORD answer = ZBToolKitFeedBack(0, list);
  if (!whole) Check(answer == 0, "a refused list was answered");
  WORD command = 0;
  for (const TaggedElement& e : elements)
    if (e.tag == kTagFormat) {
      memcpy(&command, e.data, 2);
      break;
    }
  if (whole && answer && (command == kToolkitListFonts || command == kToolkitListMacros)) {
    auto* answered = reinterpret_cast<BYTE*>(uintptr_t(answer));
    std::vector<TaggedElement> listed;
    Check(ReadTaggedList(answered, &listed), "an answered list is not whole");
    FreeTaggedList(answered);
  }
  GlobalUnlock(block);
  GlobalFree(block);
  standin::spooler::DeleteData(kPrinter, "Macro");
  return 0;
}
