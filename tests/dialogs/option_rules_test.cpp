// The installable-option rules of the device page, called directly: a table of (class,
// configuration, sources, bins, action) against the configuration, sources and bins after
// it, and the lists the page shows for some states; the insert pre-step; the refusals; the
// driver-name table; an option whose name is missing.
#include <dialogs/device/option_rules.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace options;

// Indexed by Option, so the order has to follow the enum: MakeModel copies entry i to names[i],
// and Has and IndexOf look the text up again. The rules match names as parts, and with case
// counted none of these texts lies inside another, so adding "Tray 500" does not also mean "Lower
// tray 500".
const char* const kNames[kOptionCount] = {
    "Standard tray",   "Tray 250",      "Tray 500",        "Tray 1500",   "Lower tray 500", "Lower tray 1500",
    "Double tray 1500", "Double tray 500", "Envelope feeder", "MP feeder", "Duplex unit",    "Output expander",
    "Mailbox",         "High-capacity stacker", "Finisher", "Plug-in A", "Plug-in B"};

// The default caps 0x83 and 0x03 differ in bit 0x80 alone, and the list test relies on that bit to
// show or hide the output side. Each call builds a fresh model, so a test may clear names or set
// plug-in flags without touching another.
Model MakeModel(WORD deviceClass, WORD caps = 0x83, const char* driver = "Zembrik XL 4500") {
  Model m;
  m.deviceClass = deviceClass;
  m.driverName = driver;
  for (int i = 0; i < kOptionCount; ++i) m.names[i] = kNames[i];
  m.hasCaps = true;
  m.caps = caps;
  m.mpSourceBits = 0x0020;
  m.duplexWordAfterDefault = 1;
  return m;
}

// Entry 0 goes to position 1, so Trays({3, 1, 2}) is the standard tray with a class-1 and then a
// class-2 drawer below it. A 0 keeps its place as a gap, as in {3, 0, 3, 3}. The source bits are
// not derived here; With sets them.
State Trays(std::vector<unsigned> trays) {  // T1 first
  State s;
  for (size_t i = 0; i < trays.size(); ++i) SetTray(s, int(i + 1), trays[i]);
  return s;
}
// Lays the slots over a copy of the given state, so Slots({4}, Trays({3})) has both a finisher and
// a standard tray. In the rows below 1 is the expander, 2 a mailbox slot and 4 the finisher, while
// the high-capacity stacker is {4, 4} in class 48 and 3 in class 11.
State Slots(std::vector<unsigned> slots, State s = {}) {  // S1 first
  for (size_t i = 0; i < slots.size(); ++i) SetSlot(s, int(i + 1), slots[i]);
  return s;
}
std::string N(Option o) { return kNames[o]; }
// Compares whole names, unlike the rules under test, so a list entry that merely contains the name
// does not count.
bool Has(const std::vector<std::string>& list, Option o) {
  for (const auto& item : list)
    if (item == kNames[o]) return true;
  return false;
}

enum class Action { Add, Insert, Remove };

// One case of the action table. The expected state is written out in full, so a refusal is a row
// whose after equals its before.
struct Row {
  const char* what;
  WORD deviceClass;
  State before;
  Action action;
  Option option;  // the offered item (add, insert) or the installed one (insert target, remove)
  // Rows for Add and Remove put kOptionCount here, which is no option; the switch reads this field
  // for Insert alone.
  Option at;      // for insert: the installed item
  State after;
};

// Overwrites the three values even when the state already had them: leaving out the last argument
// resets duplex to 0. The trays, slots and flag bits in word0 and word1 stay as they were.
State With(State s, WORD sources, WORD bins, WORD duplex = 0) {
  s.sources = sources;
  s.bins = bins;
  s.duplex = duplex;
  return s;
}

// Gives the first match from the top, or -1 when the option is not installed.
int IndexOf(const Lists& lists, Option o) {
  for (size_t i = 0; i < lists.installed.size(); ++i)
    if (lists.installed[i] == kNames[o]) return int(i);
  return -1;
}

TEST(OptionRules, ActionsChangeTheConfigurationSourcesAndBins) {
  State full = With(Trays({3, 1, 1, 1, 1}), 0x0306, 0);
  // Position 1 holds 1 here, not the usual 3. The "duplex removed" row expects 3 afterwards, so
  // taking the unit out must also restore the standard tray's value.
  State duplexIn = Trays({1});
  // Bits of word0 above the trays flag the units: bit 10 the duplex unit, bit 11 the MP feeder,
  // bit 12 the envelope feeder.
  duplexIn.word0 |= 1u << 10;
  duplexIn.duplex = 1;
  State mpIn = With(Trays({3}), 0x0070, 0);
  mpIn.word0 |= 1u << 11;
  State mailboxes = With(Slots({2, 2, 2, 2, 2}), 0, 0x0010);
  // In the drawer rows the source bits follow position, not drawer class: position 2 gives 0x0004,
  // 3 gives 0x0002, 4 gives 0x0100 and 5 gives 0x0200. So {3, 1, 3} is 0x0006 and a full stack
  // 0x0306. Bin bits depend on the order of the stack: an expander above the mailbox is 0x0401,
  // below it 0x0210.
  const Row rows[] = {
      // Output side.
      {"finisher, class 16", 16, {}, Action::Add, kFinisher, kOptionCount, With(Slots({4}), 0, 0x0800)},
      {"mailbox after the finisher", 16, With(Slots({4}), 0, 0x0800), Action::Add, kMailbox, kOptionCount,
       With(Slots({4, 2, 2, 2, 2, 2}), 0, 0x0C00)},
      {"expander into the finisher, group F", 18, With(Slots({4}), 0, 0x0800), Action::Add, kExpander, kOptionCount,
       With(Slots({1, 4}), 0, 0x1001)},
      {"expander inserted at the mailbox", 16, mailboxes, Action::Insert, kExpander, kMailbox,
       With(Slots({1, 2, 2, 2, 2, 2}), 0, 0x0401)},
      {"mailbox inserted at the expander", 16, With(Slots({1}), 0, 0x0001), Action::Insert, kMailbox, kExpander,
       With(Slots({2, 2, 2, 2, 2, 1}), 0, 0x0210)},
      {"high capacity, class 48", 48, {}, Action::Add, kHighCapacity, kOptionCount, With(Slots({4, 4}), 0, 0x1000)},
      {"high capacity over an expander, class 11", 11, With(Slots({1}), 0, 0x0001), Action::Add, kHighCapacity,
       kOptionCount, With(Slots({3, 1}), 0, 0x000B)},
      {"mailbox, class 14", 14, {}, Action::Add, kMailbox, kOptionCount,
       With(Slots({2, 2, 2, 2, 2, 2, 2, 2, 2, 2}), 0, 0x0040)},
      {"mailbox removed, other class", 0, With(Slots({2, 2, 2, 2, 2, 2, 2}), 0, 0x00F9), Action::Remove, kMailbox,
       kOptionCount, With({}, 0, 0x0001)},
      {"mailbox removed back to the expander", 16, With(Slots({2, 2, 2, 2, 2, 1}), 0, 0x0210), Action::Remove,
       kMailbox, kOptionCount, With(Slots({1}), 0, 0x0001)},
      {"expander removed under a finisher, group O", 16, With(Slots({1, 4}), 0, 0x1001), Action::Remove, kExpander,
       kOptionCount, With(Slots({4}), 0, 0x0800)},
      // Input side.
      {"class-1 drawer above a class-3 drawer", 0, With(Trays({3, 3}), 0x0004, 0), Action::Add, kDrawer1,
       kOptionCount, With(Trays({3, 1, 3}), 0x0006, 0)},
      {"a drawer when all positions are full", 0, full, Action::Add, kDrawer2, kOptionCount,
       With(Trays({3, 1, 1, 1, 2}), 0x0306, 0)},
      {"class 12 pair", 12, {}, Action::Add, kDrawer1, kOptionCount, With(Trays({0, 1, 1}), 0x0006, 0)},
      {"class 14 drawer", 14, {}, Action::Add, kDrawer2, kOptionCount, With(Trays({0, 0, 2, 3, 3}), 0x0302, 0)},
      {"class 30 drawer over a class-2 drawer", 30, With(Trays({3, 2}), 0x0004, 0), Action::Add, kDrawer1,
       kOptionCount, With(Trays({3, 1, 2}), 0x0006, 0)},
      {"class 33 double drawer", 33, Trays({3}), Action::Add, kDoubleDrawer3, kOptionCount,
       With(Trays({3, 0, 3, 3}), 0x0102, 0)},
      {"class 15 duplex brings a drawer", 15, Trays({3}), Action::Add, kDuplexUnit, kOptionCount, [] {
         // The lambda is called on the spot because With cannot set flag bits. Expected are a
         // class-2 drawer at position 2 with its source bit 0x0004, duplex 3 and the unit's flag.
         State s = With(Trays({3, 2}), 0x0004, 0, 3);
         s.word0 |= 1u << 10;
         return s;
       }()},
      {"class 62 duplex brings the MP feeder", 62, Trays({3}), Action::Add, kDuplexUnit, kOptionCount, [] {
         // No drawer is added in this class; both unit flags are set instead, and the sources gain
         // 0x0030, which includes the model's mpSourceBits of 0x0020.
         State s = With(Trays({3}), 0x0030, 0, 3);
         s.word0 |= (1u << 10) | (1u << 11);
         return s;
       }()},
      {"envelope feeder, class 14, drops the MP feeder", 14, mpIn, Action::Add, kEnvelopeFeeder, kOptionCount, [] {
         // The MP feeder's flag and its whole 0x0070 must go as the envelope feeder's flag and
         // 0x0008 come in.
         State s = With(Trays({3}), 0x0008, 0);
         s.word0 |= 1u << 12;
         return s;
       }()},
      {"duplex removed", 0, duplexIn, Action::Remove, kDuplexUnit, kOptionCount, Trays({3})},
      {"drawer removed, the lower ones move up", 0, With(Trays({3, 1, 2, 3}), 0x0106, 0), Action::Remove, kDrawer1,
       kOptionCount, With(Trays({3, 2, 3}), 0x0006, 0)},
      {"MP feeder removed", 0, mpIn, Action::Remove, kMpFeeder, kOptionCount, Trays({3})},
      // Refusals.
      {"standard tray", 0, Trays({3}), Action::Remove, kStandardTray, kOptionCount, Trays({3})},
      {"duplex in class 55", 55, duplexIn, Action::Remove, kDuplexUnit, kOptionCount, duplexIn},
      {"MP feeder in class 61", 61, mpIn, Action::Remove, kMpFeeder, kOptionCount, mpIn},
  };
  for (const Row& row : rows) {
    Model m = MakeModel(row.deviceClass);
    State s = row.before;
    // Taken before the action, since InsertOption and RemoveOption get an index into this very
    // list; lists filled from a changed state would no longer fit the index.
    Lists lists = FillOptionLists(m, s);
    switch (row.action) {
      case Action::Add:
        AddOption(m, s, N(row.option));
        break;
      case Action::Insert:
        InsertOption(m, s, N(row.option), IndexOf(lists, row.at), lists);
        break;
      case Action::Remove:
        // An option that is not listed would give index -1. The assertion ends the whole test at
        // that point, so later rows are not run.
        ASSERT_GE(IndexOf(lists, row.option), 0) << row.what;
        RemoveOption(m, s, IndexOf(lists, row.option), lists);
        break;
    }
    // Compared member by member, so that a failure tells which part of the state went wrong.
    EXPECT_EQ(s.word0, row.after.word0) << row.what;
    EXPECT_EQ(s.word1, row.after.word1) << row.what;
    EXPECT_EQ(s.sources, row.after.sources) << row.what;
    EXPECT_EQ(s.bins, row.after.bins) << row.what;
    EXPECT_EQ(s.duplex, row.after.duplex) << row.what;
  }
}

TEST(OptionRules, TheListsFollowTheClassAndWhatIsInstalled) {
  // Class 16 with nothing on the output side offers all four; with the finisher the
  // expander and the mailbox remain.
  Model m = MakeModel(16);
  Lists lists = FillOptionLists(m, Trays({3}));
  for (Option o : {kExpander, kHighCapacity, kMailbox, kFinisher}) EXPECT_TRUE(Has(lists.available, o)) << o;
  lists = FillOptionLists(m, Slots({4}, Trays({3})));
  EXPECT_TRUE(Has(lists.installed, kFinisher));
  EXPECT_TRUE(Has(lists.available, kExpander));
  EXPECT_TRUE(Has(lists.available, kMailbox));
  EXPECT_FALSE(Has(lists.available, kHighCapacity));
  EXPECT_FALSE(Has(lists.available, kFinisher));

  // Without output options in setting 81 nothing of the output side is listed.
  lists = FillOptionLists(MakeModel(16, 0x03), Slots({4}));
  // The finisher still sits in slot 1 of the state, so its absence shows that the capability bits
  // decide the listing before the slots do.
  EXPECT_FALSE(Has(lists.installed, kFinisher));
  EXPECT_FALSE(Has(lists.available, kExpander));

  // Group O, by slot 1 and slot 6.
  lists = FillOptionLists(MakeModel(11), Slots({2, 2, 2, 2, 2, 1}));
  // Output entries come before the trays, and the five mailbox slots give a single entry; the
  // expander behind them is found at slot 6.
  EXPECT_EQ(lists.installed[0], N(kMailbox));
  EXPECT_EQ(lists.installed[1], N(kExpander));

  // The standard tray, then the drawers top down; class 30 puts a class-1 drawer above
  // the class-2 one.
  lists = FillOptionLists(MakeModel(30), Trays({3, 2, 1}));
  // The inputs end the list, so the last three entries are taken; there must be at least three.
  // The state has the class-2 drawer at position 2 and the class-1 at position 3, yet the list
  // turns them round.
  std::vector<std::string> inputs(lists.installed.end() - 3, lists.installed.end());
  EXPECT_EQ(inputs, (std::vector<std::string>{N(kStandardTray), N(kDrawer1), N(kDrawer2)}));
  EXPECT_FALSE(Has(lists.available, kDrawer2));  // two2

  // Class 33: the double drawers while there is room, then the class-3 drawer.
  lists = FillOptionLists(MakeModel(33), Trays({3}));
  EXPECT_TRUE(Has(lists.available, kDoubleDrawer2) && Has(lists.available, kDoubleDrawer3));
  // The double drawer fills positions 3 and 4 and leaves position 2 at 0, the same state that the
  // class 33 row above reaches by adding it.
  lists = FillOptionLists(MakeModel(33), Trays({3, 0, 3, 3}));
  EXPECT_TRUE(Has(lists.installed, kDoubleDrawer3));
  EXPECT_TRUE(Has(lists.available, kDrawer3));
  EXPECT_FALSE(Has(lists.available, kDoubleDrawer2));

  // Classes 28 and 29 offer the second class-2 name unless the driver is in the table.
  EXPECT_TRUE(Has(FillOptionLists(MakeModel(28), Trays({3})).available, kSecondDrawer2));
  // For a driver in the table the second name must vanish from both lists, even with a class-2
  // drawer installed at position 2.
  for (const char* driver : {"Zembrik K110", "Ardeno Opalux AX2100"}) {
    Model plain = MakeModel(29, 0x83, driver);
    EXPECT_FALSE(Has(FillOptionLists(plain, Trays({3})).available, kSecondDrawer2)) << driver;
    EXPECT_FALSE(Has(FillOptionLists(plain, Trays({3, 2})).installed, kSecondDrawer2)) << driver;
  }

  // Plug-in options: installed, offered while their value is set, or absent.
  Model plugs = MakeModel(0);
  plugs.hasPlugIn[0] = plugs.hasPlugIn[1] = true;
  // Only the second plug-in is offered; the first gets into the installed list through the state's
  // own flag.
  plugs.plugInOffered[1] = true;
  State s = Trays({3});
  s.plugInInstalled[0] = 1;
  lists = FillOptionLists(plugs, s);
  EXPECT_TRUE(Has(lists.installed, kPlugIn1));
  EXPECT_TRUE(Has(lists.available, kPlugIn2));
  AddOption(plugs, s, N(kPlugIn2));
  EXPECT_EQ(s.plugInInstalled[1], 1);
}

// The new drawer takes position k + 1 and those from there down move one lower. For k = 3, {3, 1,
// 2, 1} has its last drawer moved from position 4 to 5, giving {3, 1, 2, 2, 1}, and the sources
// gain 0x0200 to become 0x0306.
TEST(OptionRules, TheInsertPreStepFreesThePositionOfTheSelectedDrawer) {
  Model m = MakeModel(0);
  struct Case {
    int k;
    std::vector<unsigned> before;
    WORD sourcesBefore;
    std::vector<unsigned> after;
    WORD sources;
  };
  // A class-2 drawer inserted at the k-th drawer below the standard tray.
  for (const Case& c : {Case{1, {3, 1, 2}, 0x0006, {3, 2, 1, 2}, 0x0106}, Case{2, {3, 1, 2}, 0x0006, {3, 1, 2, 2}, 0x0106},
                        Case{3, {3, 1, 2, 1}, 0x0106, {3, 1, 2, 2, 1}, 0x0306}}) {
    State s = With(Trays(c.before), c.sourcesBefore, 0);
    Lists lists = FillOptionLists(m, s);
    int standard = IndexOf(lists, kStandardTray);
    // Counted from the standard tray instead of looked up by name, because two drawers of one
    // class share a name and IndexOf would stop at the upper one.
    InsertOption(m, s, N(kDrawer2), standard + c.k, lists);
    EXPECT_EQ(s.word0, Trays(c.after).word0) << c.k;
    EXPECT_EQ(s.sources, c.sources) << c.k;
  }
}

TEST(OptionRules, AnOptionWithoutANameOrAnEmptyItemMatchesNothing) {
  Model m = MakeModel(0);
  m.names[kExpander].clear();  // its string is missing from the language library
  State s = Trays({3});
  // An empty text is part of every string, so a plain search would find the first option; the
  // rules have to turn it away, and likewise an option whose own name is empty.
  AddOption(m, s, "");
  AddOption(m, s, "Output expander");
  EXPECT_EQ(s, Trays({3}));
  // Names are matched as parts: an item text inside an option's name finds it.
  AddOption(m, s, "Tray 250");
  EXPECT_EQ(Tray(s, 2), 1u);
}

TEST(OptionRules, TheInsertButtonNeedsTwoSelectionsOfDrawersOrOutputStacks) {
  std::string drawer = N(kDrawer1), other = N(kDrawer2), expander = N(kExpander), mailbox = N(kMailbox);
  EXPECT_TRUE(InsertEnabled(MakeModel(0), &other, &drawer));
  EXPECT_FALSE(InsertEnabled(MakeModel(0), &other, nullptr));
  // Two drawers are not enough in class 30, whose list puts drawers in order of class, as the list
  // test shows.
  EXPECT_FALSE(InsertEnabled(MakeModel(30), &other, &drawer));
  EXPECT_TRUE(InsertEnabled(MakeModel(11), &expander, &mailbox));
  EXPECT_FALSE(InsertEnabled(MakeModel(0), &expander, &mailbox));  // not group O
  std::string envelope = N(kEnvelopeFeeder);
  EXPECT_FALSE(InsertEnabled(MakeModel(0), &envelope, &drawer));
}

// An id alone does not identify an option: 6716 names kDrawer3 in class 33 and kSecondDrawer3 in
// class 34, while the mailbox has three ids over the classes tried.
TEST(OptionRules, NamesHaveTheirClassesOwnIds) {
  EXPECT_EQ(NameId(kDrawer1, 12), 6585);
  EXPECT_EQ(NameId(kDrawer1, 52), 6751);
  EXPECT_EQ(NameId(kDrawer2, 2), 6385);
  EXPECT_EQ(NameId(kDrawer3, 33), 6716);
  EXPECT_EQ(NameId(kSecondDrawer3, 34), 6716);
  EXPECT_EQ(NameId(kMailbox, 14), 6551);
  EXPECT_EQ(NameId(kMailbox, 25), 6584);
  EXPECT_EQ(NameId(kMailbox, 0), 6391);
  EXPECT_EQ(NameId(kHighCapacity, 48), 6552);
  EXPECT_EQ(NameId(kStandardTray, 0), 6392);
}

TEST(OptionRules, PlainModeInstallsByBitsAndMatchesNamesAsParts) {
  PlainModel m;
  // Each name is paired with the bit it stands for. The first name is contained in the second on
  // purpose, for the matching checks below.
  m.sources = {{"Tray 2", 0x0004}, {"Tray 2 and 3", 0x0002}, {"Envelope feeder", 0x0008}};
  m.outputs = {{"Mailbox", 0x0010}};
  m.duplexName = "Duplex unit";
  m.plugInNames[0] = "Plug-in A";
  m.hasCaps = true;
  m.caps = 0x02;
  m.hasPlugIn[0] = true;
  m.plugInOffered[0] = true;
  State s;
  s.sources = 0x0008;
  Lists lists = FillPlainLists(m, s);
  EXPECT_EQ(lists.installed, (std::vector<std::string>{"Envelope feeder"}));
  EXPECT_EQ(lists.available,
            (std::vector<std::string>{"Tray 2", "Tray 2 and 3", "Mailbox", "Duplex unit", "Plug-in A"}));

  // Names that contain one another: the longer name's text installs both sources, and
  // removing the shorter takes both away.
  AddPlainOption(m, s, "Tray 2 and 3");
  // The text contains both names, so 0x0004 and 0x0002 join the 0x0008 already there. On removal
  // the match runs the other way too: "Tray 2" lies inside the longer name, so both bits go and
  // 0x0008 is left.
  EXPECT_EQ(s.sources, 0x000E);
  RemovePlainOption(m, s, "Tray 2");
  EXPECT_EQ(s.sources, 0x0008);
  AddPlainOption(m, s, "Mail");  // an output option whose name contains the text
  EXPECT_EQ(s.bins, 0x0010);
  AddPlainOption(m, s, "Duplex unit");
  // Plain mode records the added unit as 2, where the class 15 and 62 rows expect 3.
  EXPECT_EQ(s.duplex, 2);
  AddPlainOption(m, s, "Plug-in A");
  EXPECT_EQ(s.plugInInstalled[0], 1);
  lists = FillPlainLists(m, s);
  EXPECT_EQ(lists.installed, (std::vector<std::string>{"Envelope feeder", "Mailbox", "Duplex unit", "Plug-in A"}));
  RemovePlainOption(m, s, "Duplex unit");
  EXPECT_EQ(s.duplex, 0);
  // An empty text changes nothing.
  State before = s;
  AddPlainOption(m, s, "");
  RemovePlainOption(m, s, "");
  EXPECT_EQ(s, before);
  // Without a duplex value in setting 81 the unit is not listed.
  m.caps = 0;
  // The unit was removed above, so it is not missing here for being installed. Has can be used
  // because duplexName has the same text as the entry in kNames.
  EXPECT_FALSE(Has(FillPlainLists(m, s).available, kDuplexUnit));
}

}  // namespace
