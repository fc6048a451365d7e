// The PCL5 print model: the HP-GL/2 mode transitions and set-up, the logical operations
// and their shared cache, the input window, the palette slot cache (reuse by content,
// replacement by age, configuration, bounds of the store), the colour adjustments, and
// the routines the output stream and the colour code call.
#include "driver/bare_pdev.h"

#include <driver/pclxl/pclxl_encoder.h>
#include <driver/pcl5/print_model.h>
#include <driver/output/spool.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace zbtest {
namespace {

using namespace std::string_literals;

const std::string kCidIndex1 = "\x1B*v6W"s + std::string("\x00\x01\x01\x08\x08\x08", 6);
const std::string kCidIndex4 = "\x1B*v6W"s + std::string("\x00\x01\x04\x08\x08\x08", 6);
const std::string kCidIndex8 = "\x1B*v6W"s + std::string("\x00\x01\x08\x08\x08\x08", 6);
const std::string kCidDirect = "\x1B*v6W"s + std::string("\x00\x03\x00\x08\x08\x08", 6);
const std::string kCidDevice4 = "\x1B*v6W"s + std::string("\xFF\x03\x00\x04\x00\x00", 6);
const std::string kCidDevice2 = "\x1B*v6W"s + std::string("\xFF\x03\x00\x02\x00\x00", 6);

DWORD Rgb(BYTE r, BYTE g, BYTE b) { return DWORD(r) | DWORD(g) << 8 | DWORD(b) << 16; }
constexpr DWORD kWhite = 0xFFFFFF, kBlack = 0;

std::string Entry(DWORD c, int k) {
  return "\x1B*v" + std::to_string(c & 0xFF) + "a" + std::to_string((c >> 8) & 0xFF) + "b" +
         std::to_string((c >> 16) & 0xFF) + "c" + std::to_string(k) + "I";
}

class PrintModelTest : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    DriverPdev* p = pdev_.get();
    p->outputLanguage = kLanguagePcl5;
    p->hpglMode = kHpglNotSetUp;
    p->colorJob = 1;
    // The palette store as the enable lays it out, with a guard byte after it.
    GivePaletteSlots(p, store_, 1);
  }

  // Everything written since the last call, flushed.
  std::string Take() {
    FlushSpool(pdev_.get());
    std::vector<BYTE> w = Written();
    std::string all(w.begin(), w.end());
    std::string fresh = all.substr(taken_);
    taken_ = all.size();
    return fresh;
  }
  int Select(int group, std::vector<DWORD> entries, SHORT rop3 = 0, bool returnToHpgl = false,
             bool stayInPcl = true) {
    return SelectPaletteSlot(pdev_.get(), group, entries.empty() ? nullptr : entries.data(), SHORT(entries.size()),
                             returnToHpgl, stayInPcl, rop3);
  }
  const BYTE* SlotData(int group, int index) const {
    const PaletteSlotGroup& g = pdev_->paletteSlotGroups[group];
    return g.data + size_t(index) * g.entrySize;
  }

  std::vector<BYTE> store_;
  size_t taken_ = 0;
};

const std::string k300SetUp = "\x1B%1BINSP1IP0,0,1016,1016SC0,300,0,-300IR0,100PU0,0TR0PP1PW0LA1,4,2,1";
const std::string kSetUpTail = "\x1B%0A\x1B*p1P\x1B%1BCO\"Zembrik Enhanced GL/2\"";

TEST_F(PrintModelTest, Hpgl2ModeTransitions) {
  struct Case {
    WORD mode;
    bool on;
    SHORT opaque;
    std::string written;
    WORD after;
    int result;
  } cases[] = {
      {kHpglUnused, true, 0, "", kHpglUnused, 0},
      {kHpglUnused, false, 0, "", kHpglUnused, 0},
      {kHpglActive, true, 0, "", kHpglActive, 0},
      {kHpglActive, false, 0, "\x1B%0A", kHpglInPcl, 0},
      {kHpglInPcl, false, 0, "", kHpglInPcl, 0},
      {kHpglInPcl, true, 0, "\x1B%1B", kHpglActive, 0},
      {kHpglInPcl, true, 1, "\x1B*v0O\x1B%1B", kHpglActive, 0},
      {kHpglNotSetUp, false, 0, "", kHpglNotSetUp, 0},
      {kHpglNotSetUp, true, 0, "\x1B*p0P" + k300SetUp + kSetUpTail, kHpglActive, 1},
  };
  DriverPdev* p = pdev_.get();
  p->resolution = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.on ? " on" : " off"));
    p->hpglMode = c.mode;
    p->pclPatternState.patternOpaque = c.opaque;
    EXPECT_EQ(SetHpgl2Mode(p, c.on), c.result);
    EXPECT_EQ(Take(), c.written);
    EXPECT_EQ(p->hpglMode, c.after);
    if (c.opaque && c.on) {
      EXPECT_EQ(p->pclPatternState.patternOpaque, 0);
    }
  }
}

TEST_F(PrintModelTest, FirstEntryClearsTheHpglCachesAndWritesTheSetUpOfItsResolution) {
  DriverPdev* p = pdev_.get();
  for (WORD dpi : {300, 600, 1200, 400}) {
    SCOPED_TRACE(dpi);
    p->resolution = dpi;
    p->hpglMode = kHpglNotSetUp;
    p->hpglState.iwSet = 1;
    p->hpglState.hpglPenCache = 77;
    p->hpglState.hpglFillCache = 88;
    p->hpglState.hpglLineType = 8;
    p->hpglState.ropCache = 252;
    std::string setUp;
    if (dpi != 400) {
      std::string d = std::to_string(dpi);
      setUp = "\x1B%1BINSP1IP0,0,1016,1016SC0," + d + ",0,-" + d + "IR0,100PU0,0TR0PP1PW0LA1,4,2,1";
    }
    EXPECT_EQ(SetHpgl2Mode(p, true), 1);
    EXPECT_EQ(Take(), "\x1B*p0P" + setUp + kSetUpTail);
    EXPECT_EQ(p->hpglState.iwSet, 0);
    EXPECT_EQ(p->hpglState.hpglPenCache, 0);
    EXPECT_EQ(p->hpglState.hpglFillCache, 0);
    EXPECT_EQ(p->hpglState.hpglLineType, 0);
    EXPECT_EQ(p->hpglState.ropCache, 240);
    EXPECT_EQ(p->hpglState.hpglJoin, 2);
    EXPECT_EQ(p->hpglState.hpglCap, 0);
  }
}

TEST_F(PrintModelTest, LeavingHpgl2) {
  DriverPdev* p = pdev_.get();
  // Not final: the HP-GL/2 default logical operation again, then PCL5.
  p->hpglMode = kHpglActive;
  p->hpglState.ropCache = 252;
  LeaveHpgl2(p, false);
  EXPECT_EQ(Take(), "MC1,240\x1B%0A");
  EXPECT_EQ(p->hpglMode, kHpglInPcl);
  LeaveHpgl2(p, false);
  EXPECT_EQ(Take(), "");
  // Final, in any mode: HP-GL/2 is set up again on its next entry.
  for (WORD mode : {kHpglActive, kHpglInPcl, kHpglNotSetUp}) {
    p->hpglMode = mode;
    LeaveHpgl2(p, true);
    EXPECT_EQ(Take(), "\x1B%0A");
    EXPECT_EQ(p->hpglMode, kHpglNotSetUp);
  }
  p->hpglMode = kHpglUnused;
  LeaveHpgl2(p, true);
  LeaveHpgl2(p, false);
  EXPECT_EQ(Take(), "");
}

TEST_F(PrintModelTest, BinaryRasterOperationsBecomeRop3s) {
  const int expected[17] = {0x00, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                            0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  DriverPdev* p = pdev_.get();
  for (SHORT rop2 = 0; rop2 <= 16; ++rop2) {
    p->hpglState.ropCache = 0xFFFF;
    SetVectorRop(p, false, rop2);
    EXPECT_EQ(p->hpglState.ropCache, expected[rop2]) << rop2;
  }
  // A value outside the table is taken as copy-pen rather than read past it.
  SetVectorRop(p, false, 40);
  EXPECT_EQ(p->hpglState.ropCache, 0xF0);
}

TEST_F(PrintModelTest, LogicalOperationsShareOneCacheAndAreWrittenOnce) {
  DriverPdev* p = pdev_.get();
  p->hpglState.ropCache = kRopUnknown;
  SetPclRop(p, 252);
  SetPclRop(p, 252);
  EXPECT_EQ(Take(), "\x1B*l252O");
  SetVectorRop(p, true, 252);  // HP-GL/2 shares the cache
  EXPECT_EQ(Take(), "");
  SetVectorRop(p, true, 204);
  SetVectorRop(p, true, 204);
  EXPECT_EQ(Take(), "MC1,204");
  SetPclRop(p, 252);
  EXPECT_EQ(Take(), "\x1B*l252O");

  // PCL XL keeps its own cache and writes the ROP3 attribute and SetROP.
  p->outputLanguage = kLanguagePclXl;
  p->xlPageState.xlRopCache = 0xFC;
  SetVectorRop(p, true, 0xFC);
  EXPECT_EQ(Take(), "");
  SetVectorRop(p, false, 13);
  EXPECT_EQ(Take(), std::string("\xC0\xF0\xF8\x2C\x7B"));
  EXPECT_EQ(p->xlPageState.xlRopCache, 0xF0);
  EXPECT_EQ(p->hpglState.ropCache, 252);

  // The raster languages have no vector logical operation.
  p->outputLanguage = kLanguageRaster;
  SetVectorRop(p, true, 0x66);
  EXPECT_EQ(Take(), "");
}

TEST_F(PrintModelTest, InputWindowIsCached) {
  DriverPdev* p = pdev_.get();
  RECTL a{10, 20, 300, 400}, b{10, 20, 300, 401};
  SetHpgl2InputWindow(p, nullptr);
  EXPECT_EQ(Take(), "");
  SetHpgl2InputWindow(p, &a);
  SetHpgl2InputWindow(p, &a);
  EXPECT_EQ(Take(), "IW10,400,300,20");
  SetHpgl2InputWindow(p, &b);
  EXPECT_EQ(Take(), "IW10,401,300,20");
  SetHpgl2InputWindow(p, nullptr);
  SetHpgl2InputWindow(p, nullptr);
  EXPECT_EQ(Take(), "IW");
  // After the default window the same rectangle is written again.
  SetHpgl2InputWindow(p, &b);
  EXPECT_EQ(Take(), "IW10,401,300,20");
}

TEST_F(PrintModelTest, SamePaletteIsCreatedOnceThenSelectedOrLeftAlone) {
  DriverPdev* p = pdev_.get();
  const DWORD red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, red}), 0);
  EXPECT_EQ(Take(), "\x1B&p0i6c0S" + kCidIndex1 + Entry(kWhite, 0) + Entry(red, 1));
  EXPECT_EQ(p->slotState[0], 2);
  EXPECT_EQ(memcmp(SlotData(kGroupSolidFill, 0), std::vector<DWORD>{kWhite, red}.data(), 8), 0);
  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, red}), 0);
  EXPECT_EQ(Take(), "");

  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, blue}), 1);
  EXPECT_EQ(Take(), "\x1B&p1i6c1S" + kCidIndex1 + Entry(kWhite, 0) + Entry(blue, 1));
  EXPECT_EQ(p->slotState[0], 1);
  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, red}), 0);
  EXPECT_EQ(Take(), "\x1B&p0S");
  EXPECT_EQ(p->slotState[0], 2);
  EXPECT_EQ(p->slotState[1], 1);

  // A selection in another group demotes this one's selected slot.
  EXPECT_EQ(Select(kGroupText, {kWhite, red}), 18);
  EXPECT_EQ(p->slotState[0], 1);
  EXPECT_EQ(p->slotState[18], 2);
}

TEST_F(PrintModelTest, SeventhSolidColourReplacesTheLeastRecentlyUsedSlot) {
  DriverPdev* p = pdev_.get();
  std::vector<DWORD> colours;
  for (BYTE i = 1; i <= 7; ++i) colours.push_back(Rgb(i, 0, 0));
  for (int i = 0; i < 6; ++i) Select(kGroupSolidFill, {kWhite, colours[size_t(i)]});
  EXPECT_THAT(std::vector<BYTE>(p->slotAge, p->slotAge + 6), testing::ElementsAre(1, 1, 2, 3, 4, 5));
  // Slot 1 is used again, so slot 0 is the oldest.
  Select(kGroupSolidFill, {kWhite, colours[1]});
  EXPECT_THAT(std::vector<BYTE>(p->slotAge, p->slotAge + 6), testing::ElementsAre(1, 5, 1, 2, 3, 4));
  Take();
  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, colours[6]}), 0);
  EXPECT_EQ(Take(), "\x1B&p0S" + Entry(kWhite, 0) + Entry(colours[6], 1));
  EXPECT_THAT(std::vector<BYTE>(p->slotAge, p->slotAge + 6), testing::ElementsAre(5, 4, 1, 1, 2, 3));
  // The replaced colour is gone; the new one is found.
  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, colours[6]}), 0);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, colours[0]}), 2);  // the oldest now
  EXPECT_EQ(Take(), "\x1B&p2S" + Entry(kWhite, 0) + Entry(colours[0], 1));
}

TEST_F(PrintModelTest, ConfigurationByEntryCountAndGroup) {
  DriverPdev* p = pdev_.get();
  std::vector<DWORD> four(4, Rgb(1, 2, 3)), seventeen(17, Rgb(4, 5, 6));
  // {black, white} for a source copy is the fixed black-and-white palette: no entries.
  EXPECT_EQ(Select(kGroupTwoColourCopy, {kBlack, kWhite}, 204), 17);
  EXPECT_EQ(Take(), "\x1B&p17i6c17S\x1B*r1U");
  EXPECT_EQ(Select(kGroupImage1, {kWhite, kBlack | 0x55000000u}, 204), 13);  // the fourth byte is not colour
  EXPECT_EQ(Take(), "\x1B&p13i6c13S\x1B*r1U");
  EXPECT_EQ(Select(kGroupHatch, {kWhite, kBlack}, 0xF0), 12);  // not a source copy
  EXPECT_EQ(Take(), "\x1B&p12i6c12S" + kCidIndex1 + Entry(kWhite, 0) + Entry(kBlack, 1));
  Select(kGroupImage4, four);
  EXPECT_THAT(Take(), testing::StartsWith("\x1B&p14i6c14S" + kCidIndex4 + Entry(four[0], 0)));
  Select(kGroupImage8, seventeen);
  EXPECT_THAT(Take(), testing::StartsWith("\x1B&p15i6c15S" + kCidIndex8));
  EXPECT_EQ(Select(kGroupDirect, {}), 16);
  EXPECT_EQ(Take(), "\x1B&p16i6c16S" + kCidDirect);
  EXPECT_EQ(Select(kGroupDirect, {}), 16);  // no entries: any defined slot matches
  EXPECT_EQ(Take(), "");

  // The printer's own colour space by the image enhancement.
  const struct {
    WORD type;
    std::string cid;
  } device[] = {{7, kCidDevice4}, {5, kCidDevice2}, {0, ""}};
  for (const auto& d : device) {
    p->imageEnhanceType = d.type;
    p->slotState[20] = 0;
    EXPECT_EQ(Select(kGroupDevice, {}), 20);
    EXPECT_EQ(Take(), "\x1B&p20i6c20S" + d.cid) << d.type;
  }
}

// A reused slot keeps its configuration while the new palette needs the same one, and is
// configured again when it needs another (the fixed black-and-white palette takes no
// colours, and an index width fits one entry count).
TEST_F(PrintModelTest, ReusedSlotIsConfiguredAgainOnlyWhenItMustBe) {
  const DWORD red = Rgb(255, 0, 0);
  Select(kGroupTwoColourCopy, {kBlack, kWhite}, 204);
  Take();
  EXPECT_EQ(Select(kGroupTwoColourCopy, {kWhite, red}, 204), 17);
  EXPECT_EQ(Take(), "\x1B&p17S" + kCidIndex1 + Entry(kWhite, 0) + Entry(red, 1));
  EXPECT_EQ(Select(kGroupTwoColourCopy, {red, kWhite}, 204), 17);
  EXPECT_EQ(Take(), "\x1B&p17S" + Entry(red, 0) + Entry(kWhite, 1));
  EXPECT_EQ(Select(kGroupTwoColourCopy, {kWhite, kBlack}, 204), 17);
  EXPECT_EQ(Take(), "\x1B&p17S\x1B*r1U");

  // Brush palettes of another size in a reused slot.
  for (int i = 0; i < 6; ++i) Select(kGroupBrushPalette, {Rgb(BYTE(i), 1, 1), kWhite});
  Take();
  std::vector<DWORD> sixteen(16, Rgb(9, 9, 9));
  EXPECT_EQ(Select(kGroupBrushPalette, sixteen), 6);
  EXPECT_THAT(Take(), testing::StartsWith("\x1B&p6S" + kCidIndex4 + Entry(sixteen[0], 0)));
}

// A palette longer than its slot holds is sent but not stored: nothing spills into the
// next group's part of the store, and no later palette can match it by a prefix.
TEST_F(PrintModelTest, PaletteLongerThanItsSlotStaysOutOfTheStore) {
  DriverPdev* p = pdev_.get();
  auto entriesPart = [this] { return std::vector<BYTE>(store_.begin(), store_.begin() + kPaletteSlotStoreSize); };
  std::vector<BYTE> before = entriesPart();
  std::vector<DWORD> big(100);
  for (size_t i = 0; i < big.size(); ++i) big[i] = Rgb(BYTE(i), BYTE(i), 7);
  EXPECT_EQ(Select(kGroupBrushPalette, big), 6);
  std::string out = Take();
  EXPECT_THAT(out, testing::StartsWith("\x1B&p6i6c6S" + kCidIndex8));
  EXPECT_THAT(out, testing::EndsWith(Entry(big[99], 99)));
  EXPECT_EQ(entriesPart(), before);
  EXPECT_EQ(p->slotState[6], 0);
  // Its first 64 entries are not a palette of the cache.
  std::vector<DWORD> prefix(big.begin(), big.begin() + 64);
  Select(kGroupBrushPalette, prefix);
  EXPECT_THAT(Take(), testing::StartsWith("\x1B&p6i6c6S" + kCidIndex8));

  // Entries given to groups that store none are sent, not stored.
  before = entriesPart();
  EXPECT_EQ(Select(kGroupDirect, {Rgb(1, 1, 1), Rgb(2, 2, 2)}), 16);
  EXPECT_EQ(Take(), "\x1B&p16i6c16S" + kCidIndex1 + Entry(Rgb(1, 1, 1), 0) + Entry(Rgb(2, 2, 2), 1));
  EXPECT_EQ(Select(kGroupDevice, {Rgb(1, 1, 1)}), 20);
  EXPECT_EQ(Take(), "\x1B&p20i6c20S" + kCidIndex1 + Entry(Rgb(1, 1, 1), 0));
  // More entries than any palette holds: direct colour, no entries.
  std::vector<DWORD> huge(300, Rgb(3, 3, 3));
  EXPECT_EQ(Select(kGroupImage8, huge), 15);
  EXPECT_EQ(Take(), "\x1B&p15i6c15S" + kCidDirect);
  EXPECT_EQ(entriesPart(), before);
  EXPECT_EQ(store_.back(), 0xA5);
}

// A palette of exactly its slot's capacity is stored and found again; one entry more is
// sent and left out, so that the store beyond the slot is never touched.
TEST_F(PrintModelTest, PaletteAtTheSlotsCapacityAndOneMore) {
  DriverPdev* p = pdev_.get();
  for (int group : {kGroupSolidFill, kGroupBrushPalette, kGroupImage4}) {
    SCOPED_TRACE(group);
    const PaletteSlotGroup& g = p->paletteSlotGroups[group];
    const size_t capacity = g.entrySize / 4;
    std::vector<DWORD> palette(capacity + 1);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = Rgb(BYTE(i), BYTE(group), 9);
    const std::vector<BYTE> before = store_;
    auto unchanged = [&](size_t from, size_t to) {
      return std::equal(store_.begin() + from, store_.begin() + to, before.begin() + from);
    };

    EXPECT_EQ(Select(group, palette), g.firstSlot);
    EXPECT_TRUE(unchanged(0, kPaletteSlotStoreSize));
    EXPECT_EQ(p->slotState[g.firstSlot], 0);

    palette.pop_back();
    EXPECT_EQ(Select(group, palette), g.firstSlot);
    const size_t slotBegin = size_t(g.data - store_.data()), slotEnd = slotBegin + g.entrySize;
    EXPECT_TRUE(unchanged(0, slotBegin));
    EXPECT_TRUE(unchanged(slotEnd, kPaletteSlotStoreSize));
    EXPECT_EQ(memcmp(SlotData(group, 0), palette.data(), g.entrySize), 0);
    Take();
    EXPECT_EQ(Select(group, palette), g.firstSlot);
    EXPECT_EQ(Take(), "");  // found in the cache, already the active palette
  }
}

TEST_F(PrintModelTest, ModeSwitchesAroundASelection) {
  DriverPdev* p = pdev_.get();
  p->hpglMode = kHpglActive;
  // Back to HP-GL/2 after a new palette.
  Select(kGroupPen, {kWhite, Rgb(1, 2, 3)}, 0, true, false);
  std::string out = Take();
  EXPECT_THAT(out, testing::StartsWith("\x1B%0A\x1B&p19i6c19S"));
  EXPECT_THAT(out, testing::EndsWith("\x1B%1B"));
  EXPECT_EQ(p->hpglMode, kHpglActive);
  // Already selected: only the stay-in-PCL request acts.
  Select(kGroupPen, {kWhite, Rgb(1, 2, 3)}, 0, true, false);
  EXPECT_EQ(Take(), "");
  Select(kGroupPen, {kWhite, Rgb(1, 2, 3)}, 0, false, true);
  EXPECT_EQ(Take(), "\x1B%0A");
  EXPECT_EQ(p->hpglMode, kHpglInPcl);
}

TEST_F(PrintModelTest, NewPalettesCarryTheColourAdjustmentsOfTheirObjects) {
  DriverPdev* p = pdev_.get();
  p->modelW26[4] = 0x0008;
  p->objectMode1 = 1;
  memcpy(p->objectAdjust1, "\x03\x04\x0A", 3);
  p->objectMode2 = 3;
  memcpy(p->objectAdjust2, "\x05\x06\x19", 3);
  p->objectMode3 = 0;
  memcpy(p->objectAdjust3, "\x07\x08\x64", 3);
  auto adjustments = [](const char* gamma, BYTE a, BYTE b, const std::string& render) {
    return "\x1B*t"s + gamma + "I\x1B*o3W\x06"s + std::string(1, '\0') + char(a) + "\x1B*o3W\x06\x01"s + char(b) + render;
  };
  Select(kGroupText, {kWhite, Rgb(1, 0, 0)});
  EXPECT_EQ(Take(), "\x1B&p18i6c18S" + kCidIndex1 + adjustments("1.0", 3, 4, "\x1B*t13J") + Entry(kWhite, 0) +
                        Entry(Rgb(1, 0, 0), 1));
  Select(kGroupPen, {kWhite, Rgb(1, 0, 0)});
  EXPECT_THAT(Take(), testing::HasSubstr(adjustments("2.5", 5, 6, "")));  // mode 3: no render command
  Select(kGroupImage4, std::vector<DWORD>(16, kBlack));
  EXPECT_THAT(Take(), testing::HasSubstr(adjustments("10.0", 7, 8, "\x1B*t7J")));  // ten and more still a number
  Select(kGroupDevice, {});
  EXPECT_THAT(Take(), testing::HasSubstr(adjustments("2.5", 5, 6, "")));
  // A palette found again carries none.
  Select(kGroupText, {kWhite, Rgb(1, 0, 0)});
  EXPECT_EQ(Take(), "\x1B&p18S");
}

TEST_F(PrintModelTest, AdjustmentRoutinesLeaveHpgl2First) {
  DriverPdev* p = pdev_.get();
  p->hpglMode = kHpglActive;
  p->objectMode2 = 2;
  p->objectAdjust2[2] = 255;
  SendObjectAdjustments2(p);
  EXPECT_EQ(Take(), "\x1B%0A\x1B*t25.5I\x1B*o3W\x06"s + std::string(1, '\0') + std::string(1, '\0') +
                        "\x1B*o3W\x06\x01"s + std::string(1, '\0') + "\x1B*t0J");
}

TEST_F(PrintModelTest, RecordWithoutPalettesSelectsNothing) {
  DriverPdev* p = pdev_.get();
  EXPECT_EQ(Select(11, {kWhite}), -1);
  EXPECT_EQ(Select(-1, {kWhite}), -1);
  p->paletteSlotStore = nullptr;
  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, kBlack}), -1);
  p->paletteSlotStore = store_.data();
  for (PaletteSlotGroup& g : p->paletteSlotGroups) g = PaletteSlotGroup{};  // a mono job
  EXPECT_EQ(Select(kGroupSolidFill, {kWhite, kBlack}), -1);
  ClearTextColorSlots(p);
  EXPECT_EQ(Take(), "");
}

TEST_F(PrintModelTest, DemotionClearingAndTheDefaultColour) {
  DriverPdev* p = pdev_.get();
  Select(kGroupText, {kWhite, Rgb(1, 0, 0)});
  Select(kGroupSolidFill, {kWhite, Rgb(2, 0, 0)});
  p->slotState[5] = 2;  // as a caller that went round the cache would leave it
  DemoteSelectedSlots(p);
  EXPECT_EQ(p->slotState[0], 1);
  EXPECT_EQ(p->slotState[5], 1);
  EXPECT_EQ(p->slotState[18], 1);
  ClearTextColorSlots(p);
  EXPECT_EQ(p->slotState[18], 0);
  EXPECT_EQ(p->slotState[0], 1);
  Take();

  RestoreDefaultColor(p);
  EXPECT_EQ(Take(), "");
  p->pclPatternState.restorePending = 1;
  RestoreDefaultColor(p);
  RestoreDefaultColor(p);
  EXPECT_EQ(Take(), "\x1B*p0P\x1B*r1U\x1B*v1S\x1B*p1P");
  EXPECT_EQ(p->pclPatternState.restorePending, 0);
}

// Text printed from the deferred buffer changed the printer's palette behind the cache.
TEST_F(PrintModelTest, DeferredTextDemotesSlotsAndForgetsTextColours) {
  DriverPdev* p = pdev_.get();
  p->deferredBuffer = deferred_.data();
  Select(kGroupText, {kWhite, Rgb(1, 0, 0)});
  FlushDeferredSpool(p);  // nothing deferred: the cache stands
  EXPECT_EQ(p->slotState[18], 2);
  p->deferOutput = 1;
  WriteSpoolText(p, "text");
  p->deferOutput = 0;
  Select(kGroupSolidFill, {kWhite, Rgb(2, 0, 0)});
  FlushDeferredSpool(p);
  EXPECT_EQ(p->slotState[0], 1);
  EXPECT_EQ(p->slotState[18], 0);
}

}  // namespace
}  // namespace zbtest
