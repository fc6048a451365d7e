// The profile operations of CallBackAccess on an open document sheet, against the
// profile library stand-in ZBQRN4PU (its journal read back decoded): the factory and
// installed defaults, personal profiles made, applied, saved, renamed, deleted and
// enumerated, the duplex fallback, the missing library and entry, and refused requests.
// The fixture checks that every block and library was given back.
#include "sheet_fixture.h"

#include <common/profile_records.h>
#include <common/settings_block.h>
#include <standin/messagebox.h>
#include <standin/system.h>
#include <ui/settings/model_tables.h>
#include <win/messagebox.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the numbered profile operations 26 to 33 through the driver's callBackAccess_ entry and
// checks three places afterwards: the sheet's working settings, the spooler's stored data and the
// journal. The fixture opens a sheet for each test; a test then changes a setting, sends a request
// built on the working settings, and looks at what became of that setting. Enumeration reports
// through the Collect callback into the global g_seen, which Enumerate empties first. Working asks
// the sheet for its record, which also tells which profile the settings came from.
constexpr char kJournal[] = "C:\\WINDOWS\\TEMP\\zbqrn4pu.txt";
// Positions in the sheet's settingIndex, looked up through Setting.
constexpr WORD kCopies = 3, kDuplex = 6, kDuplexCaps = 23, kFeatures28 = 81, kSoftwareEnable = 86;

// A copy of one reported profile. The strings are copied out of the description, with a null
// pointer kept as an empty string, so a test can read them after the callback has returned.
struct Seen {
  DWORD size, kind;
  ProfileIdentity identity;
  std::string printer, name, version;
};
std::vector<Seen> g_seen;
// What Collect returns to the library. Tests set it to a value such as 7 to see it come back as
// the enumeration's result.
DWORD g_callbackAnswer = 0;

// Appends the description to g_seen and checks that the context given in Enumerate, 0x5A5A,
// arrives unchanged.
DWORD WINAPI Collect(DWORD context, const ProfileDescription* d) {
  EXPECT_EQ(context, 0x5A5Au);
  g_seen.push_back({d->size, d->kind, d->identity, d->printerName ? d->printerName : "",
                    d->displayName ? d->displayName : "", d->versionText ? d->versionText : ""});
  return g_callbackAnswer;
}

// Keeps one open sheet per test. The host is given the address of header_, so the header has to
// outlive it, and sheet_ is borrowed from the host and must be fetched again whenever a test opens
// another one.
class ProfileOperationsTest : public zbtest::SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    InstallDriverFile("ZBQRN4PU.DLL");
    header_ = DocumentHeader(DM_PROMPT | DM_UPDATE);
    host_ = DocumentHost(&header_);
    ASSERT_EQ(host_->Open(), 1);
    sheet_ = host_->State();
    g_seen.clear();
    g_callbackAnswer = 0;
  }
  void TearDown() override {
    // The hooks set by a test refer to local variables of its body, which are gone by now, so the
    // hook is removed before closing the sheet can cause another read.
    standin::spooler::SetDataReadHook(nullptr);
    host_->Destroy();
    host_.reset();
    // With the sheet destroyed no load of the profile library may be left; a handle here would
    // mean a missing FreeLibrary.
    EXPECT_EQ(GetModuleHandleA("ZBQRN4PU.DLL"), nullptr);
    SheetFixture::TearDown();
  }

  // Points into the sheet's own state, so writing to current changes the working settings
  // directly. The result is null for a setting the model does not list, which callers check for
  // the optional ones.
  NumericSetting* Setting(WORD id) { return reinterpret_cast<NumericSetting*>(sheet_->settingIndex[id]); }
  // The name travels as a 32-bit number, not as a copy, so the string must live as long as the
  // request. For an enumeration the kind field carries a mask of kinds instead of a single kind.
  ProfileRequest Request(DWORD kind, ProfileIdentity id = {}, const char* name = nullptr) {
    return ProfileRequest{kProfileRequestSize, 0, sheet_->settings, kind, id, DWORD(name), 0};
  }
  // The operation's result; its result WORD must stay 0.
  DWORD Op(WORD op, ProfileRequest* r) {
    // Starting from 0xEEEE shows that the operation really wrote the 0, also when it refuses the
    // request.
    WORD out = 0xEEEE;
    DWORD result = callBackAccess_(sheet_, op, r, &out);
    EXPECT_EQ(out, 0) << op;
    return result;
  }
  // Runs operation 32, whose out parameter is a record with the callback and its context instead
  // of a plain WORD. An empty id asks for every profile of the kinds in the mask; a filled one
  // narrows the search to that identity.
  DWORD Enumerate(DWORD mask, ProfileIdentity id = {}) {
    g_seen.clear();
    ProfileRequest r = Request(mask, id);
    ProfileEnumOut out{0xEEEE, 0, &Collect, 0x5A5A};
    DWORD result = callBackAccess_(sheet_, 32, &r, &out);
    EXPECT_EQ(out.result, 0);
    return result;
  }
  // The working settings applied to the sheet's record.
  DriverDevmode Working() {
    DriverDevmode dm{};
    WORD out = 0;
    callBackAccess_(sheet_, kCbaGetSheetDevmode, &dm, &out);
    return dm;
  }
  // The whole journal so far, one entry per line, oldest first, so back() is the latest library
  // call. It is empty when nothing was logged, and back() may not be used then.
  std::vector<std::string> Journal() {
    std::vector<std::string> lines;
    std::istringstream in(ReadMachineFile(kJournal));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearJournal() { WriteMachineFile(kJournal, ""); }
  // A personal profile of the working settings with `copies`; its identity.
  ProfileIdentity Create(const char* name, SHORT copies, DWORD kind = kProfileAdministrator) {
    // The copies stay changed in the working settings after the call, so a test that needs another
    // value sets it again.
    Setting(kCopies)->current = copies;
    ProfileRequest r = Request(kind, {}, name);
    EXPECT_EQ(Op(29, &r), kProfileOk);
    // The request went in with an empty identity; the operation filled in the one given to the new
    // profile.
    return r.identity;
  }
  // The stored personal profiles of the administrator: the readable file's lines.
  std::string AdminStore() { return ReadMachineFile("C:\\WINDOWS\\system32\\spool\\ZBQRN4PU\\Office.txt"); }

  // Declared before host_, so it is destroyed after the host that points to it.
  DOCUMENTPROPERTYHEADER header_{};
  std::unique_ptr<zbtest::SheetHost> host_;
  SheetState* sheet_ = nullptr;
};

TEST_F(ProfileOperationsTest, FactoryDefaultsResetTheSettingsAndCountTheApplyOnceWhenTheSwitchChanges) {
  // With the switch off in the working settings, the factory defaults change it only where
  // they turn it on: for this family (the XL 4500's), not for the ML 1200's.
  AddUiPrinter("Plain", "Zembrik ML 1200");
  HANDLE plain = OpenTestPrinter("Plain");
  std::u16string plainName = u"Plain";
  struct Row {
    bool switchOn;
    WORD countBefore, countAfter;
  };
  // The count is set to 1, not increased: 3 becomes 1 when the switch turns on. On the ML 1200 the
  // switch stays off, and 0 and 3 are left as they were.
  for (const Row& row : {Row{true, 0, 1}, Row{true, 3, 1}, Row{false, 0, 0}, Row{false, 3, 3}}) {
    // The open sheet goes first, because the header it was opened with is about to be overwritten.
    host_->Destroy();
    header_ = DocumentHeader(DM_PROMPT | DM_UPDATE);
    if (!row.switchOn) {
      header_.hPrinter = plain;
      header_.pszPrinterName = plainName.data();
    }
    host_ = DocumentHost(&header_);
    ASSERT_EQ(host_->Open(), 1);
    sheet_ = host_->State();
    Setting(kCopies)->current = 5;
    if (NumericSetting* sw = Setting(kSoftwareEnable)) sw->current = 0;  // where the model lists it
    sheet_->docApplyCount = row.countBefore;
    ProfileRequest r = Request(kProfileBuiltIn, {kProfileFactory, {}});
    EXPECT_EQ(Op(26, &r), kProfileOk);
    EXPECT_EQ(sheet_->docApplyCount, row.countAfter) << row.switchOn << row.countBefore;
    EXPECT_EQ(Setting(kCopies)->current, 1);
    EXPECT_EQ(Working().priv.pdSoftwareEnable, row.switchOn ? 1 : 0);
  }
  EXPECT_TRUE(Journal().empty());  // no profile library is asked
}

TEST_F(ProfileOperationsTest, PersonalProfilesAreMadeAppliedSavedRenamedAndDeleted) {
  ProfileIdentity draft = Create("Draft", 4);
  EXPECT_EQ(draft.subtype, kProfileAdministrator);
  EXPECT_NE(AdminStore().find("|Draft|"), std::string::npos) << AdminStore();
  DriverDevmode dm = Working();
  EXPECT_EQ(dm.priv.pdProfileType, kProfileAdministrator);
  // The record remembers the identity of the profile its settings were stored in, not just the
  // kind.
  EXPECT_EQ(memcmp(dm.priv.pdProfileId, &draft, sizeof draft), 0);
  auto journal = Journal();
  ASSERT_FALSE(journal.empty());
  // rfind with position 0 tests for a prefix; the configuration data that follows "dcd " is not
  // compared.
  EXPECT_EQ(journal.back().rfind("WritePerProfile|Office|kind 9|name Draft|dcd ", 0), 0u) << journal.back();
  EXPECT_NE(journal.back().find("|driver Zembrik XL 4500|model Zembrik XL 4500|id 9.1.0.0|-> 0"), std::string::npos) << journal.back();

  // Applied over other settings, then overwritten with new ones and applied again.
  Setting(kCopies)->current = 2;
  ProfileRequest apply = Request(kProfileAdministrator, draft);
  EXPECT_EQ(Op(28, &apply), kProfileOk);
  EXPECT_EQ(Setting(kCopies)->current, 4);
  Setting(kCopies)->current = 6;
  ProfileRequest save = Request(kProfileAdministrator, draft);
  EXPECT_EQ(Op(30, &save), kProfileOk);
  EXPECT_NE(Journal().back().find("ChangePerProf|Office|kind 9|id 9.1.0.0|settings|dcd "), std::string::npos);
  // A value found in neither version of the profile, so the 6 below can only come from the
  // overwritten one.
  Setting(kCopies)->current = 1;
  EXPECT_EQ(Op(28, &apply), kProfileOk);
  EXPECT_EQ(Setting(kCopies)->current, 6);

  // A second profile, a user's, and a rename.
  ProfileIdentity mine = Create("Mine", 3, kProfileUser);
  // Renaming keeps the identity: the same draft is used below to delete the profile.
  ProfileRequest rename = Request(kProfileAdministrator, draft, "Final draft");
  EXPECT_EQ(Op(33, &rename), kProfileOk);
  // The two kinds are reported in the order administrator, user, whatever name each profile has.
  EXPECT_EQ(Enumerate(kProfileMaskAdministrator | kProfileMaskUser), 0u);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].name, "Final draft");
  EXPECT_EQ(g_seen[0].kind, kProfileAdministrator);
  EXPECT_EQ(g_seen[1].name, "Mine");
  EXPECT_EQ(g_seen[1].kind, kProfileUser);
  EXPECT_EQ(memcmp(&g_seen[1].identity, &mine, sizeof mine), 0);
  EXPECT_EQ(g_seen[1].size, 96u);

  // Deleted: gone from the list, and applying it now changes nothing.
  ProfileRequest remove = Request(kProfileAdministrator, draft);
  EXPECT_EQ(Op(31, &remove), kProfileOk);
  EXPECT_EQ(Journal().back(), "DeletePerProf|Office|kind 9|id 9.1.0.0|-> 0");
  EXPECT_EQ(Enumerate(kProfileMaskAdministrator), 0u);
  EXPECT_TRUE(g_seen.empty());
  Setting(kCopies)->current = 2;
  // The apply request is the one that worked before; only the profile behind it is gone.
  EXPECT_NE(Op(28, &apply), kProfileOk);
  EXPECT_EQ(Setting(kCopies)->current, 2);
}

TEST_F(ProfileOperationsTest, AProfileWhoseDuplexThePrinterCannotPrintFallsBackToSimplex) {
  struct Row {
    WORD features28;
    BYTE caps;
    SHORT stored, applied;
  };
  // Either source can allow a direction: vertical passes with capability 0x02 or feature bit
  // 0x0800, horizontal with 0x01 or 0x1000. A capability for the other direction does not help, so
  // vertical with 0x01 becomes simplex.
  const Row rows[] = {
      {0, 0, DMDUP_VERTICAL, DMDUP_SIMPLEX},         {0, 0x02, DMDUP_VERTICAL, DMDUP_VERTICAL},
      {0, 0x01, DMDUP_VERTICAL, DMDUP_SIMPLEX},      {0, 0x01, DMDUP_HORIZONTAL, DMDUP_HORIZONTAL},
      {0, 0x02, DMDUP_HORIZONTAL, DMDUP_SIMPLEX},    {0x0800, 0, DMDUP_VERTICAL, DMDUP_VERTICAL},
      {0x1000, 0, DMDUP_HORIZONTAL, DMDUP_HORIZONTAL},
  };
  DriverDevmode* dm = sheet_->devmode;
  WORD features = dm->priv.pdModel.w[kMwFeatures28];
  BYTE caps = dm->priv.pdDuplexCaps;
  // The model's words and duplex capabilities are the sheet's, and the block's where it
  // has them.
  auto set = [&](WORD features28, BYTE duplexCaps) {
    dm->priv.pdModel.w[kMwFeatures28] = features28;
    dm->priv.pdDuplexCaps = duplexCaps;
    if (Setting(kFeatures28)) Setting(kFeatures28)->current = SHORT(features28);
    if (Setting(kDuplexCaps)) Setting(kDuplexCaps)->current = duplexCaps;
  };
  // Each round stores the profile under the printer's original abilities, then switches to the
  // row's before applying it. Masking with ~0x1800 clears both duplex bits and leaves the other
  // feature bits alone, so the row's value alone decides them. The profiles share a name and are
  // told apart by the identity returned.
  for (const Row& row : rows) {
    set(features, caps);
    Setting(kDuplex)->current = row.stored;
    ProfileRequest make = Request(kProfileUser, {}, "Duplex");
    ASSERT_EQ(Op(29, &make), kProfileOk);
    ASSERT_EQ(Working().pub.dmDuplex, row.stored);
    set(WORD((features & ~0x1800) | row.features28), row.caps);
    // Starting from simplex, a duplex value after the apply must have come from the profile.
    Setting(kDuplex)->current = DMDUP_SIMPLEX;
    ProfileRequest apply = Request(kProfileUser, make.identity);
    EXPECT_EQ(Op(28, &apply), kProfileOk);
    EXPECT_EQ(Setting(kDuplex)->current, row.applied) << row.features28 << " " << int(row.caps) << " " << row.stored;
  }
  set(features, caps);
}

TEST_F(ProfileOperationsTest, InstalledDefaultsApplyTheStoredValueAndEmptyItOnlyWhenTheSpoolerRefusesIt) {
  ProfileRequest r = Request(kProfileBuiltIn, {kProfileInstalled, {}});
  standin::spooler::DeleteData("Office", printer_data::kDcdInstalledDocDefaults);
  Setting(kCopies)->current = 2;
  EXPECT_EQ(Op(27, &r), kProfileUnavailable);  // absent
  EXPECT_EQ(Setting(kCopies)->current, 2);

  // A value with 7 copies, taken from a personal profile's configuration data.
  Create("Seven", 7);
  std::string store = AdminStore();
  // The configuration data is the last field of the store's line, written as hex digits up to the
  // newline. Only one profile exists here, so the last bar in the file belongs to it.
  std::string hex = store.substr(store.rfind('|') + 1);
  hex.resize(hex.find('\n'));
  std::vector<BYTE> dcd;
  // Two digits make one byte: "0A1F" gives 0x0A and 0x1F.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) dcd.push_back(BYTE(std::stoi(hex.substr(i, 2), nullptr, 16)));
  // Takes dcd by reference, so bytes appended to it later are stored by the next call.
  auto install = [&] {
    standin::spooler::SetData("Office", printer_data::kDcdInstalledDocDefaults, REG_BINARY, dcd.data(), dcd.size());
  };
  auto stored = [&] { return standin::spooler::GetData("Office", printer_data::kDcdInstalledDocDefaults); };

  install();
  Setting(kCopies)->current = 2;
  EXPECT_EQ(Op(27, &r), kProfileOk);
  EXPECT_EQ(Setting(kCopies)->current, 7);
  DriverDevmode dm = Working();
  // Built-in defaults are recorded as a source too, with the subtype in the first element of the
  // identity.
  EXPECT_EQ(dm.priv.pdProfileType, kProfileBuiltIn);
  EXPECT_EQ(dm.priv.pdProfileId[0], kProfileInstalled);

  // The spooler refuses the read (not the size query): the value is emptied.
  Setting(kCopies)->current = 2;
  // Counts the queries for this one value, since the name is compared before the increment. Query
  // 1 asks for the size and query 2 fetches the data, so failing at 2 hits the real read.
  int reads = 0;
  standin::spooler::SetDataReadHook([&](const std::string& name) -> DWORD {
    return name == printer_data::kDcdInstalledDocDefaults && ++reads == 2 ? DWORD(ERROR_ACCESS_DENIED) : 0u;
  });
  EXPECT_EQ(Op(27, &r), kProfileUnavailable);
  EXPECT_EQ(Setting(kCopies)->current, 2);
  // The value still exists but holds no bytes, unlike the deleted one at the start.
  ASSERT_TRUE(stored());
  EXPECT_TRUE(stored()->data.empty());

  // A failed allocation keeps the value.
  install();
  reads = 0;
  standin::spooler::SetDataReadHook([&](const std::string& name) -> DWORD {
    // Armed during the size query, so the next allocation after it is the one that fails.
    if (name == printer_data::kDcdInstalledDocDefaults && ++reads == 1) standin::memory::FailAllocationAfter(0);
    return 0;
  });
  EXPECT_EQ(Op(27, &r), kProfileUnavailable);
  // Switched off before the checks below, which allocate memory themselves.
  standin::memory::FailAllocationAfter(-1);
  EXPECT_EQ(stored()->data, dcd);
  EXPECT_EQ(Setting(kCopies)->current, 2);

  // A value that grows between the size query and the read is asked again.
  std::vector<BYTE> small(4, 0);
  // The size query sees 4 bytes, then the hook puts the longer value in place just before the
  // read, so the first buffer is too small.
  standin::spooler::SetData("Office", printer_data::kDcdInstalledDocDefaults, REG_BINARY, small.data(), small.size());
  reads = 0;
  standin::spooler::SetDataReadHook([&](const std::string& name) -> DWORD {
    if (name == printer_data::kDcdInstalledDocDefaults && ++reads == 2) install();
    return 0;
  });
  EXPECT_EQ(Op(27, &r), kProfileOk);
  // Two tries of two queries each: size and read with the old length, then size and read with the
  // new one.
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(Setting(kCopies)->current, 7);

  // One that keeps growing is given up after three tries, and kept.
  reads = 0;
  standin::spooler::SetDataReadHook([&](const std::string& name) -> DWORD {
    // Every second query is a read, and the value grows by one byte just before it, so the size
    // asked for is always one short. Three tries make 6 queries.
    if (name == printer_data::kDcdInstalledDocDefaults && ++reads % 2 == 0) {
      dcd.push_back(0);
      install();
    }
    return 0;
  });
  Setting(kCopies)->current = 2;
  EXPECT_EQ(Op(27, &r), kProfileUnavailable);
  EXPECT_EQ(reads, 6);
  // Running out of tries must not empty the value as a refused read does; it keeps its last, grown
  // length.
  EXPECT_EQ(stored()->data.size(), dcd.size());
  EXPECT_EQ(Setting(kCopies)->current, 2);
}

TEST_F(ProfileOperationsTest, EnumerationGivesTheBuiltInsAndAsksTheLibraryPerKind) {
  standin::spooler::DeleteData("Office", printer_data::kDcdInstalledDocDefaults);
  EXPECT_EQ(Enumerate(kProfileMaskBuiltIn), 0u);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].name, "Factory Defaults");
  EXPECT_EQ(g_seen[0].kind, kProfileBuiltIn);
  EXPECT_EQ(g_seen[0].identity.subtype, kProfileFactory);
  EXPECT_EQ(g_seen[0].printer, "Office");
  EXPECT_EQ(g_seen[0].version, "1.0");
  EXPECT_EQ(g_seen[0].size, 96u);
  // Asking for the installed defaults by identity finds nothing while the spooler holds no such
  // value.
  EXPECT_EQ(Enumerate(kProfileMaskBuiltIn, {kProfileInstalled, {}}), 0u);
  EXPECT_TRUE(g_seen.empty());

  // Two bytes are enough for the installed defaults to be listed.
  const BYTE two[] = {1, 2};
  standin::spooler::SetData("Office", printer_data::kDcdInstalledDocDefaults, REG_BINARY, two, sizeof two);
  g_callbackAnswer = 7;
  EXPECT_EQ(Enumerate(kProfileMaskBuiltIn), 7u);  // the callback's answer
  // The answer 7 from the first call did not stop the enumeration; the second built-in was still
  // reported.
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].name, "Installed Defaults");
  EXPECT_EQ(g_seen[1].identity.subtype, kProfileInstalled);
  EXPECT_EQ(Enumerate(kProfileMaskBuiltIn, {kProfileInstalled, {}}), 7u);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].identity.subtype, kProfileInstalled);
  EXPECT_EQ(Enumerate(kProfileMaskBuiltIn, {kProfileFactory, {}}), 7u);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].identity.subtype, kProfileFactory);
  EXPECT_TRUE(Journal().empty());

  // Every kind at once (mask 15): the built-ins, then each kind's profiles; the last
  // answer is the operation's.
  g_callbackAnswer = 0;
  ProfileIdentity mine = Create("Mine", 2, kProfileUser);
  // Three entries: factory, installed (its two bytes are still stored) and the one user profile.
  // No administrator profile exists to add a fourth.
  EXPECT_EQ(Enumerate(15), 0u);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[2].name, "Mine");
  EXPECT_EQ(memcmp(&g_seen[2].identity, &mine, sizeof mine), 0);
  ProfileRequest remove = Request(kProfileUser, mine);
  EXPECT_EQ(Op(31, &remove), kProfileOk);
  // Drops the lines logged by the create, the enumeration and the delete, so the entries below can
  // be checked from index 0.
  ClearJournal();

  g_callbackAnswer = 0;
  EXPECT_EQ(Enumerate(kProfileMaskAdministrator | kProfileMaskUser), 0u);
  // A filled identity makes the library be asked through EnumSpecificPerProf instead of
  // EnumPerProfs, once per kind. No such profile is stored now, and the library answers 2 for both
  // kinds.
  ProfileIdentity some{9, {1, 0, 0}};
  Enumerate(kProfileMaskAdministrator | kProfileMaskUser, some);
  auto journal = Journal();
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal[0], "EnumPerProfs|Office|kind 9|0 profiles|-> 0");
  EXPECT_EQ(journal[1], "EnumPerProfs|Office|kind 10|0 profiles|-> 0");
  EXPECT_EQ(journal[2], "EnumSpecificPerProf|Office|kind 9|id 9.1.0.0|-> 2");
  EXPECT_EQ(journal[3], "EnumSpecificPerProf|Office|kind 10|id 9.1.0.0|-> 2");
}

TEST_F(ProfileOperationsTest, AMissingLibraryOrReaderIsReportedAndChangesNothing) {
  std::string library = std::string(standin::kDriverFolder) + "\\ZBQRN4PU.DLL";
  struct Case {
    bool libraryPresent;
    const char* code;
  };
  // The two failures share one message and differ in the code at its end, which tells an absent
  // file from a library lacking the entry.
  for (const Case& c : {Case{false, "1[0x0000]"}, Case{true, "4"}}) {
    // A library without the entries: another module under the profile library's name.
    WriteMachineFile(library, c.libraryPresent ? ReadMachineFile(std::string(standin::kDriverFolder) + "\\ZBQRN4B1.DLL")
                                               : std::string());
    // Writing an empty string still creates a file, so it is removed to make the library truly
    // absent. The path is mapped first because std::remove works on the host's file system.
    if (!c.libraryPresent) std::remove(standin::MapPath(std::string_view(library)).c_str());
    standin::ClearMessageBoxes();
    Setting(kCopies)->current = 2;
    ProfileRequest r = Request(kProfileAdministrator, {9, {1, 0, 0}});
    EXPECT_EQ(Op(28, &r), kProfileNoReader);
    auto boxes = standin::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Office");
    // The mask 0xF0 picks out the icon bits of the box type and ignores its buttons.
    EXPECT_EQ(boxes[0].type & 0xF0, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes[0].text, std::string("The printer's configuration could not be loaded: the configuration profile "
                                         "library is missing or damaged (ZBQRN4PU.DLL)") +
                                 c.code);
    EXPECT_EQ(Setting(kCopies)->current, 2);
    // The other operations answer 3 without a box.
    for (WORD op : {29, 30, 31, 33}) {
      ProfileRequest other = Request(kProfileAdministrator, {9, {1, 0, 0}}, "Name");
      EXPECT_EQ(Op(op, &other), kProfileUnavailable) << op;
    }
    EXPECT_EQ(Enumerate(kProfileMaskAdministrator), kProfileUnavailable);
    // Still the single box from the apply, so neither the four operations nor the enumeration
    // added one.
    EXPECT_EQ(standin::RecordedMessageBoxes().size(), 1u);
  }
}

TEST_F(ProfileOperationsTest, ALibraryThatClaimsMoreThanItWasGivenIsReadWithinTheBuffer) {
  // Takes the place of the library that SetUp installed under the same name.
  InstallDouble("ZBQRN4PU.DLL", standin::kDriverFolder, "ZBQRN4PU.DLL");
  Setting(kCopies)->current = 2;
  ProfileRequest r = Request(kProfileAdministrator, {9, {1, 0, 0}});
  EXPECT_EQ(Op(28, &r), kProfileUnavailable);  // its 8 bytes are no configuration
  EXPECT_EQ(Setting(kCopies)->current, 2);
  // A failed apply must not mark the settings as coming from the profile.
  EXPECT_NE(Working().priv.pdProfileType, kProfileAdministrator);
}

TEST_F(ProfileOperationsTest, MalformedRequestsAreRefusedWithNothingChanged) {
  Setting(kCopies)->current = 2;
  ProfileRequest good = Request(kProfileAdministrator, {}, "Name");
  ProfileRequest shortOne = good, longOne = good, otherBlock = good, noBlock = good;
  // One below and one above are both refused, so the size has to match exactly and is not a
  // minimum.
  shortOne.size = 35;
  longOne.size = 37;
  // A block of the same sheet, but not the working one: the request must name the sheet's current
  // settings.
  otherBlock.settings = sheet_->savedSettings;
  noBlock.settings = nullptr;
  // Eight operations with five bad requests each. Operation 32 is handed a plain WORD here instead
  // of its out record, so it has to refuse on the request alone.
  for (WORD op = 26; op <= 33; ++op) {
    for (ProfileRequest* r : {static_cast<ProfileRequest*>(nullptr), &shortOne, &longOne, &otherBlock, &noBlock}) {
      EXPECT_EQ(Op(op, r), kProfileUnavailable) << op;
    }
  }
  EXPECT_EQ(Setting(kCopies)->current, 2);
  EXPECT_TRUE(Journal().empty());
  // An enumeration without its out record or callback.
  ProfileRequest r = Request(kProfileMaskBuiltIn);
  EXPECT_EQ(callBackAccess_(sheet_, 32, &r, nullptr), kProfileUnavailable);
  ProfileEnumOut out{0, 0, nullptr, 0};
  EXPECT_EQ(callBackAccess_(sheet_, 32, &r, &out), kProfileUnavailable);
  // A state that fails its self test.
  SheetState copy = *sheet_;
  // The copy has the same contents at another address, and that difference is what the self test
  // has to notice.
  EXPECT_EQ(callBackAccess_(&copy, 26, &good, nullptr), kProfileUnavailable);
}

}  // namespace
