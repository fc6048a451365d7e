// The post-install engine driven in this process after a run: what the command line
// sets, the install directory, the installation language with its Strings sections,
// and macro expansion with the directory ids.
#include "install/engine/engine.h"

#include <standin/kernel_object.h>
#include <standin/registry_store.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include "install/lib/debug_log.h"
#include "install/install_test.h"

namespace {

// Checks the engine's state from inside the test process, through its getters, its macro expansion
// and its log file, where a separate process would show just an exit code and a log. The fixture
// lays down a log setting, a printer and a script that fit together, so that a run gets from the
// printer's driver to an install section. The tests then either parse a command line alone or make
// a whole run first, since language, install directory and built-in macros are read back after
// one. Script, settings and locale must be in place before the run that reads them.
class EngineTest : public zbtest::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // The engine takes its log file from the registry.
    SetSetting("ZemdrvinDebug", kLogFile);
    // The names tie the set-up together: RunEngine asks for printer P, whose driver Drv is the
    // entry under [Models] that leads to [Inst]. LPT9: comes back as %port% in the macro test.
    standin::spooler::Printer printer;
    printer.name = "P";
    printer.driver = "Drv";
    printer.port = "LPT9:";
    standin::spooler::AddPrinter(printer);
    // [Inst] leads through ZemUninstall to [Unst], whose "10, Zembrik\Files" becomes
    // C:\WINDOWS\Zembrik\Files, the folder $777$ expands to later. Several Strings entries collide
    // on purpose: "device" with a built-in macro, "10" with a directory id, and Percent and Dollar
    // hold delimiters in their values. Shared stands in several sections with different values, so
    // its expansion tells which section won.
    WriteMachineFile(kScript,
                     "[Manufacturer]\r\nModels\r\n"
                     "[Models]\r\nDrv = Inst\r\n"
                     "[Inst]\r\nZemUninstall = Unst\r\n"
                     "[Unst]\r\nZemInstallDir = 10, Zembrik\\Files\r\n"
                     "[Strings]\r\n"
                     "Name = \"Strings value\"\r\n"
                     "Shared = strings\r\n"
                     "device = from strings\r\n"
                     "10 = ten\r\n"
                     "Percent = \"50%\"\r\n"
                     "Dollar = $11$\r\n"
                     "= nameless\r\n"
                     "[Strings.0009]\r\nShared = language\r\nPrimary = primary\r\n"
                     "[Strings.0409]\r\nShared = country\r\n"
                     "[Strings.0007]\r\nShared = german\r\n"
                     "[Strings.0c0c]\r\nShared = canadian french\r\n");
  }
  // The language test replaces the user's locale and its last row leaves 0x0c0c behind. Putting
  // the default back keeps that from a later test such as the macro one, which expects 0409.
  void TearDown() override {
    standin::SetUserLocale(standin::UserLocale{});
    InstallTest::TearDown();
  }

  static void SetSetting(const std::string& name, const std::string& value) {
    standin::registry::SetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", name, value);
  }
  // The engine after a whole run on the script for printer P.
  int32_t RunEngine(ZemdrvinEngine& engine) { return engine.Run("-i " + kScript + " -n P -p LPT9:"); }

  // The path has no blanks, so the command lines can pass it unquoted. The install directory test
  // overwrites the file there for its own rows.
  static inline const std::string kScript = "C:\\WINDOWS\\TEMP\\engine.all";
};

// Parsing succeeds in the rows that give both a loadable script and a printer name. Switches
// already read keep their values when it fails: "-n -p" returns false, yet the printer name is
// "-p".
TEST_F(EngineTest, CommandLineFields) {
  struct Case {
    std::string line;
    bool ok, script, silent;
    const char* printer;
    const char* port;
  } cases[] = {
      {"-s -i " + kScript + " -d ZBQRN4DD.DLL -p \"LPT1:\" -n \"Office Laser\"", true, true, true, "Office Laser",
       "LPT1:"},
      {"-i " + kScript + " -d ZBQRN4DD.DLL -p \"LPT1:\" -n \"Office Laser\"", true, true, false, "Office Laser", "LPT1:"},
      {"-I " + kScript + " -N x -P y -S", true, true, true, "x", "y"},
      {"-n -p", false, false, false, "-p", ""},  // the pending switch takes "-p"
      {"-i -s -n x", false, false, false, "x", ""},  // -s is the script's path here
      {"-p", false, false, false, "", ""},
      {"-sx -i " + kScript + " -n x", true, true, false, "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new engine for each row, so that a script, name or silent flag from the row before can't
    // satisfy this one.
    ZemdrvinEngine engine;
    EXPECT_EQ(engine.parseCommandLine(c.line), c.ok);
    EXPECT_EQ(engine.getScript() != nullptr, c.script);
    EXPECT_EQ(engine.isSilent(), c.silent);
    EXPECT_EQ(engine.getPrintObjectName(), c.printer);
    EXPECT_EQ(engine.getPort(), c.port);
  }
}

// ZemInstallDir holds a directory id and an optional subfolder, joined with a backslash: "11,"
// gives the system folder with no trailing separator. Where no directory can be found the result
// is empty, and the run still ends with kExitDone.
TEST_F(EngineTest, InstallDirectoryFromTheUninstallInformation) {
  struct Case {
    const char* install;  // lines of [Inst]
    const char* uninstall;  // lines of [Unst] and of the default section
    const char* directory;
  } cases[] = {
      {"ZemUninstall = Unst", "[Unst]\r\nZemInstallDir = 10, Zembrik\\Files", "C:\\WINDOWS\\Zembrik\\Files"},
      {"ZemUninstall = Unst", "[Unst]\r\nZemInstallDir = 11,", "C:\\WINDOWS\\system32"},  // empty subfolder
      {"", "[Zem_Unst_Info]\r\nZemInstallDir = 10", "C:\\WINDOWS"},  // the default section
      {"ZemUninstall = Unst, Other", "[Unst]\r\nZemInstallDir = 10", ""},  // one name: "Unst, Other"
      {"ZemUninstall = Unst", "[Unst]\r\nZemInstallDir = 12, x", "\\x"},  // no directory 12: the subfolder alone
      {"ZemUninstall = Unst", "[Unst]\r\nOther = 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uninstall);
    // The install line has to follow the [Inst] header directly, and the uninstall text comes last
    // because it opens a section of its own.
    WriteMachineFile(kScript, std::string("[Manufacturer]\r\nModels\r\n[Models]\r\nDrv = Inst\r\n[Inst]\r\n") +
                                  c.install + "\r\n" + c.uninstall + "\r\n");
    ZemdrvinEngine engine;
    ASSERT_EQ(RunEngine(engine), kExitDone);
    EXPECT_EQ(engine.getInstallDirectory().GetFullPath(), c.directory);
  }
}

// A stored code found in the engine's table decides both hex codes; otherwise they come from the
// user's language, the primary one being its low ten bits: 0x0809 gives 0009. Shared is then
// sought under the country, the language and plain Strings, in that order. With 0809 there is no
// country section, so "language" wins; zh_TW has neither 0404 nor 0004 and ends at "strings".
TEST_F(EngineTest, LanguageChoosesTheStringsSections) {
  struct Case {
    const char* stored;  // InstallLanguageISO, empty for none
    WORD userLanguage;
    const char *isoLanguage, *isoCountry;
    const char* country;
    const char* language;
    const char* iso;
    const char* shared;
  } cases[] = {
      {"", 0x0409, "en", "US", "0409", "0009", "en_US", "country"},
      {"", 0x0c0c, "fr", "CA", "0c0c", "000c", "fr_CA", "canadian french"},
      {"", 0x0809, "en", "GB", "0809", "0009", "en_GB", "language"},
      {"de_DE", 0x0409, "en", "US", "0007", "0007", "de_DE", "german"},  // a row of a primary language only
      {"zh_TW", 0x0409, "en", "US", "0404", "0004", "zh_TW", "strings"},
      {"xx_XX", 0x0c0c, "fr", "CA", "0c0c", "000c", "xx_XX", "canadian french"},  // not in the table: the user's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + "/" + c.iso);
    standin::UserLocale locale;
    locale.languageId = c.userLanguage;
    locale.isoLanguage = c.isoLanguage;
    locale.isoCountry = c.isoCountry;
    standin::SetUserLocale(locale);
    SetSetting("InstallLanguageISO", c.stored);
    // Emptied so that the text searched for below can't be found in the output of an earlier row.
    WriteMachineFile(kLogFile, "");
    ZemdrvinEngine engine;
    ASSERT_EQ(RunEngine(engine), kExitDone);
    EXPECT_EQ(engine.getLanguageCode(), c.iso);
    std::string log = LogText();
    EXPECT_NE(log.find(std::string("ZemdrvinEngine::getStrings: Language Codes Found\r\n\tHex Country code: ") +
                       c.country + "\r\n\tHex Language code: " + c.language + "\r\n\tISO code: " + c.iso + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(engine.DecodeMacros("%shared%", kExpandAll), c.shared);
    // %lang_hex% carries the country code, not the primary language, while %lang% keeps a stored
    // code even if the table lacks it: the last row gives 0x0c0c|xx_XX.
    EXPECT_EQ(engine.DecodeMacros("%lang_hex%|%lang%", kExpandAll), std::string("0x") + c.country + "|" + c.iso);
  }
}

// Between percent signs a name is tried first and a directory id second, so %10% is "ten" but %11%
// the system folder; between dollar signs the number counts, so $10$ is C:\WINDOWS. The flags
// choose which kinds are filled in, and a macro of the other kind vanishes: "%name%$11$" leaves
// the system folder or "Strings value". An unpaired delimiter leaves the text as it was.
TEST_F(EngineTest, MacroExpansion) {
  ZemdrvinEngine engine;
  // The run supplies what the rows expand to: driver, port, language and install directory. One
  // engine serves all rows, as expansion is expected to depend on that state alone.
  ASSERT_EQ(RunEngine(engine), kExitDone);
  const std::string system = "C:\\WINDOWS\\system32";
  const std::string drivers = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86";
  struct Case {
    const char* text;
    uint32_t flags;
    std::string expanded;
    const char* logLine;  // the one line the expansion logs, or null
  } cases[] = {
      {"%name%", kExpandAll, "Strings value", nullptr},
      {"%NaMe% and %name%", kExpandAll, "Strings value and Strings value", nullptr},
      {"%shared%", kExpandAll, "country", nullptr},  // country over language over Strings
      {"%primary%", kExpandAll, "primary", nullptr},
      {"%device%", kExpandAll, "Drv", nullptr},  // the built-in value replaces the section's
      {"%Device%@%port%", kExpandAll, "Drv@LPT9:", nullptr},
      {"%lang_hex%", kExpandAll, "0x0409", nullptr},
      {"%11%\\x.dll", kExpandAll, system + "\\x.dll", nullptr},
      {"$11$", kExpandAll, system, nullptr},
      {"$ +11 tail$", kExpandAll, system, nullptr},  // blanks, a sign and text behind the number
      {"%10%", kExpandAll, "ten", nullptr},  // a macro named like an id wins
      {"$10$", kExpandAll, "C:\\WINDOWS", nullptr},
      {"$777$\\bin", kExpandAll, "C:\\WINDOWS\\Zembrik\\Files\\bin", nullptr},
      {"$66000$", kExpandAll, drivers, nullptr},
      {"$5000$", kExpandAll, drivers + "\\3", nullptr},
      {"$10000$", kExpandAll, drivers + "\\3", nullptr},
      {"$52$|$51$", kExpandAll, "C:\\WINDOWS\\system32\\spool\\drivers|C:\\WINDOWS\\system32\\spool", nullptr},
      {"$2$", kExpandAll, "C:\\WINDOWS\\TEMP", nullptr},
      {"$1$", kExpandAll, "C:\\WINDOWS", nullptr},
      {"%abc%", kExpandAll, "", nullptr},
      {"%%", kExpandAll, "", nullptr},
      {"%na$me%", kExpandAll, "", nullptr},  // the other delimiter is part of the name
      {"%percent%", kExpandAll, "50%", nullptr},  // values are not expanded again
      {"%dollar%", kExpandAll, "$11$", nullptr},
      {"$abc$", kExpandAll, "$abc$", "ZemdrvinEngine::DecodeMacros: invalid macro: abc"},
      {"size 100%", kExpandAll, "size 100%", "ZemdrvinEngine::DecodeMacros: Runaway macro in string size 100%"},
      {"a$b", kExpandAll, "a$b", "ZemdrvinEngine::DecodeMacros: Runaway macro in string a$b"},
      {"%12%", kExpandAll, "", "LookupDir: could not get directory for code 12"},
      {"$-3$", kExpandAll, "", "LookupDir: could not get directory for code -3"},
      {"%name%$11$", kExpandDirectories, system, nullptr},
      {"%11%", kExpandDirectories, system, nullptr},
      {"%name%$11$", kExpandNames, "Strings value", nullptr},
      {"%11%$abc$", kExpandNames, "", nullptr},
      {"plain text", 0, "plain text", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the run's own output and the previous row's, so the exact comparison below also
    // proves that a row without a log line logs nothing.
    WriteMachineFile(kLogFile, "");
    EXPECT_EQ(engine.DecodeMacros(c.text, c.flags), c.expanded);
    EXPECT_EQ(LogText(), c.logLine ? std::string(c.logLine) + "\r\n" : std::string());
  }
  EXPECT_EQ(ZemdrvinEngine::hexCode(0), "0000");
  // Four digits are a minimum width, not a limit: a larger value keeps its fifth digit.
  EXPECT_EQ(ZemdrvinEngine::hexCode(0x12345), "12345");
}

}  // namespace
