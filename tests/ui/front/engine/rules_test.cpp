// The engine's settings with rules of their own and the installed options, through the
// loaded interface library and the engine's stand-in: the commit, resolution, pages per
// sheet, the held job with its identification number, the document's watermarks, the
// status-monitor switch, the user names of paper types, and the output slots.
#include "engine_fixture.h"

#include <standin/system.h>

namespace {

using zbtest::SheetHost;

// E_INVALIDARG as a plain DWORD. The tests expect it where a coded node is asked for an operation
// it does not take, such as an action on Commit; a value that is merely turned down answers 1
// instead.
constexpr DWORD kInvalid = 0x80070057;

// The number after @ is the code that a request for the node carries, the same one the tests pass
// to Ask. Several options are there to be refused or told apart: Five is not in the library's
// pages list, Odd is wider than a byte, _2400dpi has no entry in the test's resolution table, and
// the two 600 dpi options differ only by IET.
const char kTree[] = R"(DeviceContext
  SettingsChanged = bool false
  Commit @1000 = bool false
  Admin @1010 = bool false
  MayChange @1011 = bool false
  Nothing @8000 = long 0
PrivateDevmode
  Resolution @160 = option
    Options
      _300dpi = word 300
      _600dpi = word 600
      _600dpi2 = word 600
        IET = bool true
      _1200dpi4 = word 1200
        IETYPE = word 4
      _2400dpi = word 2400
  PagesPerSheet @1050 = option
    Options
      One = word 1
      Two = word 2
      Four = word 4
      Nine = word 9
      Five = word 5
  NupOrder @1080 = option
    Options
      Right = word 0
      Down = word 1
      Odd = word 513
  Monochrome @1130 = bool false
  Poster = bool true
  NoPoster @1150 = bool false
  PrintHold
    Duplicate @1605 = bool false
    UserName @1610 = string ""
    PIN @1620 secret = string ""
  Watermarks @1810 = option
    Options
      None
      AllPages
      OddEven
      FirstOther
    Watermark1 @1820 = option
      Options
        Nothing
          pclid = word 0
        Draft
          pclid = word 3
        Secret
          pclid = word 5
    Watermark2 @1830 = option
      Options
        Nothing
          pclid = word 0
        Draft
          pclid = word 3
        Secret
          pclid = word 5
  StatusMonitor @2090 = bool false
  DbcsFonts @3100 = option
    Options
      Off
        pclid = word 0
      On
        pclid = word 932
PrinterSpec
  PaperTypes
    Plain
      pclid = word 3
      Name @2120 = string ""
        Default = string "Plain paper"
  Installed part:PrintProps
    Tray3 @3010 = option
      Options
        Empty
          pclid = word 0
        Small
          pclid = word 1
        Medium
          pclid = word 2
    Idle @3040 = option
      Options
        Empty
          pclid = word 0
    Mailbox @3600 = option
      Options
        Empty
          pclid = word 0
        Mailbox
          pclid = word 2
    Expander @3500 = option
      Options
        Empty
          pclid = word 0
        Expander
          pclid = word 1
    Finisher @3700 = option
      Options
        Empty
          pclid = word 0
        Finisher
          pclid = word 4
)";

// Opening is left to each test, because some need the document sheet and others the printer sheet,
// and some must set the logon name or the code page before the sheet opens. The headers are
// members so that the pointers given to the hosts stay valid after the helpers return.
class EngineRulesTest : public zbtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    WriteTree(kTree);
  }
  // Checked with EXPECT because the ASSERT macros of GoogleTest need a function returning void. A
  // failed open is therefore reported but the host is still handed back. The caller owns it and
  // calls Destroy before it goes out of scope.
  std::unique_ptr<SheetHost> OpenDocument() {
    document_ = DocumentHeader(DM_PROMPT | DM_COPY);
    auto host = DocumentHost(&document_);
    EXPECT_EQ(host->Open(), 1);
    return host;
  }
  std::unique_ptr<SheetHost> OpenPrinter() {
    printer_header_ = PrinterHeader();
    auto host = PrinterHost(&printer_header_);
    EXPECT_EQ(host->Open(), 1);
    return host;
  }
  // The cast is unchecked, so T must be the record type that belongs to the id. The result can be
  // null where the model lacks the setting, which is why callers test it before use.
  template <class T>
  T* Setting(SheetHost& host, WORD id) {
    return reinterpret_cast<T*>(host.State()->settingIndex[id]);
  }
  // Reads the WORD six bytes into the setting's record, and returns a reference so that tests can
  // also write it. There is no null test: for a setting that a model may lack, call Setting first,
  // as the tests do for ids 45, 72 and 100.
  WORD& Current(SheetHost& host, WORD id) {
    return *reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(host.State()->settingIndex[id]) + 6);
  }
  DOCUMENTPROPERTYHEADER document_;
  DEVICEPROPERTYHEADER printer_header_;
};

// Follows one commit from the untouched sheet to the saved settings. Answers alone do not tell the
// cases apart, since storing false and storing true both answer 1; sheetResult shows which of them
// took effect.
TEST_F(EngineRulesTest, CommitTakesTrueOnlyAndClearsSettingsChanged) {
  auto host = OpenDocument();
  SheetState* s = host->State();
  EXPECT_EQ(ValueOf("\\DeviceContext\\Commit"), "false");
  EXPECT_EQ(Run("set \\DeviceContext\\Commit bool false"), 1u);
  EXPECT_EQ(s->sheetResult, 0u);
  // Makes the current settings differ from the saved ones, so that the memcmp after the commit can
  // succeed only if the commit brought the two blocks together again.
  Current(*host, 3) = WORD(Current(*host, 3) + 1);
  EXPECT_EQ(Run("set \\DeviceContext\\Commit bool true"), 1u);
  EXPECT_EQ(s->sheetResult, 1u);
  EXPECT_EQ(memcmp(s->settings, s->savedSettings, s->settingsSize), 0);
  EXPECT_EQ(s->docApplyCount, 0u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "false");
  EXPECT_TRUE(Journalled("update|begin"));
  EXPECT_TRUE(Journalled("update|refresh"));
  // The second argument of Ask is the operation: 0 loads, 1 stores and 2 runs an action. Before
  // the commit this node read false; loaded again after it, it reads true.
  EXPECT_EQ(Ask(1000, 0, "\\DeviceContext\\Commit"), 0u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\Commit"), "true");
  EXPECT_EQ(Ask(1000, 2, "\\DeviceContext\\Commit"), kInvalid);
  // The permissions are loaded only.
  EXPECT_EQ(ValueOf("\\DeviceContext\\MayChange"), "true");
  // The expected value is worked out from the sheet's own state, so the test holds with and
  // without administrator access. A failed data write counts as having no access.
  EXPECT_EQ(ValueOf("\\DeviceContext\\Admin"), s->adminAccess && !s->dataWriteFailed ? "true" : "false");
  EXPECT_EQ(Ask(1011, 1, "\\DeviceContext\\MayChange"), 1u);
  // Two ways of getting nothing: the load of code 8000 is taken but answers 1, while its store is
  // not an operation it has and answers kInvalid.
  EXPECT_EQ(Ask(8000, 0, "\\DeviceContext\\Nothing"), 1u);
  EXPECT_EQ(Ask(8000, 1, "\\DeviceContext\\Nothing"), kInvalid);
  host->Destroy();
}

// The setting holds an index into the record's options table, while the tree names options by dpi
// and enhancement. The test fills the table itself so that the expected indexes do not depend on
// the model.
TEST_F(EngineRulesTest, ResolutionChoosesTheEntryWithItsEnhancement) {
  auto host = OpenDocument();
  auto* r = Setting<ResolutionSetting>(*host, 50);
  ASSERT_NE(r, nullptr);
  r->options[0] = {300, 1, 0};
  r->options[1] = {600, 2, 0};
  // Same 600 dpi as the entry before it, but with 1 in the last field, which pairs it with the
  // option carrying IET = true. In the next entry the last field is 4, matching IETYPE = 4.
  // Matching on dpi alone would confuse entries 1 and 2.
  r->options[2] = {600, 3, 1};
  r->options[3] = {1200, 4, 4};
  // The zero entry closes the table, leaving indexes 0 to 3 in use.
  r->options[4] = {0, 0, 0};
  struct Case {
    WORD index;
    const char* option;
  } loads[] = {{0, "<_300dpi>"}, {2, "<_600dpi2>"}, {3, "<_1200dpi4>"}};
  for (const Case& c : loads) {
    r->current = c.index;
    EXPECT_EQ(Run("load \\PrivateDevmode\\Resolution"), 0u);
    EXPECT_EQ(ValueOf("\\PrivateDevmode\\Resolution"), c.option);
  }
  r->current = 5;  // no entry: nothing loads
  EXPECT_EQ(Run("load \\PrivateDevmode\\Resolution"), 1u);
  struct Store {
    const char* option;
    // _2400dpi is in the tree but not in the table. Its store still answers 0 and leaves 5 in the
    // setting, the same index whose load answered 1 above.
    WORD index;
  } stores[] = {{"_600dpi", 1}, {"_600dpi2", 2}, {"_1200dpi4", 3}, {"_2400dpi", 5}};
  for (const Store& c : stores) {
    EXPECT_EQ(Run(std::string("select \\PrivateDevmode\\Resolution Options\\") + c.option), 0u);
    EXPECT_EQ(r->current, c.index) << c.option;
  }
  host->Destroy();
}

// One WORD holds two settings: the low byte is the index of the pages per sheet and the high byte
// is the order. Each store must change its own byte and keep the other.
TEST_F(EngineRulesTest, PagesPerSheetKeepsTheOtherByte) {
  auto host = OpenDocument();
  ASSERT_NE(Setting<SettingRecordHeader>(*host, 47), nullptr);
  WORD& nup = Current(*host, 47);
  nup = 0x0102;  // order 1, 3 pages... index 2
  // The low byte is a place in the library's list, not a page count: Nine stores 5, so 0x0102
  // becomes 0x0105. Five, whose word is 5, is still refused because the list has no five pages.
  EXPECT_EQ(Run("select \\PrivateDevmode\\PagesPerSheet Options\\Nine"), 0u);
  EXPECT_EQ(nup, 0x0105);
  EXPECT_EQ(Run("select \\PrivateDevmode\\PagesPerSheet Options\\Five"), 1u);  // not in the list
  EXPECT_EQ(nup, 0x0105);
  // Odd is 513, or 0x0201. Its low 8 bits are 1, so the high byte becomes 1 and the word stays
  // 0x0105; without the cut the 2 would spill past the word.
  EXPECT_EQ(Run("select \\PrivateDevmode\\NupOrder Options\\Odd"), 0u);  // its low 8 bits
  EXPECT_EQ(nup, 0x0105 | 0x0100);
  EXPECT_EQ(Run("select \\PrivateDevmode\\NupOrder Options\\Right"), 0u);
  EXPECT_EQ(nup, 0x0005);
  // Eight entries have indexes 0 to 7, so 8 is the first value that must be turned away instead of
  // being used to read the list.
  nup = 0x0008;  // past the list's eight entries
  EXPECT_EQ(Run("load \\PrivateDevmode\\PagesPerSheet"), 1u);
  host->Destroy();
}

// Each half is skipped on a model without the setting, since Current would otherwise go through a
// null pointer.
TEST_F(EngineRulesTest, MonochromeAndThePosterExclusion) {
  auto host = OpenDocument();
  if (Setting<SettingRecordHeader>(*host, 45)) {
    // Monochrome is stored as 1 for true and 2 for false, not as 1 and 0. Both stores answer 1
    // although the value is written, so the setting itself is checked.
    EXPECT_EQ(Run("set \\PrivateDevmode\\Monochrome bool true"), 1u);
    EXPECT_EQ(Current(*host, 45), 1);
    EXPECT_EQ(Run("set \\PrivateDevmode\\Monochrome bool false"), 1u);
    EXPECT_EQ(Current(*host, 45), 2);
  }
  if (Setting<SettingRecordHeader>(*host, 72)) {
    EXPECT_EQ(Run("set \\PrivateDevmode\\NoPoster bool true"), 0u);
    EXPECT_EQ(Current(*host, 72), 1);
    // Poster has no code of its own, so no request was made for it: it started as true and was
    // turned off by the store to NoPoster.
    EXPECT_EQ(ValueOf("\\PrivateDevmode\\Poster"), "false");
  }
  host->Destroy();
}

TEST_F(EngineRulesTest, HeldJobNameAndNumber) {
  // Set before the sheet opens so that the logon name is in place for everything that reads it,
  // both the empty user name and the owner test for the number.
  standin::SetLogonUserName("Ada");
  auto host = OpenDocument();
  auto* hold = Setting<HoldSetting>(*host, 77);
  ASSERT_NE(hold, nullptr);
  SheetState* s = host->State();
  // The saved record, separate from the current one in hold. The number's owner is looked up here,
  // so typing another user name into the sheet does not reveal the number.
  auto* saved = reinterpret_cast<HoldSetting*>(s->savedSettingIndex[77]);
  // An empty name takes the logon name.
  memset(hold->userName, 0, sizeof hold->userName);
  EXPECT_EQ(Run("load \\PrivateDevmode\\PrintHold\\UserName"), 0u);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\PrintHold\\UserName"), "\"Ada\"");
  // The load fills the record as well as the tree: the field was cleared just before and now holds
  // the logon name.
  EXPECT_STREQ(hold->userName, "Ada");
  EXPECT_EQ(Run("set \\PrivateDevmode\\PrintHold\\UserName string \"Bertrand\""), 0u);
  EXPECT_STREQ(hold->userName, "Bertrand");
  // A name longer than its field is refused whole, not cut into another user's.
  EXPECT_EQ(Run("set \\PrivateDevmode\\PrintHold\\UserName string \"abcdefghijklmnopqrstuvwxy\""), 1u);
  EXPECT_STREQ(hold->userName, "Bertrand");
  // Twenty-four letters are the longest name that is taken; the refused one above has 25 and left
  // Bertrand in place.
  EXPECT_EQ(Run("set \\PrivateDevmode\\PrintHold\\UserName string \"abcdefghijklmnopqrstuvwx\""), 0u);
  EXPECT_STREQ(hold->userName, "abcdefghijklmnopqrstuvwx");

  // The number: digits only, at most four, never cut; shown only to the saved owner.
  struct Pin {
    const char* text;
    DWORD result;
    const char* stored;
  } pins[] = {{"1234", 0, "1234"}, {"12345", 1, "1234"}, {"12a4", 1, "1234"}, {"", 0, ""}, {"07", 0, "07"}};
  for (const Pin& p : pins) {
    EXPECT_EQ(Run(std::string("set \\PrivateDevmode\\PrintHold\\PIN string \"") + p.text + "\""), p.result) << p.text;
    EXPECT_STREQ(hold->pin, p.stored) << p.text;
  }
  // ADA against the logon name Ada shows that the owner is compared without regard to case. The
  // current record still holds the 24-letter name, so a comparison with that one would hide the
  // number here.
  strcpy(saved->userName, "ADA");
  EXPECT_EQ(Run("load \\PrivateDevmode\\PrintHold\\PIN"), 0u);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\PrintHold\\PIN"), "\"07\"");
  strcpy(saved->userName, "Bertrand");
  // For another owner the load still answers 0 and gives an empty text, so the answer does not
  // show that a number was withheld.
  EXPECT_EQ(Run("load \\PrivateDevmode\\PrintHold\\PIN"), 0u);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\PrintHold\\PIN"), "\"\"");
  // The number never reaches the engine's journal.
  for (const std::string& line : Journal()) EXPECT_EQ(line.find("07\""), std::string::npos) << line;

  EXPECT_EQ(Run("set \\PrivateDevmode\\PrintHold\\Duplicate bool true"), 0u);
  EXPECT_EQ(hold->duplicateHeldJobs, 1);
  host->Destroy();
  standin::SetLogonUserName("");
}

TEST_F(EngineRulesTest, DoubleByteNamesAreRefusedWhenTheyDoNotFit) {
  // The code page comes first because names are measured and converted in it, and because the
  // fonts option at the end is picked by it.
  standin::SetActiveCodePage(932);
  auto host = OpenDocument();
  auto* hold = Setting<HoldSetting>(*host, 77);
  ASSERT_NE(hold, nullptr);
  std::string twelve, thirteen;
  // Each character is three bytes in this UTF-8 source but two in code page 932. Twelve make 24
  // bytes and just fit; thirteen make 26 and are refused. The limit thus counts code-page bytes,
  // neither characters nor the 36 bytes of the UTF-8 text.
  for (int i = 0; i < 12; ++i) twelve += "\xE3\x81\x82";  // twelve double-byte characters: 24 bytes
  thirteen = twelve + "\xE3\x81\x82";
  EXPECT_EQ(Run("set \\PrivateDevmode\\PrintHold\\UserName string \"" + twelve + "\""), 0u);
  EXPECT_EQ(strlen(hold->userName), 24u);
  EXPECT_EQ(Run("set \\PrivateDevmode\\PrintHold\\UserName string \"" + thirteen + "\""), 1u);
  EXPECT_EQ(strlen(hold->userName), 24u);
  EXPECT_EQ(Run("load \\PrivateDevmode\\PrintHold\\UserName"), 0u);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\PrintHold\\UserName"), "\"" + twelve + "\"");
  // Double-byte fonts load the code page's option.
  if (Setting<SettingRecordHeader>(*host, 100)) {
    // The setting is a plain switch, while the options carry code pages: 1 loads the option whose
    // pclid is 932, the active page, and choosing Off stores 0.
    Current(*host, 100) = 1;
    EXPECT_EQ(Run("load \\PrivateDevmode\\DbcsFonts"), 0u);
    EXPECT_EQ(ValueOf("\\PrivateDevmode\\DbcsFonts"), "<On>");
    EXPECT_EQ(Run("select \\PrivateDevmode\\DbcsFonts Options\\Off"), 0u);
    EXPECT_EQ(Current(*host, 100), 0);
  }
  host->Destroy();
  standin::SetActiveCodePage(1252);
}

// The record has no field for the mode shown in the tree; it is derived from the two ids and the
// pairing flag.
TEST_F(EngineRulesTest, TheDocumentsWatermarks) {
  auto host = OpenDocument();
  auto* w = Setting<WatermarkSetting>(*host, 62);
  ASSERT_NE(w, nullptr);
  struct Load {
    WORD first, second;
    DWORD oddEven;
    const char* mode;
  } loads[] = {{0, 0, 0, "<None>"}, {3, 3, 0, "<AllPages>"}, {0, 5, 0, "<FirstOther>"}, {3, 5, 1, "<OddEven>"}};
  for (const Load& c : loads) {
    w->currentFirst = c.first;
    w->currentSecond = c.second;
    w->currentPairing = c.oddEven;
    EXPECT_EQ(Run("load \\PrivateDevmode\\Watermarks"), 0u);
    EXPECT_EQ(ValueOf("\\PrivateDevmode\\Watermarks"), c.mode);
  }
  EXPECT_EQ(Run("select \\PrivateDevmode\\Watermarks Options\\None"), 0u);
  EXPECT_EQ(w->currentFirst, 0);
  EXPECT_EQ(w->currentSecond, 0);
  EXPECT_TRUE(Journalled("notify|\\PrivateDevmode\\Watermarks\\Watermark1|7|\\PrivateDevmode\\Watermarks\\Watermark1"));
  // The mode is chosen before the watermark because it decides how far the next store reaches:
  // under AllPages the choice of Secret writes 5 to both ids, while under FirstOther the choice of
  // Draft for Watermark2 leaves the first id at 5.
  EXPECT_EQ(Run("select \\PrivateDevmode\\Watermarks Options\\AllPages"), 0u);
  // With all pages alike, the first choice is the second too.
  EXPECT_EQ(Run("select \\PrivateDevmode\\Watermarks\\Watermark1 Options\\Secret"), 0u);
  EXPECT_EQ(w->currentFirst, 5);
  EXPECT_EQ(w->currentSecond, 5);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\Watermarks\\Watermark2"), "<Secret>");
  EXPECT_EQ(Run("select \\PrivateDevmode\\Watermarks Options\\FirstOther"), 0u);
  EXPECT_EQ(Run("select \\PrivateDevmode\\Watermarks\\Watermark2 Options\\Draft"), 0u);
  EXPECT_EQ(w->currentFirst, 5);
  EXPECT_EQ(w->currentSecond, 3);
  // An id no option holds loads the default, here the first.
  w->currentSecond = 9;
  EXPECT_EQ(Run("load \\PrivateDevmode\\Watermarks\\Watermark2"), 0u);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\Watermarks\\Watermark2"), "<Nothing>");
  host->Destroy();
}

TEST_F(EngineRulesTest, StatusMonitorSwitchIsWrittenOnEveryLoad) {
  auto host = OpenDocument();
  ASSERT_NE(Setting<SettingRecordHeader>(*host, 86), nullptr);
  // Counted after the sheet is open, so that writes made while opening do not enter the sums. The
  // two loads add one each although the value is the same, and the store adds a third.
  int before = Writes("SWEnable");
  Current(*host, 86) = 1;
  EXPECT_EQ(Run("load \\PrivateDevmode\\StatusMonitor"), 0u);
  EXPECT_EQ(Run("load \\PrivateDevmode\\StatusMonitor"), 0u);
  EXPECT_EQ(Writes("SWEnable"), before + 2);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\StatusMonitor"), "true");
  EXPECT_EQ(Run("set \\PrivateDevmode\\StatusMonitor bool false"), 0u);
  EXPECT_EQ(Current(*host, 86), 0);
  EXPECT_EQ(Writes("SWEnable"), before + 3);
  host->Destroy();
}

TEST_F(EngineRulesTest, PaperTypeNamesAreStoredUnlessTheyAreTheDefault) {
  auto host = OpenDocument();
  EXPECT_EQ(ValueOf("\\PrinterSpec\\PaperTypes\\Plain\\Name"), "\"Plain paper\"");
  EXPECT_EQ(Run("set \\PrinterSpec\\PaperTypes\\Plain\\Name string \"Office white\""), 0u);
  // Answers 1 and leaves the stored name alone, as the load that follows shows by bringing Office
  // white back.
  EXPECT_EQ(Run("set \\PrinterSpec\\PaperTypes\\Plain\\Name string \"\""), 1u);  // reads back the default
  EXPECT_EQ(Run("load \\PrinterSpec\\PaperTypes\\Plain\\Name"), 0u);
  EXPECT_EQ(ValueOf("\\PrinterSpec\\PaperTypes\\Plain\\Name"), "\"Office white\"");
  // A name of 256 characters is refused with 1.
  EXPECT_EQ(Run("set \\PrinterSpec\\PaperTypes\\Plain\\Name string \"" + std::string(256, 'n') + "\""), 1u);
  EXPECT_EQ(Run("set \\PrinterSpec\\PaperTypes\\Plain\\Name string \"Plain paper\""), 1u);  // removes it
  EXPECT_EQ(Run("set \\PrinterSpec\\PaperTypes\\Plain\\Name string \"x\""), 0u);
  // Giving the default name removes the stored one instead of storing a copy. The load afterwards
  // is needed to show this, since it reads the name again and finds only the tree's Default.
  EXPECT_EQ(Run("set \\PrinterSpec\\PaperTypes\\Plain\\Name string \"Plain paper\""), 1u);
  EXPECT_EQ(Run("load \\PrinterSpec\\PaperTypes\\Plain\\Name"), 0u);
  EXPECT_EQ(ValueOf("\\PrinterSpec\\PaperTypes\\Plain\\Name"), "\"Plain paper\"");
  host->Destroy();
}

TEST_F(EngineRulesTest, InstalledTraysAndOutputSlots) {
  auto host = OpenPrinter();
  SheetState* s = host->State();
  // Both settings must exist before Current is used on them below. The host is destroyed first
  // because GTEST_SKIP returns from the test at once.
  if (s->deviceClass == kNoPrinterConfigClass || !Setting<SettingRecordHeader>(*host, 24) ||
      !Setting<SettingRecordHeader>(*host, 82)) {
    host->Destroy();
    GTEST_SKIP() << "the model has no installable options";
  }
  DWORD& w0 = s->printerConfig.words[0];
  WORD& sources = Current(*host, 24);
  WORD& outputs = Current(*host, 82);
  // Bits 4 and 5 of word 0 hold the Tray3 choice, and bit 1 of the paper sources says that the
  // tray can be picked. Both are cleared so that Medium has to set them: its pclid 2 goes into the
  // two bits.
  w0 &= ~(DWORD(3) << 4);
  sources &= ~0x0002;
  EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Tray3 Options\\Medium"), 1u);
  EXPECT_EQ((w0 >> 4) & 3, 2u);
  EXPECT_EQ(sources & 0x0002, 0x0002);
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "true");
  EXPECT_EQ(Run("load \\PrinterSpec\\Installed\\Tray3"), 0u);
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Installed\\Tray3"), "<Medium>");
  EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Tray3 Options\\Empty"), 1u);
  EXPECT_EQ((w0 >> 4) & 3, 0u);
  EXPECT_EQ(sources & 0x0002, 0);
  EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Idle Options\\Empty"), 0u);

  // Output slots: all empty, a mailbox fills 1 to 5; another fills 6 to 10.
  s->printerConfig.words[0] &= (1u << 14) - 1;
  s->printerConfig.words[1] = 0;
  s->printerConfig.words[2] = 0;
  outputs = 0;
  // Reads the 3-bit code of output slot n, counted from 1. Slots 1 to 6 fill word 0 from bit 14,
  // slots 7 to 16 fill word 1 from bit 0, and later ones go on in word 2. Slot 6 is at bit 29 of
  // word 0, and slot 7 at bit 0 of word 1.
  auto slot = [&](int n) {
    int word = n <= 6 ? 0 : n <= 16 ? 1 : 2, shift = n <= 6 ? 14 + 3 * (n - 1) : n <= 16 ? 3 * (n - 7) : 3 * (n - 17);
    return (s->printerConfig.words[word] >> shift) & 7;
  };
  EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Mailbox Options\\Mailbox"), 1u);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(slot(n), 2u) << n;
  EXPECT_EQ(slot(6), 0u);
  EXPECT_EQ(outputs, 0x0010);
  // Choosing the same option again is not a repeat without effect: it installs a second mailbox in
  // the next five slots, which run over from word 0 into word 1, and adds bit 8 to the outputs
  // beside bit 4.
  EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Mailbox Options\\Mailbox"), 1u);
  for (int n = 6; n <= 10; ++n) EXPECT_EQ(slot(n), 2u) << n;
  EXPECT_EQ(outputs, 0x0110);
  EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Mailbox Options\\Empty"), 1u);  // slot 10 taken: 6 to 10 go
  EXPECT_EQ(slot(6), 0u);
  EXPECT_EQ(slot(10), 0u);
  EXPECT_EQ(outputs, 0x0010);

  // A finisher in slot 1 with slot 2 empty: an expander at slot 1 goes before it (not
  // device class 16).
  s->printerConfig.words[0] &= (1u << 14) - 1;
  // The outputs are cleared together with the slots, since the two describe the same equipment and
  // leftovers would show up in the value expected below.
  outputs = 0;
  EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Finisher Options\\Finisher"), 1u);
  EXPECT_EQ(slot(1), 4u);
  if (s->deviceClass != 16) {
    EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Expander Options\\Expander"), 1u);
    EXPECT_EQ(slot(1), 1u);
    EXPECT_EQ(slot(2), 4u);
    EXPECT_EQ(outputs, 0x1001);
  }
  // Storing again what is installed changes nothing once it is saved.
  s->savedPrinterConfig = s->printerConfig;
  // Installing touches both the configuration words and the settings block, so both saved copies
  // are brought level. If either still differed, SettingsChanged would stay true.
  memcpy(s->savedSettings, s->settings, s->settingsSize);
  EXPECT_EQ(Run("select \\PrinterSpec\\Installed\\Tray3 Options\\Empty"), 1u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "false");
  EXPECT_EQ(Ask(3010, 2, "\\PrinterSpec\\Installed\\Tray3"), 1u);
  host->Destroy();
}

TEST_F(EngineRulesTest, SettingsChangedIgnoresTheOddEvenFlagAlone) {
  auto host = OpenDocument();
  auto* w = Setting<WatermarkSetting>(*host, 62);
  ASSERT_NE(w, nullptr);
  SheetState* s = host->State();
  memcpy(s->savedSettings, s->settings, s->settingsSize);
  // Flips the flag and nothing else, just after the saved copy was made equal, so it is the one
  // difference between the two blocks.
  w->currentPairing ^= 1;
  // Stores the value the setting already has. This changes nothing but makes the library work out
  // SettingsChanged again, which flipping the flag directly in memory does not.
  EXPECT_EQ(Run("set \\PrivateDevmode\\Monochrome bool " +
                std::string(Setting<SettingRecordHeader>(*host, 45) && Current(*host, 45) == 1 ? "true" : "false")),
            1u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "false");
  // A changed watermark id, unlike the flag, must count as a change. StatusMonitor is then stored
  // with its own value, again just to have the comparison made.
  w->currentFirst = WORD(w->currentFirst + 1);
  EXPECT_EQ(Run("load \\PrivateDevmode\\Watermarks"), 0u);
  EXPECT_EQ(Run("set \\PrivateDevmode\\StatusMonitor bool " + std::string(Current(*host, 86) ? "true" : "false")), 0u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "true");
  host->Destroy();
}

}  // namespace
