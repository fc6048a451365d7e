// The install commands, ZBQRN4PI.EXE run as a process on scripts of the tests: programs
// (fields, the quoted path, the pseudo-programs), files by version with LZ expansion and
// the in-use fallback, deletion modes, archives, printer data, monitors and dependent
// files, registry and INI lines, shortcuts, and the uninstaller with the uninstall-log
// queue; the command helpers as tables.
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/restart.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <standin/version_info.h>
#include <win/kernel.h>

#include <algorithm>
#include <filesystem>

#include "install/engine/commands/driver_commands.h"
#include "install/engine/commands/file_commands.h"
#include "install/engine/commands/registry_commands.h"
#include "install/engine/commands/shortcut_uninstall_commands.h"
#include "install/engine/engine.h"
#include "install/lib/uninstall/uninstall_log.h"
#include "program_test.h"
#include "support/link_reader.h"
#include "support/lz_encoder.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Sources, temporary names and the probe's reports are placed here. Archives named on an uninstall
// line are unpacked under it too, into a folder called after the archive with "_Extracted" added.
const std::string kTemp = "C:\\WINDOWS\\TEMP";
// The journal that ZEMLOG.DLL writes. Run does not clear it, so a test that runs the program twice
// finds the records of both runs.
const std::string kZemlogJournal = "C:\\WINDOWS\\TEMP\\zemlog.txt";

// Compares whole lines. A log line that ends in a varying error code needs a prefix search with
// rfind instead, as the engine and ZEMLOG tests do.
bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Gives failure messages the whole log, and lets a test search for part of a line.
std::string Joined(const Lines& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Each test has one printer, "Office", on one driver, "Test Driver", and may call Run several
// times. Every call rewrites the script, but files, registry values and spooler records stay as
// the previous run left them. Tests rely on this to check a second run, and tables must undo it
// between their cases.
class InstallCommandsTest : public zbtest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // One script path serves every run of a test, so a test may also start the program again on
    // the script that the last Run wrote.
    script_ = std::string(standin::kDriverFolder) + "\\TEST.ALL";
    standin::spooler::Driver driver;
    driver.name = "Test Driver";
    // This help file name has no folder and no file behind it. Tests that make the program
    // register the driver again first replace it with an existing file or with an empty name.
    driver.helpFile = "T.HLP";
    standin::spooler::AddDriver(driver);
    AddPrinterRecord("Office", "Test Driver");
  }

  // Runs the program for the printer "Office" on a script whose install section is
  // `install` and whose further sections are `sections`; the commands' log lines.
  Lines Run(const std::string& install, const std::string& sections, const std::string& options = "") {
    // The program finds [Inst] by following Manufacturer to Models and then the driver name "Test
    // Driver". The pieces are joined without separators, so `install` and `sections` must each end
    // in a line break, or the next section header would run into their last line. %Group% in a
    // script comes from [Strings].
    WriteMachineFile(script_, "[Manufacturer]\r\nModels\r\n[Models]\r\nTest Driver = Inst\r\n[Inst]\r\n" + install +
                                  sections + "[Strings]\r\nGroup = Test Group\r\n");
    // Clearing first makes the returned lines those of this run alone, which the exact comparisons
    // and counts need.
    ClearProgramLog();
    // `options` is put directly before "-i", so it must end in a blank, as "-s " does. The exit
    // code is expected to be 0 even for scripts whose lines fail: a failed command shows in the
    // log, not in the exit code.
    EXPECT_EQ(RunProgram(options + "-i " + script_ + " -p LPT1: -n Office"), 0);
    return ProgramLogOfCommands();
  }

  // Puts the library in the system folder, from where the program loads it to hand over the
  // uninstall queue. Overwriting lets a test call this when a copy is already there.
  static void PlaceZemlog() {
    fs::copy_file(zbtest::BinDir() + "/ZEMLOG.DLL", standin::MapPath(std::string_view("C:\\WINDOWS\\system32\\ZEMLOG.DLL")),
                  fs::copy_options::overwrite_existing);
  }
  // Writes a module whose only resource is a version block: type 16 is RT_VERSION, with the
  // identifier 1. The version is text with commas, such as "2, 0, 0, 0". The ASSERT leaves only
  // this helper, so the calling test goes on after a failure.
  static void WriteModule(const std::string& windowsPath, const std::string& version) {
    standin::VersionFields fields;
    fields.fileVersion = version;
    ASSERT_TRUE(standin::WriteResourceModule(standin::MapPath(std::string_view(windowsPath)),
                                             {{16, 1, standin::BuildVersionResource(fields)}}));
  }
  // Moves a file's time into the past. Two files written one after the other can get the same
  // time, so tests that depend on which is newer age one of them by 100 seconds.
  static void SetTime(const std::string& windowsPath, int secondsAgo) {
    fs::last_write_time(standin::MapPath(std::string_view(windowsPath)),
                        fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  }

  std::string script_;
};

// ---- helpers as tables ----

TEST(InstallCommandHelpers, NumbersFlagsAndNames) {
  struct Number {
    // The prefix 0x in either case selects hexadecimal, and anything else is read as decimal up to
    // the first character that is no digit: "12abc" gives 12 and "x" gives 0. A prefix without
    // digits also gives 0, and -1 wraps round to 0xFFFFFFFF.
    const char* text;
    uint32_t value;
  } numbers[] = {{"0x10", 16}, {"0X1f", 31}, {"10", 10}, {"x", 0}, {"0x", 0}, {"12abc", 12}, {"", 0}, {"-1", 0xFFFFFFFF}};
  for (const Number& n : numbers) EXPECT_EQ(ParseNumber(n.text), n.value) << n.text;

  struct Kind {
    // Names match in any letter case. Both 16-bit kinds give 0x800, CREATE_SEPARATE_WOW_VDM.
    // Everything else, an empty field included, gives 0x28, which is NORMAL_PRIORITY_CLASS (0x20)
    // with DETACHED_PROCESS (0x08).
    const char* kind;
    uint32_t flags;
  } kinds[] = {{"DOS", 0x800}, {"win16", 0x800}, {"WIN32", 0x28}, {"other", 0x28}, {"", 0x28}};
  for (const Kind& k : kinds) EXPECT_EQ(RunExeInfo::creationFlagsFromKind(k.kind), k.flags) << k.kind;

  struct Type {
    // An unknown type name such as "TEXT" is not an error: it falls back to REG_SZ.
    const char* name;
    DWORD type;
  } types[] = {{"STRING", REG_SZ}, {"number", REG_DWORD}, {"Binary", REG_BINARY}, {"TEXT", REG_SZ}};
  for (const Type& t : types) EXPECT_EQ(PrtDrvDataInfo::typeFromName(t.name), t.type) << t.name;

  struct Reg {
    // In these cases the lowest bit decides: 1, 0x10001 and 0x10003 give a number, while 0, 2 and
    // 0x20000 give a string. Scripts may write the flags in decimal, so 65537 and 131072 in the
    // registry test below are 0x10001 and 0x20000.
    uint32_t flags;
    int32_t type;
  } regs[] = {{0, RegistryValue::kString}, {0x10001, RegistryValue::kNumber}, {1, RegistryValue::kNumber},
              {0x20000, RegistryValue::kString}, {0x10003, RegistryValue::kNumber}, {2, RegistryValue::kString}};
  for (const Reg& r : regs) EXPECT_EQ(setupRegValue(r.flags, "12").type, r.type) << r.flags;
  // ParseNumber would read the same text as 12. Here reading stops at the x and leaves the leading
  // zero.
  EXPECT_EQ(setupRegValue(0x10001, "0x0C").number, 0u);  // decimal reading only
}

TEST_F(InstallCommandsTest, SpecialFolderNames) {
  // The numbers are the shell's CSIDL values: 2 is the user's Programs folder, 23 the common one,
  // 0 the desktop and 4 the printers folder. An unknown name gets the common Programs folder on
  // NT.
  struct Case {
    const char* name;
    int32_t id;
  } cases[] = {{"programs", 2}, {"COMMON_PROGRAMS", 23}, {"Desktop", 0}, {"PRINTERS", 4}, {"unknown", 23}};
  for (const Case& c : cases) EXPECT_EQ(StartMenuInfo::folderIdFromName(c.name), c.id) << c.name;
  EXPECT_EQ(StartMenuInfo::getSpecialFolder("programs"), "C:\\Documents and Settings\\User\\Start Menu\\Programs");
  // The printers folder is virtual and has no path on disk, so the result is empty. The shortcut
  // test shows what a line for such a folder does.
  EXPECT_EQ(StartMenuInfo::getSpecialFolder("PRINTERS"), "");
  // A version number of 4.10 makes the machine one of the 9x family, where an unknown name falls
  // back to the user's Programs folder instead. The change stays for the rest of the test, so this
  // check comes last.
  standin::registry::SetString(standin::kWindowsVersionKey, "VersionNumber", "4.10.2222");
  EXPECT_EQ(StartMenuInfo::folderIdFromName("unknown"), 2);
}

// ---- programs ----

TEST_F(InstallCommandsTest, RunProgramFields) {
  // %11% expands to the system folder. The log shows the program in quotes and followed by a
  // blank, even when the arguments are empty, which is why the lower-case pseudo-program below is
  // expected with two blanks.
  const std::string run = "\"C:\\WINDOWS\\system32\\cmd.exe\" ";
  struct Case {
    const char* line;
    const char* options;
    // The lines between the start and finish markers of ZemRunApps, compared exactly, so one extra
    // line fails the case. Fields are counted after the leading "a, 1": the program is the first,
    // its arguments the second. A fourth field of 0 yields "ran." without an exit code, and the
    // sixth field is the one that counts in a silent install.
    Lines expected;
  } cases[] = {
      {"a, 1, %11%\\cmd.exe, /C exit 3", "", {"RunProgramInfo: " + run + "/C exit 3 returned 3 (error code 0)"}},
      {"a, 1, %11%\\cmd.exe, /C exit 3, 5, 0", "", {"RunProgramInfo: " + run + "/C exit 3 ran.  (Error code 0)"}},
      {"a, 1, %11%\\cmd.exe, /C exit 0, 0, 1, DOS", "", {"RunProgramInfo: " + run + "/C exit 0 returned 0 (error code 0)"}},
      // In a silent install a line runs unless its sixth field says otherwise.
      {"a, 1, %11%\\cmd.exe, /C exit 0", "-s ", {"RunProgramInfo: " + run + "/C exit 0 returned 0 (error code 0)"}},
      {"a, 1, %11%\\cmd.exe, /C exit 0, 0, 1, WIN32, 0", "-s ", {}},
      // Arguments stay as written: a macro there reaches the program unexpanded.
      {"a, 1, %11%\\cmd.exe, /C exit %port%", "", {"RunProgramInfo: " + run + "/C exit %port% returned 0 (error code 0)"}},
      // The pseudo-program's name counts only in its own letter case.
      {"a, 1, driver_doc_prop", "", {"RunProgramInfo: \"driver_doc_prop\"  returned 0 (error code 2)"}},
      {"a, 1, DRIVER_PTR_PROP", "", {}},
  };
  for (const Case& c : cases) {
    Lines log = Run("ZemRunApps = Apps\r\n", std::string("[Apps]\r\n") + c.line + "\r\n", c.options);
    Lines body(log.begin(), log.end());
    Lines own;
    // The log also holds lines from other parts of the run. Only those after the start marker and
    // before "Finished." belong to the command, and the two markers themselves are dropped.
    bool inside = false;
    for (const std::string& line : body) {
      if (line == "GenericInfo::Process: Processing ZemRunApps") inside = true;
      else if (inside && line.rfind("GenericInfo::Process: Finished.", 0) == 0) break;
      else if (inside) own.push_back(line);
    }
    EXPECT_EQ(own, c.expected) << c.line;
  }
  // The list covers all the runs above. The lower-case name was tried as an ordinary program and
  // DRIVER_PTR_PROP opens nothing here, so no call may have been recorded.
  EXPECT_TRUE(standin::spooler::ListDocumentPropertiesCalls().empty());
}

TEST_F(InstallCommandsTest, DocumentPropertiesOpenOnNtOnly) {
  Lines log = Run("ZemRunApps = Apps\r\n", "[Apps]\r\na, 1, DRIVER_DOC_PROP\r\n");
  auto calls = standin::spooler::ListDocumentPropertiesCalls();
  // The entry is read by index next, so the test has to stop here if the list is empty.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].printer, "Office");
  EXPECT_EQ(calls[0].mode, 4u);  // DM_IN_PROMPT
  // The program repeats a script line after "Command:" when the line failed, as the error tests
  // below show. Its absence means the line counted as done.
  EXPECT_FALSE(Contains(log, "\t\tCommand: a, 1, DRIVER_DOC_PROP"));
  // On the 9x family the printer is named by its driver, and nothing opens.
  standin::registry::SetString(standin::kWindowsVersionKey, "VersionNumber", "4.10.2222");
  // Starts the program directly because Run always names the printer "Office". The script on disk
  // is still the one with DRIVER_DOC_PROP.
  EXPECT_EQ(RunProgram("-i " + script_ + " -n \"Test Driver\""), 0);
  // The list keeps the call of the first run, so a count that is still 1 means this run added
  // none.
  EXPECT_EQ(standin::spooler::ListDocumentPropertiesCalls().size(), 1u);
}

TEST_F(InstallCommandsTest, AProgramPathWithBlanksIsQuoted) {
  // A program planted as C:\Program.exe would run for "C:\Program Files\..." unquoted.
  for (const char* path : {"C:\\Program.exe", "C:\\Program Files\\Probe\\probe.exe"}) {
    // Both paths get the same probe program. It writes its own path to probe.txt, which shows
    // which of the two copies was started.
    fs::create_directories(fs::path(standin::MapPath(std::string_view(path))).parent_path());
    fs::copy_file(zbtest::BinDir() + "/process_probe", standin::MapPath(std::string_view(path)));
  }
  // %2500% expands to C:\Program Files, so the path has a blank although the script line shows
  // none. The argument exit=4 sets the probe's exit code, which must come back in the log.
  Lines log = Run("ZemUnZipEXEFile = Apps\r\n", "[Apps]\r\na, 1, %2500%\\Probe\\probe.exe, exit=4\r\n");
  EXPECT_TRUE(Contains(log, "RunProgramInfo: \"C:\\Program Files\\Probe\\probe.exe\" exit=4 returned 4 (error code 0)"))
      << Joined(log);
  // The log line only shows the command that was asked for. The probe's report proves which file
  // ran: unquoted, Windows would try C:\Program.exe first and pass the rest as arguments.
  std::string report = ReadMachineFile(kTemp + "\\probe.txt");
  EXPECT_NE(report.find("self=C:\\Program Files\\Probe\\probe.exe"), std::string::npos) << report;

  // A quote in the name would end the quoting early: refused.
  log = Run("ZemUnZipEXEFile = Apps\r\n", "[Apps]\r\na, 1, 'C:\\Program Files\\Probe\\probe.exe\" x'\r\n");
  // The script encloses the field in single quotes so that it can hold a double quote. They are
  // gone in the logged name, while the double quote is still there and causes the refusal.
  EXPECT_TRUE(Contains(log, "RunAppInfo::HandleCommand: program name holds a quote: C:\\Program Files\\Probe\\probe.exe\" x"))
      << Joined(log);
}

// ---- files ----

TEST_F(InstallCommandsTest, InstallFilesByVersionTimeAndCompression) {
  // The source has the same name ending in DL_ in every case, whether its content is compressed or
  // plain. The plain text "new" must arrive unchanged, so the content decides about expansion, not
  // the name.
  const std::string dest = "C:\\Target\\FILE.DLL", source = kTemp + "\\FILE.DL_", temp = kTemp + "\\FILE.TMP";
  const std::string line = "[Files]\r\nf, 1, " + dest + ", " + source + ", " + temp + ", 1, 1\r\n";
  // This line tells that the file was recorded for the uninstaller, not that bytes were copied. It
  // is also expected where the existing destination wins and stays as it was.
  const std::string wrote = "InstFileInfo::HandleCommand: wrote file " + dest + " log section Uninstaller";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    // A "-" means that no file may exist afterwards. The two cases with version modules leave this
    // empty and are compared with bytes read before the run.
    std::string destination;  // its content afterwards
    bool sourceKept;
    bool recorded;
  } cases[] = {
      {"no destination, plain source", [&] { WriteMachineFile(source, "new"); }, "new", false, true},
      {"compressed source", [&] { WriteMachineFile(source, zbtest::LzCompress("expanded content, expanded")); },
       "expanded content, expanded", false, true},
      {"empty source", [&] { WriteMachineFile(source, ""); }, "", false, true},
      {"older destination",
       [&] {
         // Version 1 against version 2: the source is newer and replaces the destination.
         WriteModule(dest, "1, 0, 0, 0");
         WriteModule(source, "2, 0, 0, 0");
       },
       "", false, true},
      {"newer destination",
       [&] {
         // Version 3 against version 2: the destination stays, yet the source is removed as if it
         // had been installed.
         WriteModule(dest, "3, 0, 0, 0");
         WriteModule(source, "2, 0, 0, 0");
       },
       "", false, true},
      {"equal version, newer destination",
       [&] {
         // Plain text has no version, so neither file outranks the other and the file time
         // decides. The source is made 100 seconds older, so "old" must survive.
         WriteMachineFile(dest, "old");
         WriteMachineFile(source, "new");
         SetTime(source, 100);
       },
       "old", false, true},
      // The bad source fails twice: once over the old file, once after the old file was
      // moved aside, which then comes back.
      {"bad compressed source, destination exists",
       [&] {
         WriteMachineFile(dest, "old");
         // Ageing the old file makes the source the newer one. Without this the program could keep
         // the destination for its time and never try to expand the broken source.
         SetTime(dest, 100);
         WriteMachineFile(source, zbtest::LzCompress("new").substr(0, 12));
       },
       "old", false, true},
      {"bad compressed source, no destination",
       [&] { WriteMachineFile(source, zbtest::LzCompressWithSize("new", 100)); }, "-", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one machine. A destination left by the case before would turn a "no
    // destination" case into a comparison of versions or times.
    fs::remove_all(standin::MapPath(std::string_view("C:\\Target")));
    fs::create_directories(standin::MapPath(std::string_view("C:\\Target")));
    fs::remove(standin::MapPath(std::string_view(source)));
    c.prepare();
    // Both files are read before the run, because the program removes the source and may replace
    // the destination.
    std::string sourceBytes = ReadMachineFile(source);
    std::string destBefore = ReadMachineFile(dest);
    Lines log = Run("ZemInstallFile = Files\r\n", line);
    // The check is chosen by the text in `what`, so changing the name of one of these two cases in
    // the table changes which check it gets.
    if (std::string(c.what) == "older destination") {
      EXPECT_EQ(ReadMachineFile(dest), sourceBytes);
    } else if (std::string(c.what) == "newer destination") {
      EXPECT_EQ(ReadMachineFile(dest), destBefore);
    } else if (c.destination == "-") {
      EXPECT_FALSE(MachineFileExists(dest));
      EXPECT_TRUE(Contains(log, "InstFileInfo::HandleCommand: could not install " + dest)) << Joined(log);
    } else {
      EXPECT_EQ(ReadMachineFile(dest), c.destination);
    }
    // The source goes in every case but the last, where nothing could be installed and it stays
    // for another try.
    EXPECT_EQ(MachineFileExists(source), c.sourceKept);
    EXPECT_EQ(Contains(log, wrote), c.recorded) << Joined(log);
    // No half-written file is left beside the destination, and the temporary name is free.
    size_t entries = 0;
    // Every entry of the folder is counted, whatever its name, so a leftover under an unexpected
    // temporary name is found too. One entry is right when the destination exists, none when the
    // install failed without an old file.
    for (const auto& entry : fs::directory_iterator(standin::MapPath(std::string_view("C:\\Target")))) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(entries, MachineFileExists(dest) ? 1u : 0u);
    EXPECT_FALSE(MachineFileExists(temp));
  }
}

TEST_F(InstallCommandsTest, AFailedExpansionIsLoggedAndKeepsTheOldFile) {
  const std::string dest = "C:\\Target\\FILE.DLL", source = kTemp + "\\FILE.DL_";
  fs::create_directories(standin::MapPath(std::string_view("C:\\Target")));
  WriteMachineFile(dest, "old");
  SetTime(dest, 100);
  // The header promises 50 bytes while the data expands to three, so the expansion starts and then
  // fails on the size.
  WriteMachineFile(source, zbtest::LzCompressWithSize("new", 50));
  Lines log = Run("ZemInstallFile = Files\r\n", "[Files]\r\nf, 1, " + dest + ", " + source + ", " + kTemp + "\\F.TMP\r\n");
  // Exactly two failures are expected: the first try over the old file and the second after moving
  // it aside. One would mean that the fallback was not tried.
  EXPECT_EQ(std::count(log.begin(), log.end(), "InstFileInfo::ourLZCopy: LZCopy failed:  source file format invalid"), 2)
      << Joined(log);
  EXPECT_EQ(ReadMachineFile(dest), "old");
}

TEST_F(InstallCommandsTest, ADestinationInUseIsMovedAsideAndDeletedAtRestart) {
  // The destination is a real driver module, since it has to be loadable for the test to hold it
  // in use.
  const std::string dest = InstallDriverFile("ZBQRN4DD.DLL");
  const std::string source = kTemp + "\\NEW.DLL", temp = kTemp + "\\OLD.DLL";
  std::string old = ReadMachineFile(dest);
  // Version 99 outranks the installed driver file, so the program has to replace it and cannot
  // keep it as the newer one.
  WriteModule(source, "99, 0, 0, 0");
  // The test process itself holds the module while the program runs as another process, which
  // makes the file truly in use for it.
  HMODULE loaded = LoadLibraryA(dest.c_str());
  ASSERT_NE(loaded, nullptr);
  Run("ZemInstallFile = Files\r\n", "[Files]\r\nf, 1, " + dest + ", " + source + ", " + temp + ", 0, 2\r\n");
  // The new file takes the destination's name at once, and the old content lives on under the
  // temporary name from the script line.
  EXPECT_EQ(ReadMachineFile(dest), ReadMachineFile(source));
  EXPECT_EQ(ReadMachineFile(temp), old);
  auto moves = standin::PendingDelayedMoves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].source, temp);
  // An empty target in a delayed move means deletion, so the old file goes at the restart and is
  // not put anywhere else.
  EXPECT_EQ(moves[0].target, "");
  // The module is released before the restart, as on a real machine no process would hold the file
  // by then.
  FreeLibrary(loaded);
  standin::SimulateRestart();
  EXPECT_FALSE(MachineFileExists(temp));
}

TEST_F(InstallCommandsTest, InstallLineErrors) {
  // This source exists so that the last two lines pass the source check and fail at a folder. The
  // order of checks shows in the table: number of arguments, source, destination folder, temporary
  // folder. The first line also names a missing source but reports only its missing argument.
  WriteMachineFile(kTemp + "\\S.TXT", "s");
  struct Case {
    std::string line;
    std::string logged;
  } cases[] = {
      {"f, 1, C:\\A\\B.TXT, C:\\MISSING.TXT", "InstFileInfo::HandleCommand: not enough arguments!"},
      {"f, 1, C:\\A\\B.TXT, C:\\MISSING.TXT, C:\\T.TMP", "InstFileInfo::HandleCommand: file C:\\MISSING.TXT does not exist!"},
      {"f, 1, Q:\\A\\B.TXT, " + kTemp + "\\S.TXT, C:\\T.TMP",
       "InstFileInfo::HandleCommand: dest dir Q:\\A does not exist and cannot be created"},
      {"f, 1, C:\\A\\B.TXT, " + kTemp + "\\S.TXT, Q:\\T\\T.TMP",
       "InstFileInfo::HandleCommand: temp dir Q:\\T does not exist and cannot be created"},
  };
  for (const Case& c : cases) {
    Lines log = Run("ZemInstallFile = Files\r\n", "[Files]\r\n" + c.line + "\r\n");
    EXPECT_TRUE(Contains(log, c.logged)) << c.line << "\n" << Joined(log);
    // A failed line is repeated in the log next to its reason, so that it can be found in the
    // script.
    EXPECT_TRUE(Contains(log, "\t\tCommand: " + c.line)) << c.line;
  }
}

TEST_F(InstallCommandsTest, DeletionModes) {
  const std::string file = kTemp + "\\GONE.TXT";
  struct Case {
    // Modes 0 and 1 delete a free file at once, and mode 2 leaves it until the restart. The
    // unknown mode 7 is logged but still deletes, and a missing field acts like an immediate
    // deletion. Modes 0 and 1 differ only for a file in use, which is tried after the table.
    const char* mode;
    bool goneNow;
    bool atRestart;
    bool invalid;
  } cases[] = {{"0", true, false, false}, {"1", true, false, false}, {"2", false, true, false},
               {"7", true, false, true}, {"", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteMachineFile(file, "x");
    // For the empty mode the comma is left out too, so the line really lacks the field instead of
    // having an empty one.
    std::string line = "d, 1, " + file + (*c.mode ? std::string(", ") + c.mode : std::string());
    Lines log = Run("ZemDelFiles = Del\r\n", "[Del]\r\n" + line + "\r\n");
    EXPECT_EQ(!MachineFileExists(file), c.goneNow);
    auto moves = standin::PendingDelayedMoves();
    EXPECT_EQ(!moves.empty(), c.atRestart);
    EXPECT_EQ(Contains(log, "DeleteFilesInfo::HandleCommand: invalid flag: 7"), c.invalid);
    // Carries out the deletion that mode 2 left pending and empties the list. Otherwise the next
    // case would find a pending move that is not its own.
    standin::SimulateRestart();
  }
  // A file in use: mode 0 fails, mode 1 defers.
  std::string inUse = InstallDriverFile("ZBQRN4DD.DLL");
  HMODULE loaded = LoadLibraryA(inUse.c_str());
  // Mode 0 gives up on a loaded file: the line is repeated as failed and nothing is scheduled.
  Lines log = Run("ZemDelFiles = Del\r\n", "[Del]\r\nd, 1, " + inUse + ", 0\r\n");
  EXPECT_TRUE(Contains(log, "\t\tCommand: d, 1, " + inUse + ", 0")) << Joined(log);
  EXPECT_TRUE(standin::PendingDelayedMoves().empty());
  // Mode 1 on the same loaded file schedules one deletion for the restart instead of failing.
  Run("ZemDelFiles = Del\r\n", "[Del]\r\nd, 1, " + inUse + ", 1\r\n");
  EXPECT_EQ(standin::PendingDelayedMoves().size(), 1u);
  FreeLibrary(loaded);
}

TEST_F(InstallCommandsTest, ArchivesExtractBesideThemselvesOrWhereTold) {
  const std::string archive = kTemp + "\\EX.ZIP";
  fs::copy_file(zbtest::BinDir() + "/ZBQRN4EX.ZIP", standin::MapPath(std::string_view(archive)));
  // The same archive is unpacked twice, without and with a folder. The first result lies in the
  // archive's own folder, with the subfolder Docs kept. C:\Elsewhere is not made by the test, so
  // the command has to create it.
  Run("ZemUnZipZipFile = Zip\r\n", "[Zip]\r\nz, 1, " + archive + "\r\nz, 1, " + archive + ", C:\\Elsewhere\r\n");
  EXPECT_TRUE(MachineFileExists(kTemp + "\\Docs\\README.TXT"));
  EXPECT_TRUE(MachineFileExists("C:\\Elsewhere\\ZBQRN4PP.DLL"));
  Lines log = Run("ZemUnZipZipFile = Zip\r\n", "[Zip]\r\nz, 1\r\n");
  EXPECT_TRUE(Contains(log, "UnZipInfo::HandleCommand: not enough arguments!")) << Joined(log);
}

// ---- driver and printer ----

TEST_F(InstallCommandsTest, PrinterData) {
  // Four bytes with the lowest first, as REG_DWORD is stored, so this is the number 7.
  standin::spooler::SetData("Office", "Kept", REG_DWORD, "\7\0\0\0", 4);
  // Longer than the 260 bytes the check reads: only the type counts.
  std::u16string longText(300, u'a');
  // The size is in bytes and includes the terminator: 301 characters of two bytes make 602.
  standin::spooler::SetData("Office", "Long", REG_SZ, longText.c_str(), (longText.size() + 1) * 2);
  standin::spooler::SetData("Office", "Typed", REG_DWORD, "\1\0\0\0", 4);
  // The 2 at the end of the last three lines keeps a value that already exists with the same type.
  // "Kept" therefore stays 7 instead of 1 and "Long" keeps its text, while "Typed" is a number
  // where a string is asked for and gets overwritten.
  Run("ZemPrtDrvData = Data\r\n",
      "[Data]\r\n"
      "a, 1, NUMBER, Hex, 0x10\r\n"
      "a, 1, number, Decimal, 10\r\n"
      "a, 1, BINARY, Binary, 0x0C\r\n"
      "a, 1, STRING, Text, %device% on %port%\r\n"
      "a, 1, OTHER, Other, x\r\n"
      "a, 1, NUMBER, Kept, 1, 2\r\n"
      "a, 1, STRING, Long, new, 2\r\n"
      "a, 1, STRING, Typed, new, 2\r\n");
  // Returns type and number together so that one comparison checks both. A missing value gives
  // type 0, and data that is not four bytes long gives the number 0.
  auto number = [](const char* name) {
    auto value = standin::spooler::GetData("Office", name);
    uint32_t n = 0;
    if (value && value->data.size() == 4) memcpy(&n, value->data.data(), 4);
    return std::make_pair(value ? value->type : 0u, n);
  };
  EXPECT_EQ(number("Hex"), std::make_pair(DWORD(REG_DWORD), 16u));
  EXPECT_EQ(number("Decimal"), std::make_pair(DWORD(REG_DWORD), 10u));
  // BINARY takes one number, not a list of bytes: 0x0C becomes 12 in four bytes and only the type
  // differs from a NUMBER value.
  EXPECT_EQ(number("Binary"), std::make_pair(DWORD(REG_BINARY), 12u));
  EXPECT_EQ(number("Kept"), std::make_pair(DWORD(REG_DWORD), 7u));
  // The stored data may include its terminator, so the text is cut at the first zero character
  // before it is compared.
  auto textOf = [](const char* name) {
    auto value = standin::spooler::GetData("Office", name);
    std::u16string wide(value ? value->data.size() / 2 : 0, u'\0');
    if (value) memcpy(wide.data(), value->data.data(), wide.size() * 2);
    return standin::WideToUtf8(wide.substr(0, wide.find(u'\0')));
  };
  // Macros are expanded in printer data, unlike in the arguments of a program line.
  EXPECT_EQ(textOf("Text"), "Test Driver on LPT1:");
  EXPECT_EQ(textOf("Other"), "x");
  EXPECT_EQ(textOf("Long"), std::string(300, 'a'));
  EXPECT_EQ(textOf("Typed"), "new");  // of another type: written
}

TEST_F(InstallCommandsTest, MonitorAndBidirectionalMode) {
  // The first line has all its fields but names an unknown monitor. The second names a known one
  // and lacks the last field. Each must give its own message.
  Lines log = Run("ZemAssociateMonitor = Mon\r\n", "[Mon]\r\nm, 1, Missing Port, 1\r\nm, 1, Local Port\r\n");
  EXPECT_TRUE(Contains(log, "MonitorInfo::HandleCommand: Missing Port does not exist.")) << Joined(log);
  EXPECT_TRUE(Contains(log, "MonitorInfo::HandleCommand: not enough arguments!"));

  // The driver's files, staged by the update, must exist for the re-registration.
  standin::spooler::Driver driver = *standin::spooler::FindDriver("Test Driver");
  for (const char* file : {"DRV.DLL", "UI.DLL"}) WriteMachineFile(std::string(standin::kDriverFolder) + "\\" + file, file);
  driver.driverPath = std::string(standin::kDriverFolder) + "\\DRV.DLL";
  driver.configFile = driver.dataFile = std::string(standin::kDriverFolder) + "\\UI.DLL";
  // The set-up's help file name has no file behind it. Clearing it leaves only files that exist
  // for the driver to be registered with again.
  driver.helpFile = "";
  standin::spooler::AddDriver(driver);
  log = Run("ZemAssociateMonitor = Mon\r\n", "[Mon]\r\nm, 1, Local Port, 1\r\n");
  EXPECT_TRUE(Contains(log, "MonitorInfo::HandleCommand: Printer Office needs an update!")) << Joined(log);
  EXPECT_EQ(standin::spooler::FindDriver("Test Driver")->monitor, "Local Port");
  // 0x800 is PRINTER_ATTRIBUTE_ENABLE_BIDI. The command changes two records, the driver's monitor
  // and this attribute of the printer, and the next run must find both already in place.
  EXPECT_EQ(standin::spooler::FindPrinter("Office")->attributes & 0x800, 0x800u);
  // Nothing more to do the second time.
  log = Run("ZemAssociateMonitor = Mon\r\n", "[Mon]\r\nm, 1, Local Port, 1\r\n");
  EXPECT_FALSE(Contains(log, "MonitorInfo::HandleCommand: Printer Office needs an update!")) << Joined(log);
}

TEST_F(InstallCommandsTest, DependentFiles) {
  const std::string folder = std::string(standin::kDriverFolder) + "\\";
  standin::spooler::Driver driver = *standin::spooler::FindDriver("Test Driver");
  // All five files exist from the start, so the cases differ only in what the script lists, not in
  // what is on disk.
  for (const char* file : {"DRV.DLL", "UI.DLL", "T.HLP", "DEP.INI", "NEW.INI"}) WriteMachineFile(folder + file, file);
  driver.driverPath = folder + "DRV.DLL";
  driver.configFile = driver.dataFile = folder + "UI.DLL";
  driver.helpFile = folder + "T.HLP";
  driver.dependentFiles = {folder + "DEP.INI"};
  standin::spooler::AddDriver(driver);
  struct Case {
    // CopyFiles holds section names or, after an @, single file names. A blank after the @ is
    // accepted. In a section line only the part before an equals sign counts, in any letter case,
    // so "dep.ini=source.ini" means the registered DEP.INI and needs no update.
    const char* copyFiles;
    const char* files;  // the lines of the section "F"
    bool updated;
  } cases[] = {
      {"F", "DEP.INI\r\nDRV.DLL\r\nUI.DLL\r\nT.HLP\r\n", false},  // the main files do not count
      {"@ DEP.INI, @DRV.DLL", "", false},
      {"F", "dep.ini=source.ini\r\n", false},
      {"F", "DEP.INI,DEP.IN_\r\n", true},  // one name, holding the comma
      {"F, @NEW.INI", "DEP.INI\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copyFiles);
    // Registers the driver with DEP.INI alone before every case. Otherwise the list written by a
    // case with an update would be the starting point of the next.
    standin::spooler::AddDriver(driver);
    Lines log = Run(std::string("CopyFiles = ") + c.copyFiles + "\r\n", std::string("[F]\r\n") + c.files);
    bool updated = Contains(log, "UpdateDepFilesInfo::Process: driver Test Driver needs an update");
    EXPECT_EQ(updated, c.updated) << Joined(log);
  }
  // The update registered the script's list: every file in the version folder.
  auto now = standin::spooler::FindDriver("Test Driver");
  // This is the result of the last case, where DEP.INI came from the section and NEW.INI from the
  // @ entry. Both are stored with the full folder although the script gives bare names.
  EXPECT_EQ(now->dependentFiles, (std::vector<std::string>{folder + "DEP.INI", folder + "NEW.INI"}));
}

// ---- registry and INI ----

TEST_F(InstallCommandsTest, RegistryLines) {
  // %device% in the script expands to the driver name, so the script's lines below lead to this
  // key.
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Test Driver";
  standin::registry::SetString(key, "Kept", "old");
  standin::registry::SetString(key, "Gone", "x");
  standin::registry::SetString(key, "", "default");
  PlaceZemlog();
  // A DelReg line without a value name removes the key's default value and leaves the key itself.
  // Lines with too few fields are logged and passed over. The uninstall line is there to hand the
  // queue to the journal with the identifier ID, which happens although its archive is missing.
  Run("DelReg = Del\r\nAddReg = Add\r\nZemUninstall = U\r\n",
      "[Del]\r\nHKLM, SOFTWARE\\Test\\%device%\r\nHKLM, SOFTWARE\\Test\\%device%, Gone\r\nHKLM\r\n"
      "[Add]\r\n"
      "HKLM, \"SOFTWARE\\Test\\%device%\", Empty\r\n"
      "HKLM, \"SOFTWARE\\Test\\%device%\", Number, 65537, 12\r\n"
      "HKLM, \"SOFTWARE\\Test\\%device%\", NotHex, 65537, 0x0C\r\n"
      "HKLM, \"SOFTWARE\\Test\\%device%\", Binary, 1, 5\r\n"
      "HKLM, \"SOFTWARE\\Test\\%device%\", Text, 131072, 5\r\n"
      "HKLM, \"SOFTWARE\\Test\\%device%\", Kept, 2, new\r\n"
      "HKLM, \"SOFTWARE\\Test\\a,b\", Comma, 0, c\r\n"
      "HKLM, Short\r\n"
      "[U]\r\nu, 1, " + kTemp + "\\MISSING.ZIP, ID\r\n");
  auto value = [&](const std::string& path, const char* name) { return standin::registry::GetValue(path, name); };
  EXPECT_FALSE(value(key, "Gone"));
  EXPECT_FALSE(value(key, ""));  // the key's default value
  EXPECT_EQ(value(key, "Empty")->type, DWORD(REG_SZ));
  // Two bytes are the terminator alone: a line without data writes an empty string, not a value of
  // length zero.
  EXPECT_EQ(value(key, "Empty")->data.size(), 2u);
  auto number = [&](const char* name) {
    auto v = value(key, name);
    uint32_t n = 0;
    if (v && v->data.size() == 4) memcpy(&n, v->data.data(), 4);
    return std::make_pair(v ? v->type : 0u, n);
  };
  EXPECT_EQ(number("Number"), std::make_pair(DWORD(REG_DWORD), 12u));
  EXPECT_EQ(number("NotHex"), std::make_pair(DWORD(REG_DWORD), 0u));
  // Flags 1 ask for binary data, which the program stores as a number with the message checked
  // below.
  EXPECT_EQ(number("Binary"), std::make_pair(DWORD(REG_DWORD), 5u));
  EXPECT_EQ(value(key, "Text")->type, DWORD(REG_SZ));
  EXPECT_EQ(value(key, "Kept")->data.size(), 8u);  // "old" kept
  // The comma lies inside the quotes, so it belongs to the key name and does not split the field.
  EXPECT_TRUE(value("HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\a,b", "Comma"));
  std::string log = Joined(ProgramLogOfCommands());
  EXPECT_NE(log.find("setupRegValue: binary type not supported, assuming DWORD"), std::string::npos);
  EXPECT_NE(log.find("PrtDrvDataInfo::HandleCommand: not enough arguments!"), std::string::npos);

  // Every value written or kept is recorded for the uninstaller, with the identifier.
  std::string journal = ReadMachineFile(kZemlogJournal);
  // A record holds the root, the quoted key and the value name but not the data, followed by the
  // type 3 and the identifier. Macros are already expanded, as the uninstaller does not have the
  // script.
  for (const char* item : {"Empty", "Number", "NotHex", "Binary", "Text", "Kept"})
    EXPECT_NE(journal.find(std::string("AddAnyItem|Uninstaller|HKLM, \"SOFTWARE\\Test\\Test Driver\", ") + item +
                           "|3|ID"),
              std::string::npos)
        << item << "\n" << journal;
  EXPECT_NE(journal.find("AddAnyItem|Uninstaller|HKLM, \"SOFTWARE\\Test\\a,b\", Comma|3|ID"), std::string::npos);
  EXPECT_NE(journal.find("AddDriverNameEx|Test Driver|ID|0"), std::string::npos);
}

TEST_F(InstallCommandsTest, IniLines) {
  const std::string ini = "C:\\WINDOWS\\NEW.INI";
  // The fields are file, section, entry to remove and entry to add. The added value ends at the
  // second equals sign, so %device%=a=b is written as Test Driver=a.
  Run("UpdateInis = Ini\r\n",
      "[Ini]\r\n" + ini + ", Printers, , %device%=a=b\r\n" + "C:\\WINDOWS\\NONE.INI, S, old=1\r\n" +
          "C:\\WINDOWS\\OTHER.INI, S, , \r\n" + ini + ", Printers\r\n");
  EXPECT_EQ(ReadMachineFile(ini), "[Printers]\r\nTest Driver=a\r\n");
  // Removing an entry from a file that does not exist must not create the file.
  EXPECT_FALSE(MachineFileExists("C:\\WINDOWS\\NONE.INI"));
  EXPECT_TRUE(Contains(ProgramLogOfCommands(), "UpdateIniInfo::HandleCommand: not enough arguments!"));

  // With both fields filled, the old entry goes and the new one is added in the same section.
  Run("UpdateInis = Ini\r\n", "[Ini]\r\n" + ini + ", Printers, Test Driver=a, Next=1\r\n");
  EXPECT_EQ(ReadMachineFile(ini), "[Printers]\r\nNext=1\r\n");

  // A port name with a line break would write a section of its own: refused.
  WriteMachineFile(ini, "[Printers]\r\n");
  // The script is written here because Run always passes LPT1: as the port, and this case needs a
  // port of its own.
  WriteMachineFile(script_, "[Manufacturer]\r\nModels\r\n[Models]\r\nTest Driver = Inst\r\n[Inst]\r\nUpdateInis = Ini\r\n"
                            "[Ini]\r\n" + ini + ", Printers, , %device%=%port%\r\n");
  ClearProgramLog();
  EXPECT_EQ(RunProgram("-i " + script_ + " -p \"LPT1:\r\n[boot]\r\nshell=evil.exe\" -n Office"), 0);
  // An exact comparison: neither the injected section nor a shortened entry may have reached the
  // file.
  EXPECT_EQ(ReadMachineFile(ini), "[Printers]\r\n");
  Lines log = ProgramLogOfCommands();
  // Two lines are expected: the command reports that its write failed, and the helper below it
  // gives the reason and the file.
  EXPECT_TRUE(Contains(log, "UpdateIniInfo::HandleCommand: QuickWriteIniString failed.")) << Joined(log);
  EXPECT_TRUE(Contains(log, "quick_write_helper: a line break in a section, key or value of " + ini + " is refused."));
}

// ---- shortcuts ----

TEST_F(InstallCommandsTest, Shortcuts) {
  Lines log = Run("ZemAddGroup = G\r\n",
                  "[G]\r\n"
                  "g, 1, programs, %Group%, Mine, C:\\WINDOWS\\NOTEPAD.EXE, one two\r\n"
                  "g, 1, Nowhere, %Group%, Common, C:\\WINDOWS\\NOTEPAD.EXE\r\n"
                  "g, 1, DESKTOP, , Direct, C:\\WINDOWS\\NOTEPAD.EXE\r\n"
                  "g, 1, PRINTERS, %Group%, Virtual, C:\\WINDOWS\\NOTEPAD.EXE\r\n"
                  "g, 1, PROGRAMS, %Group%\r\n");
  // Parses the bytes of the link file, so the target and arguments are checked as stored and not
  // merely that a file exists.
  auto link = [&](const std::string& path) {
    std::string bytes = ReadMachineFile(path);
    return zbtest::ReadLink(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  };
  auto mine = link("C:\\Documents and Settings\\User\\Start Menu\\Programs\\Test Group\\Mine.LNK");
  ASSERT_TRUE(mine);
  EXPECT_EQ(*mine->targetPath, "C:\\WINDOWS\\NOTEPAD.EXE");
  EXPECT_EQ(*mine->arguments, "one two");
  // "Nowhere" is no known folder name, so the link lands in the Programs folder of all users.
  EXPECT_TRUE(link("C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Test Group\\Common.LNK"));
  // With an empty group the link lies directly in the named folder.
  EXPECT_TRUE(link("C:\\Documents and Settings\\User\\Desktop\\Direct.LNK"));
  // A virtual folder has no path: no link anywhere, the five lines, and the line counts.
  EXPECT_FALSE(MachineFileExists("C:\\Test Group\\Virtual.LNK"));
  // The five lines must follow one another, so they are searched as a sequence. The folder is
  // shown as \Test Group because the virtual folder contributes nothing before the backslash.
  Lines failed = {"StartMenuInfo::HandleCommand: failed to create link.", "\tLink folder: \\Test Group",
                  "\tItem name: Virtual", "\tTarget file: C:\\WINDOWS\\NOTEPAD.EXE", "\tArguments: "};
  auto at = std::search(log.begin(), log.end(), failed.begin(), failed.end());
  EXPECT_NE(at, log.end()) << Joined(log);
  EXPECT_FALSE(Contains(log, "\t\tCommand: g, 1, PRINTERS, %Group%, Virtual, C:\\WINDOWS\\NOTEPAD.EXE"));
  EXPECT_TRUE(Contains(log, "StartMenuInfo::HandleCommand: not enough arguments!"));
}

// ---- the uninstaller and the uninstall-log queue ----

class UninstallerCommandTest : public InstallCommandsTest {
 protected:
  // The base set-up comes first, since it creates the script path and the driver. The archive is
  // placed in the driver folder while unpacking goes to the temporary folder, so a test can tell
  // the two locations apart.
  void SetUp() override {
    InstallCommandsTest::SetUp();
    PlaceZemlog();
    archive_ = std::string(standin::kDriverFolder) + "\\U.ZIP";
    fs::copy_file(zbtest::BinDir() + "/ZBQRN4UN.ZIP", standin::MapPath(std::string_view(archive_)));
    WriteMachineFile(kTemp + "\\SRC.TXT", "file");
  }
  // Runs one uninstall section, by default together with a file installation that puts a record in
  // the queue. The uninstall line stands first in the script, yet the journal holds the file's
  // record, so the program handles files before the uninstaller whatever their order in the
  // section.
  Lines RunUninstaller(const std::string& uninstallLines, bool queueSomething = true) {
    std::string install = "ZemUninstall = U\r\n";
    std::string sections = "[U]\r\n" + uninstallLines;
    if (queueSomething) {
      install += "ZemInstallFile = F\r\n";
      sections += "[F]\r\nf, 1, C:\\Installed\\A.TXT, " + kTemp + "\\SRC.TXT, " + kTemp + "\\A.TMP, 0, 1\r\n";
    }
    return Run(install, sections);
  }
  std::string archive_;
};

TEST_F(UninstallerCommandTest, ExtractsRunsTheEngineAndHandsTheQueueOver) {
  Lines log = RunUninstaller("u, 1, " + archive_ + ", ID\r\n");
  // The folder's name follows from the archive's name alone, so it is the same for every run on
  // that archive. A later test depends on this to put something there beforehand.
  const std::string folder = kTemp + "\\U.ZIP_Extracted";
  EXPECT_TRUE(Contains(log, "UninstallerInfo::HandleCommand: installation returned code 0")) << Joined(log);
  EXPECT_TRUE(MachineFileExists("C:\\Program Files\\Zembrik\\Uninstall\\ZBUNINST.EXE"));
  // The engine in the archive writes each call with its arguments to engine.txt. This shows what
  // the program passed to it, and that the file exists at all shows that the engine ran.
  std::string engine = ReadMachineFile(kTemp + "\\engine.txt");
  EXPECT_NE(engine.find("SetWorkingDirA|" + folder + "\\Install\\x86\n"), std::string::npos) << engine;
  EXPECT_NE(engine.find("SetLanguageA|en_US\n"), std::string::npos);
  EXPECT_NE(engine.find("DoInstallA|" + folder + "\\Temp.isf||\n"), std::string::npos);
  // The engine's file was loaded while the folder went: it goes at the restart.
  EXPECT_TRUE(MachineFileExists(folder + "\\Install\\x86\\Engine.dll"));
  EXPECT_FALSE(MachineFileExists(folder + "\\Temp.isf"));
  standin::SimulateRestart();
  EXPECT_FALSE(MachineFileExists(folder));

  // The whole journal is compared: item records come first, then one record for the driver, and
  // nothing appears twice.
  EXPECT_EQ(ReadMachineFile(kZemlogJournal),
            "AddAnyItem|Uninstaller|C:\\Installed\\A.TXT|1|ID\nAddDriverNameEx|Test Driver|ID|0\n");
  // Reads the records back through the class for the uninstall log, so the journal text and the
  // stored log are both checked.
  UninstallLog recorded(0);
  CStdStringList files(CStdStringList::kUnique);
  recorded.ListItems(kItemFile, "Uninstaller", files);
  EXPECT_EQ(std::vector<std::string>(files.begin(), files.end()), std::vector<std::string>{"C:\\Installed\\A.TXT"});
  EXPECT_TRUE(recorded.IsInList("Driver Test Driver", "InstalledBy", "ID"));
  EXPECT_EQ(recorded.GetSpecialValue("Driver Test Driver", "DriverName"), "Test Driver");
}

TEST_F(UninstallerCommandTest, AnotherPartyRunningSkipsTheEngineButNotTheQueue) {
  // This setting marks another installer as running. The engine must then be skipped, while the
  // records still have to be handed over or the installed files would be unknown to the
  // uninstaller.
  SetSetting("Running", "1");
  Lines log = RunUninstaller("u, 1, " + archive_ + ", ID\r\n");
  EXPECT_TRUE(Contains(log, "UninstallInfo::HandleCommand: Skipping - custom installer is running.")) << Joined(log);
  EXPECT_FALSE(MachineFileExists(kTemp + "\\engine.txt"));
  EXPECT_NE(ReadMachineFile(kZemlogJournal).find("AddDriverNameEx|Test Driver|ID|0"), std::string::npos);
}

TEST_F(UninstallerCommandTest, APlantedFolderIsReplacedByAFreshOne) {
  const std::string folder = kTemp + "\\U.ZIP_Extracted";
  WriteMachineFile(folder + "\\Install\\x86\\Engine.dll", "planted");
  WriteMachineFile(folder + "\\planted.txt", "planted");
  // A link in its place, to a folder of someone else's, is removed as a link.
  fs::create_directories(standin::MapPath(std::string_view("C:\\Theirs")));
  WriteMachineFile("C:\\Theirs\\keep.txt", "theirs");
  RunUninstaller("u, 1, " + archive_ + "\r\n");
  // The planted Engine.dll is plain text and could not have written this report, so the engine
  // from the archive must have replaced it.
  EXPECT_NE(ReadMachineFile(kTemp + "\\engine.txt").find("installed|"), std::string::npos);
  EXPECT_FALSE(MachineFileExists(folder + "\\planted.txt"));
  // The folder of the first run still holds the engine's file until a restart. It must be gone
  // before a link can be made under the same name.
  standin::SimulateRestart();
  fs::create_directory_symlink(standin::MapPath(std::string_view("C:\\Theirs")), standin::MapPath(std::string_view(folder)));
  RunUninstaller("u, 1, " + archive_ + "\r\n");
  // Had the removal followed the link, this file would have been deleted with the contents of the
  // folder.
  EXPECT_EQ(ReadMachineFile("C:\\Theirs\\keep.txt"), "theirs");
  EXPECT_FALSE(fs::is_symlink(standin::MapPath(std::string_view(folder))));
}

TEST_F(UninstallerCommandTest, MissingEngineMissingArchiveAndTwoLines) {
  const std::string empty = kTemp + "\\EMPTY.ZIP";
  // This is the archive of the extraction test, which unpacks well but holds no engine. The
  // failure therefore comes from loading, not from unpacking.
  fs::copy_file(zbtest::BinDir() + "/ZBQRN4EX.ZIP", standin::MapPath(std::string_view(empty)));
  Lines log = RunUninstaller("u, 1, " + empty + "\r\n");
  std::string path = kTemp + "\\EMPTY.ZIP_Extracted\\Install\\x86\\Engine.dll";
  auto at = std::find_if(log.begin(), log.end(), [&](const std::string& l) {
    return l.rfind("InstallEngine::loadTheDll: could not load " + path + " (error code: ", 0) == 0;
  });
  ASSERT_NE(at, log.end()) << Joined(log);
  // Each of the four functions the program asks for is looked up even though the library did not
  // load, and each lookup logs its own line. A change in the number of calls changes this count.
  EXPECT_EQ(std::count(log.begin(), log.end(), "InstallEngine::ourGetProcAddress: DLL has not been loaded."), 4);
  EXPECT_TRUE(Contains(log, "UninstallerInfo::HandleCommand: installation returned code 0"));

  // The same missing archive is named twice to show that a failed extraction does not stop the
  // next line.
  log = RunUninstaller("u, 1, " + kTemp + "\\NONE.ZIP\r\nu, 1, " + kTemp + "\\NONE.ZIP\r\n");
  EXPECT_TRUE(Contains(log, "UninstallerInfo::HandleCommand: could not extract " + kTemp + "\\NONE.ZIP to " + kTemp +
                                "\\NONE.ZIP_Extracted"))
      << Joined(log);
  // Each line hands the queue over again (the first run's records are in the journal too).
  std::string journal = ReadMachineFile(kZemlogJournal);
  // One record from the first run and one from each of the two lines here make three. Stepping on
  // by one after each match keeps the search from finding the same place again.
  size_t handed = 0;
  for (size_t at = 0; (at = journal.find("AddDriverNameEx|", at)) != std::string::npos; ++at) ++handed;
  EXPECT_EQ(handed, 3u);
}

TEST_F(UninstallerCommandTest, AnEngineWithoutTheExportsDoesNothing) {
  // Another module under the engine's name: every call finds no export.
  const std::string archive = kTemp + "\\OTHER.ZIP";
  std::string command = zbtest::BinDir() + "/zipmake " + standin::MapPath(std::string_view(archive)) +
                        " Install/x86/Engine.dll=" + zbtest::BinDir() + "/payload/ZBQRN4PP.DLL";
  // The archive is built on the spot and must exist before the run. Otherwise the test would end
  // up checking a failed extraction.
  ASSERT_EQ(system(command.c_str()), 0);
  Lines log = RunUninstaller("u, 1, " + archive + "\r\n");
  EXPECT_TRUE(Contains(log, "UninstallerInfo::HandleCommand: installation returned code 0")) << Joined(log);
  // Here the library did load, so this message must be missing. It marks the difference from the
  // test before, where no library was there to search.
  EXPECT_FALSE(Contains(log, "InstallEngine::ourGetProcAddress: DLL has not been loaded."));
  EXPECT_FALSE(MachineFileExists(kTemp + "\\engine.txt"));
  EXPECT_FALSE(MachineFileExists("C:\\Program Files\\Zembrik\\Uninstall\\ZBUNINST.EXE"));
}

TEST_F(UninstallerCommandTest, TheUninstallLogLibraryKeepsEachRecordOnceAndRefusesItemlessTypes) {
  // The test loads the library into its own process and calls the export directly, without the
  // program and its queue in between.
  HMODULE library = LoadLibraryA("C:\\WINDOWS\\system32\\ZEMLOG.DLL");
  ASSERT_NE(library, nullptr);
  using AddAnyItemFn = int(WINAPI*)(const char*, const char*, int32_t, const char*);
  // The cast goes through void* because a direct cast between unrelated function pointer types
  // draws a compiler warning.
  auto add = reinterpret_cast<AddAnyItemFn>(reinterpret_cast<void*>(GetProcAddress(library, "AddAnyItem")));
  ASSERT_NE(add, nullptr);
  struct Case {
    int32_t type;
    int accepted;
  } cases[] = {{1, 1}, {1, 1}, {3, 1}, {2, 1}, {0, 0}, {7, 0}, {9, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(add("Uninstaller", "C:\\X.TXT", c.type, "ID"), c.accepted) << c.type;
  EXPECT_EQ(add("", "C:\\X.TXT", 1, ""), 0);
  FreeLibrary(library);
  UninstallLog log(0);
  CStdStringList files(CStdStringList::kUnique);
  log.ListItems(kItemFile, "Uninstaller", files);
  EXPECT_TRUE(files.empty());  // the second record of type 2 took the value's mark
  // Type 2 was added after type 1 for the same file name, so the one file is listed under
  // kItemFileOther only. The list object is reused, which works because it was just found empty.
  log.ListItems(kItemFileOther, "Uninstaller", files);
  EXPECT_EQ(files.size(), 1u);
  EXPECT_EQ(log.Sections().size(), 4u);  // Install, _Files, _Reg, _Special
}

TEST_F(UninstallerCommandTest, TheUninstallLogLibraryIsLoadedOnlyFromTheSystemFolderAndOnlyWithSomethingQueued) {
  // Without the file installation nothing is queued, and the missing journal shows that the
  // library was never asked to write.
  RunUninstaller("u, 1, " + archive_ + "\r\n", false);
  EXPECT_FALSE(MachineFileExists(kZemlogJournal));  // nothing queued: not loaded
  // A copy planted beside the program (first in a search by name) that lacks AddAnyItem.
  fs::copy_file(zbtest::BinDir() + "/doubles/ZEMLOG.DLL",
                standin::MapPath(std::string_view(std::string(standin::kDriverFolder) + "\\ZEMLOG.DLL")));
  Lines log = RunUninstaller("u, 1, " + archive_ + "\r\n");
  // The planted copy has no AddAnyItem, so loading it by bare name would have produced this
  // message. Its absence, together with the journal record, shows that the copy in the system
  // folder was used.
  EXPECT_FALSE(Contains(log, "ZemdrvinEngine::FlushLogOps: could not get address of AddAnyItem")) << Joined(log);
  EXPECT_NE(ReadMachineFile(kZemlogJournal).find("AddAnyItem|"), std::string::npos);
  // Only the planted copy is left now. The program has to report a failed load and must not fall
  // back to the one beside it.
  fs::remove(standin::MapPath(std::string_view("C:\\WINDOWS\\system32\\ZEMLOG.DLL")));
  log = RunUninstaller("u, 1, " + archive_ + "\r\n");
  // The error code ends the line and may vary, so only the text before it is compared.
  auto failed = std::find_if(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("ZemdrvinEngine::FlushLogOps: Could not load ZemLog, error code ", 0) == 0;
  });
  EXPECT_NE(failed, log.end()) << Joined(log);
}

}  // namespace
