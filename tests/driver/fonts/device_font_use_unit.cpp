// The use marks the driver keeps in its device-font table: selections, the document start,
// the page reset, the printer memory of the resident fonts and the release of the table
// with the driver's blocks; and the small routines the queries share (lengths, kerning
// order, glyph maps).
#include "driver/bare_pdev.h"

#include <common/fonts/device_font_table.h>
#include <driver/alloc.h>
#include <driver/fonts/device_fonts.h>
#include <driver/fonts/font_queries.h>
#include <driver/fonts/glyph_maps.h>
#include <driver/fonts/lengths.h>
#include <driver/job/doc_control.h>
#include <driver/job/page_setup.h>
#include <standin/engine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace zbtest {
namespace {

// A table of `count` entries whose string pool holds one name, as the driver would hold it.
void* MakeTable(WORD count) {
  DWORD size = sizeof(DeviceFontTableHeader) + count * sizeof(DeviceFontEntry) + 8;
  auto* bytes = static_cast<BYTE*>(DriverAlloc(size));
  memset(bytes, 0, size);
  auto* h = reinterpret_cast<DeviceFontTableHeader*>(bytes);
  h->version = 1;
  h->entryCount = count;
  h->stringPoolSize = 8;
  DeviceFontTableView view = ViewDeviceFontTable(bytes, size);
  memcpy(const_cast<char*>(view.strings), "F.SFP", 6);
  for (WORD i = 0; i < count; ++i) {
    DeviceFontEntry& e = view.entries[i];
    e.useCounter = -1;
    e.faceName = 0;
    e.downloadFileName = kAbsentOffset;
    e.panose = e.signature = e.widths = e.kerningPairs = e.glyphMap = kAbsentOffset;
  }
  return bytes;
}

DeviceFontEntry* Entries(void* table) { return ViewDeviceFontTable(table).entries; }

class DeviceFontUseTest : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    baseline_ = Live();
    pdev_->deviceFontTable = MakeTable(5);
  }
  void TearDown() override {
    FreeDeviceFontTable(pdev_.get());
    EXPECT_EQ(Live(), baseline_);
    BarePdevTest::TearDown();
  }
  static int64_t Live() { return standin::engine::PoolUsage(kTagBlock).liveBlocks; }
  std::vector<SHORT> Counters() {
    std::vector<SHORT> c;
    for (int i = 0; i < 5; ++i) c.push_back(Entries(pdev_->deviceFontTable)[i].useCounter);
    return c;
  }
  int64_t baseline_ = 0;
};

TEST_F(DeviceFontUseTest, SelectionsAgeTheFontsSelectedBefore) {
  DriverPdev* p = pdev_.get();
  struct Step {
    ULONG selected;
    std::vector<SHORT> counters;
    WORD used;
  };
  const Step steps[] = {
      {3, {-1, -1, -1, 0, -1}, 1},
      {1, {-1, 0, -1, 1, -1}, 2},
      {3, {-1, 1, -1, 0, -1}, 2},  // selected again: not counted twice
      {4, {-1, 2, -1, 1, 0}, 3},
  };
  for (const Step& s : steps) {
    NoteDeviceFontUse(p, p->deviceFontTable, s.selected);
    EXPECT_EQ(Counters(), s.counters) << s.selected;
    EXPECT_EQ(p->deviceFontsUsed, s.used) << s.selected;
  }
  EXPECT_EQ(Entries(p->deviceFontTable)[3].usedInDocument, 1);
  EXPECT_EQ(Entries(p->deviceFontTable)[0].usedInDocument, 0);

  // The page reset clears the used marks and the count, not the counters.
  ClearDeviceFontUsedMarks(p->deviceFontTable);
  p->deviceFontsUsed = 0;
  EXPECT_EQ(Entries(p->deviceFontTable)[3].usedInDocument, 0);
  EXPECT_EQ(Counters(), (std::vector<SHORT>{-1, 2, -1, 1, 0}));
  NoteDeviceFontUse(p, p->deviceFontTable, 3);
  EXPECT_EQ(p->deviceFontsUsed, 1);

  // The document start resets everything and frees every driver block 1.
  DeviceFontEntry* e = Entries(p->deviceFontTable);
  e[1].driverBlock1 = DriverAlloc(16);
  e[2].driverBlock2 = DriverAlloc(16);
  p->fontMemoryExhausted = 1;
  ResetDeviceFontUse(p);
  EXPECT_EQ(Counters(), (std::vector<SHORT>(5, -1)));
  EXPECT_EQ(e[1].driverBlock1, nullptr);
  EXPECT_NE(e[2].driverBlock2, nullptr);  // freed with the table
  EXPECT_EQ(p->deviceFontsUsed, 0);
  EXPECT_EQ(p->fontMemoryExhausted, 0);
}

TEST_F(DeviceFontUseTest, ResidentFontMemory) {
  DriverPdev* p = pdev_.get();
  DeviceFontEntry* e = Entries(p->deviceFontTable);
  struct Font {
    DWORD memory;
    bool downloadFile;
    SHORT counter;
  };
  // Counted: fonts with memory that have no download file, or that are in use.
  const Font fonts[] = {{1000, false, -1}, {2000, true, -1}, {4000, true, 0}, {0, false, 3}, {8000, false, 2}};
  for (int i = 0; i < 5; ++i) {
    e[i].printerMemory = fonts[i].memory;
    e[i].downloadFileName = fonts[i].downloadFile ? 0 : kAbsentOffset;
    e[i].useCounter = fonts[i].counter;
    e[i].usedInDocument = 1;
  }
  p->devByte452 = 1;
  EXPECT_EQ(ResidentFontMemory(p), DWORD(1000 + 4000 + 8000 + 0x19000));
  EXPECT_EQ(e[0].usedInDocument, 0);
  EXPECT_EQ(e[1].usedInDocument, 1);
  EXPECT_EQ(e[3].usedInDocument, 1);
  p->devByte452 = 0;
  EXPECT_EQ(ResidentFontMemory(p), 0u);
}

TEST(DeviceFontWithoutTable, EveryReaderTakesTheNullTable) {
  DriverPdev p{};
  p.pdevMark = kPdevMarkPortrait;
  ResetDeviceFontUse(&p);
  EXPECT_EQ(ResidentDeviceFontMemory(nullptr), 0u);
  ClearDeviceFontUsedMarks(nullptr);
  NoteDeviceFontUse(&p, nullptr, 0);
  EXPECT_EQ(DeviceFontCount(nullptr), 0u);
  FreeDeviceFontTable(&p);
  EXPECT_EQ(p.deviceFontTable, nullptr);
}

TEST(IntHypot, RoundsUpWithoutOverflow) {
  struct Case {
    LONG a, b, length;
  };
  for (Case c : {Case{0, -7, 7}, {-9, 0, 9}, {3, 4, 5}, {1, 1, 2}, {46341, 46341, 65537}, {100000, 1, 100001},
                 {-2147483647 - 1, 0, 0x7FFFFFFF}, {2000000000, 2000000000, 0x7FFFFFFF}, {65535, 65535, 92681}}) {
    EXPECT_EQ(IntHypot(c.a, c.b), c.length) << c.a << ", " << c.b;
  }
  EXPECT_FLOAT_EQ(FloatHypot(0, -3.5f), 3.5f);
  EXPECT_FLOAT_EQ(FloatHypot(3000.0f, 4000.0f), 5000.0f);
}

TEST(KerningOrder, SortsBySecondThenFirstWithinTheRange) {
  std::mt19937 random(7);
  for (ULONG count : {0u, 1u, 2u, 3u, 17u, 200u}) {
    std::vector<FontKerningRecord> pairs(count + 2);
    for (auto& p : pairs) p = {WORD(random() % 6), WORD(random() % 4), SHORT(random() % 100), 0xEEEE};
    FontKerningRecord guard0 = pairs.front(), guard1 = pairs.back();
    auto* bytes = reinterpret_cast<BYTE*>(pairs.data() + 1);
    SortKerningPairs(bytes, count);
    EXPECT_EQ(memcmp(&pairs.front(), &guard0, 8), 0);  // nothing outside [start, end) is touched
    EXPECT_EQ(memcmp(&pairs.back(), &guard1, 8), 0);
    for (ULONG i = 2; i <= count; ++i) {
      DWORD a = DWORD(pairs[i - 1].second) << 16 | pairs[i - 1].first, b = DWORD(pairs[i].second) << 16 | pairs[i].first;
      EXPECT_LE(a, b) << count;
    }
  }
}

TEST(GlyphMapWidth, ReadsWithinTheMap) {
  // Segments 0x20-0x22 (glyphs 0-2) and 0x41 (glyph 3), then the closing segment.
  WORD words[] = {0, 1, 3, 1, 12, 0, 4, 0, 0, 6, 4, 1, 2, 0, 0x22, 0x41, 0xFFFF, 0, 0x20, 0x41, 0xFFFF,
                  WORD(-0x20), WORD(3 - 0x41), 1};
  GlyphMap map{reinterpret_cast<const BYTE*>(words), 30 + 3 * 6};
  ASSERT_EQ(map.Segments(), 3);
  BYTE widthBytes[] = {10, 0, 11, 0, 12, 0, 13, 0, 14, 0};
  WidthTable widths{widthBytes, 5};
  EXPECT_EQ(GlyphMapWidth(map, widths, 0x21), 11);
  EXPECT_EQ(GlyphMapWidth(map, widths, 0x41), 13);
  EXPECT_EQ(GlyphMapWidth(map, widths, 0x30), 10);    // below the segment that reaches it
  EXPECT_EQ(GlyphMapWidth(map, widths, 0xFFFF), 10);  // the closing segment maps to glyph 0
  GlyphMap cut{map.bytes, 40};  // cut short: the deltas read as 0, glyph 0x41 lies past the widths
  EXPECT_EQ(GlyphMapWidth(cut, widths, 0x41), 0);
  EXPECT_EQ(GlyphMapFirstChar(map), 0x20);
  EXPECT_EQ(GlyphMapLastChar(map), 0x41);
  WidthTable short_{widthBytes, 2};
  EXPECT_EQ(GlyphMapWidth(map, short_, 0x22), 0);  // past the width table
}

}  // namespace
}  // namespace zbtest
