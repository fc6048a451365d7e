// The uninstall log: section naming with and without a qualifier, shared components and
// their lists, the component tree (also when its sections name each other in a cycle),
// older logs from a file and from the registry with the clean-up, and the registry's
// enumeration and tree deletion it relies on.
#include "install/lib/uninstall/uninstall_log.h"

#include <standin/registry_store.h>

#include <algorithm>
#include <vector>

#include "install/lib/registry.h"
#include "install/lib/uninstall/old_unst_log.h"
#include "install/install_test.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Values(UninstallLog& log, const char* section) {
  Pairs pairs;
  IniSection* found = log.FindSection(section);
  if (!found) return pairs;
  CStdStr name, value;
  for (found->ResetEnumeration(); found->GetCurrentValue(name, value); found->NextValue())
    pairs.emplace_back(name, value);
  return pairs;
}

Pairs Sorted(Pairs pairs) {
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<std::string> SectionNames(const IniFile& log) {
  std::vector<std::string> names;
  for (const auto& section : log.Sections()) names.push_back(section->GetName());
  return names;
}

std::vector<std::string> Items(const CStdStringList& list) { return {list.begin(), list.end()}; }

class UninstallLogTest : public zbtest::InstallTest {
 protected:
  static std::string SystemFile(const char* name) { return std::string("C:\\WINDOWS\\system32\\") + name; }
};

TEST_F(UninstallLogTest, ComponentsWithoutQualifier) {
  UninstallLog log(UninstallLog::kLoadNothing);
  EXPECT_TRUE(log.Sections().empty());
  ASSERT_TRUE(log.AddComponent("A", "Install", false));
  EXPECT_EQ(SectionNames(log), (std::vector<std::string>{"Install"}));
  EXPECT_EQ(Values(log, "Install"), (Pairs{{"A", "1"}}));

  ASSERT_TRUE(log.AddComponent("S", "Install", true));
  EXPECT_EQ(Values(log, "S_Special"), (Pairs{{"Shared", "1"}, {"InstalledBy", ""}}));
  EXPECT_TRUE(log.IsShared("s"));
  EXPECT_TRUE(log.IsShared("install"));
  EXPECT_FALSE(log.IsShared("A"));

  EXPECT_FALSE(log.AddComponent("Tools", "tools", false));
  EXPECT_TRUE(log.AddComponent("Orphan", "", false));
  EXPECT_EQ(Values(log, "Install").size(), 2u);
  EXPECT_EQ(LogText(), "UninstallLog::AddComponent: Tools: cannot be the same as its parent\r\n");
}

TEST_F(UninstallLogTest, QualifierNamesSectionsOfComponentsThatAreNotShared) {
  UninstallLog log(UninstallLog::kLoadNothing);
  log.SetQualifier("Q");
  ASSERT_TRUE(log.AddComponent("B", "Install", false));
  EXPECT_EQ(Values(log, "Install"), (Pairs{{"B,Q", "1"}}));
  EXPECT_EQ(log.getSection(kItemFile, "B"), "B_Files,Q");
  EXPECT_EQ(log.getSection(kItemSpecial, "B"), "B_Special,Q");
  log.GetOrCreateSection("B_Special")->SetValue("Shared", "1");
  EXPECT_EQ(log.getSection(kItemFile, "B"), "B_Files");
  EXPECT_EQ(log.getSection(kItemComponent, "B"), "B");

  // The default component stands in for an empty argument.
  log.SetDefaultComponent("B");
  EXPECT_EQ(log.getSection(kItemRegistry, ""), "B_Reg");

  EXPECT_EQ(log.getSection(9, "B"), "");
  EXPECT_EQ(log.getSectionObject(12, "B", true), nullptr);
  EXPECT_EQ(LogText(),
            "UninstallLog::getSection: invalid item type 9\r\nUninstallLog::getSection: invalid item type 12\r\n");
}

TEST_F(UninstallLogTest, ListItemsByMark) {
  UninstallLog log(UninstallLog::kLoadNothing);
  IniSection* files = log.GetOrCreateSection("B_Files");
  files->SetValue("y", "2");
  files->SetValue("x", "1");
  files->SetValue("z", "1 ");
  struct Case {
    int32_t type;
    std::vector<std::string> items;
  } cases[] = {{kItemFile, {"x", "z"}}, {kItemFileOther, {"y"}}, {kItemRegistry, {}}};
  for (const Case& c : cases) {
    CStdStringList list(CStdStringList::kUnique);
    log.ListItems(c.type, "B", list);
    EXPECT_EQ(Items(list), c.items) << c.type;
  }
  // Mark 0 takes every name of the section.
  log.GetOrCreateSection("B")->SetValue("child", "whatever");
  CStdStringList children(CStdStringList::kUnique);
  log.ListItems(kItemComponent, "B", children);
  EXPECT_EQ(Items(children), (std::vector<std::string>{"child"}));
}

TEST_F(UninstallLogTest, InstalledByList) {
  UninstallLog log(UninstallLog::kLoadNothing);
  log.AddToList("S", "InstalledBy", "P1");
  log.AddToList("S", "InstalledBy", "p1");
  EXPECT_EQ(log.GetSpecialValue("S", "InstalledBy"), "P1");
  log.SetSpecialValue("S", "InstalledBy", "P1,");
  log.AddToList("S", "InstalledBy", "P2");
  EXPECT_EQ(log.GetSpecialValue("S", "InstalledBy"), "P1,P2");
  EXPECT_TRUE(log.IsInList("S", "InstalledBy", "p2"));
  EXPECT_FALSE(log.IsInList("S", "InstalledBy", "P3"));

  // Removing an item that is not there stores nothing, not even a section.
  log.RemoveFromList("S", "InstalledBy", "P3");
  EXPECT_EQ(log.GetSpecialValue("S", "InstalledBy"), "P1,P2");
  log.RemoveFromList("T", "InstalledBy", "P3");
  EXPECT_EQ(log.FindSection("T_Special"), nullptr);
  log.RemoveFromList("S", "InstalledBy", "p1");
  EXPECT_EQ(log.GetSpecialValue("S", "InstalledBy"), "P2");
}

TEST_F(UninstallLogTest, ListChildrenOfThisQualifier) {
  UninstallLog log(UninstallLog::kLoadNothing);
  log.SetQualifier("Q");
  ASSERT_TRUE(log.AddComponent("Mine", "Install", false));
  ASSERT_TRUE(log.AddComponent("SharedMine", "Install", true));
  log.SetQualifier("Other");
  ASSERT_TRUE(log.AddComponent("Theirs", "Install", false));
  ASSERT_TRUE(log.AddComponent("SharedTheirs", "Install", true));
  log.SetQualifier("Q");
  CStdStringList children(CStdStringList::kUnique);
  log.ListChildren("Install", children);
  EXPECT_EQ(Items(children), (std::vector<std::string>{"Mine", "SharedMine"}));
}

TEST_F(UninstallLogTest, RemoveComponentTakesItsSectionsOnly) {
  struct Case {
    const char* qualifier;
  } cases[] = {{""}, {"Q"}};
  for (const Case& c : cases) {
    UninstallLog log(UninstallLog::kLoadNothing);
    log.SetQualifier(c.qualifier);
    ASSERT_TRUE(log.AddComponent("Parent", "Install", false));
    ASSERT_TRUE(log.AddComponent("Drv", "Parent", false));
    ASSERT_TRUE(log.AddComponent("Keep", "Install", false));
    log.getSectionObject(kItemFile, "Drv", true)->SetValue("C:\\a.dll", "1");
    log.getSectionObject(kItemRegistry, "Drv", true)->SetValue("HKLM, \"K\", V", "1");
    log.getSectionObject(kItemFile, "Keep", true)->SetValue("C:\\b.dll", "1");

    ASSERT_TRUE(log.RemoveComponent("Drv", false)) << c.qualifier;
    EXPECT_EQ(log.getSectionObject(kItemFile, "Drv", false), nullptr) << c.qualifier;
    EXPECT_EQ(log.getSectionObject(kItemRegistry, "Drv", false), nullptr) << c.qualifier;
    EXPECT_NE(log.getSectionObject(kItemFile, "Keep", false), nullptr) << c.qualifier;
    CStdStringList children(CStdStringList::kUnique);
    log.ListChildren("Parent", children);
    EXPECT_TRUE(children.empty()) << c.qualifier;

    // Not in the tree: false, and nothing goes.
    size_t sections = log.Sections().size();
    EXPECT_FALSE(log.RemoveComponent("Keep2", false));
    EXPECT_EQ(log.Sections().size(), sections);
  }
}

TEST_F(UninstallLogTest, TreeWalksEndOnCycles) {
  UninstallLog log(UninstallLog::kLoadNothing);
  log.GetOrCreateSection("Install")->SetValue("X", "1");
  log.GetOrCreateSection("X")->SetValue("Y", "1");
  log.GetOrCreateSection("Y")->SetValue("X", "1");
  log.GetOrCreateSection("Y")->SetValue("Install", "1");
  EXPECT_FALSE(log.RemoveComponent("Z", false));
  ASSERT_TRUE(log.RemoveComponent("Y", false));
  EXPECT_EQ(Values(log, "X"), Pairs{});
  EXPECT_EQ(log.FindSection("Y"), nullptr);
}

TEST_F(UninstallLogTest, ChangeComponent) {
  UninstallLog log(UninstallLog::kLoadNothing);
  ASSERT_TRUE(log.AddComponent("Tools", "Install", false));
  ASSERT_TRUE(log.AddComponent("Tool", "Tools", false));
  ASSERT_TRUE(log.AddComponent("Other", "Install", false));

  EXPECT_FALSE(log.ChangeComponent("Tool", "Other", "Install", true));
  EXPECT_FALSE(log.ChangeComponent("Tool", "Missing", "Install", true));
  EXPECT_EQ(Values(log, "Tools"), (Pairs{{"Tool", "1"}}));
  EXPECT_EQ(LogText(), "");

  ASSERT_TRUE(log.ChangeComponent("Tool", "Tools", "Install", true));
  EXPECT_EQ(Values(log, "Install"), (Pairs{{"Other", "1"}, {"Tool", "1"}}));
  EXPECT_EQ(log.FindSection("Tools"), nullptr);
  EXPECT_EQ(LogText(), "UninstallLog::ChangeComponent: need to remove Tools\r\n- Component: Tools\r\n");
}

TEST_F(UninstallLogTest, SplitComponentName) {
  struct Case {
    const char* name;
    const char* base;
    const char* qualifier;
  } cases[] = {{"B,Q", "B", "Q"}, {"B", "B", ""}, {"B , Q", "B", "Q"}, {",Q", "", "Q"}};
  for (const Case& c : cases) {
    CStdStr base, qualifier;
    SplitComponentName(c.name, base, qualifier);
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(qualifier, c.qualifier) << c.name;
  }
}

TEST_F(UninstallLogTest, SaveAndLoadTheLogOfTheSystemFolder) {
  {
    UninstallLog log(UninstallLog::kLoadNothing);
    log.AddComponent("A", "Install", false);
    log.getSectionObject(kItemFile, "A", true)->SetValue("C:\\x.dll", "1");
    ASSERT_TRUE(log.Save());
  }
  EXPECT_EQ(ReadMachineFile(SystemFile("ZemFiles.ulf")), "[Install]\r\nA=1\r\n\r\n[A_Files]\r\nC:\\x.dll=1\r\n\r\n");
  UninstallLog loaded(0);
  EXPECT_EQ(Values(loaded, "A_Files"), (Pairs{{"C:\\x.dll", "1"}}));

  // A malformed log keeps what it can read; the bad lines are logged.
  WriteMachineFile(SystemFile("ZemFiles.ulf"), "stray\r\n[Install]\r\n=1\r\nA=1\r\n[ ]\r\n");
  UninstallLog malformed(0);
  EXPECT_EQ(Values(malformed, "Install"), (Pairs{{"A", "1"}}));
  EXPECT_NE(LogText().find("Data found that does not belong to any section"), std::string::npos);
}

TEST_F(UninstallLogTest, OlderLogsAreMergedAndCleanedUp) {
  // The log of today, an older user log and the registry era's file and key.
  WriteMachineFile(SystemFile("ZemFiles.ulf"), "[Install]\r\nNew=1\r\n[New_Files]\r\nC:\\new.dll=1\r\n");
  WriteMachineFile(SystemFile("ZemFiles.usr"),
                   "[Install]\r\nOld=1\r\nOld,Q=1\r\n[Old]\r\nInstall=1\r\n[New_Files]\r\nC:\\new.dll=2\r\n"
                   "C:\\more.dll=1\r\n");
  WriteMachineFile(SystemFile("Zemfiles.log"), "[Install]\r\nReg=1\r\n");
  const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Zembrik\\UnstLog";
  standin::registry::SetString(key + "\\Reg_Files", "  C:\\reg.dll ", "1");
  standin::registry::SetDword(key + "\\Reg_Files", "number", 1);
  standin::registry::SetString(key + "\\DriverList_Special", "Laser", "Generic");
  standin::registry::SetString(key + "\\DriverList_Special", "Color", "Zembrik");
  standin::registry::SetString(key + "\\Deep\\Deeper", "x", "1");

  UninstallLog log(UninstallLog::kLoadNothing);
  ASSERT_TRUE(log.Load(true, true));
  EXPECT_EQ(Sorted(Values(log, "Install")), (Pairs{{"New", "1"}, {"Old", "1"}, {"Old,Q", "1"}, {"Reg", "1"}}));
  // Existing values win; new ones join.
  EXPECT_EQ(Sorted(Values(log, "New_Files")), (Pairs{{"C:\\more.dll", "1"}, {"C:\\new.dll", "1"}}));
  // Older components hung as name=1 are shared, installed by the older log's qualifier.
  EXPECT_EQ(Values(log, "Old_Special"), (Pairs{{"Shared", "1"}, {"InstalledBy", "No_OEM"}}));
  EXPECT_EQ(log.FindSection("Old,Q_Special"), nullptr);
  EXPECT_EQ(Values(log, "Reg_Files"), (Pairs{{"C:\\reg.dll", "1"}}));
  EXPECT_EQ(Values(log, "DriverList_Special,OEM_HostCD"), (Pairs{{"Laser", "1"}}));
  EXPECT_EQ(Values(log, "DriverList_Special,Zembrik_HostCD"), (Pairs{{"Color", "1"}}));
  EXPECT_EQ(log.FindSection("DriverList_Special"), nullptr);

  // The clean-up saved the merged log and removed the older ones.
  EXPECT_NE(ReadMachineFile(SystemFile("ZemFiles.ulf")).find("[DriverList_Special,OEM_HostCD]"), std::string::npos);
  EXPECT_FALSE(MachineFileExists(SystemFile("ZemFiles.usr")));
  EXPECT_FALSE(MachineFileExists(SystemFile("Zemfiles.log")));
  EXPECT_FALSE(standin::registry::KeyExists(key));
  EXPECT_TRUE(standin::registry::KeyExists("HKEY_LOCAL_MACHINE\\Software\\Zembrik"));
}

TEST_F(UninstallLogTest, LoadWithoutCleanUpKeepsTheOlderLogs) {
  WriteMachineFile(SystemFile("ZemFiles.usr"), "[Install]\r\nOld=1\r\n");
  standin::registry::SetString("HKEY_LOCAL_MACHINE\\Software\\Zembrik\\UnstLog\\Reg", "a", "1");
  UninstallLog log(UninstallLog::kLoadNothing);
  ASSERT_TRUE(log.Load(true, false));
  EXPECT_EQ(Values(log, "Reg"), (Pairs{{"a", "1"}}));
  EXPECT_TRUE(MachineFileExists(SystemFile("ZemFiles.usr")));
  EXPECT_FALSE(MachineFileExists(SystemFile("ZemFiles.ulf")));
  EXPECT_TRUE(standin::registry::KeyExists("HKEY_LOCAL_MACHINE\\Software\\Zembrik\\UnstLog\\Reg"));
  // Without the registry flag the key is not read.
  UninstallLog fileOnly(0);
  EXPECT_EQ(fileOnly.FindSection("Reg"), nullptr);
  EXPECT_NE(fileOnly.FindSection("Old_Special"), nullptr);
}

TEST_F(UninstallLogTest, OlderLogWithACycleIsMarkedOnce) {
  WriteMachineFile(SystemFile("ZemFiles.usr"), "[Install]\r\nA=1\r\n[A]\r\nB=1\r\n[B]\r\nA=1\r\nInstall=1\r\n");
  OldUnstLog older(UninstallLogPath(OldUnstLog::kUserFileName), "P");
  EXPECT_EQ(older.FindSection("A_Special")->Count(), 2u);
  EXPECT_NE(older.FindSection("B_Special"), nullptr);
  EXPECT_EQ(older.FindSection("Install_Special"), nullptr);
}

TEST_F(UninstallLogTest, RegistryEnumerationAndTreeDelete) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tree";
  standin::registry::SetString(key + "\\A\\A1", "s", "text");
  standin::registry::SetDword(key + "\\A", "n", 7);
  standin::registry::CreateKey(key + "\\B");
  Registry registry;
  std::vector<CStdStr> names;
  ASSERT_TRUE(registry.EnumKeys("HKLM", "SOFTWARE\\Tree", names));
  EXPECT_EQ(names.size(), 2u);
  std::vector<Registry::RawValue> values;
  ASSERT_TRUE(registry.EnumValues("HKLM", "SOFTWARE\\Tree\\A\\A1", values));
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, "s");
  EXPECT_EQ(values[0].type, DWORD(REG_SZ));
  EXPECT_EQ(std::string(values[0].data.begin(), values[0].data.end()), std::string("text", 5));

  LONG error = 0;
  EXPECT_FALSE(registry.EnumValues("HKLM", "SOFTWARE\\Missing", values, &error));
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(registry.DeleteKeyTree("HKLM", "SOFTWARE\\Tree"));
  EXPECT_FALSE(standin::registry::KeyExists(key));
  EXPECT_TRUE(registry.DeleteKeyTree("HKLM", "SOFTWARE\\Tree"));
  EXPECT_FALSE(registry.DeleteKeyTree("HKLM", ""));
  EXPECT_EQ(LogText(), "");
}

}  // namespace
