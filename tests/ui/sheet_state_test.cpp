// The sheet state, white-box: created for a printer of each model (lists, masks, limits,
// help file, configuration), its settings record merged and overlaid with the installed
// configuration, the stored configuration taken or rebuilt, and a failure at every
// allocation; the routines that fill it against a fixture module with what the family's
// tables lack (every tray kind, output options of codes 0 and 7, counts beyond the bytes
// read).
#include "ui_test.h"

#include <common/printer_data.h>
#include <standin/memory.h>
#include <standin/spooler_hooks.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <ui/front/sheet_state.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/locale_checks.h>
#include <ui/settings/model_tables.h>
#include <win/kernel.h>
#include <win/spooler.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using standin::memory::Kind;

// A null list gives an empty vector, so a state whose array was not made compares as empty instead
// of being read through a null pointer.
std::vector<WORD> List(const WORD* list, DWORD count) {
  return list ? std::vector<WORD>(list, list + count) : std::vector<WORD>();
}

// Tests get their states from Create and must pass each one to DestroySheetState: SetUp records
// the number of live heaps and global blocks, and TearDown expects the same numbers again. Tests
// of single routines call UseFixture first and work on bare_, which is a plain member and is not
// destroyed.
class SheetStateTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Needed before the first Create, because a state takes its tray names from the dialog library
    // and creation gives null without it.
    InstallDialogLibraries();
    // One sheet first, so that what the library keeps for its life is made.
    DestroySheetState(Create("Warm-up", "Zembrik XL 4500"));
    heaps_ = standin::memory::LiveHeaps();
    globals_ = standin::memory::UsageOf(Kind::Global).liveBlocks;
  }
  void TearDown() override {
    // Both are switched off first, because a test stopped by a failed ASSERT may have left them
    // armed. The hooks set below capture locals of the test by reference, which are gone by now.
    standin::memory::FailAllocationAfter(-1);
    standin::spooler::SetDataReadHook(nullptr);
    // The library gets its own module back here, ahead of the FreeLibrary below, so that it does
    // not keep the handle of an unloaded fixture.
    if (fixture_) SetLibraryModule(library_);
    EXPECT_EQ(standin::memory::LiveHeaps(), heaps_);
    EXPECT_EQ(standin::memory::UsageOf(Kind::Global).liveBlocks, globals_);
    // A null handle shows that each load of the dialog library was matched by a release, also on
    // the paths where creation failed.
    EXPECT_EQ(GetModuleHandleA("ZBQRN4DU.DLL"), nullptr);
    if (fixture_) FreeLibrary(fixture_);
    UiTest::TearDown();
  }

  // A state for a printer of `model`, the printer added on first use.
  SheetState* Create(const std::string& printer, const std::string& model, const DEVMODEW* input = nullptr) {
    // The model counts only while the printer is new. A later call with the same name opens the
    // printer as earlier steps left it, stored values included, and the tests that alter the store
    // between two calls depend on that.
    if (!standin::spooler::FindPrinter(printer)) AddUiPrinter(printer, model);
    HANDLE handle = OpenTestPrinter(printer);
    return CreateSheetState(handle, input);
  }

  // A value of any other size is reported just like a missing one. A caller that gets a record
  // therefore knows that its size is exact, but has still to check the version in words[0].
  std::optional<PrinterConfigRecord> StoredConfig(const std::string& printer) {
    auto value = standin::spooler::GetData(printer, printer_data::kPrinterConfig);
    if (!value || value->data.size() != sizeof(PrinterConfigRecord)) return std::nullopt;
    PrinterConfigRecord record;
    memcpy(&record, value->data.data(), sizeof record);
    return record;
  }

  // The fixture module as the library's, and a bare state whose record's model words
  // name the fixture's tables.
  void UseFixture() {
    InstallDouble("SETTFIX.DLL", standin::kDriverFolder, "SETTFIX.DLL");
    fixture_ = LoadLibraryA((std::string(standin::kDriverFolder) + "\\SETTFIX.DLL").c_str());
    ASSERT_NE(fixture_, nullptr);
    SetLibraryModule(fixture_);
    // Everything not set below stays zero, so whatever a test later finds in the state was put
    // there by the routine it called.
    memset(&bare_, 0, sizeof bare_);
    memset(&bareDevmode_, 0, sizeof bareDevmode_);
    // Each word picks a table whose id is the word plus one: 0 picks id 1 and 1 picks id 2. The
    // tests use 98, thus id 99, for a table the fixture does not have.
    WORD* w = bareDevmode_.priv.pdModel.w;
    w[kMwPaperSources] = 1;   // 259 id 2
    w[kMwSourceMask] = 0;     // 277 id 1
    w[kMwOptionList278] = 0;  // 278 id 1
    w[kMwCodePages] = 0;      // 276 id 1
    w[kMwPaperLimits] = 0;    // 279 id 1
    w[kMwFeatures29] = 0x4;   // the duplex unit
    strcpy(bareDevmode_.priv.pdDriverName, "Fixture Driver");
    // The state points at the member record, so a test can change a model word in bareDevmode_ and
    // the next call sees it without further setup.
    bare_.devmode = &bareDevmode_;
    // An ordinary class. Classes 35 and 62 number the manual feed differently, and the tests set
    // those themselves.
    bare_.deviceClass = 10;
  }

  // Null until UseFixture has loaded the module; TearDown uses it to tell whether there is
  // anything to restore and free.
  HMODULE fixture_ = nullptr;
  SheetState bare_;
  DriverDevmode bareDevmode_;
  int64_t heaps_ = 0, globals_ = 0;
};

// One row for each model: the lengths of the three lists, the code page mask, the four paper
// limits in the order the state holds them, and the class and paper set.
struct ModelExpectation {
  const char* model;
  DWORD sources, optSources, optOutputs;
  DWORD codePageMask;
  WORD limits[4];
  WORD deviceClass, paperSet;
};

TEST_F(SheetStateTest, EachModelsStateHoldsItsListsMasksLimitsAndConfiguration) {
  const ModelExpectation models[] = {
      {"Zembrik ML 1200", 3, 0, 0, 0x1, {0, 0, 0, 0}, 10, 0},
      // Six installable sources, of which the 48 bytes read hold five.
      {"Zembrik XL 4500", 6, 5, 2, 0x9F, {14040, 4320, 19800, 8640}, 44, 2},
      {"Zembrik GT 300", 2, 0, 0, 0x1, {10200, 4800, 16800, 7200}, 20, 4},
      {"Zembrik CL 5500", 4, 4, 0, 0x9F, {10200, 4800, 16800, 7200}, 30, 12},
      {"Zembrik CL 3300", 2, 0, 0, 0x9F, {10200, 4800, 16800, 7200}, 31, 17},
      {"Zembrik JP 2400", 4, 4, 0, 0x1, {14040, 4320, 19800, 8640}, 45, 13},
  };
  for (const ModelExpectation& m : models) {
    // A printer for each model, so that no state finds a configuration stored for another model
    // and takes it instead of building its own.
    std::string printer = std::string("Office ") + m.model;
    SheetState* s = Create(printer, m.model);
    ASSERT_NE(s, nullptr) << m.model;
    EXPECT_TRUE(IsValidSheetState(s));
    EXPECT_EQ(standin::WideToUtf8(standin::WideFrom(s->printerNameW)), printer);
    EXPECT_EQ(standin::WideToUtf8(standin::WideFrom(s->driverNameW)), m.model);
    EXPECT_STREQ(s->printerNameA, printer.c_str());
    EXPECT_EQ(s->sourceCount, m.sources) << m.model;
    EXPECT_EQ(s->optSourceCount, m.optSources) << m.model;
    EXPECT_EQ(s->optOutputCount, m.optOutputs) << m.model;
    // The array pointer is null exactly when the count is zero, so code that walks the list has to
    // go by the count.
    EXPECT_EQ(s->optOutputCount == 0, s->optOutputBits == nullptr) << m.model;
    EXPECT_EQ(s->codePageMask, m.codePageMask) << m.model;
    EXPECT_EQ(s->codePageMask2, 0u);
    EXPECT_EQ(std::vector<WORD>(s->paperLimits, s->paperLimits + 4), std::vector<WORD>(m.limits, m.limits + 4));
    EXPECT_EQ(s->deviceClass, m.deviceClass);
    EXPECT_EQ(s->paperSet, m.paperSet);
    EXPECT_EQ(s->modelWord38, s->devmode->priv.pdModel.w[kMwColorDevice]);
    EXPECT_EQ(s->interfaceModule, library_);
    EXPECT_STREQ(s->refreshProcName, "RefreshProc");
    EXPECT_NE(s->previewWatermarks[0], nullptr);
    EXPECT_NE(s->previewWatermarks[1], nullptr);
    EXPECT_EQ(s->adminAccess, 1u);
    EXPECT_EQ(s->subDialogControlsEnabled, 1u);
    EXPECT_EQ(s->metricUnits, isUSA() ? 0u : 1u);
    EXPECT_EQ(standin::WideToUtf8(standin::WideFrom(s->helpFile)), std::string(standin::kDriverFolder) + "\\ZBQRN4DA.HLP");
    EXPECT_TRUE(IsFullDriverDevmode(s->devmode));
    EXPECT_STREQ(s->devmode->priv.pdPrinterName, printer.c_str());
    // The configuration was built and stored, as the model gives it.
    auto stored = StoredConfig(printer);
    ASSERT_TRUE(stored) << m.model;
    EXPECT_EQ(stored->words[0], 1u);
    // The stored record is the configuration with a version word in front, which is why the
    // comparison starts at words + 1.
    EXPECT_EQ(memcmp(stored->words + 1, &s->printerConfig, sizeof s->printerConfig), 0);
    // Building again from the finished state must give the same words, so the result depends only
    // on what the state holds and not on the moment during creation when it was first built.
    PrinterConfigWords rebuilt;
    BuildDefaultPrinterConfig(s, &rebuilt);
    EXPECT_EQ(memcmp(&rebuilt, &s->printerConfig, sizeof rebuilt), 0);
    EXPECT_STREQ(s->driverNameA, m.model);
    DestroySheetState(s);
  }
  // The XL 4500's lists, entry by entry: tray names through the dialog library.
  SheetState* s = Create("Office Zembrik XL 4500", "Zembrik XL 4500");
  ASSERT_NE(s, nullptr);
  // The sixth source has bit 0x80, not 0x20: an entry's place in the list does not give its bit,
  // so the bit must be read from the list.
  EXPECT_EQ(List(s->sourceBits, s->sourceCount), (std::vector<WORD>{0x1, 0x2, 0x4, 0x8, 0x10, 0x80}));
  EXPECT_EQ(List(s->optSourceBits, s->optSourceCount), (std::vector<WORD>{0x1, 0x2, 0x4, 0x8, 0x10}));
  EXPECT_EQ(List(s->optSourceNameIds, s->optSourceCount), (std::vector<WORD>{6091, 6092, 6099, 6100, 6095}));
  EXPECT_EQ(List(s->optOutputNameIds, s->optOutputCount), (std::vector<WORD>{6212, 6212}));
  EXPECT_EQ(List(s->optOutputCodes, s->optOutputCount), (std::vector<WORD>{20, 21}));
  DestroySheetState(s);
}

TEST_F(SheetStateTest, TheCallersRecordIsMergedAndTheInstalledConfigurationLaidOverIt) {
  SheetState* plain = Create("Office", "Zembrik XL 4500");
  ASSERT_NE(plain, nullptr);
  // Copied by value, because the record belongs to the state and is gone once that is destroyed.
  DriverDevmode input = *plain->devmode;
  DestroySheetState(plain);
  input.pub.dmCopies = 3;
  input.pub.dmOrientation = DMORIENT_LANDSCAPE;
  input.priv.pdMemoryMB = 99;      // the installed memory is the printer's, not the job's
  input.priv.pdSourceMask = 0x1234;
  SheetState* s = Create("Office", "Zembrik XL 4500", &input.pub);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->devmode->pub.dmCopies, 3);
  EXPECT_EQ(s->devmode->pub.dmOrientation, DMORIENT_LANDSCAPE);
  // The job's fields, 3 copies and landscape, survive, while the installed ones are replaced: 99
  // MB becomes 16 and mask 0x1234 becomes 0x93. This holds only if the installed configuration is
  // laid over the record after the merge.
  EXPECT_EQ(s->devmode->priv.pdMemoryMB, 16);
  EXPECT_EQ(s->devmode->priv.pdSourceMask, 0x93);
  DestroySheetState(s);

  // A record the merge cannot read leaves the printer's own.
  DEVMODEW tiny{};
  // Eight bytes end long before dmCopies, so nothing useful can be read. The structure itself
  // holds 0 copies, and the 1 expected below can come only from the printer's record.
  tiny.dmSize = 8;
  s = Create("Office", "Zembrik XL 4500", &tiny);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->devmode->pub.dmCopies, 1);
  DestroySheetState(s);
}

TEST_F(SheetStateTest, AMergeThatFailsKeepsThePrintersOwnRecord) {
  SheetState* plain = Create("Office", "Zembrik XL 4500");
  ASSERT_NE(plain, nullptr);
  const DriverDevmode own = *plain->devmode;
  DestroySheetState(plain);
  DriverDevmode input = own;
  input.pub.dmCopies = 3;
  input.pub.dmOrientation = DMORIENT_LANDSCAPE;
  // The printer's settings are read once for its own record and once for the merge: the
  // merge's read is followed by a failed allocation, so the merge fails and nothing else.
  int reads = 0;
  standin::spooler::SetDataReadHook([&](const std::string& name) -> DWORD {
    // The name is compared first, so reads counts this value alone. On the second read, 0 makes
    // the very next allocation fail.
    if (name == printer_data::kCurrentDevmode && ++reads == 2) standin::memory::FailAllocationAfter(0);
    return 0;
  });
  SheetState* s = Create("Office", "Zembrik XL 4500", &input.pub);
  standin::spooler::SetDataReadHook(nullptr);
  // Guards the premise of the test: with another number of reads, the failure would not be armed
  // or would strike outside the merge.
  EXPECT_EQ(reads, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->devmode->pub.dmCopies, own.pub.dmCopies);
  EXPECT_EQ(s->devmode->pub.dmOrientation, own.pub.dmOrientation);
  // The whole record is compared, so a merge that stopped halfway and left some other field
  // changed is noticed too.
  EXPECT_EQ(memcmp(s->devmode, &own, sizeof own), 0);
  DestroySheetState(s);
}

TEST_F(SheetStateTest, AConnectionsRecordNamesTheQueueAlone) {
  AddUiPrinter("Queue", "Zembrik XL 4500");
  // The entry is made as a local printer, then taken, renamed and added again with a server.
  // Create finds it under the full name and so does not add a printer of its own.
  auto printer = standin::spooler::FindPrinter("Queue");
  standin::spooler::DeletePrinter("Queue");
  printer->name = "\\\\SERVER\\Queue";
  printer->server = "\\\\SERVER";
  ASSERT_TRUE(standin::spooler::AddPrinter(*printer));
  SheetState* s = Create("\\\\SERVER\\Queue", "Zembrik XL 4500");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->printerNameA, "\\\\SERVER\\Queue");
  // Only the part after the server is kept in the settings record, "Queue" from "\\SERVER\Queue",
  // while the state's own name stays complete.
  EXPECT_STREQ(s->devmode->priv.pdPrinterName, "Queue");
  DestroySheetState(s);
}

TEST_F(SheetStateTest, AStoredConfigurationIsTakenOnlyWholeAndOfItsVersion) {
  struct Case {
    const char* what;
    std::vector<BYTE> stored;  // empty: no value
    bool taken;
  };
  PrinterConfigRecord mine{};
  mine.words[0] = 1;
  mine.words[1] = 0x12345;
  mine.words[7] = 7;
  // Gives the first n bytes of a record, so that the same record serves as a whole value and, with
  // n = 20, as a truncated one.
  auto bytes = [](const PrinterConfigRecord& r, size_t n) {
    return std::vector<BYTE>(reinterpret_cast<const BYTE*>(&r), reinterpret_cast<const BYTE*>(&r) + n);
  };
  PrinterConfigRecord version2 = mine;
  version2.words[0] = 2;
  std::vector<BYTE> longer = bytes(mine, sizeof mine);
  longer.push_back(0);
  const Case cases[] = {
      {"version 1", bytes(mine, sizeof mine), true},
      {"version 2", bytes(version2, sizeof version2), false},
      {"short", bytes(mine, 20), false},
      {"longer", longer, false},
      {"missing", {}, false},
  };
  for (const Case& c : cases) {
    // The first case has bytes, so its turn adds the printer, and the last can then delete the
    // value of a printer that exists. Each case overwrites or deletes what the one before it left
    // stored.
    if (c.stored.empty())
      standin::spooler::DeleteData("Office", printer_data::kPrinterConfig);
    else if (!standin::spooler::FindPrinter("Office"))
      AddUiPrinter("Office", "Zembrik XL 4500");
    if (!c.stored.empty())
      standin::spooler::SetData("Office", printer_data::kPrinterConfig, REG_BINARY, c.stored.data(), c.stored.size());
    SheetState* s = Create("Office", "Zembrik XL 4500");
    ASSERT_NE(s, nullptr) << c.what;
    // Asked for in every case. Since StoredConfig rejects a wrong size, this also shows that the
    // short and the longer value were replaced in the store, not merely ignored.
    auto after = StoredConfig("Office");
    ASSERT_TRUE(after) << c.what;
    if (c.taken) {
      EXPECT_EQ(memcmp(&s->printerConfig, mine.words + 1, sizeof s->printerConfig), 0) << c.what;
    } else {
      PrinterConfigWords defaults;
      BuildDefaultPrinterConfig(s, &defaults);
      EXPECT_EQ(memcmp(&s->printerConfig, &defaults, sizeof defaults), 0) << c.what;
      EXPECT_EQ(after->words[0], 1u) << c.what;
      EXPECT_EQ(memcmp(after->words + 1, &defaults, sizeof defaults), 0) << c.what;
    }
    DestroySheetState(s);
  }
}

TEST_F(SheetStateTest, AModelWithoutConfigurationNeitherReadsNorWritesIt) {
  // The model record travels in the settings record: a stored record of a model of class
  // 255 makes the sheet's model one without a printer configuration.
  SheetState* s = Create("Office", "Zembrik XL 4500");
  ASSERT_NE(s, nullptr);
  DriverDevmode record = *s->devmode;
  DestroySheetState(s);
  record.priv.pdModel.w[kMwFamily] = kNoPrinterConfigClass;
  standin::spooler::SetData("Office", printer_data::kCurrentDevmode, REG_BINARY, &record, sizeof record);
  // The first creation stored a configuration. It is removed so that finding none at the end
  // proves that the second creation wrote nothing.
  standin::spooler::DeleteData("Office", printer_data::kPrinterConfig);
  int configReads = 0;
  standin::spooler::SetDataReadHook([&](const std::string& name) -> DWORD {
    if (name == printer_data::kPrinterConfig) ++configReads;
    return 0;
  });
  s = Create("Office", "Zembrik XL 4500");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->deviceClass, kNoPrinterConfigClass);
  EXPECT_EQ(configReads, 0);
  EXPECT_FALSE(standin::spooler::GetData("Office", printer_data::kPrinterConfig));
  PrinterConfigWords zero{};
  EXPECT_EQ(memcmp(&s->printerConfig, &zero, sizeof zero), 0);
  DestroySheetState(s);
}

TEST_F(SheetStateTest, WithoutTheDialogLibraryOrItsTrayNamesNoStateIsMade) {
  AddUiPrinter("Office", "Zembrik XL 4500");
  // The test double of the dialog library has no GetTrayID.
  InstallDouble("ZBQRN4DU.DLL", standin::kDriverFolder, "ZBQRN4DU.DLL");
  EXPECT_EQ(Create("Office", "Zembrik XL 4500"), nullptr);
  // The first call found the library but no GetTrayID in it; with the file gone, the load itself
  // fails. Both ways out give null, and TearDown checks that neither leaves a heap or the module
  // behind.
  std::remove(standin::MapPath(std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL").c_str());
  EXPECT_EQ(Create("Office", "Zembrik XL 4500"), nullptr);
  // A printer that cannot be read.
  EXPECT_EQ(CreateSheetState(nullptr, nullptr), nullptr);
}

TEST_F(SheetStateTest, AFailedAllocationAtAnyStepLeavesNothingBehind) {
  AddUiPrinter("Office", "Zembrik CL 5500");
  // Opened once, outside the loop, so that the allocations counted by n are those of
  // CreateSheetState alone.
  HANDLE printer = OpenTestPrinter("Office");
  DriverDevmode input = zbtest::ModelDefaults(library_, "Zembrik CL 5500", "Office");
  int failures = 0;
  // Each round lets n allocations succeed and fails the next, which moves the failure one step
  // further every time. The first round that yields a state ends the loop.
  for (int64_t n = 0;; ++n) {
    standin::memory::FailAllocationAfter(n);
    SheetState* s = CreateSheetState(printer, &input.pub);
    standin::memory::FailAllocationAfter(-1);
    // A live state accounts for exactly one heap, and a failed creation for none.
    EXPECT_EQ(standin::memory::LiveHeaps(), heaps_ + (s ? 1 : 0)) << n;
    EXPECT_EQ(standin::memory::UsageOf(Kind::Global).liveBlocks, globals_) << n;
    if (s) {
      DestroySheetState(s);
      break;
    }
    ++failures;
    // Stops the test if creation never succeeds, which would otherwise loop for ever.
    ASSERT_LT(n, 1000);
  }
  // Without this the test would pass without testing anything if the first round already gave a
  // state.
  EXPECT_GT(failures, 10);
}

TEST_F(SheetStateTest, TheHelpFileIsTheDriversElseTheOneBesideTheLibrary) {
  AddUiPrinter("Office", "Zembrik XL 4500");
  HANDLE printer = OpenTestPrinter("Office");
  // GetHelpFilePath puts its result in the heap it is given, so both strings go with HeapDestroy
  // and are not freed one by one.
  HANDLE heap = HeapCreate(0, 0, 0);
  LPWSTR path = GetHelpFilePath(printer, heap);
  EXPECT_EQ(standin::WideToUtf8(standin::WideFrom(path)), std::string(standin::kDriverFolder) + "\\ZBQRN4DA.HLP");
  auto driver = standin::spooler::FindDriver("Zembrik XL 4500");
  driver->helpFile = "";
  standin::spooler::AddDriver(*driver);
  path = GetHelpFilePath(printer, heap);
  // The + 1 keeps the backslash: "C:\dir\a.dll" becomes "C:\dir\", to which the file name is added
  // directly.
  std::string folder = libraryPath_.substr(0, libraryPath_.rfind('\\') + 1);
  EXPECT_EQ(standin::WideToUtf8(standin::WideFrom(path)), folder + "ZBQRN4DA.HLP");
  HeapDestroy(heap);
}

TEST_F(SheetStateTest, FullAccessIsTestedByOpening) {
  AddUiPrinter("Office", "Zembrik XL 4500");
  EXPECT_EQ(CanOpenPrinter("Office"), 1);
  EXPECT_EQ(CanOpenPrinterW(u"Office"), 1);
  EXPECT_EQ(CanOpenPrinter("Nobody"), 0);
  EXPECT_EQ(CanOpenPrinter(nullptr), 0);
  standin::spooler::SetPlainUser("Office", true);
  EXPECT_EQ(CanOpenPrinter("Office"), 0);
  EXPECT_EQ(CanOpenPrinterW(u"Office"), 0);
  // A plain user's sheet opens, without full access; its configuration cannot be stored.
  HANDLE printer = nullptr;
  // Asks for use access only, since a request for full access is what CanOpenPrinter has just been
  // refused for this user.
  PRINTER_DEFAULTSA use{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Office"), &printer, &use));
  SheetState* s = CreateSheetState(printer, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->adminAccess, 0u);
  DestroySheetState(s);
  ClosePrinter(printer);
}

TEST_F(SheetStateTest, TheDefaultConfigurationFollowsTrayKindsAndOptions) {
  UseFixture();
  PrinterConfigWords c;
  // Filled with a pattern so that a word the routine forgets to write shows up as 0xEEEEEEEE in
  // the checks below, where the unused words must be 0.
  memset(&c, 0xEE, sizeof c);
  BuildDefaultPrinterConfig(&bare_, &c);
  // Option codes of kinds 9 to 13 (2, 3, 1, 2 of 0x0106, 3 of 7), kind 8 and kind 3 (the
  // envelope feeder), the output options of codes 0 and then 7 (which clears bit 14),
  // and the duplex unit; the kind-13 source that is not installed sets nothing.
  DWORD expected = (2u << 8) | (3u << 6) | (1u << 4) | (2u << 2) | 3u | (1u << 11) | (1u << 12) | (1u << 16) |
                   (1u << 19) | (1u << 10);
  // The sum is 0x91EDB: the five two-bit tray codes give 0x2DB in bits 0 to 9, bits 10 to 12 add
  // 0x1C00, and bits 16 and 19 add 0x90000.
  EXPECT_EQ(c.words[0], expected);
  EXPECT_EQ(ConfigPaperSource(c), 6);  // the manual feed
  EXPECT_EQ(ConfigOutputBin(c), 0);
  for (int i = 1; i < kPrinterConfigWords; ++i) EXPECT_EQ(c.words[i], i == kConfigSourceWord ? 6u : 0u) << i;
  // The bare state started zeroed, so the name shows that the routine also copies pdDriverName
  // into the state.
  EXPECT_STREQ(bare_.driverNameA, "Fixture Driver");
  for (WORD manualFirst : {35, 62}) {
    bare_.deviceClass = manualFirst;
    BuildDefaultPrinterConfig(&bare_, &c);
    EXPECT_EQ(ConfigPaperSource(c), 1) << manualFirst;
  }
  bareDevmode_.priv.pdModel.w[kMwOptionList278] = 1;  // code 0 alone
  BuildDefaultPrinterConfig(&bare_, &c);
  // The mask covers bits 14 to 20, those of the output options. Code 0 alone sets bit 14, and here
  // no code 7 follows to clear it.
  EXPECT_EQ(c.words[0] & 0x1FC000u, 1u << 14);
  bareDevmode_.priv.pdModel.w[kMwPaperSources] = 2;  // a default beyond the entries
  BuildDefaultPrinterConfig(&bare_, &c);
  EXPECT_EQ(ConfigPaperSource(c), 0);
  bareDevmode_.priv.pdModel.w[kMwSourceMask] = 98;  // no installable sources: no source bits
  BuildDefaultPrinterConfig(&bare_, &c);
  // Of bits 0 to 13 only bit 10 is left: the duplex unit comes from the feature word and does not
  // need the table of sources.
  EXPECT_EQ(c.words[0] & 0x3FFFu, 1u << 10);
}

TEST_F(SheetStateTest, ThePaperSourceCodeFollowsTheDefaultSource) {
  UseFixture();
  struct Case {
    SHORT source;
    WORD code, manualFirstCode;
  };
  // The second column is for class 10, the third for classes 35 and 62. They differ only for the
  // two manual sources, 4 and 6, which give 6 or 1. Sources without a code of their own, such as 7
  // and 0x103, give 0.
  const Case cases[] = {{1, 1, 1},     {2, 2, 2}, {3, 3, 3}, {0x101, 4, 4}, {0x102, 5, 5}, {4, 6, 1},
                        {6, 6, 1},     {5, 7, 7}, {14, 8, 8}, {7, 0, 0},    {0x103, 0, 0}};
  for (const Case& c : cases) {
    for (WORD deviceClass : {10, 35, 62}) {
      bare_.deviceClass = deviceClass;
      bareDevmode_.pub.dmDefaultSource = c.source;
      bareDevmode_.priv.pdOutputBin = 3;
      // All bits are set beforehand, so a routine that only added its bits without clearing the
      // old ones would fail. Word 0 gets 0x55 to show that it is left alone.
      bare_.printerConfig.words[kConfigSourceWord] = 0xFFFFFFFF;
      bare_.printerConfig.words[0] = 0x55;
      SyncConfigPaperSource(&bare_);
      EXPECT_EQ(ConfigPaperSource(bare_.printerConfig), deviceClass == 10 ? c.code : c.manualFirstCode)
          << c.source << " class " << deviceClass;
      EXPECT_EQ(ConfigOutputBin(bare_.printerConfig), 3);
      EXPECT_EQ(bare_.printerConfig.words[0], 0x55u);
    }
  }
}

TEST_F(SheetStateTest, ListsAndMasksAreBoundedByWhatWasRead) {
  UseFixture();
  WORD names[16] = {}, bits[16] = {}, codes[16] = {};
  EXPECT_EQ(LoadPaperSourceLists(bareDevmode_, bits, codes), 9);
  EXPECT_EQ(bits[8], 0x100);
  EXPECT_EQ(codes[8], 9);
  EXPECT_EQ(LoadOptionalSourceLists(bareDevmode_, names, bits, codes), 3);
  EXPECT_EQ((std::vector<WORD>(names, names + 3)), (std::vector<WORD>{6099, 6103, 6094}));
  EXPECT_EQ((std::vector<WORD>(codes, codes + 3)), (std::vector<WORD>{21, 22, 23}));
  bareDevmode_.priv.pdModel.w[kMwSourceMask] = 1;  // nine entries listed, five read
  // With null arrays only the count is returned. It is the number of entries actually read, so it
  // is safe as a bound for the lists where the table's own count of nine is not.
  EXPECT_EQ(LoadOptionalSourceLists(bareDevmode_, nullptr, nullptr, nullptr), 5);
  EXPECT_EQ(LoadOptionalOutputLists(bareDevmode_, names, bits, codes), 4);
  // The fourth output has no name id but still counts and keeps its code, 33, so a name of 0 does
  // not end the list.
  EXPECT_EQ((std::vector<WORD>(names, names + 4)), (std::vector<WORD>{6212, 6552, 6552, 0}));
  EXPECT_EQ((std::vector<WORD>(codes, codes + 4)), (std::vector<WORD>{30, 31, 32, 33}));
  bareDevmode_.priv.pdModel.w[kMwOptionList278] = 98;
  // A table that is not there gives -1, which callers can tell from a table with no entries; the
  // count must therefore be checked before it is used as a length.
  EXPECT_EQ(LoadOptionalOutputLists(bareDevmode_, nullptr, nullptr, nullptr), -1);
  bareDevmode_.priv.pdModel.w[kMwPaperSources] = 98;
  EXPECT_EQ(LoadPaperSourceLists(bareDevmode_, nullptr, nullptr), -1);

  // Rows 0, 6 and 9; row 12 is beyond the table and the eleventh entry beyond the bytes.
  LoadCodePageMask(&bare_);
  // The three rows give bits 0, 17 and 21, so a row's number is not its bit's position.
  EXPECT_EQ(bare_.codePageMask, 0x1u | 0x200000u | 0x20000u);
  LoadPaperLimits(&bare_);
  EXPECT_EQ(std::vector<WORD>(bare_.paperLimits, bare_.paperLimits + 4),
            (std::vector<WORD>{14040, 3600, 21240, 5400}));
  bareDevmode_.priv.pdModel.w[kMwPaperLimits] = 98;
  LoadPaperLimits(&bare_);
  // The limits of the load before are cleared to zero when the table is missing, not left
  // standing.
  EXPECT_EQ(std::vector<WORD>(bare_.paperLimits, bare_.paperLimits + 4), std::vector<WORD>(4, 0));
}

}  // namespace
