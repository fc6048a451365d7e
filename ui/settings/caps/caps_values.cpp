// The capability answers that come from the settings record and the model alone, and
// the export that dispatches every capability code.
#include <ui/settings/caps/capabilities.h>

#include <ui/front/library_module.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/user_presence.h>
#include <win/kernel.h>

#include <cstring>
#include <type_traits>

namespace {

constexpr LONG kTrueTypeCaps = DCTT_BITMAP | DCTT_DOWNLOAD | DCTT_DOWNLOAD_OUTLINE;
// The platform's answer here is the angle in degrees by which landscape is turned from portrait.
constexpr LONG kOrientationAngle = 90;
constexpr LONG kMostCopies = 9999;

// Works on the merged record only. The list codes accept a null output and then return just the
// count, and -1 turns into 0xFFFFFFFF when the export casts the result.
LONG Answer(WORD capability, void* output, const DriverDevmode& dm, const char* printerName, HANDLE printer) {
  const WORD* w = dm.priv.pdModel.w;
  HMODULE module = LibraryModule();
  switch (capability) {
    case DC_FIELDS: return LONG(dm.pub.dmFields);
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES: return ListCapabilityPapers(capability, output, dm, printerName, printer);
    case DC_MINEXTENT: return LONG(CustomPaperExtent(module, dm, false));
    case DC_MAXEXTENT: return LONG(CustomPaperExtent(module, dm, true));
    case DC_BINS:
    case DC_BINNAMES: return GetPaperSourceList(module, dm, capability, output);
    // The condition groups as a whole before the choice: either feature bit of the model or a
    // nonzero pdDuplexCaps in the record is enough for 1.
    case DC_DUPLEX: return (w[kMwFeatures28] & 0x1800) || dm.priv.pdDuplexCaps ? 1 : 0;
    case DC_SIZE: return dm.pub.dmSize;
    case DC_EXTRA: return dm.pub.dmDriverExtra;
    case DC_DRIVER: return dm.pub.dmDriverVersion;
    case DC_ENUMRESOLUTIONS: return ListResolutions(dm, static_cast<LONG(*)[2]>(output));
    case DC_FILEDEPENDENCIES:
      if (output) memset(output, 0, sizeof(WCHAR));  // an empty list
      return 0;
    case DC_TRUETYPE: return kTrueTypeCaps;
    case DC_ORIENTATION: return kOrientationAngle;
    case DC_COPIES: return kMostCopies;
    // The answer is 1 only when the source is the cassette and bit 0x0200 of the model's features
    // is clear. Every other combination gives 2.
    case DC_BINADJUST: return dm.pub.dmDefaultSource == DMBIN_CASSETTE && !(w[kMwFeatures28] & 0x0200) ? 1 : 2;
    default: return kCapabilityUnsupported;
  }
}

}  // namespace

// Collects the distinct values first and writes afterwards, so the count is the same with and
// without a buffer.
LONG ListResolutions(const DriverDevmode& dm, LONG (*pairs)[2]) {
  const WORD* slots = dm.priv.pdResolutions;
  WORD distinct[5];
  LONG count = 0;
  for (int i = 0; i < 5; ++i) {
    bool seen = false;
    for (LONG j = 0; j < count; ++j) seen = seen || distinct[j] == slots[i];
    // The first slot is taken even when it is zero, so the count is at least 1. Later zeros and
    // repeats are dropped: {600, 600, 1200, 0, 0} leaves 600 and 1200.
    if (i == 0 || (slots[i] != 0 && !seen)) distinct[count++] = slots[i];
  }
  if (!pairs) return count;
  LONG written = 0;
  auto put = [&](WORD dpi) {
    pairs[written][0] = pairs[written][1] = dpi;
    ++written;
  };
  // With a print quality of 1200, the list 600, 1200 is written as 1200, 600. Without a match,
  // first stays -1, no index equals it, and the slot order is kept.
  LONG first = -1;
  for (LONG j = 0; j < count && first < 0; ++j)
    if (SHORT(distinct[j]) == dm.pub.dmPrintQuality) first = j;
  if (first >= 0) put(distinct[first]);
  for (LONG j = 0; j < count; ++j)
    if (j != first) put(distinct[j]);
  return count;
}

// The limits are scaled from 1200ths of an inch. Limits of 3600 by 6000 give 762 and 1270, packed
// as 0x04F602FA. The mask keeps x from spilling into the word that holds y.
DWORD CustomPaperExtent(HMODULE module, const DriverDevmode& dm, bool largest) {
  CustomPaperLimits limits;
  GetCustomPaperLimits(module, dm.priv.pdModel.w[kMwPaperLimits], &limits);  // all 0 when missing
  DWORD x = DWORD(MulDiv(int(largest ? limits.maxWidth : limits.minWidth), 254, 1200));
  DWORD y = DWORD(MulDiv(int(largest ? limits.maxHeight : limits.minHeight), 254, 1200));
  return (x & 0xFFFF) | (y << 16);
}

extern "C" DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                              DEVMODEW* devmode) {
  // Stops the build when the export no longer matches the function pointer type through which it
  // is called.
  static_assert(std::is_same_v<decltype(&DrvDeviceCapabilities), PFN_DrvDeviceCapabilities>);
  NoUserScope noUser;  // the spooler's and applications' query: nobody sees a box
  // Answered before the settings are read, so the version is available even for a printer whose
  // settings cannot be had.
  if (capability == DC_VERSION) return DWORD(kCapabilitiesVersion);
  DriverDevmode merged;
  // DM_IN_BUFFER is set only when the caller passed a record to merge. Bit 0x8000 of the result
  // means that merged must not be used.
  if (GetPrinterDevmode(printer, &merged, devmode, devmode ? DM_IN_BUFFER | DM_OUT_BUFFER : DM_OUT_BUFFER) & 0x8000)
    return DWORD(kCapabilityUnsupported);
  // Without a device name this stays an empty string. The last byte is never offered to the
  // conversion.
  char printerName[64] = {};
  if (deviceName) WideCharToMultiByte(CP_ACP, 0, deviceName, -1, printerName, sizeof printerName - 1, nullptr, nullptr);
  return DWORD(Answer(capability, output, merged, printerName, printer));
}
