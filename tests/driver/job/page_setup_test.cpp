// The PCL5 page set-up and page end, printed through the driver and read back page by
// page: a job with duplex, n-up, a custom paper, page overlays and held copies; what
// later pages repeat; the PCL tables (page size, paper source, media type names, output
// bin); registration in all 24 cases; orientation at each resolution; duplex; copies;
// frame borders; and the raster languages' page marks.
#include "driver/page_job.h"

#include <standin/spooler_store.h>
#include <win/spooler_types.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace zbtest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

class Pcl5PageTest : public PageJobTest {
 protected:
  // The frame 1980 x 2700 at (left, top) in HP-GL/2 picture-frame commands.
  static std::vector<std::string> PictureFrame(int left, int top) {
    return {"*p" + std::to_string(left) + "X", "*p" + std::to_string(top) + "Y", "*c2377X", "*c3241Y", "*c0T",
            "*c7.5000K", "*c9.5000L"};
  }
  // The four bars of a 4-dot border round the 1980 x 2700 frame at (left, top).
  static std::vector<std::string> Bars(int left, int top) {
    auto n = [](int v) { return std::to_string(v); };
    return {"*p" + n(left - 4) + "X", "*p" + n(top - 4) + "Y", "*c1988A", "*c4B", "*c0P",
            "*p" + n(left + 1984) + "X", "*c4A", "*c2708B", "*c0P",
            "*p" + n(left - 4) + "X", "*p" + n(top + 2704) + "Y", "*c1988A", "*c4B", "*c0P",
            "*p" + n(left - 8) + "X", "*p" + n(top - 4) + "Y", "*c4A", "*c2708B", "*c0P"};
  }
};

// Five pages, two to a sheet, long-edge duplex, on an 8 x 10 inch custom paper that
// prints on Letter, with page macros at page start and two held copies.
TEST_F(Pcl5PageTest, DuplexNupCustomPaperOverlaysAndHeldCopiesPageByPage) {
  Use({.paperSize = 256, .paperWidthInches = 8.0, .paperHeightInches = 10.0});
  CustomPaperOnLetter();
  Duplex(DMDUP_VERTICAL);
  Settings().priv.pdNupCode = 1;  // two pages per sheet
  Settings().priv.pdHoldType = 1;
  Settings().pub.dmCopies = 2;
  Settings().priv.pdByte467 = 1;  // page overlays at page start
  const WORD macros[3] = {11, 12, 13};  // first, odd, even pages
  memcpy(Settings().priv.pdWords596, macros, sizeof macros);
  Print(5);
  ASSERT_EQ(Pdev()->frameTable[0].left, 1260u);
  ASSERT_EQ(Pdev()->frameTable[0].top, 75u);
  ASSERT_EQ(Pdev()->frameTable[1].top, 2925u);
  ASSERT_EQ(Pdev()->frameWidth, 1980);
  ASSERT_EQ(Pdev()->frameHeight, 2700);

  // Registration of the custom paper on Letter: dW = 300, dH = 600 dots; the front is
  // centred across, the back shifted back and down.
  const std::vector<std::string> front = {"&l180U", "&l0Z", "&a1G"}, back = {"&l-180U", "&l720Z", "&a2G"};
  const std::vector<std::string> macro11 = {"&f11Y", "&f3X"}, macro12 = {"&f12Y", "&f3X"}, macro13 = {"&f13Y", "&f3X"};
  const std::vector<std::string> leaveHpgl = {"%0A"}, formFeed = {"FF"};
  EXPECT_THAT(PclPage(1), ElementsAreArray(Concat({
                              {"&f5760G", "&f7200F", "&l101A", "&l0O", "&l0.08C", "&l150E", "&l5700F"},
                              front,
                              {"&l1H", "&l1S", "&l1X", "&d2A"},
                              PictureFrame(1260, 75), HpglSetUp600(), macro11, Bars(1260, 75), leaveHpgl})));
  EXPECT_THAT(PclPage(2), ElementsAreArray(Concat({leaveHpgl, PictureFrame(1260, 2925), HpglSetUp600(), macro13,
                                                   Bars(1260, 2925), leaveHpgl, formFeed})));
  EXPECT_THAT(PclPage(3), ElementsAreArray(Concat({leaveHpgl, back, PictureFrame(1260, 75), HpglSetUp600(), macro12,
                                                   Bars(1260, 75), leaveHpgl})));
  EXPECT_THAT(PclPage(4), ElementsAreArray(Concat({leaveHpgl, PictureFrame(1260, 2925), HpglSetUp600(), macro13,
                                                   Bars(1260, 2925), leaveHpgl, formFeed})));
  EXPECT_THAT(PclPage(5), ElementsAreArray(Concat({leaveHpgl, front, PictureFrame(1260, 75), HpglSetUp600(), macro12,
                                                   Bars(1260, 75), leaveHpgl})));
  // The document end: the blank back of the third sheet, the reset.
  EXPECT_THAT(Tail(), ElementsAreArray({"&f5760G", "&f7200F", "&l101A", "E"}));
}

TEST_F(Pcl5PageTest, LaterPagesRepeatNothingOfTheSetUp) {
  Print(3);
  const std::vector<std::string> frame = {"*p0X", "*p0Y", "*c5760X", "*c7560Y", "*c0T"};
  EXPECT_THAT(PclPage(1), ElementsAreArray(Concat({{"&l2A", "&l0O", "&l0.08C", "&l150E", "&l6300F", "&l1H", "&l1X"},
                                                   frame, HpglSetUp600(), {"%0A", "FF"}})));
  for (size_t k : {2u, 3u})
    EXPECT_THAT(PclPage(k), ElementsAreArray(Concat({{"%0A"}, frame, HpglSetUp600(), {"%0A", "FF"}}))) << k;
}

// A reset in mid-document sends again what it changed, and only that.
TEST_F(Pcl5PageTest, ResetInMidDocumentSendsWhatChanged) {
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Reset"));
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->SendPage());
  size_t first = JobBytes().size();
  std::vector<BYTE> a4 = standin::MakeSettingsRecord({.paperSize = 9, .paperWidthInches = 8.27, .paperHeightInches = 11.69});
  AsDevmode(a4)->priv.pdRenderSelect = 0;
  ASSERT_TRUE(dc_->Reset(a4));
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->SendPage());
  ASSERT_TRUE(dc_->EndDoc());
  ends_ = {first, JobBytes().size()};
  job_ = Job();
  ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  std::vector<std::string> page2 = PclCommandsOfPage(2);
  ASSERT_GE(page2.size(), 2u);
  EXPECT_EQ(page2[0], "%0A");
  EXPECT_EQ(page2[1], "&l26A");  // the new paper; orientation, source and copies stand
  EXPECT_THAT(page2, Not(Contains("&l0O")));
  EXPECT_THAT(page2, Not(Contains("&l1H")));
  EXPECT_THAT(page2, Not(Contains("&l1X")));
}

TEST_F(Pcl5PageTest, PageSizeCodeByPaper) {
  const struct {
    SHORT paper;
    const char* code;
  } cases[] = {{1, "&l2A"},    {3, "&l6A"},    {5, "&l3A"},    {6, "&l15A"},   {7, "&l1A"},    {8, "&l27A"},
               {9, "&l26A"},   {11, "&l13A"},  {12, "&l46A"},  {13, "&l12A"},  {14, "&l4A"},   {19, "&l89A"},
               {20, "&l81A"},  {27, "&l90A"},  {28, "&l91A"},  {34, "&l100A"}, {37, "&l80A"},  {256, "&l101A"},
               {257, "&l227A"}, {258, "&l101A"}, {259, "&l101A"}, {260, "&l101A"}, {261, "&l101A"}, {262, "&l24A"},
               {768, "&l101A"}, {2, "&l2A"},   {70, "&l2A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    Use({.paperSize = c.paper});
    Print(1);
    std::vector<std::string> page = PclCommandsOfPage(1);
    ASSERT_FALSE(page.empty());
    // Only the custom paper (256) is told its size.
    if (c.paper == 256) {
      EXPECT_THAT(std::vector<std::string>(page.begin(), page.begin() + 3),
                  ElementsAreArray({"&f6120G", "&f7920F", c.code}));
    } else {
      EXPECT_EQ(page[0], c.code);
    }
  }
}

// User papers and spooler forms are custom papers on models that do not know them; the
// custom size goes with the page's orientation.
TEST_F(Pcl5PageTest, CustomSizeOfUserPapers) {
  const struct {
    WORD paper, flags, w28;
    SHORT orientation;
    std::vector<std::string> commands;
  } cases[] = {
      {512, 0x1000, 0, 1, {"&f6120G", "&f7920F", "&l2A"}},
      {512, 0x1000, 0, 2, {"&f7920G", "&f6120F", "&l2A"}},
      {512, 0x1000, 0x8000, 1, {"&l2A"}},  // the model knows user papers
      {512, 0x0000, 0, 1, {"&l2A"}},
      {259, 0, 0x8000, 1, {"&f6120G", "&f7920F", "&l101A"}},
      {259, 0, 0, 1, {"&l101A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paper << " flags " << c.flags << " w28 " << c.w28 << " o " << c.orientation);
    Use({});
    Page().paperId = c.paper;
    Page().paperFlags = c.flags;
    Page().resolvedOrientation = c.orientation;
    ModelWord(28) = c.w28;
    Print(1);
    std::vector<std::string> page = PclCommandsOfPage(1);
    page.resize(c.commands.size());
    EXPECT_EQ(page, c.commands);
  }
}

TEST_F(Pcl5PageTest, OrientationAtEachResolution) {
  const struct {
    SHORT dpi, code;
    const char* orientation;
    const char* spacing;
  } cases[] = {{300, 1, "&l0O", "&l0.16C"},  {600, 1, "&l0O", "&l0.08C"}, {1200, 1, "&l0O", "&l0.04C"},
               {600, 2, "&l1O", "&l0.08C"},  {600, -1, "&l2O", "&l0.08C"}, {300, -2, "&l3O", "&l0.16C"},
               {200, 1, "&l0O", "&l0.24C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, code " << c.code);
    Use({.resolution = c.dpi});
    Page().resolvedOrientation = c.code;
    Print(1);
    std::vector<std::string> page = PclCommandsOfPage(1);
    ASSERT_GE(page.size(), 5u);
    std::string margin = "&l" + std::to_string(c.dpi / 4) + "E", length = "&l" + std::to_string(c.dpi * 21 / 2) + "F";
    EXPECT_THAT(std::vector<std::string>(page.begin() + 1, page.begin() + 5),
                ElementsAreArray({c.orientation, c.spacing, margin.c_str(), length.c_str()}));
  }
}

// The 24 keys of registration: orientation code o (0 to 3), + 4 on a back side, + 8 for
// long-edge and + 16 for short-edge duplex. An 8 x 10 inch paper (4800 x 6000 dots,
// margins 150) prints on Letter with margins 90 and 61: dW = 360, dH = 689 dots.
TEST_F(Pcl5PageTest, RegistrationOfACustomPaperInAllTwentyFourCases) {
  enum Row { A, B, C, D, E, F };
  // Rows of the keys 0 to 23.
  const Row rows[24] = {A, B, C, D, A, B, C, D, A, B, C, D, E, D, A, F, A, B, C, D, A, F, E, D};
  // (u, z) in decipoints by row, halved and not (model w28 bit 0x0200).
  const int halved[6][2] = {{216, 0}, {412, -360}, {-216, -720}, {-412, 0}, {-216, 720}, {412, 360}};
  const int whole[6][2] = {{0, 0}, {0, -360}, {-432, -720}, {-826, 0}, {-432, 720}, {0, 360}};
  const SHORT codes[4] = {1, 2, -1, -2};  // o = 0, 1, 2, 3
  const SHORT duplexModes[3] = {DMDUP_SIMPLEX, DMDUP_VERTICAL, DMDUP_HORIZONTAL};
  for (bool noHalf : {false, true}) {
    for (int o = 0; o < 4; ++o) {
      for (int d = 0; d < 3; ++d) {
        Use({.paperSize = 256, .paperWidthInches = 8.0, .paperHeightInches = 10.0});
        CustomPaperOnLetter();
        Settings().priv.pdPageFormat3.resolvedLeftMargin = 90;
        Settings().priv.pdPageFormat3.resolvedTopMargin = 61;
        Page().resolvedOrientation = codes[o];
        if (d) Duplex(duplexModes[d]);
        ModelWord(28) = noHalf ? 0x0200 : 0;
        Print(2);
        for (size_t page = 1; page <= 2; ++page) {
          int k = o + (page == 2 ? 4 : 0) + (d == 1 ? 8 : 0) + (d == 2 ? 16 : 0);
          SCOPED_TRACE(testing::Message() << "key " << k << (noHalf ? " whole" : " halved"));
          const int* v = (noHalf ? whole : halved)[rows[k]];
          std::vector<std::string> expected = {"&l" + std::to_string(v[0]) + "U", "&l" + std::to_string(v[1]) + "Z"};
          if (d) expected.push_back(page == 1 ? "&a1G" : "&a2G");
          std::vector<std::string> got;
          for (const std::string& c : PclCommandsOfPage(page))
            if (c.rfind("&l", 0) == 0 && (c.back() == 'U' || c.back() == 'Z')) got.push_back(c);
            else if (c.rfind("&a", 0) == 0) got.push_back(c);
          EXPECT_EQ(got, expected);
        }
      }
    }
  }
}

// Four pages to a sheet: a fifth page starts a second sheet and is registered again;
// paper, source and copies are not repeated.
TEST_F(Pcl5PageTest, FifthPageOfAFourUpJobStartsASheet) {
  Use({.paperSize = 256, .paperWidthInches = 8.0, .paperHeightInches = 10.0});
  CustomPaperOnLetter();
  Settings().priv.pdNupCode = 3;
  Settings().priv.pdNupOption603 = 0;  // no borders
  Print(5);
  ASSERT_EQ(Pdev()->pagesPerSheet, 4);
  for (size_t k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    std::vector<std::string> page = PclPage(k);
    bool newSheet = k == 1 || k == 5;
    EXPECT_EQ(std::count(page.begin(), page.end(), "&l180U"), newSheet ? 1 : 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), "&l101A"), k == 1 ? 1 : 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), "&l1H"), k == 1 ? 1 : 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), "&l1X"), k == 1 ? 1 : 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), "FF"), k == 4 ? 1 : 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), "*c0P"), 0);
  }
}

TEST_F(Pcl5PageTest, DuplexCommandOnTheFirstPageOnly) {
  const struct {
    SHORT duplex;
    WORD paperFlags;
    const char* command;  // null: none
    BYTE duplexAfter;
  } cases[] = {{DMDUP_VERTICAL, 0x01, "&l1S", 2}, {DMDUP_HORIZONTAL, 0x01, "&l2S", 3},
               {DMDUP_VERTICAL, 0x00, nullptr, 1}, {DMDUP_SIMPLEX, 0x01, nullptr, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "duplex " << c.duplex << " flags " << c.paperFlags);
    Use({});
    Duplex(c.duplex);
    Page().paperFlags = c.paperFlags;
    Print(3);
    for (size_t k = 1; k <= 3; ++k) {
      std::vector<std::string> page = PclCommandsOfPage(k);
      bool has = std::any_of(page.begin(), page.end(), [](const std::string& s) { return s.back() == 'S' && s[1] == 'l'; });
      EXPECT_EQ(has, c.command && k == 1) << k;
      if (c.command && k == 1) {
        EXPECT_THAT(page, Contains(c.command));
      }
    }
    EXPECT_EQ(Pdev()->duplex, c.duplexAfter);
  }
}

// A model that prints blank pages itself takes its duplex as a mode that is sent when it
// changes.
TEST_F(Pcl5PageTest, BlankPageDuplexIsSentWhenItChanges) {
  Use({});
  ModelWord(28) = 0x0800;
  Settings().pub.dmDuplex = DMDUP_VERTICAL;
  Settings().priv.pdPrintBlankPages = 1;
  Print(2);
  EXPECT_THAT(PclCommandsOfPage(1), Contains("&l100S"));
  EXPECT_THAT(PclCommandsOfPage(2), Not(Contains("&l100S")));
  EXPECT_EQ(Pdev()->jobFlags & 0x1E, 0x0Au);
}

TEST_F(Pcl5PageTest, CopiesAndHeldCopies) {
  const struct {
    BYTE hold;
    SHORT copies;
    std::vector<std::string> commands;
  } cases[] = {{0, 3, {"&l3X"}}, {1, 2, {"&l1X", "&d2A"}}, {2, 1, {"&l1X"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hold " << int(c.hold) << " copies " << c.copies);
    Use({});
    Settings().priv.pdHoldType = c.hold;
    memcpy(Settings().priv.pdHoldPin, "1234", 5);
    Settings().pub.dmCopies = c.copies;
    Print(2);
    std::vector<std::string> got;
    for (const std::string& s : PclCommandsOfPage(1))
      if (s.back() == 'X' && (s[1] == 'l' || s[1] == 'd')) got.push_back(s);
      else if (s.rfind("&d", 0) == 0) got.push_back(s);
    EXPECT_EQ(got, c.commands);
    for (const std::string& s : PclCommandsOfPage(2)) EXPECT_FALSE(s.rfind("&l", 0) == 0 && s.back() == 'X') << s;
  }
}

TEST_F(Pcl5PageTest, PaperSourceBySettings) {
  const struct {
    SHORT source;
    WORD w28;
    const char* command;
  } cases[] = {{1, 0, "&l1H"},  {2, 0, "&l4H"},      {3, 0, "&l5H"},    {4, 0, "&l2H"},    {5, 0, "&l6H"},
               {6, 0, "&l3H"},  {7, 0x0008, "&l7H"}, {7, 0, "&l0H"},    {14, 0, "&l8H"},   {256, 0, "&l62H"},
               {257, 0, "&l20H"}, {258, 0, "&l21H"}, {15, 0, "&l1H"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << " w28 " << c.w28);
    Use({});
    Settings().pub.dmDefaultSource = c.source;
    ModelWord(28) = c.w28;
    Print(1);
    std::vector<std::string> page = PclCommandsOfPage(1);
    ASSERT_GE(page.size(), 6u);
    EXPECT_EQ(page[5], c.command);
  }
}

const char* const kMediaTypeNames[22] = {"",        "Plain",         "Bond",          "Transparency",
                                         "Card Stock", "Labels",     "Letterhead",    "Preprinted",
                                         "Color",   "Envelope",      "Custom Type 1", "Custom Type 2",
                                         "Custom Type 3", "Custom Type 4", "Custom Type 5", "Custom Type 6",
                                         "Glossy",  "Vinyl Label",   "Light",         "Heavy",
                                         "Rough",   "Recycled"};

// The media type command as the decoder reads it: ESC & n <length> W with "d" and the name.
std::vector<std::string> MediaTypeNames(const std::vector<const JobItem*>& items) {
  std::vector<std::string> out;
  for (const JobItem* item : items)
    if (item->kind == Kind::kPcl && item->pcl.group == 'n' && item->pcl.terminator == 'W')
      out.push_back(std::string(item->pcl.data.begin(), item->pcl.data.end()));
  return out;
}

// Colour devices name the media type of each tray with bin 7; other devices send the
// source, and a custom form's media type.
TEST_F(Pcl5PageTest, MediaTypeNames) {
  for (BYTE type = 0; type < 24; ++type) {
    SCOPED_TRACE(int(type));
    Use({});
    Settings().priv.pdColorDevice = 1;
    Settings().priv.pdTrayBins[3] = 7;
    Settings().priv.pdTrayPjlVar[3] = 2;
    Settings().priv.pdTrayPaperType[3] = type;  // 22 and 23 are no paper type
    Print(2);
    std::vector<std::string> expected;
    if (type < 22 && *kMediaTypeNames[type]) expected.push_back("d" + std::string(kMediaTypeNames[type]));
    EXPECT_EQ(MediaTypeNames(PageItems(1)), expected);
    EXPECT_TRUE(MediaTypeNames(PageItems(2)).empty());
    EXPECT_THAT(PclCommandsOfPage(1), Not(Contains("&l1H")));
  }
  // Trays without bin 7 or with a PJL variable beyond the trays name nothing.
  Use({});
  Settings().priv.pdColorDevice = 1;
  Settings().priv.pdTrayBins[0] = 7;
  Settings().priv.pdTrayPjlVar[0] = 11;
  Settings().priv.pdTrayPaperType[0] = 2;
  Settings().priv.pdTrayPaperType[1] = 3;
  Print(1);
  EXPECT_TRUE(MediaTypeNames(PageItems(1)).empty());

  for (BYTE formType : {0, 1, 5, 10, 11}) {
    SCOPED_TRACE(testing::Message() << "form type " << int(formType));
    Use({});
    Page().paperId = 640;
    Settings().priv.pdBytes808[6] = formType;
    Print(1);
    std::vector<std::string> expected;
    if (formType >= 1 && formType <= 10) expected.push_back("d" + std::string(kMediaTypeNames[formType]));
    EXPECT_EQ(MediaTypeNames(PageItems(1)), expected);
    EXPECT_THAT(PclCommandsOfPage(1), Contains("&l1H"));
  }
}

// With output redirection set up for the printer, the output bin goes with the page;
// envelopes and labels take bin 1.
TEST_F(Pcl5PageTest, OutputBinWhenRedirected) {
  const struct {
    DWORD redirect;
    SHORT paper;
    BYTE bin;
    BYTE formType;
    const char* command;  // null: none
  } cases[] = {{1, 1, 0, 0, "&l0G"},  {1, 1, 1, 0, "&l1G"}, {1, 1, 2, 0, "&l3G"}, {1, 1, 4, 0, "&l5G"},
               {1, 19, 4, 0, "&l1G"}, {1, 1, 4, 5, "&l1G"}, {0, 1, 4, 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "redirect " << c.redirect << " paper " << c.paper << " bin " << int(c.bin));
    Use({.paperSize = c.paper});
    if (c.formType) {
      Page().paperId = 640;
      Settings().priv.pdBytes808[6] = c.formType;
    }
    Settings().priv.pdOutputBin = c.bin;
    ASSERT_TRUE(standin::spooler::SetData(printer_, "OutputRedirect", REG_DWORD, &c.redirect, 4));
    Print(2);
    std::vector<std::string> bins;
    for (const std::string& s : PclCommandsOfPage(1))
      if (s.rfind("&l", 0) == 0 && s.back() == 'G') bins.push_back(s);
    EXPECT_EQ(bins, c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{});
  }
  // A value that is not a DWORD counts as none.
  Use({});
  ASSERT_TRUE(standin::spooler::SetData(printer_, "OutputRedirect", REG_BINARY, "", 0));
  Print(1);
  for (const std::string& s : PclCommandsOfPage(1)) EXPECT_FALSE(s.rfind("&l", 0) == 0 && s.back() == 'G') << s;
}

TEST_F(Pcl5PageTest, FrameBorderWidthByResolution) {
  const struct {
    SHORT dpi;
    int width;
  } cases[] = {{300, 2}, {600, 4}, {1200, 6}, {400, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    Use({.resolution = c.dpi});
    Settings().priv.pdNupCode = 1;
    Print(1);
    std::vector<std::string> page = PclCommandsOfPage(1);
    auto bar = std::find(page.begin(), page.end(), "*c0P");
    ASSERT_NE(bar, page.end());
    EXPECT_EQ(*(bar - 1), "*c" + std::to_string(c.width) + "B");  // the top bar's height
    EXPECT_EQ(std::count(page.begin(), page.end(), "*c0P"), 4);
  }
  // A colour job draws the bars in black and keeps its palette.
  Use({});
  Settings().priv.pdNupCode = 1;
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Print(1);
  std::vector<std::string> page = PclCommandsOfPage(1);
  auto first = std::find(page.begin(), page.end(), "*c0P");
  ASSERT_NE(first, page.end());
  auto push = std::find(page.begin(), first, "*r1U");
  ASSERT_NE(push, first);
  EXPECT_EQ(*(push - 1), "*p0P");
  EXPECT_EQ(*(push + 1), "*v1S");
  auto last = std::find(page.rbegin(), page.rend(), "*c0P");
  EXPECT_EQ(*(last - 1), "*p1P");
}

// The raster languages mark each page's HP-GL/2 and end each page with the logical
// operation the band output expects; in colour they select their palette.
TEST_F(Pcl5PageTest, RasterLanguagesMarkTheirPages) {
  const struct {
    BYTE language;
    SHORT color;
    std::vector<std::string> palette;
  } cases[] = {
      {kLanguageRaster, DMCOLOR_MONOCHROME, {}},
      {kLanguageRaster, DMCOLOR_COLOR, {"&p16I", "&p6C", "&p16S", "*v6W"}},
      {kLanguageTiles, DMCOLOR_COLOR, {"&p20I", "&p6C", "&p20S"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "language " << int(c.language) << " colour " << c.color);
    Use({.language = c.language});
    Settings().pub.dmColor = c.color;
    Settings().priv.pdBandMemory = 2u << 20;
    Print(2);
    ASSERT_EQ(Pdev()->outputLanguage, c.language);
    for (size_t k = 1; k <= 2; ++k) {
      std::vector<std::string> page = PclPage(k);
      auto mark = std::find(page.begin(), page.end(), "gl CO\"Zembrik Enhanced GL/2\"");
      ASSERT_NE(mark, page.end()) << k;
      EXPECT_EQ(*(mark - 1), "%1B");
      EXPECT_EQ(*(mark + 1), "%0A");
      EXPECT_EQ(page.back(), "FF");
    }
    // The palette of the bands: language 0 in the job header, language 5 on every page.
    std::vector<std::string> all;
    for (const JobItem& item : job_.items)
      if (item.kind == Kind::kPcl) all.push_back(item.pcl.Text());
    for (const std::string& command : c.palette) EXPECT_EQ(std::count(all.begin(), all.end(), command), 1) << command;
    EXPECT_EQ(std::count(all.begin(), all.end(), "*l252O"), 1);  // the cache holds it for page 2
  }
}

}  // namespace
}  // namespace zbtest
