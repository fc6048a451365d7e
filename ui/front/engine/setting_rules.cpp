// The engine's settings with rules of their own: the commit, the permission answers,
// resolution, pages per sheet, monochrome, the poster's exclusion, the held job, the
// document's watermarks, the status-monitor switch, the user names of paper types and
// output bins, and double-byte printer fonts.
#include <common/callback_access.h>
#include <common/printer_data.h>
#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>
#include <win/system_info.h>

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace ui_engine {
namespace {

// Ids of the sheet's records. A record can be missing, so the handlers test for null before they
// read or write.
constexpr WORD kColour = 45, kPagesPerSheet = 47, kResolution = 50, kWatermarks = 62, kPosterExclusive = 72,
               kHold = 77, kStatusMonitor = 86, kDbcsFonts = 100;
// The settings store the position in this list, not the number of pages: position 4 means 6 pages.
// Reordering the list would change the meaning of settings already stored.
constexpr WORD kPagesPerSheetList[] = {1, 2, 3, 4, 6, 9, 12, 16};
// One past the last of the five resolution entries. Storing leaves it in the record when no entry
// matches, and loading then refuses to name an option.
constexpr int kNoResolutionEntry = 5;

bool IsLoad(const Call& c) { return c.operation == kUiLoad; }
bool IsStore(const Call& c) { return c.operation == kUiStore; }

// Ends a store that changed (or tried to change) the settings.
DWORD Stored(const Call& call, DWORD result) {
  // Stores end here on failure as well, so the changed state is recalculated in either case; the
  // result is passed through unchanged.
  UpdateSettingsChanged(call);
  return result;
}

// The logged-on user's name in the ANSI code page; empty when it cannot be read.
std::string LogonName() {
  // Windows limits user names to 256 characters; the extra byte is for the NUL.
  char name[257] = {};
  DWORD size = sizeof name;
  if (!GetUserNameA(name, &size)) return {};
  return name;
}

// The node's string in the ANSI code page; false when unreadable or not convertible.
bool ReadAnsi(NodeValue* value, std::string* out) {
  const WCHAR* text = nullptr;
  if (ReadString(value, &text) != kUiDone) return false;
  // The first call only measures, with the NUL included; out is not touched until the size is
  // known, so an unreadable value leaves it as it was.
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out->assign(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out->data(), n, nullptr, nullptr);
  out->resize(size_t(n - 1));
  return true;
}

// Takes a length because the fields it is used for may be full without a NUL. With length 0 the
// conversion returns 0, and an empty string is written.
DWORD WriteAnsi(NodeValue* value, const char* text, size_t length) {
  std::u16string wide(length + 1, u'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, text, int(length), wide.data(), int(wide.size()));
  wide.resize(n > 0 ? size_t(n) : 0);
  return WriteString(value, wide.c_str());
}

// --- resolution -------------------------------------------------------------------

DWORD Resolution(const Call& call) {
  auto* r = reinterpret_cast<ResolutionSetting*>(Record(call.sheet, kResolution, sizeof(ResolutionSetting)));
  if (IsLoad(call)) {
    // The stored index is checked before it is used on the five options, which also catches the
    // no-entry value.
    if (!r || r->current >= kNoResolutionEntry) return kUiNotDone;
    const ResolutionChoice& e = r->options[r->current];
    char name[24];
    // Builds the option's node name: 600 dpi with imageEnhance 1 gives _600dpi2, with 4 gives
    // _600dpi4, and with other values gives _600dpi.
    snprintf(name, sizeof name, e.imageEnhance == 4 ? "_%udpi4" : e.imageEnhance == 1 ? "_%udpi2" : "_%udpi",
             unsigned(e.dpi));
    std::u16string wide(name, name + strlen(name));
    return SelectOptionByName(call.node, wide.c_str());
  }
  if (!IsStore(call)) return kUiInvalidArgument;
  SettingsNode* option = nullptr;
  WORD dpi = 0;
  if (ReadSelected(call.value, &option) != kUiDone || ReadWord(ValueOf(option), &dpi) != kUiDone || !r)
    return Stored(call, kUiNotDone);
  WORD ieType = 0;
  BYTE iet = 0;
  // Both enhancement children are optional; an option without them counts as plain resolution.
  if (ReadWordAt(option, u"IETYPE", &ieType) != kUiDone) ieType = 0;
  if (ReadBool(ValueOf(Select(option, u"IET")), &iet) != kUiDone) iet = 0;
  int found = kNoResolutionEntry;
  for (int i = 0; i < 5 && found == kNoResolutionEntry; ++i) {
    const ResolutionChoice& e = r->options[i];
    // IETYPE 4 takes precedence over the IET flag. Otherwise the flag decides between 1 and 0, so
    // 600 dpi with IET set needs an entry with dpi 600 and imageEnhance 1.
    bool typeMatches = ieType == 4 ? e.imageEnhance == 4 : e.imageEnhance == (iet ? 1 : 0);
    if (e.dpi == dpi && typeMatches) found = i;
  }
  // Written even without a match: the record then holds 5 and the next load answers kUiNotDone.
  r->current = WORD(found);
  return Stored(call, kUiDone);
}

// --- the commit and the permissions ------------------------------------------------

void CommitEngineSettings(SheetState* sheet, WORD* applyCount) {
  // The counter is above zero while the commit runs and is reset at the end, so the callback,
  // which gets the sheet, can see that an apply is in progress.
  ++*applyCount;
  // The working settings become the saved ones before the callback runs, so it finds both blocks
  // equal.
  memcpy(sheet->savedSettings, sheet->settings, sheet->settingsSize);
  sheet->savedPrinterConfig = sheet->printerConfig;
  auto callBackAccess = reinterpret_cast<PFN_CallBackAccess>(
      reinterpret_cast<void*>(GetProcAddress(sheet->interfaceModule, "CallBackAccess")));
  // The entry point is looked up by name at run time; if the module lacks it, the commit consists
  // of the copies above.
  if (callBackAccess) callBackAccess(sheet, kCbaCommitSettings, nullptr, nullptr);
  *applyCount = 0;
}

// Loading tells whether the sheet has been committed. Storing true runs the commit and storing
// false does nothing; both answer kUiNotDone.
DWORD Commit(const Call& call) {
  if (IsLoad(call)) return WriteBool(call.value, call.sheet->sheetResult != 0);
  BYTE flag = 0;
  if (ReadBool(call.value, &flag) != kUiDone || !flag) return kUiNotDone;
  SheetState* s = call.sheet;
  // Set before the commit, so its callback already sees the sheet as accepted.
  s->sheetResult = s->unsavedChanges = 1;
  // The printer's counter is used only on a printer sheet with changed settings; in other cases
  // the document's counter is.
  CommitEngineSettings(s, s->isPrinterSheet && s->settingsChanged ? &s->prtApplyCount : &s->docApplyCount);
  SettingsTreeUpdate* update = call.node->table->Update(call.node);
  if (update) update->table->BeginUpdate(update);
  // Cleared after the commit, since the choice of counter above reads the sheet's changed flag
  // first.
  WriteBoolAt(call.node, u"\\DeviceContext\\SettingsChanged", false);
  if (update) {
    update->table->EndUpdate(update);
    update->table->Refresh(update);
  }
  return kUiNotDone;
}

// --- pages per sheet, monochrome, poster ------------------------------------------

DWORD PagesPerSheet(const Call& call, bool highByte) {
  // One word holds two settings: the low byte is the position in the page list, the high byte a
  // second value. 0x0103 means position 3, so 4 pages, with 1 in the high byte.
  WORD* current = Current(call.sheet, kPagesPerSheet);
  if (IsLoad(call)) {
    if (!current) return kUiNotDone;
    if (highByte) return SelectOptionByValue(call.node, WORD(*current >> 8));
    BYTE index = BYTE(*current);
    // An index past the list names no number of pages.
    if (index >= std::size(kPagesPerSheetList)) return kUiNotDone;
    return SelectOptionByValue(call.node, kPagesPerSheetList[index]);
  }
  if (!IsStore(call)) return kUiInvalidArgument;
  SettingsNode* option = nullptr;
  WORD number = 0;
  if (!current || ReadSelected(call.value, &option) != kUiDone || ReadWord(ValueOf(option), &number) != kUiDone)
    return Stored(call, kUiNotDone);
  // Each store replaces its own byte and keeps the other. Choosing 6 pages turns 0x0103 into
  // 0x0104.
  if (highByte) {
    *current = WORD((*current & 0x00FF) | ((number & 0xFF) << 8));
    return Stored(call, kUiDone);
  }
  for (size_t i = 0; i < std::size(kPagesPerSheetList); ++i)
    if (kPagesPerSheetList[i] == number) {
      *current = WORD((*current & 0xFF00) | i);
      return Stored(call, kUiDone);
    }
  // A number that is not in the list leaves the word unchanged.
  return Stored(call, kUiNotDone);
}

// The record holds 1 for monochrome and 2 otherwise, not 1 and 0. Storing answers kUiNotDone
// whether or not the word was written.
DWORD Monochrome(const Call& call) {
  WORD* current = Current(call.sheet, kColour);
  if (IsLoad(call)) return current ? WriteBool(call.value, *current == 1) : kUiNotDone;
  if (!IsStore(call)) return kUiInvalidArgument;
  BYTE flag = 0;
  if (current && ReadBool(call.value, &flag) == kUiDone) *current = flag ? 1 : 2;
  return Stored(call, kUiNotDone);
}

DWORD PosterExclusive(const Call& call) {
  WORD* current = Current(call.sheet, kPosterExclusive);
  if (IsLoad(call)) return current ? WriteBool(call.value, *current == 1) : kUiNotDone;
  if (!IsStore(call)) return kUiInvalidArgument;
  BYTE flag = 0;
  DWORD result = current ? ReadBool(call.value, &flag) : kUiNotDone;
  if (result == kUiDone) {
    *current = flag ? 1 : 0;
    // Turning this setting on switches the poster off in the tree; turning it off leaves the
    // poster as it is.
    if (flag) WriteBoolAt(call.node, u"\\PrivateDevmode\\Poster", false);
  }
  return Stored(call, result);
}

// --- the held job ------------------------------------------------------------------

HoldSetting* Hold(SheetState* sheet) {
  return reinterpret_cast<HoldSetting*>(Record(sheet, kHold, sizeof(HoldSetting)));
}

DWORD HoldFlag(const Call& call) {
  HoldSetting* hold = Hold(call.sheet);
  if (IsLoad(call)) return hold ? WriteBool(call.value, hold->duplicateHeldJobs != 0) : kUiNotDone;
  if (!IsStore(call)) return kUiInvalidArgument;
  BYTE flag = 0;
  DWORD result = hold ? ReadBool(call.value, &flag) : kUiNotDone;
  if (result == kUiDone) hold->duplicateHeldJobs = flag;
  return Stored(call, result);
}

constexpr size_t kUserNameBytes = sizeof HoldSetting::userName - 1;  // 24
constexpr size_t kPinDigits = sizeof HoldSetting::pin - 1;            // 4

// A user name that does not fit its 24 bytes is refused whole: cut, it would name
// another user, whose held jobs are not this one's.
DWORD HoldUserName(const Call& call) {
  HoldSetting* hold = Hold(call.sheet);
  if (IsLoad(call)) {
    if (!hold) return kUiNotDone;
    // The first load of an empty name fills it in with the logon name, in the working settings
    // themselves, so the name is there even if the user never edits the field.
    if (hold->userName[0] == 0) {
      std::string logon = LogonName();
      // A logon name of up to 24 bytes fits with its NUL in the 25-byte field; a longer one is
      // left out and the field stays empty.
      if (logon.size() <= kUserNameBytes) memcpy(hold->userName, logon.c_str(), logon.size() + 1);
    }
    return WriteAnsi(call.value, hold->userName, strnlen(hold->userName, kUserNameBytes));
  }
  if (!IsStore(call)) return kUiInvalidArgument;
  std::string name;
  DWORD result = hold && ReadAnsi(call.value, &name) ? kUiDone : kUiNotDone;
  if (result == kUiDone && name.size() <= kUserNameBytes) {
    // The whole field is cleared first, because the copy below brings no NUL with it.
    memset(hold->userName, 0, sizeof hold->userName);
    memcpy(hold->userName, name.c_str(), name.size());
  } else {
    result = kUiNotDone;
  }
  return Stored(call, result);
}

// The identification number is shown only to the user the saved settings name, as the
// disk-options dialog shows it; a logon name that cannot be read shows it to nobody.
bool MayShowPin(SheetState* sheet) {
  // The saved record is asked, not the working one: a name just typed into the sheet does not
  // decide whose number is shown.
  const auto* saved = sheet->savedSettingIndex[kHold];
  // The recorded size is checked before the cast, so the name is not read beyond a shorter record.
  if (!saved || saved->size < sizeof(HoldSetting)) return false;
  const auto* hold = reinterpret_cast<const HoldSetting*>(saved);
  char owner[sizeof hold->userName] = {};
  // Copies one byte less than the zeroed buffer holds, so owner ends in a NUL even if the saved
  // name fills its field.
  memcpy(owner, hold->userName, kUserNameBytes);
  std::string logon = LogonName();
  // An unreadable logon name is empty and would equal an empty owner, hence the separate test.
  // Case is ignored, as Windows does for user names.
  return !logon.empty() && strcasecmp(owner, logon.c_str()) == 0;
}

DWORD HoldPin(const Call& call) {
  HoldSetting* hold = Hold(call.sheet);
  if (IsLoad(call)) {
    if (!hold) return kUiNotDone;
    // Only the display is emptied; the number in the settings stays.
    if (!MayShowPin(call.sheet)) return WriteString(call.value, u"");
    return WriteAnsi(call.value, hold->pin, strnlen(hold->pin, kPinDigits));
  }
  if (!IsStore(call)) return kUiInvalidArgument;
  std::string pin;
  DWORD result = hold && ReadAnsi(call.value, &pin) ? kUiDone : kUiNotDone;
  // Never cut: a number of more than four digits, or anything but digits, is refused.
  if (result == kUiDone && pin.size() <= kPinDigits && pin.find_first_not_of("0123456789") == std::string::npos) {
    // Clearing first matters for shorter numbers: 12 stored over 1234 would otherwise read back as
    // 1234. An empty text passes the test above and erases the number.
    memset(hold->pin, 0, sizeof hold->pin);
    memcpy(hold->pin, pin.c_str(), pin.size());
  } else {
    result = kUiNotDone;
  }
  return Stored(call, result);
}

// --- the document's watermarks -----------------------------------------------------

WatermarkSetting* Watermarks(SheetState* sheet) {
  return reinterpret_cast<WatermarkSetting*>(Record(sheet, kWatermarks, sizeof(WatermarkSetting)));
}

DWORD WatermarkPages(const Call& call) {
  WatermarkSetting* w = Watermarks(call.sheet);
  if (IsLoad(call)) {
    if (!w) return kUiNotDone;
    // The option is derived from the ids, where 0 means no watermark. Ids 5 and 5 give AllPages; 5
    // and 0 give OddEven or FirstOther, depending on the pairing.
    const char16_t* name = w->currentFirst == 0 && w->currentSecond == 0       ? u"None"
                           : w->currentFirst != 0 && w->currentFirst == w->currentSecond ? u"AllPages"
                           : w->currentPairing == 1                                   ? u"OddEven"
                                                                                      : u"FirstOther";
    return SelectOptionByName(call.node, name);
  }
  if (!IsStore(call)) return kUiInvalidArgument;
  SettingsNode* option = nullptr;
  std::u16string name = w && ReadSelected(call.value, &option) == kUiDone ? Text(NameOf(option)) : u"";
  if (name.empty()) return Stored(call, kUiNotDone);
  // Options other than OddEven set the pairing to 0.
  w->currentPairing = name == u"OddEven" ? 1 : 0;
  if (name == u"None") w->currentFirst = w->currentSecond = 0;
  if (name == u"AllPages") w->currentSecond = w->currentFirst;
  // None and AllPages change ids that the two choices display, so both nodes are notified after
  // the record is complete.
  for (const char16_t* path : {u"\\PrivateDevmode\\Watermarks\\Watermark1", u"\\PrivateDevmode\\Watermarks\\Watermark2"})
    if (SettingsNode* node = Select(call.node, path)) node->table->Notify(node, 7, node, -1);
  return Stored(call, kUiDone);
}

DWORD LoadWatermarkChoice(const Call& call, WORD id) {
  TypedValue v{};
  v.type = kTypedWord;
  v.word = id;
  SettingsNode* option = call.node->table->FindOption(call.node, u".\\Options", u"pclid", &v);
  // A watermark that is no longer listed shows as the default option; the id in the settings is
  // not changed.
  if (!option) option = DefaultOption(call.node);
  return SelectIn(call.value, option);
}

DWORD WatermarkChoice(const Call& call, bool first) {
  WatermarkSetting* w = Watermarks(call.sheet);
  if (IsLoad(call)) return w ? LoadWatermarkChoice(call, first ? w->currentFirst : w->currentSecond) : kUiNotDone;
  if (!IsStore(call)) return kUiInvalidArgument;
  WORD id = 0;
  if (!w || SelectedPclid(call.node, &id) != kUiDone) return Stored(call, kUiNotDone);
  (first ? w->currentFirst : w->currentSecond) = id;
  // Only the first choice carries the other along, and only under AllPages.
  if (first) {
    SettingsNode* mode = nullptr;
    ReadSelected(ValueOf(Select(call.node, u"\\PrivateDevmode\\Watermarks")), &mode);
    if (mode && Text(NameOf(mode)) == u"AllPages") {
      SettingsNode* second = Select(call.node, u"\\PrivateDevmode\\Watermarks\\Watermark2");
      TypedValue v{};
      v.type = kTypedWord;
      v.word = id;
      SettingsNode* same = second ? second->table->FindOption(second, u".\\Options", u"pclid", &v) : nullptr;
      // The second id follows only if the second list offers that watermark, so the displayed
      // option and the record stay in step.
      if (same) {
        SelectIn(ValueOf(second), same);
        w->currentSecond = id;
      }
    }
  }
  return Stored(call, kUiDone);
}

// --- the status-monitor switch -----------------------------------------------------

void WriteSwitch(SheetState* sheet, BYTE value) {
  // The value's name is a narrow constant, widened character by character for the wide call. The
  // switch is stored as a single binary byte.
  std::u16string name(printer_data::kSwEnable, printer_data::kSwEnable + strlen(printer_data::kSwEnable));
  ForwardSetPrinterDataW(sheet->printer, name.c_str(), REG_BINARY, &value, 1);
}

DWORD StatusMonitorSwitch(const Call& call) {
  WORD* current = Current(call.sheet, kStatusMonitor);
  // Without the record, load and store are not done and other operations are invalid, the same
  // split as on the normal path.
  if (!current) return IsLoad(call) || IsStore(call) ? kUiNotDone : kUiInvalidArgument;
  if (IsLoad(call)) {
    // Loading writes the switch again, so the printer's value follows the settings.
    BYTE value = BYTE(*current);
    WriteSwitch(call.sheet, value);
    return WriteBool(call.value, value != 0);
  }
  if (!IsStore(call)) return kUiInvalidArgument;
  BYTE flag = 0;
  DWORD result = ReadBool(call.value, &flag);
  // The flag is widened with its sign: 1 stays 1, while 0xFF becomes 0xFFFF. Its low byte is the
  // flag again, which is what loading reads.
  if (result == kUiDone) {
    *current = WORD(SHORT(static_cast<signed char>(flag)));
    WriteSwitch(call.sheet, flag);
  }
  return Stored(call, result);
}

// --- user names of paper types and output bins --------------------------------------

constexpr size_t kCustomNameBytes = 255;

// Works on the printer's table of names and not on the settings, so its stores do not go through
// Stored. The id comes from the neighbouring pclid node, and only 1 to 32767 is accepted.
DWORD CustomName(const Call& call, const char* table) {
  if (!IsLoad(call) && !IsStore(call)) return kUiInvalidArgument;
  WORD id = 0;
  if (ReadWordAt(call.node, u"..\\pclid", &id) != kUiDone || id == 0 || id > 0x7FFF) return kUiNotDone;
  const WCHAR* fallback = nullptr;
  bool hasDefault = ReadStringAt(call.node, u"Default", &fallback) == kUiDone;
  if (IsLoad(call)) {
    char name[kCustomNameBytes + 1] = {};
    // An empty name in the table counts as none, and the default text is shown instead.
    if (GetCustomName(call.sheet->printerNameA, table, id, name, sizeof name) == 1 && name[0])
      return WriteAnsi(call.value, name, strlen(name));
    return hasDefault ? WriteString(call.value, fallback) : kUiNotDone;
  }
  const WCHAR* text = nullptr;
  if (ReadString(call.value, &text) != kUiDone) return kUiNotDone;
  // Storing the default text removes the user's name instead of saving a copy, so later loads fall
  // back to the default. This path answers kUiNotDone.
  if (hasDefault && Text(text) == Text(fallback)) {
    DeleteCustomName(call.sheet->printerNameA, table, id);
    return kUiNotDone;
  }
  std::string name;
  // A name that does not fit the table's field is refused, not cut into another name.
  if (!ReadAnsi(call.value, &name) || name.empty() || name.size() > kCustomNameBytes)
    return kUiNotDone;
  return SetCustomName(call.sheet->printerNameA, table, id, name.c_str()) ? kUiDone : kUiNotDone;
}

// --- double-byte printer fonts -------------------------------------------------------

WORD DoubleByteCodePage() {
  // The four double-byte ANSI code pages of Windows; other systems give 0.
  UINT cp = GetACP();
  return cp == 932 || cp == 936 || cp == 949 || cp == 950 ? WORD(cp) : 0;
}

// The record is only a switch. Loading turns it into the code page of the running system, so the
// same settings select 932 on one machine and 950 on another; storing reduces a chosen nonzero
// number to 1.
DWORD DbcsFonts(const Call& call) {
  WORD* current = Current(call.sheet, kDbcsFonts);
  if (IsLoad(call))
    return current ? SelectOptionByPclid(call.node, u"pclid", *current ? DoubleByteCodePage() : 0) : kUiNotDone;
  if (!IsStore(call)) return kUiInvalidArgument;
  WORD number = 0;
  if (!current || SelectedPclid(call.node, &number) != kUiDone) return Stored(call, kUiNotDone);
  *current = number ? 1 : 0;
  return Stored(call, kUiDone);
}

}  // namespace

// Leads a code to its rule; an empty answer means the code is not handled here. Codes that differ
// only in a part of the same record share a handler and pass a flag or a table name.
Answer SettingRuleCode(const Call& call) {
  switch (call.code) {
    case 160: return Resolution(call);
    case 1000:
      if (IsLoad(call) || IsStore(call)) return Commit(call);
      return kUiInvalidArgument;
    case 1010:
      // The same condition under which SaveProfile stores a profile for the administrator; the two
      // should change together.
      return IsLoad(call) ? WriteBool(call.value, call.sheet->adminAccess && !call.sheet->dataWriteFailed)
                          : kUiNotDone;
    case 1011: return IsLoad(call) ? WriteBool(call.value, call.sheet->mayChange != 0) : kUiNotDone;
    case 1050: return PagesPerSheet(call, false);
    case 1080: return PagesPerSheet(call, true);
    case 1130: return Monochrome(call);
    case 1150: return PosterExclusive(call);
    case 1605: return HoldFlag(call);
    case 1610: return HoldUserName(call);
    case 1620: return HoldPin(call);
    case 1810: return WatermarkPages(call);
    case 1820: return WatermarkChoice(call, true);
    case 1830: return WatermarkChoice(call, false);
    case 2090: return StatusMonitorSwitch(call);
    case 2120: return CustomName(call, "PType");
    case 2130: return CustomName(call, "Bin");
    case 3100: return DbcsFonts(call);
    case 8000: return IsLoad(call) ? kUiNotDone : kUiInvalidArgument;
    default: return std::nullopt;
  }
}

}  // namespace ui_engine
