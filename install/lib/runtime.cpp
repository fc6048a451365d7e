// The post-install program's C runtime behaviour (see runtime.h).
#include "runtime.h"

#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/process.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace rt {
namespace {

// Reproduces the C runtime behaviour the program relies on: counted formatting, path splitting, a
// millisecond clock, running a command, multibyte comparison and case change, and a buffered file
// stream. The multibyte functions read characters through NextChar and IsLeadByte, so they follow
// the system's ANSI code page. File uses one buffer for both directions: pending output is flushed
// before reading, and unread input is given back before writing. This start time is taken when the
// program's globals are initialised, and Clock counts from it.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

constexpr size_t kStreamBuffer = 4096;

// Lead-byte ranges of the double-byte code pages.
struct LeadRange {
  unsigned char first, last;
};

bool InRanges(unsigned char c, std::initializer_list<LeadRange> ranges) {
  for (const LeadRange& r : ranges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// The next character of a multibyte text as one code (lead byte in the high half).
unsigned NextChar(const unsigned char*& p) {
  unsigned c = *p++;
  // A lead byte right before the terminator is taken alone, so the walk cannot step over the end
  // of the text. In code page 932 the bytes 0x82 0x60 give 0x8260.
  if (IsLeadByte(static_cast<unsigned char>(c)) && *p) c = (c << 8) | *p++;
  return c;
}

// Double-byte Latin capitals and small letters of code page 932.
constexpr unsigned kWideUpperFirst = 0x8260, kWideUpperLast = 0x8279, kWideLowerFirst = 0x8281;

unsigned LowerChar(unsigned c) {
  if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  // The two ranges lie 0x21 apart, so 0x8260 becomes 0x8281. Accented and other letters are not
  // folded.
  if (GetACP() == 932 && c >= kWideUpperFirst && c <= kWideUpperLast) return c + (kWideLowerFirst - kWideUpperFirst);
  return c;
}

unsigned UpperChar(unsigned c) {
  if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
  constexpr unsigned lowerLast = kWideLowerFirst + (kWideUpperLast - kWideUpperFirst);
  if (GetACP() == 932 && c >= kWideLowerFirst && c <= lowerLast) return c - (kWideLowerFirst - kWideUpperFirst);
  return c;
}

template <class Fold>
int Compare(const char* a, const char* b, Fold fold) {
  // A null text compares as an empty one.
  auto* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
  auto* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;;) {
    unsigned ca = fold(NextChar(pa)), cb = fold(NextChar(pb));
    // If one text ends first, its 0 differs from the other's character and the loop stops here, so
    // neither pointer reads past its end.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

template <class Fold>
char* ChangeCase(char* text, Fold fold) {
  if (!text) return text;
  auto* p = reinterpret_cast<unsigned char*>(text);
  while (*p) {
    unsigned char* at = p;
    const unsigned char* walk = p;
    unsigned c = fold(NextChar(walk));
    // The folds keep a character's width, so the text is rewritten in place at the same length.
    if (walk - at == 2) {
      at[0] = static_cast<unsigned char>(c >> 8);
      at[1] = static_cast<unsigned char>(c);
    } else {
      at[0] = static_cast<unsigned char>(c);
    }
    p = const_cast<unsigned char*>(walk);
  }
  return text;
}

}  // namespace

int FormatCounted(char* buffer, size_t count, const char* format, va_list args) {
  va_list first;
  // Formatting uses up an argument list, so each of the two passes works on its own copy.
  va_copy(first, args);
  int n = vsnprintf(buffer, count, format, first);
  va_end(first);
  if (n < 0) return -1;
  // With a count of 4, "abc" returns 3 and is terminated, "abcd" returns 4 with no terminator, and
  // "abcde" returns -1 with "abcd" in the buffer. Callers must not rely on a terminator in the
  // last two cases.
  if (size_t(n) < count) return n;
  // The host's formatter keeps the last place for a terminator; the runtime's fills all
  // `count` places, so format the whole output once more and take its first `count`.
  std::vector<char> whole(size_t(n) + 1);
  va_list second;
  va_copy(second, args);
  vsnprintf(whole.data(), whole.size(), format, second);
  va_end(second);
  memcpy(buffer, whole.data(), count);
  return size_t(n) == count ? n : -1;
}

PathParts SplitPath(const char* path) {
  PathParts parts;
  if (!path) return parts;
  const char* p = path;
  if (p[0] && p[1] == ':') {
    parts.drive.assign(p, kMaxDrive);
    p += 2;
  }
  const char* nameStart = p;
  const char* lastDot = nullptr;
  for (const char* q = p; *q; ++q) {
    // Skips both bytes of a double-byte character, whose second byte can have the value of a
    // backslash.
    if (IsLeadByte(static_cast<unsigned char>(*q)) && q[1]) {
      ++q;
    } else if (*q == '\\' || *q == '/') {
      nameStart = q + 1;
    } else if (*q == '.') {
      lastDot = q;
    }
  }
  const char* end = nameStart + strlen(nameStart);
  parts.dir.assign(p, std::min(size_t(nameStart - p), kMaxDir));
  // A dot in a folder name does not start an extension: "\a.b\c" has none, while "\a.b\c.tar.gz"
  // gives the name "c.tar" and the extension ".gz". Parts beyond their maximum are cut without
  // notice.
  if (lastDot && lastDot >= nameStart) {
    parts.name.assign(nameStart, std::min(size_t(lastDot - nameStart), kMaxName));
    parts.ext.assign(lastDot, std::min(size_t(end - lastDot), kMaxExt));
  } else {
    parts.name.assign(nameStart, std::min(size_t(end - nameStart), kMaxName));
  }
  return parts;
}

int32_t Clock() {
  using namespace std::chrono;
  // The steady clock ignores changes to the system time. 32 bits hold about 24 days of
  // milliseconds.
  return int32_t(duration_cast<milliseconds>(steady_clock::now() - g_processStart).count());
}

int System(const char* command) {
  char folder[MAX_PATH] = "";
  UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  // A length of MAX_PATH or more means the folder did not fit. A null command only asks whether an
  // interpreter exists, hence 0 rather than -1.
  if (length == 0 || length >= MAX_PATH) return command ? -1 : 0;
  std::string interpreter = std::string(folder) + "\\cmd.exe";
  DWORD attributes = GetFileAttributesA(interpreter.c_str());
  bool present = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (!command) return present ? 1 : 0;
  // The runtime joins the interpreter's arguments with blanks and quotes none of them.
  std::string line = interpreter + " /c " + command;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // Inheritable handles pass to the child. The interpreter is named by its full path, so no search
  // takes place.
  if (!CreateProcessA(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process.hProcess, &code)) code = DWORD(-1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // An exit code of 0xFFFFFFFF comes back as -1, the same answer as a failed start.
  return int(code);
}

bool IsLeadByte(unsigned char c) {
  switch (GetACP()) {
    case 932: return InRanges(c, {{0x81, 0x9F}, {0xE0, 0xFC}});
    case 936:
    case 949:
    case 950: return InRanges(c, {{0x81, 0xFE}});
    case 1361: return InRanges(c, {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}});
    // Other code pages, UTF-8 among them, are treated as one byte per character.
    default: return false;
  }
}

int MbsCmp(const char* a, const char* b) {
  return Compare(a, b, [](unsigned c) { return c; });
}
int MbsICmp(const char* a, const char* b) { return Compare(a, b, LowerChar); }
char* MbsLwr(char* text) { return ChangeCase(text, LowerChar); }
char* MbsUpr(char* text) { return ChangeCase(text, UpperChar); }

File::File(HANDLE handle, bool readable, bool writable, bool append, bool text)
    : handle_(handle), readable_(readable), writable_(writable), append_(append), text_(text), buffer_(kStreamBuffer) {}

File::~File() { Close(); }

std::unique_ptr<File> File::Open(const char* name, const char* mode) {
  // The empty mode is tested separately because strchr would find the terminating NUL in "rwa".
  if (!name || !mode || !mode[0] || !strchr("rwa", mode[0])) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool plus = false, text = true, exclusive = false;
  // Text is the default and the last of "b" and "t" wins. "x" is accepted only with "w", where it
  // makes an existing file an error.
  for (const char* m = mode + 1; *m; ++m) {
    if (*m == '+') {
      plus = true;
    } else if (*m == 'x' && mode[0] == 'w') {
      exclusive = true;
    } else if (*m == 'b') {
      text = false;
    } else if (*m == 't') {
      text = true;
    } else {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  bool readable = mode[0] == 'r' || plus;
  bool writable = mode[0] != 'r' || plus;
  DWORD access = (readable ? GENERIC_READ : 0) | (writable ? GENERIC_WRITE : 0);
  DWORD disposition = mode[0] == 'r'   ? OPEN_EXISTING
                      : exclusive      ? CREATE_NEW
                      : mode[0] == 'w' ? CREATE_ALWAYS
                                       : OPEN_ALWAYS;
  HANDLE handle = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // The system's error code stays set for the caller.
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<File>(new File(handle, readable, writable, mode[0] == 'a', text));
}

bool File::FillBuffer() {
  readPos_ = readEnd_ = 0;
  DWORD got = 0;
  // False means either end of file or a read error; only the error sets failed_.
  if (!ReadFile(handle_, buffer_.data(), DWORD(buffer_.size()), &got, nullptr)) {
    failed_ = true;
    return false;
  }
  readEnd_ = got;
  return got > 0;
}

int File::RawByte() {
  if (pushedBack_ >= 0) {
    int c = pushedBack_;
    pushedBack_ = -1;
    return c;
  }
  if (readPos_ == readEnd_ && !FillBuffer()) {
    atEnd_ = true;
    return -1;
  }
  // The cast keeps a 0xFF byte at 255, distinct from the -1 that marks the end.
  return static_cast<unsigned char>(buffer_[readPos_++]);
}

void File::StartReading() {
  if (writeLen_) Flush();
}

bool File::StartWriting() {
  // The system's file position is ahead of the caller's by the bytes read but not used. After 100
  // of 4096 buffered bytes it must go back 3996, and a pushed-back byte adds one.
  LONG unread = LONG(readEnd_ - readPos_) + (pushedBack_ >= 0 ? 1 : 0);
  if (unread) SetFilePointer(handle_, -unread, nullptr, FILE_CURRENT);
  readPos_ = readEnd_ = 0;
  pushedBack_ = -1;
  return true;
}

int File::GetChar() {
  if (handle_ == INVALID_HANDLE_VALUE || !readable_) {
    failed_ = true;
    return -1;
  }
  if (atEnd_) return -1;
  StartReading();
  int c = RawByte();
  if (!text_ || c < 0) return c;
  // In text mode Ctrl-Z ends the file, even if bytes follow.
  if (c == 0x1A) {
    atEnd_ = true;
    return -1;
  }
  if (c == '\r') {
    int next = RawByte();
    if (next == '\n') return '\n';
    // A lone carriage return is passed on as it is, and the byte after it waits for the next call.
    if (next >= 0) pushedBack_ = next;
  }
  return c;
}

size_t File::Read(void* buffer, size_t size) {
  auto* out = static_cast<char*>(buffer);
  size_t n = 0;
  while (n < size) {
    int c = GetChar();
    if (c < 0) break;
    out[n++] = char(c);
  }
  return n;
}

bool File::WriteOut(const char* data, size_t size) {
  // Append mode seeks to the end before each write, wherever reading left the position.
  if (append_) SetFilePointer(handle_, 0, nullptr, FILE_END);
  DWORD written = 0;
  if (!WriteFile(handle_, data, DWORD(size), &written, nullptr) || written != size) {
    failed_ = true;
    return false;
  }
  return true;
}

size_t File::Write(const void* data, size_t size) {
  if (handle_ == INVALID_HANDLE_VALUE || !writable_) {
    failed_ = true;
    return 0;
  }
  StartWriting();
  const auto* in = static_cast<const char*>(data);
  for (size_t i = 0; i < size; ++i) {
    // Keeps room for two bytes, because a newline in text mode becomes "\r\n".
    if (writeLen_ + 2 > buffer_.size()) {
      if (!WriteOut(buffer_.data(), writeLen_)) {
        // The buffered bytes are dropped after a failure, and the count tells how many input bytes
        // had been accepted, not how many reached the disk.
        writeLen_ = 0;
        return i;
      }
      writeLen_ = 0;
    }
    if (text_ && in[i] == '\n') buffer_[writeLen_++] = '\r';
    buffer_[writeLen_++] = in[i];
  }
  return size;
}

int File::Flush() {
  if (!writeLen_) return 0;
  bool ok = WriteOut(buffer_.data(), writeLen_);
  // Cleared even when the write failed, so a later Flush does not send the same bytes again.
  writeLen_ = 0;
  return ok ? 0 : -1;
}

int File::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return -1;
  // Flushing needs the handle, so it comes first. A second Close answers -1 and does nothing,
  // which lets the destructor follow an explicit one.
  int result = Flush();
  if (!CloseHandle(handle_)) result = -1;
  handle_ = INVALID_HANDLE_VALUE;
  return result;
}

}  // namespace rt
