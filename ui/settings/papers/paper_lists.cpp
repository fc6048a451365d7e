// The fixed-array paper lists. The groups from the printer's tables are read as paper
// lists and copied into the caller's arrays up to their capacity.
#include <ui/settings/papers/paper_lists.h>

#include <ui/front/dialog_bridge.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_list.h>
#include <ui/settings/papers/paper_tables.h>
#include <ui/settings/papers/server_forms.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstring>

namespace {

// Fills caller-owned id and name arrays with four groups of papers, one behind another. Standard
// papers are picked by testing table bits against the model's mask, the two user groups arrive as
// allocated paper lists that CopyGroup copies and frees, and the spooler forms are written
// straight into the arrays. ListAllPapers passes each group the arrays advanced by the running
// total and the capacity still left, so ids and names stay parallel.
void PutName(PaperNameSlot& slot, const char* name) {
  size_t n = name ? strnlen(name, sizeof slot - 1) : 0;
  if (n) memcpy(slot, name, n);
  slot[n] = 0;
}

// The end marker is not counted in the result, and a full array gets none, so callers must go by
// the returned number.
WORD Terminate(WORD* ids, PaperNameSlot* names, WORD written, WORD capacity) {
  if (written < capacity) {
    if (ids) ids[written] = 0;
    if (names) names[written][0] = 0;
  }
  return written;
}

// Copies a group handed out as paper lists (`count` entries) into the arrays.
WORD CopyGroup(WORD count, WORD* listIds, char* listNames, WORD* ids, PaperNameSlot* names, WORD capacity) {
  WORD n = 0;
  const char* name = listNames;
  for (; n < count && n < capacity; ++n) {
    if (ids) ids[n] = listIds ? listIds[n] : 0;
    if (names) PutName(names[n], name);
    // Steps over the packed name and its NUL. The end mark is not tested, so the list must hold at
    // least `count` names.
    if (name) name += strlen(name) + 1;
  }
  FreePaperList(listIds);
  FreePaperList(listNames);
  return Terminate(ids, names, n, capacity);
}

WORD* Advance(WORD* ids, WORD n) { return ids ? ids + n : nullptr; }
PaperNameSlot* Advance(PaperNameSlot* names, WORD n) { return names ? names + n : nullptr; }

}  // namespace

WORD ListStandardPapers(const char*, HANDLE, const DriverDevmode* devmode, WORD* ids, PaperNameSlot* names,
                        WORD setIndex, WORD capacity) {
  DWORD mask = GetModelPaperMask(setIndex);
  HMODULE dialogs = names && devmode ? LoadDialogLibrary(LOBYTE(devmode->priv.pdModel.w[kMwColorDevice])) : nullptr;
  WORD n = 0;
  for (const auto& range : kStandardPaperRanges) {
    for (WORD id = range[0]; id <= range[1] && n < capacity; ++id) {
      DWORD bit = PaperIdToMaskBit(id);
      // Ids that the tables do not name give bit 0 and drop out here; id 9 gives 0x8 and stays
      // only if the set's mask has that bit.
      if (!(bit & mask)) continue;
      if (names) {
        names[n][0] = 0;
        if (dialogs) CallLoadXlatedString(dialogs, 0, PaperMaskBitToStringId(bit), names[n], sizeof names[n]);
        names[n][sizeof names[n] - 1] = 0;
        // n is not advanced, so the next paper reuses this slot and no gap opens in the arrays.
        if (!names[n][0]) continue;
      }
      if (ids) ids[n] = id;
      ++n;
    }
  }
  if (dialogs) FreeLibrary(dialogs);
  return Terminate(ids, names, n, capacity);
}

WORD ListUserDefFormsInto(const char* printerName, WORD* ids, PaperNameSlot* names, WORD capacity) {
  WORD* listIds = nullptr;
  char* listNames = nullptr;
  WORD count = ListUserDefForms(printerName, &listIds, nullptr, &listNames);
  return CopyGroup(count, listIds, listNames, ids, names, capacity);
}

WORD ListUserAssocFormsInto(const char* printerName, HANDLE printer, const DriverDevmode* devmode, WORD* ids,
                            PaperNameSlot* names, WORD capacity) {
  WORD* listIds = nullptr;
  char* listNames = nullptr;
  WORD count = ListUserAssocForms(printerName, printer, &listIds, nullptr, &listNames, devmode);
  return CopyGroup(count, listIds, listNames, ids, names, capacity);
}

WORD ListAllPapers(const char* printerName, HANDLE printer, WORD* ids, PaperNameSlot* names,
                   const DriverDevmode* devmode, WORD capacity) {
  if (!devmode) return Terminate(ids, names, 0, capacity);
  WORD total = ListStandardPapers(printerName, printer, devmode, ids, names, devmode->priv.pdModel.w[kMwPaperSet],
                                  capacity);
  // No group returns more than the capacity it was given, so the subtraction cannot wrap. With 100
  // entries and 20 standard papers, this group starts at entry 20, over the previous end marker,
  // with room for 80.
  total += ListUserDefFormsInto(printerName, Advance(ids, total), Advance(names, total), WORD(capacity - total));
  total += ListUserAssocFormsInto(printerName, printer, devmode, Advance(ids, total), Advance(names, total),
                                  WORD(capacity - total));
  total += ListServerFormsInto(printer, devmode, Advance(ids, total), Advance(names, total),
                               WORD(capacity - total));
  return total;
}
