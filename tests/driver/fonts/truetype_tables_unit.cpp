// The TrueType reader of the outline download over files the tests write: the table
// index and every check of the file, collections, the character map both ways, glyph
// locations and composites, the GT segment and the header fields.
#include <support/truetype_writer.h>

#include <driver/fonts/truetype_headers.h>
#include <driver/fonts/truetype_tables.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zbtest;

// The pointer is good for as long as the string is neither changed nor destroyed.
const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

// A checked view over a whole file (index offsets are the file's own).
struct Checked {
  // view.index points at this array, so a copied Checked would still refer to the original's
  // index.
  TrueTypeIndexEntry index[kTtIndexEntries] = {};
  int ok = 0;
  TrueTypeView view;
  // Keeps the result in place of asserting it, so that tests can also build one over a file that
  // must be refused. The view means something only when ok is 1, and the file has to outlive it.
  explicit Checked(const std::string& file, ULONG fontOffset = 0) {
    ok = FillTrueTypeTableIndex(index, Bytes(file), ULONG(file.size()), fontOffset, 0);
    view.index = index;
    view.base = Bytes(file);
    // glyf has a pointer of its own beside base, because in a double-byte data copy the glyph
    // outlines are not stored with the other tables.
    view.glyf = Bytes(file) + index[kTtGlyf].offset;
    view.glyfSize = index[kTtGlyf].length;
  }
};

TEST(TrueTypeIndex, ListsTheTablesAtTheirPlacesAndAShortPcltAsNone) {
  std::string file = TrueTypeFile({});
  Checked tt(file);
  ASSERT_EQ(tt.ok, 1);
  auto tables = TrueTypeTables(file);
  EXPECT_EQ(tt.index[kTtDirectory].offset, 0u);
  // A TrueType directory is a 12-byte head and one 16-byte record per table.
  EXPECT_EQ(tt.index[kTtDirectory].length, 12u + 16u * tables.size());
  for (auto [entry, tag] : {std::pair{kTtHead, "head"}, {kTtGlyf, "glyf"}, {kTtCmap, "cmap"}, {kTtCvt, "cvt "}}) {
    EXPECT_EQ(tt.index[entry].offset, tables.at(tag).offset) << tag;
    EXPECT_EQ(tt.index[entry].length, tables.at(tag).length) << tag;
  }
  EXPECT_EQ(tt.index[kTtPclt].length, 0u);
  EXPECT_EQ(tt.view.NumGlyphs(), 29);

  TrueTypeDesign withPclt;
  withPclt.pclt = true;
  std::string pclt = TrueTypeFile(withPclt);
  EXPECT_NE(Checked(pclt).index[kTtPclt].length, 0u);
  // Word 3 of a directory record is the length, and word 2 is the offset. PCLT is 54 bytes long,
  // so 53 is one short. As the table is optional, the file stays usable and the entry is emptied.
  PokeDirectory(pclt, "PCLT", 3, 53);
  Checked shortPclt(pclt);
  EXPECT_EQ(shortPclt.ok, 1);
  EXPECT_EQ(shortPclt.index[kTtPclt].length, 0u);

  // The index of a copy counts from the copy's start.
  TrueTypeIndexEntry shifted[kTtIndexEntries];
  // The last argument is added to the offsets, the directory's included. This is the form the data
  // copy uses, where the index stands in front of the file.
  ASSERT_EQ(FillTrueTypeTableIndex(shifted, Bytes(file), ULONG(file.size()), 0, kTrueTypeIndexSize), 1);
  EXPECT_EQ(shifted[kTtHead].offset, tables.at("head").offset + kTrueTypeIndexSize);
  EXPECT_EQ(shifted[kTtDirectory].offset, kTrueTypeIndexSize);
}

// Each broken file is refused, without a read outside it (the sanitizer run checks that).
TEST(TrueTypeIndex, RefusesBrokenFiles) {
  // Each case names one break and the edit that makes it, applied to a file that would otherwise
  // pass.
  struct Case {
    const char* name;
    std::function<void(std::string&)> brk;
  };
  // Most sizes sit one step below what the check needs: head 53 of 54 bytes, maxp 5 of 6, hmtx 28
  // of 29 four-byte metrics. With numGlyphs 30, loca would need 31 entries. A head length of
  // 0xFFFFFFF0 plus its offset wraps in 32 bits to a small number, so a plain 32-bit sum would let
  // it through. The cmap subtable starts at byte 12, after the 4-byte head and one 8-byte record.
  const Case cases[] = {
      {"no tables", [](std::string& f) { Poke16(f, 4, 0); }},
      {"directory past the end", [](std::string& f) { Poke16(f, 4, 4000); }},
      {"head past the end", [](std::string& f) { PokeDirectory(f, "head", 2, uint32_t(f.size())); }},
      {"head length wraps", [](std::string& f) { PokeDirectory(f, "head", 3, 0xFFFFFFF0); }},
      {"head short", [](std::string& f) { PokeDirectory(f, "head", 3, 53); }},
      {"hhea short", [](std::string& f) { PokeDirectory(f, "hhea", 3, 35); }},
      {"maxp short", [](std::string& f) { PokeDirectory(f, "maxp", 3, 5); }},
      {"OS/2 short", [](std::string& f) { PokeDirectory(f, "OS/2", 3, 77); }},
      {"post short", [](std::string& f) { PokeDirectory(f, "post", 3, 31); }},
      {"no glyf", [](std::string& f) { f.replace(f.find("glyf"), 4, "glyx"); }},
      {"no cmap", [](std::string& f) { f.replace(f.find("cmap"), 4, "cmaq"); }},
      {"fpgm outside", [](std::string& f) { PokeDirectory(f, "fpgm", 2, 0xFFFFFFFF); }},
      {"hmtx below numberOfHMetrics", [](std::string& f) { PokeDirectory(f, "hmtx", 3, 4 * 28); }},
      {"numberOfHMetrics 0", [](std::string& f) { PokeTable16(f, "hhea", 34, 0); }},
      {"numberOfHMetrics past numGlyphs", [](std::string& f) { PokeTable16(f, "hhea", 34, 30); }},
      {"numGlyphs 0", [](std::string& f) { PokeTable16(f, "maxp", 4, 0); }},
      {"loca short of numGlyphs + 1", [](std::string& f) { PokeTable16(f, "maxp", 4, 30); }},
      {"loca format 2", [](std::string& f) { PokeTable16(f, "head", 50, 2); }},
      {"cmap records past the table", [](std::string& f) { PokeTable16(f, "cmap", 2, 900); }},
      {"cmap subtable past the table", [](std::string& f) { PokeTable32(f, "cmap", 8, 0x7FFFFFF0); }},
      {"cmap without a Windows subtable", [](std::string& f) { PokeTable16(f, "cmap", 4, 1); }},
      {"cmap Windows encoding 10", [](std::string& f) { PokeTable16(f, "cmap", 6, 10); }},
      {"format 4 segments past the subtable", [](std::string& f) { PokeTable16(f, "cmap", 12 + 6, 2000); }},
      {"format 4 odd segment count", [](std::string& f) { PokeTable16(f, "cmap", 12 + 6, 5); }},
  };
  for (const Case& c : cases) {
    // A new file for each case, so that one break cannot hide behind another.
    std::string file = TrueTypeFile({});
    c.brk(file);
    EXPECT_EQ(Checked(file).ok, 0) << c.name;
  }
  TrueTypeDesign format0;
  format0.cmapFormat = 0;
  std::string file = TrueTypeFile(format0);
  EXPECT_EQ(Checked(file).ok, 1);
  // Format 0 takes 6 + 256 = 262 bytes. The subtable's own length is set to 261 here, and the
  // directory's length for cmap is cut to match below, so neither of them vouches for the missing
  // byte.
  PokeTable16(file, "cmap", 12 + 2, 261);
  std::string cut = file;
  PokeDirectory(cut, "cmap", 3, 12 + 261);
  EXPECT_EQ(Checked(cut).ok, 0) << "format 0 shorter than 262 bytes";
  // 11 bytes cannot hold the 12-byte offset table. The null index shows that the refusal comes
  // before anything is written to it.
  EXPECT_EQ(FillTrueTypeTableIndex(nullptr, Bytes(file), 11, 0, 0), 0);
}

TEST(TrueTypeCollections, PickTheFaceByFamilyAndRefuseBrokenHeaders) {
  TrueTypeDesign one, two;
  one.family = "Fixture One";
  two.family = "Fixture Two";
  std::string ttc = TrueTypeCollection({TrueTypeFile(one), TrueTypeFile(two)});
  // The result is the offset of the face's own table directory, or -1 when no face matches or the
  // collection is broken.
  int64_t second = FindCollectionFont(Bytes(ttc), ULONG(ttc.size()), u"Fixture Two");
  ASSERT_GT(second, 0);
  EXPECT_EQ(uint32_t(second), Peek32(ttc, 16));
  EXPECT_EQ(FindCollectionFont(Bytes(ttc), ULONG(ttc.size()), u"Fixture One"), int64_t(Peek32(ttc, 12)));
  // The whole name has to match: a prefix fails, and so does a name of equal length that differs
  // in its last letter.
  EXPECT_EQ(FindCollectionFont(Bytes(ttc), ULONG(ttc.size()), u"Fixture"), -1);
  EXPECT_EQ(FindCollectionFont(Bytes(ttc), ULONG(ttc.size()), u"Fixture Twp"), -1);
  // The face's index comes from its own offset table.
  Checked tt(ttc, ULONG(second));
  ASSERT_EQ(tt.ok, 1);
  EXPECT_EQ(tt.index[kTtHead].offset, TrueTypeTables(ttc, uint32_t(second)).at("head").offset);
  std::string single = TrueTypeFile(one);
  // A file that is not a collection gives 0 without a look at the name. FontNameMatches is the
  // separate check of the name.
  EXPECT_EQ(FindCollectionFont(Bytes(single), ULONG(single.size()), u"Anything"), 0);
  EXPECT_EQ(FontNameMatches(Bytes(single), ULONG(single.size()), 0, u"Fixture One"), 1);
  EXPECT_EQ(FontNameMatches(Bytes(single), ULONG(single.size()), 0, u"Fixture Two"), 0);

  std::string many = ttc;
  // Four bytes for each of 0x40000000 fonts make exactly 2^32, which is 0 in 32 bits, so the count
  // has to be checked without that overflow.
  Poke32(many, 8, 0x40000000);
  EXPECT_EQ(FindCollectionFont(Bytes(many), ULONG(many.size()), u"Fixture Two"), -1);
  std::string outside = ttc;
  // Only 4 bytes remain at this offset, too few for the 12-byte head of a table directory.
  Poke32(outside, 16, uint32_t(ttc.size()) - 4);
  EXPECT_EQ(FindCollectionFont(Bytes(outside), ULONG(outside.size()), u"Fixture Two"), -1);
  std::string badName = ttc;
  // Directory edits inside a collection need the font's own offset. This one breaks the second
  // face's name table by a length far past the end of the file.
  PokeDirectory(badName, "name", 3, 0xFFFFFF00, uint32_t(second));
  EXPECT_EQ(FindCollectionFont(Bytes(badName), ULONG(badName.size()), u"Fixture Two"), -1);
}

TEST(TrueTypeCmap, MapsCharactersBothWays) {
  // Both subtable formats carry the same letters, so the same expectations hold for each.
  for (int format : {4, 0}) {
    TrueTypeDesign d;
    d.cmapFormat = format;
    std::string file = TrueTypeFile(d);
    Checked tt(file);
    ASSERT_EQ(tt.ok, 1);
    HGLYPH g = 0;
    EXPECT_EQ(CmapGlyphIndex(tt.view, u'A', &g), 1) << format;
    EXPECT_EQ(g, 3u);
    EXPECT_EQ(CmapGlyphIndex(tt.view, u'Z', &g), 1);
    EXPECT_EQ(g, 28u);
    EXPECT_EQ(CmapGlyphIndex(tt.view, u'a', &g), 0) << "unmapped: glyph 0 is a failure";
    EXPECT_EQ(CmapGlyphIndex(tt.view, u'\u4E00', &g), 0);
    HGLYPH glyphs[] = {2, 3, 28};
    WCHAR codes[3] = {};
    EXPECT_EQ(CharCodesFromCmap(tt.view, 3, glyphs, codes), 1);
    EXPECT_EQ(std::u16string(codes, 3), u" AZ");
    // One glyph without a character fails the whole call, although glyph 3 alone would map to 'A'.
    HGLYPH missing[] = {3, 1};
    EXPECT_EQ(CharCodesFromCmap(tt.view, 2, missing, codes), 0);
    // No glyphs at all count as success, and the null arrays are not touched.
    EXPECT_EQ(CharCodesFromCmap(tt.view, 0, nullptr, nullptr), 1);
  }
  // A symbol font's map starts at 0xF020: 'A' is the glyph of 0xF041.
  TrueTypeDesign symbol;
  symbol.cmapEncoding = 0;
  std::string file = TrueTypeFile(symbol);
  Checked tt(file);
  ASSERT_EQ(tt.ok, 1);
  HGLYPH g = 0;
  // The lookup of 0x41 succeeds because symbol characters are tried at 0xF000 + code, here 0xF041.
  EXPECT_EQ(CmapGlyphIndex(tt.view, 0x41, &g), 1);
  EXPECT_EQ(g, 3u);
  // A map that names a glyph past numGlyphs fails.
  TrueTypeDesign past;
  // The file itself is accepted, as the index check does not go through the map's entries. The
  // glyph number is checked at each lookup, so 'A' still works while 'B' fails.
  past.cmap = {{u'A', 3}, {u'B', 400}};
  past.glyphs.assign(5, TtGlyphDesign{32});
  std::string pastFile = TrueTypeFile(past);
  Checked pastView(pastFile);
  ASSERT_EQ(pastView.ok, 1);
  EXPECT_EQ(CmapGlyphIndex(pastView.view, u'A', &g), 1);
  EXPECT_EQ(CmapGlyphIndex(pastView.view, u'B', &g), 0);
}

TEST(TrueTypeGlyphs, LocaAndMetricsAreCheckedPerGlyph) {
  for (bool longLoca : {false, true}) {
    TrueTypeDesign d;
    d.longLoca = longLoca;
    // Full metric records exist for glyphs 0 to 9 only, and later glyphs have just a left side
    // bearing.
    d.numberOfHMetrics = 10;
    std::string file = TrueTypeFile(d);
    Checked tt(file);
    ASSERT_EQ(tt.ok, 1);
    ULONG offset = 0;
    // The result is the glyph's length, with 0 for an empty glyph and -1 for one that cannot be
    // read, so callers have to tell 0 from failure.
    EXPECT_EQ(GetGlyphData(tt.view, 3, &offset), int64_t(GlyphBytes(file, 3).size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tt.view.glyf) + offset, GlyphBytes(file, 3).size()),
              GlyphBytes(file, 3));
    EXPECT_EQ(GetGlyphData(tt.view, 1, &offset), 0) << "empty glyph";
    EXPECT_EQ(GetGlyphData(tt.view, 29, &offset), -1) << "past numGlyphs";
    WORD advance = 0;
    SHORT lsb = 0;
    EXPECT_EQ(GlyphMetrics(tt.view, 4, &advance, &lsb), 1);
    EXPECT_EQ(advance, 1110);
    EXPECT_EQ(GlyphMetrics(tt.view, 20, &advance, &lsb), 1);
    // Advances are 1070 + 10 * glyph. Glyph 20 takes that of glyph 9, 1160, but its own bearing,
    // which stands at byte 10 * 4 + (20 - 10) * 2 = 60 of hmtx.
    EXPECT_EQ(advance, 1160) << "past numberOfHMetrics: the last advance";
    EXPECT_EQ(lsb, 90);
  }
  std::string file = TrueTypeFile({});
  uint32_t loca = TrueTypeTables(file).at("loca").offset;
  std::string falling = file;
  // Short loca entries are words holding half the offset. Glyph 4 now starts 2 bytes after the
  // point where it ends, so its length would be negative.
  Poke16(falling, loca + 2 * 4, Peek16(file, loca + 2 * 5) + 1);
  Checked tt(falling);
  ULONG offset = 0;
  EXPECT_EQ(GetGlyphData(tt.view, 4, &offset), -1) << "offsets falling";
  std::string beyond = file;
  // Entry 29 is the end of the last glyph, number 28. 0xFFFF stands for byte 131,070, past the
  // glyf table.
  Poke16(beyond, loca + 2 * 29, 0xFFFF);
  Checked far(beyond);
  EXPECT_EQ(GetGlyphData(far.view, 28, &offset), -1) << "past glyf";
}

TEST(TrueTypeComposites, WalkInsideTheGlyphWithBoundedDepthAndNoCycles) {
  // The first number of a glyph is its outline size and the list holds its parts. Glyph numbers
  // are positions in the vector, and the tests start their walk at glyph 1.
  auto design = [](std::vector<TtGlyphDesign> glyphs) {
    TrueTypeDesign d;
    d.glyphs = std::move(glyphs);
    d.cmap = {{u'A', 1}};
    return d;
  };
  // Glyph 1 uses 2, 3 and 2 again, and glyph 3 uses 4. The flags 0x0008, 0x0040 and 0x0080 add 2,
  // 4 and 8 bytes of scaling to a record, so the walk has to step over them to find the next one.
  std::string ok = TrueTypeFile(design({{32}, {0, {{2}, {3, 0x0008}, {2, 0x0040}}}, {40}, {0, {{4, 0x0080}}}, {48}}));
  Checked tt(ok);
  ASSERT_EQ(tt.ok, 1);
  CompositeParts parts;
  ASSERT_EQ(CollectCompositeParts(tt.view, 1, &parts), 1);
  // Glyph 2 is listed once though it is used twice, and glyph 4 is found through glyph 3.
  ASSERT_EQ(parts.count, 3);
  EXPECT_EQ(parts.glyph[0], 2u);
  EXPECT_EQ(parts.glyph[1], 3u);
  EXPECT_TRUE(parts.composite[1]);
  EXPECT_EQ(parts.glyph[2], 4u);
  EXPECT_EQ(parts.length[2], 48u);
  // A simple glyph is a success with no parts, and the count left by the previous call is reset.
  ASSERT_EQ(CollectCompositeParts(tt.view, 2, &parts), 1);
  EXPECT_EQ(parts.count, 0);

  struct Case {
    const char* name;
    std::vector<TtGlyphDesign> glyphs;
  };
  std::vector<TtGlyphDesign> deep{{32}};
  // Glyphs 1 to 10 each name the next one, and glyph 11 is simple. The chain has no cycle, so
  // depth alone must stop it.
  for (int i = 1; i <= 10; ++i) deep.push_back({0, {{WORD(i + 1)}}});
  deep.push_back({32});
  const Case refused[] = {
      {"part past numGlyphs", {{32}, {0, {{9}}}}},
      {"contains itself", {{32}, {0, {{1}}}}},
      {"a cycle of two", {{32}, {0, {{2}}}, {0, {{1}}}}},
      {"deeper than the bound", deep},
  };
  for (const Case& c : refused) {
    std::string file = TrueTypeFile(design(c.glyphs));
    Checked view(file);
    // The index check accepts these files, since composites are examined only when a glyph is
    // walked.
    ASSERT_EQ(view.ok, 1) << c.name;
    EXPECT_EQ(CollectCompositeParts(view.view, 1, &parts), 0) << c.name;
  }
  // A record cut short by the glyph's end.
  std::string cut = TrueTypeFile(design({{32}, {0, {{2}, {2}}}, {32}}));
  uint32_t loca = TrueTypeTables(cut).at("loca").offset;
  // Entries are halves, so + 8 leaves 16 bytes: the 10-byte glyph head and 6 of the first 8-byte
  // record.
  Poke16(cut, loca + 4, Peek16(cut, loca + 2) + 8);  // glyph 1 keeps 16 bytes of its 26
  Checked view(cut);
  ASSERT_EQ(view.ok, 1);
  EXPECT_EQ(CollectCompositeParts(view.view, 1, &parts), 0);
}

TEST(TrueTypeSegments, TheGtDirectoryListsTheTablesThePaddedOffsetsAndGdir) {
  std::string file = TrueTypeFile({});
  Checked tt(file);
  ASSERT_EQ(tt.ok, 1);
  GtSegment gt;
  BuildGtSegment(tt.view, false, &gt);
  // Seven tables from the file and the added gdir.
  ASSERT_EQ(gt.count, 8);
  EXPECT_EQ(gt.directoryLength, 12u + 8 * 16);
  auto tables = TrueTypeTables(file);
  uint64_t padded = 0;
  // Each table is padded to a multiple of 4 in the segment, so the 6-byte fpgm takes 8.
  for (const char* tag : {"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"}) padded += (tables.at(tag).length + 3) & ~3u;
  EXPECT_EQ(gt.size, 140 + padded);
  EXPECT_EQ(GtSegmentSize(tt.view, false), gt.size);
  std::string dir(reinterpret_cast<const char*>(gt.directory), gt.directoryLength);
  EXPECT_EQ(Peek16(dir, 4), 8);
  // These are the directory's search fields for 8 records: 16 * 8 = 128, the power 3 of 2, and
  // nothing left over.
  EXPECT_EQ(Peek16(dir, 6), 128);
  EXPECT_EQ(Peek16(dir, 8), 3);
  EXPECT_EQ(Peek16(dir, 10), 0);
  EXPECT_EQ(dir.substr(12, 4), "cvt ");
  // Record n starts at 12 + 16 * n, with the checksum at + 4 and the offset at + 8. Data begins
  // after the 140-byte directory: cvt at 140, fpgm at 144, head at 144 + 8 = 152.
  EXPECT_EQ(Peek32(dir, 12 + 8), 140u);
  EXPECT_EQ(Peek32(dir, 12 + 16 + 8), 144u) << "after the 4-byte cvt";
  EXPECT_EQ(Peek32(dir, 12 + 48 + 8), 152u) << "head after the 6-byte fpgm, padded";
  EXPECT_EQ(dir.substr(12 + 32, 4), "gdir");
  // gdir has no data, so its checksum, offset and length are all 0. The OR tests the three at
  // once.
  EXPECT_EQ(Peek32(dir, 12 + 32 + 4) | Peek32(dir, 12 + 32 + 8) | Peek32(dir, 12 + 32 + 12), 0u);
  EXPECT_EQ(Peek32(dir, 12 + 16 + 4), 0xB001'21B0u + 0x0121'0000u) << "fpgm checksum, last word padded";

  TrueTypeDesign bare;
  bare.cvt = bare.fpgm = bare.prep = "";
  std::string bareFile = TrueTypeFile(bare);
  Checked b(bareFile);
  // The same gt is used again, so the call has to replace the eight entries of the first build.
  BuildGtSegment(b.view, true, &gt);
  ASSERT_EQ(gt.count, 3) << "PCL XL double-byte: gdir, head, maxp";
  // The search range uses the largest power of two not above the count: for 3 records that is 2,
  // and 2 * 16 = 32.
  EXPECT_EQ(Peek16(std::string(reinterpret_cast<const char*>(gt.directory), 12), 6), 32);
}

}  // namespace
