// The debug log stream and its line buffer (see debug_log.h).
#include "debug_log.h"

#include "runtime.h"
#include "install/lib/text/text_convert.h"

DebugBufLog::~DebugBufLog() { delete[] fileName_; }

void DebugBufLog::SetFileName(const CStdStr& name) {
  delete[] fileName_;
  fileName_ = AllocCString(name);
}

DebugBufLog::int_type DebugBufLog::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
  char ch = traits_type::to_char_type(c);
  pendingLine_ += ch;
  if (ch == '\n') flushLine();
  return c;
}

int DebugBufLog::sync() {
  flushLine();
  return 1;
}

void DebugBufLog::flushLine() {
  if (pendingLine_.empty()) return;
  if (fileName_ && *fileName_) {
    if (auto file = rt::File::Open(fileName_, "a")) {
      file->Write(pendingLine_.data(), pendingLine_.size());
      file->Flush();
      file->Close();
    }
  }
  pendingLine_.clear();
}

DebugLog::DebugLog() : std::ostream(nullptr) { rdbuf(&buffer_); }

DebugLog::~DebugLog() { buffer_.pubsync(); }

void DebugLog::SetLogFile(const CStdStr& path) {
  logFile_ = path;
  buffer_.SetFileName(path);
}

int32_t DebugLog::StartTimer() {
  startTick_ = rt::Clock();
  return startTick_;
}

void DebugLog::LogElapsedTime(const CStdStr& format) {
  int32_t elapsed = rt::Clock() - startTick_;
  float seconds = float(elapsed) * 0.001f;
  CStdStr line;
  line.Format(format.c_str(), double(seconds));
  *this << line << std::endl;
}

DebugLog& GetDebugLog() {
  static DebugLog log;
  return log;
}

namespace {
// Builds the log before the program's entry, so that it outlives every object that is
// built later and may still write while it is destroyed.
[[maybe_unused]] DebugLog& g_earlyLog = GetDebugLog();
}  // namespace
