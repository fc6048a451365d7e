// Completion of a driver-configuration import. The RetTable is copied into a buffer of
// its largest size, and only the entries the copied bytes hold are walked.
#include <ui/settings/dcd/engine/dcd_completion.h>

#include <common/printer_data.h>
#include <ui/front/library_module.h>
#include <ui/settings/dcd/engine/dcd_maps.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_lists.h>
#include <ui/settings/spooler_lock.h>
#include <win/spooler_types.h>

#include <strings.h>

namespace {

// Finishes an import after the item walks. CompleteDcdApply turns the pending paper references
// into paper ids, then swaps an unlisted toner value for an equivalent one;
// RepairQualityCombination runs after it, because it checks that toner value against the same
// RetTable and falls back to the table's defaults.
constexpr WORD kPaperListCapacity = 66;
constexpr WORD kLastOutputPaper = 262;
constexpr char kOemPrefix[] = "Ovix";

// The entry array takes what the header leaves of 104 bytes, and the assertion below proves the
// division leaves no remainder.
struct RetTableBuffer {
  RetHeader header;
  RetEntry entries[(104 - sizeof(RetHeader)) / sizeof(RetEntry)];
};
static_assert(sizeof(RetTableBuffer) == 104);

// The model's RetTable; the number of its entries that were copied, or -1 when it
// cannot be loaded.
int LoadRetTable(const DriverDevmode* dm, RetTableBuffer* table) {
  memset(table, 0, sizeof *table);
  WORD n = LoadModelTable(LibraryModule(), kRetTableType, dm->priv.pdModel.w[kMwRet], table, sizeof *table);
  if (n == 0) return -1;
  return TableEntryCount<RetHeader, RetEntry>(table->header, n);
}

bool TonerListed(const RetTableBuffer& table, int count, LONG toner) {
  for (int i = 0; i < count; ++i)
    if (LONG(table.entries[i].tonerSaving) == toner) return true;
  return false;
}

// Toner saving equivalence: a value the model does not list becomes the first value of
// the same DCD meaning that it lists.
void MatchTonerMode(DriverDevmode* dm) {
  RetTableBuffer table;
  int count = LoadRetTable(dm, &table);
  if (count < 0) return;
  const DriverConfigValueMap& map = kDcdTonerModeMap;
  const DcdValuePair* first = DcdPairForDevice(map, dm->priv.pdEconoMode);
  if (!first) return;
  // The search starts at the current value's own pair, so a listed value stays. With pairs {1,5},
  // {2,7}, {3,5}, value 1 unlisted and 3 listed, the result is 3.
  for (const DcdValuePair* p = first; p < map.pairs + map.count; ++p) {
    if (p->dcd == first->dcd && TonerListed(table, count, p->device)) {
      dm->priv.pdEconoMode = BYTE(p->device);
      return;
    }
  }
}

}  // namespace

WORD ResolveDcdPaper(DWORD code, const char* name, const char* printerName, HANDLE printer,
                     const DriverDevmode* devmode) {
  if (WORD id = DcdPaperIdForCode(code)) return id;
  if (!name || !*name) return 0;
  WORD ids[kPaperListCapacity] = {};
  PaperNameSlot names[kPaperListCapacity] = {};
  WORD count = ListAllPapers(printerName, printer, ids, names, devmode, kPaperListCapacity);
  // The second bound keeps the index inside the arrays whatever count is returned.
  for (WORD i = 0; i < count && i < kPaperListCapacity; ++i)
    if (strncasecmp(names[i], name, sizeof names[i]) == 0) return ids[i];
  return 0;
}

int CompleteDcdApply(DcdContext* context) {
  DriverDevmode* dm = context->devmode;
  const DcdPendingPapers& pending = *context->pending;
  WORD paper = ResolveDcdPaper(pending.paperCode, pending.paperName, context->printerName, context->printer, dm);
  if (paper) dm->pub.dmPaperSize = SHORT(paper);
  WORD output = ResolveDcdPaper(pending.outputPaperCode, pending.outputPaperName, context->printerName,
                                context->printer, dm);
  // Unlike the paper size above, an unresolved output paper is stored as 0, and so is an id above
  // 262.
  dm->priv.pdOutputPaperSize = output <= kLastOutputPaper ? output : 0;

  MatchTonerMode(dm);

  // Driver names with the prefix, in any case, skip this printer write.
  if (strncasecmp(dm->priv.pdDriverName, kOemPrefix, 4) != 0) {
    BYTE enable = dm->priv.pdSoftwareEnable;
    LockedSetPrinterDataA(context->printer, printer_data::kSwEnable, REG_BINARY, &enable, sizeof enable);
  }
  return 1;
}

int RepairQualityCombination(DriverDevmode* dm) {
  SHORT quality = dm->pub.dmPrintQuality;
  // DMRES_HIGH is -4 and DMRES_DRAFT is -1, so named qualities pass as they are; a number such as
  // 600 must be among the record's resolutions.
  if (quality < DMRES_HIGH || quality > DMRES_DRAFT) {
    bool offered = false;
    for (WORD slot : dm->priv.pdResolutions)
      if (SHORT(slot) == quality) offered = true;
    if (!offered) dm->pub.dmPrintQuality = SHORT(dm->priv.pdDefaultResolution);
  }
  RetTableBuffer table;
  int count = LoadRetTable(dm, &table);
  if (count < 0) return 1;
  // Read again, because the block above may have replaced it.
  quality = dm->pub.dmPrintQuality;
  for (int i = 0; i < count; ++i) {
    const RetEntry& e = table.entries[i];
    // An entry with toner value 0 fits any toner mode. A maximum of 600 accepts 600 and the
    // negative named qualities, but not 1200.
    if ((e.tonerSaving == dm->priv.pdEconoMode || e.tonerSaving == 0) && e.value == dm->priv.pdRet &&
        SHORT(e.maxResolution) >= quality)
      return 1;
  }
  // Both defaults are stored together, so that the pair comes from one table header.
  dm->priv.pdRet = BYTE(table.header.defaultRet);
  dm->priv.pdEconoMode = BYTE(table.header.defaultEconoMode);
  return 1;
}
