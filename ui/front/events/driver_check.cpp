// After a device context is made or reset: the graphics driver's private version and its
// font-family list, the job's settings block at a reset, the version error box; and the
// settings record an application stores through escape 5021.
#include <common/printer_data.h>
#include <common/settings_block.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/events/document_events.h>
#include <ui/front/events/job_escapes.h>
#include <ui/front/sheet_state.h>
#include <ui/settings/block/settings_block.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/spooler_lock.h>
#include <win/gdi_text.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messagebox.h>
#include <win/spooler.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Talks to the graphics driver by private escapes after a device context is made or reset: it
// checks the driver's version, passes it the font families and, at a reset, the job's settings
// block. Each escape is sent after EscapeSupported has accepted it. CheckDriverVersion has to come
// before the other two senders, because a refusal deletes the device context they would use. The
// family list is gathered by two enumerations through one callback, first to count and then to
// copy. StoreCurrentDevmode stands apart: it uses no device context and writes a checked record to
// the printer's data.
constexpr DWORD kLowestDriverVersion = 560;
constexpr WORD kVersionErrorText = 21;
constexpr WORD kVersionErrorCaption = 22;
constexpr size_t kFontSlotBytes = 64;  // a family's face name, 32 wide characters

}  // namespace

std::string FormatVersionText(const char* text, const std::string& printerName) {
  std::string out;
  int conversions = 0;
  // This first pass only judges the text, which is not handed to a printf-style function. "100%%
  // of %s" counts one conversion and goes on to the second pass, while "%d" or a lone "%" at the
  // end sends the text back unchanged.
  for (const char* c = text; *c; ++c) {
    if (*c != '%') continue;
    if (c[1] == '%') {
      ++c;
      continue;
    }
    if (c[1] != 's' || ++conversions > 1) return text;
    ++c;
  }
  if (conversions != 1) return text;
  for (const char* c = text; *c; ++c) {
    if (*c == '%' && c[1] == '%') {
      out += '%';
      ++c;
    } else if (*c == '%' && c[1] == 's') {
      out += printerName;
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

namespace {

// State of one enumeration, passed through the callback's LPARAM. While counting, `limit` is not
// looked at; while copying, it is the number of slots `names` has room for.
struct FamilyList {
  std::vector<char16_t>* names = nullptr;  // null: counting
  size_t count = 0;
  size_t limit = 0;
};

int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM parameter) {
  auto* list = reinterpret_cast<FamilyList*>(parameter);
  // A device font that is not also TrueType is left out, and returning 1 keeps the enumeration
  // going. Both passes apply the same test, so their counts agree unless the fonts change in
  // between.
  if ((fontType & DEVICE_FONTTYPE) && !(fontType & TRUETYPE_FONTTYPE)) return 1;
  if (list->names) {
    // A font installed between the passes could overrun the slots, so returning 0 ends the
    // enumeration once they are full.
    if (list->count >= list->limit) return 0;
    char16_t* slot = list->names->data() + list->count * (kFontSlotBytes / 2);
    // At most 31 characters are copied into a slot of 32. The vector starts zeroed, so the name
    // stays terminated.
    size_t n = 0;
    while (n < LF_FACESIZE - 1 && font->lfFaceName[n]) ++n;
    memcpy(slot, font->lfFaceName, n * 2);
  }
  ++list->count;
  return 1;
}

}  // namespace

void ShowVersionError(HANDLE printer, const DriverDevmode* devmode) {
  HMODULE dialogs = LoadDialogLibrary(BYTE(devmode->priv.pdModel.w[38]));
  if (!dialogs) return;
  char text[1024] = {}, caption[512] = {};
  CallLoadXlatedString(dialogs, 0, kVersionErrorText, text, sizeof text);
  CallLoadXlatedString(dialogs, 0, kVersionErrorCaption, caption, sizeof caption);
  text[sizeof text - 1] = caption[sizeof caption - 1] = 0;
  std::string name;
  // The name in the settings record is the fallback. It is measured with a bound because it may
  // fill its field without a terminator.
  if (!ReadPrinterNameA(printer, name))
    name.assign(devmode->priv.pdPrinterName, strnlen(devmode->priv.pdPrinterName, sizeof devmode->priv.pdPrinterName));
  std::string shown = FormatVersionText(text, name);
  if (shown.size() > sizeof text - 1) shown.resize(sizeof text - 1);
  MessageBoxA(nullptr, shown.c_str(), caption, MB_OK);
  FreeLibrary(dialogs);
}

bool CheckDriverVersion(HANDLE printer, HDC dc, const DriverDevmode* devmode) {
  // A driver that does not know the version escape is accepted unchecked, and its device context
  // stays alive.
  if (!EscapeSupported(dc, kEscDevmodeVersion)) return true;
  bool fontList = EscapeSupported(dc, kEscWantsFontFamilies);
  DWORD version = 0;
  int result = SendPrivateEscape(dc, kEscDevmodeVersion, 0, nullptr, sizeof version, &version);
  // Version 560 passes and 559 is refused, as is an escape that returns 0 or less. A
  // journal-language record also needs a driver that supports the font-family query, whatever its
  // version.
  if (result > 0 && version >= kLowestDriverVersion && !(devmode->priv.pdLanguage == kLanguageJournal && !fontList))
    return true;
  ShowVersionError(printer, devmode);
  DeleteDC(dc);
  return false;
}

void SendFontFamilies(HDC dc) {
  if (!EscapeSupported(dc, kEscFontFamilies) || !DriverWantsFontList(dc)) return;
  FamilyList counted;
  EnumFontFamiliesW(dc, nullptr, CollectFamily, LPARAM(&counted));
  if (!counted.count) return;
  HGLOBAL block = GlobalAlloc(GHND, counted.count * kFontSlotBytes);
  if (!block) return;
  // Three families take 3 * 64 = 192 bytes, which is 96 wide characters here.
  std::vector<char16_t> names(counted.count * kFontSlotBytes / 2, 0);
  FamilyList copied;
  copied.names = &names;
  copied.limit = counted.count;
  // The second pass may find fewer families than the first, so the size sent comes from
  // `copied.count` and not from the size of the block.
  EnumFontFamiliesW(dc, nullptr, CollectFamily, LPARAM(&copied));
  if (void* memory = GlobalLock(block)) {
    memcpy(memory, names.data(), copied.count * kFontSlotBytes);
    SendPrivateEscape(dc, kEscFontFamilies, int(copied.count * kFontSlotBytes), memory, 0, nullptr);
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

void SendSettingsBlock(HANDLE printer, HDC dc, const DriverDevmode& devmode, bool emit) {
  SheetState* sheet = CreateSheetState(printer, &devmode.pub);
  if (!sheet) return;
  *sheet->devmode = devmode;
  *sheet->defaultDevmode = devmode;
  // The block is built in the sheet state, which owns it until DestroySheetState, so both escapes
  // have to be sent before that call.
  if (BuildSettingsBlock(sheet, *sheet->defaultDevmode, printer, 0, nullptr, 0, 0) == kSettingsBlockBuilt) {
    if (EscapeSupported(dc, kEscSettingsBlock))
      SendPrivateEscape(dc, kEscSettingsBlock, int(sheet->settingsSize), sheet->settings, 0, nullptr);
    if (emit && EscapeSupported(dc, kEscWriteSettingsBlock))
      SendPrivateEscape(dc, kEscWriteSettingsBlock, 0, nullptr, 0, nullptr);
  }
  DestroySheetState(sheet);
}

void StoreCurrentDevmode(HANDLE printer, int inSize, const void* in) {
  // The size is compared as a signed number, so a negative one is refused too.
  if (!in || inSize < int(sizeof(DriverDevmode))) return;
  DriverDevmode dm;
  memcpy(&dm, in, sizeof dm);  // only the record's own 1256 bytes
  if (dm.pub.dmSpecVersion != kDevmodeSpecVersion || dm.pub.dmSize != kDevmodePublicSize ||
      dm.pub.dmDriverExtra != kDevmodePrivateSize || dm.priv.pdVersion != kPrivateDevmodeVersion ||
      dm.priv.pdSignature1 != kDevmodeSignature || dm.priv.pdSignature2 != kDevmodeSignature ||
      dm.priv.pdSignature3 != kDevmodeSignature)
    return;
  DWORD needed = 0;
  LockedGetPrinterA(printer, 5, nullptr, 0, &needed);
  if (!needed) return;
  auto* info = static_cast<PRINTER_INFO_5A*>(LocalAlloc(LPTR, needed));
  if (!info) return;
  if (LockedGetPrinterA(printer, 5, reinterpret_cast<BYTE*>(info), needed, &needed) && info->pPrinterName) {
    HANDLE opened = nullptr;
    PRINTER_DEFAULTSA full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Full access is tried first. Only a denial leads to a second try with default access; after
    // another error `opened` stays null and nothing is stored.
    if (!OpenPrinterA(info->pPrinterName, &opened, &full) && GetLastError() == ERROR_ACCESS_DENIED)
      OpenPrinterA(info->pPrinterName, &opened, nullptr);
    if (opened) {
      // The record is stored twice, as plain printer data and through WriteDcdValue, and both
      // writes use the handle opened here instead of the caller's.
      LockedSetPrinterDataA(opened, printer_data::kCurrentDevmode, REG_BINARY, reinterpret_cast<const BYTE*>(&dm),
                            sizeof dm);
      WriteDcdValue(info->pPrinterName, printer_data::kDefDrvCfgData, &dm, opened);
      ClosePrinter(opened);
    }
  }
  LocalFree(info);
}
