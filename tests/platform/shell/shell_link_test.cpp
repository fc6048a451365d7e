// The component object library and the shell: starting the library per thread, creating
// the shell link object, its properties with their limits, the link file it saves (read
// back by the tests' own reader), and the recorded change notifications.
#include <standin/shell.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/shell.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/link_reader.h"
#include "support/machine.h"

namespace {

// Drives one shell link object through two interfaces: properties set through IShellLinkA reach a
// link file through IPersistFile, and the file's bytes are parsed again for comparison. SetUp
// starts the library on the test's thread, MakeLink fills link_ and persist_ where a test needs
// them, and ReadBack turns a saved file into a record. TearDown drops both references and the
// library before it counts live objects, so a leaked reference fails the test that caused it.
class ShellLinkTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // S_OK means the first start on this thread; a start left over from an earlier test would give
    // S_FALSE and fail here.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    // Both pointers stay null in a test that never calls MakeLink, hence the checks.
    if (persist_) persist_->Release();
    if (link_) link_->Release();
    CoUninitialize();
    EXPECT_EQ(standin::shell::LiveObjects(), 0);
    MachineTest::TearDown();
  }
  // Creation gives one reference and QueryInterface adds a second to the same object, so each
  // pointer needs its own Release. Call this once per test: a second call would overwrite the
  // pointers and lose their references.
  void MakeLink() {
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link_)),
              S_OK);
    ASSERT_EQ(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist_)), S_OK);
  }
  // An unreadable file is reported with the reader's message but does not stop the test, so
  // callers assert on the result before they use it.
  static std::optional<zbtest::LinkRecord> ReadBack(const std::string& windowsPath) {
    std::string error;
    auto link = zbtest::ReadLink(ReadMachineFile(windowsPath), &error);
    EXPECT_TRUE(link) << error;
    return link;
  }

  IShellLinkA* link_ = nullptr;
  IPersistFile* persist_ = nullptr;
};

TEST_F(ShellLinkTest, LibraryStartsPerThreadAndCreatesOnlyTheShellLink) {
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);  // again, same model
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  // The S_FALSE start counts and has to be balanced; the refused change of model does not. One
  // call here therefore leaves the start from SetUp in place for TearDown.
  CoUninitialize();

  // Starts as a non-null value so that the null check below proves the failed call cleared it.
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  HRESULT onOtherThread = S_OK;
  std::thread([&] {
    onOtherThread = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                     reinterpret_cast<void**>(&object));
  }).join();
  EXPECT_EQ(onOtherThread, CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);

  // Releases whatever it creates, so these attempts add nothing to the live object count at the
  // end.
  auto create = [](REFCLSID id, IUnknown* outer, DWORD context, REFIID iid) {
    void* out = nullptr;
    HRESULT result = CoCreateInstance(id, outer, context, iid, &out);
    if (out) static_cast<IUnknown*>(out)->Release();
    return result;
  };
  // Class and interface ids have the same type, so this one unknown id serves as a missing class
  // and, further down, as an unsupported interface.
  const CLSID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(create(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(create(CLSID_ShellLink, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(create(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, other), E_NOINTERFACE);
  MakeLink();
  EXPECT_EQ(create(CLSID_ShellLink, link_, CLSCTX_INPROC_SERVER, IID_IUnknown), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(create(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile), S_OK);
  // Counts objects, not references: link_ and persist_ share the one that is left.
  EXPECT_EQ(standin::shell::LiveObjects(), 1);
}

TEST_F(ShellLinkTest, SavedLinkHoldsEveryProperty) {
  // The target has to exist before the save, because its size, attributes and write time are
  // expected in the link.
  WriteMachineFile("C:\\WINDOWS\\system32\\tool.exe", std::string(1234, 'x'));
  MakeLink();
  // S_FALSE is the answer for "no unsaved changes" and S_OK for "changed", so neither is an error
  // here.
  EXPECT_EQ(persist_->IsDirty(), S_FALSE);
  EXPECT_EQ(link_->SetPath("C:\\WINDOWS\\system32\\tool.exe"), S_OK);
  EXPECT_EQ(link_->SetArguments("-x \"a b\""), S_OK);
  EXPECT_EQ(link_->SetWorkingDirectory("C:\\WINDOWS\\system32"), S_OK);
  EXPECT_EQ(link_->SetDescription("Caf\xE9 tool"), S_OK);  // code page 1252
  EXPECT_EQ(link_->SetIconLocation("C:\\WINDOWS\\system32\\tool.exe", 2), S_OK);
  EXPECT_EQ(persist_->IsDirty(), S_OK);
  // TRUE makes this the object's current file, which the later save without a name depends on.
  ASSERT_EQ(persist_->Save(u"C:\\Documents and Settings\\User\\Desktop\\Tool.LNK", TRUE), S_OK);
  EXPECT_EQ(persist_->IsDirty(), S_FALSE);

  auto link = ReadBack("C:\\Documents and Settings\\User\\Desktop\\Tool.LNK");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->targetPath, "C:\\WINDOWS\\system32\\tool.exe");
  EXPECT_EQ(link->driveType, 3u);
  EXPECT_EQ(link->arguments, "-x \"a b\"");
  EXPECT_EQ(link->workingDirectory, "C:\\WINDOWS\\system32");
  // The single byte E9 set above comes back as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(link->description, "Caf\xC3\xA9 tool");
  EXPECT_EQ(link->iconLocation, "C:\\WINDOWS\\system32\\tool.exe");
  EXPECT_EQ(link->iconIndex, 2);
  // No show command was set, so this is the default a new link carries.
  EXPECT_EQ(link->showCommand, 1u);
  EXPECT_EQ(link->fileSize, 1234u);
  EXPECT_EQ(link->fileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(link->writeTime, 0u);
  EXPECT_FALSE(link->relativePath);

  // A remembered file is saved to again without a name.
  EXPECT_EQ(link_->SetArguments(""), S_OK);
  ASSERT_EQ(persist_->Save(nullptr, FALSE), S_OK);
  link = ReadBack("C:\\Documents and Settings\\User\\Desktop\\Tool.LNK");
  ASSERT_TRUE(link);
  // An empty text leaves the field out of the file instead of storing an empty string.
  EXPECT_FALSE(link->arguments);
}

TEST_F(ShellLinkTest, TargetForms) {
  struct Case {
    const char* path;
    std::optional<std::string> targetPath, relativePath;
  } cases[] = {
      {"C:\\missing\\x.exe", "C:\\missing\\x.exe", std::nullopt},  // need not exist
      {"\\\\SERVER\\share\\tools\\x.exe", "\\\\SERVER\\share\\tools\\x.exe", std::nullopt},
      {"\\\\SERVER\\share", "\\\\SERVER\\share", std::nullopt},
      {"tools\\x.exe", std::nullopt, "tools\\x.exe"},
  };
  MakeLink();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The same object serves every case, so each path must fully replace the one before; the
    // relative path in the last case must not leave the earlier absolute target behind.
    ASSERT_EQ(link_->SetPath(c.path), S_OK);
    ASSERT_EQ(persist_->Save(u"C:\\WINDOWS\\TEMP\\x.lnk", FALSE), S_OK);
    auto link = ReadBack("C:\\WINDOWS\\TEMP\\x.lnk");
    ASSERT_TRUE(link);
    // These are optionals: std::nullopt demands that the field is absent, not merely empty.
    EXPECT_EQ(link->targetPath, c.targetPath);
    EXPECT_EQ(link->relativePath, c.relativePath);
    EXPECT_EQ(link->fileSize, 0u);
    EXPECT_FALSE(link->workingDirectory);
  }
}

TEST_F(ShellLinkTest, OverLongTextsAndFailedSaves) {
  MakeLink();
  // The limit includes the terminating null: with MAX_PATH at 260, 259 characters pass and the
  // 260th is refused. INFOTIPSIZE bounds the description and arguments in the same way.
  std::string path(MAX_PATH - 1, 'p');
  EXPECT_EQ(link_->SetPath(path.c_str()), S_OK);
  path += 'p';
  std::string text(INFOTIPSIZE - 1, 't');
  EXPECT_EQ(link_->SetDescription(text.c_str()), S_OK);
  EXPECT_EQ(link_->SetArguments(text.c_str()), S_OK);
  text += 't';
  for (HRESULT result : {link_->SetPath(path.c_str()), link_->SetWorkingDirectory(path.c_str()),
                         link_->SetIconLocation(path.c_str(), 0), link_->SetDescription(text.c_str()),
                         link_->SetArguments(text.c_str()), link_->SetPath(nullptr)})
    EXPECT_EQ(result, E_INVALIDARG);

  EXPECT_EQ(persist_->Save(nullptr, FALSE), E_INVALIDARG);  // no file yet
  EXPECT_EQ(persist_->Save(u"C:\\no such folder\\x.lnk", FALSE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  WriteMachineFile("C:\\WINDOWS\\TEMP\\old.lnk", "old");
  ASSERT_TRUE(SetFileAttributesA("C:\\WINDOWS\\TEMP\\old.lnk", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(persist_->Save(u"C:\\WINDOWS\\TEMP\\old.lnk", FALSE), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  // The refused save must leave the old content alone, so the file may not be emptied before the
  // refusal.
  EXPECT_EQ(ReadMachineFile("C:\\WINDOWS\\TEMP\\old.lnk"), "old");
  EXPECT_EQ(persist_->Save(u"C:\\WINDOWS\\TEMP", FALSE), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));  // a folder
}

TEST_F(ShellLinkTest, ChangeNotificationsAreRecorded) {
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, "C:\\Caf\xE9", nullptr);
  // The flags decide how the untyped item pointers are read, here as UTF-16 and above as code page
  // 1252. The record holds both as UTF-8 and keeps the flags as passed, SHCNF_FLUSH included.
  SHChangeNotify(SHCNE_UPDATEITEM, SHCNF_PATHW | SHCNF_FLUSH, u"C:\\x.lnk", u"C:\\y");
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST, "\x02\x00", nullptr);
  auto notes = standin::shell::Notifications();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].event, SHCNE_UPDATEDIR);
  EXPECT_EQ(notes[0].flags, UINT(SHCNF_PATHA));
  EXPECT_EQ(notes[0].item1, "C:\\Caf\xC3\xA9");
  EXPECT_EQ(notes[0].item2, "");
  EXPECT_EQ(notes[1].flags, UINT(SHCNF_PATHW | SHCNF_FLUSH));
  EXPECT_EQ(notes[1].item1, "C:\\x.lnk");
  EXPECT_EQ(notes[1].item2, "C:\\y");
  // An item list is not a path text, so the event is recorded with an empty item.
  EXPECT_EQ(notes[2].item1, "");
  standin::shell::ClearNotifications();
  EXPECT_TRUE(standin::shell::Notifications().empty());
}

}  // namespace
