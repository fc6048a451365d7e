// The configuration exports through which outside configuration tools and the profile
// library turn a printer's settings into a DCD, force a DCD into a printer, ask what
// the driver supports and match stored configurations to a printer. They run where no
// user can answer a box. Every field of a record a tool built is read within its size.
#include <common/dcd_records.h>
#include <common/printer_data.h>
#include <ui/front/library_module.h>
#include <ui/front/printer_checks.h>
#include <ui/front/sheet_state.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tagstream/tag_stream_memory.h>
#include <ui/settings/user_presence.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstring>
#include <strings.h>

namespace {

// Turns a caller's settings into configuration data and back, reports which features the driver
// supports and picks out a stored configuration that fits a printer. Each export opens a
// NoUserScope first, then checks the caller's record, and answers through its return code or by
// writing into that record. Converting passes the work to ConvertDevmodeToDcd. Forcing goes the
// other way: the data is copied, applied to the current settings by ApplyDcdToDevmode, merged once
// more by GetPrinterDevmode, and only then written by StoreSettings. Forcing and matching share
// the same tests on descriptor words and names.
constexpr DWORD kBadArgument = 1;
constexpr DWORD kPrinterRecordSize = sizeof(DcdPrinterRecord);
constexpr size_t kNameField = 32;
// A terminator must be found within this many bytes: a driver name of 259 characters passes, one
// of 260 is refused.
constexpr size_t kDriverNameLimit = 260;
constexpr WORD kModelHasNoPrinterCheck = 0x8;  // w27
constexpr char kMakerName[] = "Zembrik";

// Taking the array by reference makes N the field's own size, so the search cannot run into the
// next member.
template <size_t N>
bool Terminated(const char (&field)[N]) {
  return memchr(field, 0, N) != nullptr;
}

// One bit in common with the mask is enough for a word, but all three words need one; a zero word
// fails.
bool HasDescriptorBits(const DWORD* words) {
  for (int i = 0; i < 3; ++i)
    if (!(words[i] & kDcdDescriptorBits[i])) return false;
  return true;
}

// A name given by a tool against a name field of the record, without regard to case.
bool NameMatches(const char* given, const char* field) {
  // The field may fill its 32 bytes without a terminator, so the comparison stops there. The
  // length test then refuses a given name of 33 or more characters whose first 32 happen to match.
  return given && strncasecmp(given, field, kNameField) == 0 && strnlen(given, kNameField + 1) <= kNameField;
}

// Full access is tried first. The fallback to default access suits the conversion, which can work
// with less; the forced import passes false because it has to write the printer's data and
// settings.
HANDLE OpenForTool(const char* name, bool fallBack) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(const_cast<LPSTR>(name), &printer, &all)) return printer;
  if (fallBack && OpenPrinterA(const_cast<LPSTR>(name), &printer, nullptr)) return printer;
  return nullptr;
}

// Stores `settings` as the printer's current settings: CurrentDevmode, the spooler's
// record of the printer and DefDrvCfgData. False when CurrentDevmode or the spooler's
// record could not be written.
bool StoreSettings(HANDLE printer, const char* printerName, DriverDevmode* settings) {
  bool ok = LockedSetPrinterDataA(printer, printer_data::kCurrentDevmode, REG_BINARY,
                                  reinterpret_cast<const BYTE*>(settings), sizeof *settings) == ERROR_SUCCESS;
  DWORD needed = 0;
  PRINTER_INFO_2W* info = nullptr;
  // The first call is meant to fail and only reports the size needed; any other outcome leaves
  // info null and counts as a failed write.
  if (!GetPrinterW(printer, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed)
    info = static_cast<PRINTER_INFO_2W*>(LocalAlloc(LPTR, needed));
  if (info && RetryGetPrinterW(printer, 2, reinterpret_cast<BYTE*>(info), needed, &needed)) {
    // pDevMode now points at the caller's settings, outside the info block, so the settings must
    // outlive the call below and the block can be freed alone.
    info->pDevMode = &settings->pub;
    // The spooler call stands left of && so that it runs even when CurrentDevmode could not be
    // written.
    ok = RetrySetPrinterW(printer, 2, reinterpret_cast<BYTE*>(info), 0) && ok;
  } else {
    ok = false;
  }
  if (info) LocalFree(info);
  WriteDcdValue(printerName, printer_data::kDefDrvCfgData, settings, printer);
  return ok;
}

// A copy of a tool's DCD in a locked movable block; null when there is none or no memory.
BYTE* CopyDcd(const BYTE* dcd, DWORD length) {
  if (!dcd || !length) return nullptr;
  // The block is movable and locked because ApplyDcdToDevmode takes it over and releases it with
  // FreeLockedBlock.
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, length);
  BYTE* copy = handle ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr;
  if (!copy) {
    if (handle) GlobalFree(handle);
    return nullptr;
  }
  memcpy(copy, dcd, length);
  return copy;
}

}  // namespace

ZB_EXPORT DWORD WINAPI ConvertPrtIntoDCD(DcdPrinterRecord* record) {
  NoUserScope noUser;
  if (!record || record->level < 1 || record->size < kPrinterRecordSize || record->devmodeSize < kDevmodeTotalSize ||
      !record->devmode || !Terminated(record->printerName))
    return kBadArgument;
  DriverDevmode settings;
  // Work goes on in a local copy, so the caller's settings are not altered by the conversion.
  memcpy(&settings, record->devmode, sizeof settings);
  if (!IsFullDriverDevmode(&settings)) return kBadArgument;

  record->level = 1;
  record->marker = kDcdRecordMarker;
  memset(record->modelName, 0, sizeof record->modelName);
  // The source name may lack a terminator, so at most 32 bytes are read; the clearing above leaves
  // zeros behind a shorter name.
  memcpy(record->modelName, settings.priv.pdModel.name, strnlen(settings.priv.pdModel.name, kNameField));
  memcpy(record->descriptor, kDcdDescriptorWords, sizeof record->descriptor);
  memset(record->version, 0, sizeof record->version);
  memcpy(record->version, kDcdVersionText, sizeof kDcdVersionText);
  record->dcd = nullptr;
  record->dcdLength = 0;

  // The conversion runs without a printer too: items that need its data say nothing.
  HANDLE printer = OpenForTool(record->printerName, true);
  // On success the record receives a locked block that is not freed here: it belongs to the
  // caller. The last argument is 0, where WriteDcdValue asks for the held-job user name with 1.
  DWORD result = ConvertDevmodeToDcd(&settings, record->contexts, &record->dcd, &record->dcdLength, printer, 0);
  if (printer) ClosePrinter(printer);
  return result;
}

ZB_EXPORT DWORD WINAPI Cfi2DrvForceDCDIntoPrtObj(const DcdForceRecord* record) {
  NoUserScope noUser;
  if (!record || !record->printerName || !*record->printerName) return kDcdForceBadArgument;
  DWORD result = kDcdForceBadArgument;
  HANDLE printer = OpenForTool(record->printerName, false);
  auto* merged = static_cast<DriverDevmode*>(LocalAlloc(LPTR, sizeof(DriverDevmode)));
  auto* current = static_cast<DriverDevmode*>(LocalAlloc(LPTR, sizeof(DriverDevmode)));
  BYTE* copy = nullptr;
  if (!printer || !merged || !current) {
    result = kDcdForceNoPrinter;
  } else {
    // A devmode given by the caller is merged in as input; without one the printer's own settings
    // are fetched. A result with bit 0x8000 set is taken as failure.
    DWORD mode = record->devmode ? DM_IN_BUFFER : DM_OUT_BUFFER;
    if (GetPrinterDevmode(printer, current, record->devmode, mode) & 0x8000) {
      result = kDcdForceNoSettings;
    } else if (record->dcd && record->dcdLength && !(copy = CopyDcd(record->dcd, record->dcdLength))) {
      result = kDcdForceNoPrinter;
    } else if (copy && HasDescriptorBits(record->descriptor) &&
               NameMatches(record->driverName, current->priv.pdDriverName) &&
               (!record->modelName || !*record->modelName ||
                NameMatches(record->modelName, current->priv.pdModel.name))) {
      // ApplyDcdToDevmode takes over the block, so copy is cleared beforehand; otherwise the
      // cleanup at the end would free it a second time.
      BYTE* handedOn = copy;
      copy = nullptr;
      if (!ApplyDcdToDevmode(record->printerName, handedOn, record->dcdLength, record->contexts, current, printer,
                             1)) {
        result = kDcdForceNothingApplied;
      } else {
        bool ok = !(GetPrinterDevmode(printer, merged, &current->pub, DM_IN_BUFFER) & 0x8000) &&
                  StoreSettings(printer, record->printerName, merged);
        result = ok ? kDcdForceStored : kDcdForceNoPrinter;
      }
    }
  }
  if (copy) FreeLockedBlock(copy);
  if (merged) LocalFree(merged);
  if (current) LocalFree(current);
  if (printer) ClosePrinter(printer);
  return result;
}

ZB_EXPORT DWORD WINAPI EnumDrvCfgSupport(DcdSupportRecord* record) {
  NoUserScope noUser;
  if (!record || !Terminated(record->printerName)) return kBadArgument;
  // The driver name is reached by a byte offset from the start of the record, so it is checked for
  // a terminator separately.
  const char* driverName = reinterpret_cast<const char*>(record) + kDcdSupportDriverNameOffset;
  if (strnlen(driverName, kDriverNameLimit) == kDriverNameLimit) return kBadArgument;
  ModelRecord model{};
  SHORT index = FindModelIndex(LibraryModule(), driverName);
  bool loaded = index >= 0 && LoadModelRecord(&model, index, LibraryModule());

  memcpy(record->descriptor1, kDcdDescriptorWords, sizeof record->descriptor1);
  record->descriptor2[0] = kDcdDescriptorWords[3];
  record->descriptor2[1] = kDcdDescriptorWords[4];
  record->descriptor2[2] = 0;
  record->descriptor2[3] = 0;
  if (loaded && record->level >= 3) {
    // The model's words are cut to the reportable bits: 0x1C3 & 0x13E gives 0x102. An unknown
    // model or a level below 3 gets the fixed masks instead.
    record->featureMaskA = model.w[40] & 0x13E;
    record->featureMaskB = model.w[39] & 0x65;
  } else {
    record->featureMaskA = 0x13E;
    record->featureMaskB = 0x41;
  }
  memset(record->version, 0, sizeof record->version);
  memcpy(record->version, kDcdVersionText, sizeof kDcdVersionText);
  // The state is 0 when the model opts out of the check, 2 when the printer has no name or cannot
  // be opened, and 3 when it can.
  if (record->level >= 2 && record->checkPrinter) {
    if (loaded && (model.w[kMwFeatures27] & kModelHasNoPrinterCheck)) {
      record->printerState = 0;
    } else {
      record->printerState = 2;
      if (record->printerName[0] && CanOpenPrinter(record->printerName)) record->printerState |= 1;
    }
  }
  // The search is case-sensitive: an empty driver name gives 1, "Zembrik A" gives 2 and "zembrik
  // A" gives 3.
  if (record->level >= 3) record->makerTest = !*driverName ? 1 : strstr(driverName, kMakerName) ? 2 : 3;
  return 0;
}

// The return value is 0 whether or not the configuration fits; a match shows only in
// caller->result. Each further match overwrites it, so the last one stands. A zero identifier is
// skipped, and an empty model name is no wildcard here, unlike in the forced import.
ZB_EXPORT DWORD WINAPI EnumSpecificDrvCfgCallBack(DcdCallerRecord* caller,
                                                             const DcdConfigurationRecord* config) {
  NoUserScope noUser;
  if (!caller || !config || !caller->devmode) return 0;
  const DriverDevmode* dm = caller->devmode;
  if (HasDescriptorBits(config->descriptor) && config->identifier && NameMatches(config->driverName, dm->priv.pdDriverName) &&
      NameMatches(config->modelName, dm->priv.pdModel.name))
    caller->result = config->identifier;
  return 0;
}
