// Papers in driver-configuration data: the record's paper and output paper by code and
// name, the printer's user papers and the spooler's user forms. Imports add a paper only
// when no paper of the printer has its name, within the model's custom-paper limits and
// while a paper id is free; nothing is deleted.
#include <ui/settings/dcd/collections/dcd_collection_lists.h>
#include <ui/settings/dcd/engine/dcd_maps.h>
#include <ui/settings/dcd/engine/dcd_routines.h>

#include <ui/front/library_module.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/papers/paper_tables.h>
#include <ui/settings/papers/server_forms.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>
#include <win/nls.h>
#include <win/spooler.h>

const DcdPaperSelection kDcdPaperSelection{offsetof(DEVMODEW, dmPaperSize), false};
// Both offsets count from the start of the DriverDevmode, so this one holds only while the private
// part follows the DEVMODEW directly. The flag marks the output paper, for which id 0 is a valid
// choice.
const DcdPaperSelection kDcdOutputPaperSelection{sizeof(DEVMODEW) + offsetof(PrivateDevmode, pdOutputPaperSize),
                                                  true};

namespace {

// Ids up to 262 have a place in the code map, user papers end at 519 and the ids handed out for
// spooler forms end at 927.
constexpr WORD kLastStandardPaper = 262;
constexpr WORD kLastUserPaper = 519;
constexpr WORD kLastSpoolerFormId = 927;
constexpr DWORD kUserPaperEntry = 0x10000;
constexpr DWORD kSpoolerFormEntry = 0x20000;
constexpr DWORD kUserPaperKind = 4, kStandardKind = 3;
constexpr int kMicrometresPerInch = 25400;

BYTE Selector(const DriverDevmode* dm) { return BYTE(dm->priv.pdModel.w[kMwColorDevice] & 0xFF); }
WORD PaperSetOf(const DriverDevmode* dm) { return dm->priv.pdModel.w[kMwPaperSet]; }

WORD PaperIdAt(const DriverDevmode* dm, const DcdPaperSelection& s) {
  WORD id;
  // The field is reached by a byte offset, and memcpy reads it without assuming its type or
  // alignment.
  memcpy(&id, reinterpret_cast<const BYTE*>(dm) + s.offset, sizeof id);
  return id;
}

// The name of a user paper or custom form, empty for other papers.
std::string PaperName(const DcdContext* context, WORD id) {
  if (id >= kFirstUserPaper && id <= kLastUserPaper) {
    PaperDescription paper{};
    if (GetPaperDescription(context->printerName, PaperSetOf(context->devmode), id, &paper, Selector(context->devmode)))
      return FieldText(paper.name);
  } else if (id >= kFirstCustomForm && id <= kLastCustomForm) {
    CustomFormBody form{};
    if (ReadCustomFormDefinition(context->printerName, id, &form)) return FieldText(form.name);
  }
  // A user paper or custom form whose description cannot be read ends here too, so its name item
  // is left out like that of a standard paper.
  return {};
}

// Rounds down to a multiple of 4, so 4967 gives 4964. Zero and negative values give 0; without
// that test a paper smaller than its margins would wrap to a large WORD.
WORD RoundDown4(int v) { return v > 0 ? WORD(v & ~3) : 0; }

// The printable extents of a user paper's four variants follow its new size; the
// margins stay those of the template.
void FitVariants(PaperDescription* p) {
  const int w = p->width, h = p->height;
  for (int v = 0; v < 4; ++v) {
    PaperVariantMargins& m = p->variants[v];
    // Variants 0 and 2 keep the paper upright, 1 and 3 swap its sides. For a 5100 by 6600 paper
    // with left margins of 99, variant 0 gets 5100 - 198 = 4902, rounded to a printable width of
    // 4900, and variant 1 gets 6402, rounded to 6400.
    bool upright = v % 2 == 0;
    m.printableWidth = RoundDown4((upright ? w : h) - 2 * m.leftMargin);
    m.printableHeight = RoundDown4((upright ? h : w) - 2 * m.topMargin);
  }
}

bool ReadMeasure(TagStream** stream, WORD* value) {
  DcdMeasure m{};
  // A short read leaves the value untouched and a measure of zero is refused as well, so callers
  // that start from 0 can take 0 as missing.
  if (TagStreamRead(stream, &m, sizeof m) != sizeof m) return false;
  *value = MeasureToPrinterUnits(m);
  return *value != 0;
}

bool WithinLimits(const CustomPaperLimits& l, DWORD width, DWORD height) {
  // Both ends are allowed. The sizes come in as DWORD, so a large number from the stream is
  // compared in full and not cut to a WORD first.
  return width >= l.minWidth && width <= l.maxWidth && height >= l.minHeight && height <= l.maxHeight;
}

int WriteUserPaper(TagStream** stream, DcdContext* context, const PaperDescription& paper) {
  DcdElementWriter entry(stream, kUserPaperEntry);
  if (!entry.Begun()) return -1;
  // The reader sets kUserPaperFlag for kind 4 and clears it for other kinds, so this choice
  // restores the flag on import.
  DWORD kind = (paper.flags & kUserPaperFlag) ? kUserPaperKind : kStandardKind;
  if (!entry.Take(WriteDcdText(stream, context, 1, paper.name, sizeof paper.name)) ||
      !entry.Take(WriteDcdMeasure(stream, context, 3, paper.height)) ||
      !entry.Take(WriteDcdMeasure(stream, context, 2, paper.width)) ||
      !entry.Take(WriteDcdNumber(stream, context, 4, kind)))
    return entry.Fail();
  return entry.Close();
}

// MulDiv multiplies in 64 bits and rounds to the nearest unit, so the round trip can lose a
// little: 210000 micrometres become 9921 units, which come back as 209995.
LONG Inch1200(LONG micrometres) { return MulDiv(micrometres, 1200, kMicrometresPerInch); }
LONG Micrometres(LONG inch1200) { return MulDiv(inch1200, kMicrometresPerInch, 1200); }

int WriteSpoolerForm(TagStream** stream, DcdContext* context, const FORM_INFO_1W& form) {
  char name[64] = {};
  // The limit of 63 bytes leaves the last zero of the buffer in place, so the name stays
  // terminated even when the conversion runs out of room.
  if (form.pName) WideCharToMultiByte(CP_ACP, 0, form.pName, -1, name, sizeof name - 1, nullptr, nullptr);
  DcdElementWriter entry(stream, kSpoolerFormEntry);
  if (!entry.Begun()) return -1;
  const RECTL& a = form.ImageableArea;
  // The order fixes the item numbers: width, height, top, bottom, left and right become items 3 to
  // 8, and ReadDcdSpoolerForms indexes its array by the same order.
  const LONG values[] = {Inch1200(form.Size.cx), Inch1200(form.Size.cy), Inch1200(a.top),
                         Inch1200(a.bottom),     Inch1200(a.left),       Inch1200(a.right)};
  if (!entry.Take(WriteDcdText(stream, context, 1, name, sizeof name)) ||
      !entry.Take(WriteDcdNumber(stream, context, 2, form.Flags)))
    return entry.Fail();
  for (DWORD i = 0; i < std::size(values); ++i)
    if (!entry.Take(WriteDcdNumber(stream, context, 3 + i, DWORD(values[i])))) return entry.Fail();
  return entry.Close();
}

}  // namespace

int WriteDcdPaperCode(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter) {
  const auto& s = *static_cast<const DcdPaperSelection*>(parameter);
  // The id is widened with its sign, so a negative one becomes a very large DWORD below and takes
  // the branch for ids above 262.
  LONG id = SHORT(PaperIdAt(context->devmode, s));
  DWORD code;
  // Output paper 0 is written as code 0 without asking the map; for the main paper an id of 0
  // still goes through it.
  if (s.output && id == 0) {
    code = 0;
  } else if (DWORD(id) > kLastStandardPaper) {
    // Id 520, for example, gives 0x80000009.
    code = 0x80000000u + DWORD(id) - 511;  // a reference that only the name item resolves
  } else {
    const DcdValuePair* pair = DcdPairForDevice(kDcdPaperCodeMap, id);
    // A paper without a pair in the map leaves the item out instead of writing a code nobody could
    // resolve.
    if (!pair) return 0;
    code = DWORD(pair->dcd);
  }
  return WriteDcdNumber(stream, context, tag, code);
}

int ReadDcdPaperCode(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& s = *static_cast<const DcdPaperSelection*>(parameter);
  DWORD code = 0;
  // The code is only kept in the pending papers and the devmode stays unchanged here. The name
  // item arrives separately, through ReadDcdPaperName.
  if (!ReadDcdNumber(stream, &code)) return 0;
  (s.output ? context->pending->outputPaperCode : context->pending->paperCode) = code;
  return 1;
}

int WriteDcdPaperName(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter) {
  const auto& s = *static_cast<const DcdPaperSelection*>(parameter);
  std::string name = PaperName(context, PaperIdAt(context->devmode, s));
  if (name.empty()) return 0;
  return WriteDcdString(stream, context, tag, name.c_str(), DWORD(name.size()));
}

int ReadDcdPaperName(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& s = *static_cast<const DcdPaperSelection*>(parameter);
  DcdPendingPapers& p = *context->pending;
  char* name = s.output ? p.outputPaperName : p.paperName;
  // The size of paperName bounds both reads, so the two name buffers must keep the same size.
  return ReadDcdString(stream, name, sizeof p.paperName) ? 1 : 0;
}

int WriteDcdUserPapers(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  WORD* list = nullptr;
  WORD count = ListUserDefForms(context->printerName, &list, nullptr, nullptr);
  std::vector<WORD> ids = TakeDcdIds(list, count);
  if (ids.empty()) return 0;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  for (WORD id : ids) {
    PaperDescription paper{};
    // Id 0 and papers without a readable description are passed over, and the others are still
    // written.
    if (!id || !GetPaperDescription(context->printerName, PaperSetOf(context->devmode), id, &paper,
                                    Selector(context->devmode)))
      continue;
    if (!item.Take(WriteUserPaper(stream, context, paper))) return item.Fail();
  }
  return item.Close();
}

int ReadDcdUserPapers(TagStream** stream, DcdContext* context, DWORD, const void*) {
  const DriverDevmode* dm = context->devmode;
  CustomPaperLimits limits;
  PaperDescription base{};
  // Both the limits and the template are needed for any paper, so without either the function
  // returns 0 before reading an entry.
  if (!GetCustomPaperLimits(LibraryModule(), dm->priv.pdModel.w[kMwPaperLimits], &limits) ||
      !GetPaperDescription(context->printerName, PaperSetOf(dm), kSpoolerFormBase, &base, Selector(dm)))
    return 0;
  DcdPaperList papers = DcdPaperList::AllPapers(context);
  bool counted = false;
  bool ok = ForEachDcdChild(stream, [&](DWORD entry) {
    if (!IsDcdEntry(entry, kUserPaperEntry)) return;
    // Each entry starts from a fresh copy of the template, which supplies whatever the entry does
    // not carry, such as the margins.
    PaperDescription paper = base;
    char name[64] = {};
    WORD width = 0, height = 0;
    ForEachDcdChild(stream, [&](DWORD tag) {
      DWORD kind = 0;
      if (tag == 1) ReadDcdString(stream, name, sizeof name);
      if (tag == 2) ReadMeasure(stream, &width);
      if (tag == 3) ReadMeasure(stream, &height);
      // Kind 4 sets the flag and any other kind clears it; without this item the flag of the
      // template stays.
      if (tag == 4 && ReadDcdNumber(stream, &kind))
        paper.flags = WORD(kind == kUserPaperKind ? paper.flags | kUserPaperFlag : paper.flags & ~kUserPaperFlag);
    });
    // A missing or unreadable measure is still 0 here, so an incomplete entry is dropped before it
    // counts.
    if (!*name || !width || !height || !WithinLimits(limits, width, height)) return;
    // Counting comes before the name check, so an entry whose paper already exists still makes the
    // result 1, although nothing is stored.
    counted = true;
    if (papers.Named(name)) return;
    WORD id = papers.FreeId(kFirstUserPaper, kLastUserPaper);
    if (!id) return;
    SetFieldText(paper.name, name);
    paper.width = width;
    paper.height = height;
    // This must follow the two assignments above, since the printable extents are worked out from
    // the new width and height.
    FitVariants(&paper);
    // The list learns the id and name only after the store succeeds, so a repeated name later in
    // the stream is skipped and a failed store leaves the id free.
    if (StoreUserDefFormDefinition(context->printerName, id, &paper) == kTableStored) papers.Add(id, name);
  });
  if (!ok) return -1;
  return counted ? 1 : 0;
}

int WriteDcdSpoolerForms(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  ServerForms forms(context->printer, context->devmode);
  if (forms.Count() == 0) return 0;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  for (WORD i = 0; i < forms.Count(); ++i)
    if (!item.Take(WriteSpoolerForm(stream, context, *forms.At(i)))) return item.Fail();
  return item.Close();
}

int ReadDcdSpoolerForms(TagStream** stream, DcdContext* context, DWORD, const void*) {
  const DriverDevmode* dm = context->devmode;
  CustomPaperLimits limits;
  if (!GetCustomPaperLimits(LibraryModule(), dm->priv.pdModel.w[kMwPaperLimits], &limits)) return 0;
  DcdPaperList forms = DcdPaperList::SpoolerForms(context);
  bool counted = false;
  bool ok = ForEachDcdChild(stream, [&](DWORD entry) {
    if (!IsDcdEntry(entry, kSpoolerFormEntry)) return;
    char name[64] = {};
    bool hasFlags = false;
    // These are in 1200ths of an inch, as written by WriteSpoolerForm.
    DWORD flags = 0, values[6] = {};  // width, height, top, bottom, left, right
    ForEachDcdChild(stream, [&](DWORD tag) {
      if (tag == 1) ReadDcdString(stream, name, sizeof name);
      if (tag == 2) hasFlags = ReadDcdNumber(stream, &flags) != 0;
      // The range test keeps the index within the six values: item 3 lands in values[0], item 8 in
      // values[5].
      if (tag >= 3 && tag <= 8) ReadDcdNumber(stream, &values[tag - 3]);
    });
    // The size is checked in 1200ths of an inch, before the conversion to micrometres. A negative
    // width or height reads as a huge DWORD and fails the upper limit.
    if (!*name || !hasFlags || !WithinLimits(limits, values[0], values[1])) return;
    counted = true;
    if (forms.Named(name)) return;
    // The id is not passed to the spooler. It only reserves a place in the list, so that forms are
    // added just while the id range has room.
    WORD id = forms.FreeId(kFirstSpoolerForm, kLastSpoolerFormId);
    if (!id) return;
    // One element more than the 64 given to the conversion keeps a terminating zero.
    WCHAR wide[65] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 64);
    FORM_INFO_1W form{};
    form.Flags = flags;
    form.pName = wide;
    form.Size = {Micrometres(LONG(values[0])), Micrometres(LONG(values[1]))};
    // RECTL takes left, top, right, bottom while the items run top, bottom, left, right, hence the
    // indices 4, 2, 5, 3.
    form.ImageableArea = {Micrometres(LONG(values[4])), Micrometres(LONG(values[2])), Micrometres(LONG(values[5])),
                          Micrometres(LONG(values[3]))};
    // A form the spooler refuses is not listed, but it has already counted towards the result.
    if (AddFormW(context->printer, 1, reinterpret_cast<BYTE*>(&form))) forms.Add(id, name);
  });
  if (!ok) return -1;
  return counted ? 1 : 0;
}
