// The dispatch wrappers on invalid records and skipped pages, the surfaces of each
// language, and what a reset carries from one device record to the next.
#include <gtest/gtest.h>

#include <cstring>

#include "support/driver_device.h"

namespace zbtest {
namespace {

using standin::SettingsRecordOptions;

// Calls driver functions straight from the table, past the context, to see how the wrappers treat
// invalid records, skipped pages and wrong surfaces. Other tests drive a device context and look
// at the surface or record that results. The reset tests change a live record by hand, reset the
// context with new settings and compare the fresh record with what was planted. After a reset the
// old record is gone, so they keep its pointers for comparison only.
class DispatchTest : public DriverTest {
 protected:
  // Nothing ties the function type to the index, so each caller has to name a matching pair.
  template <class F>
  F Fn(ULONG index) {
    return host_.Fn<F>(index);
  }
};

using PFN_DrvFillPath = BOOL(WINAPI*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_DrvStrokePath = BOOL(WINAPI*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using PFN_DrvTextOut = BOOL(WINAPI*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);
using PFN_DrvCopyBits = BOOL(WINAPI*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
using PFN_DrvRealizeBrush = BOOL(WINAPI*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);

TEST_F(DispatchTest, InvalidRecordsAreRefused) {
  std::vector<BYTE> bogus(kPdevSize, 0);  // no validity mark
  // Both ways of being invalid are tried: no record at all, and one of full size whose bytes,
  // validity mark included, are zero.
  for (void* record : {static_cast<void*>(nullptr), static_cast<void*>(bogus.data())}) {
    FakeSurface s(record);
    // The error is preset to 12345, so a wrapper that leaves it alone can be told from one that
    // sets 87. It is put back after each call so that one result cannot leak into the next check.
    auto expectRefused = [&](BOOL result, bool setsError, const char* what) {
      EXPECT_FALSE(result) << what;
      EXPECT_EQ(standin::LastError(), setsError ? 87u : 12345u) << what;
      standin::SetLastErrorValue(12345);
    };
    standin::SetLastErrorValue(12345);
    expectRefused(Fn<standin::PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&s.so, nullptr, 1), true, "StartDoc");
    expectRefused(Fn<standin::PFN_DrvStartPage>(INDEX_DrvStartPage)(&s.so), true, "StartPage");
    expectRefused(Fn<standin::PFN_DrvSendPage>(INDEX_DrvSendPage)(&s.so), true, "SendPage");
    expectRefused(Fn<standin::PFN_DrvEndDoc>(INDEX_DrvEndDoc)(&s.so, 0), true, "EndDoc");
    expectRefused(BOOL(Fn<standin::PFN_DrvEscape>(INDEX_DrvEscape)(&s.so, 5012, 0, nullptr, 0, nullptr)), true,
                  "Escape");
    expectRefused(Fn<PFN_DrvStrokePath>(INDEX_DrvStrokePath)(&s.so, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                              nullptr, 0),
                  true, "StrokePath");
    // The one wrapper in this list that refuses without setting an error.
    expectRefused(Fn<PFN_DrvFillPath>(INDEX_DrvFillPath)(&s.so, nullptr, nullptr, nullptr, nullptr, 0, 0), false,
                  "FillPath");
    // The brush is null, so the record can only be reached through the target surface, the second
    // argument.
    expectRefused(Fn<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush)(nullptr, &s.so, nullptr, nullptr, nullptr, 0), true,
                  "RealizeBrush");
    // This function returns a surface handle, so the comparison with null turns it into the
    // success value the helper expects.
    expectRefused(Fn<standin::PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(reinterpret_cast<DHPDEV>(record)) !=
                      nullptr,
                  true, "EnableSurface");
    expectRefused(Fn<standin::PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(reinterpret_cast<DHPDEV>(record),
                                                                     reinterpret_cast<DHPDEV>(record)),
                  true, "ResetPDEV");
  }
}

TEST_F(DispatchTest, SkippedPagesAreCountedAndNothingIsDrawn) {
  standin::DeviceContext dc(host_, printer_);
  ASSERT_TRUE(dc.Create(Settings()));
  ASSERT_TRUE(dc.StartDoc(u"doc"));
  DriverPdev* p = PdevOf(dc);
  // Set after StartDoc, so the document has begun normally and only its pages are skipped.
  p->skipPages = 1;
  SHORT docState = p->docState;
  EXPECT_TRUE(dc.StartPage());
  EXPECT_TRUE(dc.StartPage());
  // Skipped pages still count: two starts give 2, although the document state does not move.
  EXPECT_EQ(p->pageCount, 2);
  EXPECT_EQ(p->docState, docState);  // the page body did not run
  EXPECT_TRUE(dc.SendPage());
  SURFOBJ* so = dc.SurfaceObject();
  // The null path, clip and brush do no harm because the wrapper answers before using them. It
  // reports success, since a failure would tell the engine that drawing went wrong.
  EXPECT_TRUE(Fn<PFN_DrvFillPath>(INDEX_DrvFillPath)(so, nullptr, nullptr, nullptr, nullptr, 0, 0));
  EXPECT_TRUE(dc.EndDoc());
}

TEST_F(DispatchTest, TextOutNeedsAStringAndAFont) {
  standin::DeviceContext dc(host_, printer_);
  ASSERT_TRUE(dc.Create(Settings()));
  standin::SetLastErrorValue(0);
  // The surface and its record are valid, so the 87 can only come from the missing string and
  // font.
  EXPECT_FALSE(Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(dc.SurfaceObject(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(standin::LastError(), 87u);
}

TEST_F(DispatchTest, CopyBitsFromTheDeviceErasesAndOnlyTheDeviceSurfaceIsATarget) {
  standin::DeviceContext dc(host_, printer_);
  ASSERT_TRUE(dc.Create(Settings()));
  auto copyBits = Fn<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
  RECTL rect{0, 0, 16, 16};
  POINTL origin{0, 0};
  // A device source: the destination is erased to white, whatever the record.
  HBITMAP target = EngCreateBitmap(SIZEL{16, 16}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* targetSo = EngLockSurface(target);
  // The source decides here: a device surface has no pixels to read, so the target is filled
  // instead, even though it is an ordinary bitmap with no driver record set by the test.
  EXPECT_TRUE(copyBits(targetSo, dc.SurfaceObject(), nullptr, nullptr, &rect, &origin));
  EXPECT_EQ(static_cast<BYTE*>(targetSo->pvScan0)[0], 0xFF);
  // A bitmap source onto anything but the device surface is refused.
  HBITMAP source = EngCreateBitmap(SIZEL{16, 16}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* sourceSo = EngLockSurface(source);
  // With the device's own record on the bitmap, the record check passes and the refusal has to
  // come from the surface being the wrong target.
  targetSo->dhpdev = dc.Pdev();
  standin::SetLastErrorValue(0);
  EXPECT_FALSE(copyBits(targetSo, sourceSo, nullptr, nullptr, &rect, &origin));
  EXPECT_EQ(standin::LastError(), 87u);
  // The same source and rectangle succeed on the device surface, so the target alone made the
  // difference.
  EXPECT_TRUE(copyBits(dc.SurfaceObject(), sourceSo, nullptr, nullptr, &rect, &origin));
  EngDeleteSurface(source);
  EngDeleteSurface(target);
}

TEST_F(DispatchTest, SurfacesOfEachLanguage) {
  struct Case {
    const char* what;
    BYTE language;
    BYTE color;
    // Zero leaves the minimum budget of 1 MB. The full raster page needs 6300 x 600 = 3,780,000
    // bytes. Three bands of 2100 rows take 1,260,000 bytes each, still too much; four bands of
    // 1575 rows take 945,000 and fit. A budget of 8,000,000 holds the page in one band.
    DWORD bandMemory;
    BYTE expectLanguage;
    ULONG expectFormat;
    bool expectBanding;
  };
  // 600 dpi Letter: 4800 x 6300 printable dots; a 1-bit row is 600 bytes, a 24-bit row 14400.
  const Case cases[] = {
      {"PCL5: one device surface", 1, 1, 0, 1, BMF_24BPP, false},
      {"raster in the minimum budget: four bands", 0, 1, 0, 0, BMF_1BPP, true},
      {"raster in a large budget: one band", 0, 1, 8000000, 0, BMF_1BPP, false},
      {"colour tiles", 5, 2, 0, 5, BMF_24BPP, true},
      // The smallest band of 24-bit rows (126 rows, 1.8 MB) exceeds the 1 MB budget.
      {"colour raster beyond the budget: PCL5 on one surface", 0, 2, 0, 1, BMF_24BPP, false},
  };
  for (const Case& c : cases) {
    standin::DeviceContext dc(host_, printer_);
    ASSERT_TRUE(dc.Create(Settings({}, [&c](DriverDevmode& d) {
      d.priv.pdLanguage = c.language;
      d.pub.dmColor = c.color;
      d.priv.pdBandMemory = c.bandMemory;
      d.priv.pdRenderSelect = 0;  // render, so that the raster languages keep their bands
    }))) << c.what;
    const DriverPdev* p = PdevOf(dc);
    auto info = standin::engine::DescribeSurface(dc.Surface());
    EXPECT_EQ(p->outputLanguage, c.expectLanguage) << c.what;
    EXPECT_TRUE(info.isDevice) << c.what;
    EXPECT_EQ(info.format, c.expectFormat) << c.what;
    EXPECT_EQ(info.hooks, 0x4EBu) << c.what;
    EXPECT_EQ(info.associatedDevice, dc.EngineDevice()) << c.what;
    EXPECT_EQ(info.banding, c.expectBanding) << c.what;
    EXPECT_EQ(info.size.cx, 4800) << c.what;
    // The case is picked by the first letter of its text, so rewording "raster" would silently
    // drop these checks.
    if (c.what[0] == 'r' && c.expectBanding) {
      EXPECT_EQ(p->bandHeight, 1575) << c.what;
      EXPECT_EQ(p->bandCount, 4) << c.what;
    }
    // The surface is as high as one band, not the page; for the unbanded cases the two are the
    // same.
    EXPECT_EQ(info.size.cy, p->bandHeight) << c.what;
    // PCL5 sends its drawing as commands and has no band bitmap behind the device surface; the
    // raster and tile languages do.
    EXPECT_EQ(p->bandSurfObj != nullptr, c.expectLanguage != 1) << c.what;
  }
  EXPECT_EQ(standin::engine::LiveSurfaces(), 0);
}

// A reset builds a second record from the new settings, moves the document state over and disables
// the first.
class ResetTest : public DriverTest {};

TEST_F(ResetTest, CarriesTheDocumentStateAcross) {
  standin::DeviceContext dc(host_, printer_);
  ASSERT_TRUE(dc.Create(Settings()));
  ASSERT_TRUE(dc.StartDoc(u"report"));
  ASSERT_TRUE(dc.StartPage());
  DriverPdev* old = PdevOf(dc);
  // All bits are turned on so that the ones a reset drops can be seen: 0xFFFF comes out as 0x02FF,
  // without 0x0100 and the bits from 0x0400 up.
  old->pageFlags = 0xFFFF;
  old->clientDword = 0xC0FFEE;
  old->nextFontId = 0x4005;
  old->hpglMode = 2;
  // The fill makes each carried field recognisable, a WORD reading 0x1111. It also leaves a
  // meaningless style pointer and count, which the reset must clear without following.
  memset(&old->hpglState, 0x11, sizeof old->hpglState);
  old->xlPageState.xlStyleCount = 3;
  // The styles point into a block the old record owns, so carrying the pointer over would leave it
  // dangling.
  old->xlPageState.xlStyles = reinterpret_cast<DWORD*>(old->smallBlock);
  memset(&old->fontDownloadState, 0x22, sizeof old->fontDownloadState);
  void* downloads = old->downloadTable;
  int64_t blocksBefore = LiveDriverBlocks();

  ASSERT_TRUE(dc.Reset(Settings()));
  const DriverPdev* fresh = PdevOf(dc);
  // Only the address is compared; the old record must not be read any more.
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->wasReset, 1u);
  EXPECT_EQ(fresh->pageCount, 1);
  EXPECT_EQ(fresh->docState, 3);
  EXPECT_EQ(fresh->clientDword, 0xC0FFEEu);
  EXPECT_EQ(fresh->nextFontId, 0x4005);
  EXPECT_EQ(fresh->hpglMode, 2);
  EXPECT_EQ(fresh->hpglState.ropCache, 0x1111);
  EXPECT_EQ(fresh->hpglState.reserved1596[3], 0x11);
  // The kept dash patterns were blocks of the old record's list, which is gone.
  EXPECT_EQ(fresh->hpglState.hpglStyles, nullptr);
  EXPECT_EQ(fresh->hpglState.hpglStyleCount, 0u);
  EXPECT_EQ(fresh->xlPageState.xlStyles, nullptr);
  EXPECT_EQ(fresh->xlPageState.xlStyleCount, 0u);
  EXPECT_EQ(fresh->fontDownloadState.softFontHeight, 0x2222);
  // Ownership moves with the pointer. If the old record kept it, disabling that record would free
  // the table under the new one.
  EXPECT_EQ(fresh->downloadTable, downloads);  // moved, not copied
  EXPECT_EQ(fresh->pageFlags, 0x02FF);         // nothing of the set-up changed
  EXPECT_EQ(fresh->pageSetupDirty, 0);
  ASSERT_NE(fresh->docName, nullptr);
  EXPECT_EQ(std::u16string(fresh->docName), u"report");
  // The new record's blocks replace the old ones one for one; a higher figure would mean a leak at
  // each reset.
  EXPECT_EQ(LiveDriverBlocks(), blocksBefore);  // the old record was disabled
  // The page begun on the old record is finished on the new one, which shows that the carried
  // state is usable.
  ASSERT_TRUE(dc.SendPage());
  ASSERT_TRUE(dc.EndDoc());
}

TEST_F(ResetTest, FlagsWhatChangedInThePageSetUp) {
  struct Case {
    const char* what;
    SettingsRecordOptions options;
    DevmodeTweak tweak;
    WORD flags;
  };
  const Case cases[] = {
      {"copies", {}, [](DriverDevmode& d) { d.pub.dmCopies = 2; }, 0x0008},
      {"paper", {.paperSize = 9}, {}, 0x0002 | 0x0040},
      {"source", {}, [](DriverDevmode& d) { d.pub.dmDefaultSource = 7; }, 0x0002 | 0x0080},
      {"orientation", {.orientation = 2}, {}, 0x0002 | 0x0020},
      {"duplex on a duplex unit", {},
       [](DriverDevmode& d) {
         // The unit has to offer the duplex bit, otherwise the request falls back to simplex and
         // nothing changes.
         d.priv.pdDuplexCaps = 3;
         d.pub.dmDuplex = 2;
       },
       0x0002 | 0x0100},
      {"n-up from one page", {}, [](DriverDevmode& d) { d.priv.pdNupCode = 1; }, 0},
  };
  for (const Case& c : cases) {
    standin::DeviceContext dc(host_, printer_);
    ASSERT_TRUE(dc.Create(Settings()));
    ASSERT_TRUE(dc.StartDoc(u"doc"));
    ASSERT_TRUE(dc.Reset(Settings(c.options, c.tweak))) << c.what;
    const DriverPdev* p = PdevOf(dc);
    EXPECT_EQ(p->pageFlags, c.flags) << c.what;
    // The condition groups as ((flags without 0x0008) or first letter n) ? 1 : 0. Copies alone,
    // 0x0008, give 0; paper, 0x0042, gives 1. The n-up case has no flag yet still marks the set-up
    // dirty, and it is recognised by the first letter of its text.
    EXPECT_EQ(p->pageSetupDirty, c.flags & ~0x0008 || c.what[0] == 'n' ? 1 : 0) << c.what;
    dc.EndDoc();
  }
}

TEST_F(ResetTest, AnOrientationCommandStillBufferedMarksTheSetUpDirty) {
  standin::DeviceContext dc(host_, printer_);
  ASSERT_TRUE(dc.Create(Settings()));
  ASSERT_TRUE(dc.StartDoc(u"doc"));
  DriverPdev* old = PdevOf(dc);
  // These five bytes are a PCL orientation command, escape & l 1 o. No terminator is copied
  // because the buffer's length is held in spoolCount, which has to be set to match.
  memcpy(old->spoolBuffer, "\x1b&l1o", 5);
  old->spoolCount = 5;
  ASSERT_TRUE(dc.Reset(Settings()));
  // The settings are unchanged, which alone gives 0 as in the first reset test, so the 1 comes
  // from the buffered command.
  EXPECT_EQ(PdevOf(dc)->pageSetupDirty, 1);
}

}  // namespace
}  // namespace zbtest
