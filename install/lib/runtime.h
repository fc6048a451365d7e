// The C runtime of the post-install program: the behaviour of the platform's runtime
// library that the install support library relies on and that the host's runtime lacks
// or does differently. Counted formatting that answers -1 when the output does not fit,
// path splitting with its limits, a wall-clock millisecond counter from process start,
// multibyte strings in the active ANSI code page, buffered file streams over the
// platform's file handles with text mode (LF stored as CR LF), and the command-processor
// call.
#pragma once

#include <win/base.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// Formats into `buffer`, writing at most `count` characters. Answers the number of
// characters of the output when it fits (an output of exactly `count` characters fits;
// then no terminator follows), else -1 with the first `count` characters written. A
// terminator is written behind a shorter output.
int FormatCounted(char* buffer, size_t count, const char* format, va_list args);

// The parts of a path as the runtime splits it: a drive (a character and a colon at the
// start), the folder part up to and including the last "\" or "/", the name, and the
// extension from the name's last dot on. Each part is cut to its limit.
inline constexpr size_t kMaxDrive = 2;
inline constexpr size_t kMaxDir = 255;
inline constexpr size_t kMaxName = 255;
inline constexpr size_t kMaxExt = 255;
struct PathParts {
  std::string drive, dir, name, ext;
};
// Separators and dots are found character by character in the active code page, so the
// trail byte of a double-byte character never splits a path.
PathParts SplitPath(const char* path);

// Milliseconds of wall-clock time since the process started (not processor time).
int32_t Clock();

// Runs a command line through the command interpreter (cmd.exe in the system folder, as
// "<interpreter> /c <command>") and waits for it: the interpreter's exit code, or -1 when
// it could not be started. A null command answers whether the interpreter is there.
int System(const char* command);

// Multibyte strings in the active ANSI code page: a lead byte and its trail byte form one
// character. Case changes touch the single-byte letters A to Z and, in code page 932,
// the double-byte Latin letters.
bool IsLeadByte(unsigned char c);
int MbsCmp(const char* a, const char* b);
int MbsICmp(const char* a, const char* b);
char* MbsLwr(char* text);
char* MbsUpr(char* text);

// A buffered stream over a platform file handle, opened by a mode as the runtime takes
// it: "r", "w" or "a", optionally "+" (read and write), then "b" (binary) or "t" (text,
// the default); "x" after "w" creates the file only when it does not exist yet. In
// text mode a LF is written as CR LF and CR LF reads as LF; a Ctrl-Z ends the input.
// Appending streams write at the end whatever the position. Opened files share reading
// and writing with other opens.
class File {
 public:
  ~File();  // closes the stream
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Null on failure, with the platform's last error set.
  static std::unique_ptr<File> Open(const char* name, const char* mode);

  size_t Read(void* buffer, size_t size);
  // The next byte (after text-mode translation), or -1 at the end or on an error.
  int GetChar();
  size_t Write(const void* data, size_t size);
  // 0, or -1 when buffered output could not be written.
  int Flush();
  // 0, or -1 when buffered output could not be written or the handle not closed.
  int Close();
  bool AtEnd() const { return atEnd_; }
  bool Failed() const { return failed_; }
  // The platform handle under the stream.
  HANDLE Handle() const { return handle_; }

 private:
  File(HANDLE handle, bool readable, bool writable, bool append, bool text);
  int RawByte();
  bool FillBuffer();
  bool WriteOut(const char* data, size_t size);
  bool StartWriting();
  void StartReading();

  HANDLE handle_;
  bool readable_, writable_, append_, text_;
  bool atEnd_ = false, failed_ = false;
  std::vector<char> buffer_;
  size_t readPos_ = 0, readEnd_ = 0;  // read-ahead in buffer_
  size_t writeLen_ = 0;               // pending output in buffer_
  int pushedBack_ = -1;
};

}  // namespace rt
