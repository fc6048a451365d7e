// Zip extraction with archives the tests write through minizip's zip writer (and patch
// where the writer refuses to write a broken member): folders, times and data; an empty
// destination; invalid times; archives that do not open; hostile names and links, each
// refused while the good members are extracted and nothing outside the destination
// changes; members whose data fail, which leave no file; and the size limits.
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>

#include <minizip/zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "install/lib/zip/zip_extract.h"
#include "install/install_test.h"

namespace {

namespace fs = std::filesystem;

// Packs a date and time the way ZIP members store them: the date in the high 16 bits (years since
// 1980 from bit 9, month from bit 5, day), the time in the low 16 (hour from bit 11, minute from
// bit 5, seconds halved). For 2021-03-04 05:06:08 the halves are 0x5264 and 0x28C4. An odd second
// would lose one, so the tests use even ones. Ranges are not checked, which lets a test pass month
// 13.
constexpr uint32_t DosDate(int year, int month, int day, int hour, int minute, int second) {
  return (uint32_t((year - 1980) << 9 | month << 5 | day) << 16) | uint32_t(hour << 11 | minute << 5 | second / 2);
}
constexpr uint32_t kWhen = DosDate(2021, 3, 4, 5, 6, 8);

struct Member {
  std::string name;
  std::string data;
  uint32_t dosDate = kWhen;
  uint16_t madeBy = 0x0014;  // host 0: attributes are the platform's
  // What these bits mean depends on the host in madeBy's high byte: host 0 reads them as file
  // attributes, while host 3 keeps a Unix mode in the upper 16 bits, hence the shifts by 16 in the
  // link test.
  uint32_t externalAttributes = 0;
};

// Patches of a written archive, applied to the named member's local and central records.
struct Patch {
  std::string name;
  // In each numeric field -1 means "leave what the writer stored", so a patch fills the fields
  // before the one it wants with -1.
  int method = -1;            // a compression method
  int flags = -1;             // the general-purpose flags
  // Held in 64 bits although the record has four bytes, so that -1 stays distinct from the check
  // value 0xFFFFFFFF.
  int64_t crc = -1;           // the check value
  int64_t recordedSize = -1;  // the uncompressed size
  // The length has to match because the new name is copied over the old one in place and the
  // record's name length is not touched.
  std::string rename = {};    // a new name of the same length
};

class ZipExtractTest : public zbtest::InstallTest {
 protected:
  static std::string Host(const std::string& windowsPath) { return standin::MapPath(std::string_view(windowsPath)); }

  // Writes an archive of the members, deflated, then applies the patches.
  static void WriteArchive(const std::string& windowsPath, const std::vector<Member>& members,
                           const std::vector<Patch>& patches = {}) {
    // APPEND_STATUS_CREATE starts a new file, so a test can write kArchive a second time without
    // keeping the earlier members.
    zipFile zip = zipOpen64(Host(windowsPath).c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Member& m : members) {
      zip_fileinfo info = {};
      info.dosDate = m.dosDate;
      info.external_fa = m.externalAttributes;
      // Negative window bits select raw deflate, without the zlib header, as ZIP requires. No
      // password is given, so an "encrypted" member exists only through a patched flag.
      ASSERT_EQ(zipOpenNewFileInZip4_64(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0,
                                        -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, m.madeBy, 0, 0),
                ZIP_OK);
      ASSERT_EQ(zipWriteInFileInZip(zip, m.data.data(), unsigned(m.data.size())), ZIP_OK);
      ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory, so the patches have to wait until here: before this
    // there is only a local record to find.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    if (patches.empty()) return;
    std::string bytes = ReadMachineFile(windowsPath);
    for (const Patch& p : patches) {
      // Counts the records changed for this patch. A member has one local and one central record,
      // so anything but 2 means that the name was misspelled or matched more than once.
      int found = 0;
      // Local records: signature, then name length at 26 and the name at 30; central
      // records: name length at 28 and the name at 46. Both hold flags, method, check
      // value and sizes at fixed places.
      for (auto [signature, shift, nameLength, nameAt] :
           {std::tuple{std::string("PK\x03\x04", 4), 0, 26, 30}, std::tuple{std::string("PK\x01\x02", 4), 2, 28, 46}}) {
        // The signature bytes could also turn up inside compressed data, so a hit counts only when
        // the member's name follows at the expected place.
        for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
          uint16_t length = 0;
          // The length sits at an arbitrary byte offset, so it is copied out rather than read
          // through a pointer.
          memcpy(&length, &bytes[at + size_t(nameLength)], 2);
          if (bytes.compare(at + size_t(nameAt), length, p.name) != 0 || length != p.name.size()) continue;
          // Offsets are those of the local record. A central record has an extra two-byte version
          // field in front, so its fields lie two bytes further on: flags at 8 instead of 6, the
          // uncompressed size at 24 instead of 22.
          auto put = [&](size_t offset, const void* value, size_t size) {
            memcpy(&bytes[at + size_t(shift) + offset], value, size);
          };
          // The whole flags field is replaced, not merged with the writer's bits. Copying the
          // first two bytes of an int takes its low half on a little-endian host.
          if (p.flags >= 0) put(6, &p.flags, 2);
          if (p.method >= 0) put(8, &p.method, 2);
          if (p.crc >= 0) put(14, &p.crc, 4);
          if (p.recordedSize >= 0) put(22, &p.recordedSize, 4);
          // After this the member answers to its new name only, so a later patch of the same
          // member would have to use that name.
          if (!p.rename.empty()) memcpy(&bytes[at + size_t(nameAt)], p.rename.data(), p.rename.size());
          ++found;
        }
      }
      ASSERT_EQ(found, 2) << p.name;
    }
    WriteMachineFile(windowsPath, bytes);
  }

  // The seed is fixed, so a given size yields the same bytes on every call and a test can compare
  // with them later. Deflate can hardly shrink such data.
  static std::string Random(size_t size) {
    std::mt19937 generator(42);
    std::string data(size, '\0');
    for (char& c : data) c = char(generator());
    return data;
  }

  // Builds the expected time with no time zone conversion: the clock values stored in the archive
  // are taken as they stand. A helper that returns a value must use EXPECT, since gtest's ASSERT
  // macros need a void function.
  static FILETIME ExpectedTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st = {};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    st.wMinute = WORD(minute);
    st.wSecond = WORD(second);
    FILETIME time = {};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &time));
    return time;
  }
  // Returns the last-write time and, when access is given, fills in the last-access time from the
  // same open. A null access simply tells GetFileTime to skip it.
  static FILETIME WriteTime(const std::string& windowsPath, FILETIME* access = nullptr) {
    HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << windowsPath;
    FILETIME write = {};
    EXPECT_TRUE(GetFileTime(file, nullptr, access, &write));
    CloseHandle(file);
    return write;
  }
  // The last-access and last-write times (the host keeps no creation time to set), read
  // before the file's data is.
  static void ExpectTimes(const std::string& windowsPath, const FILETIME& expected) {
    // Both times come from one call, before anything reads the file's data, because a read may
    // move the last-access time.
    FILETIME access = {};
    FILETIME write = WriteTime(windowsPath, &access);
    EXPECT_EQ(CompareFileTime(&write, &expected), 0) << windowsPath;
    EXPECT_EQ(CompareFileTime(&access, &expected), 0) << windowsPath;
  }

  // Every file and folder of the machine with its content, but the destination, the
  // logs and the machine's own stores.
  std::map<std::string, std::string> Snapshot(const std::string& destination) const {
    // Keyed by host path, so comparing two snapshots shows added and removed entries as well as
    // changed content. The archive itself is included and must be written before the first
    // snapshot.
    std::map<std::string, std::string> all;
    std::string skip = Host(destination);
    for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
      std::string path = it->path().string();
      std::string name = it->path().filename().string();
      if (path.rfind(skip, 0) == 0 || name.rfind("system.db", 0) == 0 || name == ".objects" || name == "zbtest.log") {
        // Skipping the entry alone would still let the iterator descend into it, so recursion is
        // switched off for a folder.
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      // ReadMachineFile takes a Windows path, so the host path is mapped back first. Anything that
      // is not a regular file is recorded by its presence only.
      all[path] = it->is_regular_file() ? ReadMachineFile(standin::ToWindowsPath(path)) : "<folder>";
    }
    return all;
  }

  // Lies outside the destinations the tests use, so the archive is never counted among the
  // extracted files.
  static inline const std::string kArchive = "C:\\WINDOWS\\TEMP\\test.zip";
};

TEST_F(ZipExtractTest, NestedFoldersWithTheArchivesTimesAndData) {
  std::string big = Random(40000);
  // Members without a date of their own carry kWhen; b.txt has another, which shows that times are
  // taken per member. The trailing slash makes the last member a folder.
  WriteArchive(kArchive, {{"dir/a.txt", "alpha"},
                          {"dir/sub/b.txt", "beta", DosDate(1999, 12, 31, 23, 59, 58)},
                          {"big.bin", big},
                          {"empty/", ""}});
  // The second argument is a file path, and the members land in its folder, C:\out; the last
  // component plays no part in where they go.
  EXPECT_TRUE(ZipExtractAll(PathObject(CStdStr(kArchive)), PathObject(CStdStr("C:\\out\\anything.txt"))));
  ExpectTimes("C:\\out\\dir\\a.txt", ExpectedTime(2021, 3, 4, 5, 6, 8));
  ExpectTimes("C:\\out\\dir\\sub\\b.txt", ExpectedTime(1999, 12, 31, 23, 59, 58));
  ExpectTimes("C:\\out\\big.bin", ExpectedTime(2021, 3, 4, 5, 6, 8));
  EXPECT_EQ(ReadMachineFile("C:\\out\\dir\\a.txt"), "alpha");
  EXPECT_EQ(ReadMachineFile("C:\\out\\dir\\sub\\b.txt"), "beta");
  EXPECT_EQ(ReadMachineFile("C:\\out\\big.bin"), big);
  EXPECT_TRUE(fs::is_directory(Host("C:\\out\\empty")));
  for (const auto& entry : fs::recursive_directory_iterator(Host("C:\\out")))
    EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
  // A clean extraction writes nothing to the log.
  EXPECT_EQ(LogText(), "");
}

TEST_F(ZipExtractTest, EmptyDestinationMeansTheCurrentFolder) {
  WriteArchive(kArchive, {{"x/y.txt", "why"}, {"../up.txt", "refused"}});
  fs::create_directories(Host("C:\\work"));
  // The archive path is absolute, so changing the current folder affects only where the empty
  // destination leads.
  standin::SetCurrentFolder("C:\\work");
  // The result is true although one member is refused: a refusal is logged and the remaining
  // members still count.
  EXPECT_TRUE(ZipListContents(kArchive, ""));
  EXPECT_EQ(ReadMachineFile("C:\\work\\x\\y.txt"), "why");
  // From C:\work the refused name would have led to this path.
  EXPECT_FALSE(MachineFileExists("C:\\up.txt"));
  EXPECT_EQ(LogText(), "ZipListContents: refused member ..\\up.txt: a component of dots\r\n");
}

TEST_F(ZipExtractTest, AnInvalidDateIsLoggedAndTheFileKeepsItsWritingTime) {
  // Month 13 still fits the four bits of the month field, so the archive is well formed and only
  // the conversion of the date fails.
  WriteArchive(kArchive, {{"m13.txt", "thirteen", DosDate(2020, 13, 1, 0, 0, 0)}});
  EXPECT_TRUE(ZipListContents(kArchive, "C:\\out"));
  EXPECT_EQ(ReadMachineFile("C:\\out\\m13.txt"), "thirteen");
  // 87 is ERROR_INVALID_PARAMETER. A bad date costs the member its time, not its data.
  EXPECT_EQ(LogText(), "zip_extract_file: unable to call SystemTimeToFileTime for C:\\out\\m13.txt(Error: 87)\r\n");
  // The archive was written before the extraction, so the file's time may not be earlier; equal is
  // accepted because both can fall within one clock tick.
  FILETIME archiveWritten = WriteTime(kArchive), written = WriteTime("C:\\out\\m13.txt");
  EXPECT_GE(CompareFileTime(&written, &archiveWritten), 0);
}

TEST_F(ZipExtractTest, ArchivesThatDoNotOpen) {
  WriteArchive(kArchive, {{"a.txt", "alpha"}});
  std::string whole = ReadMachineFile(kArchive);
  // The end record that leads to the central directory is at the end of a ZIP file, so the first
  // half alone cannot be opened.
  WriteMachineFile("C:\\WINDOWS\\TEMP\\cut.zip", whole.substr(0, whole.size() / 2));
  WriteMachineFile("C:\\WINDOWS\\TEMP\\text.zip", "this is not an archive");
  // An empty archive path fails silently, unlike the three paths below, which each log a line.
  EXPECT_FALSE(ZipListContents("", "C:\\out"));
  EXPECT_EQ(LogText(), "");
  for (const char* path : {"C:\\WINDOWS\\TEMP\\missing.zip", "C:\\WINDOWS\\TEMP\\cut.zip", "C:\\WINDOWS\\TEMP\\text.zip"})
    EXPECT_FALSE(ZipListContents(path, "C:\\out"));
  EXPECT_EQ(LogText(),
            "ZipListContents: could not open zip file C:\\WINDOWS\\TEMP\\missing.zip\r\n"
            "ZipListContents: could not open zip file C:\\WINDOWS\\TEMP\\cut.zip\r\n"
            "ZipListContents: could not open zip file C:\\WINDOWS\\TEMP\\text.zip\r\n");
  // The destination folder is not created for an archive that does not open.
  EXPECT_FALSE(MachineFileExists("C:\\out"));
}

TEST_F(ZipExtractTest, HostileNamesAreRefusedAndNothingOutsideTheDestinationChanges) {
  struct Case {
    std::string name;
    // Logged names have slashes turned to backslashes, control characters shown as "?", and are
    // cut to 260 characters followed by "...".
    std::string logged;  // the name as logged, then the reason
  } cases[] = {
      {"../evil.txt", "..\\evil.txt: a component of dots"},
      {"a/../../evil.txt", "a\\..\\..\\evil.txt: a component of dots"},
      {"..\\evil.txt", "..\\evil.txt: a component of dots"},
      {"a/.../evil.txt", "a\\...\\evil.txt: a component of dots"},
      {"a/. ./evil.txt", "a\\. .\\evil.txt: a component of dots"},
      {"/evil.txt", "\\evil.txt: an absolute name"},
      {"\\\\server\\share\\evil.txt", "\\\\server\\share\\evil.txt: an absolute name"},
      {"C:evil.txt", "C:evil.txt: a drive or stream name"},
      {"C:/WINDOWS/evil.txt", "C:\\WINDOWS\\evil.txt: a drive or stream name"},
      {"good.txt:stream", "good.txt:stream: a drive or stream name"},
      {"bad\x01name.txt", "bad?name.txt: a control character"},
      {"nul_inside.txt", "nul?inside.txt: a control character"},  // the NUL patched in below
      {std::string(300, 'n'), std::string(260, 'n') + "...: a name of 260 characters or more"},
  };
  // Good members stand before and after the hostile ones, which proves that a refusal does not
  // stop the loop.
  std::vector<Member> members = {{"first.txt", "1"}};
  for (const Case& c : cases) members.push_back({c.name, "evil"});
  members.push_back({"dir/./last.txt", "2"});  // a single dot stays where it is
  // The writer takes names as C strings and would stop at a NUL, so a 14-character name is written
  // first and overwritten with another of 14. The explicit length keeps std::string from stopping
  // there too.
  WriteArchive(kArchive, members, {{"nul_inside.txt", -1, -1, -1, -1, std::string("nul\0inside.txt", 14)}});
  // Folder a exists beforehand so that a/../../evil.txt would really resolve; otherwise a missing
  // folder could stop it and hide a lost check.
  fs::create_directories(Host("C:\\dest\\a"));
  auto before = Snapshot("C:\\dest");

  EXPECT_TRUE(ZipListContents(kArchive, "C:\\dest"));
  std::string expected;
  // The log must hold the refusals in archive order, so the cases and the members share one order.
  for (const Case& c : cases) expected += "ZipListContents: refused member " + c.logged + "\r\n";
  EXPECT_EQ(LogText(), expected);
  EXPECT_EQ(ReadMachineFile("C:\\dest\\first.txt"), "1");
  EXPECT_EQ(ReadMachineFile("C:\\dest\\dir\\last.txt"), "2");
  EXPECT_EQ(Snapshot("C:\\dest"), before);
  // Counts files below the destination, so a hostile member that landed inside it under some other
  // name would show up as a third.
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Host("C:\\dest"))) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);
}

TEST_F(ZipExtractTest, LinksAreRefused) {
  fs::create_directories(Host("C:\\dest"));
  fs::create_directories(Host("C:\\elsewhere"));
  WriteMachineFile("C:\\elsewhere\\file.txt", "outside");
  // Host symlinks play the part of links already present in the destination, one to a folder and
  // one to a file.
  fs::create_directory_symlink(Host("C:\\elsewhere"), Host("C:\\dest\\linked"));
  fs::create_symlink(Host("C:\\elsewhere\\file.txt"), Host("C:\\dest\\linkfile"));
  // The first two members are links by their own attributes, the next three are ordinary files
  // whose path meets an existing link. plain.txt has the same host as unix-link but a regular
  // file's mode, so the host alone is no reason for refusal.
  WriteArchive(kArchive, {
                             {"unix-link", "/etc/passwd", kWhen, 0x0314, 0120777u << 16},
                             {"reparse", "C:\\elsewhere", kWhen, 0x0014, FILE_ATTRIBUTE_REPARSE_POINT},
                             {"linked/file.txt", "through a folder link"},
                             {"linked/new/x.txt", "through a folder link"},
                             {"linkfile", "over a file link"},
                             {"plain.txt", "plain", kWhen, 0x0314, 0100644u << 16},
                         });
  auto before = Snapshot("C:\\dest");
  EXPECT_TRUE(ZipListContents(kArchive, "C:\\dest"));
  EXPECT_EQ(LogText(),
            "ZipListContents: refused member unix-link: a link\r\n"
            "ZipListContents: refused member reparse: a link\r\n"
            "ZipListContents: refused member linked\\file.txt: a link on the way: C:\\dest\\linked\r\n"
            "ZipListContents: refused member linked\\new\\x.txt: a link on the way: C:\\dest\\linked\r\n"
            "ZipListContents: refused member linkfile: a link on the way: C:\\dest\\linkfile\r\n");
  EXPECT_EQ(ReadMachineFile("C:\\dest\\plain.txt"), "plain");
  EXPECT_EQ(ReadMachineFile("C:\\elsewhere\\file.txt"), "outside");
  // Covers C:\elsewhere, where a followed link would have left a folder named new.
  EXPECT_EQ(Snapshot("C:\\dest"), before);
  EXPECT_FALSE(fs::exists(Host("C:\\dest\\unix-link")));
  EXPECT_FALSE(fs::exists(Host("C:\\dest\\reparse")));
}

TEST_F(ZipExtractTest, AFailedMemberLeavesNoFileAndKeepsTheOldOne) {
  fs::create_directories(Host("C:\\dest"));
  WriteMachineFile("C:\\dest\\crc.txt", "old content");
  std::string data = "new content that is long enough to deflate";
  // The true check value; flipping its lowest bit in the patch gives one that is certain to be
  // wrong.
  uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), unsigned(data.size())));
  // The text has 42 bytes. Recorded as 37, reading stops early and the check value of those 37
  // bytes does not match; recorded as 47, the data end too soon and the log gives 42 against 47.
  WriteArchive(kArchive,
               {{"crc.txt", data}, {"secret.txt", data}, {"method.txt", data}, {"short.txt", data},
                {"long.txt", data}, {"good.txt", data}},
               {{"crc.txt", -1, -1, int64_t(crc ^ 1)},
                {"secret.txt", -1, 1},
                {"method.txt", 99},
                {"short.txt", -1, -1, -1, int64_t(data.size() - 5)},
                {"long.txt", -1, -1, -1, int64_t(data.size() + 5)}});
  EXPECT_TRUE(ZipListContents(kArchive, "C:\\dest"));
  // A member that fails must not disturb the file it would have replaced.
  EXPECT_EQ(ReadMachineFile("C:\\dest\\crc.txt"), "old content");
  for (const char* name : {"secret.txt", "method.txt", "short.txt", "long.txt"})
    EXPECT_FALSE(MachineFileExists(std::string("C:\\dest\\") + name)) << name;
  EXPECT_EQ(ReadMachineFile("C:\\dest\\good.txt"), data);
  for (const auto& entry : fs::directory_iterator(Host("C:\\dest"))) EXPECT_NE(entry.path().extension(), ".TMP");
  // An unknown method does not open, which the extraction does not log.
  EXPECT_EQ(LogText(),
            "zip_extract_file: C:\\dest\\crc.txt not extracted: wrong check value\r\n"
            "zip_extract_file: C:\\dest\\secret.txt not extracted: encrypted\r\n"
            "zip_extract_file: C:\\dest\\short.txt not extracted: wrong check value\r\n"
            "zip_extract_file: C:\\dest\\long.txt not extracted: " + std::to_string(data.size()) + " bytes where " +
                std::to_string(data.size() + 5) + " are recorded\r\n");
}

TEST_F(ZipExtractTest, SizeLimits) {
  WriteArchive(kArchive, {{"big.bin", Random(20000)},
                          {"one.bin", Random(8000)},
                          {"two.bin", Random(8000)},
                          {"three.bin", Random(8000)}});
  // At most 16384 bytes per member and 20000 for the archive. big.bin is refused alone and adds
  // nothing to the total; one.bin and two.bin bring it to 16000, and three.bin would make it
  // 24000.
  EXPECT_TRUE(ZipListContents(kArchive, "C:\\dest", ZipLimits{16384, 20000}));
  EXPECT_FALSE(MachineFileExists("C:\\dest\\big.bin"));
  EXPECT_TRUE(MachineFileExists("C:\\dest\\one.bin"));
  EXPECT_TRUE(MachineFileExists("C:\\dest\\two.bin"));
  EXPECT_FALSE(MachineFileExists("C:\\dest\\three.bin"));
  EXPECT_EQ(LogText(),
            "ZipListContents: refused member big.bin: 20000 bytes, over the limit of 16384\r\n"
            "ZipListContents: refused member three.bin: the archive's limit of 20000 bytes would be passed\r\n");

  // The named limits: a recorded size far beyond them is refused before anything is written.
  ClearLog();
  // The size is 4294967280, which still fits the four-byte field and stays below 0xFFFFFFFF, the
  // value that marks a ZIP64 size.
  WriteArchive(kArchive, {{"huge.bin", "small"}}, {{"huge.bin", -1, -1, -1, 0xFFFFFFF0}});
  // With no limits passed, the defaults apply: 268435456 bytes, or 256 MiB, for a member.
  EXPECT_TRUE(ZipListContents(kArchive, "C:\\huge"));
  EXPECT_FALSE(MachineFileExists("C:\\huge"));
  EXPECT_EQ(LogText(), "ZipListContents: refused member huge.bin: 4294967280 bytes, over the limit of 268435456\r\n");
}

}  // namespace
