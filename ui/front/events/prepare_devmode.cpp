// The settings record of a new or reset device context: the printer's current settings
// merged with the application's, with the page formats the graphics driver sets its
// pages up from, and the per-program overrides, overlays and custom form resolved.
#include <common/printer_data.h>
#include <ui/front/events/document_events.h>
#include <ui/front/library_module.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/fonts/font_summary.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tables/table_access.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstring>
#include <cstdlib>

namespace {

// Values of pdConvertedJob: PrepareJobDevmode keeps 0x80 and replaces whatever else it finds with
// 1.
constexpr BYTE kJobModeOutputPaper = 0x80;
constexpr BYTE kJobModePrepared = 1;
constexpr size_t kResolvedBytes = 30;  // a page format's bytes 24 to 53: the resolved paper

bool IsCustomForm(WORD id) { return id >= kUserAssocFormFirstId && id <= kUserAssocFormLastId; }

WORD Resolution(const DriverDevmode& dm) { return WORD(dm.pub.dmPrintQuality); }
SHORT Other(SHORT orientation) { return orientation == DMORIENT_LANDSCAPE ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE; }

bool Format(const std::string& name, HANDLE printer, PaperFormat* out, const DriverDevmode& dm, SHORT paper,
            SHORT orientation, SHORT alternate = -1, WORD noCustomSize = 0) {
  // A negative `alternate` takes the record's own pdAlternateFormat.
  if (alternate < 0) alternate = dm.priv.pdAlternateFormat;
  return GetPaperFormat(name.c_str(), printer, out, &dm, paper, orientation, alternate, Resolution(dm),
                        noCustomSize) != 0;
}

// Bytes outside the resolved part stay as they are in `to`.
void CopyResolved(PaperFormat& to, const PaperFormat& from) {
  memcpy(reinterpret_cast<BYTE*>(&to) + offsetof(PaperFormat, resolvedPaperId),
         reinterpret_cast<const BYTE*>(&from) + offsetof(PaperFormat, resolvedPaperId), kResolvedBytes);
}

// The page formats (and the output paper's, when one is set).
bool FillPageFormats(DriverDevmode& dm, HANDLE printer, const std::string& name) {
  SHORT orientation = dm.pub.dmOrientation;
  PrivateDevmode& p = dm.priv;
  if (!Format(name, printer, &p.pdPageFormat, dm, dm.pub.dmPaperSize, orientation) ||
      !Format(name, printer, &p.pdPageFormatRotated, dm, dm.pub.dmPaperSize, Other(orientation)))
    return false;
  // The sign carries the alternate flag: -2 is looked up as orientation 2 with alternate 1, and 2
  // as orientation 2 with alternate 0. This third format is looked up from the paper the first one
  // resolved to, so it has to follow it.
  SHORT resolvedOrientation = p.pdPageFormat.resolvedOrientation;
  if (!Format(name, printer, &p.pdPageFormat3, dm, SHORT(p.pdPageFormat.resolvedPaperId),
              SHORT(std::abs(resolvedOrientation)), SHORT(resolvedOrientation < 0 ? 1 : 0), 1))
    return false;
  if (!p.pdOutputPaperSize) return true;
  SHORT output = SHORT(p.pdOutputPaperSize);
  // Scratch formats: only their resolved parts reach the page formats.
  PaperFormat same{}, other{};
  if (!Format(name, printer, &p.pdOutputPageFormat, dm, output, orientation) ||
      !Format(name, printer, &same, dm, output, orientation) ||
      !Format(name, printer, &other, dm, output, Other(orientation)))
    return false;
  if (p.pdNupCode == 0) {
    // The output paper in the page's own shape carries the page.
    bool pageUpright = p.pdPageFormat.printableWidth < p.pdPageFormat.printableHeight;
    // Say the page is 4800 by 6400 and the output paper resolves to 6400 by 4800 in the page's
    // orientation: upright against not upright, so the rotated lookup `other` is taken. A square
    // output paper counts as upright, a square page does not.
    bool sameUpright = !(same.resolvedPrintableHeight < same.resolvedPrintableWidth);
    CopyResolved(p.pdPageFormat, sameUpright == pageUpright ? same : other);
  } else {
    // Here shape is not compared: each page format takes the output paper of its own orientation.
    CopyResolved(p.pdPageFormat, same);
    CopyResolved(p.pdPageFormatRotated, other);
  }
  return true;
}

// Field `key` of the current record as a WORD; 0 when absent or of another size.
WORD WordField(PrinterDataTable* table, WORD key) {
  WORD value = 0, length = 0;
  const BYTE* data = nullptr;
  if (!TableGetFieldData(table, key, &data, &length) || length != sizeof value) return 0;
  memcpy(&value, data, sizeof value);
  return value;
}

// The macro ids of up to two overlay names (empty names are not looked up). A name that
// the table has with another type is cleared.
void ResolveMacros(const char* printer, BYTE language, char* (&names)[2], size_t nameSize, WORD (&ids)[2]) {
  // Zeroed first, so the early returns below mean no macro.
  ids[0] = ids[1] = 0;
  bool pending[2] = {names[0] && names[0][0], names[1] && names[1][0]};
  if (!pending[0] && !pending[1]) return;
  WORD wanted = language == kLanguagePclXl ? kPclXlMacroType : kDefaultMacroType;
  table_access::ScopedTable table(printer, kMacroTable);
  if (!table) return;
  for (bool more = RewindTable(table.get()); more && (pending[0] || pending[1]); more = AdvanceTable(table.get())) {
    std::string_view stored;
    if (!table_access::ReadText(table.get(), 2, &stored)) continue;
    const BYTE* typeData = nullptr;
    WORD type = TableGetField(table.get(), 4, &typeData) ? WordField(table.get(), 4) : kDefaultMacroType;
    // One record can settle both slots when the two names are equal.
    for (int i = 0; i < 2; ++i) {
      if (!pending[i]) continue;
      std::string_view name = table_access::FieldText(names[i], nameSize);
      if (!table_access::SameText(stored, std::string(name).c_str())) continue;
      if (type == wanted)
        ids[i] = WordField(table.get(), 1);
      else
        names[i][0] = 0;
      // Settled on a match of either type, so the first record with the name decides and later
      // ones are ignored.
      pending[i] = false;
    }
  }
}

}  // namespace

bool ReadPrinterNameA(HANDLE printer, std::string& name) {
  name.clear();
  DWORD needed = 0;
  // Expected to fail for want of a buffer; only the size it reports counts.
  LockedGetPrinterA(printer, 2, nullptr, 0, &needed);
  if (!needed) return false;
  auto* info = static_cast<PRINTER_INFO_2A*>(LocalAlloc(LPTR, needed));
  if (!info) return false;
  bool ok = LockedGetPrinterA(printer, 2, reinterpret_cast<BYTE*>(info), needed, &needed) && info->pPrinterName;
  // pPrinterName points into the block, so the text is copied before the block is freed.
  if (ok) name = info->pPrinterName;
  LocalFree(info);
  return ok;
}

void FreeJobDevmode(DriverDevmode* devmode) {
  if (devmode) LocalFree(devmode);
}

void ResolveOverlayMacros(DriverDevmode* devmode, HANDLE printer) {
  PrivateDevmode& p = devmode->priv;
  // Cleared before the name is read, so a failure leaves zero ids instead of those of an earlier
  // call.
  memset(p.pdWords596, 0, sizeof p.pdWords596);
  std::string name;
  if (!ReadPrinterNameA(printer, name)) return;
  char* names[2] = {p.pdString468, p.pdString532};
  WORD ids[2];
  // `names` points into the record, so a name of the wrong macro type is cleared there. One size
  // serves both, which needs the two fields to be equally long.
  ResolveMacros(name.c_str(), p.pdLanguage, names, sizeof p.pdString468, ids);
  p.pdWords596[0] = ids[0];
  p.pdWords596[2] = ids[1];
  // With ids 5 and 9 the three words become 5, 9, 9 when pdByte466 is 0, and 5, 5, 9 otherwise.
  p.pdWords596[1] = p.pdByte466 ? ids[0] : ids[1];
}

// Needs pdPageFormat filled, whose paperId selects the form. When the printer name or the form
// cannot be read, the record's form fields stay as they were.
void ResolveFormAssociation(DriverDevmode* devmode, HANDLE printer) {
  PrivateDevmode& p = devmode->priv;
  std::string name;
  if (!ReadPrinterNameA(printer, name)) return;
  CustomFormBody form{};
  if (!ReadCustomFormDefinition(name.c_str(), p.pdPageFormat.paperId, &form)) return;
  p.pdBytes808[0] = BYTE(form.frontOverlay.flag);
  p.pdBytes808[1] = BYTE(form.backOverlay.flag);
  p.pdBytes808[4] = BYTE(form.frontWatermark.flag);
  p.pdBytes808[5] = BYTE(form.backWatermark.flag);
  p.pdBytes808[6] = BYTE(form.paperType);
  table_access::CopyIntoField(p.pdString675, sizeof p.pdString675,
                              table_access::FieldText(form.frontOverlay.name, sizeof form.frontOverlay.name));
  table_access::CopyIntoField(p.pdString739, sizeof p.pdString739,
                              table_access::FieldText(form.backOverlay.name, sizeof form.backOverlay.name));
  // The lookup works on the record's copies, so clearing a name leaves the stored form definition
  // untouched.
  char* names[2] = {p.pdString675, p.pdString739};
  WORD ids[2];
  ResolveMacros(name.c_str(), p.pdLanguage, names, sizeof p.pdString675, ids);
  p.pdWords804[0] = ids[0];
  p.pdWords804[1] = ids[1];
  // Watermark ids are bytes: an id the byte cannot hold counts as none.
  const CustomFormAttachment* marks[2] = {&form.frontWatermark, &form.backWatermark};
  for (int i = 0; i < 2; ++i) {
    std::string mark(table_access::FieldText(marks[i]->name, sizeof marks[i]->name));
    WORD id = mark.empty() ? 0 : FindWatermarkId(name.c_str(), mark.c_str());
    // Truncation would turn id 300 into 44, which could be another watermark.
    p.pdBytes808[2 + i] = id > 0xFF ? 0 : BYTE(id);
  }
}

// On 1 the caller owns the LocalAlloc block in `*slot` and releases it with FreeJobDevmode; on -1
// `*slot` is null. The steps depend on their order: the merged record comes first, then the page
// formats, then the form lookup that reads them.
int PrepareJobDevmode(HANDLE printer, DriverDevmode** slot, LPCWSTR, const DEVMODEW* in) {
  auto fail = [&](DWORD error) {
    FreeJobDevmode(*slot);
    *slot = nullptr;
    if (error) SetLastError(error);
    return -1;
  };
  *slot = static_cast<DriverDevmode*>(LocalAlloc(LPTR, sizeof(DriverDevmode)));
  // Bit 0x8000 is set in small negative results such as -1, so these count as failure.
  if (!*slot || (GetPrinterDevmode(printer, *slot, in, DM_IN_BUFFER | DM_OUT_BUFFER) & 0x8000))
    return fail(ERROR_INVALID_DATA);
  DriverDevmode& dm = **slot;
  std::string name;
  if (!ReadPrinterNameA(printer, name)) return fail(0);
  PrivateDevmode& p = dm.priv;
  // Has to precede FillPageFormats, which looks the formats up by dmPaperSize.
  if (p.pdOutputPaperSize && p.pdConvertedJob == kJobModeOutputPaper) dm.pub.dmPaperSize = SHORT(p.pdOutputPaperSize);
  if (!FillPageFormats(dm, printer, name)) return fail(0);

  MEMORYSTATUS memory{};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  p.pdBandMemory = DWORD(memory.dwAvailPhys);
  UpdateFontSummaryFile(&dm, LibraryModule(), printer);

  // 0xFF marks a choice still open, settled here from the printer's alias values; another value is
  // kept.
  if (p.pdLanguageOverride == 0xFF)
    p.pdLanguageOverride = GetAliasValue(p.pdLanguage, printer, "GraphicMode", kLanguageAutomatic);
  if (p.pdRenderSelectAuto == 0xFF) p.pdRenderSelectAuto = GetAliasValue(p.pdRenderSelect, printer, "MetaSpool", 2);

  ResolveOverlayMacros(&dm, printer);
  if (IsCustomForm(p.pdPageFormat.paperId)) ResolveFormAssociation(&dm, printer);
  if (p.pdConvertedJob != kJobModeOutputPaper) p.pdConvertedJob = kJobModePrepared;
  return 1;
}
