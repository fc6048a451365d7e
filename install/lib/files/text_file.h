// TextFile: line-oriented text files in the active ANSI code page or in UTF-16LE with a
// byte-order mark, handed to callers line by line as ANSI CStdStrs. The only way the
// install support library reads or writes text. Files are opened in binary mode; the
// class writes LF as CR LF and drops the CR before a LF when reading.
#pragma once

#include <cstdint>
#include <memory>

#include "install/lib/text/std_str.h"

namespace rt {
class File;
}

class TextFile {
 public:
  // Encoding codes (shared with the INI files).
  static constexpr int32_t kEncodingUnknown = 0;
  static constexpr int32_t kEncodingAnsi = 1;
  static constexpr int32_t kEncodingUtf16 = 2;
  // Open modes.
  static constexpr int32_t kModeRead = 0;
  static constexpr int32_t kModeWrite = 1;  // create or truncate
  static constexpr int32_t kModeAppend = 2;

  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Closes any open stream, fixes the encoding (0: detect from the file) and opens the
  // file. A file that cannot be looked at for detection is refused without a log line,
  // so a missing file opens only with its encoding named. Appending to a missing file
  // creates it as a write does.
  bool Open(const CStdStr& name, int32_t mode, int32_t encoding);
  // The next line without its line end; false at the end of the file.
  bool ReadString(CStdStr& line);
  // Writes the text with every LF as CR LF; false when nothing was written.
  bool WriteString(const CStdStr& text);
  // The result of closing the stream, 0 when none was open.
  int Close();
  // The encoding fixed by the last Open.
  int32_t GetEncoding() const { return encoding_; }

  // 2 when the file starts with FF FE, 1 for any other readable file, 0 when it cannot
  // be opened.
  static int32_t detectEncoding(const CStdStr& name);

 private:
  int32_t encoding_ = kEncodingUnknown;
  std::unique_ptr<rt::File> stream_;
};
