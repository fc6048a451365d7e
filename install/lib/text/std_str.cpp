// CStdStr operations and the case-insensitive collation (see std_str.h).
#include "install/lib/text/std_str.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "install/lib/runtime.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Bytes outside A to Z pass unchanged, so accented letters of the code page keep their case
// difference in both comparisons below.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// A text pointer that is really a resource number (or null) carries no text.
bool IsText(const char* text) { return (reinterpret_cast<uintptr_t>(text) >> 16) != 0; }

// FormatV tries these capacities in turn (2048 x n(n+1)/2).
constexpr size_t kFormatCapacities[] = {2048, 6144, 12288, 20480, 30720, 43008};

}  // namespace

CStdStr::CStdStr(const char* text) {
  // A value below 0x10000 is never dereferenced; the string stays empty.
  if (IsText(text)) assign(text);
}

CStdStr& CStdStr::operator=(const CStdStr& other) {
  if (this != &other) std::string::operator=(other);
  return *this;
}

CStdStr& CStdStr::operator=(const std::string& other) {
  std::string::operator=(other);
  return *this;
}

CStdStr& CStdStr::operator=(std::string&& other) noexcept {
  std::string::operator=(std::move(other));
  return *this;
}

CStdStr& CStdStr::operator=(const char* text) {
  if (!text) {
    clear();
  } else if (text >= data() && text <= data() + size()) {
    // The text lies inside this string, as in s = s.c_str() + 2, so it is copied before the buffer
    // changes: "abcdef" becomes "cdef".
    std::string copy(text);
    swap(copy);
  } else {
    assign(text);
  }
  return *this;
}

CStdStr& CStdStr::operator=(char c) {
  assign(1, c);
  return *this;
}

CStdStr& CStdStr::operator+=(const char* text) {
  if (!text) return *this;
  if (text >= data() && text <= data() + size()) {
    // Appending may move the buffer that `text` points into, hence the copy.
    std::string copy(text);
    append(copy);
  } else {
    append(text);
  }
  return *this;
}

CStdStr& CStdStr::operator+=(const std::string& text) {
  append(text);
  return *this;
}

CStdStr& CStdStr::operator+=(char c) {
  push_back(c);
  return *this;
}

CStdStr& CStdStr::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
  return *this;
}

// Output is built in scratch, so arguments may point into this string. An output of 3000
// characters gets -1 at 2048 and fits at 6144.
CStdStr& CStdStr::FormatV(const char* format, va_list args) {
  constexpr size_t kLargest = kFormatCapacities[std::size(kFormatCapacities) - 1];
  std::vector<char> scratch;
  for (size_t capacity : kFormatCapacities) {
    // An output of exactly `capacity` characters gets no terminator; the spare zeros supply one.
    scratch.assign(capacity + 4, '\0');
    va_list attempt;
    // Formatting uses up a va_list, so each attempt needs a fresh copy.
    va_copy(attempt, args);
    int written = rt::FormatCounted(scratch.data(), capacity, format ? format : "", attempt);
    va_end(attempt);
    if (written >= 0) {
      assign(scratch.data(), size_t(written));
      return *this;
    }
  }
  // Nothing fitted: the first 43008 characters are kept and the rest is cut.
  assign(scratch.data(), kLargest);
  return *this;
}

CStdStr& CStdStr::TrimLeft() {
  size_t first = 0;
  while (first < size() && IsSpace((*this)[first])) ++first;
  erase(0, first);
  return *this;
}

CStdStr& CStdStr::TrimRight() {
  size_t end = size();
  while (end > 0 && IsSpace((*this)[end - 1])) --end;
  erase(end);
  return *this;
}

CStdStr CStdStr::Mid(int start, int count) const {
  if (start < 0) start = 0;
  if (count < 0) count = 0;
  // substr throws for a start beyond the end; here that gives an empty string. Mid(4, 10) of
  // "abcdef" gives "ef".
  if (size_t(start) > size()) return CStdStr();
  size_t available = size() - size_t(start);
  return CStdStr(substr(size_t(start), std::min(size_t(count), available)));
}

CStdStr CStdStr::Mid(int start) const {
  int clamped = start < 0 ? 0 : start;
  int rest = size_t(clamped) > size() ? 0 : int(size() - size_t(clamped));
  return Mid(start, rest);
}

CStdStr CStdStr::Left(int count) const {
  if (count <= 0) return CStdStr();
  return CStdStr(substr(0, std::min(size_t(count), size())));
}

// A count above the length gives the whole string.
CStdStr CStdStr::Right(int count) const {
  if (count <= 0) return CStdStr();
  size_t n = std::min(size_t(count), size());
  return CStdStr(substr(size() - n));
}

int CStdStr::Replace(const char* oldText, const char* newText) {
  if (!oldText || !*oldText) return 0;
  // Both texts are copied first, since either may point into the string being changed.
  std::string from(oldText);
  std::string to(newText ? newText : "");
  int count = 0;
  size_t at = find(from);
  while (at != npos) {
    replace(at, from.size(), to);
    ++count;
    // Resumes behind the inserted text, so replacing "a" by "aa" ends: "aba" becomes "aabaa",
    // count 2.
    at = find(from, at + to.size());
  }
  return count;
}

int CStdStr::Replace(char oldChar, char newChar) {
  int count = 0;
  for (char& c : *this) {
    if (c == oldChar) {
      c = newChar;
      ++count;
    }
  }
  return count;
}

// Null compares as empty text. Bytes count as signed, so 0xE4 (-28) orders before every ASCII
// letter, unlike in CollateNoCase.
int CStdStr::CompareNoCase(const char* text) const {
  const char* a = c_str();
  const char* b = text ? text : "";
  for (;; ++a, ++b) {
    char la = LowerAscii(*a), lb = LowerAscii(*b);
    if (*a == '\0' || la != lb) return int(static_cast<signed char>(la)) - int(static_cast<signed char>(lb));
  }
}

// Grows with zeros but never shrinks; the added characters count in size(). The pointer holds only
// until the string next reallocates.
char* CStdStr::GetBuffer(int minLength) {
  if (minLength > 0 && size() < size_t(minLength)) resize(size_t(minLength), '\0');
  return data();
}

CStdStr operator+(const CStdStr& a, const CStdStr& b) {
  CStdStr out(a);
  out.append(b);
  return out;
}

CStdStr operator+(const CStdStr& a, const char* b) {
  CStdStr out(a);
  out += b;
  return out;
}

CStdStr operator+(const CStdStr& a, char b) {
  CStdStr out(a);
  out.push_back(b);
  return out;
}

CStdStr operator+(const char* a, const CStdStr& b) {
  CStdStr out(a);
  out.append(b);
  return out;
}

CStdStr operator+(char a, const CStdStr& b) {
  CStdStr out(1, a);
  out.append(b);
  return out;
}

// Lengths are explicit, so embedded zeros take part. Bytes compare unsigned, and a prefix orders
// first: "ab" against "ABC" gives -1.
int CollateNoCase(const char* a, size_t lengthA, const char* b, size_t lengthB) {
  size_t n = std::min(lengthA, lengthB);
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (lengthA == lengthB) return 0;
  return lengthA < lengthB ? -1 : 1;
}
