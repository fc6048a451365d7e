// The wire forms of TrueType soft fonts, read back by the tests' soft-font reader: the
// 72-byte header's fields with and without PCLT, formats 15 and 16 with their segments
// and checksum, the PCL XL header in both block schemes, and characters in pieces.
#include "driver/bare_pdev.h"

#include <support/job_decoder.h>
#include <support/soft_font_reader.h>
#include <support/truetype_writer.h>

#include <driver/alloc.h>
#include <driver/fonts/truetype_download.h>
#include <driver/fonts/truetype_headers.h>
#include <driver/fonts/truetype_tables.h>
#include <driver/output/spool.h>

#include <standin/engine.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zbtest;

// Keeps one font file in memory beside the engine font realized from it, so that a writer can be
// given both and its output compared with the file's own tables. Load has to run before view_ or
// TableBytes is used. A test then writes to pdev_, and Read, or a FlushSpool of its own, turns the
// output back into soft fonts.
class TrueTypeWireTest : public BarePdevTest {
 protected:
  // The file, installed as "<family>", realized, and its checked view.
  void Load(const TrueTypeDesign& design) {
    // view_ and index_ describe this string's bytes, so file_ must not change or move until the
    // next Load replaces all three.
    file_ = TrueTypeFile(design);
    InstallTrueTypeFace({design.family}, "FIXTURE.TTF", file_);
    font_ = standin::engine::RealizeFont(Utf16(design.family), XFORML{0.02f, 0, 0, 0.02f, 0, 0});
    ASSERT_NE(font_, nullptr);
    // The two zeros are the place of the font in the file and the base added to the index offsets.
    // With base 0 the offsets count from the file's first byte, which is what Bytes() + offset on
    // the next line relies on.
    ASSERT_EQ(FillTrueTypeTableIndex(index_, Bytes(), ULONG(file_.size()), 0, 0), 1);
    view_ = TrueTypeView{index_, Bytes(), Bytes() + index_[kTtGlyf].offset, index_[kTtGlyf].length};
  }
  void TearDown() override {
    // font_ is null when a test never called Load or has already deleted the font itself. The font
    // goes before the base class takes its own state down.
    if (font_) standin::engine::DeleteFont(font_);
    BarePdevTest::TearDown();
  }
  // Widens char by char without decoding, which is right for ASCII names only.
  static std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(file_.data()); }
  // The spool is flushed first, because output still held in it would be missing from Written().
  SoftFontReading Read() {
    FlushSpool(pdev_.get());
    return ReadTrueTypeSoftFonts(DecodeJob(Written()));
  }
  // Gives the bytes the file holds for a tag, as the expected value for a table read back. at()
  // throws for a tag the file lacks.
  std::string TableBytes(const char* tag) const {
    auto t = TrueTypeTables(file_).at(tag);
    return file_.substr(t.offset, t.length);
  }

  std::string file_;
  FONTOBJ* font_ = nullptr;
  TrueTypeIndexEntry index_[kTtIndexEntries] = {};
  TrueTypeView view_;
};

uint16_t W(const std::string& h, int at) { return Peek16(h, uint32_t(at)); }

// The same design is built twice, with and without a PCLT table, to show which header fields take
// their values from that table and what stands in for them when it is absent.
TEST_F(TrueTypeWireTest, HeaderFieldsWithAndWithoutPclt) {
  for (bool pclt : {false, true}) {
    TrueTypeDesign d;
    d.family = "Fixture Sans";
    d.pclt = pclt;
    Load(d);
    BYTE header[72], cc[8];
    GtSegment gt;
    // The GT directory is 12 + 16 * count bytes, so the expected size is the whole GT segment plus
    // 108. With 8 entries that is 120 + 128 + gt.size - 140.
    uint64_t size = FillPclTrueTypeHeader(header, cc, &gt, view_, font_, false, 16385);
    std::string h(reinterpret_cast<char*>(header), 72);
    EXPECT_EQ(size, 120 + 16u * gt.count + (gt.size - gt.directoryLength));
    struct Field {
      int at, width;
      long without, with;
    };
    // Columns are offset, width in bytes, value without PCLT and value with it. Two-byte fields
    // are read unsigned, so a negative value is listed in two's complement: 0xFE5C is -420 and
    // 0xFE67 is -409.
    const Field fields[] = {
        {0, 2, 72, 72},      {2, 1, 15, 15},        {3, 1, 11, 11},        {4, 1, 3, 0x02},
        {8, 2, 1900, 1900},  {10, 2, 2300, 2300},   {13, 1, 1, 1},         {14, 2, 56, 56},
        {16, 2, 569, 569},   {20, 2, 0x0400, 1100}, {22, 1, 0, 0xFE},      {23, 1, 224, 0x01},
        {24, 1, 1, 3},       {25, 1, 254, 0x16},    {26, 1, 0, 0x15},      {27, 1, 64, 0x41},
        {28, 1, 2, 2},       {32, 2, 2048 + 1900, 2048 + 1900},            {34, 2, 1000, 1000},
        {36, 2, 0, 0},       {38, 2, 29, 29},       {42, 2, 0xFE5C, 1400}, {64, 2, 2048, 2048},
        {66, 2, 0xFE67, 0xFE67},                    {68, 2, 102, 102},     {70, 1, 1, 1},
        {71, 1, 0, 0},
    };
    for (const Field& f : fields) {
      // The cast to uint8_t matters where char is signed: byte 22 with PCLT would otherwise read
      // as -2 and not as 0xFE.
      long got = f.width == 2 ? W(h, f.at) : uint8_t(h[size_t(f.at)]);
      EXPECT_EQ(got, pclt ? f.with : f.without) << "byte " << f.at << (pclt ? " with" : " without") << " PCLT";
    }
    EXPECT_EQ(Peek32(h, 44), pclt ? 0x12345678u : 0u);
    // The name field is 16 bytes wide and filled with spaces: 12 letters of name, then 4 blanks.
    EXPECT_EQ(h.substr(48, 16), "Fixture Sans    ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cc), 8), std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 8));
    // The next pass calls Load again, which overwrites font_, so this font has to be released
    // here. Clearing the pointer afterwards keeps TearDown from deleting the last one twice.
    standin::engine::DeleteFont(font_);
    font_ = nullptr;
  }
}

TEST_F(TrueTypeWireTest, StrokeAndSerifFromOs2) {
  // 78 bytes is the shortest OS/2 table the file check accepts, so the function gets a buffer as
  // long as it may count on.
  BYTE os2[78] = {};
  struct Case {
    WORD weightClass;
    BYTE panoseWeight, panoseSerif;
    int stroke, serif;
  };
  // In the four rows with Panose weight 0 the stroke follows the weight class: 1 gives -7, 5 gives
  // 0, 9 gives 7. In the other four it follows the Panose weight: 2 gives -6, 8 gives 3, 11 gives
  // 7, whether the class is 0, 400 or 700. Serif styles 11 and 13 give 64, and the other six give
  // 128 plus a small number.
  const Case cases[] = {{1, 0, 2, -7, 7 + 128},  {3, 0, 3, -3, 6 + 128},  {5, 0, 11, 0, 64},     {9, 0, 13, 7, 64},
                        {400, 2, 7, -6, 2 + 128}, {400, 11, 14, 7, 8 + 128}, {0, 5, 1, 0, 128}, {700, 8, 12, 3, 1 + 128}};
  for (const Case& c : cases) {
    // TrueType stores words high byte first, so 400 goes in as 0x01, 0x90. The ten Panose bytes
    // start at offset 32, which puts the serif style at 33 and the weight at 34.
    os2[4] = BYTE(c.weightClass >> 8), os2[5] = BYTE(c.weightClass);
    os2[34] = c.panoseWeight, os2[33] = c.panoseSerif;
    BYTE stroke = 0, serif = 0;
    StrokeAndSerifFromOs2(os2, &stroke, &serif);
    // The stroke travels as an unsigned byte but is a signed number: -7 arrives as 0xF9 and needs
    // the int8_t cast to compare equal.
    EXPECT_EQ(int(int8_t(stroke)), c.stroke) << c.weightClass << "/" << int(c.panoseWeight);
    EXPECT_EQ(int(serif), c.serif) << int(c.panoseSerif);
  }
}

// Formats 15 and 16 read back whole: size, segments, GT tables equal to the file's,
// and the checksum over bytes 64 to the end.
TEST_F(TrueTypeWireTest, HeadersReadBackWithTheirSegmentsAndChecksum) {
  TrueTypeDesign d;
  d.fpgm = std::string(40000, '\x21');  // past one piece in either scheme
  Load(d);
  for (bool format16 : {false, true}) {
    BYTE header[72], cc[8];
    GtSegment gt;
    // The id given here is 16390 in both passes, while the format 15 header goes out under 16389.
    // That does no harm to the comparison below, because bytes 25 and 26 carry the id in format 16
    // alone.
    uint64_t size = FillPclTrueTypeHeader(header, cc, &gt, view_, font_, format16, 16390);
    if (format16) {
      WriteTrueTypeHeader16(pdev_.get(), header, cc, view_, gt, 16390, ULONG(size));
    } else {
      WriteTrueTypeHeader15(pdev_.get(), header, cc, view_, gt, 16389, ULONG(size));
    }
  }
  SoftFontReading r = Read();
  // The message is evaluated only when the assertion fails, so errors[0] is not touched while the
  // list is empty.
  ASSERT_TRUE(r.errors.empty()) << r.errors[0];
  ASSERT_EQ(r.fonts.size(), 2u);
  for (const TrueTypeSoftFont& f : r.fonts) {
    bool wide = f.format == 16;
    EXPECT_EQ(f.id, wide ? "16390" : "16389");
    EXPECT_EQ(f.declaredSize, f.actualSize) << "\\e)s#W counts the bytes that follow";
    EXPECT_TRUE(f.checksumOk);
    // Format 16 has one segment more, placed second, so PA moves from index 1 to index 2.
    ASSERT_EQ(f.segments.size(), wide ? 4u : 3u);
    EXPECT_EQ(f.segments[0].first, "CC");
    EXPECT_EQ(f.segments[wide ? 2 : 1].first, "PA");
    // PA holds the ten Panose bytes, copied from offset 32 of the OS/2 table.
    EXPECT_EQ(f.segments[wide ? 2 : 1].second, TableBytes("OS/2").substr(32, 10));
    if (wide) {
      // The length 8 is given because the text contains zero bytes, at which a plain C string
      // would end.
      EXPECT_EQ(f.segments[1].second, std::string("\0\0\0\x02\xFF\xFF\0\0", 8));
    }
    // The order is that of the tags. gdir is an entry the writer adds, with no table behind it in
    // the file, so the byte comparison that follows leaves it out.
    EXPECT_EQ(f.tableOrder, (std::vector<std::string>{"cvt ", "fpgm", "gdir", "head", "hhea", "hmtx", "maxp", "prep"}));
    for (const char* tag : {"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"}) EXPECT_EQ(f.tables.at(tag), TableBytes(tag)) << tag;
    // The id stands low byte first here: 16390 is 0x4006, sent as 0x06 and then 0x40.
    EXPECT_EQ(uint8_t(f.header[25]) | uint8_t(f.header[26]) << 8, wide ? 16390 : 254);
  }
}

// Both schemes go into one spool under different ids, so the test can compare how the same font is
// cut up as well as what is read back.
TEST_F(TrueTypeWireTest, XlHeadersInOneBlockOrInBlocksPerTable) {
  TrueTypeDesign d;
  d.fpgm = std::string(40000, '\x21');
  Load(d);
  for (bool dbcs : {false, true}) {
    BYTE header[8];
    GtSegment gt;
    // The dbcs flag also decides which tables gt lists, so the sender has to match the flag the
    // segment was built with. The double-byte set leaves out hhea and hmtx.
    uint64_t size = BuildXlTrueTypeHeader(header, &gt, view_, dbcs);
    EXPECT_EQ(size, 32 + 16u * gt.count + (gt.size - gt.directoryLength));
    if (dbcs) {
      SendXlDbcsTrueTypeHeader(pdev_.get(), header, view_, gt, 16386);
    } else {
      SendXlTrueTypeHeader(pdev_.get(), header, view_, gt, 16385, ULONG(size));
    }
  }
  FlushSpool(pdev_.get());
  // The senders write bare operators. The decoder needs the PJL line and the PCL XL stream header
  // in front to take what follows as PCL XL.
  std::string stream = "\x1B%-12345X@PJL ENTER LANGUAGE = PCLXL\r\n) HP-PCL XL;2;0\r\n";
  std::vector<BYTE> bytes(stream.begin(), stream.end()), written = Written();
  bytes.insert(bytes.end(), written.begin(), written.end());
  DecodedJob job = DecodeJob(bytes);
  ASSERT_TRUE(job.errors.empty()) << job.errors[0];
  std::vector<size_t> blocks;
  for (const XlOperation& op : job.XlOperations())
    if (op.op == 0x50) blocks.push_back(op.data.size());
  // One block, then: header, GT head, directory, cvt, fpgm in two pieces, head, maxp, prep, null.
  ASSERT_EQ(blocks.size(), 1u + 10u);
  // blocks[0] is the single-block font and blocks[1] to blocks[4] are the header, GT head,
  // directory and cvt, so fpgm starts at index 5. Its 40,000 bytes are cut at 32,768, which leaves
  // 7,232 for the second piece.
  EXPECT_EQ(blocks[5], 32768u);
  EXPECT_EQ(blocks[6], 40000u - 32768u);
  SoftFontReading r = ReadTrueTypeSoftFonts(job);
  ASSERT_TRUE(r.errors.empty()) << r.errors[0];
  ASSERT_EQ(r.fonts.size(), 2u);
  for (const TrueTypeSoftFont& f : r.fonts) {
    EXPECT_TRUE(f.xl);
    EXPECT_TRUE(f.checksumOk);
    // The last two bytes are the glyph count, high byte first: 0x001D is the design's 29 glyphs.
    // Both schemes send the same eight bytes.
    EXPECT_EQ(f.header, std::string("\0\0\x02\x75\x01\0\0\x1D", 8));
    EXPECT_EQ(f.tables.count("hhea"), f.id == "16385" ? 1u : 0u);
    EXPECT_EQ(f.tables.at("fpgm"), TableBytes("fpgm"));
  }
}

// A 40,000-byte glyph: "\e(s32765W" with 32,757 glyph bytes, then "\e(s7247W" with the
// continuation head, the other 7,243 bytes and the trailer.
TEST_F(TrueTypeWireTest, AGlyphOf40000BytesGoesInTwoPieces) {
  std::string data(40000, '\0');
  // The pattern takes 256 bytes to repeat, so bytes lost, doubled or shifted where the pieces join
  // show up in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  SendTrueTypeChar(pdev_.get(), 300, 44, reinterpret_cast<const BYTE*>(data.data()), ULONG(data.size()));
  // A second, short character under the highest code: 0xFFFF has to come out as 65535 and not as
  // -1. Its 20 bytes are the 8-byte head, 10 glyph bytes and the 2-byte trailer.
  SendTrueTypeChar(pdev_.get(), 0xFFFF, 45, reinterpret_cast<const BYTE*>(data.data()), 10);
  FlushSpool(pdev_.get());
  DecodedJob job = DecodeJob(Written());
  std::vector<std::string> texts;
  for (const PclCommand& c : job.PclCommands()) texts.push_back(c.Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"*c300E", "(s32765W", "(s7247W", "*c65535E", "(s20W"}));
  SoftFontReading r = ReadTrueTypeSoftFonts(job);
  ASSERT_EQ(r.errors.size(), 2u) << "no header: both characters are reported";
  auto pieces = job.PclCommands();
  EXPECT_EQ(pieces[1].data.size(), 32765u);
  EXPECT_EQ(std::string(pieces[2].data.begin(), pieces[2].data.begin() + 2), std::string("\x0F\x01", 2));
  // The glyph is put together again without its wrapping: 8 bytes come off the front of the first
  // piece, 2 off the front of the second and 2 off its end. That gives 32,757 + 7,243 = 40,000.
  std::string all(pieces[1].data.begin() + 8, pieces[1].data.end());
  all.append(pieces[2].data.begin() + 2, pieces[2].data.end() - 2);
  EXPECT_EQ(all, data);
  // The checksum covers the first piece from byte 4 on and the glyph bytes, but not the two-byte
  // head of the continuation. The trailer is a zero and then the byte that brings the sum to 0
  // modulo 256. The glyph bytes of this pattern add up to 32 modulo 256.
  uint8_t sum = 0;
  for (size_t i = 4; i < 8; ++i) sum = uint8_t(sum + pieces[1].data[i]);
  for (char c : data) sum = uint8_t(sum + uint8_t(c));
  EXPECT_EQ(pieces[2].data[pieces[2].data.size() - 2], 0);
  EXPECT_EQ(uint8_t(sum + pieces[2].data.back()), 0);
}

}  // namespace

// What the download control asks of a font's file, through the engine's font objects.
class TrueTypeFileTest : public TrueTypeWireTest {
 protected:
  FONTOBJ* Install(const TrueTypeDesign& d, const std::string& face, const std::string& bytes) {
    // The engine's name for the face is given apart from the bytes, so a test can install a file
    // under a name its own name table does not hold. The counter gives each installed file a name
    // of its own.
    InstallTrueTypeFace({face}, "FACE" + std::to_string(++files_) + ".TTF", bytes);
    FONTOBJ* font = standin::engine::RealizeFont(Utf16(face), XFORML{0.02f, 0, 0, 0.02f, 0, 0});
    EXPECT_NE(font, nullptr) << face;
    (void)d;
    fonts_.push_back(font);
    return font;
  }
  void TearDown() override {
    // These fonts go first, then the base class releases font_ and the device.
    for (FONTOBJ* f : fonts_) standin::engine::DeleteFont(f);
    TrueTypeWireTest::TearDown();
  }
  int files_ = 0;
  std::vector<FONTOBJ*> fonts_;
};

TEST_F(TrueTypeFileTest, UsableFilesAreThoseThatPassEveryCheck) {
  TrueTypeDesign plain;
  plain.family = "Plain Face";
  TrueTypeDesign dbcs = plain;
  dbcs.family = "Wide Face";
  // Bit 17 of the OS/2 code page ranges marks Japanese, which makes this a double-byte face.
  dbcs.codePageRange1 = 1u << 17;
  TrueTypeDesign huge = plain;
  huge.family = "Huge Face";
  huge.fpgm = std::string(70000, '\x21');
  TrueTypeDesign one = plain, two = plain;
  one.family = "Pair One";
  two.family = "Pair Two";
  std::string broken = TrueTypeFile(plain);
  // The word at offset 50 of head is the loca format, for which TrueType defines 0 and 1.
  PokeTable16(broken, "head", 50, 7);
  struct Case {
    std::string face;
    std::string bytes;
    int pcl5, xl;
  };
  const Case cases[] = {
      {"Plain Face", TrueTypeFile(plain), 1, 1},
      {"Wide Face", TrueTypeFile(dbcs), 1, 1},
      {"Other Name", TrueTypeFile(dbcs), 0, 0},  // a double-byte face whose name the file lacks
      {"Huge Face", TrueTypeFile(huge), 0, 0},   // its single-byte header passes 65,535 bytes
      {"Broken Face", broken, 0, 0},
  };
  for (const Case& c : cases) {
    FONTOBJ* font = Install({}, c.face, c.bytes);
    // Install has already recorded the failure, so the loop can go on with the other faces.
    if (!font) continue;
    pdev_->outputLanguage = kLanguagePcl5;
    EXPECT_EQ(HasTrueTypeTables(pdev_.get(), font), c.pcl5) << c.face;
    pdev_->outputLanguage = kLanguagePclXl;
    EXPECT_EQ(HasTrueTypeTables(pdev_.get(), font), c.xl) << c.face;
  }
  // A collection's face is found by its family name; a face the collection lacks is not.
  InstallTrueTypeFace({"Pair One", "Pair Two"}, "PAIR.TTC", TrueTypeCollection({TrueTypeFile(one), TrueTypeFile(two)}));
  FONTOBJ* second = standin::engine::RealizeFont(u"Pair Two", XFORML{0.02f, 0, 0, 0.02f, 0, 0});
  ASSERT_NE(second, nullptr);
  fonts_.push_back(second);
  EXPECT_EQ(HasTrueTypeTables(pdev_.get(), second), 1);
  // The engine knows this face by the installed name, but neither font inside the collection is
  // called that, so the search by family name comes back empty.
  InstallTrueTypeFace({"Pair Three"}, "PAIR3.TTC", TrueTypeCollection({TrueTypeFile(one), TrueTypeFile(two)}));
  FONTOBJ* missing = standin::engine::RealizeFont(u"Pair Three", XFORML{0.02f, 0, 0, 0.02f, 0, 0});
  ASSERT_NE(missing, nullptr);
  fonts_.push_back(missing);
  EXPECT_EQ(HasTrueTypeTables(pdev_.get(), missing), 0);
}

TEST_F(TrueTypeFileTest, TheDataCopyHoldsTheFileOrTheDoubleByteTables) {
  TrueTypeDesign one, two;
  one.family = "Pair One";
  two.family = "Pair Two";
  two.codePageRange1 = 1u << 17;
  std::string ttc = TrueTypeCollection({TrueTypeFile(one), TrueTypeFile(two)});
  InstallTrueTypeFace({"Pair One", "Pair Two"}, "PAIR.TTC", ttc);
  FONTOBJ* first = standin::engine::RealizeFont(u"Pair One", XFORML{0.02f, 0, 0, 0.02f, 0, 0});
  FONTOBJ* wide = standin::engine::RealizeFont(u"Pair Two", XFORML{0.02f, 0, 0, 0.02f, 0, 0});
  ASSERT_TRUE(first && wide);
  fonts_.push_back(first), fonts_.push_back(wide);

  auto single = std::make_unique<DownloadedFont>();
  // The copy starts with the table index, kTrueTypeIndexSize bytes long, and the file follows. The
  // record keeps the pointer, which is why a second call returns the same block.
  BYTE* copy = GetTrueTypeData(single.get(), first);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GetTrueTypeData(single.get(), first), copy) << "made once";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy) + kTrueTypeIndexSize, ttc.size()), ttc) << "the collection whole";
  auto* index = reinterpret_cast<TrueTypeIndexEntry*>(copy);
  // A collection lists its fonts' offsets from byte 12, four bytes each. Index offsets count from
  // the start of the copy, so the index size is added to the file's own offset.
  EXPECT_EQ(index[kTtDirectory].offset, kTrueTypeIndexSize + Peek32(ttc, 12));
  EXPECT_EQ(index[kTtHead].offset, kTrueTypeIndexSize + TrueTypeTables(ttc, Peek32(ttc, 12)).at("head").offset);

  auto dbcs = std::make_unique<DownloadedFont>();
  // Set before the call, because this flag is what makes GetTrueTypeData build the compact form
  // with selected tables.
  dbcs->dbcs = 1;
  BYTE* compact = GetTrueTypeData(dbcs.get(), wide);
  ASSERT_NE(compact, nullptr);
  auto* wideIndex = reinterpret_cast<TrueTypeIndexEntry*>(compact);
  uint32_t second = Peek32(ttc, 16);
  auto tables = TrueTypeTables(ttc, second);
  // Offsets in this index have two bases: glyf counts from the start of the engine's file, while
  // the directory and the tables checked below count from the start of the copy.
  EXPECT_EQ(wideIndex[kTtGlyf].offset, tables.at("glyf").offset) << "glyf stays in the engine's file";
  EXPECT_EQ(wideIndex[kTtDirectory].offset, kTrueTypeIndexSize);
  std::string dir(reinterpret_cast<char*>(compact) + kTrueTypeIndexSize, wideIndex[kTtDirectory].length);
  EXPECT_EQ(Peek16(dir, 4), 11) << "cvt fpgm head hhea hmtx maxp prep OS/2 post cmap loca";
  for (auto [entry, tag] : {std::pair{kTtHead, "head"}, {kTtCmap, "cmap"}, {kTtLoca, "loca"}, {kTtPrep, "prep"}}) {
    // The tables are packed anew, so their alignment to 4 bytes comes from the copy and not from
    // the file.
    EXPECT_EQ(wideIndex[entry].offset % 4, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(compact) + wideIndex[entry].offset, wideIndex[entry].length),
              ttc.substr(tables.at(tag).offset, tables.at(tag).length))
        << tag;
  }
  ULONG glyph = 0;
  // The design maps 'A' to glyph 3 and goes on letter by letter, so 'C' is 5 and 'Z' is 28.
  // Advances grow by 10 per glyph, which gives glyph 5 a width of 1120.
  EXPECT_EQ(GlyphIndexFromCmap(compact, u'C', nullptr, &glyph), 1);
  EXPECT_EQ(glyph, 5u);
  EXPECT_EQ(TrueTypeAdvanceWidth(compact, wide, u'C'), 1120);
  EXPECT_EQ(TrueTypeAdvanceWidth(compact, wide, u'c'), 0) << "no glyph";
  HGLYPH glyphs[] = {5, 28};
  WCHAR codes[2] = {};
  EXPECT_EQ(CharCodesForGlyphs(wide, 2, glyphs, codes), 1);
  EXPECT_EQ(std::u16string(codes, 2), u"CZ");
  // The blocks are released by hand through the records, after which copy, compact and both index
  // pointers are dead.
  DriverFree(single->trueTypeData);
  DriverFree(dbcs->trueTypeData);
}

// The download control's header calls: format 15 for single-byte fonts, format 16 for
// double-byte ones, each read back with its size, segments and checksum.
TEST_F(TrueTypeFileTest, HeadersOfBothFormatsFromTheDataCopy) {
  TrueTypeDesign plain, dbcs;
  plain.family = "Plain Face";
  dbcs.family = "Wide Face";
  dbcs.codePageRange1 = 1u << 17;
  // The order matters: the loop index serves both as the record's dbcs flag and as the choice of
  // sender, so the double-byte face has to be second.
  FONTOBJ* fonts[] = {Install({}, plain.family, TrueTypeFile(plain)), Install({}, dbcs.family, TrueTypeFile(dbcs))};
  for (int k = 0; k < 2; ++k) {
    auto record = std::make_unique<DownloadedFont>();
    record->dbcs = BYTE(k);
    BYTE* data = GetTrueTypeData(record.get(), fonts[k]);
    ASSERT_NE(data, nullptr);
    BYTE header[kTrueTypeHeaderBufferSize], cc[kTrueTypeComplementSize];
    ULONG size = BuildPclTrueTypeHeader(header, cc, data, fonts[k]);
    // A size of 0 means that no header could be built.
    ASSERT_NE(size, 0u);
    if (k) {
      SendTrueTypeHeader16(pdev_.get(), header, cc, data, 16391, size);
    } else {
      SendTrueTypeHeader15(pdev_.get(), header, cc, data, 16390, size);
    }
    // The copy is freed before Read flushes the spool, so the senders may not leave the spool
    // pointing into it.
    DriverFree(record->trueTypeData);
  }
  SoftFontReading r = Read();
  ASSERT_TRUE(r.errors.empty()) << r.errors[0];
  ASSERT_EQ(r.fonts.size(), 2u);
  EXPECT_EQ(r.fonts[0].format, 15);
  EXPECT_EQ(r.fonts[1].format, 16);
  for (const TrueTypeSoftFont& f : r.fonts) {
    EXPECT_EQ(f.declaredSize, f.actualSize) << f.format;
    EXPECT_TRUE(f.checksumOk) << f.format;
  }
  EXPECT_EQ(uint8_t(r.fonts[1].header[3]), 3);
  // 16391 is 0x4007, so byte 25 is 0x07 and byte 26 is 0x40.
  EXPECT_EQ(uint8_t(r.fonts[1].header[25]) | uint8_t(r.fonts[1].header[26]) << 8, 16391);
}
