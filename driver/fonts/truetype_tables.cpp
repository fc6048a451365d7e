// The checked reader of the engine's TrueType files: collections and family names, the
// table index and its checks, the double-byte copy, the Windows character map both ways,
// glyph locations and metrics, and the walk of composite glyphs.
#include "driver/fonts/truetype_tables.h"

#include <cstring>
#include <initializer_list>

namespace {

// Indexed by the kTt constants like kMinimum, so both lists must keep their order. Slot 0 is the
// directory, which has no tag.
constexpr DWORD kTags[kTtIndexEntries] = {0,
                                          MakeTag("cvt "),
                                          MakeTag("fpgm"),
                                          MakeTag("head"),
                                          MakeTag("hhea"),
                                          MakeTag("hmtx"),
                                          MakeTag("maxp"),
                                          MakeTag("prep"),
                                          MakeTag("OS/2"),
                                          MakeTag("PCLT"),
                                          MakeTag("post"),
                                          MakeTag("cmap"),
                                          MakeTag("loca"),
                                          MakeTag("glyf")};

// Smallest length a table must have for the fields read of it (0: any).
constexpr ULONG kMinimum[kTtIndexEntries] = {0, 0, 0, 54, 36, 4, 6, 0, 78, 54, 32, 4, 2, 0};

// cvt, fpgm, prep and PCLT may be missing; without one of the tables listed here the font is
// refused.
bool Required(int e) {
  switch (e) {
    case kTtOs2: case kTtCmap: case kTtGlyf: case kTtHead: case kTtLoca: case kTtPost: case kTtHhea: case kTtHmtx:
    case kTtMaxp:
      return true;
    default:
      return false;
  }
}

// The directory entry of `tag` in the font at `fontOffset`; false when the directory or
// the table does not lie inside the file, or the font lacks it (`found` tells which).
bool FindTable(const BYTE* file, ULONG size, ULONG fontOffset, DWORD tag, ULONG* offset, ULONG* length, bool* found) {
  *found = false;
  // The table count may be read only once the 12-byte header is known to lie in the file, and the
  // entries only once the count has been checked against its size.
  if (!Inside(fontOffset, 12, size)) return false;
  WORD tables = Be16(file + fontOffset + 4);
  if (!Inside(uint64_t(fontOffset) + 12, uint64_t(tables) * 16, size)) return false;
  for (WORD i = 0; i < tables; ++i) {
    const BYTE* entry = file + fontOffset + 12 + 16u * i;
    if (Be32(entry) != tag) continue;
    *found = true;
    *offset = Be32(entry + 8);
    *length = Be32(entry + 12);
    // The first entry with the tag decides. Offset and length are set even when the table lies
    // outside the file, so callers must look at the result before using them.
    return Inside(*offset, *length, size);
  }
  // A missing table ends here with true and `found` false. False with `found` set means the table
  // leaves the file; false without it means the directory does.
  return true;
}

// The Windows subtable of a character map: its offset and the bytes it can use (its own
// length, within the table); false when there is none or its records do not hold.
bool WindowsSubtable(const TrueTypeView& tt, ULONG* at, ULONG* usable, bool* symbol) {
  const BYTE* cmap = tt.Table(kTtCmap);
  ULONG length = tt.Length(kTtCmap);
  if (!cmap || length < 4) return false;
  WORD count = Be16(cmap + 2);
  if (!Inside(4, uint64_t(count) * 8, length)) return false;
  int chosen = -1;
  // Platform 3 with encoding 1 (Unicode) is preferred, and encoding 0 (symbol) is taken only when
  // no record has 1, whatever their order in the table.
  for (int want : {1, 0}) {
    for (WORD i = 0; i < count && chosen < 0; ++i)
      if (Be16(cmap + 4 + 8 * i) == 3 && Be16(cmap + 6 + 8 * i) == want) chosen = i;
    if (chosen >= 0) break;
  }
  if (chosen < 0) return false;
  ULONG offset = Be32(cmap + 8 + 8 * chosen);
  if (!Inside(offset, 4, length)) return false;
  WORD format = Be16(cmap + offset), declared = Be16(cmap + offset + 2);
  *at = offset;
  *usable = length - offset < declared ? length - offset : declared;
  *symbol = Be16(cmap + 6 + 8 * chosen) == 0;
  // Format 0 is a header of 6 bytes and 256 glyph bytes.
  if (format == 0) return *usable >= 262;
  if (format == 4) {
    if (*usable < 14) return false;
    WORD segX2 = Be16(cmap + offset + 6);
    // The fixed part of format 4 is 16 bytes and four arrays of segX2 bytes: three segments need
    // 16 + 4 * 6 = 40. This check lets Format4 read its arrays without testing again.
    return segX2 && segX2 % 2 == 0 && 16u + 4u * segX2 <= *usable;
  }
  return true;  // another format: present, but no lookup answers
}

// A view of a format-4 subtable that WindowsSubtable has accepted. End, Start, Delta and RangeAt
// check no bounds, so i must stay below `segments`.
struct Format4 {
  const BYTE* table;
  ULONG usable;
  WORD segments;
  WORD End(WORD i) const { return Be16(table + 14 + 2 * i); }
  // A reserved word follows the end codes, hence 16 and not 14. With three segments the ends start
  // at 14, the starts at 22, the deltas at 28 and the range offsets at 34.
  WORD Start(WORD i) const { return Be16(table + 16 + 2 * segments + 2 * i); }
  WORD Delta(WORD i) const { return Be16(table + 16 + 4 * segments + 2 * i); }
  ULONG RangeAt(WORD i) const { return 16 + 6u * segments + 2 * i; }
  // The glyph of code c in segment i (start <= c <= end); 0 for none.
  WORD Glyph(WORD i, WORD c) const {
    WORD range = Be16(table + RangeAt(i));
    // The sum wraps at 16 bits, which is how a delta goes negative: code 0x41 with delta 0xFFE3
    // gives glyph 36.
    if (!range) return WORD(c + Delta(i));
    // The range offset counts from its own word. With that word at 34, an offset of 6 and a code
    // two past the start, the glyph is at 34 + 6 + 4 = 44.
    uint64_t at = uint64_t(RangeAt(i)) + range + 2u * (c - Start(i));
    if (at + 2 > usable) return 0;
    WORD g = Be16(table + at);
    // A stored 0 means no glyph and must not have the delta added, or it would turn into a real
    // index.
    return g ? WORD(g + Delta(i)) : 0;
  }
};

}  // namespace

DWORD TrueTypeTag(int entry) { return entry >= 0 && entry < kTtIndexEntries ? kTags[entry] : 0; }

// These four read fixed offsets without a check. FillTrueTypeTableIndex has made sure that the
// tables exist and reach that far.
WORD TrueTypeView::NumGlyphs() const { return Be16(Table(kTtMaxp) + 4); }
WORD TrueTypeView::UnitsPerEm() const { return Be16(Table(kTtHead) + 18); }
WORD TrueTypeView::NumberOfHMetrics() const { return Be16(Table(kTtHhea) + 34); }
WORD TrueTypeView::IndexToLocFormat() const { return Be16(Table(kTtHead) + 50); }

DWORD TableChecksum(const BYTE* table, ULONG length) {
  DWORD sum = 0;
  ULONG i = 0;
  for (; i + 4 <= length; i += 4) sum += Be32(table + i);
  // The last one to three bytes count as if followed by zeros, without reading past the table: 00
  // 00 00 01 02 sums to 0x00000001 + 0x02000000.
  if (i < length) {
    BYTE last[4] = {};
    memcpy(last, table + i, length - i);
    sum += Be32(last);
  }
  return sum;
}

// The family must match in full and in case. It must end in a null character, and a table that
// does not hold counts as no match.
int FontNameMatches(const BYTE* file, ULONG size, ULONG fontOffset, const WCHAR* family) {
  if (!family) return 0;
  ULONG offset = 0, length = 0;
  bool found = false;
  if (!FindTable(file, size, fontOffset, MakeTag("name"), &offset, &length, &found) || !found || length < 6) return 0;
  const BYTE* name = file + offset;
  WORD count = Be16(name + 2), strings = Be16(name + 4);
  if (!Inside(6, uint64_t(count) * 12, length)) return 0;
  ULONG familyBytes = 0;
  while (family[familyBytes / 2]) familyBytes += 2;
  for (WORD i = 0; i < count; ++i) {
    const BYTE* r = name + 6 + 12 * i;
    // Looks at Windows Unicode records of name 1, the family. The language field is not compared,
    // so the name in one language is enough.
    if (Be16(r) != 3 || Be16(r + 2) != 1 || Be16(r + 6) != 1 || Be16(r + 8) != familyBytes) continue;
    // The record's offset counts from the string storage, which itself counts from the table. A
    // string outside the table is passed over and the search goes on.
    uint64_t at = uint64_t(strings) + Be16(r + 10);
    if (!Inside(at, familyBytes, length)) continue;
    bool same = true;
    for (ULONG k = 0; k < familyBytes / 2 && same; ++k) same = Be16(name + at + 2 * k) == family[k];
    if (same) return 1;
  }
  return 0;
}

// Answers 0 for a plain font file, whose name is not compared, the offset of the matching member
// of a collection, or -1. Callers must keep 0 and -1 apart.
int64_t FindCollectionFont(const BYTE* file, ULONG size, const WCHAR* family) {
  if (!file || size < 12) return -1;
  if (Be32(file) != MakeTag("ttcf")) return 0;
  DWORD fonts = Be32(file + 8);
  if (!Inside(12, uint64_t(fonts) * 4, size)) return -1;
  for (DWORD i = 0; i < fonts; ++i) {
    DWORD at = Be32(file + 12 + 4 * i);
    // A member offset outside the file fails inside FontNameMatches and is simply skipped.
    if (FontNameMatches(file, size, at, family)) return at;
  }
  return -1;
}

// Works in a local index and copies it out at the end, so `out` is untouched when the font is
// refused. `shift` is for a file that will stand that many bytes into a buffer, so that the
// offsets count from the buffer's start.
int FillTrueTypeTableIndex(TrueTypeIndexEntry* out, const BYTE* file, ULONG size, ULONG fontOffset, ULONG shift) {
  if (!file || !Inside(fontOffset, 12, size)) return 0;
  TrueTypeIndexEntry index[kTtIndexEntries] = {};
  WORD tables = Be16(file + fontOffset + 4);
  if (!tables || !Inside(uint64_t(fontOffset) + 12, uint64_t(tables) * 16, size)) return 0;
  index[kTtDirectory].offset = fontOffset;
  index[kTtDirectory].length = 12 + 16u * tables;
  for (int e = 1; e < kTtIndexEntries; ++e) {
    ULONG offset = 0, length = 0;
    bool found = false;
    bool inside = FindTable(file, size, fontOffset, kTags[e], &offset, &length, &found);
    if (found && inside && length >= kMinimum[e] && length) {
      // FindTable does not hand back the checksum, so the entry is looked up again. It is the same
      // first match, and `found` guarantees there is one.
      const BYTE* entry = nullptr;
      for (WORD i = 0; i < tables && !entry; ++i)
        if (Be32(file + fontOffset + 12 + 16u * i) == kTags[e]) entry = file + fontOffset + 12 + 16u * i;
      index[e] = {kTags[e], Be32(entry + 4), offset, length};
    } else if (found && e == kTtPclt && inside) {
      continue;  // a short PCLT is as none
    } else if (Required(e) || (found && !inside)) {
      return 0;
    }
  }
  TrueTypeView tt{index, file};
  WORD glyphs = tt.NumGlyphs(), metrics = tt.NumberOfHMetrics(), format = tt.IndexToLocFormat();
  // Full metrics take 4 bytes per glyph, and GlyphMetrics reads them without a further check
  // because of this line.
  if (!glyphs || !metrics || metrics > glyphs || uint64_t(metrics) * 4 > tt.Length(kTtHmtx)) return 0;
  // loca has one entry more than there are glyphs, since a glyph ends where the next begins: 100
  // glyphs need 202 bytes in the short format and 404 in the long one.
  if (format > 1 || uint64_t(glyphs + 1) * (format ? 4 : 2) > tt.Length(kTtLoca)) return 0;
  ULONG at = 0, usable = 0;
  bool symbol = false;
  if (!WindowsSubtable(tt, &at, &usable, &symbol)) return 0;
  // Added in 64 bits, so that no offset can wrap when the shift is applied below.
  if (uint64_t(size) + shift > 0xFFFFFFFFull) return 0;
  for (int e = 0; e < kTtIndexEntries; ++e) {
    out[e] = index[e];
    // Missing tables keep offset 0.
    if (out[e].length) out[e].offset += shift;
  }
  return 1;
}

// The copy begins with its table index, and the offsets there count from the start of the copy. A
// double-byte copy holds no glyf, so its outlines come from the engine's file; without the file
// the view serves for the other tables, and GetGlyphData answers -1.
TrueTypeView CopyView(const BYTE* copy, const BYTE* file, ULONG fileSize, bool dbcs) {
  TrueTypeView tt{reinterpret_cast<const TrueTypeIndexEntry*>(copy), copy};
  const TrueTypeIndexEntry& glyf = tt.Entry(kTtGlyf);
  if (!dbcs) {
    tt.glyf = copy + glyf.offset;
    tt.glyfSize = glyf.length;
  } else if (file && Inside(glyf.offset, glyf.length, fileSize)) {
    tt.glyf = file + glyf.offset;
    tt.glyfSize = glyf.length;
  }
  return tt;
}

namespace {
// Every indexed table but glyf. DbcsCopySize and BuildDbcsCopy both walk this list, which keeps
// the size and the layout in step.
constexpr int kDbcsKept[] = {kTtCvt, kTtFpgm, kTtHead, kTtHhea, kTtHmtx, kTtMaxp, kTtPrep,
                             kTtOs2, kTtPclt, kTtPost, kTtCmap, kTtLoca};
ULONG Padded(ULONG n) { return (n + 3) & ~3u; }
void Put16(BYTE* p, WORD v) { p[0] = BYTE(v >> 8), p[1] = BYTE(v); }
void Put32(BYTE* p, DWORD v) { Put16(p, WORD(v >> 16)), Put16(p + 2, WORD(v)); }
}  // namespace

ULONG DbcsCopySize(const TrueTypeIndexEntry* index, const BYTE*) {
  uint64_t total = kTrueTypeIndexSize + 12;
  for (int e : kDbcsKept)
    if (index[e].length) total += 16 + uint64_t(Padded(index[e].length));
  // 0 tells the caller that the copy would be too large.
  return total > 0x7FFFFFFFull ? 0 : ULONG(total);
}

// `copy` must have DbcsCopySize bytes, and `fileIndex` must lie outside it, because the index at
// its front is cleared first. The offsets in `fileIndex` count from the start of `file`.
void BuildDbcsCopy(BYTE* copy, const TrueTypeIndexEntry* fileIndex, const BYTE* file) {
  auto* index = reinterpret_cast<TrueTypeIndexEntry*>(copy);
  memset(index, 0, kTrueTypeIndexSize);
  WORD kept = 0;
  for (int e : kDbcsKept) kept += fileIndex[e].length ? 1 : 0;
  BYTE* dir = copy + kTrueTypeIndexSize;
  memcpy(dir, file + fileIndex[kTtDirectory].offset, 4);  // the sfnt version
  // Computed as for the GT directory: twelve tables give power 8 and selector 3, hence 128, 3 and
  // 64.
  WORD power = 1, selector = 0;
  while (power * 2 <= kept) power *= 2, ++selector;
  Put16(dir + 4, kept);
  Put16(dir + 6, WORD(power * 16));
  Put16(dir + 8, selector);
  Put16(dir + 10, WORD(kept * 16 - power * 16));
  index[kTtDirectory] = {0, 0, kTrueTypeIndexSize, 12 + 16u * kept};
  ULONG at = kTrueTypeIndexSize + 12 + 16u * kept;
  BYTE* entry = dir + 12;
  for (int e : kDbcsKept) {
    const TrueTypeIndexEntry& from = fileIndex[e];
    if (!from.length) continue;
    Put32(entry, from.tag), Put32(entry + 4, from.checksum), Put32(entry + 8, at), Put32(entry + 12, from.length);
    entry += 16;
    memcpy(copy + at, file + from.offset, from.length);
    // Clears the padding that the rounded offsets leave between tables.
    memset(copy + at + from.length, 0, Padded(from.length) - from.length);
    index[e] = {from.tag, from.checksum, at, from.length};
    at += Padded(from.length);
  }
  // The one entry whose offset still counts from the file and not from the copy; CopyView depends
  // on this.
  index[kTtGlyf] = fileIndex[kTtGlyf];
}

int CmapGlyphIndex(const TrueTypeView& tt, WCHAR character, HGLYPH* glyph) {
  ULONG at = 0, usable = 0;
  bool symbol = false;
  if (!WindowsSubtable(tt, &at, &usable, &symbol)) return 0;
  const BYTE* sub = tt.Table(kTtCmap) + at;
  WORD g = 0;
  if (Be16(sub) == 0) {
    // The declared length includes the 6 bytes of header. A shorter value counts as an empty map,
    // and characters from 256 up have no glyph.
    ULONG count = Be16(sub + 2) >= 6 ? Be16(sub + 2) - 6u : 0;
    if (character < count && character < 256) g = sub[6 + character];
  } else if (Be16(sub) == 4) {
    Format4 f{sub, usable, WORD(Be16(sub + 6) / 2)};
    WORD c = character;
    // Symbol fonts often keep their characters from 0xF000 up, so a plain code is moved there:
    // 0x41 becomes 0xF041. Codes from 4096 up are taken as they are.
    if (symbol && (f.Start(0) >> 8) >= 0xF0 && c < 4096) c |= 0xF000;
    for (WORD i = 0; i < f.segments; ++i) {
      // Segments are sorted by end code, so the first one that ends at or after c is the only
      // candidate. If it starts after c, the character falls in a gap and g stays 0.
      if (f.End(i) < c) continue;
      if (f.Start(i) <= c) g = f.Glyph(i, c);
      break;
    }
  } else {
    return 0;
  }
  // Glyph 0 is the missing glyph and counts as not found, as does an index beyond the font. *glyph
  // is then left alone.
  if (!g || g >= tt.NumGlyphs()) return 0;
  *glyph = g;
  return 1;
}

// All or nothing: the first glyph without a character ends the call with 0, though codes found
// before it are already written. Where several characters share a glyph, the first in map order
// wins. The map is searched again for each glyph.
int CharCodesFromCmap(const TrueTypeView& tt, ULONG count, const HGLYPH* glyphs, WCHAR* codes) {
  ULONG at = 0, usable = 0;
  bool symbol = false;
  if (!WindowsSubtable(tt, &at, &usable, &symbol)) return 0;
  const BYTE* sub = tt.Table(kTtCmap) + at;
  WORD format = Be16(sub);
  if (format != 4 && format != 0) return 0;
  for (ULONG k = 0; k < count; ++k) {
    bool found = false;
    if (format == 0) {
      ULONG n = Be16(sub + 2) >= 6 ? Be16(sub + 2) - 6u : 0;
      for (ULONG c = 0; c < n && c < 256 && !found; ++c)
        if (sub[6 + c] && sub[6 + c] == glyphs[k]) codes[k] = WCHAR(c), found = true;
    } else {
      Format4 f{sub, usable, WORD(Be16(sub + 6) / 2)};
      for (WORD i = 0; i < f.segments && !found; ++i) {
        // The closing segment at 0xFFFF only ends the map and gives no character.
        if (i + 1 == f.segments && f.End(i) == 0xFFFF) break;
        // The counter is wider than 16 bits because a segment may end at 0xFFFF, where a WORD
        // would wrap to 0 and loop forever.
        for (ULONG c = f.Start(i); c <= f.End(i) && !found; ++c) {
          WORD g = f.Glyph(i, WORD(c));
          if (g && g == glyphs[k]) codes[k] = WCHAR(c), found = true;
        }
      }
    }
    if (!found) return 0;
  }
  return 1;
}

// A length of 0 is a valid glyph without outline, such as a space; -1 means there is no such glyph
// or its location does not hold.
int64_t GetGlyphData(const TrueTypeView& tt, HGLYPH glyph, ULONG* offset) {
  if (glyph >= tt.NumGlyphs() || !tt.glyf) return -1;
  const BYTE* loca = tt.Table(kTtLoca);
  uint64_t start, end;
  if (tt.IndexToLocFormat()) {
    start = Be32(loca + 4 * glyph), end = Be32(loca + 4 * glyph + 4);
  } else {
    // The short format stores half offsets: entries 50 and 80 mean offset 100 and length 60. The
    // entry after the last glyph exists, as checked when the index was filled.
    start = 2u * Be16(loca + 2 * glyph), end = 2u * Be16(loca + 2 * glyph + 2);
  }
  if (start > end || end > tt.glyfSize) return -1;
  *offset = ULONG(start);
  return int64_t(end - start);
}

int GlyphMetrics(const TrueTypeView& tt, HGLYPH glyph, WORD* advance, SHORT* leftSideBearing) {
  const BYTE* hmtx = tt.Table(kTtHmtx);
  WORD metrics = tt.NumberOfHMetrics();
  if (glyph >= tt.NumGlyphs()) return 0;
  if (glyph < metrics) {
    *advance = Be16(hmtx + 4 * glyph);
    *leftSideBearing = SHORT(Be16(hmtx + 4 * glyph + 2));
    return 1;
  }
  // Glyphs past the full metrics share the last advance and have only a 2-byte side bearing. With
  // 3 metrics, glyph 5 finds its bearing at 12 + 4 = 16 and its advance at 8.
  uint64_t at = 4u * metrics + 2u * (glyph - metrics);
  // The index check covers only the full metrics, so the bearings behind them are tested here.
  if (at + 2 > tt.Length(kTtHmtx)) return 0;
  *advance = Be16(hmtx + 4 * (metrics - 1));
  *leftSideBearing = SHORT(Be16(hmtx + at));
  return 1;
}

// A glyph starts with its contour count, and -1 marks a composite. Anything shorter than that
// count is taken as simple.
int IsCompositeGlyph(const TrueTypeView& tt, ULONG offset, ULONG length) {
  return length >= 2 && Inside(offset, length, tt.glyfSize) && tt.glyf[offset] == 0xFF && tt.glyf[offset + 1] == 0xFF;
}

namespace {

enum : WORD {
  kArgWords = 1 << 0,
  kScale = 1 << 3,
  kMoreComponents = 1 << 5,
  kXYScale = 1 << 6,
  kTwoByTwo = 1 << 7,
};

// Lists the parts depth first, each ahead of its own parts. path[0] to path[depth] hold the glyphs
// being walked, from the outermost down to this one.
bool WalkParts(const TrueTypeView& tt, ULONG offset, ULONG length, HGLYPH* path, int depth, CompositeParts* parts) {
  if (depth >= kMaxCompositeDepth) return false;
  const BYTE* glyph = tt.glyf + offset;
  // The first component follows the contour count and the four bounding-box words.
  ULONG at = 10;
  for (;;) {
    if (uint64_t(at) + 4 > length) return false;
    // All the flags tested here lie in the low byte.
    BYTE flags = BYTE(Be16(glyph + at));
    HGLYPH part = Be16(glyph + at + 2);
    // Flags and glyph index take 4 bytes, the arguments 2 or 4, and the scale 0, 2, 4 or 8. Word
    // arguments with a two-by-two matrix make 4 + 4 + 8 = 16.
    ULONG step = 4 + ((flags & kArgWords) ? 4 : 2) +
                 ((flags & kScale) ? 2 : (flags & kXYScale) ? 4 : (flags & kTwoByTwo) ? 8 : 0);
    if (uint64_t(at) + step > length) return false;
    // Only the glyphs on the current path are compared, so a part may be used twice side by side;
    // a part that leads back to itself would recurse without end.
    for (int d = 0; d <= depth; ++d)
      if (path[d] == part) return false;  // a glyph that contains itself
    ULONG partOffset = 0;
    int64_t partLength = GetGlyphData(tt, part, &partOffset);
    if (partLength < 0) return false;
    bool listed = false;
    // A part met again is not listed or walked twice, so its bytes are counted and sent once.
    for (int i = 0; i < parts->count && !listed; ++i) listed = parts->glyph[i] == part;
    if (!listed) {
      // Too many parts fail the whole glyph; a partial list would let it print with pieces
      // missing.
      if (parts->count == kMaxCompositeParts) return false;
      int i = parts->count++;
      parts->glyph[i] = part;
      parts->offset[i] = partOffset;
      parts->length[i] = ULONG(partLength);
      parts->composite[i] = IsCompositeGlyph(tt, partOffset, ULONG(partLength));
      if (parts->composite[i]) {
        // The depth check on entry keeps this index inside the array, which has one place more
        // than the allowed depth.
        path[depth + 1] = part;
        if (!WalkParts(tt, partOffset, ULONG(partLength), path, depth + 1, parts)) return false;
      }
    }
    at += step;
    if (!(flags & kMoreComponents)) return true;
  }
}

}  // namespace

// Answers 1 with a count of 0 for a simple or empty glyph, and 0 when a location or part does not
// hold. The glyph itself is not in the list. After a failure the list may be partly filled and
// must not be used.
int CollectCompositeParts(const TrueTypeView& tt, HGLYPH glyph, CompositeParts* parts) {
  parts->count = 0;
  ULONG offset = 0;
  int64_t length = GetGlyphData(tt, glyph, &offset);
  if (length < 0) return 0;
  if (!IsCompositeGlyph(tt, offset, ULONG(length))) return 1;
  HGLYPH path[kMaxCompositeDepth + 1] = {glyph};
  return WalkParts(tt, offset, ULONG(length), path, 0, parts) ? 1 : 0;
}
