// The printer option query. The printer's answer is read once into plain values, each
// count and name within its limit; the sheet's configuration and settings are rebuilt
// only from an answer that read whole.
#include <dialogs/device/printer_query.h>

#include <common/callback_access.h>
#include <common/settings_block.h>
#include <dialogs/language_library.h>
#include <ui/settings/spooler_lock.h>
#include <win/controls.h>
#include <win/images.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messagebox.h>
#include <win/spooler_types.h>
#include <win/window.h>

#include <cstring>
#include <initializer_list>

namespace npa {

namespace {

constexpr int kQueryButton = 6378;
constexpr WORD kConfirmText = 6138, kCaption = 6139, kFailureText = 6140;
constexpr WORD kSourceNameFirst = 7000;  // kinds 1 to 10
constexpr WORD kBinNameFirst = 7010;     // kinds 0 to 13; kind 14 is 7034
constexpr WORD kLastBinName = 7034;
constexpr char kQueryLibrary[] = "ZBQRN4BJ.DLL";
constexpr char kCommLibrary[] = "ZBQRCOMM.DLL";
constexpr char kFinisherBinName[] = "Bin1:Finisher";
constexpr WORD kTypeTrayCode = 7;  // the tray entry of setting 29 whose names the printer gives
// Marks a paper-type entry that has no printer number. Rebuild tests for it before comparing, so a
// printer type numbered 0xFFFF cannot match such an entry.
constexpr WORD kNoPrinterNumber = 0xFFFF;

// Settings read and written.
constexpr WORD kSettingMemory = 20, kSettingDuplex = 23, kSettingSources = 24, kSettingTrayTypes = 29,
               kSettingPlugIn1 = 51, kSettingPlugIn2 = 52, kSettingCaps = 81, kSettingBins = 82;

// Bits of configuration word 0. The envelope field is two bits wide (12 and 13), so it is cleared
// before a value is put in.
constexpr DWORD kDuplexBit = 1u << 10;
constexpr DWORD kMpFeederBit = 1u << 11;
constexpr DWORD kEnvelopeBits = 3u << 12;

// Compares without regard to ASCII case, independent of the locale; bytes outside a to z must be
// equal. Two empty texts compare equal, so callers rule out empty names first.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The length limit keeps the read bounded when the printer's text has no terminator. Null becomes
// an empty name, which Rebuild treats as no name.
std::string Name(const char* text) { return text ? std::string(text, strnlen(text, kMaxNameBytes)) : std::string(); }

bool In(WORD c, std::initializer_list<int> classes) {
  for (int k : classes)
    if (c == k) return true;
  return false;
}

}  // namespace

// Chooses the code page in which the printer's names are decoded from the system's ANSI code page:
// the four East Asian pages use UTF-8, 1250 and 1251 their ISO 8859 counterparts, the rest 850.
UINT PrinterCodePage(UINT acp) {
  switch (acp) {
    case 932:
    case 936:
    case 949:
    case 950: return CP_UTF8;
    case 1250: return 28592;
    case 1251: return 28595;
    default: return 850;
  }
}

// Decodes the name from the printer's code page to UTF-16 and encodes it again in the system's
// ANSI code page. `limit` counts bytes of the result, without a terminator. A name that cannot be
// decoded is passed on as it came, cut to the limit.
std::string ConvertPrinterName(const std::string& name, size_t limit) {
  UINT from = PrinterCodePage(GetACP());
  int wide = name.empty() ? 0 : MultiByteToWideChar(from, 0, name.data(), int(name.size()), nullptr, 0);
  if (wide <= 0) return name.substr(0, limit);
  std::u16string w(size_t(wide), u'\0');
  MultiByteToWideChar(from, 0, name.data(), int(name.size()), w.data(), wide);
  // Character by character (a surrogate pair as one), so the cut falls between characters.
  std::string out;
  for (size_t i = 0; i < w.size();) {
    int units = (w[i] >= 0xD800 && w[i] < 0xDC00 && i + 1 < w.size()) ? 2 : 1;
    char bytes[8];
    int n = WideCharToMultiByte(CP_ACP, 0, w.data() + i, units, bytes, sizeof bytes, nullptr, nullptr);
    // Stops at the first character that does not fit instead of trying later, shorter ones. With a
    // limit of 31 and 30 bytes written, a two-byte character ends the name at 30 bytes.
    if (n <= 0 || out.size() + size_t(n) > limit) break;
    out.append(bytes, size_t(n));
    i += size_t(units);
  }
  return out;
}

// Copies the whole answer into values of its own, so nothing in the result points into the
// library's block. One bad count rejects everything, and no partial answer reaches Rebuild.
std::optional<Answer> ReadAnswer(const NpaAnswer* a) {
  if (!a) return std::nullopt;
  // A null array is accepted when its count is 0. The counts are checked before the loops below
  // index the arrays.
  auto countOk = [](DWORD count, const void* array) { return count <= kMaxEntries && (count == 0 || array); };
  if (!countOk(a->trayCount, a->trays) || !countOk(a->binCount, a->bins) ||
      !countOk(a->paperTypeCount, a->paperTypes))
    return std::nullopt;
  Answer out;
  out.duplex = a->duplex != 0;
  out.memoryMB = a->memoryMB;
  out.option[0] = a->option1 != 0;
  out.option[1] = a->option2 != 0;
  for (DWORD i = 0; i < a->trayCount; ++i) out.trays.push_back({a->trays[i].capacity, Name(a->trays[i].name)});
  for (DWORD i = 0; i < a->binCount; ++i)
    out.bins.push_back({a->bins[i].type, Name(a->bins[i].name), Name(a->bins[i].userName)});
  for (DWORD i = 0; i < a->paperTypeCount; ++i)
    out.paperTypes.push_back({a->paperTypes[i].number, Name(a->paperTypes[i].name)});
  return out;
}

// Both limits belong to the lower class: 250 gives 1, 251 and 550 give 2, 551 gives 3.
unsigned TrayClass(DWORD capacity) { return capacity <= 250 ? 1 : capacity <= 550 ? 2 : 3; }

// Builds the new state from an empty one, so an option the answer does not report is dropped
// rather than kept. It touches no sheet data; Apply writes the result. The order matters: the tray
// 1 rule after the source loop overrides what the loop found, and later bins can overwrite slots
// set by earlier ones.
Result Rebuild(const Inputs& in, const Answer& answer) {
  using options::SetSlot;
  using options::SetTray;
  Result r;
  options::State& s = r.state;
  const WORD c = in.deviceClass;
  s.plugInInstalled[0] = answer.option[0];
  s.plugInInstalled[1] = answer.option[1];

  WORD caps = in.hasCaps ? in.caps : 0;
  bool builtInDuplex = caps & 0x1800;
  if (!answer.duplex) {
    // Without a reported unit, a model with either 0x1800 bit keeps its earlier duplex setting,
    // while other models go to 0. The duplex bit in word 0 stays clear in both cases.
    s.duplex = builtInDuplex ? in.duplexBefore : 0;
  } else {
    s.duplex = WORD(caps & 3);
    // Falls back on bits 11 and 12 when the low two bits are 0: caps of 0x1000 gives 2, and 0x1800
    // gives 3.
    if (s.duplex == 0) s.duplex = WORD(((caps & 0x0800) ? 1 : 0) + ((caps & 0x1000) ? 2 : 0));
    s.word0 |= kDuplexBit;
  }

  // Capped before the conversion because a larger value would turn negative: 40000 would become
  // -25536 and be raised to the minimum instead of lowered to the maximum.
  SHORT memory = SHORT(answer.memoryMB > 0x7FFF ? 0x7FFF : answer.memoryMB);
  r.memoryMB = memory < in.memoryMinimum ? in.memoryMinimum : memory > in.memoryMaximum ? in.memoryMaximum : memory;

  for (const PaperType& type : answer.paperTypes) {
    if (type.name.empty()) continue;
    for (const auto& [nameId, number] : in.paperTypeItems) {
      if (number != kNoPrinterNumber && number == type.number) {
        r.paperTypeNames.emplace_back(nameId, ConvertPrinterName(type.name, kCustomNameTextChars - 1));
        break;
      }
    }
  }

  // Returns a pointer into answer.trays, or null when the name is empty or no tray carries it.
  auto findTray = [&](const std::string& name) -> const Tray* {
    const Tray* found = nullptr;
    if (name.empty()) return nullptr;
    for (const Tray& t : answer.trays)
      if (SameText(t.name, name)) found = &t;  // the last one wins
    return found;
  };
  for (const Inputs::Source& source : in.sources) {
    // Kind 0 counts as installed without a matching tray in the answer.
    if (source.kind == 0) {
      s.sources |= source.bit;
      continue;
    }
    // Keeps the kind within sourceNames, which it indexes next.
    if (source.kind >= kSourceKinds) continue;
    const Tray* tray = findTray(in.sourceNames[source.kind]);
    if (!tray) continue;
    // Set for each matched source, including kinds such as 5 to 7 that have no configuration field
    // below.
    s.sources |= source.bit;
    unsigned cls = TrayClass(tray->capacity);
    switch (source.kind) {
      case 1: SetTray(s, 1, cls); break;
      case 2: SetTray(s, 2, cls); break;
      case 3: SetTray(s, 3, cls); break;
      case 4: s.word0 = (s.word0 & ~kEnvelopeBits) | (1u << 12); break;
      case 8: s.word0 |= kMpFeederBit; break;
      case 9: SetTray(s, 4, cls); break;
      case 10: SetTray(s, 5, cls); break;
      default: break;
    }
  }

  // Must follow the source loop, which may already have set tray 1. For example, a 250-sheet first
  // tray gives class 1 there, but with caps bit 0x100 and no duplex unit it ends as 3. With the
  // unit, the class comes from the reported tray, even if the model's source list lacks kind 1.
  if (caps & 0x100) {
    if (answer.duplex) {
      if (const Tray* first = findTray(in.sourceNames[1])) SetTray(s, 1, TrayClass(first->capacity));
    } else {
      SetTray(s, 1, 3);
    }
  } else if (!In(c, {11, 16, 21, 26, 35, 36, 60, 61, 62})) {
    SetTray(s, 1, 3);
  }

  for (size_t i = 0; i < answer.bins.size(); ++i) {
    const Bin& bin = answer.bins[i];
    // A finisher bin may arrive without a name; the fixed one lets it be matched against binNames
    // like the rest.
    std::string name = bin.name.empty() && bin.type == kNpaFinisherBinType ? kFinisherBinName : bin.name;
    int kind = -1;
    for (const Inputs::Output& output : in.outputs) {
      if (output.kind < kBinKinds && !name.empty() && SameText(in.binNames[output.kind], name)) {
        kind = output.kind;
        s.bins |= output.bit;
        break;
      }
    }
    // Recorded whether or not the bin matched an output. The id is the bin's position in the
    // answer counted from 1, so unmatched bins still take a number: the third bin's name gets id
    // 3.
    if (!bin.userName.empty())
      r.binNames.emplace_back(WORD(i + 1), ConvertPrinterName(bin.userName, kCustomNameTextChars - 1));
    // Both ends are included: slots(2, 6, 2) writes five slots.
    auto slots = [&](int first, int last, unsigned v) {
      for (int k = first; k <= last; ++k) SetSlot(s, k, v);
    };
    // Translates the matched kind into output slots. Slots overlap between kinds, so the answer's
    // order counts: kind 5 followed by kind 0 leaves slot 1 at 1 and slots 2 to 10 at 2.
    switch (kind) {
      case 0: SetSlot(s, 1, 1); break;
      case 1:
      case 7: SetSlot(s, 2, 1); break;
      case 2:
      case 8: SetSlot(s, 3, 1); break;
      case 3: SetSlot(s, 1, 3); break;
      case 4:
        // The same kind fills different slots by device class: two slots with 3, slot 1 alone with
        // 4, two slots with 4, or otherwise fifteen slots with 2.
        if (In(c, {10, 14})) slots(1, 2, 3);
        else if (In(c, {16, 18, 25, 31})) SetSlot(s, 1, 4);
        else if (In(c, {33, 34, 48})) slots(1, 2, 4);
        else slots(1, 15, 2);
        break;
      case 5: slots(1, 10, 2); break;
      case 6:
        if (In(c, {31, 52})) SetSlot(s, 1, 1);
        break;
      case 9: SetSlot(s, 6, 1); break;
      case 10: slots(1, 5, 2); break;
      case 11: slots(2, 6, 2); break;
      case 12: slots(6, 10, 2); break;
      case 13:
        if (c == 19) slots(1, 2, 4);
        else SetSlot(s, 2, 4);
        break;
      case 14: SetSlot(s, 6, 4); break;
      default:
        // Reached by unmatched bins, whose kind is still -1. Slot 1 is filled only while empty, so
        // a value from an earlier bin survives, such as the 4 that kind 13 writes on class 19.
        if (In(c, {19, 34}) && options::Slot(s, 1) == 0) SetSlot(s, 1, 1);
        break;
    }
  }
  return r;
}

namespace {

// kSkipped means no port could be asked for, kFailed that the sized read failed or gave no port
// name. The callers differ on them: CanQueryPrinter leaves the button enabled on kSkipped and
// disables it on kFailed; QueryPrinterOptions returns silently on the first and shows the failure
// text on the second.
enum class Port { kRead, kSkipped, kFailed };

// The printer's first port: the size query must ask for a buffer, then the read must
// succeed. `info` keeps the block that `port` points into.
Port ReadPort(HANDLE printer, PRINTER_INFO_2A** info, std::string* port) {
  *info = nullptr;
  DWORD needed = 0;
  if (LockedGetPrinterA(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !needed)
    return Port::kSkipped;
  *info = static_cast<PRINTER_INFO_2A*>(LocalAlloc(LPTR, needed));
  if (!*info) return Port::kSkipped;
  if (!LockedGetPrinterA(printer, 2, reinterpret_cast<BYTE*>(*info), needed, &needed) || !(*info)->pPortName)
    return Port::kFailed;
  // A printer may list several ports separated by commas; "LPT1:,LPT2:" yields "LPT1:". Without a
  // comma the whole text is taken.
  std::string ports((*info)->pPortName, strnlen((*info)->pPortName, MAX_PATH));
  *port = ports.substr(0, ports.find(','));
  return Port::kRead;
}

std::string SystemPath(const char* name) {
  char folder[MAX_PATH] = {};
  UINT n = GetSystemDirectoryA(folder, sizeof folder);
  return (n && n < sizeof folder ? std::string(folder) : std::string()) + "\\" + name;
}

// Looks in the dialog library's own folder. The system folder is used when that path cannot be
// formed or is too long, not when loading from it fails. The caller frees the module.
HMODULE LoadQueryLibrary() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(DialogLibraryModule(), path, sizeof path);
  std::string full;
  if (n && n < sizeof path) {
    std::string own(path, n);
    size_t cut = own.find_last_of("\\:");
    if (cut != std::string::npos) full = own.substr(0, cut + 1) + kQueryLibrary;
  }
  if (full.empty() || full.size() > MAX_PATH) full = SystemPath(kQueryLibrary);
  return LoadLibraryA(full.c_str());
}

// `size` excludes the terminator, hence the extra byte in the buffer and in the call. A missing
// library or string gives an empty text.
std::string LanguageString(WORD id, int size) {
  std::string text(size_t(size) + 1, '\0');
  int n = LanguageLibrary() ? LoadStringA(LanguageLibrary(), id, text.data(), size + 1) : 0;
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

std::string InterfaceString(HMODULE module, WORD id) {
  char text[128] = {};
  int n = module ? LoadStringA(module, id, text, sizeof text) : 0;
  return std::string(text, n > 0 ? size_t(n) : 0);
}

// Null means the setting does not exist, and callers test for it. T must fit the record stored
// under the id, since nothing here checks its layout.
template <class T>
T* Record(SheetState* sheet, WORD id) {
  return reinterpret_cast<T*>(sheet->settingIndex[id]);
}

// Blocks until the library returns; both callers take 0 as success. The answer belongs to the
// library and goes back through its FreeDrvNPAData.
DWORD CallAndWait(PFN_GetDrvNPAData get, SheetState* sheet, const std::string& port, DWORD request,
                  NpaAnswer** answer) {
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  DWORD result = get(sheet->printerNameA, port.c_str(), request, answer, kNpaLastArgument);
  SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW));
  return result;
}

Inputs ReadInputs(SheetState* sheet) {
  Inputs in;
  in.deviceClass = sheet->deviceClass;
  if (auto* caps = Record<NumericSetting>(sheet, kSettingCaps)) {
    in.hasCaps = true;
    in.caps = WORD(caps->current);
  }
  // A null array makes the list empty even if the count is not 0.
  for (DWORD i = 0; i < sheet->sourceCount && sheet->sourceBits && sheet->sourceTrayCodes; ++i)
    in.sources.push_back({sheet->sourceTrayCodes[i], sheet->sourceBits[i]});
  for (DWORD i = 0; i < sheet->optOutputCount && sheet->optOutputBits && sheet->optOutputCodes; ++i)
    in.outputs.push_back({sheet->optOutputCodes[i], sheet->optOutputBits[i]});
  // Names are indexed by kind: kind 1 reads string 7000 and kind 10 reads 7009. Entry 0 stays
  // empty, as Rebuild needs no name for kind 0.
  for (int k = 1; k < kSourceKinds; ++k)
    in.sourceNames[k] = InterfaceString(sheet->interfaceModule, WORD(kSourceNameFirst + k - 1));
  for (int k = 0; k < kBinKinds; ++k)
    in.binNames[k] = InterfaceString(sheet->interfaceModule, k < kBinKinds - 1 ? WORD(kBinNameFirst + k) : kLastBinName);
  if (auto* memory = Record<NumericSetting>(sheet, kSettingMemory)) {
    in.memoryMinimum = memory->minimum;
    in.memoryMaximum = memory->maximum;
  }
  if (auto* duplex = Record<NumericSetting>(sheet, kSettingDuplex)) in.duplexBefore = WORD(duplex->current);
  // The tray entry with code 7, walked within its record.
  if (auto* types = Record<TrayTypeSetting>(sheet, kSettingTrayTypes)) {
    // The sizes are unsigned, so a record no larger than its header must give 0 groups here
    // instead of wrapping to a huge count.
    size_t groups = (types->h.size > sizeof(SettingRecordHeader) ? types->h.size - sizeof(SettingRecordHeader) : 0) /
                    sizeof(TrayGroup);
    for (size_t g = 0; g < groups && g < size_t(kTrayGroups) && types->groups[g].binCode; ++g) {
      if (types->groups[g].binCode != kTypeTrayCode) continue;
      for (const ListChoice& item : types->groups[g].options) {
        if (item.value == kChoiceListEnd) break;
        WORD index = item.stringId;  // the paper-type table's entry
        // Entries 12 to 17 become printer numbers 128 to 133: entry 14 gives 130.
        WORD number = index >= 12 && index <= 17 ? WORD(128 + index - 12) : kNoPrinterNumber;
        in.paperTypeItems.emplace_back(item.value, number);
      }
      break;
    }
  }
  return in;
}

// A setting that does not exist is passed over. The WORD values callers convert to SHORT keep
// their bit pattern.
void Store(SheetState* sheet, WORD id, SHORT value) {
  if (auto* r = Record<NumericSetting>(sheet, id)) r->current = value;
}

// The request starts zeroed and each copy leaves at least one byte, so both texts stay terminated
// even when cut.
void SetName(PFN_CallBackAccess cba, SheetState* sheet, const char* table, WORD id, const std::string& text) {
  CustomNameRequest request{};
  strncpy(request.table, table, sizeof request.table - 1);
  request.id = id;
  memcpy(request.text, text.data(), text.size() < sizeof request.text ? text.size() : sizeof request.text - 1);
  cba(sheet, kCbaSetCustomName, &request, nullptr);
}

// Writes the result to the sheet. Each name table is cleared before its new names go in, and the
// configuration words, sources and bins must be in place before the sync call, after which word 5
// is read.
void Apply(SheetState* sheet, PFN_CallBackAccess cba, const Result& r) {
  memset(&sheet->printerConfig, 0, sizeof sheet->printerConfig);
  sheet->printerConfig.words[0] = r.state.word0;
  sheet->printerConfig.words[1] = r.state.word1;
  for (int i = 0; i < 2; ++i)
    if (auto* plug = Record<NumericSetting>(sheet, WORD(i ? kSettingPlugIn2 : kSettingPlugIn1)))
      plug->minimum = r.state.plugInInstalled[i];
  Store(sheet, kSettingDuplex, SHORT(r.state.duplex));
  Store(sheet, kSettingMemory, r.memoryMB);
  char ptype[] = "Ptype";
  cba(sheet, kCbaClearNamedTable, ptype, nullptr);
  for (const auto& [id, name] : r.paperTypeNames) SetName(cba, sheet, ptype, id, name);
  Store(sheet, kSettingSources, SHORT(r.state.sources));
  char bin[] = "Bin";
  cba(sheet, kCbaClearNamedTable, bin, nullptr);
  for (const auto& [id, name] : r.binNames) SetName(cba, sheet, bin, id, name);
  Store(sheet, kSettingBins, SHORT(r.state.bins));
  cba(sheet, kCbaSyncConfigPaperSource, nullptr, nullptr);
  // The low half of word 5 is kept as the paper source and the high half as the output bin:
  // 0x00020001 parks source 1 and bin 2. The word itself is then left at 0.
  DWORD& word5 = sheet->printerConfig.words[5];
  sheet->parkedPaperSource = LOWORD(word5);
  sheet->parkedOutputBin = HIWORD(word5);
  word5 = 0;
}

}  // namespace

// Enables the query button when a probe call returns 0. Once a port has been read, a missing
// library or function disables it.
void CanQueryPrinter(HWND page, SheetState* sheet) {
  HWND button = GetDlgItem(page, kQueryButton);
  HMODULE comm = LoadLibraryA(SystemPath(kCommLibrary).c_str());
  if (!comm) {
    EnableWindow(button, FALSE);
    return;
  }
  bool enable = true;
  PRINTER_INFO_2A* info = nullptr;
  std::string port;
  Port read = ReadPort(sheet->printer, &info, &port);
  if (read == Port::kFailed) {
    enable = false;
  } else if (read == Port::kRead) {
    enable = false;
    if (HMODULE library = LoadQueryLibrary()) {
      auto get = reinterpret_cast<PFN_GetDrvNPAData>(reinterpret_cast<void*>(GetProcAddress(library, "GetDrvNPAData")));
      auto free = reinterpret_cast<PFN_FreeDrvNPAData>(reinterpret_cast<void*>(GetProcAddress(library, "FreeDrvNPAData")));
      if (get) {
        NpaAnswer* answer = nullptr;
        enable = CallAndWait(get, sheet, port, kNpaProbe, &answer) == 0;
        // Released before FreeLibrary, because the freeing function lives in that library.
        if (free && answer) free(answer);
      }
      FreeLibrary(library);
    }
  }
  if (info) LocalFree(info);
  EnableWindow(button, enable);
  FreeLibrary(comm);
}

// Asks the user first, then queries and rebuilds. A missing communication library or a skipped
// port ends it silently; later failures share one message and leave the settings as they were,
// since Apply is the step that writes them.
void QueryPrinterOptions(HWND page, SheetState* sheet) {
  std::string caption = LanguageString(kCaption, 48);
  if (MessageBoxA(page, LanguageString(kConfirmText, 128).c_str(), caption.c_str(),
                  MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  HMODULE comm = LoadLibraryA(SystemPath(kCommLibrary).c_str());
  if (!comm) return;
  FreeLibrary(comm);
  PRINTER_INFO_2A* info = nullptr;
  std::string port;
  Port read = ReadPort(sheet->printer, &info, &port);
  if (read == Port::kSkipped) {
    if (info) LocalFree(info);
    return;
  }
  // After kFailed the library stays null, which leads to the failure message below.
  HMODULE library = read == Port::kRead ? LoadQueryLibrary() : nullptr;
  PFN_FreeDrvNPAData free = nullptr;
  NpaAnswer* answer = nullptr;
  bool ok = false;
  if (library) {
    auto get = reinterpret_cast<PFN_GetDrvNPAData>(reinterpret_cast<void*>(GetProcAddress(library, "GetDrvNPAData")));
    free = reinterpret_cast<PFN_FreeDrvNPAData>(reinterpret_cast<void*>(GetProcAddress(library, "FreeDrvNPAData")));
    ok = get && CallAndWait(get, sheet, port, kNpaQuery, &answer) == 0;
  }
  auto cba = reinterpret_cast<PFN_CallBackAccess>(
      reinterpret_cast<void*>(GetProcAddress(sheet->interfaceModule, "CallBackAccess")));
  std::optional<Answer> read_answer = ok ? ReadAnswer(answer) : std::nullopt;
  if (!cba || !read_answer) {
    MessageBoxA(page, LanguageString(kFailureText, 128).c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
  } else {
    // ReadInputs must run before Apply, as it takes the earlier duplex value from a setting that
    // Apply overwrites.
    Apply(sheet, cba, Rebuild(ReadInputs(sheet), *read_answer));
  }
  if (free && answer) free(answer);
  if (library) FreeLibrary(library);
  if (info) LocalFree(info);
}

}  // namespace npa
