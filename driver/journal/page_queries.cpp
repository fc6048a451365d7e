/*
 * Answers the print processor's questions about pages, in two families that the record's output
 * language keeps apart: settings records outside the journal language, page-tag lists inside it.
 * PageQueryEscape picks a helper, which tests sizes and records before it writes its answer and
 * returns 1. The tag walkers test no bounds themselves, so CheckedPageRecord has to accept a
 * record before it is walked, changed or merged.
 */
#include "driver/journal/page_queries.h"

#include <cstring>
#include <utility>

#include "driver/job/escape.h"

namespace {

constexpr ULONG kDevmodeAfterWord = 4 + kDevmodeTotalSize;  // a u32, then a settings record
// A u32, then two records back to back, so kDevmodeAfterWord is also the offset of the second one.
constexpr ULONG kTwoDevmodes = 4 + 2 * kDevmodeTotalSize;
constexpr ULONG kFourthPaperOffset = 1016;
constexpr ULONG kFirstPaperOffset = 854;
constexpr ULONG kTagSize4 = 24;  // tags 3 and 4: four u32 values

// Copies bytes because tag sizes need not be multiples of 4, so a tag's fields may lie at
// unaligned addresses.
void PutU32(BYTE* at, DWORD v) { memcpy(at, &v, sizeof v); }

// Walks the tags of a checked record, calling `visit(tag)` with each tag's address up to
// the terminator.
template <typename Visit>
void ForEachTag(BYTE* record, Visit visit) {
  // The loop ends because CheckedPageRecord has found a zero tag inside the list and a size of at
  // least kTagHead on each tag before it.
  BYTE* at = record + ReadU32(record + 16);
  for (;;) {
    DWORD tag = ReadU32(at);
    if (tag == 0) return;
    visit(at);
    // The size is read after the visit, so a visitor may change a tag's values but must leave its
    // size field alone.
    at += ReadU32(at + 4);
  }
}

// The last tag `id` of a checked record that holds `need` bytes, or null.
const BYTE* LastTag(const BYTE* record, DWORD id, ULONG need = kTagHead) {
  const BYTE* found = nullptr;
  // A later tag replaces an earlier one with the same id, but one shorter than `need` is passed
  // over and the earlier one stands. The cast only suits the shared walker; this visitor writes
  // nothing.
  ForEachTag(const_cast<BYTE*>(record), [&](BYTE* tag) {
    if (ReadU32(tag) == id && ReadU32(tag + 4) >= need) found = tag;
  });
  return found;
}

bool ComparePageTagLists(const BYTE* a, const BYTE* b) {
  const BYTE* tagsA[5];
  const BYTE* tagsB[5];
  const DWORD ids[5] = {1, 4, 6, 7, 11};
  for (int i = 0; i < 5; ++i) {
    // Tag 4 is read up to offset 24, the others only at offset 8, which the smallest tag already
    // covers.
    ULONG need = ids[i] == 4 ? kTagSize4 : kTagHead;
    tagsA[i] = LastTag(a, ids[i], need);
    tagsB[i] = LastTag(b, ids[i], need);
    // A list that lacks a tag the comparison reads is not the same page.
    if (!tagsA[i] || !tagsB[i]) return false;
  }
  // These are indexes into `ids`, so tags 6, 7 and 11 must carry equal values.
  for (int i : {2, 3, 4})
    if (ReadU32(tagsA[i] + 8) != ReadU32(tagsB[i] + 8)) return false;
  DWORD wA = ReadU32(tagsA[1] + 16), hA = ReadU32(tagsA[1] + 20);
  // When the tag 1 values differ, one page is taken as turned against the other and its two sizes
  // are compared crosswise: 100 by 200 then matches 200 by 100, but no longer 100 by 200.
  if (ReadU32(tagsA[0] + 8) != ReadU32(tagsB[0] + 8)) std::swap(wA, hA);
  return wA == ReadU32(tagsB[1] + 16) && hA == ReadU32(tagsB[1] + 20);
}

void SwapU32(BYTE* a, BYTE* b) {
  DWORD x = ReadU32(a), y = ReadU32(b);
  PutU32(a, y);
  PutU32(b, x);
}

void RotatePageTagList(BYTE* record) {
  // Set by tag 1 and never cleared, so tags 3 and 4 are swapped only when they follow the tag 1
  // that turned the page.
  bool turned = false;
  ForEachTag(record, [&](BYTE* tag) {
    DWORD id = ReadU32(tag);
    LONG value = LONG(ReadU32(tag + 8));
    if (id == 1) {
      // 2 and -2 become 1 and exchange the axes; -1 becomes 1 with the sizes left as they are. The
      // signed cast above makes the negative cases match.
      if (value == 2 || value == -2) {
        PutU32(tag + 8, 1);
        turned = true;
      } else if (value == -1) {
        PutU32(tag + 8, 1);
      }
    } else if (id == 5) {
      PutU32(tag + 8, 1);
    } else if (turned && (id == 3 || id == 4) && ReadU32(tag + 4) >= kTagSize4) {
      // Tag 3 exchanges two pairs of values, tag 4 only the second. Tags too short to hold four
      // values stay unchanged.
      if (id == 3) SwapU32(tag + 8, tag + 12);
      SwapU32(tag + 16, tag + 20);
    }
  });
}

// The answer is a copy of the first record in which tags 8, 21, 22 and 28 are recomputed over all
// records; nothing else of the later records reaches the output.
ULONG MergePageTagLists(ULONG inSize, const BYTE* in, ULONG outSize, BYTE* out) {
  if (!in || inSize <= 4) return kEscapeFailed;
  // Every record is checked before anything is written.
  for (ULONG at = 4; at < inSize;) {
    ULONG size = CheckedPageRecord(in + at, inSize - at);
    if (!size) return kEscapeFailed;
    at += size;
  }
  ULONG firstSize = ReadU32(in + 8);
  // Testing outSize against 4 first keeps the subtraction from wrapping.
  if (!out || outSize < 4 || outSize - 4 < firstSize) return kEscapeFailed;
  // Clears the leading u32 and the room behind the record too. It runs before `in` is copied, so
  // the two buffers must not overlap.
  memset(out, 0, outSize);
  BYTE* merged = out + 4;
  memcpy(merged, in + 4, firstSize);
  ForEachTag(merged, [&](BYTE* tag) {
    DWORD id = ReadU32(tag);
    if (id != 8 && id != 21 && id != 22 && id != 28) return;
    DWORD first = ReadU32(tag + 8), value = first;
    bool differs = false;
    // The check above proved that the records fill the input exactly, so stepping by their size
    // fields ends at inSize.
    for (ULONG at = 4 + firstSize; at < inSize; at += ReadU32(in + at + 4)) {
      // A record without the tag counts with the value before it, which changes nothing.
      const BYTE* other = LastTag(in + at, id);
      if (!other) continue;
      DWORD v = ReadU32(other + 8);
      // Tag 8 keeps the largest value and tag 21 the smallest: 2, 5, 3 give 5 and 2. Tag 22
      // becomes 4 as soon as one record differs from the first, and tag 28 turns from 0 to 1 when
      // another record holds 1.
      if (id == 8 && v > value) value = v;
      if (id == 21 && v < value) value = v;
      if (id == 22 && v != first) differs = true;
      if (id == 28 && first == 0 && v == 1) value = 1;
    }
    if (id == 22 && differs) value = 4;
    PutU32(tag + 8, value);
  });
  return 1;
}

bool SamePageSetup(const DriverDevmode* a, const DriverDevmode* b) {
  return a->pub.dmPaperSize == b->pub.dmPaperSize && a->pub.dmPaperLength == b->pub.dmPaperLength &&
         a->pub.dmPaperWidth == b->pub.dmPaperWidth && a->pub.dmDefaultSource == b->pub.dmDefaultSource &&
         a->priv.pdByte1078 == b->priv.pdByte1078 && a->pub.dmPrintQuality == b->pub.dmPrintQuality &&
         a->pub.dmMediaType == b->pub.dmMediaType;
}

// The rectangle of a settings record's paper at `offset` (a PaperFormat).
ULONG QueryPageRect(ULONG offset, ULONG inSize, const void* in, ULONG outSize, void* out) {
  if (inSize != kDevmodeTotalSize || outSize != sizeof(PageRectInfo) || !out || !IsStoredDriverDevmode(in, inSize))
    return kEscapeFailed;
  const auto* dm = static_cast<const DriverDevmode*>(in);
  PaperFormat paper;
  // Copied out because the offset need not suit the alignment of a PaperFormat.
  memcpy(&paper, static_cast<const BYTE*>(in) + offset, sizeof paper);
  PageRectInfo info;
  info.paperWidth = paper.paperWidth;
  info.paperHeight = paper.paperHeight;
  info.left = paper.leftMargin;
  info.top = paper.topMargin;
  // The right and bottom edges are inclusive: a left margin of 50 and a printable width of 100
  // give 149.
  info.right = DWORD(paper.leftMargin) + paper.printableWidth - 1;
  info.bottom = DWORD(paper.topMargin) + paper.printableHeight - 1;
  info.defaultSource = dm->pub.dmDefaultSource;
  info.resolution = DWORD(LONG(ResolvePrintQuality(dm, 0)));
  memcpy(out, &info, sizeof info);
  return 1;
}

ULONG CopyFirstDevmode(ULONG inSize, const BYTE* in, ULONG outSize, BYTE* out) {
  if (inSize < kDevmodeAfterWord || outSize != kDevmodeAfterWord || !out ||
      !IsStoredDriverDevmode(in + 4, kDevmodeTotalSize))
    return kEscapeFailed;
  // The leading u32 is answered as 0, not copied from the input.
  memset(out, 0, 4);
  memcpy(out + 4, in + 4, kDevmodeTotalSize);
  return 1;
}

ULONG CompareDevmodes(ULONG inSize, const BYTE* in, ULONG outSize, BYTE* out) {
  if (inSize != kTwoDevmodes || outSize != 4 || !out || !IsStoredDriverDevmode(in + 4, kDevmodeTotalSize) ||
      !IsStoredDriverDevmode(in + kDevmodeAfterWord, kDevmodeTotalSize))
    return kEscapeFailed;
  DriverDevmode a, b;
  memcpy(&a, in + 4, sizeof a);
  memcpy(&b, in + kDevmodeAfterWord, sizeof b);
  // The verdict goes into `out`; the return value 1 says only that the comparison took place.
  PutU32(out, SamePageSetup(&a, &b) ? 1 : 0);
  return 1;
}

ULONG TestPageTagListsEqual(ULONG inSize, const BYTE* in, ULONG outSize, BYTE* out) {
  if (!in || inSize < 8 || outSize != 4 || !out) return kEscapeFailed;
  ULONG sizeA = CheckedPageRecord(in + 4, inSize - 4);
  if (!sizeA) return kEscapeFailed;
  // sizeA is at most inSize - 4, so this cannot wrap; with no bytes left the check fails.
  ULONG sizeB = CheckedPageRecord(in + 4 + sizeA, inSize - 4 - sizeA);
  if (!sizeB) return kEscapeFailed;
  PutU32(out, ComparePageTagLists(in + 4, in + 4 + sizeA) ? 1 : 0);
  return 1;
}

ULONG RotatePageTags(ULONG inSize, const BYTE* in, ULONG outSize, BYTE* out) {
  if (outSize < inSize) return 0;
  if (!in || !out || inSize < 4 || !CheckedPageRecord(in + 4, inSize - 4)) return kEscapeFailed;
  memset(out, 0, outSize);
  memcpy(out, in, inSize);
  // Only the first record is turned; bytes behind it are copied as they stand.
  RotatePageTagList(out + 4);
  return 1;
}

}  // namespace

ULONG CheckedPageRecord(const BYTE* record, ULONG available) {
  if (available < kPageRecordHead) return 0;
  ULONG size = ReadU32(record + 4), length = ReadU32(record + 12), offset = ReadU32(record + 16);
  if (size < kPageRecordHead || size > available) return 0;
  // Testing offset against size first keeps size - offset, and later offset + length, from
  // wrapping.
  if (offset < kPageRecordHead || offset > size || length > size - offset) return 0;
  ULONG at = offset, end = offset + length;
  while (end - at >= kTagHead) {
    ULONG tagSize = ReadU32(record + at + 4);
    if (tagSize < kTagHead || tagSize > end - at) return 0;
    // The terminator needs a valid size field as well, so the shortest accepted list is 12 bytes
    // long.
    if (ReadU32(record + at) == 0) return size;
    at += tagSize;
  }
  return 0;  // no terminator inside the list
}

ULONG PageQueryEscape(DriverPdev* p, ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out) {
  const auto* bytesIn = static_cast<const BYTE*>(in);
  auto* bytesOut = static_cast<BYTE*>(out);
  // An escape of the other family is answered with 0 before its buffers are looked at.
  bool journalLanguage = p->outputLanguage == kLanguageJournal;
  switch (code) {
    case kEscPageRectFirst:
      return journalLanguage ? 0 : QueryPageRect(kFirstPaperOffset, inSize, in, outSize, out);
    case kEscPageRectFourth:
      return journalLanguage ? 0 : QueryPageRect(kFourthPaperOffset, inSize, in, outSize, out);
    case kEscCopyFirstDevmode: return journalLanguage ? 0 : CopyFirstDevmode(inSize, bytesIn, outSize, bytesOut);
    case kEscCompareDevmodes: return journalLanguage ? 0 : CompareDevmodes(inSize, bytesIn, outSize, bytesOut);
    case kEscPageTagsEqual: return journalLanguage ? TestPageTagListsEqual(inSize, bytesIn, outSize, bytesOut) : 0;
    case kEscRotatePageTags: return journalLanguage ? RotatePageTags(inSize, bytesIn, outSize, bytesOut) : 0;
    case kEscMergePageTags: return journalLanguage ? MergePageTagLists(inSize, bytesIn, outSize, bytesOut) : 0;
    default: return 0;  // 16378
  }
}
