// Shortcuts: the link files written through the shell's link object, read back by the
// tests' own link reader; refused properties, failed saves and the shell's notification.
#include <standin/shell.h>
#include <standin/system.h>
#include <win/com.h>
#include <win/files.h>
#include <win/shell.h>

#include <filesystem>

#include "install/lib/shell/shortcut.h"
#include "install/install_test.h"
#include "support/link_reader.h"

namespace {

// CreateLink needs COM on the calling thread, so the fixture starts it for each test and ends it
// again.
class ShortcutTest : public zbtest::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  // The count is taken after COM has ended and before the base class clears up. A link object that
  // CreateLink had not released would show here, in whichever test left it.
  void TearDown() override {
    CoUninitialize();
    EXPECT_EQ(standin::shell::LiveObjects(), 0);
    InstallTest::TearDown();
  }
  // Sets only the place, the item name and the target; arguments, description and icon are left to
  // the caller. The item is given without an extension, since CreateLink adds ".LNK" itself.
  static Shortcut Make(const std::string& folder, const std::string& item, const std::string& target) {
    Shortcut shortcut;
    PathObject where;
    where.SetDirectory(folder);
    shortcut.SetLocation(where, item);
    shortcut.target.SetFullPath(target);
    return shortcut;
  }
  static inline const std::string kPrograms = "C:\\Documents and Settings\\User\\Start Menu\\Programs";
};

// No row sets a working directory on the shortcut: CreateLink derives it from the target's folder.
// For C:\setup.exe the path object holds just "C:", yet the link must say "C:\", because a bare
// drive means the current folder of that drive.
TEST_F(ShortcutTest, LinksHoldTheirRecords) {
  struct Case {
    const char* name;
    std::string target, arguments, description, icon;
    int iconIndex;
    std::string workingDirectory;
  } cases[] = {
      {"Root", "C:\\setup.exe", "", "", "", 0, "C:\\"},
      {"Path only", "C:\\Program Files\\Zembrik\\monitor.exe", "", "", "", 0, "C:\\Program Files\\Zembrik"},
      {"Everything", "C:\\Program Files\\Zembrik\\monitor.exe", "/s \"x y\"", "Printer status",
       "C:\\WINDOWS\\system32\\shell.dll", 7, "C:\\Program Files\\Zembrik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shortcut shortcut = Make(kPrograms, c.name, c.target);
    shortcut.arguments = c.arguments;
    shortcut.description = c.description;
    // SetFullPath refuses empty text, so rows without an icon leave the path object as it was
    // constructed.
    if (!c.icon.empty()) shortcut.iconPath.SetFullPath(c.icon);
    shortcut.iconIndex = c.iconIndex;
    ASSERT_TRUE(shortcut.CreateLink());
    std::string error;
    auto link = zbtest::ReadLink(ReadMachineFile(kPrograms + "\\" + c.name + ".LNK"), &error);
    ASSERT_TRUE(link) << error;
    EXPECT_EQ(link->targetPath, c.target);
    EXPECT_EQ(link->workingDirectory, c.workingDirectory);
    // A record that the link file does not contain is read as an empty string, so this accepts
    // both a missing and an empty one.
    EXPECT_EQ(link->arguments.value_or(""), c.arguments);
    EXPECT_EQ(link->description.value_or(""), c.description);
    EXPECT_EQ(link->iconLocation.value_or(""), c.icon);
    EXPECT_EQ(link->iconIndex, c.iconIndex);
  }
  EXPECT_EQ(LogText(), "");
  auto notes = standin::shell::Notifications();
  // One notification for each of the three links. It names the folder that changed, not the link
  // file.
  ASSERT_EQ(notes.size(), 3u);
  for (const auto& note : notes) {
    EXPECT_EQ(note.event, SHCNE_UPDATEDIR);
    EXPECT_EQ(note.flags, UINT(SHCNF_PATHA));
    EXPECT_EQ(note.item1, kPrograms);
  }
}

TEST_F(ShortcutTest, AMissingFolderIsCreated) {
  // The group lies two levels below Programs, and CreateLink has to provide the folder before it
  // can save.
  std::string group = kPrograms + "\\Zembrik Printers\\Tools";
  Shortcut shortcut = Make(group, "Monitor", "C:\\Program Files\\Zembrik\\monitor.exe");
  ASSERT_TRUE(shortcut.CreateLink());
  EXPECT_TRUE(zbtest::ReadLink(ReadMachineFile(group + "\\Monitor.LNK")));
  // A folder that cannot be had (a file of its name) and an empty one make no link.
  WriteMachineFile("C:\\WINDOWS\\TEMP\\plain", "a file");
  EXPECT_FALSE(Make("C:\\WINDOWS\\TEMP\\plain", "x", "C:\\x.exe").CreateLink());
  EXPECT_FALSE(Make("", "x", "C:\\x.exe").CreateLink());
  // The single notification belongs to the link that was made; the two refused attempts sent none.
  EXPECT_EQ(standin::shell::Notifications().size(), 1u);
}

TEST_F(ShortcutTest, ARefusedPropertyIsLoggedAndNothingIsSaved) {
  // An existing link of the same name shows whether a failed call overwrites anything.
  WriteMachineFile(kPrograms + "\\Monitor.LNK", "the old link");
  Shortcut shortcut = Make(kPrograms, "Monitor", "C:\\Program Files\\Zembrik\\monitor.exe");
  // The object cuts the name to 255 characters, but with "C:\" and ".ico" the path still has 262,
  // which is over MAX_PATH. The assertion below guards this, as a shorter path would be accepted
  // and the test would prove nothing.
  shortcut.iconPath.SetFullPath("C:\\" + std::string(MAX_PATH, 'i') + ".ico");
  std::string icon = shortcut.iconPath.GetFullPath();  // the path object keeps 255 characters of a name
  ASSERT_GE(icon.size(), size_t(MAX_PATH));
  shortcut.iconIndex = -3;
  EXPECT_FALSE(shortcut.CreateLink());
  EXPECT_EQ(LogText(),
            "Shortcut::CraeteLink: failed to set icon path: " + icon + "\r\n"
            "\twith icon number: -3\r\n");
  EXPECT_EQ(ReadMachineFile(kPrograms + "\\Monitor.LNK"), "the old link");

  // Every property is tried, also after one was refused.
  ClearLog();
  // The long part is a folder this time. The path object may shorten it, so the expected log text
  // is taken from the object and not from the text passed in.
  Shortcut refused = Make(kPrograms, "Other", "C:\\" + std::string(MAX_PATH, 'p') + "\\x.exe");
  std::string longPath = refused.target.GetFullPath();
  ASSERT_GE(longPath.size(), size_t(MAX_PATH));
  // Exactly INFOTIPSIZE characters are already too many.
  refused.arguments = std::string(INFOTIPSIZE, 'a');
  refused.description = "kept";
  EXPECT_FALSE(refused.CreateLink());
  // Two refusals in one call give two lines, the path before the arguments. The description was
  // accepted and leaves no trace.
  EXPECT_EQ(LogText(),
            "Shortcut::CreateLink: failed to set shortcut path: " + longPath + "\r\n"
            "Shortcut::CreateLink: failed to set shortcut arguments: " + std::string(INFOTIPSIZE, 'a') + "\r\n");
  EXPECT_FALSE(MachineFileExists(kPrograms + "\\Other.LNK"));
  EXPECT_TRUE(standin::shell::Notifications().empty());
}

TEST_F(ShortcutTest, AFailedSaveAnswersFalseWithoutNotification) {
  WriteMachineFile(kPrograms + "\\Monitor.LNK", "the old link");
  // The read-only attribute lets every property succeed and makes only the final save fail, a
  // different way out of CreateLink from the one in the test before.
  ASSERT_TRUE(SetFileAttributesA((kPrograms + "\\Monitor.LNK").c_str(), FILE_ATTRIBUTE_READONLY));
  Shortcut shortcut = Make(kPrograms, "Monitor", "C:\\Program Files\\Zembrik\\monitor.exe");
  EXPECT_FALSE(shortcut.CreateLink());
  EXPECT_EQ(LogText(), "Shortcut::CreateLink: failed to save shortcut: " + kPrograms + "\\Monitor.LNK\r\n");
  EXPECT_EQ(ReadMachineFile(kPrograms + "\\Monitor.LNK"), "the old link");
  EXPECT_TRUE(standin::shell::Notifications().empty());
}

TEST_F(ShortcutTest, WithoutComOnTheThreadNoLinkIsMade) {
  // Takes back the CoInitialize of SetUp, so that the link object cannot be created.
  CoUninitialize();
  EXPECT_FALSE(Make(kPrograms, "Monitor", "C:\\x.exe").CreateLink());
  EXPECT_FALSE(MachineFileExists(kPrograms + "\\Monitor.LNK"));
  // This failure is silent; a caller learns of it only from the answer.
  EXPECT_EQ(LogText(), "");
  // Balances the call above, because TearDown will call CoUninitialize once more.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
}

}  // namespace
