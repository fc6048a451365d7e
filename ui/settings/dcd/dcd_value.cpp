// Conversions between a settings record and driver-configuration data, through a tag
// stream that lives for one conversion. An import's context, the record as it was before
// and the pending paper references share one zero-filled movable block.
#include <ui/settings/dcd/dcd_value.h>

#include <ui/settings/dcd/engine/dcd_items.h>
#include <ui/settings/tagstream/tag_stream.h>
#include <ui/settings/tagstream/tag_stream_memory.h>
#include <win/memory.h>

#include <cstring>

namespace {

// DefDrvCfgData carries the held-job user name: CurrentDevmode beside it holds the name
// anyway, and a rebuild of the settings then keeps it.
constexpr DWORD kValuePersonalData = 1;
// What WriteDcdValue stores is limited to these contexts, while ReadDcdValue imports with kDcdAll.
constexpr DWORD kValueContexts = kDcdDocument | kDcdInstalled;

// The context points at its two neighbours in the same block, so the block must stay locked
// throughout the import, and one release frees all three.
struct ApplyBlock {
  DcdContext context;
  DriverDevmode saved;
  DcdPendingPapers pending;
};

// The record's printer name, terminated.
struct PrinterNameOf {
  // The name field may be full without a terminator, so the copy has one byte more, set to zero.
  explicit PrinterNameOf(const DriverDevmode* dm) {
    memcpy(text, dm->priv.pdPrinterName, sizeof dm->priv.pdPrinterName);
    text[sizeof dm->priv.pdPrinterName] = 0;
  }
  char text[sizeof(PrivateDevmode::pdPrinterName) + 1];
};

// ApplyDcdToDevmode calls this after an import that applied something; a caller that wants a
// marker must set it afterwards.
void ClearProfileMarker(DriverDevmode* dm) {
  dm->priv.pdProfileType = 0;
  memset(dm->priv.pdProfileId, 0, sizeof dm->priv.pdProfileId);
}

// Runs the import of the stream's data with a fresh context block; the result of the
// import walk (> 0 applied).
int Import(TagStream** stream, const char* printerName, DWORD contexts, DriverDevmode* dm, HANDLE printer,
           DWORD applyConfiguration) {
  HGLOBAL handle = GlobalAlloc(GHND, sizeof(ApplyBlock));
  auto* block = handle ? static_cast<ApplyBlock*>(GlobalLock(handle)) : nullptr;
  if (!block) {
    if (handle) GlobalFree(handle);
    return 0;
  }
  // The snapshot must be taken before the walk starts changing dm.
  block->saved = *dm;
  block->context = {contexts, kDcdPassCollections, printerName ? printerName : "", printer, applyConfiguration, 0,
                    dm, &block->saved, &block->pending};
  int result = ApplyDcdItems(stream, &block->context);
  FreeLockedBlock(block);
  return result;
}

}  // namespace

WORD ConvertDevmodeToDcd(const DriverDevmode* devmode, DWORD contexts, BYTE** dcd, DWORD* length, HANDLE printer,
                         DWORD personalData) {
  if (dcd) *dcd = nullptr;
  if (length) *length = 0;
  if (!devmode) return kDcdNothing;
  TagStream* stream = nullptr;
  if (!TagStreamCreate(&stream)) return kDcdNothing;
  // The context needs a writable record, so the walk gets a copy and the caller's const record
  // stays untouched.
  DriverDevmode copy = *devmode;
  PrinterNameOf name(devmode);
  DcdContext context{contexts, kDcdPassAll, name.text, printer, 0, personalData, &copy, nullptr, nullptr};
  int wrote = WriteDcdItems(&stream, &context);
  BYTE* out = nullptr;
  DWORD outLength = 0;
  if (wrote > 0) {
    DWORD streamLength = 0;
    // Detached data no longer belongs to the stream, so it is copied into a block of its exact
    // length and then freed here.
    BYTE* data = TagStreamDetach(&stream, &streamLength);
    HGLOBAL handle = data && streamLength ? GlobalAlloc(GHND, streamLength) : nullptr;
    out = handle ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr;
    if (out) {
      memcpy(out, data, streamLength);
      outLength = streamLength;
    } else if (handle) {
      GlobalFree(handle);
    }
    if (data) FreeLockedBlock(data);
  }
  // The stream is released before success is reported. If that fails, or the caller passed no
  // place for the results, the finished block is freed and kDcdNotReleased returned.
  bool released = TagStreamDestroy(&stream) != 0;
  if (wrote > 0 && out && released && dcd && length) {
    *dcd = out;
    *length = outLength;
    return kDcdConverted;
  }
  if (out) {
    FreeLockedBlock(out);
    return kDcdNotReleased;
  }
  return kDcdNothing;
}

// The block is taken over whatever the outcome: it is freed here until the attach succeeds, and
// after that it goes with the stream. Callers must not use or free it again.
WORD ApplyDcdToDevmode(const char* printerName, BYTE* dcd, DWORD length, DWORD contexts, DriverDevmode* devmode,
                       HANDLE printer, DWORD applyConfiguration) {
  if (!dcd) return 0;
  TagStream* stream = nullptr;
  if (!devmode || !TagStreamCreate(&stream)) {
    FreeLockedBlock(dcd);
    return 0;
  }
  if (!TagStreamAttach(&stream, dcd, length)) {
    FreeLockedBlock(dcd);
    TagStreamDestroy(&stream);
    return 0;
  }
  WORD result = Import(&stream, printerName, contexts, devmode, printer, applyConfiguration) > 0 ? 1 : 0;
  if (result) ClearProfileMarker(devmode);
  // A failed release turns the result to 0, but changes already made to devmode are not undone.
  if (!TagStreamDestroy(&stream)) result = 0;
  return result;
}

WORD ReadDcdValue(const char* printerName, const char* valueName, DriverDevmode* devmode, HANDLE printer,
                  DWORD applyConfiguration) {
  if (!devmode) return 0;
  TagStream* stream = nullptr;
  if (!TagStreamCreate(&stream)) return 0;
  WORD result = 0;
  // Unlike ApplyDcdToDevmode, this import leaves the profile marker alone.
  if (TagStreamLoad(&stream, valueName, printer))
    result = Import(&stream, printerName, kDcdAll, devmode, printer, applyConfiguration) > 0 ? 1 : 0;
  if (!TagStreamDestroy(&stream)) result = 0;
  return result;
}

WORD WriteDcdValue(const char* printerName, const char* valueName, const DriverDevmode* devmode, HANDLE printer) {
  if (!devmode) return 0;
  TagStream* stream = nullptr;
  if (!TagStreamCreate(&stream)) return 0;
  DriverDevmode copy = *devmode;
  DcdContext context{kValueContexts, kDcdPassAll, printerName ? printerName : "", printer, 0, kValuePersonalData,
                     &copy, nullptr, nullptr};
  // The store runs only when the walk wrote something, so an empty conversion does not overwrite
  // the value already held.
  WORD stored = WriteDcdItems(&stream, &context) > 0 && TagStreamStore(&stream, valueName, printer) ? 1 : 0;
  if (!TagStreamDestroy(&stream)) stored = 0;
  return stored;
}
