// The printer toolkit bridge: requests to ZBQRN4TE and the feedback it sends back while
// it runs, which edits the printer's overlay macros and installed fonts.
#include <ui/front/toolkit_bridge.h>

#include <common/fonts/device_font_setup.h>
#include <common/fonts/font_files.h>
#include <ui/front/library_module.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tables/printer_data_table.h>
#include <ui/settings/tables/table_access.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstring>
#include <string>

namespace {

// Builds, passes on and reads tagged lists: elements of a tag, a step and data in one locked
// global memory block. CallToolKitUtil finds the printer's port and calls CallToolKitCommon, which
// loads the toolkit, has BuildToolkitRequest fill a TaggedListWriter and hands the finished list
// to the toolkit's entry. ZBToolKitFeedBack takes lists the other way: it checks them with
// ReadTaggedList, gathers their elements into font or macro groups and edits or lists the
// printer's tables. Both directions share one result word, whose address travels in the request
// and which the feedback sets after an editing command.
constexpr DWORD kMaximumElementData = 0xFFFF - kTaggedElementOverhead;
constexpr WORD kMacroFieldId = 1, kMacroFieldName = 2, kMacroFieldType = 4;

// Put together byte by byte, low byte first, because elements follow each other without padding
// and a value may lie at an odd address.
WORD ReadWord(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
DWORD ReadDword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// The data width a numeric tag must have, 0 for a text, -1 for anything else.
int NumberWidth(WORD tag) {
  // The kind tags fall under the default on purpose: a request gives them a word, a font list
  // gives them no data, so their length cannot be checked and their data must not be read.
  switch (tag) {
    case kTagFormat:
    case kTagMacroType:
    case kTagMacroId: return 2;
    case kTagResultWord: return 4;
    case kTagPrinter:
    case kTagMacroName:
    case kTagSoftFontPath:
    case kTagSoftFontSecond:
    case kTagCartridgePath: return 0;
    default: return -1;
  }
}

// Valid only for tags that NumberWidth maps to 0, since ReadTaggedList has found the ending zero
// inside the data of just those.
const char* Text(const TaggedElement& e) { return reinterpret_cast<const char*>(e.data); }

// Inverse of TagOfKind for kinds 1, 3 and 4. Here 0 means the tag is not a kind tag, there it
// means the kind has no tag.
WORD KindOfTag(WORD tag) { return tag == kTagKind1 ? 1 : tag == kTagKind3 ? 3 : tag == kTagKind4 ? 4 : 0; }
WORD TagOfKind(WORD kind) { return kind == 1 ? kTagKind1 : kind == 3 ? kTagKind3 : kind == 4 ? kTagKind4 : 0; }
bool IsKindTag(WORD tag) { return KindOfTag(tag) != 0; }

// The groups of a feedback list: runs of the group's tags, each ending before the first
// tag that repeats one it holds. The three kind tags count as one: a group has one kind,
// so a kind element begins the next font or macro as it does in the request's lists.
template <class IsGroupTag>
std::vector<std::vector<TaggedElement>> Groups(const std::vector<TaggedElement>& elements, IsGroupTag isGroupTag) {
  std::vector<std::vector<TaggedElement>> groups;
  std::vector<TaggedElement> current;
  auto same = [](WORD a, WORD b) { return a == b || (IsKindTag(a) && IsKindTag(b)); };
  auto holds = [&](WORD tag) {
    for (const TaggedElement& e : current)
      if (same(e.tag, tag)) return true;
    return false;
  };
  for (const TaggedElement& e : elements) {
    if (!isGroupTag(e.tag)) continue;
    if (holds(e.tag)) {
      // The repeated tag closes the run and opens the next. For example kind 1, path A, kind 3,
      // path B gives two groups, split at kind 3 because it counts as the same tag as kind 1.
      groups.push_back(std::move(current));
      current.clear();
    }
    current.push_back(e);
  }
  if (!current.empty()) groups.push_back(std::move(current));
  return groups;
}

// A group counts as found once it has an id or a name; a kind alone does not make one. The name
// points into the feedback list, so a group must not outlive it.
struct MacroGroup {
  bool found = false;
  bool hasName = false;
  WORD id = 0xFFFF;  // a group without tag 8
  const char* name = nullptr;
  WORD kind = 0;
};
struct FontGroup {
  const char* softFont = nullptr;
  const char* secondName = nullptr;
  const char* cartridge = nullptr;
  WORD kind = 0;
  // A second name or a kind alone names no font, so the commands skip such a group.
  bool found() const { return softFont || cartridge; }
};

std::vector<MacroGroup> MacroGroups(const std::vector<TaggedElement>& elements) {
  std::vector<MacroGroup> groups;
  for (const auto& run : Groups(elements, [](WORD t) { return t == kTagMacroId || t == kTagMacroName || IsKindTag(t); })) {
    MacroGroup g;
    for (const TaggedElement& e : run) {
      if (e.tag == kTagMacroId) g.id = ReadWord(e.data), g.found = true;
      else if (e.tag == kTagMacroName) g.name = Text(e), g.hasName = g.found = true;
      else g.kind = KindOfTag(e.tag);
    }
    groups.push_back(g);
  }
  return groups;
}

std::vector<FontGroup> FontGroups(const std::vector<TaggedElement>& elements) {
  std::vector<FontGroup> groups;
  for (const auto& run : Groups(elements, [](WORD t) {
         return t == kTagSoftFontPath || t == kTagSoftFontSecond || t == kTagCartridgePath || IsKindTag(t);
       })) {
    FontGroup g;
    for (const TaggedElement& e : run) {
      if (e.tag == kTagSoftFontPath) g.softFont = Text(e);
      else if (e.tag == kTagSoftFontSecond) g.secondName = Text(e);
      else if (e.tag == kTagCartridgePath) g.cartridge = Text(e);
      else g.kind = KindOfTag(e.tag);
    }
    groups.push_back(g);
  }
  return groups;
}

// Whether the file at `path` reads as an installed metrics file of its kind, as the
// device-font set-up reads it. A file that cannot be read is none.
bool IsMetricsFile(const char* path, bool cartridge) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  bool ok = false;
  // The size is checked before the buffer is made, so an empty, oversized or unmeasurable file is
  // refused without being read.
  if (size != INVALID_FILE_SIZE && size > 0 && size <= kInstalledMetricsMaximum) {
    std::vector<BYTE> bytes(size);
    DWORD read = 0;
    ok = ReadFile(file, bytes.data(), size, &read, nullptr) && read == size &&
         (cartridge ? IsCartridgeMetricsFile(bytes.data(), size) : IsSoftFontMetricsFile(bytes.data(), size));
  }
  CloseHandle(file);
  return ok;
}

// Asks for full access first and falls back to the default access, so a user without
// administration rights still gets a handle. The caller closes it with ClosePrinter.
HANDLE OpenPrinterByName(const char* printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(const_cast<LPSTR>(printerName), &printer, &all)) return printer;
  return OpenPrinterA(const_cast<LPSTR>(printerName), &printer, nullptr) ? printer : nullptr;
}

// The answer of a list command: the new list, locked, as a number.
DWORD ListAnswer(TaggedListWriter& list, bool filled) {
  // On failure the list stays with the caller's writer, whose destructor frees it; on success the
  // block passes to whoever receives the number.
  if (!filled || !list.End()) return 0;
  return DWORD(reinterpret_cast<uintptr_t>(list.Take()));
}

}  // namespace

// Frees only a list that was not taken, which covers a build given up halfway.
TaggedListWriter::~TaggedListWriter() {
  if (block_) {
    GlobalUnlock(block_);
    GlobalFree(block_);
  }
}

// A failure is remembered and every later Add is refused, so a list with an element missing can
// never be taken. The length limit keeps the step, which is length plus overhead, within a WORD.
bool TaggedListWriter::Add(WORD tag, const void* data, DWORD length) {
  if (failed_) return false;
  if (length > kMaximumElementData) {
    failed_ = true;
    return false;
  }
  if (!block_) {
    block_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInitialSize);
    data_ = block_ ? static_cast<BYTE*>(GlobalLock(block_)) : nullptr;
    if (!data_) {
      failed_ = true;
      return false;
    }
    size_ = kInitialSize;
  }
  // Grows to just what this element needs: with 100 bytes used and 4 to add, fewer than 10 free
  // bytes make the block 110 long.
  if (size_ - used_ < length + 6) {
    DWORD grown = used_ + length + 6;
    // The block is unlocked so that it can move, and locked again afterwards because its address
    // may have changed. When growing fails the old block is still owned and is locked again, which
    // keeps the destructor's unlock and free valid.
    GlobalUnlock(block_);
    HGLOBAL bigger = GlobalReAlloc(block_, grown, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (bigger) {
      block_ = bigger;
      size_ = grown;
    }
    data_ = static_cast<BYTE*>(GlobalLock(block_));
    if (!bigger || !data_) {
      failed_ = true;
      return false;
    }
  }
  BYTE* at = data_ + used_;
  WORD step = WORD(length + kTaggedElementOverhead);
  memcpy(at, &tag, 2);
  memcpy(at + 2, &step, 2);
  // A kind element of a font list comes with null data and length 0, so the copy is skipped.
  if (length) memcpy(at + 4, data, length);
  at[4 + length] = 0;
  used_ += step;
  return true;
}

bool TaggedListWriter::AddText(WORD tag, const char* text) { return AddText(tag, std::string_view(text ? text : "")); }

bool TaggedListWriter::AddText(WORD tag, std::string_view text) {
  // A view need not end in a zero, so the text is copied to get one. The length counts that zero:
  // "LPT1" is stored as 5 bytes and an empty text as 1, which is what the reader's text check
  // relies on.
  std::string bytes(text);
  return Add(tag, bytes.c_str(), DWORD(bytes.size() + 1));
}

// Gives up ownership of the still locked block; FreeTaggedList unlocks and frees it. Write the end
// element first, as ReadTaggedList refuses a list without one. The used size is not reset, so a
// writer serves for one list.
BYTE* TaggedListWriter::Take() {
  if (failed_ || !block_) return nullptr;
  BYTE* list = data_;
  block_ = nullptr;
  data_ = nullptr;
  return list;
}

void FreeTaggedList(BYTE* list) {
  if (!list) return;
  // Finds the handle from the address, so the pointer must be the one Take returned, not one
  // further into the list.
  HGLOBAL block = GlobalHandle(list);
  if (!block) return;
  GlobalUnlock(block);
  GlobalFree(block);
}

// Walks the block by each element's step and refuses the whole list at the first bad one. The
// elements point into the list and are good only while it lives. On failure the vector may hold
// the elements read so far, so callers must check the result.
bool ReadTaggedList(const BYTE* list, std::vector<TaggedElement>* elements) {
  elements->clear();
  if (!list) return false;
  HGLOBAL block = GlobalHandle(list);
  SIZE_T size = block ? GlobalSize(block) : 0;
  if (!size) return false;
  for (SIZE_T at = 0;;) {
    if (size - at < 4) return false;  // no end element inside the block
    WORD tag = ReadWord(list + at), step = ReadWord(list + at + 2);
    if (tag == kTagEnd) return true;
    // The lower bound makes each pass move forward and keeps the data length from wrapping below
    // zero; the upper bound keeps the element in the block and the next subtraction from wrapping.
    if (step < kTaggedElementOverhead || step > size - at) return false;
    TaggedElement e{tag, WORD(step - kTaggedElementOverhead), list + at + 4};
    int width = NumberWidth(tag);
    if (width > 0 && e.length != width) return false;
    // A text without a zero in its own data is refused, and so is one of length 0, so that Text
    // can be used as a plain string.
    if (width == 0 && !memchr(e.data, 0, e.length)) return false;
    elements->push_back(e);
    at += step;
  }
}

bool AddMacroList(TaggedListWriter& list, const char* printerName, WORD macroType) {
  PrinterDataTable* table = OpenMacroTable(printerName);
  if (!table) return false;
  // A stored type of 32 or more is in no mask; a record without a type counts as 0 here.
  DWORD mask = macroType < 32 ? DWORD(1) << macroType : 0;
  // The default type also takes in type 0, and with it the records that have no type.
  if (macroType == kDefaultMacroType) mask |= 1;
  bool ok = true;
  for (WORD more = TableFirstRecord(table); more && ok; more = TableNextRecord(table)) {
    WORD type = 0, id = 0;
    std::string_view name;
    TableGetWordField(table, kMacroFieldType, &type);
    // The range is tested before the shift, because shifting a 32-bit value by 32 or more is
    // undefined. Type 4, for instance, tests bit 0x10.
    if (type >= 32 || !(mask & (DWORD(1) << type))) continue;
    if (!TableGetWordField(table, kMacroFieldId, &id) || !table_access::ReadText(table, kMacroFieldName, &name))
      continue;  // a record without its id or name describes no overlay
    ok = list.AddWord(kTagMacroId, id) && list.AddText(kTagMacroName, name);
  }
  FreeTableHandle(table);
  return ok;
}

bool AddFontList(TaggedListWriter& list, const char* printerName) {
  HANDLE printer = OpenPrinterByName(printerName);
  if (!printer) return false;
  bool ok = true;
  for (bool soft : {true, false}) {
    PrinterDataTable* table =
        soft ? LoadSoftFontMetricsFile(printerName, printer) : LoadCartridgeMetricsFile(printerName, printer);
    if (!table) {
      ok = false;
      break;
    }
    for (WORD more = TableFirstRecord(table); more && ok; more = TableNextRecord(table)) {
      WORD kind = 0;
      std::string_view path, second;
      TableGetWordField(table, soft ? kSoftFontKind : kCartridgeKind, &kind);
      // Tested before anything is written, so a record without a path leaves no stray kind element
      // that would join the next font.
      if (!table_access::ReadText(table, soft ? kSoftFontPath : kCartridgePath, &path)) continue;
      // The kind goes ahead of the names because Groups begins a new font at a kind element.
      if (WORD tag = TagOfKind(kind)) ok = list.Add(tag, nullptr, 0);
      if (soft) {
        if (ok && table_access::ReadText(table, kSoftFontSecondName, &second) && !second.empty())
          ok = list.AddText(kTagSoftFontSecond, second);
        ok = ok && list.AddText(kTagSoftFontPath, path);
      } else {
        ok = ok && list.AddText(kTagCartridgePath, path);
      }
    }
    FreeTableHandle(table);
  }
  ClosePrinter(printer);
  return ok;
}

// Returns a finished, locked list that the caller frees with FreeTaggedList, or null for an
// unknown type or when any part fails. The result word must stay alive as long as the toolkit may
// use the list.
BYTE* BuildToolkitRequest(WORD type, const char* printerName, const char* port, const char* extra, WORD macroType,
                          const WORD (&options)[3], WORD* resultWord) {
  WORD format;
  switch (type) {
    case kToolkitRequestOptionsExtra:
    case kToolkitRequestOptions: format = 3; break;
    case kToolkitRequestMacros: format = 4; break;
    case kToolkitRequestFontOptions: format = 1; break;
    case kToolkitRequestFonts: format = 13; break;
    default: return nullptr;
  }
  TaggedListWriter list;
  bool ok = list.AddWord(kTagFormat, format) && list.AddWord(kTagMacroType, macroType) && list.AddWord(kTagOne, 1) &&
            list.AddText(kTagPrinter, printerName) && list.AddText(kTagInterface, kToolkitInterfaceName) &&
            list.AddText(kTagPort, port) && list.AddDword(kTagResultWord, DWORD(reinterpret_cast<uintptr_t>(resultWord)));
  // Here the kind tags carry the three option words, not the kind of a font or macro.
  if (ok && type != kToolkitRequestMacros && type != kToolkitRequestFonts)
    ok = list.AddWord(kTagKind1, options[0]) && list.AddWord(kTagKind3, options[1]) &&
         list.AddWord(kTagKind4, options[2]);
  if (ok && type == kToolkitRequestOptionsExtra) ok = list.AddText(kTagExtra, extra);
  if (ok && type == kToolkitRequestMacros) ok = AddMacroList(list, printerName, macroType);
  ok = ok && list.AddWord(kTagNinetySix, 96);
  if (ok && type == kToolkitRequestFonts) ok = AddFontList(list, printerName);
  ok = ok && list.End();
  return ok ? list.Take() : nullptr;
}

// Returns 1 only if the feedback set the result word during the call. 0 means that nothing was
// edited or that the toolkit, its entry or the request could not be had.
DWORD WINAPI CallToolKitCommon(HWND owner, const char* printerName, const char* port, WORD requestType, WORD option1,
                               WORD option2, WORD macroType, const char* extra) {
  // The toolkit is loaded by its full path in this library's folder only: a bare name
  // would search the current folder too.
  char path[MAX_PATH];
  DWORD folder = ModuleFolderA(LibraryModule(), path, sizeof path, MAX_PATH);
  // The file name is appended directly, so the folder text must already end in its separator, and
  // the name must fit with its ending zero.
  if (!folder || folder + sizeof kToolkitFileName > sizeof path) return 0;
  strcpy(path + folder, kToolkitFileName);
  HMODULE toolkit = LoadLibraryA(path);
  if (!toolkit) return 0;
  WORD options[3] = {0, 0, 0};
  if (requestType == kToolkitRequestOptionsExtra || requestType == kToolkitRequestOptions ||
      requestType == kToolkitRequestFontOptions) {
    options[0] = 1;
    options[1] = option1 ? 1 : 0;
    options[2] = option2 ? 1 : 0;
  }
  // The toolkit sets this word through the feedback while it runs.
  WORD result = 0;
  auto entry = reinterpret_cast<PFN_ZBToolKit>(reinterpret_cast<void*>(GetProcAddress(toolkit, kToolkitEntryName)));
  if (entry) {
    BYTE* request = BuildToolkitRequest(requestType, printerName, port, extra, macroType, options, &result);
    if (request) {
      // The request holds the address of a local variable, so it is of use only during this call;
      // it is freed as soon as the entry returns.
      entry(owner, LibraryModule(), request);
      FreeTaggedList(request);
    }
  }
  FreeLibrary(toolkit);
  return result ? 1 : 0;
}

// Returns 1 whatever the toolkit did. Mind the parameter order: the extra text comes before the
// options here and last in CallToolKitCommon.
DWORD WINAPI CallToolKitUtil(HWND owner, const char* printerName, WORD requestType, const char* extra, WORD option1,
                             WORD option2, WORD macroType) {
  HANDLE printer = printerName ? OpenPrinterByName(printerName) : nullptr;
  std::string port = "LPT1";
  if (printer) {
    DWORD needed = 0;
    // The first call is meant to fail and report the size needed, the second fills the buffer. If
    // either goes another way, or the printer did not open, the port stays LPT1.
    if (!LockedGetPrinterA(printer, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed) {
      std::vector<BYTE> info(needed);
      if (LockedGetPrinterA(printer, 2, info.data(), needed, &needed)) {
        const char* read = reinterpret_cast<const PRINTER_INFO_2A*>(info.data())->pPortName;
        if (read) port = read;
      }
    }
  }
  CallToolKitCommon(owner, printerName, port.c_str(), requestType, option1, option2, macroType, extra);
  if (printer) ClosePrinter(printer);
  return 1;
}

// Runs while the toolkit's entry is active. The first element of each header tag counts and later
// ones are ignored. A malformed list, a macro type outside 4 to 6 or a missing printer name gives
// 0 before any table is touched, for font commands too.
DWORD WINAPI ZBToolKitFeedBack(DWORD, BYTE* list) {
  std::vector<TaggedElement> elements;
  if (!ReadTaggedList(list, &elements)) return 0;
  WORD command = 0, macroType = kDefaultMacroType;
  const char* printer = nullptr;
  WORD* resultWord = nullptr;
  bool sawCommand = false, sawType = false;
  for (const TaggedElement& e : elements) {
    if (e.tag == kTagFormat && !sawCommand) command = ReadWord(e.data), sawCommand = true;
    else if (e.tag == kTagMacroType && !sawType) macroType = ReadWord(e.data), sawType = true;
    else if (e.tag == kTagPrinter && !printer) printer = Text(e);
    // The address comes from the toolkit, which runs in this process and was handed it.
    else if (e.tag == kTagResultWord && !resultWord) resultWord = reinterpret_cast<WORD*>(uintptr_t(ReadDword(e.data)));
  }
  if (macroType < 4 || macroType > 6) return 0;
  if (table_access::IsEmpty(printer)) return 0;

  DWORD answer = 0;
  bool changed = false, fontsChanged = false;
  switch (command) {
    case kToolkitDeleteFonts:
      for (const FontGroup& g : FontGroups(elements)) {
        if (!g.found()) continue;
        answer = 1;
        // An empty second name is passed as null, the same as one that was not sent.
        if (g.softFont) DeleteSoftFontRecord(printer, g.softFont, table_access::IsEmpty(g.secondName) ? nullptr : g.secondName);
        if (g.cartridge) DeleteCartridgeMetricsRecord(printer, g.cartridge);
      }
      changed = fontsChanged = true;
      break;
    case kToolkitClearFonts:
      ClearSoftFontRecords(printer);
      ClearCartridgeMetricsRecords(printer);
      answer = 1;
      changed = fontsChanged = true;
      break;
    case kToolkitAddFonts:
      for (const FontGroup& g : FontGroups(elements)) {
        if (!g.found()) continue;
        answer = 1;
        // Only a file that reads as a metrics file of its kind goes where the graphics
        // driver parses it; an unreadable one keeps the record of its path.
        if (g.softFont && IsMetricsFile(g.softFont, false)) AddSoftFontRecord(printer, g.softFont, g.secondName, g.kind);
        if (g.cartridge && IsMetricsFile(g.cartridge, true)) AddCartridgeMetricsRecord(printer, g.cartridge, g.kind);
      }
      changed = fontsChanged = true;
      break;
    case kToolkitDeleteMacros:
      for (const MacroGroup& g : MacroGroups(elements)) {
        if (!g.found) continue;
        answer = 1;
        DeleteMacroRecord(printer, g.id, g.hasName ? g.name : nullptr, macroType);
      }
      changed = true;
      break;
    case kToolkitClearMacros:
      ClearMacroTable(printer);
      answer = 1;
      changed = true;
      break;
    case kToolkitAddMacros:
      for (const MacroGroup& g : MacroGroups(elements)) {
        if (!g.found) continue;
        answer = 1;
        // A new record needs a name, so a group with only an id is answered with 1 but adds
        // nothing.
        if (g.hasName) AddMacroRecord(printer, g.id, g.name, g.kind, macroType);
      }
      changed = true;
      break;
    case kToolkitChooseMacroId: {
      std::vector<MacroGroup> groups = MacroGroups(elements);
      if (!groups.empty()) {
        const MacroGroup& g = groups.front();
        // Only the first group is used and the answer is the function's own result. The result
        // word stays as it was, since choosing an id does not count as a change.
        answer = ChooseMacroId(printer, g.id, g.hasName ? g.name : "", macroType);
      }
      break;
    }
    case kToolkitListFonts: {
      TaggedListWriter out;
      answer = ListAnswer(out, AddFontList(out, printer));
      break;
    }
    case kToolkitListMacros: {
      TaggedListWriter out;
      answer = ListAnswer(out, AddMacroList(out, printer, macroType));
      break;
    }
    default: break;
  }
  // Listing and choosing leave the word alone, so CallToolKitCommon reports 0 for a run that did
  // nothing else.
  if (changed && resultWord) *resultWord = 1;
  // Comes after the record edits, and only for font commands; macro edits leave the summary file
  // in place.
  if (fontsChanged) DeleteFontSummaryFile(printer);
  return answer;
}
