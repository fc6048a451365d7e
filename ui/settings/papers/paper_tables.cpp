// The paper tables: mask bits and name strings of the paper ids, and the paper sets and
// geometry rows read from the library's resources. Every index that comes from a record
// or a resource (set index, entry count, row index) is bounded here, so a model record or
// a settings record from outside cannot make a reader leave the tables.
#include <ui/settings/papers/paper_tables.h>

#include <ui/front/library_module.h>
#include <ui/settings/model_resources.h>
#include <win/kernel.h>

#include <cstring>

namespace {

struct PaperBit {
  WORD paperId;  // 0: the entry that has no paper id
  DWORD maskBit;
  WORD stringId;
};

constexpr PaperBit kPaperBits[] = {
    {1, 0x1, 1000},         {5, 0x2, 1001},         {13, 0x4, 1002},       {9, 0x8, 1003},
    {7, 0x10, 1004},        {11, 0x20, 1005},       {37, 0x40, 1006},      {19, 0x80, 1007},
    {20, 0x100, 1008},      {27, 0x200, 1009},      {28, 0x400, 1010},     {34, 0x800, 1011},
    {0, 0x1000, 1012},      {8, 0x2000, 1013},      {257, 0x8000, 1014},   {12, 0x4000, 1015},
    {256, 0x40000, 1016},   {14, 0x10000, 1017},    {6, 0x20000, 1018},    {258, 0x80000, 1019},
    {259, 0x100000, 1020},  {260, 0x200000, 1021},  {261, 0x400000, 1022}, {3, 0x800000, 1023},
    {262, 0x1000000, 1024}, {768, 0x80000000, 6104},
};
constexpr WORD kUnknownPaperString = 6104;

// A resource of the library, read in place.
const BYTE* LibraryResource(WORD type, WORD id, DWORD* size) {
  HMODULE library = LibraryModule();
  HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(library, found);
  const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  *size = data ? SizeofResource(library, found) : 0;
  return data;
}

}  // namespace

DWORD PaperIdToMaskBit(WORD paperId) {
  for (const PaperBit& p : kPaperBits)
    if (p.paperId == paperId && p.paperId != 0) return p.maskBit;
  return paperId >= kFirstUserPaper ? kCustomMaskBit : 0;
}

WORD PaperMaskBitToStringId(DWORD maskBit) {
  for (const PaperBit& p : kPaperBits)
    if (p.maskBit == maskBit) return p.stringId;
  return kUnknownPaperString;
}

DWORD GeometryMaskBit(WORD paperId) {
  for (const PaperBit& p : kPaperBits)
    if (p.paperId == paperId && p.paperId != 0) return p.maskBit;
  return kLetterMaskBit;
}

bool LoadPaperSet(WORD setIndex, PaperSet* set) {
  memset(set, 0, sizeof *set);
  if (setIndex >= kPaperSetCount) return false;
  DWORD size = 0;
  const BYTE* data = LibraryResource(kPaperSetTableType, WORD(setIndex + 1), &size);
  if (!data || size < 4) return false;
  if (size > sizeof *set) size = sizeof *set;
  memcpy(set, data, size);
  WORD read = WORD((size - 4) / sizeof(PaperSetEntry));
  if (set->count > read) set->count = read;
  return true;
}

const PaperSetEntry* FindPaperSetEntry(const PaperSet& set, DWORD maskBit) {
  if (maskBit == 0) return nullptr;
  for (WORD i = 0; i < set.count && i < kPaperSetEntryCount; ++i)
    if (set.entries[i].maskBit == maskBit) return &set.entries[i];
  return nullptr;
}

bool LoadPaperGeometryRow(WORD row, PaperGeometryRow* out) {
  memset(out, 0, sizeof *out);
  if (row >= kPaperGeometryRowCount) return false;
  DWORD size = 0;
  const BYTE* data = LibraryResource(kPaperGeometryTableType, 1, &size);
  if (!data || size < DWORD(row + 1) * sizeof(PaperGeometryRow)) return false;
  memcpy(out, data + row * sizeof(PaperGeometryRow), sizeof *out);
  return true;
}

bool LoadEntryRow(const PaperSetEntry& entry, int variant, PaperGeometryRow* out) {
  if (variant < 0 || variant > 3) return false;
  return LoadPaperGeometryRow(entry.rows[variant], out);
}

DWORD GetModelPaperMask(WORD setIndex) {
  PaperSet set;
  if (!LoadPaperSet(setIndex, &set)) return 0;
  DWORD mask = 0;
  for (WORD i = 0; i < set.count; ++i) mask |= set.entries[i].maskBit;
  return mask;
}
