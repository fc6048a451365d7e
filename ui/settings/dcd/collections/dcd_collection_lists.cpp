// Working lists of the collection converters. The paper lists are read into fixed
// arrays of the sizes the lists are specified with, and only what they hold is taken.
#include <ui/settings/dcd/collections/dcd_collection_lists.h>

#include <ui/settings/papers/paper_lists.h>
#include <ui/settings/papers/server_forms.h>
#include <win/memory.h>

#include <strings.h>

namespace {

constexpr WORD kAllPapersCapacity = 66;
constexpr WORD kSpoolerFormsCapacity = 98;

// Lets fill write into two parallel arrays and copies them into a list. The loop is bounded by the
// capacity as well as by the returned count, so a larger count cannot lead past the arrays, and a
// name that fills its 64 bytes without a NUL is still read correctly.
template <WORD Capacity, class Fill>
DcdPaperList ReadList(Fill&& fill) {
  std::vector<WORD> ids(Capacity);
  std::vector<PaperNameSlot> names(Capacity);
  WORD count = fill(ids.data(), names.data(), Capacity);
  DcdPaperList list;
  for (WORD i = 0; i < count && i < Capacity; ++i) list.Add(ids[i], std::string(names[i], strnlen(names[i], 64)).c_str());
  return list;
}

}  // namespace

DcdPaperList DcdPaperList::AllPapers(const DcdContext* c) {
  return ReadList<kAllPapersCapacity>([&](WORD* ids, PaperNameSlot* names, WORD capacity) {
    return ListAllPapers(c->printerName, c->printer, ids, names, c->devmode, capacity);
  });
}

DcdPaperList DcdPaperList::SpoolerForms(const DcdContext* c) {
  return ReadList<kSpoolerFormsCapacity>([&](WORD* ids, PaperNameSlot* names, WORD capacity) {
    return ListServerFormsInto(c->printer, c->devmode, ids, names, capacity);
  });
}

// The pointer refers into the vector, so a later Add can invalidate it. Take what is needed from
// it before extending the list.
const DcdPaper* DcdPaperList::Named(const char* name) const {
  for (const DcdPaper& p : papers_)
    if (strcasecmp(p.name.c_str(), name) == 0) return &p;
  return nullptr;
}

bool DcdPaperList::UsesId(WORD id) const {
  for (const DcdPaper& p : papers_)
    if (p.id == id) return true;
  return false;
}

WORD DcdPaperList::FreeId(WORD first, WORD last) const {
  // The counter is wider than the ids so that the loop ends for a last id of 0xFFFF, where a WORD
  // would wrap to 0.
  for (DWORD id = first; id <= last; ++id)
    if (!UsesId(WORD(id))) return WORD(id);
  return 0;
}

// The lists are handed out as locked pointers, so the handle is looked up from the address, then
// unlocked and freed. An address that belongs to no global block is left alone.
void FreeDcdList(void* list) {
  if (!list) return;
  HGLOBAL block = GlobalHandle(list);
  if (!block) return;
  GlobalUnlock(block);
  GlobalFree(block);
}

// The ids are copied before the block is freed. A null list gives an empty vector whatever the
// count says.
std::vector<WORD> TakeDcdIds(WORD* list, WORD count) {
  std::vector<WORD> ids;
  if (list) ids.assign(list, list + count);
  FreeDcdList(list);
  return ids;
}

std::vector<std::string> TakeDcdNames(char* list) {
  std::vector<std::string> names;
  if (list) {
    HGLOBAL block = GlobalHandle(list);
    // The block's real size bounds the walk. For the bytes "A", NUL, "BC", NUL, NUL the positions
    // are 0, 2 and 5, which yields A and BC and stops at the empty name.
    SIZE_T size = block ? GlobalSize(block) : 0;
    // Packed names; the walk stays inside the block even when its end mark is missing.
    for (SIZE_T at = 0; at < size && list[at];) {
      size_t n = strnlen(list + at, size - at);
      names.emplace_back(list + at, n);
      at += n + 1;
    }
  }
  FreeDcdList(list);
  return names;
}

bool DcdTextEquals(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
