// The engine bridge through the loaded interface library and the engine's stand-in: what
// INIT asks and loads, the reasons handed over, the failures that leave the sheet to the
// dialog library or fail it, the information codes, and the generic setting handlers.
#include "engine_fixture.h"

#include <standin/spooler_hooks.h>
#include <standin/system.h>

#include <algorithm>

namespace {

using zbtest::SheetHost;

// Drives one property sheet at a time: SetUp writes a tree file, a test opens a sheet over it,
// sends commands with Run or Ask, and compares three places that must agree. These are the
// engine's listing (ValueOf), its journal (Journalled) and the raw setting records reached through
// the sheet's settingIndex. Files and the tree must be in place before the sheet opens, because
// INIT loads them. The sheet must be destroyed before the fixture's TearDown, which expects the
// engine library to be unloaded. kInvalid is E_INVALIDARG, the answer for an operation that a
// node's handler does not take.
constexpr DWORD kInvalid = 0x80070057;

// The number after @ is the code sent with a node's request; a node without one, such as Info,
// only holds a value. A part: mark limits a subtree to one kind of sheet, so Duplex is asked for
// documents and Hidden for the printer. Orientation's options carry their number themselves, while
// Source's carry it in a pclid child, which gives the tests both ways of matching an option to a
// record.
const char kTree[] = R"(# the engine tests' tree
DeviceContext
  SettingsChanged = bool false
  Info = string ""
  Unknown @7 = long 0
PrivateDevmode
  Copies @100 = word 0
  Collate @110 = bool false
  Memory @3090 = long 0
  Orientation @120 = option
    Options
      Portrait = word 1
      Landscape = word 2
      Default = string "Portrait"
  Source @150 = option
    Options
      Auto
        pclid = word 7
      Tray1
        pclid = word 1
      Tray2
        pclid = word 2
  CodePage1 @2080 = bool false
DocOnly part:DocProps
  Duplex @130 = option
    Options
      Off = word 1
      On = word 2
PrtOnly part:PrintProps
  Hidden @110 = bool false
)";

class EngineBridgeTest : public zbtest::EngineFixture {
 protected:
  // The tree goes in after the base SetUp has installed the engine and its other files, and before
  // a test opens a sheet. A test that needs another tree overwrites this one before opening.
  void SetUp() override {
    EngineFixture::SetUp();
    WriteTree(kTree);
  }
  // The header is a member because the host is given its address and goes on living after this
  // function returns. The check is an EXPECT, since ASSERT cannot be used in a function that
  // returns a value; callers therefore get a host even if opening failed.
  std::unique_ptr<SheetHost> OpenDocument() {
    document_ = DocumentHeader(DM_PROMPT | DM_COPY);
    auto host = DocumentHost(&document_);
    EXPECT_EQ(host->Open(), 1);
    return host;
  }
  // Returns the index entry as it is, which is null when the sheet has no such record. Tests check
  // for null before they use Current or SetCurrent.
  SettingRecordHeader* Setting(SheetHost& host, WORD id) { return host.State()->settingIndex[id]; }
  // Reads the 16-bit value at byte 6 of the record. This fits only settings that keep their
  // current value there; the font mask, for one, is read through its own type instead.
  WORD Current(SheetHost& host, WORD id) { return *reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(Setting(host, id)) + 6); }
  // Writes the record behind the engine's back, so its node keeps the old value until a "load"
  // command reads the record again.
  void SetCurrent(SheetHost& host, WORD id, WORD value) {
    *reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(Setting(host, id)) + 6) = value;
  }
  DOCUMENTPROPERTYHEADER document_;
};

TEST_F(EngineBridgeTest, InitAsksTheFilesLoadsTheTreeAndAddsOnePage) {
  auto host = OpenDocument();
  SheetState* s = host->State();
  ASSERT_TRUE(IsValidSheetState(s));
  ASSERT_NE(s->uiEngine, nullptr);
  EXPECT_EQ(host->pagesAdded_.size(), 1u);  // the engine's page, none of the dialog library's
  EXPECT_EQ(s->dialogLibrary, nullptr);
  // An empty name gives the driver folder with its closing backslash, ready to be put before the
  // file names below.
  std::string folder = DriverFile("");
  // A request line holds the code, the operation, the node's path and the answer, so this is code
  // 0, operation 0, answered with 0.
  EXPECT_TRUE(Journalled("request|0|0|\\Information|0"));
  EXPECT_TRUE(Journalled("set|\\Information|\"" + folder + "ZBQRN4DA.XML\""));
  EXPECT_TRUE(Journalled("set|\\Information|\"" + folder + "ZBQRN4UI.JS\""));
  EXPECT_TRUE(Journalled("set|\\Information|\"" + folder + "ZBQRN4DA.RES\""));
  EXPECT_TRUE(Journalled("info|1|\"Printer1\""));
  EXPECT_TRUE(Journalled("info|2|\"DocProps\""));
  EXPECT_TRUE(Journalled("info|20|2"));
  EXPECT_TRUE(Journalled("info|30|1"));  // the A of ZBQRN4DA: no number
  EXPECT_TRUE(Journalled("info|40|1"));
  EXPECT_TRUE(Journalled("info|50|1"));
  // The handle is cut to 32 bits, as the engine's number is a LONG; on a 64-bit build the upper
  // half is lost on both sides of the comparison.
  EXPECT_TRUE(Journalled("info|5|" + std::to_string(LONG(reinterpret_cast<uintptr_t>(s->printer)))));
  // The coded nodes of the document part, in tree order; the printer part's are not asked.
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\Copies"), std::to_string(Current(*host, 3)));
  // Only the number 2 selects Landscape. Portrait covers 1 and also a number that no option holds,
  // because the tree names it as the Default.
  EXPECT_EQ(ValueOf("\\PrivateDevmode\\Orientation"), Current(*host, 1) == 2 ? "<Landscape>" : "<Portrait>");
  EXPECT_TRUE(Journalled("request|130|0|\\DocOnly\\Duplex|0"));
  EXPECT_FALSE(Journalled("request|110|0|\\PrtOnly\\Hidden|0"));
  // No handler knows code 7, so the request is answered with 1, yet the sheet still opened: one
  // unanswered node does not fail INIT.
  EXPECT_TRUE(Journalled("request|7|0|\\DeviceContext\\Unknown|1"));
  EXPECT_EQ(JournalCount("SetCallback"), 1);
  EXPECT_TRUE(Journalled("DocumentSheets|INIT|0"));
  EXPECT_TRUE(Journalled("DocumentSheets|GET_INFO_HEADER|0"));
  host->Destroy();
  // The journal is read again after Destroy, as the closing lines are written only then. It is
  // kept in a variable because both searches must run over the same vector for their iterators to
  // be comparable.
  std::vector<std::string> j = Journal();
  auto destroy = std::find(j.begin(), j.end(), "DocumentSheets|DESTROY|0");
  auto release = std::find(j.begin(), j.end(), "Release");
  // Both lines must be found before their order is compared; a missing "Release" would give end(),
  // and destroy < release would then hold by accident.
  EXPECT_TRUE(destroy != j.end() && release != j.end() && destroy < release);
}

// Mirror of the document case: the same tree is loaded, but now the node under PrintProps is asked
// and the one under DocProps is not.
TEST_F(EngineBridgeTest, ThePrinterSheetAsksItsOwnPart) {
  DEVICEPROPERTYHEADER header = PrinterHeader();
  auto host = PrinterHost(&header);
  ASSERT_EQ(host->Open(), 1);
  EXPECT_TRUE(Journalled("info|2|\"PrintProps\""));
  EXPECT_TRUE(Journalled("request|110|0|\\PrtOnly\\Hidden|0"));
  EXPECT_FALSE(Journalled("request|130|0|\\DocOnly\\Duplex|0"));
  EXPECT_TRUE(Journalled("DeviceSheets|INIT|0"));
  host->Destroy();
  EXPECT_TRUE(Journalled("DeviceSheets|DESTROY|0"));
  EXPECT_TRUE(Journalled("Release"));
}

TEST_F(EngineBridgeTest, WithoutTheEngineTheDialogLibraryAddsThePages) {
  // The library has to be gone before the sheet opens, since the choice between engine and dialog
  // library is made during opening.
  std::filesystem::remove(standin::MapPath(std::string_view(DriverFile("ZBQRN4UI.DLL"))));
  auto host = OpenDocument();
  EXPECT_EQ(host->State()->uiEngine, nullptr);
  EXPECT_EQ(host->pagesAdded_.size(), 7u);
  host->Destroy();
}

TEST_F(EngineBridgeTest, AFailedInitFreesTheEngineAndTheSheet) {
  struct Case {
    const char* what;
    const char* removed;
  } cases[] = {{"tree file", "ZBQRN4DA.XML"}, {"script", "ZBQRN4UI.JS"}, {"resource file", "ZBQRN4DA.RES"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three files are written afresh in each round, so that the one removed below is the only
    // one missing and not also the one from the round before.
    WriteTree(kTree);
    WriteMachineFile(DriverFile("ZBQRN4DA.RES"), "");
    WriteMachineFile(DriverFile("ZBQRN4UI.JS"), "");
    std::filesystem::remove(standin::MapPath(std::string_view(DriverFile(c.removed))));
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_PROMPT);
    SheetHost host(documentSheets_, LPARAM(&header), callBackAccess_);
    EXPECT_EQ(host.Open(), -1);
    EXPECT_TRUE(host.pagesAdded_.empty());
    // A failed opening must also unload the engine. A reference left behind would keep the module
    // loaded and upset the later rounds as well as TearDown.
    EXPECT_EQ(GetModuleHandleA("ZBQRN4UI.DLL"), nullptr);
  }
  // A malformed tree fails the same way.
  WriteMachineFile(DriverFile("ZBQRN4DA.RES"), "");
  // The child is indented by three spaces, where kTree uses two for each level. The script and
  // resource files are both present here, so the tree alone can be the cause.
  WriteTree("Root\n   Odd = word 1\n");
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_PROMPT);
  SheetHost host(documentSheets_, LPARAM(&header), callBackAccess_);
  EXPECT_EQ(host.Open(), -1);
  EXPECT_TRUE(Journalled("DocumentSheets|INIT|4"));
}

TEST_F(EngineBridgeTest, InformationCodesAnswerEveryOperation) {
  auto host = OpenDocument();
  std::string folder = DriverFile("");
  // Codes 0 and 4 put a new extension on the data file's name, while code 3 names the same script
  // whatever the data file. Code 30 takes the digit before the '.' as a power of two: 2 gives 2
  // and 9 gives 256, which is 1 shifted left by 8. A 0, a letter or a name without an extension
  // gives 1. Code 40 depends on the active code page.
  struct Case {
    DWORD code;
    const char* dataFile;
    UINT codePage;
    std::string value;
  } cases[] = {
      {0, "ZBQRN4D2.DAT", 1252, "\"" + folder + "ZBQRN4D2.XML\""},
      {4, "ZBQRN4D2.DAT", 1252, "\"" + folder + "ZBQRN4D2.RES\""},
      {0, "ZBQRN4D2", 1252, "\"" + folder + "ZBQRN4D2.XML\""},  // no '.': the extension is added
      {4, "ZBQRN4D2", 1252, "\"" + folder + "ZBQRN4D2.RES\""},
      {3, "ZBQRN4D2.DAT", 1252, "\"" + folder + "ZBQRN4UI.JS\""},
      {1, "ZBQRN4D2.DAT", 1252, "\"Printer1\""},
      {2, "ZBQRN4D2.DAT", 1252, "\"DocProps\""},
      {20, "ZBQRN4D2.DAT", 1252, "2"},
      {30, "ZBQRN4D2.DAT", 1252, "2"},
      {30, "ZBQRN4D9.DAT", 1252, "256"},
      {30, "ZBQRN4DA.DAT", 1252, "1"},
      {30, "ZBQRN4D0.DAT", 1252, "1"},
      {30, "ZBQRN4D2", 1252, "1"},
      {40, "ZBQRN4D2.DAT", 1252, "1"},
      {40, "ZBQRN4D2.DAT", 932, "64"},
      {40, "ZBQRN4D2.DAT", 1251, "4"},
      {50, "ZBQRN4D2.DAT", 1252, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.dataFile + " " + std::to_string(c.codePage));
    // The driver and code page change while the sheet is open, and the answers must follow. Values
    // remembered from INIT would fail here.
    SetDataFile(c.dataFile);
    standin::SetActiveCodePage(c.codePage);
    for (DWORD operation : {0u, 1u, 2u, 3u}) {
      // The node is emptied before each request, so a value left by the previous operation cannot
      // pass for an answer.
      Run("set \\DeviceContext\\Info string \"\"");
      EXPECT_EQ(Ask(c.code, operation, "\\DeviceContext\\Info"), 0u);
      EXPECT_EQ(ValueOf("\\DeviceContext\\Info"), c.value);
    }
  }
  // The code page and the driver's data file live outside the sheet, so both are put back before
  // the remaining requests.
  standin::SetActiveCodePage(1252);
  SetDataFile("ZBQRN4DA.DLL");
  for (DWORD operation : {0u, 1u, 2u, 3u}) EXPECT_EQ(Ask(7, operation, "\\DeviceContext\\Info"), 1u);
  // A request without a node, or from no sheet of the library's, is not done.
  EXPECT_EQ(Ask(1, 0, nullptr), 1u);
  EXPECT_EQ(Ask(1, 0, "\\DeviceContext\\Info", true), 1u);
  host->Destroy();
}

TEST_F(EngineBridgeTest, TheDataFileIsTriedTenTimesWithShortRandomSleeps) {
  auto host = OpenDocument();
  // Recording starts once the sheet is open, which keeps sleeps during INIT out of the counts.
  standin::RecordSleeps(true);
  std::string folder = DriverFile("");
  // Three reads fail and the fourth succeeds, with one sleep after each failure, hence three
  // sleeps.
  standin::spooler::FailDriverReads(3);
  EXPECT_EQ(Ask(0, 0, "\\DeviceContext\\Info"), 0u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\Info"), "\"" + folder + "ZBQRN4DA.XML\"");
  // Taking the sleeps also empties the recording; otherwise the next count would be 13 instead of
  // 10.
  std::vector<DWORD> sleeps = standin::TakeRecordedSleeps();
  EXPECT_EQ(sleeps.size(), 3u);
  for (DWORD ms : sleeps) EXPECT_LE(ms, 3276u);
  // Ten failures use up the tries, and there is a sleep even after the last one. The request is
  // still answered with 0, but the node gets an empty string rather than a path.
  standin::spooler::FailDriverReads(10);
  EXPECT_EQ(Ask(0, 0, "\\DeviceContext\\Info"), 0u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\Info"), "\"\"");
  EXPECT_EQ(standin::TakeRecordedSleeps().size(), 10u);
  standin::spooler::FailDriverReads(10);
  // With no data file name there is no digit to read, so code 30 falls back to 1.
  EXPECT_EQ(Ask(30, 0, "\\DeviceContext\\Info"), 0u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\Info"), "1");
  standin::spooler::FailDriverReads(0);
  // Throws away the ten sleeps of the code 30 request before recording is turned off.
  standin::TakeRecordedSleeps();
  standin::RecordSleeps(false);
  host->Destroy();
}

TEST_F(EngineBridgeTest, GenericHandlersLoadStoreAndFollowTheSavedSettings) {
  auto host = OpenDocument();
  SheetState* s = host->State();
  ASSERT_NE(Setting(*host, 3), nullptr);
  WORD copies = Current(*host, 3);
  EXPECT_EQ(Run("set \\PrivateDevmode\\Copies word 7"), 0u);
  EXPECT_EQ(Current(*host, 3), 7);
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "true");
  EXPECT_EQ(s->settingsChanged, 1u);
  // Storing the original number again clears the flag. It reflects a comparison with the saved
  // settings, not merely that something was once stored.
  EXPECT_EQ(Run("set \\PrivateDevmode\\Copies word " + std::to_string(copies)), 0u);
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "false");
  EXPECT_EQ(s->settingsChanged, 0u);

  // A boolean, an option by value and one by pclid.
  EXPECT_EQ(Run("set \\PrivateDevmode\\Collate bool true"), 0u);
  EXPECT_EQ(Current(*host, 8), 1);
  EXPECT_EQ(Run("select \\PrivateDevmode\\Orientation Options\\Landscape"), 0u);
  EXPECT_EQ(Current(*host, 1), 2);
  if (Setting(*host, 4)) {
    // Tray2 has no number of its own, so the 2 that reaches the record comes from its pclid child.
    EXPECT_EQ(Run("select \\PrivateDevmode\\Source Options\\Tray2"), 0u);
    EXPECT_EQ(Current(*host, 4), 2);
    SetCurrent(*host, 4, 1);
    EXPECT_EQ(Run("load \\PrivateDevmode\\Source"), 0u);
    EXPECT_EQ(ValueOf("\\PrivateDevmode\\Source"), "<Tray1>");
    // A number no option holds loads the default (here the first option).
    SetCurrent(*host, 4, 99);
    EXPECT_EQ(Run("load \\PrivateDevmode\\Source"), 0u);
    EXPECT_EQ(ValueOf("\\PrivateDevmode\\Source"), "<Auto>");
  }
  // The signed number: read back sign-extended; one the setting cannot hold is refused.
  if (Setting(*host, 20)) {
    // WORD(-3) is 65533 in the record; reading it without the sign would list 65533 instead of -3.
    SetCurrent(*host, 20, WORD(-3));
    EXPECT_EQ(Run("load \\PrivateDevmode\\Memory"), 0u);
    EXPECT_EQ(ValueOf("\\PrivateDevmode\\Memory"), "-3");
    // 70000 is beyond the 16-bit range. Cut to a word it would become 4464, so it is answered with
    // 1 and the record keeps its -3.
    EXPECT_EQ(Run("set \\PrivateDevmode\\Memory long 70000"), 1u);
    EXPECT_EQ(Current(*host, 20), WORD(-3));
    EXPECT_EQ(Run("set \\PrivateDevmode\\Memory long 64"), 0u);
    EXPECT_EQ(Current(*host, 20), 64);
  }
  // A flag of the code pages of downloaded fonts.
  if (auto* mask = reinterpret_cast<FontMaskSetting*>(Setting(*host, 59))) {
    // The bit is cleared first, so finding it set afterwards proves that the command stored it.
    mask->currentMask1 &= ~1u;
    EXPECT_EQ(Run("set \\PrivateDevmode\\CodePage1 bool true"), 0u);
    EXPECT_EQ(mask->currentMask1 & 1u, 1u);
  }
  // Operations 2 and 3 are not taken; a value of the wrong type is not read.
  EXPECT_EQ(Run("action \\PrivateDevmode\\Copies"), kInvalid);
  EXPECT_EQ(Run("populate \\PrivateDevmode\\Collate"), kInvalid);
  EXPECT_EQ(Run("set \\PrivateDevmode\\Copies string \"many\""), 1u);
  host->Destroy();
}

TEST_F(EngineBridgeTest, AnAbsentOrShortRecordAnswersOneAndChangesNothing) {
  auto host = OpenDocument();
  SheetState* s = host->State();
  SettingRecordHeader* copies = s->settingIndex[3];
  ASSERT_NE(copies, nullptr);
  // An empty index entry stands for a setting the sheet lacks. The pointer is kept in copies and
  // put back before the sheet is destroyed.
  s->settingIndex[3] = nullptr;
  EXPECT_EQ(Run("load \\PrivateDevmode\\Copies"), 1u);
  EXPECT_EQ(Run("set \\PrivateDevmode\\Copies word 9"), 1u);
  s->settingIndex[3] = copies;
  WORD size = copies->size;
  WORD before = Current(*host, 3);
  // The value sits at byte 6 and takes two bytes, so a record needs at least 8; with 7 the store
  // must be refused.
  copies->size = 7;  // shorter than the current value it would read
  EXPECT_EQ(Run("set \\PrivateDevmode\\Copies word 9"), 1u);
  copies->size = size;
  EXPECT_EQ(Current(*host, 3), before);
  host->Destroy();
}

}  // namespace
