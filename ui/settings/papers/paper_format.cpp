// Paper geometry: the PaperFormat record of a paper and the descriptions of standard
// papers. Lengths are worked out in 1/1200 inch in 32 bits and divided down to the
// resolution asked for at the end; a length that comes out negative (a user size smaller
// than the margins) is stored as 0, which the graphics driver refuses, rather than
// wrapping into a huge page.
#include <ui/settings/papers/paper_format.h>

#include <ui/front/dialog_bridge.h>
#include <ui/front/library_module.h>
#include <ui/settings/locale_checks.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/server_forms.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>

#include <cstring>

namespace {

constexpr WORD kMaxResolution = 1200;
constexpr WORD kEnvelopeRuleBit = 0x10;  // model word w29
constexpr WORD kFirstEnvelope = 19, kLastEnvelope = 38;

// A paper's geometry in 1/1200 inch, before it is divided down to the resolution.
struct Geometry {
  WORD resolvedId = 0;
  SHORT orientationCode = 1;
  int width = 0, height = 0;
  int printableWidth = 0, printableHeight = 0;
  int left = 0, top = 0;
  int widthDecipoints = 0, heightDecipoints = 0;
  WORD flags = 0;
  int secondLeft = 0, secondTop = 0;
  int secondWidth = 0, secondHeight = 0;
};

int Decipoints(int printable) { return (printable * 720 + 600) / 1200; }

WORD Fit(int v) { return WORD(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

void TakeRow(Geometry& g, const PaperGeometryRow& row) {
  g.width = row.width;
  g.height = row.height;
  g.printableWidth = row.printableWidth;
  g.printableHeight = row.printableHeight;
  g.left = row.leftMargin;
  g.top = row.topMargin;
  g.widthDecipoints = row.printableWidthDecipoints;
  g.heightDecipoints = row.printableHeightDecipoints;
  g.flags = row.flags;
  g.secondLeft = row.secondLeftMargin;
  g.secondTop = row.secondTopMargin;
  g.secondWidth = row.secondPrintableWidth;
  g.secondHeight = row.secondPrintableHeight;
}

// The decipoint sizes and the second area of a paper whose size and first area are its
// own (user papers and spooler forms): the second margins are the custom entry's, the
// second area the paper less them; without a custom entry the second area is the first.
void FinishOwnGeometry(Geometry& g, const PaperSet& set, int variant) {
  g.widthDecipoints = Decipoints(g.printableWidth);
  g.heightDecipoints = Decipoints(g.printableHeight);
  const PaperSetEntry* custom = FindPaperSetEntry(set, kCustomMaskBit);
  PaperGeometryRow row;
  if (custom && LoadEntryRow(*custom, variant, &row)) {
    g.secondLeft = row.secondLeftMargin;
    g.secondTop = row.secondTopMargin;
    g.secondWidth = g.width - 2 * g.secondLeft;
    g.secondHeight = g.height - 2 * g.secondTop;
  } else {
    g.secondLeft = g.left;
    g.secondTop = g.top;
    g.secondWidth = g.printableWidth;
    g.secondHeight = g.printableHeight;
  }
}

// A user paper of the printer's table: ids 512 to 519 only, so that standard papers never
// cost a read of the table.
struct UserPaper {
  WORD basePaper = 0, flags = 0, width = 0, height = 0;
  PaperVariantMargins variants[4] = {};
  char name[64] = {};
};
// The ids the merge's FormIdExists takes as user papers (512 up to the spooler forms), so
// a paper stored under an id of its own choosing keeps its size; standard papers and
// spooler forms are not looked up in the table.
bool ReadUserPaper(const char* printerName, WORD paperId, UserPaper* paper) {
  if (!printerName || paperId < kFirstUserPaper || paperId >= kFirstSpoolerForm) return false;
  return GetUserDefFormRecord(printerName, paperId, {paper->name, sizeof paper->name}, &paper->basePaper,
                              &paper->flags, &paper->width, &paper->height, sizeof paper->variants,
                              paper->variants) == 1;
}

bool UserPaperGeometry(Geometry& g, const char* printerName, WORD paperId, int variant, bool landscape) {
  UserPaper paper;
  if (!ReadUserPaper(printerName, paperId, &paper)) return false;
  g.resolvedId = paper.basePaper;
  g.flags = WORD(paper.flags | kUserPaperFlag);
  g.width = landscape ? paper.height : paper.width;
  g.height = landscape ? paper.width : paper.height;
  const PaperVariantMargins& area = paper.variants[variant];
  g.printableWidth = area.printableWidth;
  g.printableHeight = area.printableHeight;
  g.left = area.leftMargin;
  g.top = area.topMargin;
  return true;
}

// The paper a custom form prints on; Letter when the printer has no such form.
WORD CustomFormPaper(const char* printerName, WORD formId) {
  WORD paper = 0;
  UserAssocFormOut out;
  out.paperId = &paper;
  if (printerName && GetUserAssocFormRecord(printerName, formId, out) == 1) return paper;
  return DMPAPER_LETTER;
}

bool SpoolerFormGeometry(Geometry& g, HANDLE printer, const DriverDevmode* dm, WORD paperId, const PaperSet& set,
                         WORD setIndex, int variant, bool landscape) {
  WORD id = 0, flags = 0, width = 0, height = 0;
  PaperVariantMargins areas[4];
  if (!GetServerFormGeometry(printer, dm, paperId, &id, &flags, &width, &height, setIndex, areas)) return false;
  g.resolvedId = id;
  g.width = landscape ? height : width;
  g.height = landscape ? width : height;
  g.printableWidth = areas[variant].printableWidth;
  g.printableHeight = areas[variant].printableHeight;
  g.left = areas[variant].leftMargin;
  g.top = areas[variant].topMargin;
  g.flags = 0;
  const PaperSetEntry* custom = FindPaperSetEntry(set, kCustomMaskBit);
  PaperGeometryRow row;
  if (custom && LoadEntryRow(*custom, variant, &row)) g.flags = row.flags;
  g.flags |= kUserPaperFlag;
  return true;
}

bool StandardGeometry(Geometry& g, const DriverDevmode* dm, WORD paperId, const PaperSet& set, int variant,
                      SHORT orientation, bool alternate, bool noCustomSize) {
  const PaperSetEntry* entry = FindPaperSetEntry(set, GeometryMaskBit(paperId));
  if (!entry) return false;
  bool landscape = orientation == DMORIENT_LANDSCAPE;
  bool envelopeRule = (dm->priv.pdModel.w[kMwFeatures29] & kEnvelopeRuleBit) && paperId >= kFirstEnvelope &&
                      paperId <= kLastEnvelope && !landscape;
  if (envelopeRule) variant = alternate ? kVariantPortrait : kVariantAltPortrait;
  PaperGeometryRow row;
  if (!LoadEntryRow(*entry, variant, &row)) return false;
  TakeRow(g, row);
  g.resolvedId = paperId;
  if (envelopeRule)
    g.orientationCode = alternate ? 1 : -1;
  else
    g.orientationCode = SHORT(alternate ? -orientation : orientation);

  if (paperId == kUserSizePaper && !noCustomSize && dm->pub.dmPaperWidth > 0 && dm->pub.dmPaperLength > 0) {
    int w = MulDiv(dm->pub.dmPaperWidth, 1200, 254), h = MulDiv(dm->pub.dmPaperLength, 1200, 254);
    g.width = landscape ? h : w;
    g.height = landscape ? w : h;
    g.printableWidth = g.width - 2 * g.left;
    g.printableHeight = g.height - 2 * g.top;
    g.widthDecipoints = Decipoints(g.printableWidth);
    g.heightDecipoints = Decipoints(g.printableHeight);
    g.secondWidth = g.width - 2 * g.secondLeft;
    g.secondHeight = g.height - 2 * g.secondTop;
  }
  return true;
}

void Store(PaperFormat* f, const Geometry& g, int divisor) {
  f->resolvedPaperId = g.resolvedId;
  f->orientation = f->resolvedOrientation = g.orientationCode;
  f->paperWidth = f->resolvedPaperWidth = Fit(g.width / divisor);
  f->paperHeight = f->resolvedPaperHeight = Fit(g.height / divisor);
  f->printableWidth = f->resolvedPrintableWidth = Fit(g.printableWidth / divisor);
  f->printableHeight = f->resolvedPrintableHeight = Fit(g.printableHeight / divisor);
  f->leftMargin = f->resolvedLeftMargin = Fit(g.left / divisor);
  f->topMargin = f->resolvedTopMargin = Fit(g.top / divisor);
  f->printableWidthDecipoints = Fit(g.widthDecipoints);
  f->printableHeightDecipoints = Fit(g.heightDecipoints);
  f->secondLeftMargin = f->resolvedSecondLeftMargin = Fit(g.secondLeft / divisor);
  f->secondTopMargin = f->resolvedSecondTopMargin = Fit(g.secondTop / divisor);
  f->secondPrintableWidth = f->resolvedSecondPrintableWidth = Fit(g.secondWidth / divisor);
  f->secondPrintableHeight = f->resolvedSecondPrintableHeight = Fit(g.secondHeight / divisor);
  f->paperFlags = g.flags;
}

}  // namespace

extern "C" WORD WINAPI GetPaperFormat(LPCSTR printerName, HANDLE printer, PaperFormat* format,
                                      const DriverDevmode* devmode, SHORT paperId, SHORT orientation,
                                      SHORT alternate, WORD resolution, WORD noCustomSize) {
  if (!format) return 0;
  format->paperId = WORD(paperId);
  // The resolution comes from records that outside programs hand in: one that would
  // divide by zero is refused.
  if (!devmode || resolution == 0 || resolution > kMaxResolution) return 0;
  int divisor = kMaxResolution / resolution;
  bool landscape = orientation == DMORIENT_LANDSCAPE;
  SHORT orient = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  int variant = (landscape ? kVariantLandscape : kVariantPortrait) + (alternate ? 2 : 0);
  WORD setIndex = devmode->priv.pdModel.w[kMwPaperSet];
  PaperSet set;
  if (!LoadPaperSet(setIndex, &set)) return 0;
  WORD id = WORD(paperId);
  if (id >= kFirstCustomForm && id <= kLastCustomForm) id = CustomFormPaper(printerName, id);

  Geometry g;
  if (UserPaperGeometry(g, printerName, id, variant, landscape) ||
      (id >= kFirstSpoolerForm && SpoolerFormGeometry(g, printer, devmode, id, set, setIndex, variant, landscape))) {
    g.orientationCode = SHORT(alternate ? -orient : orient);
    FinishOwnGeometry(g, set, variant);
  } else if (!StandardGeometry(g, devmode, id, set, variant, orient, alternate != 0, noCustomSize != 0)) {
    return 0;
  }
  Store(format, g, divisor);
  return 1;
}

WORD GetPaperDescription(const char* printerName, WORD setIndex, WORD paperId, PaperDescription* out, BYTE selector) {
  if (!out) return 0;
  UserPaper paper;
  if (ReadUserPaper(printerName, paperId, &paper)) {
    memset(out, 0, sizeof *out);
    memcpy(out->name, paper.name, sizeof out->name);
    out->paperId = paper.basePaper;
    out->flags = paper.flags;
    out->width = paper.width;
    out->height = paper.height;
    memcpy(out->variants, paper.variants, sizeof out->variants);
    return 1;
  }
  PaperDescription d;
  memset(&d, 0, sizeof d);
  if (!GetStandardPaperGeometry(setIndex, paperId, d.name, sizeof d.name, &d.paperId, &d.flags, &d.width, &d.height,
                                d.variants, selector))
    return 0;
  *out = d;
  return 1;
}

WORD GetStandardPaperGeometry(WORD setIndex, WORD paperId, char* name, WORD nameSize, WORD* outId, WORD* flags,
                              WORD* width, WORD* height, PaperVariantMargins variants[4], BYTE selector) {
  PaperSet set;
  if (!LoadPaperSet(setIndex, &set)) return 0;
  const PaperSetEntry* entry = FindPaperSetEntry(set, GeometryMaskBit(paperId));
  if (!entry) return 0;
  PaperGeometryRow rows[4];
  for (int v = 0; v < 4; ++v)
    if (!LoadEntryRow(*entry, v, &rows[v])) return 0;
  if (name && nameSize) {
    name[0] = 0;
    if (HMODULE dialogs = LoadDialogLibrary(selector)) {
      CallLoadXlatedString(dialogs, 0, PaperMaskBitToStringId(entry->maskBit), name, nameSize);
      FreeLibrary(dialogs);
    }
    name[nameSize - 1] = 0;
  }
  if (outId) *outId = paperId;
  if (flags) {
    *flags = rows[0].flags;
    if (entry->maskBit == kCustomMaskBit && !isUSA()) *flags |= kUserPaperFlag;
  }
  if (width) *width = rows[0].width;
  if (height) *height = rows[0].height;
  if (variants)
    for (int v = 0; v < 4; ++v)
      variants[v] = {rows[v].printableWidth, rows[v].printableHeight, rows[v].leftMargin, rows[v].topMargin};
  return 1;
}

WORD GetCustomPaperLimits(HMODULE module, WORD limitIndex, CustomPaperLimits* limits) {
  if (!limits) return 0;
  *limits = {0, 0, 0, 0};
  PaperLimits entry;
  if (LoadModelTable(module, kPaperLimitsType, limitIndex, &entry, sizeof entry) != sizeof entry) return 0;
  *limits = {entry.minWidth, entry.minLength, entry.maxWidth, entry.maxLength};
  return 1;
}
