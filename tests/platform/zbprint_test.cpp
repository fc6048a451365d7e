// The main job run as a process: the arguments it refuses (each with a message naming
// the option and exit code 2), the automatic output language it takes, the capabilities
// it asks of a PCL XL printer, and the test document it prints in each output language.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/machine.h"

namespace zbtest {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class ZbprintTest : public MachineTest {
 protected:
  Outcome Run(const std::vector<std::string>& args) {
    std::string command = Quoted(BinDir() + "/zbprint");
    for (const std::string& arg : args) command += " " + Quoted(arg);
    Outcome outcome;
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    if (!out) return outcome;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) outcome.output.append(buffer, n);
    int status = pclose(out);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
  }
};

TEST_F(ZbprintTest, RefusesBadArgumentsWithAMessageNamingTheOption) {
  const std::string file = root_ + "/a-file";
  std::ofstream(file) << "not a folder";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--resolution", "0"}, "--resolution \"0\""},
      {{"--resolution", "abc"}, "--resolution \"abc\""},
      {{"--resolution", "600dpi"}, "--resolution \"600dpi\""},
      {{"--resolution", "66136"}, "--resolution \"66136\""},  // would wrap to 600
      {{"--resolution", "4801"}, "--resolution \"4801\""},
      {{"--resolution", "49"}, "--resolution \"49\""},
      {{"--language", "257"}, "--language \"257\""},  // would wrap to 1
      {{"--language", "3"}, "--language \"3\""},
      {{"--language", "-1"}, "--language \"-1\""},
      {{"--root", ""}, "--root \"\""},
      {{"--root", file}, "--root \"" + file + "\": the machine database cannot be opened"},
      {{"--root", file + "/below"}, "--root \"" + file + "/below\": the machine database cannot be opened"},
      {{"--language"}, "--language needs a value"},
      {{"--copies", "2"}, "unknown option \"--copies\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    std::vector<std::string> args = {"--root", root_ + "/job"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
    EXPECT_NE(outcome.output.find("zbprint: " + c.message), std::string::npos) << outcome.output;
  }
  EXPECT_FALSE(fs::exists(root_ + "/job"));  // nothing was set up
}

TEST_F(ZbprintTest, TheAutomaticLanguageResolvesToAPageLanguage) {
  Outcome outcome = Run({"--root", root_ + "/job", "--language", "6", "--resolution", "300"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("300 dpi"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("output language written back to the settings record: 1\n"), std::string::npos)
      << outcome.output;
}

TEST_F(ZbprintTest, APclXlPrinterTellsItsCapabilitiesWithTheirNames) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line : {"capabilities of \"Zembrik XL 4500\" (DeviceCapabilitiesW): 15 papers, among them\n",
                           "      1 Letter               215.9 x 279.4 mm\n",
                           "    4 paper sources: 1 \"Tray 1\", 2 \"Tray 2\", 4 \"Manual feed\", "
                           "7 \"Automatically select\"\n",
                           "    3 resolutions: 600 1200 300 dpi; duplex 1\n",
                           "    custom sizes from 91.4 x 182.9 mm to 297.2 x 419.1 mm\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
}

TEST_F(ZbprintTest, TheSettingsTravelAsDriverConfigurationDataToASecondPrinter) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line : {"DefDrvCfgData of \"Zembrik Laser\": ", " items: 0x100 0x103 0x102 ",
                           "ConvertPrtIntoDCD(\"Zembrik Laser\", 3 copies): result 0, ",
                           "Cfi2DrvForceDCDIntoPrtObj(\"Zembrik Laser (copy)\"): result 0 (0 stored); its settings now "
                           "print 3 copies\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
}

TEST_F(ZbprintTest, PrintsTheTestPageInEachLanguageAndSaysWhereEachJobIs) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* title : {"PCL5", "PCL XL", "monochrome raster", "halftoned tiles", "halftoned 4-bit tiles",
                            "journal"}) {
    SCOPED_TRACE(title);
    size_t line = outcome.output.find(std::string("\n") + title + " job ");
    ASSERT_NE(line, std::string::npos) << outcome.output;
    size_t host = outcome.output.find("(" + root_ + "/job/c/WINDOWS/system32/spool/PRINTERS/", line);
    EXPECT_LT(host, outcome.output.find('\n', line + 1)) << outcome.output;
  }
  // The PCL5 document has its text page and names its faces.
  EXPECT_NE(outcome.output.find("PCL5 text page: the device faces CG Times (W1), Courier (W1) and Univers (W1); "
                                "DejaVu Sans (FontSubstitutes \"DejaVu Sans=Univers\")\nPCL5 job 1: "),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find(" bytes, 4 pages, "), std::string::npos) << outcome.output;
  // Its engine-face text goes as soft fonts, which the summary names.
  size_t pcl5 = outcome.output.find("\nPCL5 job 1: ");
  size_t fonts = outcome.output.find("\n  soft fonts sent: bitmap 16385 (", pcl5);
  EXPECT_LT(fonts, outcome.output.find("\nPCL XL job ")) << outcome.output;
  EXPECT_LT(outcome.output.find("; TrueType 16386 (", fonts), outcome.output.find("\nPCL XL job ")) << outcome.output;
  // The raster languages print at 600 dpi in several bands a page (the 2-bit tile
  // document with its text page).
  for (const char* title : {"monochrome raster job 3: ", "halftoned tiles job 4: ", "halftoned 4-bit tiles job 5: "}) {
    size_t line = outcome.output.find(title);
    ASSERT_NE(line, std::string::npos) << title << outcome.output;
    std::string text = outcome.output.substr(line, outcome.output.find('\n', line) - line);
    int bands[3] = {};
    ASSERT_NE(text.find(" pages in "), std::string::npos) << text;
    ASSERT_EQ(sscanf(text.substr(text.find(" pages in ")).c_str(), " pages in %d and %d and %d bands", &bands[0],
                     &bands[1], &bands[2]),
              3)
        << text;
    for (int n : bands) EXPECT_GE(n, 4) << text;
  }
  // How each job's text went: each way appears where the language has it.
  // (PCL XL clips text of any clip itself; as graphics only device faces go as text.)
  const char* three = " text runs: %d drawn; %d as device text, %d as downloaded text, %d as outlines";
  struct Runs {
    const char* job;
    const char* format;
    int ways;
    std::vector<int> some;  // the ways that must have runs
  } runs[] = {
      {"\nPCL5 job 1: ", three, 3, {1, 2, 3}},
      {"\nPCL XL job 2: ", three, 3, {1, 2}},
      {"\nhalftoned tiles job 4: ", " text runs: %d drawn; %d replayed after their band, %d rasterized", 2, {1, 2}},
      {"\nPCL5 TrueType as graphics job 8: ", three, 3, {1, 3}},
      {"\nPCL XL TrueType as graphics job 9: ", three, 3, {1, 3}},
  };
  for (const Runs& r : runs) {
    SCOPED_TRACE(r.job);
    size_t at = outcome.output.find(r.job);
    ASSERT_NE(at, std::string::npos) << outcome.output;
    size_t line = outcome.output.find("\n  text runs: ", at);
    ASSERT_NE(line, std::string::npos) << outcome.output;
    int n[4] = {};
    ASSERT_EQ(sscanf(outcome.output.c_str() + line + 1, r.format, &n[0], &n[1], &n[2], &n[3]), r.ways + 1)
        << outcome.output.substr(line, 120);
    EXPECT_EQ(n[1] + n[2] + (r.ways == 3 ? n[3] : 0), n[0]);
    for (int w : r.some) EXPECT_GT(n[w], 0) << w << outcome.output.substr(line, 120);
  }
  // What the driver answers each language's escapes.
  for (const char* line :
       {"PCL5 escapes: supported 17:yes 19:yes 20:yes 5008:yes 5012:yes 5015:no 16383:yes; GETTECHNOLOGY \"PCL\"; "
        "5008: settings version 566\n",
        "PCL XL escapes: supported 17:yes 19:yes 20:yes 5008:yes 5012:yes 5015:no 16383:yes; GETTECHNOLOGY \"PCL XL\"; "
        "5008: settings version 566\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
  EXPECT_NE(outcome.output.find("driver pool blocks still live after the devices were disabled: 0\n"),
            std::string::npos)
      << outcome.output;
}

// After the install the family's print processor is the printer's: a journaled document
// is played back as a printer job.
TEST_F(ZbprintTest, AJournaledDocumentIsPlayedBackByThePrintProcessor) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("journaled document: journal job 11, 1 page, "), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("journaled document: played by the print processor as RAW job 12 \"zbprint journaled "
                                "document\""),
            std::string::npos)
      << outcome.output;
}

TEST_F(ZbprintTest, AnApplicationsSettingsAreMergedByTheDocumentPropertiesAndPrinted) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line : {"DocumentPropertiesW(mode 0): the printer's settings record takes 1256 bytes\n",
                           "(3 copies, landscape, A4): IDOK, 3 copies, orientation 2, paper 9, a full driver record\n",
                           "merged settings job "})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
}

TEST_F(ZbprintTest, OpensBothSheetsOfAPrinterShowsEachPageSavesItAndReachesTheProfiles) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line :
       {"  document sheet pages:\n    template 5002 \"Setup\", Help\n", "    template 5041 \"Configurations\", Help\n",
        "    template 5000 \"About\"\n", "  printer sheet pages:\n    template 5021 \"Device Options\", Help\n",
        "DocumentPropertiesW(DM_PROMPT | DM_UPDATE) of \"Zembrik XL 4500\", each page shown, then Apply and OK: 1 (IDOK); "
        "7 pages saved as ",
        "PrinterProperties of \"Zembrik XL 4500\", each page shown, then Apply and OK: 1 (TRUE); 3 pages saved as ",
        "    PrinterConfig: version 1, ", "    DCDPrtPropOK: 1\n",
        "Profiles of \"Zembrik XL 4500\": \"Draft\" made with 3 copies (0), factory defaults applied (0): 1 copies, "
        "\"Draft\" applied (0): 3 copies\n",
        "    listed: Factory Defaults (kind 4); Draft (kind 9);\n", "    stored by the profile library: 9|9.1.0.0|Draft|",
        "PrinterProperties of \"Zembrik XL 4500\" on the Device options page: duplex unit added, 64 MB typed, the "
        "printer asked, OK: 1;",
        "    PrinterConfig: version 1, trays 1-5 3 0 0 0 0, duplex unit installed,",
        "    settings: 20 (memory) 96 MB, 24 (installed sources) 0x"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
  for (const char* picture : {"/job/sheets/document-page-1.png", "/job/sheets/document-page-7.png",
                              "/job/sheets/printer-page-3.png", "/job/device/device-page.png"})
    EXPECT_TRUE(std::filesystem::exists(root_ + picture) && std::filesystem::file_size(root_ + picture) > 0) << picture;
}

// The user's choices on the XL 4500's Setup and Paper pages come back in the settings
// record OK returns, and the job printed with it carries them.
TEST_F(ZbprintTest, TheSettingsChosenOnTheSetupAndPaperPagesArePrinted) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line :
       {"of \"Zembrik XL 4500\": 3 collated copies, landscape, long-edge two-sided, 4 pages per sheet (order 1) with "
        "borders; A4, Tray 2, Lower bin; OK: 1 (IDOK)\n",
        "    returned: dmCopies 3, dmCollate 1, dmOrientation 2, dmDuplex 2, dmPaperSize 9, dmDefaultSource 2, output "
        "bin 1, pages per sheet code 3, order 1, borders 1\n",
        "(2 taken)\n", "      @PJL SET ZCOLLATION = ON\n",
        "      first page: Orientation 1 MediaSize 2 MediaSource 5 DuplexPageMode 0\n",
        "      first page's copies: 3\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
  for (const char* picture : {"/job/choices/setup-page.png", "/job/choices/paper-page.png",
                              "/job/choices/summary-setup.png", "/job/choices/summary-paper.png"})
    EXPECT_TRUE(std::filesystem::exists(root_ + picture) && std::filesystem::file_size(root_ + picture) > 0) << picture;
}

// The second watermark chosen on the XL 4500's Overlay page, and monochrome and a slider
// on the CL 5500's colour pages, come back from OK.
TEST_F(ZbprintTest, TheOverlayAndColourPagesReturnTheirChoices) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line :
       // The User customisation step made "DRAFT" with id 1 first: "Draft" replaces it under
       // the next free id, and "Confidential" takes id 1.
       {"    watermark \"Draft\" (\"DRAFT\") stored as id 2\n",
        "    watermark \"Confidential\" (\"CONFIDENTIAL\") stored as id 1\n",
        "returned: pairing 0, second mode 1, first watermark id 0, second watermark id 1, overlays \"\" and \"\"\n",
        "DocumentPropertiesW(DM_PROMPT | DM_UPDATE | DM_OUT_BUFFER) of \"Zembrik CL 5500\", OK: 1 (IDOK)\n",
        "returned: dmColor 1, text mode 0, text adjustments -40, 0, 14\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
  for (const char* picture : {"/job/pages/overlay-page.png", "/job/pages/overlay-page-watermarks.png",
                              "/job/pages/colour-page.png", "/job/pages/advanced-colour-page.png"})
    EXPECT_TRUE(std::filesystem::exists(root_ + picture) && std::filesystem::file_size(root_ + picture) > 0) << picture;
}

// A stored watermark named by a PCL XL document's settings is drawn on each page by the
// interface library's document events, the chosen landscape A4 page's diagonal giving
// its angle and the intensity lightening its colour.
TEST_F(ZbprintTest, AStoredWatermarkIsDrawnOnEachPageOfADocumentThatNamesIt) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line : {"watermark \"Proof\" stored with id 3: ", "\nwatermarked PCL XL job ",
                           "\n  page 1: watermark \"PROOF\" at 36 degrees in colour 227,127,127\n"
                           "  page 2: watermark \"PROOF\" at 36 degrees in colour 227,127,127\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
}

// The Web access page opens its first topic through the redirect page and the interpreter,
// and the URL dialog stores the configuration file typed into it.
TEST_F(ZbprintTest, TheWebAccessPageOpensATopicAndStoresTheTypedConfiguration) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line :
       {"    started (CreateProcessW): application C:\\WINDOWS\\system32\\cmd.exe, command line cmd.exe /c start "
        "\"\" \"C:\\WINDOWS\\TEMP\\ZkReDir.htm\", show 0, exit code 0\n",
        "content=\"1; url=https://printers.example/models?code=10&amp;topic=home\"></BODY></HTML>\n",
        "    the interpreter's start: start|C:\\WINDOWS\\TEMP\\ZkReDir.htm\n",
        "    ConfigurationFile now \"C:\\Program Files\\Zembrik\\Web\\other.ini\"\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
  for (const char* picture : {"/job/web/web-access-page.png", "/job/web/about-page.png"})
    EXPECT_TRUE(std::filesystem::exists(root_ + picture) && std::filesystem::file_size(root_ + picture) > 0) << picture;
}

// The resolution, enhancement pair and TrueType choice made on the XL 4500's Graphics and
// Font pages come back in the settings record OK returns.
TEST_F(ZbprintTest, TheChoicesOfTheGraphicsAndFontPagesArePrinted) {
  Outcome outcome = Run({"--root", root_ + "/quality"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line :
       {"of \"Zembrik XL 4500\": 1200 dpi and \"Enhancement off\" on the Graphics page, TrueType as bitmaps on the "
        "Font page; OK: 1 (IDOK)\n",
        "    returned: dmPrintQuality 1200, dmYResolution 1200, dmDitherType 3, dmTTOption 1, enhancement 1, toner "
        "saving 1\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
  for (const char* picture : {"/quality/print-quality/graphics-page.png", "/quality/print-quality/font-page.png"})
    EXPECT_TRUE(std::filesystem::exists(root_ + picture) && std::filesystem::file_size(root_ + picture) > 0) << picture;
}

// Both sheets rerun with the property-sheet engine beside the interface library: its script's
// choices come back in the settings record and reach the printer's configuration and tables.
TEST_F(ZbprintTest, BothSheetsRunWithThePropertySheetEngine) {
  Outcome outcome = Run({"--root", root_ + "/job"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  for (const char* line :
       {"with the property-sheet engine ZBQRN4UI: 2 copies, A4, long-edge two-sided, 300 dpi, the watermark \"Engine\" "
        "added for every page; OK: 1;",
        "    returned: dmCopies 2, dmPaperSize 9, dmDuplex 2, dmPrintQuality 300, watermark bytes ",
        "custom form \"Engine form\" added; OK: 1;", "    PrinterConfig: tray 3 2, words ",
        "2=\"Engine paper\"", "2=\"Engine form\"", "2=\"Engine\", 3=\"ENGINE\""})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
  for (const char* picture : {"/job/engine/engine-document-sheet.png", "/job/engine/engine-printer-sheet.png"})
    EXPECT_TRUE(std::filesystem::exists(root_ + picture) && std::filesystem::file_size(root_ + picture) > 0) << picture;
}

}  // namespace
}  // namespace zbtest
