// The printer's stored watermarks in the engine's tree, through the loaded interface
// library and the engine's stand-in: the add procedure with its defaults, one node per
// record, each field both ways, renames, long and empty texts, records gone while the
// sheet is open, the name test, the delete procedure, and the font list.
#include "engine_fixture.h"

#include <set>

namespace {

using zbtest::SheetHost;

constexpr DWORD kInvalid = 0x80070057;

// Starts with a line break so that it can follow a style's name directly. Nesting in the tree is
// given by indentation, so these six and eight spaces fit a style that is indented by four.
const char kStyles[] = R"(
      Options
        on
        off)";

// Puts the tree together from pieces because the five styles come back in four places at different
// depths. A piece must keep the indentation of the place it is inserted in, or its nodes end up
// under another parent.
std::string Tree() {
  std::string styles;
  for (const char* style : {"Bold", "Italic", "Underline", "Outline", "Strikeout"})
    styles += std::string("    ") + style + kStyles + "\n";
  std::string fontStyles;
  // In the template each style has its own code, 1980 to 2020, and no options of its own; the
  // tests choose from the options under the font in WatermarkFonts.
  for (auto [style, code] : {std::pair{"Bold", 1980}, {"Italic", 1990}, {"Underline", 2000}, {"Outline", 2010},
                             {"Strikeout", 2020}})
    fontStyles += std::string("      ") + style + " @" + std::to_string(code) + " = option\n";
  // The fixture font defaults to size 36, and the add procedure's font to Fixture. The first test
  // expects Arial and size 72 once the sheet is open, so those values cannot come from the
  // defaults written here.
  std::string fixtureFont = R"(      Size
        Options
          _12 = word 12
          _36 = word 36
          _72 = word 72
          Default = string "Options\_36"
      CharSet
        Options
          Ansi = word 0
          Symbol = word 2
          Default = string "Options\Ansi"
)";
  for (const char* style : {"Bold", "Italic", "Underline", "Outline", "Strikeout"})
    fixtureFont += std::string("      ") + style + "\n        Options\n          on\n          off\n";
  std::string procedureStyles;
  for (const char* style : {"Bold", "Italic", "Underline", "Outline", "Strikeout"})
    procedureStyles += std::string("      ") + style + " = option\n";
  return R"(DeviceContext
  SettingsChanged = bool false
Templates
  Watermark
    pclid = word 0 ro
    wmId @1870 = string ""
    Owner @1875 = string ""
    resId @1880 = string ""
    Angle @1890 = long 0
    Units @1900 = option
      Options
        inch
        metric
    x @1910 = word 0
    y @1920 = word 0
    Color @1930 = option
      Options
        Black
          COLORREF = colour 0
        Red
          COLORREF = colour 0xFF
    Intensity @1940 = word 0
    Font @1950 = option
      Size @1960 = option
      CharSet @1970 = option
)" + fontStyles +
         R"(  WatermarkFont
    resId = string "" ro
    Size
      Options
        _12 = word 12
        _36 = word 36
        _72 = word 72
        Default = string "Options\_36"
    CharSet
      Options
        Ansi = word 0
        Symbol = word 2
        Default = string "Options\Ansi"
)" + styles +
         R"(PrivateDevmode
  Watermarks
    NextId = word 1 ro
PrinterSpec
  WatermarkFonts @1860 = none
    Fixture
      resId = string "Fixture"
)" + fixtureFont + R"(  Watermarks @1850 = none
Procedures
  AddWatermark @9000 = none
    wmId = string ""
    resId = string ""
    Angle = long 45
    Units = option Options\metric
      Options
        inch
        metric
    x = word 10
    y = word 20
    Color = option Options\Red
      Options
        Red
          COLORREF = colour 0xFF
    Intensity = word 75
    Font @2030 = option
      Options
        Default = string "\PrinterSpec\WatermarkFonts\Fixture"
      Size = option
      CharSet = option
)" + procedureStyles +
         R"(  Exists @9005 = word 0
    wmId = string ""
  DeleteWatermark @9010 = none
    Watermark = option
      Options
        wmnone
)";
}

class EngineWatermarksTest : public zbtest::EngineFixture {
 protected:
  // The tree is written before the host opens, as the font list and the procedure's defaults are
  // expected to be in place right after Open.
  void SetUp() override {
    EngineFixture::SetUp();
    WriteTree(Tree());
    document_ = DocumentHeader(DM_PROMPT | DM_COPY);
    host_ = DocumentHost(&document_);
    ASSERT_EQ(host_->Open(), 1);
  }
  void TearDown() override {
    // SetUp may stop before the host is made, so the pointer is tested. The host goes before the
    // base class takes down what it runs on.
    if (host_) host_->Destroy();
    host_.reset();
    EngineFixture::TearDown();
  }
  // Adds a watermark through the procedure; the action's answer.
  DWORD Add(const std::string& name, const std::string& text) {
    // The answers of the two sets are dropped, so a name or text that is too long shows up only in
    // the answer of the action. The other fields keep the values they have in the tree.
    Run("set \\Procedures\\AddWatermark\\wmId string \"" + name + "\"");
    Run("set \\Procedures\\AddWatermark\\resId string \"" + text + "\"");
    return Run("action \\Procedures\\AddWatermark");
  }
  // The watermark nodes' names, in order.
  std::vector<std::string> Nodes() {
    // Takes a node's name from its pclid line in the listing: for a line ending in
    // Watermarks\1\pclid = 1 the rest after the prefix is cut at the first backslash, giving 1.
    // Each node has one such line, so it is counted once however many fields it has.
    std::vector<std::string> names;
    std::istringstream lines(Listing());
    const std::string prefix = "\\PrinterSpec\\Watermarks\\";
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::string rest = line.substr(prefix.size());
      if (rest.find("\\pclid = ") != std::string::npos) names.push_back(rest.substr(0, rest.find('\\')));
    }
    return names;
  }
  std::string Field(const std::string& node, const std::string& field) {
    return ValueOf("\\PrinterSpec\\Watermarks\\" + node + "\\" + field);
  }
  DOCUMENTPROPERTYHEADER document_;
  std::unique_ptr<SheetHost> host_;
};

TEST_F(EngineWatermarksTest, TheAddProcedureStartsWithItsDefaultsAndMakesANode) {
  // The printer's fonts, each once, none of them raster (the family's device fonts are
  // listed once for every character set they cover).
  std::set<std::string> faces;
  int listed = 0;
  std::istringstream lines(Listing());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("\\PrinterSpec\\WatermarkFonts\\", 0) == 0 && line.find("\\resId = ") != std::string::npos) {
      ++listed;
      faces.insert(line);
    }
  EXPECT_GT(listed, 20);
  EXPECT_EQ(size_t(listed), faces.size());
  EXPECT_EQ(ValueOf("\\PrinterSpec\\WatermarkFonts\\Arial\\resId"), "\"Arial\"");
  // The procedure's font is the default face; size 72 and every style off.
  EXPECT_EQ(ValueOf("\\Procedures\\AddWatermark\\Font"), "<Arial>");
  EXPECT_EQ(ValueOf("\\Procedures\\AddWatermark\\Font\\Size"), "<_72>");
  EXPECT_EQ(ValueOf("\\Procedures\\AddWatermark\\Font\\CharSet"), "<Ansi>");
  for (const char* style : {"Bold", "Italic", "Underline", "Outline", "Strikeout"})
    EXPECT_EQ(ValueOf(std::string("\\Procedures\\AddWatermark\\Font\\") + style), "<off>") << style;

  EXPECT_EQ(Add("Draft", "DRAFT"), 0u);
  ASSERT_EQ(Nodes(), std::vector<std::string>{"1"});
  EXPECT_EQ(Field("1", "pclid"), "1");
  // The new watermark took the id 1 that NextId held, and NextId moved on to 2 for the next one.
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\Watermarks\\NextId"), "2");
  EXPECT_TRUE(Journalled("notify|\\PrinterSpec\\Watermarks\\1|5|\\PrinterSpec\\Watermarks\\1"));
  EXPECT_TRUE(Journalled("notify|\\PrinterSpec\\Watermarks\\1|6|\\PrinterSpec\\Watermarks\\1"));
  // The new node's fields load from its record.
  Run("reload");
  EXPECT_EQ(Field("1", "wmId"), "\"Draft\"");
  EXPECT_EQ(Field("1", "resId"), "\"DRAFT\"");
  // Nothing set an owner; the add procedure fills it in.
  EXPECT_EQ(Field("1", "Owner"), "\"admin\"");
  EXPECT_EQ(Field("1", "Angle"), "45");
  EXPECT_EQ(Field("1", "Units"), "<metric>");
  EXPECT_EQ(Field("1", "x"), "10");
  EXPECT_EQ(Field("1", "y"), "20");
  EXPECT_EQ(Field("1", "Color"), "<Red>");
  EXPECT_EQ(Field("1", "Intensity"), "75");
  EXPECT_EQ(Field("1", "Font"), "<Arial>");
  EXPECT_EQ(Field("1", "Font\\Size"), "<_72>");
  EXPECT_EQ(Field("1", "Font\\Bold"), "<off>");
}

// Each refused add must leave both the node list and the record of Draft as they were. The danger
// is in the storing call, where a name already in use would replace a record and an empty text
// would delete one.
TEST_F(EngineWatermarksTest, AddsThatWouldReplaceOrDeleteAddNothing) {
  ASSERT_EQ(Add("Draft", "DRAFT"), 0u);
  struct Case {
    const char* what;
    std::string name, text;
  } cases[] = {{"no name", "", "TEXT"},
               {"no text", "Other", ""},
               {"a name another holds", "draft", "NEW"},
               {"a name too long", std::string(64, 'n'), "TEXT"},
               {"a text too long", "Long", std::string(64, 't')}};
  for (const Case& c : cases) {
    EXPECT_EQ(Add(c.name, c.text), 1u) << c.what;
    EXPECT_EQ(Nodes(), std::vector<std::string>{"1"}) << c.what;
  }
  Run("reload");
  EXPECT_EQ(Field("1", "resId"), "\"DRAFT\"");  // the first one kept its text
  // The longest name and text fit.
  EXPECT_EQ(Add(std::string(63, 'n'), std::string(63, 't')), 0u);
  EXPECT_EQ(Nodes().size(), 2u);
}

TEST_F(EngineWatermarksTest, FieldsMoveBothWays) {
  ASSERT_EQ(Add("Draft", "DRAFT"), 0u);
  // The second watermark is there to own the name Copy, which the rename of the first one runs
  // into below.
  ASSERT_EQ(Add("Copy", "COPY"), 0u);
  Run("reload");
  const std::string w = "\\PrinterSpec\\Watermarks\\1\\";
  EXPECT_EQ(Run("set " + w + "Angle long 30"), 0u);
  EXPECT_EQ(Run("set " + w + "Intensity word 40"), 0u);
  // The range ends at 100. The refused value must not reach the record, which still gives 40 after
  // the reload.
  EXPECT_EQ(Run("set " + w + "Intensity word 101"), 1u);  // out of range: refused
  EXPECT_EQ(Run("select " + w + "Units Options\\inch"), 0u);
  EXPECT_EQ(Run("select " + w + "Color Options\\Black"), 0u);
  EXPECT_EQ(Run("set " + w + "x word 300"), 0u);
  EXPECT_EQ(Run("set " + w + "resId string \"FINAL\""), 0u);
  EXPECT_EQ(Run("set " + w + "resId string \"\""), 0u);  // empty: nothing stored
  EXPECT_EQ(Run("set " + w + "resId string \"" + std::string(64, 'x') + "\""), 1u);
  // Answers 0 like a rename that worked, so the answer does not show the clash. COPY matches the
  // other record's Copy despite its case.
  EXPECT_EQ(Run("set " + w + "wmId string \"COPY\""), 0u);  // held by the other: kept
  EXPECT_EQ(Run("set " + w + "wmId string \"Final\""), 0u);
  // A set leaves its value in the tree even when nothing was stored, so the fields are loaded from
  // the records again before they are compared.
  Run("reload");
  EXPECT_EQ(Field("1", "Angle"), "30");
  EXPECT_EQ(Field("1", "Intensity"), "40");
  EXPECT_EQ(Field("1", "Units"), "<inch>");
  EXPECT_EQ(Field("1", "Color"), "<Black>");
  EXPECT_EQ(Field("1", "x"), "300");
  EXPECT_EQ(Field("1", "resId"), "\"FINAL\"");
  EXPECT_EQ(Field("1", "wmId"), "\"Final\"");
  EXPECT_EQ(Field("2", "wmId"), "\"Copy\"");
  EXPECT_EQ(Run("action " + w + "Angle"), kInvalid);
}

TEST_F(EngineWatermarksTest, TheRecordHoldsTheConvertedFields) {
  ASSERT_EQ(Add("Draft", "DRAFT"), 0u);
  SheetState* s = host_->State();
  WatermarkDefinition record{};
  record.id = 1;
  // Fetches the record straight through the callback, past the tree, by the id already in record.
  // The result is 1 when it was found, and the record's fields are then replaced by the stored
  // ones.
  auto read = [&] {
    WORD found = 0;
    callBackAccess_(s, kCbaGetWatermark, &record, &found);
    return found;
  };
  ASSERT_EQ(read(), 1u);
  EXPECT_EQ(record.font.lfEscapement, 450);  // 45 degrees in tenths, both ways
  EXPECT_EQ(record.font.lfOrientation, 450);
  // Heights are kept in twentieths of a point: 72 × 20 = 1440, and size 12 below gives 240.
  EXPECT_EQ(record.font.lfHeight, 1440);  // 72 points
  EXPECT_EQ(record.font.lfWeight, 400);
  // The stored intensity runs the other way from the one shown: 100 − 75 = 25.
  EXPECT_EQ(record.intensity, 25);  // 75 shown
  EXPECT_EQ(record.units, 1);
  EXPECT_EQ(record.colour, 0xFFu);
  EXPECT_STREQ(record.font.lfFaceName, "Arial");
  Run("reload");
  const std::string w = "\\PrinterSpec\\Watermarks\\1\\";
  // The styles of a watermark have no options of their own, so the choice points at the option
  // under its font. Bold is held as the font weight, 700 when on and 400 when off.
  EXPECT_EQ(Run("select " + w + "Font\\Bold \\PrinterSpec\\WatermarkFonts\\Arial\\Bold\\Options\\on"), 0u);
  EXPECT_EQ(Run("select " + w + "Font\\Size \\PrinterSpec\\WatermarkFonts\\Arial\\Size\\Options\\_12"), 0u);
  // Negative angles keep their sign on the way into the record: −90 degrees become −900 tenths.
  EXPECT_EQ(Run("set " + w + "Angle long -90"), 0u);
  ASSERT_EQ(read(), 1u);
  EXPECT_EQ(record.font.lfWeight, 700);
  EXPECT_EQ(record.font.lfHeight, 240);
  EXPECT_EQ(record.font.lfOrientation, -900);
  // A height written elsewhere as negative loads by its size.
  record.font.lfHeight = -1440;
  strcpy(record.name, "Draft");
  // Writes back the whole record read a moment ago, so the weight of 700 stays with it and Bold
  // still loads as on further down.
  callBackAccess_(s, kCbaSetWatermark, &record, nullptr);
  EXPECT_EQ(Run("load " + w + "Font\\Size"), 0u);
  EXPECT_EQ(Field("1", "Font\\Size"), "<_72>");
  EXPECT_EQ(Run("load " + w + "Font\\Bold"), 0u);
  EXPECT_EQ(Field("1", "Font\\Bold"), "<on>");
  EXPECT_EQ(Run("load " + w + "Font\\Outline"), 0u);
  EXPECT_EQ(Field("1", "Font\\Outline"), "<off>");
  // A pclid of 0 names no record.
  EXPECT_EQ(Run("set " + w + "pclid word 0"), 0u);
  // With pclid 0 both the load and the store answer 1, and record 1 must keep its text. The read
  // after them still asks for id 1, because record.id was never changed.
  EXPECT_EQ(Run("load " + w + "wmId"), 1u);
  EXPECT_EQ(Run("set " + w + "resId string \"ZERO\""), 1u);
  ASSERT_EQ(read(), 1u);
  EXPECT_STREQ(record.text, "DRAFT");
}

TEST_F(EngineWatermarksTest, DeletesAndRecordsGoneWhileOpen) {
  ASSERT_EQ(Add("Draft", "DRAFT"), 0u);
  ASSERT_EQ(Add("Copy", "COPY"), 0u);
  Run("reload");
  // "wmnone" deletes nothing; a chosen watermark goes with its node.
  EXPECT_EQ(Run("select \\Procedures\\DeleteWatermark\\Watermark Options\\wmnone"), 0u);
  // This answers 1 and so does the real deletion below, so the node list is what tells the two
  // apart.
  EXPECT_EQ(Run("action \\Procedures\\DeleteWatermark"), 1u);
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Run("select \\Procedures\\DeleteWatermark\\Watermark \\PrinterSpec\\Watermarks\\1"), 0u);
  EXPECT_EQ(Run("action \\Procedures\\DeleteWatermark"), 1u);
  EXPECT_EQ(Nodes(), std::vector<std::string>{"2"});
  EXPECT_TRUE(Journalled("remove|\\PrinterSpec\\Watermarks\\1"));

  // The record of node 2 deleted elsewhere: its fields answer 1 and store nothing.
  WatermarkDefinition gone{};
  // Everything but the id is zero, so the text is empty, and storing such a record deletes the one
  // with that id. The callback bypasses the engine, so node 2 stays in the tree with nothing
  // behind it.
  gone.id = 2;
  callBackAccess_(host_->State(), kCbaSetWatermark, &gone, nullptr);
  const std::string w = "\\PrinterSpec\\Watermarks\\2\\";
  EXPECT_EQ(Run("load " + w + "resId"), 1u);
  EXPECT_EQ(Run("set " + w + "resId string \"BACK\""), 1u);
  EXPECT_EQ(Run("set " + w + "wmId string \"Back\""), 1u);
  // Asks for the name that the store just above tried to give. Finding none shows that the store
  // did not bring the deleted record back under its new name.
  EXPECT_EQ(Run("set \\Procedures\\Exists\\wmId string \"back\""), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Exists"), 0u);
  EXPECT_EQ(ValueOf("\\Procedures\\Exists"), "0");
  // Populating again makes no node for it.
  EXPECT_EQ(Run("populate \\PrinterSpec\\Watermarks"), 1u);
  EXPECT_TRUE(Nodes().empty());
}

// The action answers 0 whether or not the name is in use; the result is the word left in the
// Exists node, 1 or 0. The test ignores case, as the add procedure does.
TEST_F(EngineWatermarksTest, TheNameTest) {
  ASSERT_EQ(Add("Draft", "DRAFT"), 0u);
  EXPECT_EQ(Run("set \\Procedures\\Exists\\wmId string \"dRAFT\""), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Exists"), 0u);
  EXPECT_EQ(ValueOf("\\Procedures\\Exists"), "1");
  EXPECT_EQ(Run("set \\Procedures\\Exists\\wmId string \"Copy\""), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Exists"), 0u);
  EXPECT_EQ(ValueOf("\\Procedures\\Exists"), "0");
  // The node gets its value from the action alone, so a plain load has nothing to give and answers
  // 1.
  EXPECT_EQ(Run("load \\Procedures\\Exists"), 1u);
}

}  // namespace
