// Building the device record from a settings record: refusals, the language, duplex and
// n-up rules, the journal mode, the blocks the record owns and their release.
#include <gtest/gtest.h>
#include <standin/spooler_store.h>

#include <cstring>

#include "support/driver_device.h"

namespace zbtest {
namespace {

using standin::SettingsRecordOptions;

// Builds device records from a default settings record that each test alters through a small
// function, then reads the result from the record, the context's devmode and the engine's
// counters. Create gives null for a refused record, so refusals and successes go through the same
// path. Destroying the context disables the device, and the live block count must then be back at
// the baseline taken before the test. The cases run from refusals over language, n-up, duplex and
// journal choices to ownership and failed allocations.
class EnablePdevTest : public DriverTest {
 protected:
  // Creates a device context from the default record changed by `tweak`.
  std::unique_ptr<standin::DeviceContext> Create(const DevmodeTweak& tweak, SettingsRecordOptions options = {}) {
    auto dc = std::make_unique<standin::DeviceContext>(host_, printer_);
    // The refused context is destroyed on this return, so a caller that counts blocks after a null
    // result sees only what the driver left behind.
    if (!dc->Create(Settings(options, tweak))) return nullptr;
    return dc;
  }
};

TEST_F(EnablePdevTest, RefusesUnusableRecords) {
  struct Case {
    const char* what;
    DevmodeTweak tweak;
    // A wrong private version is refused without touching the last error, so 0 stays; the other
    // refusals set 87, ERROR_INVALID_PARAMETER.
    DWORD lastError;
  };
  const Case cases[] = {
      {"private version 565", [](DriverDevmode& d) { d.priv.pdVersion = 565; }, 0},
      {"resolution 0", [](DriverDevmode& d) { d.pub.dmPrintQuality = 0; }, 87},
      {"negative resolution", [](DriverDevmode& d) { d.pub.dmPrintQuality = DMRES_HIGH; }, 87},
      {"printable width 0", [](DriverDevmode& d) { d.priv.pdPageFormat.printableWidth = 0; }, 87},
      {"printable height 0", [](DriverDevmode& d) { d.priv.pdPageFormat.printableHeight = 0; }, 87},
      {"paper width 0", [](DriverDevmode& d) { d.priv.pdPageFormat.paperWidth = 0; }, 87},
      {"resolved paper height 0", [](DriverDevmode& d) { d.priv.pdPageFormat.resolvedPaperHeight = 0; }, 87},
      {"brightness index 9", [](DriverDevmode& d) { d.priv.pdBrightness = 9; }, 87},
      {"language 3", [](DriverDevmode& d) { d.priv.pdLanguage = 3; }, 87},
      {"automatic language resolving to 7",
       [](DriverDevmode& d) {
         // Language 6 asks for the automatic choice. The value refused here is the 7 it resolves
         // to, so the check has to come after the resolution.
         d.priv.pdLanguage = 6;
         d.priv.pdLanguageAuto = 7;
       },
       87},
      {"n-up frames of no size",
       [](DriverDevmode& d) {
         // Code 7 puts 16 pages on the sheet. With four frames across, a paper width of 3 gives 3
         // / 4 = 0 in whole numbers, so the frames have no width although the paper itself has
         // one.
         d.priv.pdNupCode = 7;
         d.priv.pdPageFormat.resolvedPaperWidth = 3;
       },
       87},
  };
  for (const Case& c : cases) {
    standin::SetLastErrorValue(0);
    EXPECT_EQ(Create(c.tweak), nullptr) << c.what;
    EXPECT_EQ(standin::LastError(), c.lastError) << c.what;
    // A refusal can come after part of the record is built, so the block count is compared after
    // each case and not once at the end.
    EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_) << c.what;
  }
  // The untouched record is accepted, which shows that each refusal above was caused by its tweak.
  EXPECT_NE(Create({}), nullptr);
}

TEST_F(EnablePdevTest, ResolvesTheOutputLanguage) {
  struct Case {
    const char* what;
    DevmodeTweak tweak;
    BYTE recordLanguage;
    BYTE devmodeLanguage;
    // In these cases the value follows the final language, not the requested one: 0xFFFF when the
    // job ends up as PCL5, 0 otherwise.
    WORD hpglMode;
  };
  const Case cases[] = {
      {"PCL5", [](DriverDevmode&) {}, 1, 1, 0xFFFF},
      {"PCL XL", [](DriverDevmode& d) { d.priv.pdLanguage = 2; }, 2, 2, 0},
      {"monochrome raster", [](DriverDevmode& d) { d.priv.pdLanguage = 0; }, 0, 0, 0},
      {"automatic, override taken",
       [](DriverDevmode& d) {
         // The override wins over the automatic candidate, which this case leaves at its default.
         d.priv.pdLanguage = 6;
         d.priv.pdLanguageOverride = 2;
       },
       2, 2, 0},
      {"automatic colour job on a tile model",
       [](DriverDevmode& d) {
         // The candidate is PCL5 (1), but a colour job on a model with bit 0x8000 in word 30 is
         // moved on to tiles (5).
         d.priv.pdLanguage = 6;
         d.priv.pdLanguageAuto = 1;
         d.pub.dmColor = 2;
         d.priv.pdModel.w[30] = 0x8000;
       },
       5, 5, 0},
      {"raster on four pages per sheet becomes PCL5",
       [](DriverDevmode& d) {
         // Code 3 is four pages per sheet. Raster is given up for PCL5 here, and hpglMode follows
         // to 0xFFFF.
         d.priv.pdLanguage = 0;
         d.priv.pdNupCode = 3;
       },
       1, 1, 0xFFFF},
      {"tiles with an overlay drawn at page start become PCL5",
       [](DriverDevmode& d) {
         // The overlay fields are what forces PCL5: tiles on their own stay at 5, even on an n-up
         // sheet, as TilesOnAnNupSheetPrintTrueTypeAsBitmaps shows.
         d.priv.pdLanguage = 5;
         d.priv.pdWords596[1] = 7;
         d.priv.pdByte467 = 1;
       },
       1, 1, 0xFFFF},
  };
  for (const Case& c : cases) {
    auto dc = Create(c.tweak);
    ASSERT_NE(dc, nullptr) << c.what;
    const DriverPdev* p = PdevOf(*dc);
    EXPECT_EQ(p->outputLanguage, c.recordLanguage) << c.what;
    EXPECT_EQ(p->enableLanguage, c.recordLanguage) << c.what;
    EXPECT_EQ(p->hpglMode, c.hpglMode) << c.what;
    // The settled language must also stand in the context's devmode and in the copy the record
    // keeps; otherwise later readers of either would act on the requested value.
    EXPECT_EQ(AsDevmode(dc->Devmode())->priv.pdLanguage, c.devmodeLanguage) << c.what;
    EXPECT_EQ(p->keptDevmode->priv.pdLanguage, c.devmodeLanguage) << c.what;
  }
}

TEST_F(EnablePdevTest, AutomaticLanguageWritesTheCandidateBack) {
  // The caller's record says the candidate (1); the device renders tiles (5).
  auto dc = Create([](DriverDevmode& d) {
    d.priv.pdLanguage = 6;
    // With 0xFF no override is taken, so the result has to come from the candidate and the colour
    // rule.
    d.priv.pdLanguageOverride = 0xFF;
    d.priv.pdLanguageAuto = 1;
    d.pub.dmColor = 2;
    d.priv.pdModel.w[30] = 0x8000;
  });
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(PdevOf(*dc)->outputLanguage, 5);
  EXPECT_EQ(PdevOf(*dc)->colorJob, 1);
}

TEST_F(EnablePdevTest, TilesOnAnNupSheetPrintTrueTypeAsBitmaps) {
  auto dc = Create([](DriverDevmode& d) {
    d.priv.pdLanguage = 5;
    d.priv.pdNupCode = 3;
    d.priv.pdRenderSelect = 2;
    d.pub.dmTTOption = DMTT_DOWNLOAD;
  });
  ASSERT_NE(dc, nullptr);
  const DriverPdev* p = PdevOf(*dc);
  EXPECT_EQ(p->outputLanguage, 5);
  EXPECT_EQ(p->pagesPerSheet, 4);
  EXPECT_EQ(p->ttOption, DMTT_BITMAP);
  // The download option asked for is replaced in the devmode as well as in the record, so both
  // name the same TrueType handling.
  EXPECT_EQ(AsDevmode(dc->Devmode())->pub.dmTTOption, DMTT_BITMAP);
  EXPECT_EQ(p->devFlag225, 0);
}

TEST_F(EnablePdevTest, PagesPerSheetFromTheNupCode) {
  // The counts follow no formula: 1, 2, 3, 4, 6, 9, 12 and 16 for codes 0 to 7. Code 8 goes back
  // to a single page.
  const std::pair<BYTE, BYTE> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 9}, {6, 12}, {7, 16}, {8, 1}};
  for (auto [code, pages] : cases) {
    auto dc = Create([code](DriverDevmode& d) { d.priv.pdNupCode = code; });
    ASSERT_NE(dc, nullptr) << int(code);
    EXPECT_EQ(PdevOf(*dc)->pagesPerSheet, pages) << int(code);
    // The page count cannot tell code 8 from code 0, so the order field is checked too.
    if (code == 8) {
      EXPECT_EQ(PdevOf(*dc)->nupOrder, 1);
    }
  }
}

TEST_F(EnablePdevTest, DuplexRules) {
  struct Case {
    const char* what;
    // Bit 0x02 stands for long edge (dmDuplex 2) and bit 0x01 for short edge (dmDuplex 3). Long
    // edge with only 0x01 set finds no matching bit and, without a duplex model, falls back to
    // simplex, 1.
    BYTE caps;
    SHORT duplex;
    WORD w28;
    BYTE converted;
    BYTE expectDuplex;
    // Set when duplex is kept on the strength of the model word alone: the unit reports no bits,
    // yet 2 survives and job flag 0x08 is raised.
    bool expectFlag3;
    WORD expectCopies;
  };
  const Case cases[] = {
      {"long edge on a duplex unit", 0x02, 2, 0, 0, 2, false, 3},
      {"short edge on a duplex unit", 0x01, 3, 0, 0, 3, false, 3},
      {"long edge without the unit's bit, no duplex model", 0x01, 2, 0, 0, 1, false, 3},
      {"simplex asked", 0x03, 1, 0x0800, 0, 1, false, 3},
      {"duplex model without a usable unit", 0x00, 2, 0x0800, 0, 2, true, 3},
      {"the same in a converted job", 0x00, 2, 0x1000, 0x80, 2, true, 1},
  };
  for (const Case& c : cases) {
    auto dc = Create([&c](DriverDevmode& d) {
      d.priv.pdDuplexCaps = c.caps;
      d.pub.dmDuplex = c.duplex;
      d.priv.pdModel.w[28] = c.w28;
      d.priv.pdConvertedJob = c.converted;
      // Three collated copies are asked for in every case, so the converted job's drop to one copy
      // is visible.
      d.pub.dmCopies = 3;
      d.pub.dmCollate = 1;
    });
    ASSERT_NE(dc, nullptr) << c.what;
    const DriverPdev* p = PdevOf(*dc);
    EXPECT_EQ(p->duplex, c.expectDuplex) << c.what;
    EXPECT_EQ((p->jobFlags & 0x08) != 0, c.expectFlag3) << c.what;
    EXPECT_EQ(p->copies, c.expectCopies) << c.what;
    // Collation goes with the copies: once they are forced to 1, it is cleared too.
    EXPECT_EQ(p->collate, c.expectCopies == 1 ? 0 : 1) << c.what;
  }
}

TEST_F(EnablePdevTest, JournalMode) {
  struct Case {
    const char* what;
    DevmodeTweak tweak;
    // Mode 4 means that the driver records its own journal. It is decided apart from the language,
    // so PCL5 can run in mode 1, 2 or 4.
    BYTE journalMode;
    BYTE language;
    BYTE allowEngineJournal;
  };
  const Case cases[] = {
      {"language 4 records the journal", [](DriverDevmode& d) { d.priv.pdLanguage = 4; }, 4, 4, 0},
      {"language 4 with render select 0 still records it",
       [](DriverDevmode& d) {
         // Render select 0 makes the raster language render directly further down, but it does not
         // stop language 4 from recording.
         d.priv.pdLanguage = 4;
         d.priv.pdRenderSelect = 0;
       },
       4, 4, 0},
      {"language 4 in a converted job renders PCL5",
       [](DriverDevmode& d) {
         // A converted job must not be recorded again, so language 4 gives way to a real output
         // language and mode 1.
         d.priv.pdLanguage = 4;
         d.priv.pdConvertedJob = 0x80;
       },
       1, 1, 0},
      {"language 4 in a replayed job renders PCL XL when that is automatic",
       [](DriverDevmode& d) {
         // Here the replacement is the automatic candidate, 2, and the mode keeps the 0x40 of the
         // job kind.
         d.priv.pdLanguage = 4;
         d.priv.pdLanguageAuto = 2;
         d.priv.pdConvertedJob = 0x40;
         d.priv.pdRenderSelect = 1;
       },
       0x40, 2, 1},
      {"PCL5 without journal features", [](DriverDevmode&) {}, 1, 1, 0},
      {"PCL5 with blank pages printed", [](DriverDevmode& d) { d.priv.pdPrintBlankPages = 1; }, 4, 1, 0},
      {"raster language records the journal", [](DriverDevmode& d) { d.priv.pdLanguage = 0; }, 4, 0, 0},
      {"render select 0 renders", [](DriverDevmode& d) {
         // The case before has the same language and records; only render select 0 turns mode 4
         // into mode 1.
         d.priv.pdLanguage = 0;
         d.priv.pdRenderSelect = 0;
       },
       1, 0, 0},
      {"render select 1 with job kind 2 lets the engine journal",
       [](DriverDevmode& d) {
         d.priv.pdRenderSelect = 1;
         d.priv.pdConvertedJob = 2;
       },
       2, 1, 1},
  };
  for (const Case& c : cases) {
    auto dc = Create(c.tweak);
    ASSERT_NE(dc, nullptr) << c.what;
    const DriverPdev* p = PdevOf(*dc);
    EXPECT_EQ(p->journalMode, c.journalMode) << c.what;
    EXPECT_EQ(p->outputLanguage, c.language) << c.what;
    EXPECT_EQ(p->allowEngineJournal, c.allowEngineJournal) << c.what;
    // The two masks differ only in bit 0x2000, GCAPS_DONTJOURNAL, which has to be clear for the
    // engine to journal.
    EXPECT_EQ(dc->DevInfo().flGraphicsCaps, c.allowEngineJournal ? 0x2005FFu : 0x2025FFu) << c.what;
    bool journal = c.journalMode == 4;
    // Which table is built depends on the mode: a recording device gets the object table, a
    // rendering one the download table, and neither gets both.
    EXPECT_EQ(p->objectTable != nullptr, journal) << c.what;
    EXPECT_EQ(p->downloadTable != nullptr, !journal) << c.what;
  }
}

TEST_F(EnablePdevTest, CopiesTheSettingsIntoTheRecord) {
  auto dc = Create(
      [](DriverDevmode& d) {
        d.priv.pdMemoryMB = 0;
        d.priv.pdOutputBin = 3;
        d.priv.pdByte1081 = 0;
        d.priv.pdByte1082 = 0x82;
        d.priv.pdBytes1234[1] = 0x35;
        strcpy(d.priv.pdString468, "FIRST");
        d.priv.pdPrintBlankPages = 0;
      },
      SettingsRecordOptions{.orientation = 2});
  ASSERT_NE(dc, nullptr);
  const DriverPdev* p = PdevOf(*dc);
  EXPECT_EQ(p->pdevMark, kPdevMarkLandscape);
  EXPECT_EQ(p->printerMemory, 0u);  // 0 MB is less than the reserve: no memory, not a wrap to 4 GB
  EXPECT_EQ(p->outputBin, 3);
  EXPECT_EQ(p->devByte1077[7], 0x82);
  EXPECT_EQ(p->devByte1077[6], 0x35);
  EXPECT_STREQ(p->overlayStream1, "FIRST");
  EXPECT_EQ(p->resolution, 600);
  EXPECT_EQ(p->nextFontId, 0x4000);
  // Minus one means none: no font is selected and the list is empty. Zero would not do if it can
  // be a real index.
  EXPECT_EQ(p->selectedFontId, -1);
  EXPECT_EQ(p->lruHead, -1);
  // The default job is PCL5, which is not banded, so its single band is the whole printable
  // height.
  EXPECT_EQ(p->bandHeight, p->pageFormat.printableHeight);
  EXPECT_EQ(std::u16string(p->portName), u"LPT1:");
  EXPECT_EQ(std::u16string(p->deviceName), u"Zembrik Laser");
  EXPECT_EQ(static_cast<const WORD*>(p->downloadTable)[0], 10);
  EXPECT_EQ(static_cast<const WORD*>(p->downloadTable)[1], 0);
  // With one page per sheet the first frame reaches across the full scaled width.
  EXPECT_EQ(p->frameTable[0].right, p->scaledWidth);
  for (HSURF pattern : dc->Patterns()) EXPECT_EQ(pattern, nullptr);
}

TEST_F(EnablePdevTest, LongNamesAreCutAndAMissingPortIsNone) {
  auto dc = std::make_unique<standin::DeviceContext>(host_, printer_);
  ASSERT_TRUE(dc->Create(Settings(), u""));  // the host passes no port for an empty one
  EXPECT_EQ(std::u16string(PdevOf(*dc)->portName), u"None");

  std::string longName(40, 'P');
  standin::spooler::Printer printer;
  printer.name = longName;
  printer.driver = "Zembrik Laser";
  ASSERT_TRUE(standin::spooler::AddPrinter(printer));
  standin::DeviceContext wide(host_, longName);
  ASSERT_TRUE(wide.Create(Settings()));
  // Forty characters are cut to 31, which leaves the last place of a 32-character name for the
  // terminator.
  EXPECT_EQ(std::u16string(PdevOf(wide)->deviceName), std::u16string(31, u'P'));
}

TEST_F(EnablePdevTest, FontSubstitutesAreSplitAndTerminated) {
  // Stored without a terminator: the copy must still end.
  const char value[] = {'A', 'r', 'i', 'a', 'l', '=', 'H', 'e', 'l', 'v', ';', 'T', 'i', 'm', 'e', 's', '=', 'T', 'm'};
  // The stored size is exactly the 19 characters, so the driver must add the final zero itself or
  // "Tm" would run on into whatever follows.
  ASSERT_TRUE(standin::spooler::SetData(printer_, "FontSubstitutes", REG_BINARY, value, sizeof value));
  auto dc = Create({});
  ASSERT_NE(dc, nullptr);
  const char* names = PdevOf(*dc)->fontSubstitutes;
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(names, "Arial");
  // The separators become terminators in place, so offsets are those of the stored text: "Arial"
  // and its zero take 6 bytes, "Helv" and its zero 5 more, which puts "Times" at 11 and "Tm" at
  // 17.
  EXPECT_STREQ(names + 6, "Helv");
  EXPECT_STREQ(names + 11, "Times");
  EXPECT_STREQ(names + 17, "Tm");
}

TEST_F(EnablePdevTest, DoubleByteFontMemory) {
  const BYTE marker = 1;
  ASSERT_TRUE(standin::spooler::SetData(printer_, "DBCSpfm", REG_BINARY, &marker, 1));
  auto dc = Create([](DriverDevmode& d) {
    d.priv.pdMemoryMB = 16;
    d.priv.pdModel.w[26] = 0x0200;
  });
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(PdevOf(*dc)->dbcsPresent, 1);
  // This comes to 1,048,576 bytes, 1 MB on a 16 MB printer.
  EXPECT_EQ(PdevOf(*dc)->dbcsFontMemory, 8u * 0x20000u);
}

TEST_F(EnablePdevTest, PaletteSlotsOfAColourPcl5Job) {
  auto dc = Create([](DriverDevmode& d) { d.pub.dmColor = 2; });
  ASSERT_NE(dc, nullptr);
  const DriverPdev* p = PdevOf(*dc);
  ASSERT_NE(p->paletteSlotStore, nullptr);
  // The differences give the slots per group: six each for the first two, then one for each later
  // group.
  const WORD firstSlots[kPaletteSlotGroups] = {0, 6, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const BYTE* expected = p->paletteSlotStore;
  for (int i = 0; i < kPaletteSlotGroups; ++i) {
    EXPECT_EQ(p->paletteSlotGroups[i].firstSlot, firstSlots[i]) << i;
    EXPECT_EQ(p->paletteSlotGroups[i].data, expected) << i;
    // The groups lie end to end in one block, so each must start where the count times entry size
    // of the one before ends. A wrong size in any group shifts all the later ones.
    expected += p->paletteSlotGroups[i].count * p->paletteSlotGroups[i].entrySize;
  }
  // The last group has to end exactly at the end of the store, with no overrun and no unused tail.
  EXPECT_EQ(expected - p->paletteSlotStore, ptrdiff_t(kPaletteSlotStoreSize));
  EXPECT_EQ(dc->GdiInfo().cBitsPixel, 24u);
}

TEST_F(EnablePdevTest, DisableFreesEveryBlock) {
  // Language 3 is left out because the driver refuses it.
  for (BYTE language : {BYTE(0), BYTE(1), BYTE(2), BYTE(4), BYTE(5)}) {
    {
      auto dc = Create([language](DriverDevmode& d) {
        d.priv.pdLanguage = language;
        d.pub.dmColor = 2;
      });
      ASSERT_NE(dc, nullptr) << int(language);
      // Without this the comparison after the scope would also pass for a device that had
      // allocated nothing.
      EXPECT_GT(LiveDriverBlocks(), baselineBlocks_);
    }
    EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_) << int(language);
    EXPECT_EQ(standin::engine::LiveSurfaces(), 0) << int(language);
    EXPECT_EQ(standin::engine::LivePalettes(), 0) << int(language);
  }
}

TEST_F(EnablePdevTest, AnEnableThatFailsHalfWayFreesWhatItBuilt) {
  // Fail the first, second, ... pool allocation in turn until the enable gets through:
  // every failure must return nothing and leave no block behind.
  for (BYTE language : {BYTE(1), BYTE(4), BYTE(5)}) {
    bool succeeded = false;
    // The limit of 64 ends the loop if the enable never succeeds; the check after it then reports
    // the language.
    for (int64_t allowed = 0; allowed < 64 && !succeeded; ++allowed) {
      standin::engine::FailPoolAllocationAfter(allowed);
      auto dc = Create([language](DriverDevmode& d) {
        d.priv.pdLanguage = language;
        d.pub.dmColor = 2;
      });
      // Failing is switched off before anything else runs, so that the release and the next
      // attempt start with a working pool.
      standin::engine::FailPoolAllocationAfter(-1);
      succeeded = dc != nullptr;
      // On the successful pass the context still holds its blocks and has to go before the count.
      dc.reset();
      EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_) << "language " << int(language) << ", failing allocation "
                                                     << allowed;
    }
    EXPECT_TRUE(succeeded) << int(language);
  }
}

}  // namespace
}  // namespace zbtest
