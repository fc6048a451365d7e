// The raster output's internals: the row encoders against their examples and through the
// decoder, the block writer's blocks and limits, the mono rescaling of n-up pages, a
// 24-bit row as wide as a band may be, the halftoning of one pixel, the deflate framing,
// and tile bands over hostile page geometry.
#include "driver/bare_pdev.h"

#include <support/job_decoder.h>

#include <driver/raster/band_tiles.h>
#include <driver/raster/banding.h>
#include <driver/raster/halftone.h>
#include <driver/raster/packbits.h>
#include <driver/raster/raster_band.h>
#include <driver/raster/row_encoders.h>
#include <driver/raster/tile_deflate.h>
#include <driver/raster/tile_geometry.h>
#include <driver/output/spool.h>

#include <zlib.h>

#include <cstring>
#include <random>

namespace zbtest {
namespace {

std::vector<BYTE> Repeat(size_t n, BYTE b) { return std::vector<BYTE>(n, b); }
std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Counts upward from `from`, so neighbours differ and no run can form, which keeps the whole
// stretch literal in the encoders. The cast wraps past 255, so a stretch longer than 256 would
// begin to repeat.
std::vector<BYTE> Distinct(size_t n, int from = 1) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < n; ++i) out.push_back(BYTE(from + i));
  return out;
}

// Sizes the output by the encoder's own bound and cuts it to the count the encoder returns. The
// extra byte keeps the buffer from being empty, whatever the bound gives for an empty row.
std::vector<BYTE> PackBits(const std::vector<BYTE>& row) {
  std::vector<BYTE> out(PackBitsBound(ULONG(row.size())) + 1);
  out.resize(size_t(EncodePackBits(row.data(), out.data(), int(row.size()))));
  return out;
}

// A header byte up to 127 announces that many plus one literal bytes; one above 128 repeats the
// next byte 257 minus header times. So 0xFD stands for 4 copies and 0x81 for the longest run, 128.
// 200 zeros are thus 128 plus 72, with 0xB9 = 185 = 257 - 72. A pair stays literal, while three
// equal bytes become a run. The cases with 126 distinct bytes probe the 128-byte literal limit: a
// closing pair just fits, but a pair with more behind it moves into the next literal.
TEST(RowEncoders, PackBitsExamples) {
  const struct {
    std::vector<BYTE> row, encoded;
  } cases[] = {
      {Bytes({1, 2, 3}), Bytes({0x02, 1, 2, 3})},
      {Bytes({1, 1, 1, 1, 2}), Bytes({0xFD, 1, 0x00, 2})},
      {Bytes({0x11, 0x11, 0x22, 0x22}), Bytes({0x03, 0x11, 0x11, 0x22, 0x22})},
      {Repeat(129, 0), Bytes({0x81, 0, 0x00, 0})},
      {Repeat(200, 0), Bytes({0x81, 0, 0xB9, 0})},
      {Join({Distinct(126), Repeat(2, 0xEE), Distinct(3, 200)}),
       Join({Bytes({125}), Distinct(126), Bytes({4, 0xEE, 0xEE}), Distinct(3, 200)})},
      {Join({Distinct(126), Repeat(3, 0xEE)}), Join({Bytes({125}), Distinct(126), Bytes({0xFE, 0xEE})})},
      {Join({Distinct(126), Repeat(2, 0xEE)}), Join({Bytes({127}), Distinct(126), Repeat(2, 0xEE)})},
      {Bytes({7, 7}), Bytes({1, 7, 7})},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PackBits(c.row), c.encoded) << c.row.size();
}

// The headers are those of the byte encoder, but they count two-byte units, and the length passed
// in is in units too. Four pairs 1, 2 become 0xFD and one copy of the pair. In the third case the
// equal bytes make two units of each value, too few for a run, so four units go out as literals
// under header 3.
TEST(RowEncoders, PackBits16CountsUnits) {
  auto pack = [](const std::vector<BYTE>& row) {
    std::vector<BYTE> out(PackBitsBound(ULONG(row.size())) + 1);
    out.resize(size_t(EncodePackBits16(row.data(), out.data(), int(row.size() / 2))));
    return out;
  };
  EXPECT_EQ(pack(Bytes({1, 2, 3, 4, 5, 6})), Bytes({0x02, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(pack(Bytes({1, 2, 1, 2, 1, 2, 1, 2, 9, 9})), Bytes({0xFD, 1, 2, 0x00, 9, 9}));
  EXPECT_EQ(pack(Bytes({1, 1, 1, 1, 2, 2, 2, 2})), Bytes({0x03, 1, 1, 1, 1, 2, 2, 2, 2}));
  std::vector<BYTE> zeros(2 * 200, 0);
  EXPECT_EQ(pack(zeros), Bytes({0x81, 0, 0, 0xB9, 0, 0}));
}

// The top three bits of a command byte hold the number of replaced bytes less one, the low five
// the offset from the end of the previous replacement. An offset field of 31 continues in further
// bytes, and a 255 among these continues again. Byte 40 is therefore 31 + 9, and byte 300 is 31 +
// 255 + 14. A replacement holds at most 8 bytes, so ten changed bytes need two commands, the
// second with offset 0.
TEST(RowEncoders, DeltaRowExamples) {
  auto delta = [](const std::vector<BYTE>& row, int capacity = 1000) {
    std::vector<BYTE> seed(row.size(), 0), out(2000);
    int n = EncodeDeltaRow(row.data(), seed.data(), out.data(), int(row.size()), capacity);
    // A negative count reports that the row did not fit the capacity; without the clamp its
    // conversion to size_t would ask for an enormous vector.
    out.resize(size_t(std::max(n, 0)));
    return std::make_pair(n, out);
  };
  std::vector<BYTE> row(400, 0);
  row[9] = 0xAA;
  EXPECT_EQ(delta(row).second, Bytes({0x09, 0xAA}));
  row.assign(400, 0);
  row[40] = 1, row[41] = 2;
  EXPECT_EQ(delta(row).second, Bytes({0x3F, 0x09, 1, 2}));
  row.assign(400, 0);
  for (int i = 0; i < 10; ++i) row[size_t(i)] = BYTE(i + 1);
  EXPECT_EQ(delta(row).second, Join({Bytes({0xE0}), Distinct(8), Bytes({0x20, 9, 10})}));
  row.assign(400, 0);
  row[300] = 0x55;
  EXPECT_EQ(delta(row).second, Bytes({0x1F, 0xFF, 0x0E, 0x55}));
  // A row equal to its seed encodes to no bytes at all, which is a different result from the -1 of
  // a full buffer.
  EXPECT_EQ(delta(std::vector<BYTE>(50, 0)).first, 0);
  row.assign(400, 0xFF);
  EXPECT_EQ(delta(row, 449).first, -1);  // 50 runs of 8 need 450 bytes
  EXPECT_EQ(delta(row, 450).first, 450);
}

// The returned length leaves out the trailing white, yet the inversion covers the entire row: the
// two trimmed 0xFF bytes also turn to 0x00.
TEST(RowEncoders, TrimmingOfWhite) {
  std::vector<BYTE> row = Bytes({0x00, 0xF0, 0xFF, 0xFF});
  EXPECT_EQ(TrimAndInvertRow(row.data(), 4), 2);
  EXPECT_EQ(row, Bytes({0xFF, 0x0F, 0x00, 0x00}));
  row.assign(8, 0xFF);
  EXPECT_EQ(TrimAndInvertRow(row.data(), 8), 0);
  std::vector<BYTE> colour = Bytes({1, 2, 3, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF});
  // Trimming goes by whole pixels of three bytes. The middle pixel ends in 0xFE, so it is not
  // white and its two 0xFF bytes stay, giving 6 rather than 3.
  EXPECT_EQ(TrimWhite24(colour.data(), 9), 6);
  EXPECT_EQ(TrimWhite24(Repeat(9, 0xFF).data(), 9), 0);
}

// Random rows, with runs and repeats, sent as PCL rows of methods 2 and 3 and as a
// method-1008 block, come back from the decoder as they were.
TEST(RowEncoders, RandomRowsRoundTripThroughTheDecoder) {
  // The fixed seed makes each run of the test see the same rows, so a failure named by round and
  // row can be repeated.
  std::mt19937 random(20);
  auto command = [](const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); };
  for (int round = 0; round < 30; ++round) {
    // The length is even, from 2 to 600, because the 16-bit encoder below takes whole two-byte
    // units.
    size_t n = 2 * (1 + random() % 300);
    std::vector<std::vector<BYTE>> rows;
    for (int r = 0; r < 6; ++r) {
      std::vector<BYTE> row(n);
      // Two bytes in three come from the four values 0 to 3, which makes repeats likely; the
      // others may take any value.
      for (size_t i = 0; i < n; ++i) row[i] = random() % 3 ? BYTE(random() % 4) : BYTE(random());
      rows.push_back(row);
    }
    std::vector<BYTE> job = command("\x1B*r1A");
    std::vector<BYTE> block;
    for (size_t r = 0; r < rows.size(); ++r) {
      std::vector<BYTE> out(4 * n + 16);
      int t;
      // Even rows go out with method 2 and odd rows with method 3, so a delta row has a
      // predecessor in `rows` to serve as its seed, and the decoder must carry that seed across
      // the change of method.
      if (r % 2 == 0) {
        job = Join({job, command("\x1B*b2M")});
        t = EncodePackBits(rows[r].data(), out.data(), int(n));
      } else {
        job = Join({job, command("\x1B*b3M")});
        t = EncodeDeltaRow(rows[r].data(), rows[r - 1].data(), out.data(), int(n), int(out.size()));
      }
      out.resize(size_t(t));
      job = Join({job, command("\x1B*b" + std::to_string(t) + "W"), out});
      std::vector<BYTE> units(PackBitsBound(ULONG(n)) + 3);
      int u = EncodePackBits16(rows[r].data(), units.data() + 3, int(n / 2));
      // In the block each row is a record of its own: command 254, then the encoded length with
      // its high byte first, then the data. The encoder wrote from the fourth byte on to leave
      // room for these three.
      units[0] = 254, units[1] = BYTE(u >> 8), units[2] = BYTE(u);
      units.resize(size_t(u) + 3);
      block = Join({block, units});
    }
    // The first graphic is closed and a second opened for the block, so that the decoder returns
    // the same six rows twice, once from each form.
    job = Join({job, command("\x1B*rB\x1B*r1A\x1B*b1008M\x1B*b" + std::to_string(block.size()) + "W"), block,
                command("\x1B*rB")});
    // The literal is split before the E because E is a hexadecimal digit and would otherwise be
    // read as part of the escape \x1B.
    DecodedJob decoded = DecodeJob(Join({command("\x1B" "E"), job}));
    ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front();
    ASSERT_EQ(decoded.rasters.size(), 2u);
    for (const RasterGraphic& g : decoded.rasters) {
      ASSERT_EQ(g.rows.size(), rows.size());
      for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<BYTE> got = g.rows[r];
        // Pads a decoded row that came back shorter than the bitmap row with zeros, so that
        // missing trailing zeros do not count as a difference.
        got.resize(n, 0);
        EXPECT_EQ(got, rows[r]) << "round " << round << " row " << r;
      }
    }
  }
}

// Malformed raster data is reported, never guessed at.
TEST(RowEncoders, TheDecoderReportsMalformedRasterData) {
  auto errors = [](const std::string& text) {
    return DecodeJob(std::vector<BYTE>(text.begin(), text.end())).errors.size();
  };
  using namespace std::string_literals;
  // The s suffix keeps the whole literal, since a string built from a plain pointer would end at
  // the first zero byte. This is the sound case: command 2 with length 2, holding one literal byte
  // 7.
  EXPECT_EQ(errors("\x1B*r1A\x1B*b5M\x1B*b5W\x02\x00\x02\x00\x07\x1B*rB"s), 0u);
  // The record claims 5 bytes, but the block has 2 left after its three-byte header.
  EXPECT_EQ(errors("\x1B*r1A\x1B*b5M\x1B*b5W\x02\x00\x05\x01\x07\x1B*rB"s), 1u);  // a row past its block
  // Header 5 announces six literal bytes and one follows.
  EXPECT_EQ(errors("\x1B*r1A\x1B*b2M\x1B*b2W\x05\x07\x1B*rB"s), 1u);              // a count past the data
  EXPECT_EQ(errors("\x1B*r1A\x1B*b5M\x1B*b3W\x01\x00\x00\x1B*rB"s), 1u);          // command 1
  std::string tile = "\x1B*r128t512S\x1B*r1A\x1B*b1009M\x1B*b10W\x68\x05\x03\x00\x00\x00\x00\x00\x00\x00"s;
  EXPECT_GE(errors(tile + "\x1B*rB"), 1u);  // inflates to nothing
  EXPECT_EQ(errors("\x1B*v6W\xFF\x03\x00\x02\x00\x00\x1B*r128t512S\x1B*r1A\x1B*b0M\x1B*b7W\x68\x05\x01\x02\x00\x00\x00\x1B*rB"s),
            1u);  // compressed bytes without method 1009
}

// Puts a bitmap of a chosen size into a bare device record, lets a test paint it and call the
// output functions directly, and decodes what they wrote. A test calls Band first, since Row and
// the senders work on its bitmap.
class RasterOutputTest : public BarePdevTest {
 protected:
  // The bitmap is released before the base class takes down what it set up.
  void TearDown() override {
    bitmap_.reset();
    BarePdevTest::TearDown();
  }
  // A white band of the given size as the record's band bitmap.
  SURFOBJ* Band(LONG width, LONG height, ULONG format = BMF_1BPP) {
    // Frees the old bitmap before the new one is made; the assignment alone would build the new
    // one while the old still existed.
    bitmap_.reset();
    bitmap_ = std::make_unique<Bitmap>(width, height, format);
    pdev_->bandSurfObj = bitmap_->so;
    // An equal frame and printable width means that no horizontal reduction is asked for; the n-up
    // test sets its own frame after this call.
    pdev_->pageFormat.printableWidth = pdev_->frameWidth = WORD(width);
    pdev_->colorJob = format == BMF_24BPP;
    return bitmap_->so;
  }
  BYTE* Row(LONG y) { return static_cast<BYTE*>(bitmap_->so->pvScan0) + y * bitmap_->so->lDelta; }
  // What the record sent since the last call, decoded.
  DecodedJob Sent(const std::string& prefix = "") {
    // Bytes still in the spool buffer would be missing from Written(), so they are flushed first.
    // Written() holds everything since the start, and `sent_` marks where the last call stopped.
    // The prefix supplies commands that the decoder needs but the tested function did not send.
    FlushSpool(pdev_.get());
    std::vector<BYTE> bytes(prefix.begin(), prefix.end());
    std::vector<BYTE> written = Written();
    bytes.insert(bytes.end(), written.begin() + long(sent_), written.end());
    sent_ = written.size();
    return DecodeJob(bytes);
  }
  static std::string Method(const DecodedJob& job) {
    for (const std::string& t : job.PclTexts())
      if (t.size() > 2 && t.substr(0, 2) == "*b" && t.back() == 'M') return t;
    return "";
  }
  size_t sent_ = 0;
  // The W commands of the job: the blocks.
  static std::vector<PclCommand> Blocks(const DecodedJob& job) {
    std::vector<PclCommand> out;
    for (const PclCommand& c : job.PclCommands())
      if (c.group == 'b' && c.terminator == 'W') out.push_back(c);
    return out;
  }

  // Owns an engine bitmap and the lock on it for its lifetime. Filling with 0xFF makes it white in
  // both the 1-bit and the 24-bit format, and the destructor unlocks the surface before deleting
  // it.
  struct Bitmap {
    Bitmap(LONG w, LONG h, ULONG format) {
      handle = EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr);
      so = EngLockSurface(handle);
      memset(so->pvBits, 0xFF, so->cjBits);
    }
    ~Bitmap() {
      EngUnlockSurface(so);
      EngDeleteSurface(handle);
    }
    HSURF handle;
    SURFOBJ* so;
  };
  std::unique_ptr<Bitmap> bitmap_;
};

TEST_F(RasterOutputTest, AWhiteBandIsOneFullRowAndOneRepeat) {
  Band(4800, 10);
  SendRasterBand(pdev_.get(), false);
  DecodedJob job = Sent();
  ASSERT_TRUE(job.errors.empty()) << job.errors.front();
  auto texts = job.PclTexts();
  EXPECT_EQ(texts.front(), "*r0F");
  auto blocks = Blocks(job);
  ASSERT_EQ(blocks.size(), 1u);
  const auto& d = blocks[0].data;
  EXPECT_EQ(d[0], 2);                                  // PackBits, the full row of 600 bytes
  // The 600 inverted bytes are zeros, four runs of 128 and one of 88, hence 10 encoded bytes, and
  // the record's length field must say so.
  EXPECT_EQ(PackBits(std::vector<BYTE>(600, 0)).size(), size_t(d[1] << 8 | d[2]));
  EXPECT_EQ(std::vector<BYTE>(d.end() - 3, d.end()), Bytes({5, 0, 9}));  // the other 9 rows
  ASSERT_EQ(job.rasters.size(), 1u);
  EXPECT_EQ(job.rasters[0].rows.size(), 10u);
}

TEST_F(RasterOutputTest, TwoIdenticalRowsAreARowAndARepeatOfOne) {
  Band(64, 2);
  for (LONG y = 0; y < 2; ++y) Row(y)[1] = 0x0F;
  SendRasterBand(pdev_.get(), true);
  DecodedJob job = Sent();
  auto blocks = Blocks(job);
  ASSERT_EQ(blocks.size(), 1u);
  // Inverted, the row is 0x00, 0xF0 and then zeros, which are trimmed. Two literals with their
  // header make 3 bytes under command 2, and command 5 repeats the row once.
  EXPECT_EQ(blocks[0].data, Bytes({2, 0, 3, 0x01, 0x00, 0xF0, 5, 0, 1}));
  auto texts = job.PclTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "*r0F"), 0);  // no presentation command
}

TEST_F(RasterOutputTest, BlockCountsAreFiveDigitsBeforeTheW) {
  // A row has 252 bytes, of which the last stays white and is trimmed. The 251 distinct ones split
  // into literals of 128 and 123, so 2 headers and the 3-byte record header bring the block to
  // 256.
  Band(2016, 1);
  for (int i = 0; i < 251; ++i) Row(0)[i] = BYTE(i);
  SendRasterBand(pdev_.get(), false);
  FlushSpool(pdev_.get());
  std::vector<BYTE> bytes = Written();
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("\x1B*b00256W"), std::string::npos);
}

TEST_F(RasterOutputTest, BlocksStayWithin32767BytesAndStartWithPackBits) {
  Band(4800, 300);
  std::mt19937 random(7);
  for (LONG y = 0; y < 300; ++y)
    for (int i = 0; i < 600; ++i) Row(y)[i] = BYTE(random());
  SendRasterBand(pdev_.get(), false);
  DecodedJob job = Sent();
  ASSERT_TRUE(job.errors.empty()) << job.errors.front();
  auto blocks = Blocks(job);
  ASSERT_GT(blocks.size(), 2u);
  for (const PclCommand& b : blocks) {
    // The 9 bytes are the command around the data: escape, two characters, five digits and the W.
    // The limit covers command and data together.
    EXPECT_LE(b.data.size() + 9, 0x7FFFu);
    EXPECT_EQ(b.value.size(), 5u);
    // A block that began with a repeat would depend on a row in the block before it.
    EXPECT_EQ(b.data[0], 2);
  }
  ASSERT_EQ(job.rasters.size(), 1u);
  EXPECT_EQ(job.rasters[0].rows.size(), 300u);
}

TEST_F(RasterOutputTest, TheModelChoosesMethod1008OrMethod5) {
  // Both rounds share one record and its output; Sent() returns just the bytes of the current
  // round, so the first round's method command cannot satisfy the second.
  for (WORD w30 : {WORD(0), WORD(0x0002)}) {
    Band(640, 3);
    memset(Row(1), 0x3C, 80);
    pdev_->modelW26[4] = w30;
    SendRasterBand(pdev_.get(), true);
    DecodedJob job = Sent();
    EXPECT_EQ(Method(job), w30 ? "*b1008M" : "*b5M");
    auto blocks = Blocks(job);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.back().data[0], w30 ? 254 : 2);
    ASSERT_EQ(job.rasters.back().rows.size(), 3u);
    EXPECT_EQ(job.rasters.back().rows[1], std::vector<BYTE>(80, 0xC3));
  }
}

// A 24-bit row of 20,000 pixels reserves more than the buffer by the reserve's formula;
// it goes whole into a block of its own, and nothing passes the buffer.
TEST_F(RasterOutputTest, AWide24BitRowStaysInsideTheBuffer) {
  // The 256 bytes past the spool buffer's size hold a known pattern, so a write beyond the end
  // shows as a changed byte.
  std::vector<BYTE> guarded(kSpoolBufferSize + 256, 0xEE);
  pdev_->spoolBuffer = guarded.data();
  Band(20000, 3, BMF_24BPP);
  std::mt19937 random(3);
  for (LONG y = 0; y < 3; ++y)
    for (int i = 0; i < 60000; ++i) Row(y)[i] = BYTE(random());
  SendColorRasterBand(pdev_.get());
  EXPECT_TRUE(std::all_of(guarded.begin() + kSpoolBufferSize, guarded.end(), [](BYTE b) { return b == 0xEE; }));
  // The length 11 is given because the prefix contains zero bytes, at which a plain literal would
  // be cut.
  DecodedJob job = Sent(std::string("\x1B*v6W\x00\x03\x00\x08\x08\x08", 11));
  ASSERT_TRUE(job.errors.empty()) << job.errors.front();
  ASSERT_EQ(job.rasters.size(), 1u);
  ASSERT_EQ(job.rasters[0].rows.size(), 3u);
  for (LONG y = 0; y < 3; ++y) EXPECT_EQ(job.rasters[0].rows[size_t(y)], std::vector<BYTE>(Row(y), Row(y) + 60000));
  EXPECT_EQ(Blocks(job).size(), 3u);
  // The guarded buffer dies with this function, so the record gets the fixture's buffer back
  // before TearDown runs.
  pdev_->spoolBuffer = spool_.data();
}

// n-up pages reduce each band in chunks of a 64 KB work bitmap; black wins across a
// reduced row, so a one-pixel line between sampled columns survives.
TEST_F(RasterOutputTest, NupBandsAreReducedInChunksAndKeepThinLines) {
  const struct {
    BYTE perSheet;
    WORD frameWidth, frameHeight;
  } cases[] = {{2, 3600, 4700}, {4, 2400, 3150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.perSheet));
    Band(4800, 1575);
    pdev_->outputLanguage = kLanguageRaster;
    pdev_->pagesPerSheet = c.perSheet;
    pdev_->frameWidth = c.frameWidth;
    pdev_->frameHeight = c.frameHeight;
    const LONG line = 1001;
    // Clears a single bit per row: column 1001 is bit 1 of byte 125, so the byte becomes 0xBF.
    for (LONG y = 0; y < 1575; ++y) Row(y)[line / 8] = BYTE(~(0x80 >> (line % 8)));
    SendRasterBand(pdev_.get(), false);
    DecodedJob job = Sent();
    ASSERT_TRUE(job.errors.empty()) << job.errors.front();
    ASSERT_GT(job.rasters.size(), 1u);
    auto texts = job.PclTexts();
    // Each chunk is a graphic of its own, with one start and one end command.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "*r1A"), long(job.rasters.size()));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "*rB"), long(job.rasters.size()));
    size_t rows = 0;
    // The line lands at 1002 * 3600 / 4800 = 751 for two pages per sheet and at 501 for four. Its
    // neighbours must stay white, so the reduction may not widen it either.
    LONG column = std::min<LONG>(c.frameWidth - 1, (line + 1) * c.frameWidth / 4800);
    for (const RasterGraphic& g : job.rasters) {
      rows += g.rows.size();
      for (size_t j = 0; j < g.rows.size(); ++j) {
        ASSERT_EQ(g.Pixel(j, column), 1u) << j;
        ASSERT_EQ(g.Pixel(j, column + 1) + g.Pixel(j, column - 1), 0u) << j;
      }
    }
    // The band's share of the frame height, rounded to the nearest row: 1575 of 6300 rows is a
    // quarter, which gives 1175 of 4700, and 787.5 of 3150 becomes 788. Chunks that rounded
    // separately could miss this total.
    EXPECT_EQ(rows, size_t((1575 * c.frameHeight * 2 + 6300) / (2 * 6300)));
  }
}

TEST(Halftoning, LevelsAtTheThresholdAndBelow) {
  auto gray = [](int darkness) { return BYTE(255 - darkness); };
  // Cell (0, 0): threshold 43, the curve at 34 (1, 1, 1, 2, 2, 2, 2).
  EXPECT_EQ(HalftoneLevel2(gray(43), gray(43), gray(43), 0, 0), 1);
  EXPECT_EQ(HalftoneLevel2(gray(42), gray(42), gray(42), 0, 0), 0);
  EXPECT_EQ(HalftoneLevel2(gray(46), gray(46), gray(46), 0, 0), 2);
  EXPECT_EQ(HalftoneLevel2(gray(50), gray(50), gray(50), 0, 0), 3);
  // Cell (row 1, column 1): threshold 178 and the empty curve at 0.
  EXPECT_EQ(HalftoneLevel2(gray(178), gray(178), gray(178), 1, 1), 3);
  // This cell has no levels in between: one step of darkness takes it from nothing to full.
  EXPECT_EQ(HalftoneLevel2(gray(177), gray(177), gray(177), 1, 1), 0);
  // Negative positions take the positive residue: (-11, -15) is the cell (1, 1).
  EXPECT_EQ(HalftoneLevel2(gray(178), gray(178), gray(178), -11, -15), 3);
  // The C++ remainder of a negative number is not positive, so without a correction these
  // positions would index in front of the table.
  EXPECT_EQ(HalftoneLevel2(gray(177), gray(177), gray(177), -11, -15), 0);
  // 4 bits at column 1: thresholds 16, 50, 75, 92 in the four planes.
  EXPECT_EQ(HalftoneLevel4(gray(15), gray(15), gray(15), 1, 0), 0);
  // Each plane contributes one bit, the lowest threshold the highest bit. Darkness 60 passes 16
  // and 50 but not 75, which gives binary 1100.
  EXPECT_EQ(HalftoneLevel4(gray(60), gray(60), gray(60), 1, 0), 12);
  EXPECT_EQ(HalftoneLevel4(gray(92), gray(92), gray(92), 1, 0), 15);
  // Gray weighs red, green and blue 5, 9 and 2.
  EXPECT_EQ(HalftoneLevel4(0, 255, 255, 1, 0), HalftoneLevel4(gray(80), gray(80), gray(80), 1, 0));
}

TEST(Halftoning, TilesAreFramedAndOnlySmallerOnesCount) {
  std::vector<BYTE> tile(16384, 0), out(16557);
  ULONG n = CompressTile(tile.data(), ULONG(tile.size()), out.data(), ULONG(out.size()));
  ASSERT_GT(n, 6u);
  EXPECT_LT(n, 100u);
  EXPECT_EQ(out[0], 0x68);
  EXPECT_EQ(out[1], 0x05);
  EXPECT_EQ(std::vector<BYTE>(out.begin() + long(n) - 4, out.begin() + long(n)), std::vector<BYTE>(4, 0));
  // Starts out as ones, so any byte that inflate leaves unwritten differs from the all-zero tile.
  std::vector<BYTE> back(16384, 1);
  uLongf size = uLongf(back.size());
  z_stream z{};
  // Negative window bits select raw deflate data without a zlib header. The stream sits between
  // two leading bytes and four trailing zeros, hence the offset of 2 and the length less 6.
  inflateInit2(&z, -15);
  z.next_in = out.data() + 2;
  z.avail_in = uInt(n - 6);
  z.next_out = back.data();
  z.avail_out = uInt(size);
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  inflateEnd(&z);
  EXPECT_EQ(back, tile);
  // Random bytes do not shrink: what deflate gives is no smaller, or did not fit at all.
  std::mt19937 random(11);
  for (BYTE& b : tile) b = BYTE(random());
  n = CompressTile(tile.data(), ULONG(tile.size()), out.data(), ULONG(out.size()));
  EXPECT_TRUE(n == 0 || n >= tile.size()) << n;
  // A result that does not fit the output is reported as 0, not as a truncated tile.
  EXPECT_EQ(CompressTile(tile.data(), ULONG(tile.size()), out.data(), 2000), 0u);
}

// Any page geometry gives bands and grids inside the band and loops that end: tile bands
// of hostile margins and orientations, all black, read nothing outside their bitmaps.
TEST_F(RasterOutputTest, HostileGeometryStaysInsideTheBand) {
  std::mt19937 random(29);
  HDEV device = standin::engine::CreateDeviceHandle(u"C:\\x.dll");
  DriverPdev* p = pdev_.get();
  p->engineDevice = device;
  p->outputLanguage = kLanguageTiles;
  p->colorJob = 1;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    PaperFormat& f = p->pageFormat;
    // The printable size is at least 1 but is drawn independently of paper and margins, so it may
    // exceed the paper and the margins may exceed both.
    f.printableWidth = WORD(1 + random() % 700);
    f.printableHeight = WORD(1 + random() % 900);
    f.paperWidth = WORD(random() % 2000);
    f.paperHeight = WORD(random() % 3000);
    f.leftMargin = WORD(random() % 600);
    f.topMargin = WORD(random() % 600);
    f.secondLeftMargin = WORD(random() % 600);
    f.secondTopMargin = WORD(random() % 600);
    // The cast comes before the subtraction because the generator is unsigned; the result runs
    // from -3 to 3.
    f.resolvedOrientation = SHORT(int(random() % 7) - 3);
    f.resolvedPaperId = WORD(random() % 40);
    p->modelW26[3] = random() % 2 ? 0x0008 : 0;
    p->bandMemory = random() % 3000000;
    p->imageEnhanceType = random() % 2 ? 7 : 5;
    p->wasReset = random() % 2;
    // Clears what the previous round may have left, so that each round creates its band surface
    // from the same state.
    p->bandingSurface = 0;
    ASSERT_EQ(CreateBandSurface(p), 0);
    ASSERT_LE(p->bandCount, 64);
    SURFOBJ* band = p->bandSurfObj;
    // Black throughout leaves no blank area that the tile code could pass over.
    memset(band->pvBits, 0, band->cjBits);
    for (ULONG k = 1; k <= p->bandCount; ++k) {
      p->currentBand = WORD(k);
      POINTL origin;
      TileBandOffset(&origin, p, k);
      TileBuffers buffers;
      // The buffers are allocated for the same mode that picks the sender below; the two
      // conditions must change together.
      ASSERT_TRUE(AllocateTileBuffers(p->imageEnhanceType == 7, &buffers));
      if (p->imageEnhanceType == 7)
        SendBandTilesEnhanced(p, origin.y, &buffers);
      else
        SendBandTiles(p, origin.y, &buffers);
    }
    FlushSpool(p);
    // The device surface goes first and its pointer is cleared, then the band surface, so the next
    // round starts without either. The device handle outlives all rounds.
    EngDeleteSurface(p->deviceSurface);
    p->deviceSurface = nullptr;
    DeleteBandSurface(p);
  }
  standin::engine::DeleteDeviceHandle(device);
}

}  // namespace
}  // namespace zbtest
