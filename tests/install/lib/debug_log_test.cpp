// The debug log: whole lines appended with CR LF, lines dropped without a usable file,
// the pending line written at a later line feed or at exit, and the timing line.
#include "install/lib/debug_log.h"

#include <standin/system.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "install/install_test.h"

namespace {

class DebugLogTest : public zbtest::InstallTest {};

TEST_F(DebugLogTest, LinesAreAppendedWholeWithCrLf) {
  WriteMachineFile(kLogFile, "earlier\r\n");
  GetDebugLog() << "FileOp::Copy: " << CStdStr("code ") << 32 << '\n' << std::flush;
  EXPECT_EQ(LogText(), "earlier\r\nFileOp::Copy: code 32\r\n");

  GetDebugLog() << "partial";
  GetDebugLog().flush();  // a flush alone writes the pending text as it is
  GetDebugLog() << " rest" << std::endl;
  EXPECT_EQ(LogText(), "earlier\r\nFileOp::Copy: code 32\r\npartial rest\r\n");

  GetDebugLog() << "held back";
  EXPECT_EQ(LogText().find("held back"), std::string::npos);  // no line feed yet
  GetDebugLog() << " until now\n";
  EXPECT_NE(LogText().find("held back until now\r\n"), std::string::npos);
}

TEST_F(DebugLogTest, WithoutAUsableFileLinesAreDropped) {
  GetDebugLog().SetLogFile("");
  GetDebugLog() << "dropped" << std::endl;
  GetDebugLog().SetLogFile("C:\\nowhere\\log.txt");  // a folder that does not exist
  GetDebugLog() << "dropped too" << std::endl;
  EXPECT_TRUE(GetDebugLog().good());
  EXPECT_FALSE(MachineFileExists("C:\\nowhere"));

  // Lines never come back with a later line.
  GetDebugLog().SetLogFile(kLogFile);
  GetDebugLog() << "kept" << std::endl;
  EXPECT_EQ(LogText(), "kept\r\n");

  // Each line goes to the file named when it is finished.
  GetDebugLog() << "first ";
  GetDebugLog().SetLogFile("C:\\WINDOWS\\TEMP\\other.log");
  GetDebugLog() << "file" << std::endl;
  EXPECT_EQ(ReadMachineFile("C:\\WINDOWS\\TEMP\\other.log"), "first file\r\n");
}

TEST_F(DebugLogTest, ElapsedTimeIsWallClockSeconds) {
  GetDebugLog().StartTimer();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  GetDebugLog().LogElapsedTime("GenericInfo::Process: Finished.  (Elapsed time: %f seconds.)");
  std::smatch match;
  std::string text = LogText();
  ASSERT_TRUE(std::regex_match(
      text, match, std::regex(R"(GenericInfo::Process: Finished\.  \(Elapsed time: (\d+\.\d{6}) seconds\.\)\r\n)")))
      << text;
  double seconds = std::stod(match[1]);
  EXPECT_GE(seconds, 0.15);
  EXPECT_LT(seconds, 30.0);
}

TEST_F(DebugLogTest, ALastLineWithoutLineFeedIsWrittenAtExit) {
  std::string probe = zbtest::BinDir() + "/install_log_exit_probe";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(probe.c_str(), probe.c_str(), kLogFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(LogText(), "whole line\r\nlast words 42");
}

}  // namespace
