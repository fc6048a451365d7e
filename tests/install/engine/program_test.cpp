/*
 * Puts the program and its script on the test machine, runs the program with a given command line
 * tail and cuts its debug log into the parts that tests compare. The cuts build on one another:
 * the text is split into lines, the part from the command line echo on is taken from those, and
 * the summary or the commands' lines come out of that part. SetUp switches the log on through a
 * registry value, so it has to come before a run whose log is read.
 */
#include "program_test.h"

#include <standin/registry_store.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

namespace zbtest {

void ProgramTest::SetUp() {
  InstallTest::SetUp();
  programPath_ = InstallDriverFile("ZBQRN4PI.EXE");
  scriptPath_ = InstallDriverFile("ZBQRN4DA.ALL");
  SetSetting("ZemdrvinDebug", kProgramLog);
}

int ProgramTest::RunProgram(const std::string& tail) {
  DWORD code = 0;
  return RunProcess(programPath_ + " " + tail, code) ? int(code) : -1;
}

std::vector<std::string> ProgramTest::ProgramLog() const {
  std::vector<std::string> lines;
  std::string text = ReadMachineFile(kProgramLog);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps over the CR LF. A last line without one has end at text.size(), so start lands past
    // the text and the loop ends.
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> ProgramTest::ProgramLogAfterHeader() const {
  std::vector<std::string> lines = ProgramLog();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("Command line: ", 0) == 0) return std::vector<std::string>(lines.begin() + long(i), lines.end());
  return {};
}

std::vector<std::string> ProgramTest::ProgramLogUpToSummary() const {
  std::vector<std::string> lines = ProgramLogAfterHeader();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("Network level:", 0) == 0) return std::vector<std::string>(lines.begin(), lines.begin() + long(i) + 1);
  return lines;
}

std::vector<std::string> ProgramTest::ProgramLogOfCommands() const {
  std::vector<std::string> lines = ProgramLogAfterHeader();
  size_t start = lines.size();
  // No early exit, so the last such line counts; without one, start stays at lines.size() and the
  // answer is empty.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("Network level:", 0) == 0) start = i + 1;
  std::vector<std::string> commands(lines.begin() + long(std::min(start, lines.size())), lines.end());
  // Times differ from run to run, so "(Elapsed time: 0.150000 seconds.)" becomes a fixed text. A
  // time without exactly six decimals is left as it stands and shows up in the comparison.
  static const std::regex elapsed(R"(\(Elapsed time: \d+\.\d{6} seconds\.\))");
  for (std::string& line : commands) line = std::regex_replace(line, elapsed, "(Elapsed time: <t> seconds.)");
  return commands;
}

void ProgramTest::ClearProgramLog() { std::filesystem::remove(standin::MapPath(std::string_view(kProgramLog))); }

void ProgramTest::SetSetting(const std::string& name, const std::string& value) {
  standin::registry::SetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", name, value);
}

void ProgramTest::AddPrinterRecord(const std::string& name, const std::string& driver, const std::string& server) {
  standin::spooler::Printer printer;
  printer.name = name;
  printer.driver = driver;
  printer.server = server;
  printer.port = "LPT1:";
  EXPECT_TRUE(standin::spooler::AddPrinter(printer));
}

std::string ProgramTest::InterfaceLibraryTail(const std::string& printer, const std::string& port, bool silent) const {
  std::string folder = std::string(standin::kDriverFolder) + "\\";
  return std::string(silent ? "-s " : "") + "-i " + folder + "ZBQRN4DA.ALL -d ZBQRN4DD.DLL -p \"" + port + "\" -n \"" +
         printer + "\"";
}

}  // namespace zbtest
