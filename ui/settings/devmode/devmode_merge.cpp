// The settings merge and the printer's current settings. The merge works on a copy of
// the record handed in, bounded by the sizes that record declares, so that a short
// public-only record is never read past its end and a caller may pass one buffer as
// both the record in and the record out.
#include <ui/settings/devmode/devmode_merge.h>

#include <common/printer_data.h>
#include <ui/front/driver_ini.h>
#include <ui/front/library_module.h>
#include <ui/settings/dcd/dcd_install.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/devmode/devmode_compare.h>
#include <ui/settings/devmode/devmode_defaults.h>
#include <ui/settings/devmode/print_query.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/papers/paper_tables.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

// Turns device mode records of uncertain size and content into one complete driver record, and
// finds or rebuilds the settings a printer has now. GetPrinterDevmode asks LoadCurrentDevmode for
// the current record, which goes to Refresh when a whole record is stored and to Rebuild
// otherwise; Rebuild may in turn run the printer's own record through MergeDevmode. A work record
// gets its names first, then the model defaults, then configuration data, because the defaults are
// looked up by the names and the configuration goes on top of them. The installed configuration is
// laid over the current record near the end, so stored job settings do not bring back outdated
// hardware settings.
constexpr WORD kMaxCopies = 9999;
constexpr size_t kNameChars = 31;  // names in the record: at most 31 characters and a NUL

BYTE* Bytes(DriverDevmode* dm) { return reinterpret_cast<BYTE*>(dm); }
const BYTE* Bytes(const DriverDevmode* dm) { return reinterpret_cast<const BYTE*>(dm); }

bool ProfileIdIsZero(const DriverDevmode& dm) {
  for (DWORD word : dm.priv.pdProfileId)
    if (word) return false;
  return true;
}

// An all-zero id counts as no profile in the tests of MergeDevmode, so the type and the id are
// cleared together.
void ClearProfile(DriverDevmode& dm) {
  dm.priv.pdProfileType = 0;
  memset(dm.priv.pdProfileId, 0, sizeof dm.priv.pdProfileId);
}

void TakeProfile(DriverDevmode& out, const DriverDevmode& from) {
  out.priv.pdProfileType = from.priv.pdProfileType;
  memcpy(out.priv.pdProfileId, from.priv.pdProfileId, sizeof out.priv.pdProfileId);
}

// The record handed in, as far as it declares itself, in a whole zero-filled record.
void CopyDeclared(DriverDevmode* copy, const DEVMODEW* in) {
  memset(copy, 0, sizeof *copy);
  // Both sizes are 16-bit and are widened before the addition, so the sum cannot wrap. A public
  // record with dmSize 220 and dmDriverExtra 0 copies 220 bytes, and its private part then reads
  // as zeros.
  size_t size = size_t(in->dmSize) + in->dmDriverExtra;
  if (size > sizeof *copy) size = sizeof *copy;
  memcpy(copy, in, size);
}

bool ResolutionHasEnhancement(const DriverDevmode& dm, SHORT dpi) {
  ResolutionTable table;
  // The table must load at its full size. A shorter one leaves entries unset, so it counts as
  // offering no enhancement.
  if (LoadModelTable(LibraryModule(), kResolutionTableType, dm.priv.pdModel.w[kMwResolutions], &table,
                     sizeof table) != sizeof table)
    return false;
  for (const ResolutionEntry& e : table.entries)
    if (SHORT(e.dpi) == dpi && e.imageEnhance != 0) return true;
  return false;
}

// Whether the print query accepts the base record for the printer.
bool QueryAccepts(PrintQuery query, const DriverDevmode* base, HANDLE printer) {
  // Without a query there is nobody to accept the base, and the merge then does not take over the
  // base's profile.
  if (!query) return false;
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.hPrinter = printer;
  info.pDevMode = const_cast<DEVMODEW*>(&base->pub);
  return query(&info) != FALSE;
}

// Image enhancement is kept only at a resolution that offers it.
void CheckImageEnhance(DriverDevmode& out) {
  // Reads the resolution and the model from the record itself, so it has to run after
  // dmPrintQuality is settled, and again once private fields have been copied in.
  if (out.priv.pdImageEnhance && !ResolutionHasEnhancement(out, out.pub.dmPrintQuality)) out.priv.pdImageEnhance = 0;
}

bool SourceInstalled(const DriverDevmode& out, SHORT bin) {
  struct {
    PaperSourceHeader header;
    PaperSourceEntry entries[32];
  } table;
  WORD n = LoadModelTable(LibraryModule(), kPaperSourceTableType, out.priv.pdModel.w[kMwPaperSources], &table,
                          sizeof table);
  WORD count = TableEntryCount<PaperSourceHeader, PaperSourceEntry>(table.header, n);
  // A bin is accepted when one table entry has both its code and a bit in pdSourceMask; a source
  // the model knows but this printer has not installed is refused.
  for (WORD i = 0; i < count; ++i)
    if ((table.entries[i].maskBit & out.priv.pdSourceMask) && SHORT(table.entries[i].binCode) == bin) return true;
  return false;
}

void MergePaperSize(DriverDevmode& out, const DriverDevmode& in, const char* printerName, HANDLE printer) {
  WORD id = WORD(in.pub.dmPaperSize);
  // The paper id becomes a bit that must be in the model's paper mask. Custom forms share one bit,
  // so for them the form must also exist on this printer. If either test fails, the base paper
  // stays.
  DWORD bit = PaperIdToMaskBit(id);
  if (!(bit & GetModelPaperMask(out.priv.pdModel.w[kMwPaperSet]))) return;
  if (bit == kCustomMaskBit && !FormIdExists(printerName, &out, id, printer)) return;
  out.pub.dmPaperSize = in.pub.dmPaperSize;
}

void MergeUserSize(DriverDevmode& out, const DriverDevmode& in) {
  // Judges the paper already merged, so it must follow MergePaperSize. With any other paper a
  // leftover width and length would contradict the paper, so the values and their field bits are
  // removed.
  if (out.pub.dmPaperSize != SHORT(kUserSizePaper)) {
    out.pub.dmPaperWidth = 0;
    out.pub.dmPaperLength = 0;
    out.pub.dmFields &= ~DWORD(DM_PAPERWIDTH | DM_PAPERLENGTH);
    return;
  }
  CustomPaperLimits limits;
  GetCustomPaperLimits(LibraryModule(), out.priv.pdModel.w[kMwPaperLimits], &limits);
  // Limits are in 1/1200 inch and the record in tenths of a millimetre: 10200 units are 8.5
  // inches, and 10200 * 254 / 1200 gives 2159.
  auto tenths = [](DWORD inch1200) { return MulDiv(int(inch1200), 254, 1200); };
  int width = in.pub.dmPaperWidth, length = in.pub.dmPaperLength;
  // Width and length are tested separately, so one can come from the input while the other keeps
  // the base value. The limits themselves are allowed.
  if (width >= tenths(limits.minWidth) && width <= tenths(limits.maxWidth)) out.pub.dmPaperWidth = in.pub.dmPaperWidth;
  if (length >= tenths(limits.minHeight) && length <= tenths(limits.maxHeight))
    out.pub.dmPaperLength = in.pub.dmPaperLength;
  out.pub.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
}

void MergePrintQuality(DriverDevmode& out, SHORT quality) {
  // The symbolic qualities are negative, from DMRES_HIGH (-4) to DMRES_DRAFT (-1), and are
  // resolved for the model. Other values are taken as dpi.
  if (quality >= DMRES_HIGH && quality <= DMRES_DRAFT) {
    out.pub.dmPrintQuality = ResolvePrintQuality(&out, quality);
  } else {
    bool offered = false;
    for (WORD slot : out.priv.pdResolutions)
      if (quality != 0 && SHORT(slot) == quality) offered = true;
    // A refused resolution falls back to the model default, not to the base value. With slots 300
    // and 600, an input of 600 is kept and 1200 gives pdDefaultResolution. Zero never matches, so
    // an empty slot cannot be chosen.
    out.pub.dmPrintQuality = offered ? quality : SHORT(out.priv.pdDefaultResolution);
  }
  CheckImageEnhance(out);
}

// A byte range counted from the start of the whole record, not from its private part. The offsets
// are written out by hand, so a change of the record's layout must be carried over to these
// tables.
struct Span {
  size_t offset, length;
};
// The width includes the terminating zero: {824, 25} holds 24 characters and a zero at byte 848,
// and the next field starts at 849.
struct Text {
  size_t offset, width;
};

// Private fields a full record gives, before the image-enhancement test ...
constexpr Span kPrivateFirst[] = {
    {224, 1}, {1104, 1}, {225, 1}, {226, 1}, {1227, 1}, {227, 1}, {229, 1},  {432, 1},
    {228, 1}, {230, 1},  {231, 1}, {232, 1}, {1236, 1}, {1240, 3},
};
// ... and after it.
constexpr Span kPrivateSecond[] = {
    {233, 1},  {448, 1},  {449, 1},  {450, 1},  {1228, 1}, {234, 1},  {235, 1},  {236, 3},  {306, 1},
    {451, 4},  {456, 2},  {434, 2},  {460, 1},  {461, 1},  {605, 1},  {602, 1},  {603, 1},  {650, 1},
    {651, 1},  {652, 1},  {653, 1},  {1249, 1}, {604, 1},  {654, 15}, {1230, 3}, {1238, 1}, {1239, 1},
    {1243, 6}, {1079, 1}, {669, 1},  {670, 1},  {466, 1},  {467, 1},  {671, 4},  {606, 44}, {458, 1},
    {459, 1},  {462, 2},  {464, 2},  {816, 4},  {820, 4},  {1076, 8}, {1124, 1}, {1084, 4}, {1088, 7},
    {1226, 1}, {1229, 1}, {1096, 2}, {1233, 5}, {1227, 1}, {854, 54},
};
// Names: the hold user name and key, account number, user and host ids, the overlays.
constexpr Text kPrivateTexts[] = {{824, 25}, {849, 5}, {1125, 17}, {1183, 41}, {1142, 41}, {468, 64}, {532, 64}};

void CopySpans(DriverDevmode& out, const DriverDevmode& in, const Span* spans, size_t count) {
  // The bytes go over untested, so the caller must know that the input is a full record; from a
  // short one this would copy zeros over the base.
  for (size_t i = 0; i < count; ++i) memcpy(Bytes(&out) + spans[i].offset, Bytes(&in) + spans[i].offset, spans[i].length);
}

// Up to the terminating zero, never past the field; a name that fills its field is cut
// so that the field stays terminated.
void CopyText(DriverDevmode& out, const DriverDevmode& in, const Text& t) {
  char* to = reinterpret_cast<char*>(Bytes(&out) + t.offset);
  const char* from = reinterpret_cast<const char*>(Bytes(&in) + t.offset);
  // For a width of 5 at most 4 characters are taken, and the zero then lands at index 4 at the
  // latest.
  size_t n = strnlen(from, t.width - 1);
  memcpy(to, from, n);
  to[n] = 0;
}

// Sets a name field from ANSI text: at most 31 characters, the rest of the field zero.
void SetName(char (&field)[32], const char* text) {
  // Clearing first also terminates the name: 31 characters fill indexes 0 to 30, and index 31
  // stays zero.
  memset(field, 0, sizeof field);
  if (text) memcpy(field, text, strnlen(text, kNameChars));
}

// "\\server\name" becomes "name", in the caller's buffer.
void RemoveServerPart(char* name) {
  if (!name || name[0] != '\\' || name[1] != '\\') return;
  // The search cannot fail, because the name is known to start with a backslash. The move overlaps
  // its source and includes the terminating zero.
  const char* last = strrchr(name, '\\');
  memmove(name, last + 1, strlen(last + 1) + 1);
}

// The printer's level-2 information, read wide; `lockedRead` reads the data through the
// serialized wrapper, else both steps go to the spooler directly.
PRINTER_INFO_2W* ReadPrinterInfo(HANDLE printer, bool lockedRead, DWORD* size) {
  DWORD needed = 0;
  // The size request is expected to fail with ERROR_INSUFFICIENT_BUFFER; any other outcome means
  // there is nothing to read. The caller frees the returned block with LocalFree.
  if (GetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
    return nullptr;
  auto* info = static_cast<PRINTER_INFO_2W*>(LocalAlloc(LPTR, needed));
  if (!info) return nullptr;
  BYTE* buffer = reinterpret_cast<BYTE*>(info);
  BOOL ok = lockedRead ? RetryGetPrinterW(printer, 2, buffer, needed, &needed)
                       : GetPrinterW(printer, 2, buffer, needed, &needed);
  if (!ok) {
    LocalFree(info);
    return nullptr;
  }
  *size = needed;
  return info;
}

// The work record: the names of the printer's driver and of the printer, then the model
// defaults.
void BuildDefaults(DriverDevmode* w, const PRINTER_INFO_2W* info, const char* printerName) {
  SetDevmodeNames(w, info->pDriverName, printerName);
}

void FillDefaults(DriverDevmode* w, HANDLE printer) {
  // The driver name in dmDeviceName also serves as the name for the OEM test, so BuildDefaults
  // must have run.
  FillDefaultDevmode(LibraryModule(), w, printer, w->pub.dmDeviceName);
}

// The printer's own record, when it lies whole inside the information block.
const DEVMODEW* PrinterRecord(const PRINTER_INFO_2W* info, DWORD infoSize) {
  const DEVMODEW* p = info->pDevMode;
  if (!p) return nullptr;
  const BYTE* begin = reinterpret_cast<const BYTE*>(info);
  const BYTE* at = reinterpret_cast<const BYTE*>(p);
  // Checks first that the size fields, which lie before dmFields, are inside the block; only then
  // may the next test read them.
  if (at < begin || at + offsetof(DEVMODEW, dmFields) > begin + infoSize) return nullptr;
  // The declared size must also end inside the block, and the public part must reach dmFormName,
  // the same bound that MergeDevmode sets before it trusts dmFields.
  if (at + size_t(p->dmSize) + p->dmDriverExtra > begin + infoSize || p->dmSize < offsetof(DEVMODEW, dmFormName))
    return nullptr;
  return p;
}

// Expects the stored record already in `out`. A separate record is built from defaults and
// configuration data, and just its installed configuration is copied over, so the stored job
// settings survive.
WORD Refresh(HANDLE printer, DriverDevmode* out, const char* printerName) {
  DWORD infoSize = 0;
  PRINTER_INFO_2W* info = ReadPrinterInfo(printer, true, &infoSize);
  if (!info) return 0;
  auto* w = static_cast<DriverDevmode*>(LocalAlloc(LPTR, sizeof(DriverDevmode)));
  if (!w) {
    LocalFree(info);
    return 0;
  }
  BuildDefaults(w, info, printerName);
  FillDefaults(w, printer);
  ApplyPendingDcd(w, printer);
  ReadDcdValue(printerName, printer_data::kDefDrvCfgData, w, printer, 0);
  CopyInstalledConfiguration(*out, *w);
  LocalFree(w);
  LocalFree(info);
  // Follows the copy because the masks are narrowed in the record that is handed out, not in the
  // work record.
  RestrictFontMasks(LibraryModule(), out);
  return 1;
}

WORD Rebuild(HANDLE printer, DriverDevmode* out, const char* printerName) {
  DWORD infoSize = 0;
  PRINTER_INFO_2W* info = ReadPrinterInfo(printer, false, &infoSize);
  if (!info) return 0;
  auto* w = static_cast<DriverDevmode*>(LocalAlloc(LPTR, sizeof(DriverDevmode)));
  if (!w) {
    LocalFree(info);
    return 0;
  }
  BuildDefaults(w, info, printerName);
  UpdateDriverIni(info->pPrinterName, printer);
  FillDefaults(w, printer);
  // A non-zero result means pending configuration data supplied the settings; the stored
  // configuration data and the printer's own record are then not consulted.
  WORD applied = ApplyPendingDcd(w, printer);
  // Stored before the saved configuration data is read, so this value holds the defaults plus any
  // pending data and nothing from the printer's own record.
  LockedSetPrinterDataA(printer, printer_data::kCurrentDefaultDevmode, REG_BINARY, Bytes(w), sizeof *w);

  if (!applied) {
    auto* snapshot = static_cast<DriverDevmode*>(LocalAlloc(LMEM_FIXED, sizeof(DriverDevmode)));
    if (snapshot) *snapshot = *w;
    applied = ReadDcdValue(printerName, printer_data::kDefDrvCfgData, w, printer, 1);
    // A profile identity describes exact settings. If the configuration data changed them, or no
    // snapshot could be made to tell, the identity is dropped.
    if (!snapshot || !DevmodeSettingsEqual(w, snapshot)) ClearProfile(*w);
    if (snapshot) LocalFree(snapshot);
  }

  const DEVMODEW* p = applied ? nullptr : PrinterRecord(info, infoSize);
  if (applied || !p) {
    *out = *w;
  } else {
    DriverDevmode pCopy;
    CopyDeclared(&pCopy, p);
    // A full record of the same driver, compared without regard to case, is taken over whole. Any
    // other record goes through the field tests, with the work record as base.
    if (IsFullDriverDevmode(&pCopy) && strncasecmp(pCopy.priv.pdDriverName, w->priv.pdDriverName, 32) == 0)
      *out = pCopy;
    else
      MergeDevmode(out, p, DevmodeCrcMatches, w, DevQueryPrintEx, printerName, printer);
  }
  // Needed on the path that copies the printer's record whole, since that record may carry the
  // configuration of an earlier time.
  CopyInstalledConfiguration(*out, *w);
  // Stored before the font masks are restricted; Refresh restricts them again after each read, so
  // the stored value does not depend on the code pages valid now.
  LockedSetPrinterDataA(printer, printer_data::kCurrentDevmode, REG_BINARY, Bytes(out), sizeof *out);
  WriteDcdValue(out->priv.pdPrinterName, printer_data::kDefDrvCfgData, out, printer);
  LocalFree(w);
  LocalFree(info);
  RestrictFontMasks(LibraryModule(), out);
  return 1;
}

}  // namespace

void CopyInstalledConfiguration(DriverDevmode& to, const DriverDevmode& from) {
  PrivateDevmode& t = to.priv;
  const PrivateDevmode& f = from.priv;
  t.pdMemoryMB = f.pdMemoryMB;
  t.pdPageProtect = f.pdPageProtect;
  t.pdCollateEnabled = f.pdCollateEnabled;
  t.pdSourceMask = f.pdSourceMask;
  t.pdWord464 = f.pdWord464;
  t.pdDuplexCaps = f.pdDuplexCaps;
  t.pdByte460 = f.pdByte460;
  t.pdByte461 = f.pdByte461;
  t.pdByte1080 = f.pdByte1080;
  t.pdByte1090 = f.pdByte1090;
  t.pdByte1229 = f.pdByte1229;
  t.pdDbcsFonts = f.pdDbcsFonts;
  t.pdByte1236 = f.pdByte1236;
  // The model word of the target decides. Without the bit, accounting counts as a job setting and
  // the target keeps its own.
  if (t.pdModel.w[kMwFeatures27] & 0x4) t.pdAccounting = f.pdAccounting;
}

void SetDevmodeNames(DriverDevmode* w, LPCWSTR driverName, const char* printerName) {
  // Wipes the whole record, not just the names, so this must come before anything else is put into
  // it.
  memset(w, 0, sizeof *w);
  const WCHAR* driver = driverName ? driverName : u"";
  for (size_t i = 0; i < kNameChars && driver[i]; ++i) w->pub.dmDeviceName[i] = driver[i];
  // In a double-byte code page 31 characters need at most 62 bytes and a zero, which fits. SetName
  // then cuts the result to 31 bytes.
  char ansi[64] = {};
  WideCharToMultiByte(CP_ACP, 0, w->pub.dmDeviceName, -1, ansi, sizeof ansi, nullptr, nullptr);
  SetName(w->priv.pdDriverName, ansi);
  char name[64] = {};
  // Works on a copy so that the caller's string keeps its server part, and removes that part
  // before the cut to 31 characters, so a long server name does not use up the room.
  if (printerName) memcpy(name, printerName, strnlen(printerName, sizeof name - 1));
  RemoveServerPart(name);
  SetName(w->priv.pdPrinterName, name);
}

WORD MergeDevmode(DriverDevmode* out, const DEVMODEW* inRecord, DevmodeCheck inCheck, const DriverDevmode* base,
                  PrintQuery baseQuery, const char* printerName, HANDLE printer) {
  DriverDevmode in;
  CopyDeclared(&in, inRecord);
  bool full = IsFullDriverDevmode(&in);

  // 1-2. The base, without a profile; the fields both records carry.
  *out = *base;
  ClearProfile(*out);
  // A field counts when both the input and the base carry it. An input too short to reach
  // dmFormName offers no public field at all.
  DWORD fields = in.pub.dmSize >= offsetof(DEVMODEW, dmFormName) ? in.pub.dmFields & out->pub.dmFields : 0;
  DEVMODEW& o = out->pub;
  const DEVMODEW& i = in.pub;
  const WORD* model = out->priv.pdModel.w;

  // 3-9. Orientation, paper, user size, copies, source, resolution.
  if ((fields & DM_ORIENTATION) && (i.dmOrientation == DMORIENT_PORTRAIT || i.dmOrientation == DMORIENT_LANDSCAPE))
    o.dmOrientation = i.dmOrientation;
  if (fields & DM_PAPERSIZE) MergePaperSize(*out, in, printerName, printer);
  // Runs whatever the field bits say, because a change of paper alone can make the base's width
  // and length meaningless.
  MergeUserSize(*out, in);
  if ((fields & DM_COPIES) && i.dmCopies >= 1 && i.dmCopies <= kMaxCopies) o.dmCopies = i.dmCopies;
  if ((fields & DM_DEFAULTSOURCE) && SourceInstalled(*out, i.dmDefaultSource)) o.dmDefaultSource = i.dmDefaultSource;
  if (fields & DM_PRINTQUALITY) MergePrintQuality(*out, i.dmPrintQuality);
  // Takes the resolution settled just above rather than the input's own dmYResolution, so both
  // directions agree. A quality that is still symbolic is negative and is not copied.
  if ((fields & DM_YRESOLUTION) && o.dmPrintQuality > 0) o.dmYResolution = o.dmPrintQuality;

  // 10-14. Duplex, TrueType, dithering, colour, collation.
  if (full) out->priv.pdDuplexCaps = in.priv.pdDuplexCaps;
  if (fields & DM_DUPLEX) o.dmDuplex = i.dmDuplex;
  if (fields & DM_TTOPTION) {
    // Bitmap is accepted on every model, download unless bit 0x2 is set, and outline download when
    // bit 0x1 is set. Other options, such as DMTT_SUBDEV, leave the base value.
    if (i.dmTTOption == DMTT_BITMAP || (i.dmTTOption == DMTT_DOWNLOAD && !(model[kMwFeatures26] & 0x2)) ||
        (i.dmTTOption == DMTT_DOWNLOAD_OUTLINE && (model[kMwFeatures26] & 0x1)))
      o.dmTTOption = i.dmTTOption;
  }
  if ((fields & DM_DITHERTYPE) && i.dmDitherType >= 1 && i.dmDitherType <= 3) o.dmDitherType = i.dmDitherType;
  if ((fields & DM_COLOR) && (i.dmColor == DMCOLOR_MONOCHROME || i.dmColor == DMCOLOR_COLOR)) o.dmColor = i.dmColor;
  // Collation is refused on the word of a full record whose pdCollateEnabled is 0. A short record
  // also reads 0 there, but that just means it has no private part.
  if ((fields & DM_COLLATE) && !(full && in.priv.pdCollateEnabled == 0) && (i.dmCollate == 0 || i.dmCollate == 1))
    o.dmCollate = i.dmCollate;

  // 15. The private part of a full record, field by field.
  if (full) {
    CopySpans(*out, in, kPrivateFirst, std::size(kPrivateFirst));
    // The resolution was settled earlier, but the bytes just copied came in untested, so
    // enhancement is checked once more.
    CheckImageEnhance(*out);
    CopySpans(*out, in, kPrivateSecond, std::size(kPrivateSecond));
    for (const Text& t : kPrivateTexts) CopyText(*out, in, t);
  }

  // 16-17. The profile identity stays with settings that are still the profile's.
  if (full && in.priv.pdProfileType != 0 && !ProfileIdIsZero(in) && inCheck && inCheck(&in) &&
      DevmodeSettingsEqual(out, &in)) {
    // Reached when the input has an identity, passes its check and came through the merge with
    // equal settings. If a field test replaced a value that counts in the comparison, the identity
    // is not carried over.
    TakeProfile(*out, in);
  } else if (base->priv.pdProfileType != 0 && !ProfileIdIsZero(*base) && QueryAccepts(baseQuery, base, printer) &&
             DevmodeSettingsEqual(out, base)) {
    TakeProfile(*out, *base);
  }
  return 1;
}

WORD LoadCurrentDevmode(HANDLE printer, DriverDevmode* out, char* printerName) {
  // Stripped first because the rebuild and refresh paths use this name for the printer's data.
  RemoveServerPart(printerName);
  DWORD type = 0, needed = 0;
  DWORD read = LockedGetPrinterDataA(printer, printer_data::kCurrentDevmode, &type, Bytes(out), sizeof *out, &needed);
  // A failed read or a value of another size or kind goes to Rebuild, which overwrites whatever
  // the read left in `out`.
  if (read == ERROR_SUCCESS && IsStoredDriverDevmode(out, needed)) return Refresh(printer, out, printerName);
  return Rebuild(printer, out, printerName);
}

DWORD GetPrinterDevmode(HANDLE printer, DriverDevmode* out, const DEVMODEW* in, DWORD mode) {
  if (!out) return kDevmodeRequestFailed;
  DWORD needed = 0;
  if (GetPrinterA(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
    return kDevmodeRequestFailed;
  auto* info = static_cast<PRINTER_INFO_2A*>(LocalAlloc(LPTR, needed));
  if (!info) return kDevmodeRequestFailed;
  DWORD result = kDevmodeRequestFailed;
  // The current settings get a block of their own: the caller may pass one buffer as `in` and
  // `out`, and loading into `out` would destroy the input before the merge.
  auto* current = static_cast<DriverDevmode*>(LocalAlloc(LPTR, sizeof(DriverDevmode)));
  // The printer name lies inside this block and is shortened there in place, so the block must
  // live until the merge is done.
  if (current && GetPrinterA(printer, 2, reinterpret_cast<BYTE*>(info), needed, &needed) && info->pPrinterName &&
      LoadCurrentDevmode(printer, current, info->pPrinterName)) {
    if ((mode & DM_IN_BUFFER) && in)
      MergeDevmode(out, in, DevmodeCrcMatches, current, DevQueryPrintEx, info->pPrinterName, printer);
    else
      *out = *current;
    // Stamped last, since the checksum has to cover the settings as they are finally returned.
    StampDevmodeCrc(out);
    result = 1;
  }
  if (current) LocalFree(current);
  LocalFree(info);
  return result;
}
