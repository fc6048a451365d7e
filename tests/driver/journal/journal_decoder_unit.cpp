// The journal decoder on hand-written streams: a whole one-page journal read back, and a
// table of damaged ones, each reported.
#include <support/journal_decoder.h>

#include <gtest/gtest.h>

#include <functional>

namespace zbtest {
namespace {

// A one-page journal: job, options and page records with their tag lists, a filled
// rectangle path with a brush, the page end and the page table.
std::vector<BYTE> OnePage(const std::function<void(JournalBuilder&)>& drawing = nullptr) {
  JournalBuilder b;
  b.Tag();
  // Job record: 64-byte head, tags {15, 12, 1} and the terminator.
  b.U32(112).U32(64 + 24).U32(2).U32(1).U32(0).U32(0);
  for (int i = 0; i < 8; ++i) b.U32(0);  // model name
  b.U32(24).U32(64).U32(15).U32(12).U32(1).U32(0).U32(12).U32(0);
  b.U32(116).U32(16 + 12).U32(12).U32(16).U32(0).U32(12).U32(0);
  uint32_t pageOffset = uint32_t(b.size());
  b.U32(106).U32(20 + 24).U32(1).U32(24).U32(20).U32(7).U32(12).U32(600).U32(0).U32(12).U32(0);
  size_t drawingStart = b.size();
  b.Record(18, {2});
  b.Record(39, {1, 0, 0x0000FF, 0});
  b.Record(37, {1});
  b.Record(59, {});
  b.Record(27, {10, 10});
  b.Record(6, {0, 0, 0, 0, 2, 20, 10, 20, 20});
  b.Record(61, {});
  b.Record(60, {});
  b.Record(62, {0, 0, 0, 0});
  if (drawing) drawing(b);
  uint32_t bytes = uint32_t(b.size() - drawingStart), records = 0;
  for (size_t at = drawingStart; at < b.size();) {
    uint32_t size = uint32_t(b.bytes()[at + 4]) | uint32_t(b.bytes()[at + 5]) << 8;
    at += size;
    ++records;
  }
  uint32_t props[8] = {0, 0, 0, 100, 0, bytes, records, 0};
  b.U32(115).U32(128).U32(108).U32(16);
  const uint32_t tags[8] = {28, 32, 33, 34, 35, 42, 43, 44};
  for (int i = 0; i < 8; ++i) b.U32(tags[i]).U32(12).U32(props[i]);
  b.U32(0).U32(12).U32(0).U32(128);
  b.U32(14).U32(16 + 36).U16(1).U16(36).U32(pageOffset);
  for (uint32_t p : props) b.U32(p);
  b.U32(16 + 36);
  return b.bytes();
}

TEST(JournalDecoderTest, ReadsAHandWrittenJournal) {
  DecodedJournal j = DecodeJournal(OnePage());
  ASSERT_TRUE(j.ok()) << j.Describe();
  EXPECT_EQ(j.playback, 1u);
  ASSERT_NE(j.JobTag(15), nullptr);
  EXPECT_EQ(j.JobTag(15)->U32(), 1u);
  ASSERT_EQ(j.pages.size(), 1u);
  EXPECT_EQ(j.pages[0].Tag(7)->U32(), 600u);
  EXPECT_EQ(j.Types(0), (std::vector<uint32_t>{18, 39, 37, 59, 27, 6, 61, 60, 62}));
  EXPECT_EQ(j.table[0].properties[6], 9u);
}

TEST(JournalDecoderTest, ReportsEveryKindOfDamage) {
  auto put32 = [](std::vector<BYTE>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
  };
  const std::vector<BYTE> good = OnePage();
  const DecodedJournal j = DecodeJournal(good);
  auto offsetOf = [&](uint32_t type) {
    for (const JournalRecord& r : j.records)
      if (r.type == type) return r.offset;
    return size_t(0);
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<BYTE>&)> damage;
  } cases[] = {
      {"no datatype tag", [](std::vector<BYTE>& b) { b[0] = 'X'; }},
      {"a tag list without its terminator", [&](std::vector<BYTE>& b) { put32(b, offsetOf(116) + 16, 5); }},
      {"cut off", [](std::vector<BYTE>& b) { b.resize(b.size() - 30); }},
      {"a count that disagrees", [&](std::vector<BYTE>& b) { put32(b, offsetOf(6) + 24, 3); }},
      {"an unknown type", [&](std::vector<BYTE>& b) { put32(b, offsetOf(18), 99); }},
      {"bit 31 outside images", [&](std::vector<BYTE>& b) { put32(b, offsetOf(18), 0x80000012u); }},
      {"a handle before its creation", [&](std::vector<BYTE>& b) { put32(b, offsetOf(37) + 8, 2); }},
      {"an open path", [&](std::vector<BYTE>& b) { put32(b, offsetOf(60), 61); }},
      {"a page table that disagrees", [&](std::vector<BYTE>& b) { put32(b, offsetOf(14) + 12, 1); }},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bad = good;
    c.damage(bad);
    EXPECT_FALSE(DecodeJournal(bad).ok()) << c.what;
  }
  // An image whose compressed bits fall short of the raw size.
  std::vector<BYTE> image = OnePage([](JournalBuilder& b) {
    // BITBLT: 104-byte head, an 8-bit bitmap info with 256 entries, bits 4 x 2 raw (8
    // bytes), stored as one PackBits run of 4 bytes: 4 short.
    uint32_t info = 40 + 1024, bits = 2;
    b.U32(0x8000004Cu).U32(104 + info + bits);
    for (int i = 0; i < 4; ++i) b.U32(0);
    b.U32(0).U32(0).U32(4).U32(2).U32(0xCC).U32(0).U32(0);
    for (int i = 0; i < 6; ++i) b.U32(0);
    b.U32(0).U32(0).U32(104).U32(info).U32(104 + info).U32(bits).U32(8);
    b.U32(40).U32(4).U32(2).U16(1).U16(8);
    for (int i = 0; i < 6; ++i) b.U32(0);
    for (int i = 0; i < 256; ++i) b.U32(0);
    b.Bytes({0xFD, 0x11});
  });
  DecodedJournal decoded = DecodeJournal(image);
  EXPECT_FALSE(decoded.ok());
  ASSERT_FALSE(decoded.errors.empty());
  EXPECT_EQ(decoded.errors[0], "bits do not decode to the raw size");
}

}  // namespace
}  // namespace zbtest
