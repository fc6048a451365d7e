// The debug log of the post-install program: one process-wide output stream that every
// class writes its lines to. The stream's buffer collects one line and appends it to the
// log file when its line feed comes, opening and closing the file for each line, so the
// file is complete up to the last finished line whatever happens to the process. Without
// a log file the lines are dropped; nothing about the log file is ever reported.
//
// A log line: insert its parts into GetDebugLog(), then a line feed, then flush (one
// statement; std::endl does both).
#pragma once

#include <cstdint>
#include <ostream>
#include <streambuf>

#include "install/lib/text/std_str.h"

class DebugBufLog : public std::streambuf {
 public:
  DebugBufLog() = default;
  ~DebugBufLog() override;
  DebugBufLog(const DebugBufLog&) = delete;
  DebugBufLog& operator=(const DebugBufLog&) = delete;

  // Keeps a heap copy of the name; an empty name means no logging.
  void SetFileName(const CStdStr& name);
  // Appends the pending line to the log file (text mode: LF stored as CR LF) and empties
  // it, whether or not it could be written.
  void flushLine();

 protected:
  // No put area is set up, so every character arrives here.
  int_type overflow(int_type c) override;
  // Writes the pending line; always answers success.
  int sync() override;

 private:
  char* fileName_ = nullptr;
  CStdStr pendingLine_;
};

class DebugLog : public std::ostream {
 public:
  DebugLog();
  // Writes a last line that has no line feed yet.
  ~DebugLog() override;

  void SetLogFile(const CStdStr& path);
  // Starts timing a step; answers the clock value (milliseconds since the process started).
  int32_t StartTimer();
  // Writes one line: `format` filled with the seconds since StartTimer.
  void LogElapsedTime(const CStdStr& format);

 private:
  CStdStr logFile_;
  int32_t startTick_ = 0;
  DebugBufLog buffer_;
};

// The process's one log stream; it exists before the program's entry runs and is
// destroyed at exit.
DebugLog& GetDebugLog();
