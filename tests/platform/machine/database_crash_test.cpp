// The machine database against a killed writer and against two writers at once: writer
// processes (db_writer) store printer data, registry values, job data, forms and driver
// records; one is killed (SIGKILL) at many points in the middle of its writes, and after
// each kill every write that had returned is there whole and nothing half-written is
// read. Two writers on the same printer at once lose no update.
#include "support/machine.h"

#include <standin/database.h>
#include <standin/registry_store.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "db_pattern.h"

namespace zbtest {
namespace {

// One writer process, whose output (the groups it finished) is read line by line.
class Writer {
 public:
  Writer(const std::string& root, int writer, int groups) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      std::string path = BinDir() + "/db_writer";
      execl(path.c_str(), path.c_str(), root.c_str(), std::to_string(writer).c_str(), std::to_string(groups).c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    out_ = fdopen(out[0], "r");
    char line[64] = {};
    unsigned long job = 0;
    if (fgets(line, sizeof line, out_) && sscanf(line, "job %lu", &job) == 1) job_ = DWORD(job);
  }
  ~Writer() {
    if (pid_ > 0 && !waited_) Kill();
    if (out_) fclose(out_);
  }
  // Waits for the next finished group; false at the end of the output.
  bool NextGroup() {
    char line[64];
    if (!fgets(line, sizeof line, out_)) return false;
    ++finished_;
    return true;
  }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    waited_ = true;
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Finished() const { return finished_; }
  DWORD Job() const { return job_; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  DWORD job_ = 0;
  int finished_ = 0;
  bool waited_ = false;
};

std::string AsText(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class DatabaseCrashTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    standin::spooler::Driver driver;
    driver.name = "Zembrik Laser";
    standin::spooler::AddDriver(driver);
    standin::spooler::Printer printer;
    printer.name = kDbPrinter;
    printer.driver = driver.name;
    printer.port = "LPT1:";
    ASSERT_TRUE(standin::spooler::AddPrinter(printer));
  }

  // What a reader sees of one group of a writer: "whole", "missing" or what is wrong.
  static std::string GroupState(int writer, int group) {
    std::string name = DbValueName(writer, group), expected = DbPattern(writer, group);
    auto data = standin::spooler::GetData(kDbPrinter, name);
    auto value = standin::registry::GetValue(DbRegistryKey(writer), name);
    auto driver = standin::spooler::FindDriver(DbDriverName(writer, group));
    int present = int(data.has_value()) + int(value.has_value()) + int(driver.has_value());
    if (present == 0) return "missing";
    if (data && AsText(data->data) != expected) return "printer data half-written";
    if (value && AsText(value->data) != expected) return "registry value half-written";
    if (driver && (driver->driverPath != "C:\\" + name + ".DLL" || driver->dependentFiles.size() != 2 ||
                   driver->dependentFiles[0] != "D" + std::to_string(expected.size())))
      return "driver record half-written";
    return "whole";
  }

  // Every group below `returned` is whole with its form; a later one is whole or missing.
  static void ExpectWritten(int writer, int returned, DWORD job) {
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>(kDbPrinter), &printer, nullptr));
    DWORD needed = 0, count = 0;
    EnumFormsA(printer, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> list(needed ? needed : 1);
    ASSERT_TRUE(EnumFormsA(printer, 1, list.data(), needed, &needed, &count));
    std::map<std::string, SIZEL> forms;
    for (DWORD i = 0; i < count; ++i) {
      const auto& form = reinterpret_cast<const FORM_INFO_1A*>(list.data())[i];
      forms[form.pName] = form.Size;
    }
    for (int group = 0; group < returned + 3; ++group) {
      std::string state = GroupState(writer, group);
      if (group < returned) {
        EXPECT_EQ(state, "whole") << "writer " << writer << " group " << group;
        std::string formName = "F" + DbValueName(writer, group);
        auto found = forms.find(formName);
        ASSERT_NE(found, forms.end()) << formName;
        EXPECT_EQ(found->second.cx, 1000 + group);
        EXPECT_EQ(size_t(found->second.cy), DbPattern(writer, group).size());
      } else {
        EXPECT_TRUE(state == "whole" || state == "missing") << state << ": writer " << writer << " group " << group;
      }
    }
    ClosePrinter(printer);
    // The job's data: the groups' pieces in order, the last one possibly cut, the
    // returned ones all there.
    std::vector<BYTE> bytes = standin::spooler::JobData(job);
    std::string data(bytes.begin(), bytes.end());
    size_t at = 0;
    int group = 0;
    for (; at < data.size(); ++group) {
      std::string piece = DbPattern(writer, group);
      size_t n = std::min(piece.size(), data.size() - at);
      ASSERT_EQ(data.compare(at, n, piece, 0, n), 0) << "job data of group " << group;
      at += n;
    }
    EXPECT_GE(group, returned);
  }

  static std::string Pragma(const char* sql) {
    standin::Statement q(standin::Database(), sql);
    return q.Step() ? q.Text(0) : "";
  }
};

TEST_F(DatabaseCrashTest, AKilledWriterLosesNoReturnedWrite) {
  // Killed after a different number of groups each time, and at a different moment
  // inside the group being written.
  for (int writer = 0; writer < 12; ++writer) {
    Writer process(root_, writer, 1000);
    ASSERT_NE(process.Job(), 0u);
    int target = 1 + writer * 2;
    while (process.Finished() < target && process.NextGroup()) {
    }
    ASSERT_EQ(process.Finished(), target) << "writer " << writer << " stopped by itself";
    usleep(useconds_t(writer * 373 % 2500));
    process.Kill();
    while (process.NextGroup()) {  // groups reported before the kill count as returned
    }
    ExpectWritten(writer, process.Finished(), process.Job());
  }
  EXPECT_EQ(Pragma("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Pragma("PRAGMA journal_mode"), "wal");
}

TEST_F(DatabaseCrashTest, TwoWritersOnOnePrinterLoseNoUpdate) {
  constexpr int kGroups = 120;
  Writer first(root_, 100, kGroups), second(root_, 101, kGroups);
  while (first.NextGroup()) {
  }
  while (second.NextGroup()) {
  }
  ASSERT_EQ(first.Wait(), 0);
  ASSERT_EQ(second.Wait(), 0);
  EXPECT_EQ(first.Finished(), kGroups);
  EXPECT_EQ(second.Finished(), kGroups);
  ExpectWritten(100, kGroups, first.Job());
  ExpectWritten(101, kGroups, second.Job());
  // The value both wrote holds the last whole write of one of them.
  auto shared = standin::spooler::GetData(kDbPrinter, "Shared");
  ASSERT_TRUE(shared);
  int writer = -1, group = -1;
  EXPECT_TRUE(IsWholeDbPattern(AsText(shared->data), &writer, &group));
  EXPECT_TRUE((writer == 100 || writer == 101) && group == kGroups - 1);
}

// A deletion that fails after its first statement (its last one is made to abort) leaves
// all it was to delete, as a process killed between the statements does.
TEST_F(DatabaseCrashTest, ADeletionStoppedPartWayLeavesEverything) {
  ASSERT_TRUE(standin::spooler::SetData(kDbPrinter, "Kept", REG_BINARY, "abc", 3));
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\CrashTest\\Kept";
  ASSERT_TRUE(standin::registry::CreateKey(key));
  ASSERT_TRUE(standin::registry::SetValue(key, "v", REG_BINARY, "xyz", 3));
  standin::Execute(
      "CREATE TEMP TRIGGER stop_printer BEFORE DELETE ON printers BEGIN SELECT RAISE(ABORT, 'stopped'); END;"
      "CREATE TEMP TRIGGER stop_key BEFORE DELETE ON registry_keys BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
  EXPECT_FALSE(standin::spooler::DeletePrinter(kDbPrinter));
  EXPECT_FALSE(standin::registry::DeleteKey(key));
  standin::Execute("DROP TRIGGER stop_printer; DROP TRIGGER stop_key;");
  ASSERT_TRUE(standin::spooler::FindPrinter(kDbPrinter));
  auto data = standin::spooler::GetData(kDbPrinter, "Kept");
  ASSERT_TRUE(data);
  EXPECT_EQ(AsText(data->data), "abc");
  auto value = standin::registry::GetValue(key, "v");
  ASSERT_TRUE(value);
  EXPECT_EQ(AsText(value->data), "xyz");
  // Without the stop, both go whole.
  EXPECT_TRUE(standin::spooler::DeletePrinter(kDbPrinter));
  EXPECT_FALSE(standin::spooler::GetData(kDbPrinter, "Kept"));
  EXPECT_TRUE(standin::registry::DeleteKey(key));
  EXPECT_FALSE(standin::registry::GetValue(key, "v"));
}

}  // namespace
}  // namespace zbtest
