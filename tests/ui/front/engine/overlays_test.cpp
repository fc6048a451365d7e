// The engine's overlays, the document's overlay choices, the server papers and the
// toolkit actions, through the loaded interface library, the engine's stand-in and the
// toolkit's stand-in.
#include "engine_fixture.h"

#include "support/font_fixtures.h"

#include <standin/spooler_store.h>

namespace {

using zbtest::SheetHost;

constexpr DWORD kInvalid = 0x80070057;

// Gives the two bytes of the word as they lie in memory, low byte first on Windows, which is the
// form a table field takes.
std::string W(WORD v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
// Adds the closing null as a counted character, so that it becomes part of the field's bytes.
std::string T(const std::string& s) { return s + std::string(1, '\0'); }

// Overlay1 and Overlay2 link to one shared list, so a choice for either is a path below
// \PrinterSpec\Overlays. Of the two procedures only Macros has a WindowHandle child, a difference
// the toolkit test relies on.
const char kTree[] = R"(DeviceContext
  SettingsChanged = bool false
Templates
  Overlay
    resId = string "" ro
  CustomPaper = word 0
    resId = string "" ro
    xPhy = long 0 ro
    yPhy = long 0 ro
  CustomEnv = word 0
    resId = string "" ro
    xPhy = long 0 ro
    yPhy = long 0 ro
PrinterSpec
  Overlays @2060 = none
    ovlNone
      resId = string "!none_$!"
  Paper
    ServerPapers @146 = none
    ServerEnvelopes @148 = none
PrivateDevmode
  Overlay @2062 = option
    NextId = word 1 ro
    Options
      None
      All
      OddEven
      FirstOther
    Overlay1 @2064 = option
      Options link:\PrinterSpec\Overlays
    Overlay2 @2066 = option
      Options link:\PrinterSpec\Overlays
    Layer @2068 = option
      Options
        Under
        Over
Procedures
  Macros @9030 = none
    WindowHandle = long 0
  Fonts @9050 = none
)";

// The header and host are members so that the header outlives the sheet that points to it, and so
// that an ASSERT which ends a test early still leaves TearDown a host to destroy.
class EngineOverlaysTest : public zbtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    InstallDriverFile("ZBQRN4TE.DLL");
    WriteTree(kTree);
    // Field 1 is the macro's id, field 2 its name and field 4 decides the language it is listed
    // for. Sign appears when the document's language is 2; Logo, and Form which has no field 4,
    // appear otherwise.
    std::string macros = zbtest::TableRecord({{1, W(1)}, {2, T("Logo")}, {4, W(5)}}) +
                         zbtest::TableRecord({{1, W(2)}, {2, T("Sign")}, {4, W(6)}}) +
                         zbtest::TableRecord({{1, W(3)}, {2, T("Form")}});
    standin::spooler::SetData("Office", "Macro", REG_BINARY, macros.data(), macros.size());
  }
  // The sheet is destroyed before the base TearDown runs, because that one expects the engine
  // library to be unloaded already.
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
  // Collects the resId values below the overlay list in listing order. The quotes stay on, and the
  // none option is included, so an otherwise empty list still has one entry.
  std::vector<std::string> Overlays() {
    std::vector<std::string> names;
    std::istringstream lines(Listing());
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("\\PrinterSpec\\Overlays\\", 0) == 0 && line.find("\\resId = ") != std::string::npos)
        names.push_back(line.substr(line.find(" = ") + 3));
    return names;
  }
  // The cast holds only for overlay settings, used here with ids 27 and 28. The result is null
  // when the sheet has no such record.
  TextSetting* Overlay(WORD id) { return reinterpret_cast<TextSetting*>(host_->State()->settingIndex[id]); }
  DOCUMENTPROPERTYHEADER header_;
  std::unique_ptr<SheetHost> host_;
};

TEST_F(EngineOverlaysTest, OverlaysOfTheDocumentsLanguage) {
  Open();
  WORD* language = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(host_->State()->settingIndex[13]) + 6);
  ASSERT_NE(host_->State()->settingIndex[13], nullptr);
  if (*language == 2) {
    EXPECT_EQ(Overlays(), (std::vector<std::string>{"\"!none_$!\"", "\"Sign\""}));
  } else {
    EXPECT_EQ(Overlays(), (std::vector<std::string>{"\"!none_$!\"", "\"Logo\"", "\"Form\""}));
  }
  // Populated again, nothing is listed twice.
  *language = *language == 2 ? 0 : 2;
  EXPECT_EQ(Run("populate \\PrinterSpec\\Overlays"), 0u);
  EXPECT_EQ(Overlays().size(), 4u);
  EXPECT_EQ(Run("load \\PrivateDevmode\\Overlay"), 0u);
}

TEST_F(EngineOverlaysTest, TheDocumentsTwoOverlays) {
  Open();
  TextSetting* first = Overlay(27);
  TextSetting* second = Overlay(28);
  ASSERT_TRUE(first && second);
  WORD* language = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(host_->State()->settingIndex[13]) + 6);
  std::string logo = *language == 2 ? "Sign" : "Logo";
  // Nodes are not named by the macro's id: the first one added is "1" in either language, although
  // Sign's id is 2.
  std::string node = "1";
  EXPECT_EQ(Run("select \\PrivateDevmode\\Overlay Options\\FirstOther"), 0u);
  EXPECT_EQ(Run("select \\PrivateDevmode\\Overlay\\Overlay1 \\PrinterSpec\\Overlays\\" + node), 0u);
  // The record receives the node's resId, the macro's name, and not the node's own name "1".
  EXPECT_STREQ(first->current, logo.c_str());
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "true");
  EXPECT_EQ(Run("select \\PrivateDevmode\\Overlay\\Overlay2 \\PrinterSpec\\Overlays\\" + node), 0u);
  EXPECT_STREQ(second->current, logo.c_str());
  // FirstOther was chosen, but All is loaded: the choice is not stored anywhere, it is worked out
  // from the two names, which are now equal.
  EXPECT_EQ(Run("load \\PrivateDevmode\\Overlay"), 0u);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\Overlay"), "<All>");
  // One Layer choice is written to both records.
  EXPECT_EQ(Run("select \\PrivateDevmode\\Overlay\\Layer Options\\Under"), 0u);
  EXPECT_EQ(first->currentUnder, 1);
  EXPECT_EQ(second->currentUnder, 1);
  EXPECT_EQ(Run("load \\PrivateDevmode\\Overlay\\Layer"), 0u);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\Overlay\\Layer"), "<Under>");
  // "None" empties both; the none choice loads back.
  EXPECT_EQ(Run("select \\PrivateDevmode\\Overlay Options\\None"), 0u);
  EXPECT_STREQ(first->current, "");
  EXPECT_STREQ(second->current, "");
  // An empty name in the record is matched to the none option, even though that option's resId is
  // not empty.
  EXPECT_EQ(Run("load \\PrivateDevmode\\Overlay\\Overlay1"), 0u);
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\Overlay\\Overlay1"), "<ovlNone>");
  // A name longer than the record's field is refused; the choice of none answers 1.
  EXPECT_EQ(Run("set \\PrinterSpec\\Overlays\\ovlNone\\resId string \"" + std::string(64, 'x') + "\""), 0u);
  EXPECT_EQ(Run("select \\PrivateDevmode\\Overlay\\Overlay1 \\PrinterSpec\\Overlays\\ovlNone"), 1u);
  EXPECT_STREQ(first->current, "");
  EXPECT_EQ(Run("action \\PrivateDevmode\\Overlay"), kInvalid);
}

TEST_F(EngineOverlaysTest, AToolkitActionThatDeletedMacrosRemovesTheirNodes) {
  WriteMachineFile(DriverFile("ZBQRN4TE.TXT"), "request 3\nfeedback 1=10 4=$printer\n");
  Open();
  // Without at least one macro in the list, the removal checked below would prove nothing.
  ASSERT_GT(Overlays().size(), 1u);
  EXPECT_EQ(Run("action \\Procedures\\Macros"), 0u);
  EXPECT_EQ(Overlays(), std::vector<std::string>{"\"!none_$!\""});
  EXPECT_TRUE(Journalled("update|begin"));
  std::ifstream in(standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP\\zbqrn4te.txt")));
  // The extra parentheses around the first iterator keep this line from being read as a function
  // declaration.
  std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(journal.find("feedback 10"), std::string::npos) << journal;
  // Without a window handle nothing is started.
  EXPECT_EQ(Run("action \\Procedures\\Fonts"), 0u);
  // No library is loaded for Fonts, and the one used by the Macros action has been released as
  // well.
  EXPECT_EQ(GetModuleHandleA("ZBQRN4TE.DLL"), nullptr);
}

TEST_F(EngineOverlaysTest, ServerPapersAreTheUserFormsTheModelCanPrint) {
  // Form sizes are in thousandths of a millimetre, so 100000 is 100 mm. The cast is needed because
  // pName is not const.
  auto addForm = [&](const std::u16string& name, LONG width, LONG height) {
    FORM_INFO_1W form{};
    form.Flags = FORM_USER;
    form.pName = const_cast<LPWSTR>(name.c_str());
    form.Size = {width, height};
    form.ImageableArea = {0, 0, width, height};
    return AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form));
  };
  // The model's limits: 91.44 to 297.18 mm wide, 182.88 to 419.1 mm long.
  ASSERT_TRUE(addForm(u"Label", 100000, 200000));
  ASSERT_TRUE(addForm(u"Banner", 297181, 200000));  // a micrometre too wide
  ASSERT_TRUE(addForm(u"Env C6", 114000, 229000));
  ASSERT_TRUE(addForm(u"Envelope B", 125000, 250000));
  ASSERT_TRUE(addForm(u"Envoy", 120000, 240000));  // begins with the word, ends otherwise
  // Exactly at both upper limits, and still listed: the limits are inclusive.
  ASSERT_TRUE(addForm(u"Largest", 297180, 419100));
  Open();
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerPapers\\_Label\\resId"), "\"Label\"");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerPapers\\_Label\\xPhy"), "100000");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerPapers\\_Label\\yPhy"), "200000");
  // Numbers start at 896 and run through papers and envelopes together. Banner is rejected and
  // uses none up, so Env C6 follows with 897 and Largest ends at 900.
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerPapers\\_Label"), "896");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerPapers\\_Banner"), "");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerEnvelopes\\_Env C6"), "897");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerEnvelopes\\_Envelope B"), "898");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerPapers\\_Envoy"), "899");
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerPapers\\_Largest"), "900");
  // A built-in form never is one.
  EXPECT_EQ(ValueOf("\\PrinterSpec\\Paper\\ServerPapers\\_A4"), "");
  EXPECT_EQ(Run("load \\PrinterSpec\\Paper\\ServerPapers"), kInvalid);
}

}  // namespace
