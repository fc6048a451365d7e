// The records the driver hands the engine at DrvEnablePDEV (GDIINFO, DEVINFO) and the
// frames of n-up sheets, read from the real driver through the engine host.
#include <support/print_job.h>

#include <gmock/gmock.h>

namespace zbtest {
namespace {

class CapsTest : public JobTest {};

// One settings record and the GDIINFO values it must give. Sizes are in millimetres with the
// fraction dropped: 4800 dots at 600 dpi are 8 inches or 203.2 mm, so 203.
struct GdiCase {
  const char* name;
  standin::SettingsRecordOptions options;
  // Written into the settings before the device context is created. 0 prints one page per sheet, 1
  // two and 3 four.
  BYTE nupCode;
  // Expected values.
  ULONG horzSize, vertSize, horzRes, vertRes;
  // The whole paper and the unprintable margin, in device dots. The printable resolution is the
  // paper less the margin on both sides: 5100 - 2 * 150 = 4800. At 150 dpi the quarter inch of
  // 37.5 dots rounds up to 38, which leaves 1275 - 76 = 1199.
  LONG paperX, paperY, offsetX, offsetY;
  // The diagonal resolution, about 1.414 times the plain one. Keep the table's numbers rather than
  // an exact root: 1200 dpi expects 1696, while 1200 times the square root of 2 is 1697.06.
  ULONG aspectXY;
  // A twenty-fifth of the resolution: 600 / 25 = 24.
  LONG denStyleStep;
  ULONG htPatternSize;
};

// The inches stay those of the upright sheet for both orientations. In the landscape case the
// driver is expected to swap them, so 9924 x 14028 dots become 14028 x 9924.
standin::SettingsRecordOptions A4(short resolution, short orientation) {
  return {.resolution = resolution, .orientation = orientation, .paperSize = 9, .paperWidthInches = 8.27,
          .paperHeightInches = 11.69};
}

TEST_F(CapsTest, GdiInfoFollowsPaperOrientationResolutionAndNup) {
  const GdiCase cases[] = {
      {"Letter 600 portrait", {}, 0, 203, 266, 4800, 6300, 5100, 6600, 150, 150, 848, 24, 7},
      {"Letter 600 landscape", {.orientation = 2}, 0, 266, 203, 6300, 4800, 6600, 5100, 150, 150, 848, 24, 7},
      {"Letter 300 portrait", {.resolution = 300}, 0, 203, 266, 2400, 3150, 2550, 3300, 75, 75, 424, 12, 5},
      {"Letter 150 portrait", {.resolution = 150}, 0, 203, 266, 1199, 1574, 1275, 1650, 38, 38, 212, 6, 3},
      {"A4 1200 portrait", A4(1200, 1), 0, 197, 284, 9324, 13428, 9924, 14028, 300, 300, 1696, 48, 11},
      {"A4 1200 landscape", A4(1200, 2), 0, 284, 197, 13428, 9324, 14028, 9924, 300, 300, 1696, 48, 11},
      // The engine draws the logical page; the n-up frames are the driver's own business.
      {"Letter 600 portrait 2-up", {}, 1, 203, 266, 4800, 6300, 5100, 6600, 150, 150, 848, 24, 7},
      {"Letter 600 landscape 4-up", {.orientation = 2}, 3, 266, 203, 6300, 4800, 6600, 5100, 150, 150, 848, 24, 7},
  };
  for (const GdiCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case keeps values from carrying over. The n-up code has to follow
    // this assignment, which replaces the whole record, and come before Create().
    settings_ = standin::MakeSettingsRecord(c.options);
    Settings().priv.pdNupCode = c.nupCode;
    ASSERT_TRUE(Create());
    const GDIINFO& g = dc_->GdiInfo();
    EXPECT_EQ(g.ulVersion, 0x47Bu);
    EXPECT_EQ(g.ulTechnology, 2u);
    EXPECT_EQ(g.ulHorzSize, c.horzSize);
    EXPECT_EQ(g.ulVertSize, c.vertSize);
    EXPECT_EQ(g.ulHorzRes, c.horzRes);
    EXPECT_EQ(g.ulVertRes, c.vertRes);
    EXPECT_EQ(g.szlPhysSize.cx, c.paperX);
    EXPECT_EQ(g.szlPhysSize.cy, c.paperY);
    EXPECT_EQ(g.ptlPhysOffset.x, c.offsetX);
    EXPECT_EQ(g.ptlPhysOffset.y, c.offsetY);
    // Cases that name no resolution take the default of the options type, which the expected
    // values take to be 600.
    ULONG res = ULONG(c.options.resolution);
    EXPECT_EQ(g.ulLogPixelsX, res);
    EXPECT_EQ(g.ulLogPixelsY, res);
    EXPECT_EQ(g.ulAspectX, res);
    EXPECT_EQ(g.ulAspectY, res);
    EXPECT_EQ(g.ulAspectXY, c.aspectXY);
    EXPECT_EQ(g.xStyleStep, 1);
    EXPECT_EQ(g.yStyleStep, 1);
    EXPECT_EQ(g.denStyleStep, c.denStyleStep);
    EXPECT_EQ(g.ulHTPatternSize, c.htPatternSize);
    EXPECT_EQ(g.flHTFlags, 2u);
    EXPECT_EQ(g.cPlanes, 1u);
    EXPECT_EQ(g.flRaster, 0u);
    EXPECT_EQ(g.ulDevicePelsDPI, 0u);
    // Colour values are fixed point with four decimals, so 6380 is 0.638 and a gamma of 12500 is
    // 1.25. They must be the same for every paper, orientation, resolution and n-up code in the
    // table.
    EXPECT_EQ(g.ciDevice.Red.x, 6380);
    EXPECT_EQ(g.ciDevice.AlignmentWhite.y, 3290);
    EXPECT_EQ(g.ciDevice.BlueGamma, 12500);
    EXPECT_EQ(g.ciDevice.MagentaInCyanDye, 585);
    EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 10000);
  }
}

// A language and colour mode with the capabilities they must produce. `dither` is expected for
// both the width and the height of the dither cell, and `paletteColours` is compared only when the
// palette is indexed.
struct ColourCase {
  const char* name;
  BYTE language;
  SHORT color;
  ULONG bitsPerPixel, colours, htFormat, textCaps;
  ULONG ditherFormat;
  USHORT dither;
  ULONG paletteMode, paletteColours;
  LONG height;
  const char16_t* fixedFace;
  const char16_t* variableFace;
  // 0xFFFFFFFF puts off the count until the engine asks through DrvQueryFont; 0 reports no device
  // fonts, as the journal case expects.
  ULONG fonts;
};

TEST_F(CapsTest, ColourAndLanguageDecideDepthDitherPaletteAndFonts) {
  const ColourCase cases[] = {
      {"PCL5 monochrome", kLanguagePcl5, DMCOLOR_MONOCHROME, 1, 8, 2, 0x1809, BMF_24BPP, 0, PAL_RGB, 0,
       -83, u"Courier (W1)", u"Arial (W1)", 0xFFFFFFFF},
      {"PCL5 colour", kLanguagePcl5, DMCOLOR_COLOR, 24, 8, 2, 0x1809, BMF_24BPP, 0, PAL_RGB, 0, -83,
       u"Courier (W1)", u"Arial (W1)", 0xFFFFFFFF},
      {"monochrome raster", kLanguageRaster, DMCOLOR_MONOCHROME, 1, 2, 0, 0x1809, BMF_1BPP, 32, PAL_INDEXED, 2,
       -83, u"Courier (W1)", u"Arial (W1)", 0xFFFFFFFF},
      {"PCL XL", kLanguagePclXl, DMCOLOR_MONOCHROME, 1, 8, 2, 0x19F7, BMF_24BPP, 0, PAL_RGB, 0, -83,
       u"Courier (W1)", u"Arial (W1)", 0xFFFFFFFF},
      {"journal", kLanguageJournal, DMCOLOR_MONOCHROME, 1, 8, 2, 0x19F7, BMF_24BPP, 0, PAL_RGB, 0, -83,
       u"Courier New", u"Arial", 0},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = standin::MakeSettingsRecord({.language = c.language});
    Settings().pub.dmColor = c.color;
    // Held at 0 for all cases, so that only language and colour differ between them.
    Settings().priv.pdRenderSelect = 0;
    ASSERT_TRUE(Create());
    const GDIINFO& g = dc_->GdiInfo();
    EXPECT_EQ(g.cBitsPixel, c.bitsPerPixel);
    EXPECT_EQ(g.ulNumColors, c.colours);
    EXPECT_EQ(g.ulHTOutputFormat, c.htFormat);
    EXPECT_EQ(g.flTextCaps, c.textCaps);
    const DEVINFO& d = dc_->DevInfo();
    EXPECT_EQ(d.flGraphicsCaps, 0x2025FFu);
    EXPECT_EQ(d.iDitherFormat, c.ditherFormat);
    EXPECT_EQ(d.cxDither, c.dither);
    EXPECT_EQ(d.cyDither, c.dither);
    EXPECT_EQ(d.cFonts, c.fonts);
    for (const LOGFONTW* f : {&d.lfDefaultFont, &d.lfAnsiVarFont, &d.lfAnsiFixFont}) {
      EXPECT_EQ(f->lfHeight, c.height);
      EXPECT_EQ(f->lfWeight, 400);
      EXPECT_EQ(f->lfCharSet, 0);
    }
    EXPECT_EQ(std::u16string(d.lfDefaultFont.lfFaceName), c.fixedFace);
    EXPECT_EQ(std::u16string(d.lfAnsiFixFont.lfFaceName), c.fixedFace);
    EXPECT_EQ(std::u16string(d.lfAnsiVarFont.lfFaceName), c.variableFace);
    // Pitch in the low bits, family above them: 0x31 is FIXED_PITCH with FF_MODERN, 0x22 is
    // VARIABLE_PITCH with FF_SWISS.
    EXPECT_EQ(d.lfDefaultFont.lfPitchAndFamily, 0x31);
    EXPECT_EQ(d.lfAnsiVarFont.lfPitchAndFamily, 0x22);
    auto palette = standin::engine::DescribePalette(d.hpalDefault);
    ASSERT_TRUE(palette.valid);
    EXPECT_EQ(palette.mode, c.paletteMode);
    // An RGB palette has no entries to count, so the driver's own record holds the full 24-bit
    // range, 0x1000000 colours.
    EXPECT_EQ(Pdev()->paletteColors, c.paletteMode == PAL_INDEXED ? 2u : 0x1000000u);
    if (c.paletteMode == PAL_INDEXED) {
      EXPECT_EQ(palette.colorCount, c.paletteColours);
      // The order matters for one-bit surfaces: index 0 is black and index 1 is white.
      EXPECT_EQ(palette.colors[0], 0x000000u);
      EXPECT_EQ(palette.colors[1], 0xFFFFFFu);
    }
  }
}

// The height is 10 points in device dots, rounded to nearest and negative because it measures the
// character and not the cell: 10 * 300 / 72 = 41.67 gives -42.
TEST_F(CapsTest, DefaultFontHeightAndHalftoneSizeByResolution) {
  const struct {
    short resolution;
    LONG height;
    ULONG pattern;
  } cases[] = {{150, -21, 3}, {300, -42, 5}, {600, -83, 7}, {1200, -167, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    settings_ = standin::MakeSettingsRecord({.resolution = c.resolution});
    ASSERT_TRUE(Create());
    EXPECT_EQ(dc_->DevInfo().lfDefaultFont.lfHeight, c.height);
    EXPECT_EQ(dc_->GdiInfo().ulHTPatternSize, c.pattern);
  }
}

// Holds a copy of a driver frame so that frames can be compared and printed. Right and bottom are
// exclusive: right is left plus the frame width.
struct Frame {
  DWORD left, top, right, bottom;
  bool operator==(const Frame&) const = default;
};
// Lets a failed comparison show the coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << "{" << f.left << ", " << f.top << ", " << f.right << ", " << f.bottom << "}";
}

struct NupCase {
  const char* name;
  BYTE nupCode;
  // 0 fills the sheet row by row, 1 goes down each column first.
  BYTE nupOrder;  // pdNupOrder
  short orientation;
  WORD frameWidth, frameHeight;
  // Left empty for the square grids, whose frames the test computes instead.
  std::vector<Frame> frames;
};

// Letter at 600 dpi with quarter-inch margins: paper 5100 x 6600, printable 4800 x 6300.
TEST_F(CapsTest, NupLayoutPlacesTheFramesOfEachSheet) {
  // Coordinates start at the corner of the printable area, not of the paper. In the first case
  // each page gets a cell of 4800 x 3150: the frame is centred across at (4800 - 2134) / 2 = 1333,
  // and 75 dots above and below it leave 3000. With four pages the outer margins stay 75 and the
  // spare height falls between the rows, from 3030 to 3270.
  const NupCase cases[] = {
      {"2 up portrait: one column, reduced and centred", 1, 0, 1, 2134, 3000,
       {{1333, 75, 3467, 3075}, {1333, 3225, 3467, 6225}}},
      {"2 up landscape: two columns", 1, 0, 2, 3000, 2134, {{75, 1333, 3075, 3467}, {3225, 1333, 6225, 3467}}},
      {"4 up, row by row", 3, 0, 1, 2250, 2955,
       {{75, 75, 2325, 3030}, {2475, 75, 4725, 3030}, {75, 3270, 2325, 6225}, {2475, 3270, 4725, 6225}}},
      {"4 up, down the columns", 3, 1, 1, 2250, 2955,
       {{75, 75, 2325, 3030}, {75, 3270, 2325, 6225}, {2475, 75, 4725, 3030}, {2475, 3270, 4725, 6225}}},
      {"6 up", 4, 0, 1, 1472, 2000,
       {{75, 50, 1547, 2050},
        {3253, 50, 4725, 2050},
        {75, 2150, 1547, 4150},
        {3253, 2150, 4725, 4150},
        {75, 4250, 1547, 6250},
        {3253, 4250, 4725, 6250}}},
      {"9 up", 5, 0, 1, 1500, 1970, {}},
      {"16 up", 7, 0, 1, 1125, 1477, {}},
  };
  for (const NupCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = standin::MakeSettingsRecord({.orientation = c.orientation});
    Settings().priv.pdNupCode = c.nupCode;
    Settings().priv.pdNupOrder = c.nupOrder;
    ASSERT_TRUE(Create());
    const DriverPdev* p = Pdev();
    ASSERT_NE(p->frameTable, nullptr);
    EXPECT_EQ(p->frameWidth, c.frameWidth);
    EXPECT_EQ(p->frameHeight, c.frameHeight);
    std::vector<Frame> frames;
    for (int i = 0; i < p->pagesPerSheet; ++i) {
      const NupFrame& f = p->frameTable[i];
      frames.push_back({f.left, f.top, f.right, f.bottom});
    }
    if (!c.frames.empty()) {
      EXPECT_EQ(frames, c.frames);
      continue;
    }
    // The square grids: n columns of the frame width, rows spaced by the cell height.
    int n = p->pagesPerSheet == 9 ? 3 : 4;
    // The margin is half of what the frame leaves of its cell: (1600 - 1500) / 2 = 50, and 37.5
    // cut to 37 for sixteen pages. The row pitch is more than 6300 / n, which moves the last row
    // towards the bottom edge: 50 + 2 * 2115 + 1970 = 6250.
    DWORD cellWidth = n == 3 ? 1600 : 1200, rowPitch = n == 3 ? 2115 : 1582, margin = n == 3 ? 50 : 37;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        Frame f{margin + cellWidth * DWORD(i), margin + rowPitch * DWORD(j), 0, 0};
        f.right = f.left + c.frameWidth;
        f.bottom = f.top + c.frameHeight;
        // Row by row order, as both grid cases use order 0: column 2 of row 1 on a nine-page sheet
        // is frame 5, at left 3250 and top 2165.
        EXPECT_EQ(frames[size_t(j * n + i)], f) << "column " << i << " row " << j;
      }
  }
}

// On a portrait page whose paper is wider than high the grid runs the other way: the
// pages are turned and laid out on the sheet in the other orientation.
TEST_F(CapsTest, NupLayoutTurnsPagesWhenTheGridRunsAcrossTheSheet) {
  settings_ = standin::MakeSettingsRecord();
  PaperFormat& f = Settings().priv.pdPageFormat;
  // Only the resolved size is turned; the record keeps its default orientation, and this mismatch
  // is what the test is about.
  f.resolvedPaperWidth = 6600;
  f.resolvedPaperHeight = 5100;
  Settings().priv.pdNupCode = 1;
  ASSERT_TRUE(Create());
  const DriverPdev* p = Pdev();
  EXPECT_EQ(p->frameWidth, 1554);
  EXPECT_EQ(p->frameHeight, 2250);
  const NupFrame* t = p->frameTable;
  // Two rows on a printable area of 6300 x 4800: the frames are centred across, (6300 - 1554) / 2
  // = 2373, and the second starts one row of 2400 dots below the first.
  EXPECT_EQ((Frame{t[0].left, t[0].top, t[0].right, t[0].bottom}), (Frame{2373, 75, 3927, 2325}));
  EXPECT_EQ((Frame{t[1].left, t[1].top, t[1].right, t[1].bottom}), (Frame{2373, 2475, 3927, 4725}));
  // The page takes the resolved half of the other orientation's format.
  EXPECT_EQ(p->pageFormat.resolvedPaperWidth, Settings().priv.pdPageFormatRotated.resolvedPaperWidth);
  EXPECT_EQ(p->pageFormat.resolvedOrientation, 2);
}

// Without n-up the table still has one entry, which begins at 0, 0 with no margin and no
// reduction.
TEST_F(CapsTest, OnePagePerSheetHasOneFrameOfThePrintableArea) {
  ASSERT_TRUE(Create());
  const DriverPdev* p = Pdev();
  EXPECT_EQ(p->pagesPerSheet, 1);
  EXPECT_EQ(p->frameWidth, 4800);
  EXPECT_EQ(p->frameHeight, 6300);
  EXPECT_EQ((Frame{p->frameTable[0].left, p->frameTable[0].top, p->frameTable[0].right, p->frameTable[0].bottom}),
            (Frame{0, 0, 4800, 6300}));
}

}  // namespace
}  // namespace zbtest
