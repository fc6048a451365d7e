// A second process of the machine that holds a named mutex (tests/platform/mutex_helper):
// it takes the mutex, says so, and waits to be told to release it or to die owning it.
#pragma once

#include "machine.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zbtest {

// The helper program running in a process of its own, with a pipe each way.
class MutexProcess {
 public:
  MutexProcess(const std::string& root, const std::string& name, const char* mode) {
    int toChild[2], fromChild[2];
    EXPECT_EQ(pipe(toChild), 0);
    EXPECT_EQ(pipe(fromChild), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      std::string path = zbtest::BinDir() + "/mutex_helper";
      execl(path.c_str(), path.c_str(), root.c_str(), name.c_str(), mode, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
  }
  ~MutexProcess() {
    if (in_) fclose(in_);
    if (out_) fclose(out_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Waits until the helper owns the mutex.
  bool WaitOwned() {
    char line[32] = {};
    return fgets(line, sizeof line, out_) && std::string(line) == "owned\n";
  }
  // Lets the helper go on and returns its exit code.
  int Finish() {
    fputs("go\n", in_);
    fflush(in_);
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  bool waited_ = false;
};


}  // namespace zbtest
