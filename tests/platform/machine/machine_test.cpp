// The simulated machine: path mapping, the registry and spooler stores and a root whose
// database cannot be opened, the stand-in's settings record, pool accounting.
#include <gtest/gtest.h>
#include <standin/database.h>
#include <standin/registry_store.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler.h>
#include <win/spooler_types.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/machine.h"

namespace zbtest {
namespace {

namespace fs = std::filesystem;

// Exercises the simulated machine's parts one by one: path mapping, the registry and spooler
// stores, the settings record and the pool counters. The path and store tests work on the root
// held in root_, and often write under one spelling and read under another to show that case is
// ignored. Results are read back through the stores' own calls, so each check covers both the
// writing and the reading side. The test that moves the process to an unusable root must switch
// back to root_ before the stores work again.
class PathTest : public MachineTest {};

TEST_F(PathTest, MapsWindowsPathsIntoTheRoot) {
  // The folder is made on disk in mixed case so that the mapping has a real spelling to find.
  fs::create_directories(root_ + "/c/Program Files/Zembrik");
  // Parts that exist take their spelling from the disk, while New.txt, which doesn't exist, keeps
  // the one given. In the fourth row ".." removes WINDOWS and "." disappears. A path without a
  // drive starts in the system folder, or at the top of drive C if it begins with a backslash.
  struct Case {
    const char* windows;
    std::string host;
  } cases[] = {
      {"C:\\PROGRAM FILES\\zembrik\\New.txt", root_ + "/c/Program Files/Zembrik/New.txt"},
      {"c:/program files/Zembrik", root_ + "/c/Program Files/Zembrik"},
      {"D:\\data\\x.bin", root_ + "/d/data/x.bin"},
      {"C:\\WINDOWS\\..\\Program Files\\.\\zembrik", root_ + "/c/Program Files/Zembrik"},
      {"system32\\spool", standin::MapPath(std::string_view(standin::kSystemFolder)) + "/spool"},
      {"\\TEMP", root_ + "/c/TEMP"},
  };
  for (const Case& c : cases) EXPECT_EQ(standin::MapPath(std::string_view(c.windows)), c.host) << c.windows;
  // Nothing climbs out of the root, and network names have no host form.
  EXPECT_EQ(standin::MapPath(std::string_view("C:\\..\\..\\etc\\passwd")), "");
  EXPECT_EQ(standin::MapPath(std::string_view("\\\\server\\share\\file")), "");
  // The way back gives the drive a capital letter and turns the slashes round.
  EXPECT_EQ(standin::ToWindowsPath(root_ + "/c/Program Files/Zembrik"), "C:\\Program Files\\Zembrik");
  EXPECT_EQ(standin::ToWindowsPath("/etc/passwd"), "");
}

class StoreTest : public MachineTest {};

TEST_F(StoreTest, RegistryKeysAndValues) {
  namespace reg = standin::registry;
  // Tells a new key from one that was already there; CreateKey succeeds in both cases.
  bool created = false;
  ASSERT_TRUE(reg::CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\DrvCfg\\One", &created));
  EXPECT_TRUE(created);
  EXPECT_TRUE(reg::KeyExists("hkey_local_machine\\software\\ZEMBRIK"));  // parents made, case ignored
  ASSERT_TRUE(reg::CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\DrvCfg\\One", &created));
  EXPECT_FALSE(created);
  // Only direct children are listed, so One, a level further down, doesn't appear.
  EXPECT_EQ(reg::SubKeys("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik"), std::vector<std::string>{"DrvCfg"});
  ASSERT_TRUE(reg::SetDword("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Running", 7));
  auto value = reg::GetValue("HKEY_LOCAL_MACHINE\\Software\\Zembrik", "running");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, DWORD(REG_DWORD));
  EXPECT_EQ(value->data.size(), 4u);
  // A null pointer with length 0 stores a value that exists but holds no bytes, which the next two
  // checks tell apart from a missing value.
  ASSERT_TRUE(reg::SetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Empty", REG_BINARY, nullptr, 0));
  ASSERT_TRUE(reg::GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Empty"));
  EXPECT_TRUE(reg::GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Empty")->data.empty());
  // Keys have to be deleted from the leaf upwards: DrvCfg is refused while One exists, and One
  // itself can go.
  EXPECT_FALSE(reg::DeleteKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\DrvCfg"));  // has a sub-key
  EXPECT_TRUE(reg::DeleteKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\DrvCfg\\One"));
  EXPECT_TRUE(reg::DeleteValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Running"));
  EXPECT_FALSE(reg::GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Running"));
  // A key name with LIKE wildcards is matched literally.
  ASSERT_TRUE(reg::CreateKey("HKEY_CURRENT_USER\\a_b\\c%d"));
  // As a LIKE pattern, "a_b" would match "axb" too, since an underscore stands for any one
  // character, and "other" would then show up in the list below.
  ASSERT_TRUE(reg::CreateKey("HKEY_CURRENT_USER\\axb\\other"));
  EXPECT_EQ(reg::SubKeys("HKEY_CURRENT_USER\\a_b"), std::vector<std::string>{"c%d"});
}

TEST_F(StoreTest, PrinterDataAndJobs) {
  namespace sp = standin::spooler;
  sp::Printer printer;
  printer.name = "Office";
  printer.driver = "Zembrik Laser";
  printer.port = "LPT1:";
  ASSERT_TRUE(sp::AddPrinter(printer));
  EXPECT_TRUE(sp::FindPrinter("OFFICE"));
  ASSERT_TRUE(sp::SetData("Office", "Watermark", REG_BINARY, nullptr, 0));
  auto value = sp::GetData("office", "WATERMARK");
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->data.empty());
  // Data needs an existing printer; setting it doesn't create one.
  EXPECT_FALSE(sp::SetData("Nobody", "Watermark", REG_BINARY, nullptr, 0));

  auto job = sp::StartJob("Office", "doc", "RAW");
  ASSERT_TRUE(job);
  // The pieces are joined in the order they are appended, so "abc" and "de" read back as "abcde".
  ASSERT_TRUE(sp::AppendJob(job->id, "abc", 3));
  ASSERT_TRUE(sp::AppendJob(job->id, "de", 2));
  ASSERT_TRUE(sp::EndJob(job->id));
  EXPECT_FALSE(sp::AppendJob(job->id, "f", 1));  // a complete job takes nothing more
  auto data = sp::JobData(job->id);
  EXPECT_EQ(std::string(data.begin(), data.end()), "abcde");

  // Level-2 information: too small a buffer says how much is needed.
  DWORD needed = 0;
  EXPECT_FALSE(sp::PackPrinterInfo2W(*sp::FindPrinter("Office"), nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(sp::PackPrinterInfo2W(*sp::FindPrinter("Office"), buffer.data(), needed, &needed));
  // The structure lies inside the buffer, so the buffer has to outlive every use of info.
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pPrinterName), u"Office");
  EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
  // A local printer has no server name, and that is reported as a null pointer.
  EXPECT_EQ(info->pServerName, nullptr);
}

TEST_F(StoreTest, ARootWhoseDatabaseCannotBeOpenedFailsEachCallInsteadOfEndingTheProcess) {
  namespace reg = standin::registry;
  namespace sp = standin::spooler;
  const std::string file = root_ + "/a-file";
  // A regular file now stands where a root folder is expected. The temporary stream closes at the
  // end of this statement, so the file is complete before it is used.
  std::ofstream(file) << "not a folder";
  sp::Printer printer;
  printer.name = "Office";
  printer.driver = "Zembrik Laser";
  // Neither path can hold a database: the first is the file itself, and the second would need that
  // file to be a folder.
  for (const std::string& bad : {file, file + "/below"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(standin::UseSystemRoot(bad));
    // The message must name the full path of the database file, so that a bad root can be
    // recognised from it.
    EXPECT_NE(standin::DatabaseError().find(bad + "/system.db: "), std::string::npos) << standin::DatabaseError();
    EXPECT_FALSE(reg::SetDword("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Running", 1));
    EXPECT_FALSE(reg::KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE"));
    EXPECT_FALSE(sp::AddPrinter(printer));
    EXPECT_FALSE(sp::StartJob("Office", "doc", "RAW"));
    HANDLE handle = nullptr;
    // The Win32 layer has to pass the failure on as well, not just the store calls beneath it.
    EXPECT_FALSE(OpenPrinterA(const_cast<LPSTR>("Office"), &handle, nullptr));
  }
  // The failure must not stick: once a usable root is selected, the same AddPrinter call that was
  // refused above succeeds.
  ASSERT_TRUE(standin::UseSystemRoot(root_));
  EXPECT_EQ(standin::DatabaseError(), "");
  EXPECT_TRUE(sp::AddPrinter(printer));
}

// Uses no fixture because the record is built in memory from the options alone. Options that
// aren't named keep their defaults.
TEST(SettingsRecordTest, NoGeometryWithoutAResolutionAndAPageLanguageForTheAutomaticChoice) {
  std::vector<BYTE> none = standin::MakeSettingsRecord({.resolution = 0});
  EXPECT_EQ(AsDevmode(none)->priv.pdPageFormat.paperWidth, 0);
  EXPECT_EQ(AsDevmode(none)->priv.pdPageFormat.printableWidthDecipoints, 0);
  std::vector<BYTE> automatic = standin::MakeSettingsRecord({.language = kLanguageAutomatic});
  // The automatic choice stays recorded as such, and the language it resolves to is kept in a
  // separate field.
  EXPECT_EQ(AsDevmode(automatic)->priv.pdLanguage, kLanguageAutomatic);
  EXPECT_EQ(AsDevmode(automatic)->priv.pdLanguageAuto, kLanguagePcl5);
  // The resolution is left at its default here, and the paper width is filled in, unlike in the
  // record above with resolution 0.
  EXPECT_EQ(AsDevmode(automatic)->priv.pdPageFormat.paperWidth, 5100);
}

TEST_F(StoreTest, PoolBlocksAreCountedPerTag) {
  using standin::engine::MakeTag;
  const ULONG tag = MakeTag("Tst1");
  void* a = EngAllocMem(0, 100, tag);
  void* b = EngAllocMem(FL_ZERO_MEMORY, 50, tag);
  ASSERT_TRUE(a && b);
  // Byte 49 is the last of the 50 requested, so the zeroing reaches the end of the block.
  EXPECT_EQ(static_cast<BYTE*>(b)[49], 0);
  EXPECT_EQ(standin::engine::PoolUsage(tag).liveBlocks, 2);
  // The bytes counted are those asked for, 100 + 50, without any rounding or overhead.
  EXPECT_EQ(standin::engine::PoolUsage(tag).liveBytes, 150);
  // One more allocation succeeds, the one after it fails, and then the pool works normally again.
  standin::engine::FailPoolAllocationAfter(1);
  void* c = EngAllocMem(0, 10, tag);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(EngAllocMem(0, 10, tag), nullptr);
  // A different tag keeps this block out of the first tag's count.
  void* d = EngAllocMem(0, 10, MakeTag("Tst2"));
  EXPECT_NE(d, nullptr) << "a one-shot failure ends";
  EngFreeMem(d);
  EngFreeMem(a);
  EngFreeMem(b);
  EngFreeMem(c);
  // Three blocks were counted under this tag and three are freed; the failed allocation must have
  // added nothing, or the count wouldn't return to 0.
  EXPECT_EQ(standin::engine::PoolUsage(tag).liveBlocks, 0);
  EXPECT_EQ(EngMulDiv(7, 3, 2), 11);   // 10.5 rounds away from zero
  EXPECT_EQ(EngMulDiv(-7, 3, 2), -11);
  // A zero divisor gives -1 instead of a division fault.
  EXPECT_EQ(EngMulDiv(1, 1, 0), -1);
}

}  // namespace
}  // namespace zbtest
