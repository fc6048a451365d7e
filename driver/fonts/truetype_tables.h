// Reading the engine's TrueType files for the outline download. The file is outside
// input: every read is checked against the file or the table it lies in, and a file or
// glyph that does not hold together is refused rather than read past.
//
// The TrueType data copy of a downloaded font is a 224-byte index of 14 entries (host
// order, offsets from the start of the copy) followed by the font data: the whole file
// (a collection whole, the index then taken from the chosen face's own offset table), or
// for a double-byte font only the offset table, directory and the tables an outline
// download reads, with glyf left in the engine's file (its index entry then holds the
// offset in that file).
#pragma once

#include <win/engine.h>

#include <cstddef>
#include <cstdint>

inline constexpr ULONG kTrueTypeIndexSize = 224;

enum TrueTypeTable : int {
  kTtDirectory = 0,
  kTtCvt,
  kTtFpgm,
  kTtHead,
  kTtHhea,
  kTtHmtx,
  kTtMaxp,
  kTtPrep,
  kTtOs2,
  kTtPclt,
  kTtPost,
  kTtCmap,
  kTtLoca,
  kTtGlyf,
  kTtIndexEntries,
};

struct TrueTypeIndexEntry {
  DWORD tag;
  DWORD checksum;
  DWORD offset;
  DWORD length;
};
static_assert(sizeof(TrueTypeIndexEntry) * kTtIndexEntries == kTrueTypeIndexSize);

// The tag of an index entry's table (0 for the directory).
DWORD TrueTypeTag(int entry);
constexpr DWORD MakeTag(const char (&t)[5]) {
  return DWORD(BYTE(t[0])) << 24 | DWORD(BYTE(t[1])) << 16 | DWORD(BYTE(t[2])) << 8 | DWORD(BYTE(t[3]));
}

// Big-endian reads of a block that the caller has checked holds them.
inline WORD Be16(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }
inline DWORD Be32(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3]; }
inline bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// The offset of the font whose family name is `family` (UTF-16, as IFIMETRICS gives it)
// in a collection ("ttcf"), or 0 for a single font; -1 when a collection has no such
// font or its header does not hold.
int64_t FindCollectionFont(const BYTE* file, ULONG size, const WCHAR* family);
// 1 when the font at `fontOffset` has a (3, 1) family-name record equal to `family`.
int FontNameMatches(const BYTE* file, ULONG size, ULONG fontOffset, const WCHAR* family);

// Fills the index of the font whose offset table lies at `fontOffset` of `file`; the
// index's offsets are those of the file plus `shift`. Every table an outline download
// reads is checked: inside the file, at least its minimum size (a short PCLT counts as
// absent), hmtx against numberOfHMetrics, loca against numGlyphs and its format, and a
// Windows character map present. 0 when the font cannot be downloaded as outlines.
int FillTrueTypeTableIndex(TrueTypeIndexEntry* index, const BYTE* file, ULONG size, ULONG fontOffset, ULONG shift);

// A read-only view of a data copy (index and base: the copy) or of a checked file; `glyf` points at the glyph table (in the copy, or in
// the engine's file for a double-byte font), `glyfSize` its length.
struct TrueTypeView {
  const TrueTypeIndexEntry* index = nullptr;
  const BYTE* base = nullptr;  // what the index's offsets count from
  const BYTE* glyf = nullptr;
  ULONG glyfSize = 0;
  const TrueTypeIndexEntry& Entry(int e) const { return index[e]; }
  const BYTE* Table(int e) const { return Entry(e).length ? base + Entry(e).offset : nullptr; }
  ULONG Length(int e) const { return Entry(e).length; }
  WORD NumGlyphs() const;
  WORD UnitsPerEm() const;
  WORD NumberOfHMetrics() const;
  WORD IndexToLocFormat() const;
};
// The view of a data copy whose glyphs lie in the copy (single-byte) or in `file`
// (double-byte: the glyf entry holds its offset in the file).
TrueTypeView CopyView(const BYTE* copy, const BYTE* file, ULONG fileSize, bool dbcs);

// Size of the double-byte copy of a font (index, directory and the padded tables it
// keeps), 0 when it would not fit in 32 bits. `index` is the font's index in the file.
ULONG DbcsCopySize(const TrueTypeIndexEntry* index, const BYTE* file);
// Builds the double-byte copy into `copy` (DbcsCopySize bytes) from the file's index
// (shift 0): directory with offsets rewritten, tables padded to 4, glyf left in the file.
void BuildDbcsCopy(BYTE* copy, const TrueTypeIndexEntry* fileIndex, const BYTE* file);

// The glyph of a character in the Windows character map (3, 1) or (3, 0); 0 when the map
// cannot give one (glyph 0 itself included), else 1 with the glyph (below numGlyphs).
int CmapGlyphIndex(const TrueTypeView& tt, WCHAR character, HGLYPH* glyph);
// For each glyph, the first character of the Windows map that gives it, into `codes`;
// 1 when every glyph has one. A count of 0 only checks that the map exists.
int CharCodesFromCmap(const TrueTypeView& tt, ULONG count, const HGLYPH* glyphs, WCHAR* codes);
// The glyph's length in glyf and its offset there; 0 (with the offset) for an empty
// glyph, -1 for a glyph past numGlyphs or a loca entry that does not lie inside glyf.
int64_t GetGlyphData(const TrueTypeView& tt, HGLYPH glyph, ULONG* offset);
// The hmtx advance width and left side bearing of a glyph (the last advance past
// numberOfHMetrics); 0 when hmtx does not hold them.
int GlyphMetrics(const TrueTypeView& tt, HGLYPH glyph, WORD* advance, SHORT* leftSideBearing);

// A composite glyph's parts, walked inside the glyph: part glyphs below numGlyphs, every
// record inside its glyph, at most kMaxCompositeDepth levels, no glyph that contains
// itself. Parts are listed once each, in the order they are first met.
inline constexpr int kMaxCompositeDepth = 8;
inline constexpr int kMaxCompositeParts = 64;
struct CompositeParts {
  int count = 0;
  HGLYPH glyph[kMaxCompositeParts];
  ULONG offset[kMaxCompositeParts];
  ULONG length[kMaxCompositeParts];
  bool composite[kMaxCompositeParts];
};
// 1 when the glyph at `offset`, `length` of glyf starts FF FF.
int IsCompositeGlyph(const TrueTypeView& tt, ULONG offset, ULONG length);
// 1 with the parts (none for a simple glyph), 0 when the glyph's structure is refused.
int CollectCompositeParts(const TrueTypeView& tt, HGLYPH glyph, CompositeParts* parts);

// The TrueType table checksum: the sum of the big-endian words, the last zero-padded.
DWORD TableChecksum(const BYTE* table, ULONG length);
