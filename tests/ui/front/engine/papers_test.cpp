// The printer's user papers and custom forms in the engine's tree, through the loaded
// interface library and the engine's stand-in: sizes in the tree's master units with the
// printable extents they give, units, names another record holds, a full table, deletes
// of exactly one record, and custom forms with their paper size and attachments.
#include "engine_fixture.h"

#include "support/font_fixtures.h"

#include <standin/spooler_store.h>

#include <map>

namespace {

using zbtest::SheetHost;

// Checks that edits in the tree reach the printer's stored tables and come back from them.
// StorePaper writes records before the sheet opens, commands change or add nodes, and Table and
// RecordOf read the stored bytes afresh through the Records parser. Sizes are stored in 1/1200
// inch but shown in the tree's MasterUnits, so changing that node changes how the same record
// reads. Many of these commands answer 1 whether or not anything was stored, so the tests judge by
// the table and the listing.
const char kTree[] = R"(DeviceContext
  SettingsChanged = bool false
  MasterUnits = long 600
Templates
  UserPaper = word 0
    resId @4000 = string ""
    xPhy @4010 = long 0
    yPhy @4020 = long 0
    Units @4030 = option
      Options
        inches
        mm
  CustomForm = word 0
    resId @4100 = string ""
    xPhy = long 0 ro
    yPhy = long 0 ro
    FormPaperSize @4110 = option
      Options link:\Papers
    FormOverlay @4130 = option
      Options
        Off = word 0
        On = word 1
      Overlay @4140 = option
        Options link:\Overlays
Papers
  Letter = word 1
    xPhy = long 215900
    yPhy = long 279400
  A4 = word 9
    xPhy = long 210000
    yPhy = long 297000
Overlays
  none
    resId = string "!none_$!"
  Logo
    resId = string "Logo"
PrinterSpec
  Paper
    UserPapers @142 = none
    CustomForms @170 = none
Procedures
  AddPaper @9060 = none
    resId = string ""
    xPhy = long 5100
    yPhy = long 6600
    Units = option Options\inches
      Options
        inches
        mm
  DeletePaper @9070 = none
    UserPaper = option
  AddForm @9080 = none
    resId = string ""
    FormPaperSize = option \Papers\A4
    FormOverlay = option Options\On
      Options
        On = word 1
      Overlay = option \Overlays\none
  DeleteForm @9090 = none
    CustomForm = option
  DefaultPaper @4210 = option
    Options
      Letter
      A4
)";

using Fields = std::map<WORD, std::string>;
// Splits a table into records and these into fields. A record starts with its length, which counts
// the length word too; a field has a key, a step and its value. The step covers four bytes of
// header, the value and one closing byte, so a step of 7 holds a two-byte value. If a key occurs
// twice, the later one wins.
std::vector<Fields> Records(const std::string& bytes) {
  std::vector<Fields> records;
  for (size_t at = 0; at + 2 <= bytes.size();) {
    WORD length = WORD(BYTE(bytes[at]) | BYTE(bytes[at + 1]) << 8);
    // Parsing ends at the first length that is too short or runs past the data. Without the lower
    // bound a length of 0 would never advance the loop.
    if (length < 7 || at + length > bytes.size()) break;
    Fields f;
    for (size_t p = at + 2; p + 4 <= at + length;) {
      WORD key = WORD(BYTE(bytes[p]) | BYTE(bytes[p + 1]) << 8);
      WORD step = WORD(BYTE(bytes[p + 2]) | BYTE(bytes[p + 3]) << 8);
      // A step below 5 would make step - 5 negative, and 0 would loop forever.
      if (key == 0 || step < 5) break;
      f[key] = bytes.substr(p + 4, step - 5);
      p += step;
    }
    records.push_back(f);
    at += length;
  }
  return records;
}
// Joins two bytes, low byte first; the string must hold at least two bytes from the given
// position.
WORD WordOf(const std::string& s, size_t at = 0) { return WORD(BYTE(s[at]) | BYTE(s[at + 1]) << 8); }

// Builds four groups of four words, eight bytes each. The first two words of a group, left at 0,
// are where the handler writes the printable extents; the last two are the margins it subtracts.
std::string Margins(WORD across, WORD along) {
  std::string m;
  for (int i = 0; i < 4; ++i) m += zbtest::Word(0) + zbtest::Word(0) + zbtest::Word(across) + zbtest::Word(along);
  return m;
}

class EnginePapersTest : public zbtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    WriteTree(kTree);
  }
  // The sheet goes first, since the base TearDown checks that the engine library is no longer
  // loaded.
  void TearDown() override {
    if (host_) host_->Destroy();
    host_.reset();
    EngineFixture::TearDown();
  }
  void Open() {
    header_ = DocumentHeader(DM_PROMPT | DM_COPY);
    host_ = DocumentHost(&header_);
    ASSERT_EQ(host_->Open(), 1);
  }
  // Reads the stored value anew on each call, so a result taken before a command does not show its
  // effect. A value that does not exist gives an empty table.
  std::vector<Fields> Table(const char* name) {
    auto value = standin::spooler::GetData("Office", name);
    return value ? Records(std::string(value->data.begin(), value->data.end())) : std::vector<Fields>{};
  }
  // Finds a record by its id in field 1 and returns a copy. An unknown id gives an empty map,
  // whose fields cannot be passed to WordOf.
  Fields RecordOf(const char* table, WORD id) {
    for (const Fields& f : Table(table))
      if (f.count(1) && WordOf(f.at(1)) == id) return f;
    return {};
  }
  // Appends to the papers already stored instead of replacing them. Width and height are in 1/1200
  // inch, so 10200 is 8.5 inches. A paper stored while the sheet is open gets its node only when
  // the list is populated again.
  void StorePaper(WORD id, const std::string& name, WORD width, WORD height, WORD across, WORD along) {
    std::string bytes;
    auto value = standin::spooler::GetData("Office", "UserDefForms");
    if (value) bytes.assign(value->data.begin(), value->data.end());
    bytes += zbtest::TableRecord({{1, zbtest::Word(id)}, {2, zbtest::Text(name)}, {3, zbtest::Word(768)},
                                  {4, zbtest::Word(0)}, {5, zbtest::Word(width)}, {6, zbtest::Word(height)},
                                  {7, Margins(across, along)}});
    standin::spooler::SetData("Office", "UserDefForms", REG_BINARY, bytes.data(), bytes.size());
  }
  DOCUMENTPROPERTYHEADER header_;
  std::unique_ptr<SheetHost> host_;
};

TEST_F(EnginePapersTest, SizesInMasterUnitsAndThePrintableExtents) {
  StorePaper(512, "Wide", 10200, 13200, 100, 100);
  StorePaper(513, "Odd", 10200, 13200, 101, 101);
  Open();
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\UserPapers\\_Wide"), "512");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\UserPapers\\_Wide\\xPhy"), "5100");  // 1/600 inch
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\UserPapers\\_Wide\\Units"), "<inches>");
  // 5100 at 600 to the inch is 10200 of 1/1200 inch: less two margins of 100, 10000;
  // margins of 101 give 9998, cut to 9996.
  EXPECT_EQ(Run("set \\PrinterSpec\\Paper\\UserPapers\\_Wide\\xPhy long 5100"), 1u);
  EXPECT_EQ(Run("set \\PrinterSpec\\Paper\\UserPapers\\_Odd\\xPhy long 5100"), 1u);
  ASSERT_EQ(Table("UserDefForms").size(), 2u);
  Fields wide = RecordOf("UserDefForms", 512);
  EXPECT_EQ(WordOf(wide[5]), 10200);
  EXPECT_EQ(WordOf(wide[7], 0), 10000);      // portrait, across
  // The second group starts at byte 8 and its second word at byte 10. In landscape the paper's
  // width lies along the page, so the same 10000 appears there.
  EXPECT_EQ(WordOf(wide[7], 8 + 2), 10000);  // landscape, along
  // 10000 and 9996 are multiples of four and 9998 is not, so the extent is cut downwards, not
  // rounded to the nearest.
  EXPECT_EQ(WordOf(RecordOf("UserDefForms", 513)[7], 0), 9996);
  // Millimetres set the flag, inches clear it.
  EXPECT_EQ(Run("select \\PrinterSpec\\Paper\\UserPapers\\_Wide\\Units Options\\mm"), 1u);
  // Only bit 0x1000 of field 4 is compared, leaving the other flags out of the test.
  EXPECT_EQ(WordOf(RecordOf("UserDefForms", 512)[4]) & 0x1000, 0x1000);
  EXPECT_EQ(Run("select \\PrinterSpec\\Paper\\UserPapers\\_Wide\\Units Options\\inches"), 1u);
  EXPECT_EQ(WordOf(RecordOf("UserDefForms", 512)[4]) & 0x1000, 0);

  // Other master units: 2400 does not divide 1200 and 0 is none; 1200 stores as given.
  struct Case {
    const char* units;
    LONG size;
    WORD stored;
  } cases[] = {{"long 2400", 4000, 13200}, {"long 0", 4000, 13200}, {"long 1200", 9000, 9000},
               {"long 600", 40000, 9000}, {"long 300", 3000, 12000}};  // 80,000 would not fit 16 bits
  for (const Case& c : cases) {
    Run(std::string("set \\DeviceContext\\MasterUnits ") + c.units);
    Run("set \\PrinterSpec\\Paper\\UserPapers\\_Wide\\yPhy long " + std::to_string(c.size));
    EXPECT_EQ(WordOf(RecordOf("UserDefForms", 512)[6]), c.stored) << c.units;
  }
  // The stored 12000 is divided by 1200 / 300 = 4 to give 3000 again.
  Run("load \\PrinterSpec\\Paper\\UserPapers\\_Wide\\yPhy");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\UserPapers\\_Wide\\yPhy"), "3000");  // read back in 1/300 inch
  // A margin wider than the paper gives no printable extent.
  StorePaper(514, "Tiny", 100, 100, 200, 200);
  Run("set \\DeviceContext\\MasterUnits long 1200");
  // Tiny was stored after the sheet opened, so it has no node to set until the list is populated.
  EXPECT_EQ(Run("populate \\PrinterSpec\\Paper\\UserPapers"), 0u);
  // 300 less two margins of 200 is -100, which must become 0; kept as a word it would read 65436.
  EXPECT_EQ(Run("set \\PrinterSpec\\Paper\\UserPapers\\_Tiny\\xPhy long 300"), 1u);
  EXPECT_EQ(WordOf(RecordOf("UserDefForms", 514)[7], 0), 0);
}

TEST_F(EnginePapersTest, AddsNamesAndDeletes) {
  StorePaper(512, "Wide", 10200, 13200, 100, 100);
  Open();
  // A name another paper holds, in any case, adds nothing.
  EXPECT_EQ(Run("set \\Procedures\\AddPaper\\resId string \"WIDE\""), 0u);
  EXPECT_EQ(Run("action \\Procedures\\AddPaper"), 1u);
  EXPECT_EQ(Table("UserDefForms").size(), 1u);
  // Seven more papers beside Wide bring the table to its limit of eight.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(Run("set \\Procedures\\AddPaper\\resId string \"P" + std::to_string(i) + "\""), 0u);
    EXPECT_EQ(Run("action \\Procedures\\AddPaper"), 1u);
  }
  auto table = Table("UserDefForms");
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(WordOf(table[1][1]), 513);
  EXPECT_EQ(WordOf(table[1][5]), 10200);  // 5100 at 600 to the inch
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\UserPapers\\_P1"), "513");
  // The table is full: the ninth adds neither record nor node.
  EXPECT_EQ(Run("set \\Procedures\\AddPaper\\resId string \"P8\""), 0u);
  EXPECT_EQ(Run("action \\Procedures\\AddPaper"), 1u);
  EXPECT_EQ(Table("UserDefForms").size(), 8u);
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\UserPapers\\_P8"), "");
  // A rename onto another's name keeps both names.
  EXPECT_EQ(Run("set \\PrinterSpec\\Paper\\UserPapers\\_Wide\\resId string \"p1\""), 1u);
  EXPECT_EQ(RecordOf("UserDefForms", 512)[2], zbtest::Text("Wide"));
  // Deleting takes exactly the record of the chosen node's id.
  EXPECT_EQ(Run("select \\Procedures\\DeletePaper\\UserPaper \\PrinterSpec\\Paper\\UserPapers\\_P1"), 0u);
  // The paper removed is the one the UserPaper option points to, so the choice has to be made
  // first.
  EXPECT_EQ(Run("action \\Procedures\\DeletePaper"), 1u);
  table = Table("UserDefForms");
  ASSERT_EQ(table.size(), 7u);
  for (const Fields& f : table) EXPECT_NE(WordOf(f.at(1)), 513);
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\UserPapers\\_P1"), "");
  // The freed id is taken by the next add.
  EXPECT_EQ(Run("action \\Procedures\\AddPaper"), 1u);
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\UserPapers\\_P8"), "513");
}

TEST_F(EnginePapersTest, CustomFormsTakeTheirPaperSizeAndAttachments) {
  Open();
  EXPECT_EQ(Run("set \\Procedures\\AddForm\\resId string \"Letterhead\""), 0u);
  // Only the name was set, so the rest comes from the tree's starting choices: A4 as paper size,
  // the form overlay On, and none as its overlay.
  EXPECT_EQ(Run("action \\Procedures\\AddForm"), 1u);
  auto forms = Table("UserAssocForms");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(WordOf(forms[0][1]), 640);
  EXPECT_EQ(WordOf(forms[0][3]), 9);  // A4
  // The overlay is stored by its resId, while the paper size above is stored by the number of its
  // node.
  EXPECT_EQ(forms[0][5], zbtest::Text("!none_$!"));  // the none option's name
  EXPECT_EQ(WordOf(forms[0][6]), 1);
  const std::string form = "\\PrinterSpec\\Paper\\CustomForms\\_Letterhead";
  EXPECT_EQ(ValueOf(form), "640");
  // The form has no size of its own; the extents are copied from the chosen paper's node.
  EXPECT_EQ(ValueOf(form + "\\xPhy"), "210000");
  EXPECT_EQ(ValueOf(form + "\\yPhy"), "297000");
  // After the reload the choices must be found again from the record: 9 leads back to A4, and the
  // none option's name to none.
  Run("reload");
  EXPECT_EQ(ValueOf(form + "\\FormPaperSize"), "<A4>");
  EXPECT_EQ(ValueOf(form + "\\FormOverlay\\Overlay"), "<none>");
  EXPECT_EQ(Run("select " + form + "\\FormPaperSize \\Papers\\Letter"), 0u);
  EXPECT_EQ(WordOf(Table("UserAssocForms")[0][3]), 1);
  // A new paper size replaces the form's extents too, not only the number in the record.
  EXPECT_EQ(ValueOf(form + "\\xPhy"), "215900");
  EXPECT_EQ(Run("select " + form + "\\FormOverlay\\Overlay \\Overlays\\Logo"), 0u);
  EXPECT_EQ(Table("UserAssocForms")[0][5], zbtest::Text("Logo"));
  // The same name again adds nothing.
  EXPECT_EQ(Run("action \\Procedures\\AddForm"), 1u);
  EXPECT_EQ(Table("UserAssocForms").size(), 1u);
  EXPECT_EQ(Run("load \\Procedures\\DefaultPaper"), 0u);
  // Asks only that some option was chosen, as "<>" is the listing of an option with no choice.
  EXPECT_NE(ValueOf("\\Procedures\\DefaultPaper"), "<>");
}

}  // namespace
