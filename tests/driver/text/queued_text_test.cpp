// Text on colour halftoned-tile pages through the real driver: runs are queued, written
// after their band as PCL bitmap soft fonts over the raster (the band itself stays
// white), or drawn into the band when a later drawing overlaps them, and then never
// written as text.
#include "driver/drawing_job.h"

#include <gmock/gmock.h>

#include <driver/alloc.h>
#include <driver/fonts/download.h>
#include <standin/engine.h>
#include <standin/spooler_store.h>
#include <support/soft_font_reader.h>
#include <win/spooler_types.h>
#include <algorithm>

namespace zbtest {
namespace {

using PFN_DrvTextOut = BOOL(WINAPI*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);

class QueuedTextTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    Use({.language = kLanguageTiles});
    Settings().pub.dmColor = DMCOLOR_COLOR;
    Settings().priv.pdImageEnhance = 1;
  }
  BOOL TextOut(STROBJ* text, FONTOBJ* font, ULONG color = 0, RECTL* opaque = nullptr, RECTL* extra = nullptr) {
    BRUSHOBJ* fore = Solid(color);
    BRUSHOBJ* back = Solid(0x00FFFF);
    BOOL ok = host_.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(Surface(), text, font, nullptr, extra, opaque, fore, back,
                                                          nullptr, kCopyPen);
    standin::engine::DeleteBrush(fore);
    standin::engine::DeleteBrush(back);
    return ok;
  }
  // The characters the job prints, the page's form feed left out.
  std::vector<PrintedChar> Printed() const {
    std::vector<PrintedChar> out;
    for (const PrintedChar& c : PrintedText(job_))
      if (c.code != std::vector<BYTE>{'\f'}) out.push_back(c);
    return out;
  }
  // Pixels of the band that are not white.
  static long Ink(SURFOBJ* band) {
    long n = 0;
    for (LONG y = 0; y < band->sizlBitmap.cy; ++y) {
      const BYTE* row = static_cast<const BYTE*>(band->pvScan0) + int64_t(y) * band->lDelta;
      for (LONG x = 0; x < band->sizlBitmap.cx; ++x)
        n += row[3 * x] != 0xFF || row[3 * x + 1] != 0xFF || row[3 * x + 2] != 0xFF;
    }
    return n;
  }
  // Prints a page whose first band (or every band, as the engine plays a page) gets
  // `draw`; the job is decoded.
  void Page(const std::function<void(const POINTL&)>& draw, bool everyBand = false) {
    Begin();
    ASSERT_TRUE(Pdev()->colorJob);
    ASSERT_EQ(Pdev()->outputLanguage, kLanguageTiles);
    int bands = 0;
    ASSERT_TRUE(dc_->SendPage([&](const POINTL& o) {
      if (!bands++ || everyBand) draw(o);
    }));
    EXPECT_EQ(Pdev()->queuedText, nullptr) << "the queue is empty at the page's end";
    EXPECT_EQ(Pdev()->realizedFonts, nullptr);
    ASSERT_TRUE(dc_->EndDoc());
    job_ = Job();
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  }
};

TEST_F(QueuedTextTest, ARunInOneBandIsWrittenAsTextAndIsNotInTheBand) {
  long ink = -1;
  Page([&](const POINTL& o) {
    const float s = 40.0f / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
    STROBJ* text = standin::engine::CreateTextString(font, u"Band", {300 - o.x, 90 - o.y});
    EXPECT_TRUE(TextOut(text, font));
    ink = Ink(Pdev()->bandSurfObj);
    EXPECT_NE(Pdev()->queuedText, nullptr);
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
  });
  EXPECT_EQ(ink, 0);
  SoftFontSet set = ReadSoftFonts(job_);
  EXPECT_TRUE(set.errors.empty()) << ::testing::PrintToString(set.errors);
  ASSERT_EQ(set.fonts.size(), 1u);
  EXPECT_TRUE(set.fonts[0].Bitmap());
  EXPECT_EQ(set.fonts[0].glyphs.size(), 4u);
  // The characters follow the band's raster.
  size_t lastRaster = 0, firstChar = 0;
  for (const JobItem& item : job_.items) {
    if (item.kind == Kind::kPcl && item.pcl.terminator == 'W' && item.pcl.group == 'b') lastRaster = item.offset;
    if (item.kind == Kind::kText && !firstChar) firstChar = item.offset;
  }
  EXPECT_GT(firstChar, 0u);
  std::vector<PrintedChar> chars = Printed();
  ASSERT_EQ(chars.size(), 4u) << ::testing::PrintToString(PrintedString(chars));
  EXPECT_EQ(chars[0].x, 300);
  EXPECT_EQ(chars[0].y, 90);
  EXPECT_EQ(chars[0].font.softFont, set.fonts[0].id);
}

TEST_F(QueuedTextTest, ARunOverlappedByALaterFillIsDrawnIntoTheBandAndNotWritten) {
  long inkAfterText = -1, inkAfterFill = -1;
  Page([&](const POINTL& o) {
    const float s = 40.0f / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
    STROBJ* text = standin::engine::CreateTextString(font, u"Under", {300 - o.x, 90 - o.y});
    EXPECT_TRUE(TextOut(text, font, 0x0000FF));
    inkAfterText = Ink(Pdev()->bandSurfObj);
    PATHOBJ* box = Polygon({{300 - o.x, 40 - o.y}, {340 - o.x, 40 - o.y}, {340 - o.x, 100 - o.y},
                            {300 - o.x, 100 - o.y}});
    BRUSHOBJ* green = Solid(0x00FF00);
    EXPECT_TRUE(Fill(box, green));
    inkAfterFill = Ink(Pdev()->bandSurfObj);
    EXPECT_EQ(Pdev()->queuedText, nullptr) << "finished within the band";
    standin::engine::DeleteBrush(green);
    EngDeletePath(box);
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
  });
  EXPECT_EQ(inkAfterText, 0);
  EXPECT_GT(inkAfterFill, 40 * 60) << "the box and the glyphs beside it";
  EXPECT_TRUE(ReadSoftFonts(job_).fonts.empty());
  EXPECT_TRUE(Printed().empty());
}

// Glyph 500 goes as code 500 mod 224 + 32 = 84 in the font of page 3; an em of 50 dots at
// 600 dpi gives the descriptor height (50 x 72 / 600) x 4 = 24.
TEST_F(QueuedTextTest, GlyphPagesAndTheDescriptorHeight) {
  Page([&](const POINTL& o) {
    const float s = 50.0f / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"DejaVu Sans", XFORML{s, 0, 0, s, 0, 0});
    standin::engine::StringLayout layout;
    layout.glyphs = {36, 500};
    layout.origins = {{300 - o.x, 90 - o.y}, {360 - o.x, 90 - o.y}};
    layout.accel = SO_GLYPHINDEX_TEXTOUT;
    STROBJ* text = standin::engine::CreateString(font, layout);
    EXPECT_TRUE(TextOut(text, font));
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
  });
  SoftFontSet set = ReadSoftFonts(job_);
  ASSERT_EQ(set.fonts.size(), 2u) << ::testing::PrintToString(set.Summary());
  EXPECT_EQ(set.fonts[0].U16(18), 24);
  EXPECT_EQ(set.fonts[0].glyphs.count(36 + 32), 1u);
  EXPECT_EQ(set.fonts[1].glyphs.count(84), 1u);
}

// A TrueType run that the printer data pairs with a device face goes as device text: it
// is written after its band in the device font, at its own placements, with its opaque
// box and underline as rules and no soft font; overlapped by a later fill it is drawn
// into the band from the TrueType glyphs instead, and not written. (Language 5 clears
// the device's substitution flag; it is set here to reach the branch.)
TEST_F(QueuedTextTest, ASubstitutedRunGoesInItsDeviceFont) {
  const std::string pair = "Arial=Univers";
  ASSERT_TRUE(standin::spooler::SetData(printer_, "FontSubstitutes", REG_BINARY, pair.data(), DWORD(pair.size())));
  for (bool overlapped : {false, true}) {
    SCOPED_TRACE(overlapped);
    long inkAfterText = -1;
    std::vector<BYTE> before;
    Page([&](const POINTL& o) {
      ASSERT_NE(Pdev()->deviceFontTable, nullptr);
      Pdev()->devFlag225 = 1;
      const float s = 100.0f / 2048;
      FONTOBJ* font = standin::engine::RealizeFont(u"Arial", XFORML{s, 0, 0, s, 0, 0});
      STROBJ* first = standin::engine::CreateTextString(font, u"Dev", {300 - o.x, 90 - o.y});
      STROBJ* second = standin::engine::CreateTextString(font, u"ice", {600 - o.x, 90 - o.y});
      RECTL opaque{290 - o.x, 40 - o.y, 500 - o.x, 100 - o.y};
      RECTL extra[] = {{300 - o.x, 95 - o.y, 450 - o.x, 98 - o.y}, {0, 0, 0, 0}};
      EXPECT_TRUE(TextOut(first, font, 0x0000FF, &opaque, extra));
      EXPECT_TRUE(TextOut(second, font, 0x0000FF));
      inkAfterText = Ink(Pdev()->bandSurfObj);
      if (overlapped) {
        PATHOBJ* box = Polygon({{250 - o.x, 10 - o.y}, {900 - o.x, 10 - o.y}, {900 - o.x, 20 - o.y},
                                {250 - o.x, 20 - o.y}});
        BRUSHOBJ* green = Solid(0x00FF00);
        EXPECT_TRUE(Fill(box, green));
        EXPECT_EQ(Pdev()->queuedText, nullptr) << "both runs drawn into the band";
        standin::engine::DeleteBrush(green);
        EngDeletePath(box);
      }
      standin::engine::DeleteString(first);
      standin::engine::DeleteString(second);
      standin::engine::DeleteFont(font);
    });
    EXPECT_EQ(inkAfterText, 0);
    EXPECT_TRUE(ReadSoftFonts(job_).fonts.empty());
    std::vector<PrintedChar> chars = Printed();
    if (overlapped) {
      EXPECT_TRUE(chars.empty());
      continue;
    }
    ASSERT_EQ(PrintedString(chars), u"Device");
    for (const PrintedChar& c : chars) {
      EXPECT_EQ(c.font.Describe(), "4148T 12.0V");
      EXPECT_EQ(c.y, 90);
      EXPECT_EQ(c.sinceMove, 0u) << "each glyph at its own placement";
    }
    EXPECT_EQ(chars[0].x, 300);
    EXPECT_EQ(chars[3].x, 600);
    // The font is selected once; the rules are the opaque box and the underline.
    std::vector<std::string> pcl = job_.PclTexts();
    EXPECT_EQ(std::count_if(pcl.begin(), pcl.end(), [](const std::string& t) { return t.find("4148T") != t.npos; }),
              1);
    std::vector<std::string> rules;
    for (size_t i = 0; i + 2 < pcl.size(); ++i)
      if (pcl[i + 2] == "*c5P") rules.push_back(pcl[i] + " " + pcl[i + 1]);
    EXPECT_EQ(rules, (std::vector<std::string>{"*c210A *c60B", "*c150A *c3B"}));
  }
}

// A run over two bands, played as the engine plays a page: in each band it reaches,
// under the band's clip. The first band's clip stops it at the band's edge, so the engine
// draws its top there; the second band queues it whole (its top above the band) and
// writes it once after that band, or, when a later fill in the second band overlaps it,
// draws it into that band and never writes it.
TEST_F(QueuedTextTest, ARunOverTwoBands) {
  for (bool overlapped : {false, true}) {
    SCOPED_TRACE(overlapped);
    std::vector<long> inks;
    LONG edge = -1;  // the first band's lower edge
    Page(
        [&](const POINTL& o) {
          SURFOBJ* band = Pdev()->bandSurfObj;
          if (edge < 0) edge = band->sizlBitmap.cy;
          const RECTL all{0, 0, band->sizlBitmap.cx, band->sizlBitmap.cy};
          CLIPOBJ* clip = standin::engine::CreateClip(std::vector<RECTL>{all});
          auto reaches = [&](const RECTL& r) { return r.bottom > 0 && r.top < all.bottom; };
          const float s = 40.0f / 2048;
          FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
          STROBJ* text = standin::engine::CreateTextString(font, u"Across", {300 - o.x, edge + 10 - o.y});
          bool drawn = reaches(text->rclBkGround);
          if (drawn) {
            const bool inside = text->rclBkGround.top >= 0 && text->rclBkGround.bottom <= all.bottom;
            BRUSHOBJ* fore = Solid(0);
            EXPECT_TRUE(host_.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(Surface(), text, font, inside ? nullptr : clip,
                                                                    nullptr, nullptr, fore, nullptr, nullptr,
                                                                    kCopyPen));
            standin::engine::DeleteBrush(fore);
          }
          const RECTL box{320 - o.x, edge + 2 - o.y, 340 - o.x, edge + 30 - o.y};
          if (overlapped && reaches(box)) {
            PATHOBJ* path = Polygon({{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                                     {box.left, box.bottom}});
            BRUSHOBJ* green = Solid(0x00FF00);
            EXPECT_TRUE(Fill(path, green, clip));
            standin::engine::DeleteBrush(green);
            EngDeletePath(path);
          }
          if (drawn) inks.push_back(Ink(band));
          standin::engine::DeleteClip(clip);
          standin::engine::DeleteString(text);
          standin::engine::DeleteFont(font);
        },
        true);
    ASSERT_EQ(inks.size(), 2u);
    EXPECT_GT(inks[0], 0) << "the top of the glyphs drawn into the first band";
    std::vector<PrintedChar> chars = Printed();
    if (overlapped) {
      EXPECT_GT(inks[1], 20 * 28) << "the box and the glyphs around it";
      EXPECT_TRUE(chars.empty());
      continue;
    }
    EXPECT_EQ(inks[1], 0);
    ASSERT_EQ(chars.size(), 6u) << "written once";
    EXPECT_EQ(chars[0].x, 300);
    EXPECT_EQ(chars[0].y, edge + 10);
  }
}

// The replay of a run whose soft font cannot be had (the download table, full, cannot
// grow: the pool fails once) drops that run alone: the run behind it is still written,
// and nothing stays queued or allocated.
TEST_F(QueuedTextTest, AFailedReplayHoldsUpNothingBehindIt) {
  Page([&](const POINTL& o) {
    const float s = 40.0f / 2048;
    FONTOBJ* first = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
    FONTOBJ* second = standin::engine::RealizeFont(u"DejaVu Serif", XFORML{s, 0, 0, s, 0, 0});
    STROBJ* lost = standin::engine::CreateTextString(first, u"Lost", {300 - o.x, 90 - o.y});
    STROBJ* kept = standin::engine::CreateTextString(second, u"Kept", {600 - o.x, 90 - o.y});
    EXPECT_TRUE(TextOut(lost, first));
    EXPECT_TRUE(TextOut(kept, second));
    auto* table = static_cast<DownloadTable*>(Pdev()->downloadTable);
    EXPECT_NE(table, nullptr);
    if (table) table->freeSlots = 0;
    standin::engine::FailPoolAllocationAfter(0);  // the growth for the first run's record
    standin::engine::DeleteString(lost);
    standin::engine::DeleteString(kept);
    standin::engine::DeleteFont(first);
    standin::engine::DeleteFont(second);
  });
  standin::engine::FailPoolAllocationAfter(-1);
  EXPECT_EQ(PrintedString(Printed()).size(), 4u);
  ASSERT_EQ(ReadSoftFonts(job_).fonts.size(), 1u);
  EXPECT_EQ(ReadSoftFonts(job_).fonts[0].glyphs.size(), 4u);
}

// Queued downloads are charged to the printer's memory (the 64-byte header and each
// glyph's bits and descriptor), and no charge takes the free memory below 0.
TEST_F(QueuedTextTest, QueuedDownloadsChargeThePrinterMemoryDownToZero) {
  for (DWORD start : {DWORD(1000000), DWORD(100)}) {
    SCOPED_TRACE(start);
    DWORD after = 0;
    Page([&](const POINTL& o) {
      Pdev()->devByte452 = 1;
      Pdev()->freeMemory = start;
      const float s = 40.0f / 2048;
      FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
      STROBJ* text = standin::engine::CreateTextString(font, u"Charge", {300 - o.x, 90 - o.y});
      EXPECT_TRUE(TextOut(text, font));
      standin::engine::DeleteString(text);
      standin::engine::DeleteFont(font);
    });
    after = Pdev()->freeMemory;
    SoftFontSet set = ReadSoftFonts(job_);
    ASSERT_EQ(set.fonts.size(), 1u);
    EXPECT_EQ(set.fonts[0].glyphs.size(), 6u);
    if (start == 100) {
      EXPECT_EQ(after, 0u) << "the charge stops at 0";
      continue;
    }
    DWORD glyphBytes = 0;
    for (const auto& [code, glyph] : set.fonts[0].glyphs) glyphBytes += DWORD(glyph.bits.size()) + 16;
    EXPECT_EQ(start - after, 64 + glyphBytes);
  }
}

// The pool failing at each allocation of a queued call: the run is drawn by the engine
// into the band instead, and no block stays behind.
TEST_F(QueuedTextTest, APoolFailureAtEachAllocationDrawsTheRunIntoTheBand) {
  Page([&](const POINTL& o) {
    const float s = 40.0f / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
    STROBJ* text = standin::engine::CreateTextString(font, u"Pool", {300 - o.x, 90 - o.y});
    for (int after = 0; after < 6; ++after) {
      SCOPED_TRACE(after);
      RECTL all{0, 0, Pdev()->bandSurfObj->sizlBitmap.cx, Pdev()->bandSurfObj->sizlBitmap.cy};
      EngEraseSurface(Pdev()->bandSurfObj, &all, 0xFFFFFFFF);
      bool queued = Pdev()->queuedText != nullptr;
      standin::engine::FailPoolAllocationAfter(after);
      EXPECT_TRUE(TextOut(text, font));
      standin::engine::FailPoolAllocationAfter(-1);
      if (Pdev()->queuedText == nullptr || queued) {
        // Not queued by this call: the engine drew it.
        if (!queued) EXPECT_GT(Ink(Pdev()->bandSurfObj), 0);
      }
    }
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
  });
}

// The clip cases: a run the band's clip explains is queued, one cut at the side is drawn
// by the engine; either way the caller's opaque and underline rectangles come back as
// they went in. A run reaching past the band's left edge is rasterized cut to the band.
TEST_F(QueuedTextTest, ClipCasesLeaveTheCallersRectanglesAsTheyWere) {
  struct Case {
    RECTL clip;
    LONG x;
    bool queued;
  } cases[] = {
      {{0, 0, 4800, 128}, 300, true},    // the band itself
      {{0, 0, 320, 128}, 300, false},    // cuts the run's right side
      {{310, 0, 4800, 128}, 300, false}, // and its left
      {{0, 0, 0, 0}, -5, true},          // no clip, a glyph at negative x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip.left * 10000 + c.clip.right + c.x);
    calls_.clear();
    bool queued = false;
    long ink = -1;
    Page([&](const POINTL& o) {
      const float s = 40.0f / 2048;
      FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
      STROBJ* text = standin::engine::CreateTextString(font, u"Clip", {c.x - o.x, 90 - o.y});
      CLIPOBJ* clip = c.clip.right ? standin::engine::CreateClip(std::vector<RECTL>{c.clip}) : nullptr;
      RECTL opaque{0, 40, 4800, 100}, extra[] = {{0, 95, 4800, 97}, {0, 0, 0, 0}};
      const RECTL opaqueWas = opaque, extraWas = extra[0];
      BRUSHOBJ* fore = Solid(0);
      BRUSHOBJ* back = Solid(0x00FFFF);
      EXPECT_TRUE(host_.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(Surface(), text, font, clip, extra, &opaque, fore, back,
                                                              nullptr, kCopyPen));
      queued = Pdev()->queuedText != nullptr;
      EXPECT_EQ(memcmp(&opaque, &opaqueWas, sizeof opaque), 0);
      EXPECT_EQ(memcmp(&extra[0], &extraWas, sizeof extraWas), 0);
      // A drawing over the run draws it into the band first.
      PATHOBJ* box = Polygon({{0, 0}, {60, 0}, {60, 10}, {0, 10}});
      EXPECT_TRUE(Fill(box, fore));
      ink = Ink(Pdev()->bandSurfObj);
      EngDeletePath(box);
      standin::engine::DeleteBrush(fore);
      standin::engine::DeleteBrush(back);
      if (clip) standin::engine::DeleteClip(clip);
      standin::engine::DeleteString(text);
      standin::engine::DeleteFont(font);
    });
    EXPECT_EQ(queued, c.queued);
    EXPECT_GT(ink, 600) << "the box, the background and the glyphs in the band";
  }
}

}  // namespace
}  // namespace zbtest
