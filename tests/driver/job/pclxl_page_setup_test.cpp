// The PCL XL page set-up and page end, printed through the driver and read back page by
// page: a job with duplex, n-up, a custom paper, page overlays and held copies; the
// media tables (MediaSource, Orientation, MediaSize, MediaType); the custom paper's page
// origin in all 24 cases; duplex and copies.
#include "driver/page_job.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace zbtest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

class PclXlPageTest : public PageJobTest {
 protected:
  void SetUp() override {
    PageJobTest::SetUp();
    Use({.language = kLanguagePclXl});
  }
  // The BeginPage operation of page k, "" when the page has none.
  std::string BeginPage(size_t k) const {
    for (const std::string& op : XlPage(k))
      if (op.rfind("43", 0) == 0) return op;
    return "";
  }
};

// The default graphics state before a stream overlay, after the frame border set a pen
// width of 4 (the PCL XL page caches say what else differs).
const std::vector<std::string> kDefaultsBeforeOverlay = {"6A 03=2", "7A 4B=1", "7F 54=1", "71 47=0",
                                                         "73 49=1", "72 48=0", "64 A1=0"};
// The whole default state after an overlay, in gray.
const std::vector<std::string> kGrayStateAfterOverlay = {
    "6A 03=1", "7A 4B=1", "70 4E=0", "79 09=0", "63 04=0", "7B 2C=252", "7C 2D=0", "78 2D=0", "6E 46=0",
    "7F 54=1", "71 47=0", "73 49=1", "72 48=0", "64 A1=0", "7D B1=0",  "66 A5=0,0"};

std::vector<std::string> StreamOverlay(const std::string& name) {
  return Concat({kDefaultsBeforeOverlay,
                 {"75 2A=-150,-150", "61", "5E 8B=\"" + name + "\"", "60", "75 2A=150,150"},
                 kGrayStateAfterOverlay});
}

// Five pages, two to a PCL XL page, long-edge duplex, on an 8 x 10 inch custom paper
// that prints on Letter, with stream overlays at page end and two held copies.
TEST_F(PclXlPageTest, DuplexNupCustomPaperOverlaysAndHeldCopiesPageByPage) {
  Use({.language = kLanguagePclXl, .paperSize = 256, .paperWidthInches = 8.0, .paperHeightInches = 10.0});
  CustomPaperOnLetter();
  Duplex(DMDUP_VERTICAL);
  Settings().priv.pdNupCode = 1;
  Settings().priv.pdHoldType = 1;
  Settings().pub.dmCopies = 2;
  Settings().priv.pdByte467 = 0;  // page overlays at page end
  Settings().priv.pdByte466 = 1;  // odd pages use the first page's stream
  strcpy(Settings().priv.pdString468, "First");
  strcpy(Settings().priv.pdString532, "Other");
  Print(5);
  ASSERT_EQ(Pdev()->frameTable[0].left, 1260u);
  ASSERT_EQ(Pdev()->frameTable[1].top, 2925u);

  // Each frame: its origin within the printable area and its scale (1980 x 2700 of
  // 4500 x 5700); the first frame of a page also the custom paper's origin on Letter.
  const std::vector<std::string> frame1 = {"75 2A=1410,225", "77 2B=0.44,0.473684"};
  const std::vector<std::string> frame2 = {"75 2A=1410,3075", "77 2B=0.44,0.473684"};
  const std::vector<std::string> gray = {"6A 03=1", "7F 54=1"};
  const std::vector<std::string> border1 = {"74", "63 04=0", "7A 4B=4", "A0 42=1406,221,3394,2929"};
  const std::vector<std::string> border2 = {"74", "7A 4B=4", "A0 42=1406,3071,3394,5779"};
  const std::vector<std::string> endPage = {"44 31=1"};
  EXPECT_THAT(XlPage(1), ElementsAreArray(Concat({{"43 28=0 2F=8,10 30=0 26=4 35=0 FF=2"}, gray, frame1,
                                                  {"75 2A=150,0"}, border1, StreamOverlay("First")})));
  EXPECT_THAT(XlPage(2), ElementsAreArray(Concat({frame2, border2, StreamOverlay("Other"), endPage})));
  EXPECT_THAT(XlPage(3), ElementsAreArray(Concat({{"43 28=0 2F=8,10 30=0"}, gray, frame1, {"75 2A=-150,600"},
                                                  border1, StreamOverlay("First")})));
  EXPECT_THAT(XlPage(4), ElementsAreArray(Concat({frame2, border2, StreamOverlay("Other"), endPage})));
  EXPECT_THAT(XlPage(5), ElementsAreArray(Concat({{"43 28=0 2F=8,10 30=0"}, gray, frame1, {"75 2A=150,0"},
                                                  border1, StreamOverlay("First")})));
  EXPECT_THAT(Tail(), ElementsAreArray({"44 31=1", "49", "42"}));
}

TEST_F(PclXlPageTest, OnePagePerSheet) {
  Settings().pub.dmCopies = 3;
  Print(2);
  EXPECT_THAT(XlPage(1), ElementsAreArray({"43 28=0 25=0 26=4 34=0", "6A 03=1", "7F 54=1", "75 2A=150,150", "44 31=3"}));
  EXPECT_THAT(XlPage(2), ElementsAreArray({"43 28=0 25=0", "6A 03=1", "7F 54=1", "75 2A=150,150", "44 31=3"}));
  // A colour job leaves the colour space to its drawing.
  Use({.language = kLanguagePclXl});
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Print(1);
  EXPECT_THAT(XlPage(1), ElementsAreArray({"43 28=0 25=0 26=4 34=0", "7F 54=1", "75 2A=150,150", "44 31=1"}));
}

TEST_F(PclXlPageTest, MediaSourceBySettings) {
  const struct {
    SHORT source;
    WORD mask;
    int code;
  } cases[] = {{1, 0xFFFF, 4}, {2, 0xFFFF, 5}, {3, 0xFFFF, 253}, {4, 0xFFFF, 2}, {5, 0x0010, 6}, {5, 0xFFEF, 2},
               {6, 0xFFFF, 2}, {7, 0xFFFF, 1}, {14, 0xFFFF, 3},  {257, 0xFFFF, 254}, {258, 0xFFFF, 255},
               {8, 0xFFFF, 4}, {256, 0xFFFF, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << " mask " << c.mask);
    Use({.language = kLanguagePclXl});
    Settings().pub.dmDefaultSource = c.source;
    Settings().priv.pdSourceMask = c.mask;
    Print(1);
    EXPECT_EQ(BeginPage(1), "43 28=0 25=0 26=" + std::to_string(c.code) + " 34=0");
  }
}

TEST_F(PclXlPageTest, OrientationByCode) {
  const struct {
    SHORT code;
    int orientation;
  } cases[] = {{1, 0}, {2, 1}, {-1, 2}, {-2, 3}, {0, 0}, {3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Use({.language = kLanguagePclXl});
    Page().resolvedOrientation = c.code;
    Print(1);
    EXPECT_THAT(BeginPage(1), testing::StartsWith("43 28=" + std::to_string(c.orientation) + " "));
  }
}

TEST_F(PclXlPageTest, MediaSizeByResolvedPaper) {
  const struct {
    WORD paper;
    std::string size;
  } cases[] = {{1, "25=0"},   {5, "25=1"},   {9, "25=2"},   {262, "25=\"A6\""}, {7, "25=3"},   {3, "25=4"},
               {8, "25=5"},   {257, "25=254"}, {19, "25=255"}, {20, "25=6"},   {37, "25=7"},  {28, "25=8"},
               {27, "25=9"},  {12, "25=10"}, {13, "25=11"}, {34, "25=12"},     {11, "25=16"}, {14, "25=17"},
               {6, "25=19"},  {2, "2F=8.5,11 30=0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    Use({.language = kLanguagePclXl});
    Page().resolvedPaperId = c.paper;
    Print(1);
    EXPECT_EQ(BeginPage(1), "43 28=0 " + c.size + " 26=4 34=0");
  }
  // A custom size in landscape is still the upright paper, turned by the orientation.
  Use({.language = kLanguagePclXl, .orientation = 2, .paperSize = 256, .paperWidthInches = 8.0, .paperHeightInches = 10.0});
  Print(1);
  EXPECT_EQ(BeginPage(1), "43 28=1 2F=8,10 30=0 26=4 34=0");
}

// Colour devices send the media type of their bin-7 tray (the last such tray) and never
// a source; other devices send the source, or a custom form's media type instead.
TEST_F(PclXlPageTest, MediaTypeByPaperType) {
  const int codes[22] = {0,    0xFF, 0xFA, 0xFE, 0xFC, 0xFD, 0xFB, 0xF9, 0xF8, 0xF7, 0xF6,
                         0xF5, 0xF4, 0xF3, 0xF2, 0xF1, 0xF0, 0xEF, 0xED, 0xEE, 0xEC, 0xEB};
  for (BYTE type = 0; type < 23; ++type) {
    SCOPED_TRACE(int(type));
    Use({.language = kLanguagePclXl});
    Settings().priv.pdColorDevice = 1;
    Settings().priv.pdTrayBins[1] = 7;
    Settings().priv.pdTrayPjlVar[1] = 1;
    Settings().priv.pdTrayPaperType[1] = 4;
    Settings().priv.pdTrayBins[6] = 7;
    Settings().priv.pdTrayPjlVar[6] = 6;
    Settings().priv.pdTrayPaperType[6] = type;  // 22 is no paper type: the first tray's stands
    Print(1);
    int code = type < 22 ? codes[type] : codes[4];
    EXPECT_EQ(BeginPage(1), code ? "43 28=0 25=0 27=" + std::to_string(code) + " 34=0" : "43 28=0 25=0 34=0");
  }
  for (BYTE formType : {0, 1, 7, 10, 11}) {
    SCOPED_TRACE(testing::Message() << "form type " << int(formType));
    Use({.language = kLanguagePclXl});
    Page().paperId = 650;
    Settings().priv.pdBytes808[6] = formType;
    Print(1);
    bool typed = formType >= 1 && formType <= 10;
    EXPECT_EQ(BeginPage(1), typed ? "43 28=0 25=0 27=" + std::to_string(codes[formType]) + " 34=0"
                                  : "43 28=0 25=0 26=4 34=0");
  }
}

// The 24 keys of the custom paper's origin, as for the PCL registration: an 8 x 10 inch
// paper (margins 150) on Letter with margins 90 and 61: dW = 360, dH = 689 dots, and the
// papers' widths differ by 300.
TEST_F(PclXlPageTest, CustomPaperOriginInAllTwentyFourCases) {
  enum Row { G, A, B, C, D, E, F };
  const Row rows[24] = {G, B, C, D, G, B, C, D, A, B, C, D, E, D, A, F, A, B, C, D, A, F, E, D};
  const int origin[7][2] = {{150, 0}, {180, 0}, {344, -300}, {-180, -600}, {-344, 0}, {-180, 600}, {344, 300}};
  const SHORT codes[4] = {1, 2, -1, -2};
  const SHORT duplexModes[3] = {DMDUP_SIMPLEX, DMDUP_VERTICAL, DMDUP_HORIZONTAL};
  for (WORD w28 : {0x0000, 0x0200}) {
    for (int o = 0; o < 4; ++o) {
      for (int d = 0; d < 3; ++d) {
        Use({.language = kLanguagePclXl, .paperSize = 256, .paperWidthInches = 8.0, .paperHeightInches = 10.0});
        CustomPaperOnLetter();
        Settings().priv.pdPageFormat3.resolvedLeftMargin = 90;
        Settings().priv.pdPageFormat3.resolvedTopMargin = 61;
        Page().resolvedOrientation = codes[o];
        if (d) Duplex(duplexModes[d]);
        ModelWord(28) = w28;
        Print(2);
        for (size_t page = 1; page <= 2; ++page) {
          int k = o + (page == 2 ? 4 : 0) + (d == 1 ? 8 : 0) + (d == 2 ? 16 : 0);
          SCOPED_TRACE(testing::Message() << "key " << k << " w28 " << w28);
          std::vector<std::string> origins;
          for (const std::string& op : XlPage(page))
            if (op.rfind("75 ", 0) == 0) origins.push_back(op);
          std::vector<std::string> expected = {"75 2A=150,150"};
          if (!w28) {
            const int* v = origin[rows[k]];
            expected.push_back("75 2A=" + std::to_string(v[0]) + "," + std::to_string(v[1]));
          }
          EXPECT_EQ(origins, expected);
        }
      }
    }
  }
  // A model that knows user papers takes the custom size as it is, without the origin.
  Use({.language = kLanguagePclXl, .paperSize = 256, .paperWidthInches = 8.0, .paperHeightInches = 10.0});
  CustomPaperOnLetter();
  ModelWord(28) = 0x8000;
  Print(1);
  EXPECT_THAT(XlPage(1), Not(Contains("75 2A=150,0")));
  EXPECT_THAT(BeginPage(1), HasSubstr("2F=8,10"));
}

TEST_F(PclXlPageTest, DuplexModes) {
  const struct {
    SHORT duplex;
    WORD paperFlags;
    std::string first;  // the duplex attribute of the first BeginPage
  } cases[] = {{DMDUP_VERTICAL, 0x01, "35=0"}, {DMDUP_HORIZONTAL, 0x01, "35=1"}, {DMDUP_VERTICAL, 0x00, "34=0"},
               {DMDUP_SIMPLEX, 0x01, "34=0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "duplex " << c.duplex << " flags " << c.paperFlags);
    Use({.language = kLanguagePclXl});
    Duplex(c.duplex);
    Page().paperFlags = c.paperFlags;
    Print(3);
    EXPECT_EQ(BeginPage(1), "43 28=0 25=0 26=4 " + c.first);
    EXPECT_EQ(BeginPage(2), "43 28=0 25=0");
    EXPECT_EQ(BeginPage(3), "43 28=0 25=0");
  }
  // A model that prints blank pages itself: the mode when it changes.
  Use({.language = kLanguagePclXl});
  ModelWord(28) = 0x1000;
  Settings().pub.dmDuplex = DMDUP_VERTICAL;
  Settings().priv.pdPrintBlankPages = 1;
  Print(2);
  EXPECT_EQ(BeginPage(1), "43 28=0 25=0 26=4 35=254");
  EXPECT_EQ(BeginPage(2), "43 28=0 25=0");
}

TEST_F(PclXlPageTest, HeldCopies) {
  const struct {
    BYTE hold;
    SHORT copies;
    std::string first;
    int pageCopies;
  } cases[] = {{1, 2, "43 28=0 25=0 26=4 34=0 FF=2", 1}, {1, 1, "43 28=0 25=0 26=4 34=0", 1},
               {0, 2, "43 28=0 25=0 26=4 34=0", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hold " << int(c.hold) << " copies " << c.copies);
    Use({.language = kLanguagePclXl});
    Settings().priv.pdHoldType = c.hold;
    Settings().pub.dmCopies = c.copies;
    Print(2);
    EXPECT_EQ(BeginPage(1), c.first);
    EXPECT_EQ(BeginPage(2), "43 28=0 25=0");
    for (size_t k = 1; k <= 2; ++k) EXPECT_EQ(XlPage(k).back(), "44 31=" + std::to_string(c.pageCopies));
  }
}

}  // namespace
}  // namespace zbtest
