// The profile operations. The personal profiles' records carry the printer's name as the
// spooler knows it now (the sheet's copy may be older after a rename), the driver and
// model names of the settings record, and the caller's identity and texts unchanged.
#include <ui/front/profiles/profile_operations.h>

#include <common/printer_data.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/library_module.h>
#include <ui/front/module_folder.h>
#include <ui/settings/block/settings_block.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/dcd/engine/dcd_items.h>
#include <ui/settings/devmode/devmode_defaults.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tagstream/tag_stream_memory.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messagebox.h>
#include <win/spooler.h>
#include <win/spooler_types.h>

#include <cstring>
#include <string>

namespace {

// Carries out the settings sheet's profile operations, numbers 26 to 33. ProfileOperation checks
// the request, reads the printer's name, allocates one scratch record and hands all of it to a
// handler in a Context. Handlers that change settings work on the scratch, in most cases a copy of
// the sheet's record with the request's settings block applied, and write the block back only on
// success, so a failed operation leaves it as it was. Personal profiles are kept by a separate
// library, loaded for each call and freed after it; the built-in ones come from the default
// settings and the printer's data.
constexpr DWORD kPrinterNameBytes = 260;
constexpr WORD kProfileWarning = 23;  // the dialog library's text of a missing library
constexpr DWORD kProfileWarningChars = 112;
constexpr WORD kFactoryName = 3003;
constexpr WORD kInstalledName = 3004;
constexpr char kFactoryFallback[] = " Factory Defaults";
constexpr char kInstalledFallback[] = " Installed Defaults";
// The installed defaults may grow between asking their size and reading them; this bounds how
// often both steps are repeated.
constexpr int kGrowthRetries = 3;

// The model's duplex switches (word 28) and the duplex-capability bits for long and
// short edge.
constexpr WORD kDuplexFeatureBits = 0x1800;
constexpr BYTE kDuplexLongEdge = 0x02;
constexpr BYTE kDuplexShortEdge = 0x01;

// The built-ins' display names, overwritten by each enumeration.
char g_factoryName[kProfileNameChars];
// Static storage, so the pointer handed to an enumeration callback still points at a name after
// the operation has returned.
char g_installedName[kProfileNameChars];

// What every operation needs: the printer's name, a scratch record and the request.
struct Context {
  SheetState* sheet;
  ProfileRequest* request;
  char printerName[kPrinterNameBytes];
  // Owned by ProfileOperation, which allocates and frees it; handlers only fill it.
  DriverDevmode* scratch;
  // One byte longer than the record's field, which may be full and have no terminator. Empty until
  // TakeNames runs.
  char driverName[sizeof(PrivateDevmode::pdDriverName) + 1];
  char modelName[sizeof(ModelRecord::name) + 1];
};

// Asks for the size first, then reads the record and converts its name. A name that does not fit
// in 260 bytes with its terminator fails the conversion, and with it the whole operation.
bool ReadPrinterName(HANDLE printer, char* name) {
  DWORD needed = 0;
  LockedGetPrinterW(printer, 2, nullptr, 0, &needed);
  // Also catches a failed size query, which leaves `needed` at 0.
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  auto* info = static_cast<PRINTER_INFO_2W*>(LocalAlloc(LPTR, needed));
  if (!info) return false;
  bool ok = LockedGetPrinterW(printer, 2, reinterpret_cast<BYTE*>(info), needed, &needed) && info->pPrinterName &&
            WideCharToMultiByte(CP_ACP, 0, info->pPrinterName, -1, name, kPrinterNameBytes, nullptr, nullptr) > 0;
  LocalFree(info);
  return ok;
}

// The memory is zeroed, which the factory reset relies on: it fills in only three names before
// applying the settings. The caller gets the locked pointer and releases it with FreeLockedBlock.
DriverDevmode* NewScratch() {
  HGLOBAL handle = GlobalAlloc(GHND, sizeof(DriverDevmode));
  auto* scratch = handle ? static_cast<DriverDevmode*>(GlobalLock(handle)) : nullptr;
  if (!scratch && handle) GlobalFree(handle);
  return scratch;
}

// The scratch record as the sheet's record with the working settings applied.
void StartFromSheet(Context& c) {
  *c.scratch = *c.sheet->devmode;
  // Must follow the copy, which would otherwise overwrite the working settings.
  ApplySettingsBlock(c.request->settings, c.scratch);
}

// Reads the scratch record, so StartFromSheet has to run first.
void TakeNames(Context& c) {
  const PrivateDevmode& p = c.scratch->priv;
  memcpy(c.driverName, p.pdDriverName, sizeof p.pdDriverName);
  c.driverName[sizeof p.pdDriverName] = 0;
  memcpy(c.modelName, p.pdModel.name, sizeof p.pdModel.name);
  c.modelName[sizeof p.pdModel.name] = 0;
}

void CountSoftwareEnableChange(SheetState* sheet, BYTE before, const DriverDevmode* scratch) {
  // The configurations page counts its apply once, whatever it counted before.
  if (scratch->priv.pdSoftwareEnable != before) sheet->docApplyCount = 1;
}

// Call only after success. The profile's kind and identity go into the scratch first, because the
// settings block is then updated from it.
void Finish(Context& c, DWORD kind, const ProfileIdentity& identity) {
  c.scratch->priv.pdProfileType = kind;
  memcpy(c.scratch->priv.pdProfileId, &identity, sizeof identity);
  UpdateSettingsBlock(c.request->settings, c.scratch, c.sheet);
}

// The profile library with one entry, loaded for one call.
template <class Entry>
struct Library {
  // Afterwards a null `module` means the library did not load, and a null `entry` with a module
  // means it lacks that function. Callers need test only `entry` before calling.
  Library(const char* name) {
    module = LoadModuleFolderLibrary(LibraryModule(), kProfileLibraryFile);
    if (module) entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  // Unloads at the end of the scope, so the entry must not be called, nor code or data inside the
  // library used, after that.
  ~Library() {
    if (module) FreeLibrary(module);
  }
  HMODULE module = nullptr;
  Entry entry = nullptr;
};

// The warning of a missing library ("1[0x0000]") or entry ("4"): the dialog library's
// text, cut to 112 characters, then the library's name and the code, whole.
void WarnMissing(const Context& c, bool libraryMissing) {
  // Starts as all zeros, so without a dialog library the message simply begins at the bracket.
  char text[kProfileWarningChars + 1] = {};
  if (HMODULE dialogs = LoadDialogLibrary(LOBYTE(c.scratch->priv.pdModel.w[kMwColorDevice]))) {
    CallLoadXlatedString(dialogs, 0, kProfileWarning, text, sizeof text);
    FreeLibrary(dialogs);
  }
  // Ends the text at 112 characters whatever the call above wrote.
  text[kProfileWarningChars] = 0;
  // Built as a string so that the library's name and the code are added after the cut and stay
  // whole.
  std::string message = std::string(text) + " (" + kProfileLibraryFile + ")" + (libraryMissing ? "1[0x0000]" : "4");
  MessageBoxA(nullptr, message.c_str(), c.printerName, MB_ICONEXCLAMATION | MB_OK);
}

// The duplex setting falls back to simplex when the printer cannot print it.
void KeepPrintableDuplex(DriverDevmode* dm) {
  // Either bit is enough to keep the setting without looking at the printer's capability bits.
  if (dm->priv.pdModel.w[kMwFeatures28] & kDuplexFeatureBits) return;
  SHORT duplex = dm->pub.dmDuplex;
  // With caps of 0x02, long-edge duplex (DMDUP_VERTICAL) stays, while short-edge
  // (DMDUP_HORIZONTAL) tests 0x02 & 0x01 = 0 and becomes simplex.
  BYTE caps = dm->priv.pdDuplexCaps;
  if (duplex == DMDUP_SIMPLEX || (duplex == DMDUP_VERTICAL && (caps & kDuplexLongEdge)) ||
      (duplex == DMDUP_HORIZONTAL && (caps & kDuplexShortEdge)))
    return;
  dm->pub.dmDuplex = DMDUP_SIMPLEX;
}

// Calls the library twice with the same request record: first without a buffer to learn the size,
// then with one to get the data. A nonzero library result is passed on unchanged; on success the
// data is applied to the scratch.
DWORD GetPersonalProfile(Context& c) {
  Library<PFN_GetPerProf> library("GetPerProf");
  if (!library.entry) {
    WarnMissing(c, !library.module);
    return kProfileNoReader;
  }
  ProfileRequest* r = c.request;
  GetPerProfRequest q{sizeof q, 1, c.printerName, r->kind, r->identity, r->argument1, nullptr, 0};
  DWORD result = library.entry(&q);
  if (result != 0) return result;
  DWORD size = q.dataSize;
  if (size == 0) return kProfileUnavailable;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size);
  BYTE* data = handle ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr;
  if (!data) {
    if (handle) GlobalFree(handle);
    return kProfileUnavailable;
  }
  q.buffer = data;
  // States the size actually allocated, which is also the limit used for the length below.
  q.dataSize = size;
  result = library.entry(&q);
  if (result != 0) {
    FreeLockedBlock(data);
    return result;
  }
  // A library that now claims more than it was given is read only within the buffer.
  DWORD length = q.dataSize < size ? q.dataSize : size;
  return ApplyDcdToDevmode(c.printerName, data, length, kDcdDocument, c.scratch, c.sheet->printer, 0)
             ? kProfileOk
             : kProfileUnavailable;
}

// Starts from the zeroed scratch instead of a copy of the sheet's record: only the device, driver
// and printer names are carried over before the settings block and then the defaults go in. It
// updates the block directly, without the kind and identity that Finish would set.
DWORD CbaResetFactoryDefaults(Context& c) {
  const DriverDevmode* dm = c.sheet->devmode;
  memcpy(c.scratch->pub.dmDeviceName, dm->pub.dmDeviceName, sizeof dm->pub.dmDeviceName);
  memcpy(c.scratch->priv.pdDriverName, dm->priv.pdDriverName, sizeof dm->priv.pdDriverName);
  memcpy(c.scratch->priv.pdPrinterName, dm->priv.pdPrinterName, sizeof dm->priv.pdPrinterName);
  ApplySettingsBlock(c.request->settings, c.scratch);
  // Taken after the settings block is applied and before the defaults, so that only a change made
  // by the defaults counts.
  BYTE before = c.scratch->priv.pdSoftwareEnable;
  FillDefaultDevmode(LibraryModule(), c.scratch, c.sheet->printer, c.sheet->printerNameW);
  CountSoftwareEnableChange(c.sheet, before, c.scratch);
  UpdateSettingsBlock(c.request->settings, c.scratch, c.sheet);
  return kProfileOk;
}

DWORD CbaApplyInstalledDefaults(Context& c) {
  StartFromSheet(c);
  DWORD result = ApplyInstalledDefaults(c.printerName, kDcdDocument, c.scratch, c.sheet->printer);
  // On failure the scratch may be partly changed, but it is dropped and the settings block is not
  // touched.
  if (result == kProfileOk) Finish(c, kProfileBuiltIn, ProfileIdentity{kProfileInstalled, {}});
  return result;
}

DWORD CbaApplyPersonalProfile(Context& c) {
  StartFromSheet(c);
  // Read before the profile is applied, to be compared with its value afterwards.
  BYTE before = c.scratch->priv.pdSoftwareEnable;
  DWORD result = GetPersonalProfile(c);
  // Runs before the result is checked; after a failure it touches only the scratch, which is then
  // discarded.
  KeepPrintableDuplex(c.scratch);
  if (result != kProfileOk) return result;
  CountSoftwareEnableChange(c.sheet, before, c.scratch);
  Finish(c, c.request->kind, c.request->identity);
  return kProfileOk;
}

void FreeData(BYTE* data) {
  if (data) FreeLockedBlock(data);
}

// The fields of a ChangePerProf request that saving and renaming share.
ChangePerProfRequest ChangeRequest(const Context& c, DWORD mask) {
  // Zeroed, so whatever a caller does not set reaches the library as zero or null. The name
  // pointers lead into the Context, so the request must not outlive it.
  ChangePerProfRequest q{};
  q.size = sizeof q;
  q.version = 1;
  q.printerName = c.printerName;
  q.two = 2;
  q.kind = c.request->kind;
  q.identity = c.request->identity;
  // The mask tells the two uses apart: kChangeSettings for saving data, kChangeAttributes for new
  // attributes.
  q.mask = mask;
  memcpy(q.constants, kProfileRecordConstants, sizeof q.constants);
  q.versionText = kProfileVersionText;
  q.printerName2 = c.printerName;
  q.driverName = c.driverName;
  q.modelName = c.modelName;
  return q;
}

// Operations 29 and 30: the working settings as configuration data, handed to the
// library as a new profile (WritePersonalProfile) or over an existing one
// (ChangePersonalProfile).
DWORD StorePersonalProfile(Context& c, bool create) {
  // The order matters: the names are read from the scratch that this call fills.
  StartFromSheet(c);
  TakeNames(c);
  BYTE* data = nullptr;
  DWORD size = 0;
  ConvertDevmodeToDcd(c.scratch, kDcdDocument, &data, &size, c.sheet->printer, 1);
  // Data with a size of 0 counts as none, but a block may still have been allocated and is freed.
  if (!data || !size) {
    FreeData(data);
    return kProfileNoData;
  }
  ProfileRequest* r = c.request;
  // Stays the answer when the library or its entry is missing; unlike applying a profile, storing
  // shows no warning.
  DWORD result = kProfileUnavailable;
  if (create) {
    Library<PFN_WritePerProfile> library("WritePerProfile");
    if (library.entry) {
      WritePerProfileRequest q{};
      q.size = sizeof q;
      q.version = 1;
      q.kind = r->kind;
      q.identity = r->identity;
      memcpy(q.constants, kProfileRecordConstants, sizeof q.constants);
      q.versionText = kProfileVersionText;
      q.data = data;
      q.format = kProfileFormat;
      q.dataSize = size;
      q.printerName = c.printerName;
      q.driverName = c.driverName;
      q.modelName = c.modelName;
      q.argument1 = r->argument1;
      q.argument2 = r->argument2;
      result = library.entry(&q);
      // The library returns the new profile's identity in its request. Copying it back gives it to
      // the caller and to Finish below.
      if (result == 0) r->identity = q.identity;
    }
  } else {
    Library<PFN_ChangePerProf> library("ChangePerProf");
    if (library.entry) {
      ChangePerProfRequest q = ChangeRequest(c, kChangeSettings);
      q.argument1 = r->argument1;
      q.format = kProfileFormat;
      q.data = data;
      q.dataSize = size;
      result = library.entry(&q);
    }
  }
  // The data must last until the library call is over; both branches come through here, called or
  // not.
  FreeData(data);
  if (result == 0) Finish(c, r->kind, r->identity);
  return result;
}

DWORD CbaCreatePersonalProfile(Context& c) { return StorePersonalProfile(c, true); }
DWORD CbaSavePersonalProfile(Context& c) { return StorePersonalProfile(c, false); }

// Works from the request alone, leaving the scratch and the settings block unused. The kind is
// passed with the kProfilePersonal bit added.
DWORD CbaDeletePersonalProfile(Context& c) {
  Library<PFN_DeletePerProf> library("DeletePerProf");
  if (!library.entry) return kProfileUnavailable;
  ProfileRequest* r = c.request;
  DeletePerProfRequest q{sizeof q, 1, 2, c.printerName, r->kind | kProfilePersonal, r->identity, r->argument1};
  return library.entry(&q);
}

// The scratch serves only to supply the driver and model names. There is no Finish, so the
// settings block keeps its profile kind and identity.
DWORD CbaChangePersonalProfileInfo(Context& c) {
  StartFromSheet(c);
  TakeNames(c);
  Library<PFN_ChangePerProf> library("ChangePerProf");
  if (!library.entry) return kProfileUnavailable;
  ChangePerProfRequest q = ChangeRequest(c, kChangeAttributes);
  // Here the caller's first argument holds the new attributes; when saving, the same argument goes
  // into `argument1`.
  q.attributes = c.request->argument1;
  return library.entry(&q);
}

// Asks with no buffer: ERROR_MORE_DATA means there is a value to read, so it counts as existing
// just like success.
bool InstalledDefaultsExist(HANDLE printer) {
  DWORD type = 0, needed = 0;
  DWORD status = LockedGetPrinterDataA(printer, printer_data::kDcdInstalledDocDefaults, &type, nullptr, 0, &needed);
  return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

// A built-in's display name from the dialog library, or its fallback when there is none.
void LoadBuiltInName(const SheetState* sheet, WORD id, const char* fallback, char* name) {
  // Cleared first, so that a missing dialog library or text leaves an empty name, which selects
  // the fallback below.
  memset(name, 0, kProfileNameChars);
  if (HMODULE dialogs = LoadDialogLibrary(LOBYTE(sheet->modelWord38))) {
    CallLoadXlatedString(dialogs, 0, id, name, WORD(kProfileNameChars));
    FreeLibrary(dialogs);
  }
  name[kProfileNameChars - 1] = 0;
  if (!name[0]) strcpy(name, fallback);
}

// The description lives on the stack and is valid only during the callback. What the callback
// returns becomes the result.
DWORD GiveBuiltIn(const Context& c, const ProfileEnumOut& out, DWORD subtype, const char* name) {
  ProfileDescription d{};
  d.size = sizeof d;
  d.version = 1;
  d.kind = kProfileBuiltIn;
  d.identity.subtype = subtype;
  memcpy(d.constants, kProfileRecordConstants, sizeof d.constants);
  d.versionText = kProfileVersionText;
  d.format = kProfileFormat;
  d.printerName = c.printerName;
  d.displayName = name;
  return out.callback(out.context, &d);
}

DWORD EnumPersonal(const Context& c, const ProfileEnumOut& out, DWORD kind) {
  const ProfileIdentity& id = c.request->identity;
  // An identity of all zeros asks for every profile of the kind; one nonzero part is enough to ask
  // for that single profile.
  bool any = id.subtype || id.id[0] || id.id[1] || id.id[2];
  if (!any) {
    Library<PFN_EnumPerProfs> library("EnumPerProfs");
    if (!library.entry) return kProfileUnavailable;
    EnumPerProfsRequest q{sizeof q, 1, c.printerName, kind, out.callback, out.context};
    // The library stays loaded while it calls back, as it is freed only when this scope ends.
    return library.entry(&q);
  }
  Library<PFN_EnumSpecificPerProf> library("EnumSpecificPerProf");
  if (!library.entry) return kProfileUnavailable;
  EnumSpecificPerProfRequest q{sizeof q, 1, c.printerName, kind, id, c.request->argument1, out.callback,
                               out.context};
  return library.entry(&q);
}

DWORD CbaEnumPersonalProfiles(Context& c, void* outRecord) {
  auto* out = static_cast<ProfileEnumOut*>(outRecord);
  if (!out || !out->callback) return kProfileUnavailable;
  // For this operation the request's kind is a mask of the groups wanted, not one profile's kind.
  DWORD mask = c.request->kind;
  DWORD subtype = c.request->identity.subtype;
  // Each enumeration that runs replaces this, so the caller gets the last one's result, or
  // kProfileOk when none ran.
  DWORD result = kProfileOk;
  if (mask & kProfileMaskBuiltIn) {
    // Subtype 0 asks for both built-ins; kProfileInstalled skips this one and gives only the
    // installed defaults, if the printer has them.
    if (subtype == 0 || subtype == kProfileFactory) {
      LoadBuiltInName(c.sheet, kFactoryName, kFactoryFallback, g_factoryName);
      result = GiveBuiltIn(c, *out, kProfileFactory, g_factoryName);
    }
    if ((subtype == 0 || subtype == kProfileInstalled) && InstalledDefaultsExist(c.sheet->printer)) {
      LoadBuiltInName(c.sheet, kInstalledName, kInstalledFallback, g_installedName);
      result = GiveBuiltIn(c, *out, kProfileInstalled, g_installedName);
    }
    mask &= ~kProfileMaskBuiltIn;
  }
  if (mask & kProfileMaskAdministrator) {
    result = EnumPersonal(c, *out, kProfileAdministrator);
    mask &= ~kProfileMaskAdministrator;
  }
  if (mask & kProfileMaskUser) result = EnumPersonal(c, *out, kProfileUser);
  return result;
}

}  // namespace

DWORD ApplyInstalledDefaults(const char* printerName, DWORD contexts, DriverDevmode* devmode, HANDLE printer) {
  const char* value = printer_data::kDcdInstalledDocDefaults;
  // If the value is 100 bytes when asked and 140 when read, the read reports ERROR_MORE_DATA, the
  // buffer is freed and the next round asks again and gets 140.
  for (int attempt = 0; attempt < kGrowthRetries; ++attempt) {
    DWORD type = 0, size = 0;
    DWORD status = LockedGetPrinterDataA(printer, value, &type, nullptr, 0, &size);
    // With no buffer given, both statuses mean that the size is known; a size of 0 means nothing
    // to apply.
    if ((status != ERROR_SUCCESS && status != ERROR_MORE_DATA) || size == 0) return kProfileUnavailable;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size);
    BYTE* data = handle ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr;
    if (!data) {
      if (handle) GlobalFree(handle);
      return kProfileUnavailable;  // the value stays for a later try
    }
    DWORD read = 0;
    status = LockedGetPrinterDataA(printer, value, &type, data, size, &read);
    if (status == ERROR_MORE_DATA) {  // grown since the size was asked
      FreeLockedBlock(data);
      continue;
    }
    if (status != ERROR_SUCCESS) {
      FreeLockedBlock(data);
      // A value that cannot be read for another reason is replaced by an empty one, in contrast to
      // the memory failure above.
      LockedSetPrinterDataA(printer, value, REG_BINARY, nullptr, 0);
      return kProfileUnavailable;
    }
    // Never more than the buffer holds, whatever size the read reports.
    DWORD length = read < size ? read : size;
    return ApplyDcdToDevmode(printerName, data, length, contexts, devmode, printer, 1) ? kProfileOk
                                                                                      : kProfileUnavailable;
  }
  // Reached only when the value had grown on each of the three tries.
  return kProfileUnavailable;
}

DWORD ProfileOperation(SheetState* sheet, WORD operation, ProfileRequest* request, void* out) {
  // The request must carry the sheet's own settings block, because handlers read and update the
  // block through the request. `sheet` itself must not be null.
  if (!request || request->size != kProfileRequestSize || request->settings != sheet->settings ||
      !sheet->settings || !sheet->devmode)
    return kProfileUnavailable;
  Context c{};
  c.sheet = sheet;
  c.request = request;
  if (!ReadPrinterName(sheet->printer, c.printerName)) return kProfileUnavailable;
  c.scratch = NewScratch();
  if (!c.scratch) return kProfileUnavailable;
  // Also the answer for an operation number the switch does not know.
  DWORD result = kProfileUnavailable;
  switch (operation) {
    case 26: result = CbaResetFactoryDefaults(c); break;
    case 27: result = CbaApplyInstalledDefaults(c); break;
    case 28: result = CbaApplyPersonalProfile(c); break;
    case 29: result = CbaCreatePersonalProfile(c); break;
    case 30: result = CbaSavePersonalProfile(c); break;
    case 31: result = CbaDeletePersonalProfile(c); break;
    // Only the enumeration uses `out`, which must then point to a ProfileEnumOut with a callback.
    case 32: result = CbaEnumPersonalProfiles(c, out); break;
    case 33: result = CbaChangePersonalProfileInfo(c); break;
    default: break;
  }
  // The one place where the scratch is freed, so a handler must neither free it nor keep a pointer
  // to it.
  FreeLockedBlock(c.scratch);
  return result;
}
