// The model defaults of the settings record. The record is cleared first, so only the
// fields whose default is not zero are set one by one below; the cleared record holds 0
// in every other field. Tables that cannot be read leave the fields they feed at the
// values each step states.
#include <ui/settings/devmode/devmode_defaults.h>

#include <ui/front/printer_checks.h>
#include <ui/settings/locale_checks.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <win/kernel.h>
#include <win/messagebox.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr WORD kMaxTableEntries = 32;
constexpr SHORT kDefaultResolution = 300;
constexpr int kTraySlots = 11;

template <class Header, class Entry>
using Table = ModelTable<Header, Entry, kMaxTableEntries>;

using PaperSources = Table<PaperSourceHeader, PaperSourceEntry>;
using OptionList = Table<OptionListHeader, OptionEntry>;
using TrayMap = Table<OptionListHeader, TrayPaperTypeEntry>;
using CodePages = Table<OptionListHeader, CodePageEntry>;

// Reads only the header of a table.
bool ReadHeader(HMODULE library, WORD type, WORD modelWord, OptionListHeader& header) {
  // Clearing first means that a failed read leaves zeros instead of the words of the table read
  // before into the same header.
  memset(&header, 0, sizeof header);
  return LoadModelTable(library, type, modelWord, &header, sizeof header) == sizeof header;
}

BYTE LowByte(WORD w) { return BYTE(w & 0xFF); }

void ShowFailure(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

// Code-page bits of the font signature (fsCsb), by the index of a code-page entry.
constexpr DWORD kCodePageBits[] = {0x1, 0x2, 0x4, 0x10, 0x80, 0x8};

}  // namespace

// The steps depend on each other: the saved driver name selects the model, the model words select
// the tables, and the tray helpers read the model and source mask already stored in the record.
// Failures to read the model are shown in a box, but the fill still runs to its end.
void FillDefaultDevmode(HMODULE library, DriverDevmode* dm, HANDLE printer, LPCWSTR oemName) {
  // 1. Clear all but the three names.
  WCHAR deviceName[32];
  char driverName[32], printerName[32];
  // The names are the only input taken from the old record, so they must be copied out before the
  // clear.
  memcpy(deviceName, dm->pub.dmDeviceName, sizeof deviceName);
  memcpy(driverName, dm->priv.pdDriverName, sizeof driverName);
  memcpy(printerName, dm->priv.pdPrinterName, sizeof printerName);
  memset(dm, 0, sizeof *dm);
  memcpy(dm->pub.dmDeviceName, deviceName, sizeof deviceName);
  memcpy(dm->priv.pdDriverName, driverName, sizeof driverName);
  memcpy(dm->priv.pdPrinterName, printerName, sizeof printerName);
  // The copied bytes may fill all 32 places. The driver name is used as a C string below, so the
  // last byte is forced to 0.
  dm->priv.pdDriverName[31] = 0;
  dm->priv.pdPrinterName[31] = 0;

  // 2. The model.
  SHORT index = FindModelIndex(library, dm->priv.pdDriverName);
  // An unknown driver name falls back to the first model.
  if (index < 0) index = 0;
  char probe[32];
  // Only the result of this load matters: it tests whether the library's strings can be read. The
  // text itself is not used.
  if (LoadStringA(library, kModelNameStringBase, probe, sizeof probe) <= 0) {
    char text[96];
    snprintf(text, sizeof text, "hInst=%X(%X), resId=%d", unsigned(ULONG_PTR(library)), unsigned(ULONG_PTR(library)),
             int(kModelNameStringBase));
    ShowFailure(text, "LoadString failed");
  }
  ModelRecord model;
  if (!LoadModelRecord(&model, index, library)) {
    char text[96];
    snprintf(text, sizeof text, "%s (%d)", dm->priv.pdDriverName, int(index));
    ShowFailure(text, "GetPrtrInfo failed");
    // With a zeroed record every feature test below sees a clear bit, so the defaults come out as
    // for a model without options, monochrome for instance.
    memset(&model, 0, sizeof model);
  }
  const WORD* w = model.w;
  DEVMODEW& pub = dm->pub;
  PrivateDevmode& pd = dm->priv;

  // 3. Public part.
  pub.dmSpecVersion = kDevmodeSpecVersion;
  pub.dmDriverVersion = kDevmodeDriverVersion;
  pub.dmSize = kDevmodePublicSize;
  pub.dmDriverExtra = kDevmodePrivateSize;
  pub.dmFields = kDefaultDevmodeFields;
  // Colour is the default only with bit 0x8 set and bit 0x20 clear. A colour device with bit 0x20
  // still gets DM_COLOR, so the field is declared valid, but it starts in monochrome.
  if ((w[kMwFeatures30] & 0x8) && !(w[kMwFeatures27] & 0x20)) {
    pub.dmFields |= DM_COLOR;
    pub.dmColor = DMCOLOR_COLOR;
  } else {
    pub.dmColor = DMCOLOR_MONOCHROME;
    if (w[kMwColorDevice] && (w[kMwFeatures27] & 0x20)) pub.dmFields |= DM_COLOR;
  }
  if (w[kMwFeatures28] & 0x4) {
    pub.dmFields |= DM_COLLATE;
    pub.dmCollate = 1;
  }
  pub.dmMediaType = 1;
  pub.dmDitherType = 3;
  // Letter (1) where isUSA holds, A4 (9) elsewhere.
  pub.dmPaperSize = isUSA() ? 1 : 9;
  pub.dmTTOption = (w[kMwFeatures26] & 0x2) ? 1 : 2;
  pub.dmOrientation = 1;
  pub.dmCopies = 1;
  pub.dmDuplex = 1;
  PaperSources paperSources;
  bool haveSources = ReadModelTable(library, kPaperSourceTableType, w[kMwPaperSources], paperSources);
  pub.dmDefaultSource = 1;
  // The index comes from the table and is used only within the entries read; otherwise the source
  // stays 1.
  if (haveSources && paperSources.header.defaultIndex < paperSources.count)
    pub.dmDefaultSource = SHORT(paperSources.entries[paperSources.header.defaultIndex].binCode);

  // 4. Private bytes.
  pd.pdNupOption603 = 1;
  pd.pdSoftwareEnable =
      (IsOemPrinter(printer, oemName) || w[kMwFamily] == 44 || w[kMwFamily] == 45) ? 1 : 0;
  pd.pdSignature1 = pd.pdSignature2 = pd.pdSignature3 = kDevmodeSignature;
  pd.pdVersion = kPrivateDevmodeVersion;

  // 5. Languages and print options.
  OptionListHeader header;
  if (ReadHeader(library, kPrinterLanguageTableType, w[kMwLanguages], header)) pd.pdLanguage = LowByte(header.word1);
  pd.pdLanguageOverride = 0xFF;
  pd.pdRenderSelectAuto = 0xFF;
  pd.pdBrightness = 2;
  if (ReadHeader(library, kRetTableType, w[kMwRet], header)) {
    pd.pdRet = LowByte(header.word1);
    pd.pdEconoMode = LowByte(header.word2);
  }
  if (ReadHeader(library, kDensityTableType, w[kMwDensity], header)) pd.pdDensity = LowByte(header.word1);
  // Uses the same model word with a second table type. When both tables exist, this one wins
  // because it is read last.
  if (ReadHeader(library, kDensityTableAltType, w[kMwDensity], header)) pd.pdDensity = LowByte(header.word1);

  // 6. Model switches and double-byte fonts.
  pd.pdFlag225 = (w[kMwFeatures26] & 0x400) ? 0 : 1;
  // Korean (949), Simplified Chinese (936) and Traditional Chinese (950) each test their own
  // feature bit. Code page 0 sets a different flag.
  switch (GetDbcsCodePage()) {
    case 0: pd.pdFlag226 = (w[kMwFeatures26] & 0x400) ? 0 : 1; break;
    case 949: pd.pdDbcsFonts = (w[kMwFeatures26] & 0x10) ? 1 : 0; break;
    case 936: pd.pdDbcsFonts = (w[kMwFeatures26] & 0x20) ? 1 : 0; break;
    case 950: pd.pdDbcsFonts = (w[kMwFeatures26] & 0x40) ? 1 : 0; break;
    default: break;  // 932: no double-byte device fonts
  }

  // 7. Render selection, collation and the model record.
  pd.pdRenderSelect = 2;
  pd.pdCollateEnabled = 1;
  // Must be stored before steps 10 and 12, whose helpers take the model words from the record and
  // not from the local copy.
  pd.pdModel = model;

  // 8. Language defaults and memory.
  if (ReadHeader(library, kPrinterLanguageTableType, w[kMwLanguages], header)) {
    pd.pdLanguageDefault = header.word1;
    pd.pdLanguageAuto = header.word2;
  }
  pd.pdMemoryMB = w[kMwMemory];

  // 9. Duplex capability and installed-option switches.
  if (w[kMwFeatures28] & 0x800) pd.pdDuplexCaps = 1;
  if (w[kMwFeatures28] & 0x1000) pd.pdDuplexCaps |= 2;
  // Bits 0x800 and 0x1000 give the two capability bits separately, so 0x1000 alone yields 2. Only
  // when both are clear does the other feature word decide, between 3 and 0.
  if (!(w[kMwFeatures28] & 0x1800)) pd.pdDuplexCaps = (w[kMwFeatures29] & 0x4) ? 3 : 0;
  pd.pdByte460 = w[kMwOption31] == 2 ? 1 : 0;
  pd.pdByte461 = w[kMwOption32] == 2 ? 1 : 0;

  // 10. Trays: built against every source of the table, then the installed mask.
  pd.pdSourceMask = 0xFFFF;
  if (haveSources) {
    // The mask is first the union of all source bits so that FillTrayTable does not pass over a
    // tray that is not installed by default.
    pd.pdSourceMask = 0;
    for (WORD i = 0; i < paperSources.count; ++i) pd.pdSourceMask |= paperSources.entries[i].maskBit;
  }
  FillTrayTable(library, dm);
  // Replaced only after the tray table is built. Setting the installed mask earlier would leave
  // the other trays without a slot.
  pd.pdSourceMask = ReadHeader(library, kPaperSourceMaskTableType, w[kMwSourceMask], header) ? header.word1 : 0xFFFF;

  // 11. Resolutions.
  ResolutionTable resolutions;
  if (LoadModelTable(library, kResolutionTableType, w[kMwResolutions], &resolutions, sizeof resolutions) !=
      sizeof resolutions) {
    for (WORD& slot : pd.pdResolutions) slot = kDefaultResolution;
    pd.pdDefaultResolution = kDefaultResolution;
  } else {
    int filled = 0;
    for (int i = 0; i < 5 && filled < 5; ++i) {
      WORD dpi = resolutions.entries[i].dpi;
      // Drops a value equal to the one just kept: 300, 600, 600, 1200, 1200 is stored as 300, 600,
      // 1200, and the remaining slots stay 0.
      if (filled > 0 && dpi == pd.pdResolutions[filled - 1]) continue;
      pd.pdResolutions[filled++] = dpi;
    }
    // The default index counts entries of the table, not of the shortened list, so it is applied
    // to the table. An index of 5 or more selects the first entry.
    const ResolutionEntry& chosen = resolutions.entries[resolutions.defaultIndex < 5 ? resolutions.defaultIndex : 0];
    pd.pdDefaultResolution = chosen.dpi;
    pd.pdImageEnhance = LowByte(chosen.imageEnhance);
  }

  // 12. Installed options, tray paper types, colour and the remaining options.
  if (ReadHeader(library, kOptionList278Type, w[kMwOptionList278], header)) pd.pdWord464 = header.word1;
  // Needs the bins and PJL variables that FillTrayTable stored in step 10.
  FillTrayPaperTypes(library, dm);
  pd.pdByte453 = (w[kMwFeatures30] & 0x4) ? 0 : 1;
  if (w[kMwColorDevice]) {
    pd.pdColorCorrection = 4;
    pd.pdColorDevice = 1;
    pd.pdBytes671[1] = 1;
  }
  pd.pdObjectAdjust1[2] = pd.pdObjectAdjust2[2] = pd.pdObjectAdjust3[2] = 10;
  pd.pdByte1078 = 1;
  pd.pdByte1090 = 1;
  pd.pdByte1091 = 16;
  pd.pdOutputBinAttribute = 1;

  // 13. Print quality, font masks and the profile.
  if (pub.dmPrintQuality == 0) pub.dmPrintQuality = SHORT(pd.pdDefaultResolution);
  if (pub.dmPrintQuality < 0) pub.dmPrintQuality = ResolvePrintQuality(dm, pub.dmPrintQuality);
  pub.dmYResolution = pub.dmPrintQuality;
  pd.pdFontMask1 = 0x80000001;
  pd.pdFontMask2 = 0;
  pd.pdProfileType = 4;
  pd.pdProfileId[0] = 1;
}

// Gives each paper source that has a usable map entry a slot in the record. It relies on pdModel
// and pdSourceMask being set, and changes nothing when either table cannot be read.
void FillTrayTable(HMODULE library, DriverDevmode* dm) {
  PrivateDevmode& pd = dm->priv;
  const WORD* w = pd.pdModel.w;
  PaperSources sources;
  TrayMap map;
  if (!ReadModelTable(library, kPaperSourceTableType, w[kMwPaperSources], sources) ||
      !ReadModelTable(library, kTrayPaperTypeMapType, w[kMwTrayPaperTypes], map))
    return;
  for (WORD s = 0; s < sources.count; ++s) {
    WORD bin = sources.entries[s].binCode;
    const TrayPaperTypeEntry* match = nullptr;
    // The first entry with the same bin code and a bit within the current source mask is taken;
    // later ones are ignored.
    for (WORD m = 0; m < map.count && !match; ++m)
      if (map.entries[m].binCode == bin && (map.entries[m].maskBit & pd.pdSourceMask)) match = &map.entries[m];
    if (!match) continue;
    int slot = -1;
    // A bin that already has a slot is found again first, so a repeated call does not enter it
    // twice. Next comes the first free slot among the first ten, and the eleventh is the last
    // resort.
    for (int i = 0; i < kTraySlots && slot < 0; ++i)
      if (pd.pdTrayBins[i] == SHORT(bin)) slot = i;
    for (int i = 0; i < kTraySlots - 1 && slot < 0; ++i)
      if (pd.pdTrayBins[i] <= 0) slot = i;
    if (slot < 0) slot = kTraySlots - 1;
    // The paper type is reset only when a bin enters a free slot; a bin found again keeps its
    // type.
    if (pd.pdTrayBins[slot] <= 0) {
      pd.pdTrayBins[slot] = SHORT(bin);
      pd.pdTrayPaperType[slot] = 0;
    }
    pd.pdTrayPjlVar[slot] = BYTE(match->pjlVariable);
  }
}

// Looks up each slot's bin and PJL variable in the map and takes the default paper type from the
// header of the list that entry names.
void FillTrayPaperTypes(HMODULE library, DriverDevmode* dm) {
  PrivateDevmode& pd = dm->priv;
  TrayMap map;
  if (!ReadModelTable(library, kTrayPaperTypeMapType, pd.pdModel.w[kMwTrayPaperTypes], map)) return;
  for (int slot = 0; slot < kTraySlots; ++slot) {
    for (WORD m = 0; m < map.count; ++m) {
      const TrayPaperTypeEntry& e = map.entries[m];
      if (SHORT(e.binCode) != pd.pdTrayBins[slot] || e.pjlVariable != pd.pdTrayPjlVar[slot]) continue;
      OptionListHeader list;
      // An unreadable list does not end the search: a later entry for the same tray may still
      // supply the type. If none does, the slot keeps what it had.
      if (LoadModelResource(library, kPaperTypeListType, e.paperTypeList, &list, sizeof list) != sizeof list)
        continue;
      pd.pdTrayPaperType[slot] = LowByte(list.word1);
      break;
    }
  }
}

// Only removes bits, never adds them. With valid entries of index 0 and 3 the first mask is 0x11,
// and the default 0x80000001 becomes 1. If the table cannot be read, both masks end as 0.
void RestrictFontMasks(HMODULE library, DriverDevmode* dm) {
  PrivateDevmode& pd = dm->priv;
  CodePages table;
  DWORD m1 = 0, m2 = 0;
  if (ReadModelTable(library, kCodePageTableType, pd.pdModel.w[kMwCodePages], table)) {
    for (WORD i = 0; i < table.count; ++i) {
      const CodePageEntry& e = table.entries[i];
      if (!IsValidCodePage(e.codePage)) continue;
      // The index comes from the table, so values past the six known bits are skipped instead of
      // reading beyond the array.
      if (e.index < sizeof kCodePageBits / sizeof kCodePageBits[0]) m1 |= kCodePageBits[e.index];
    }
  }
  pd.pdFontMask1 &= m1;
  pd.pdFontMask2 &= m2;
}
