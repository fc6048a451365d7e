// CStdStr, the string of the post-install program: the standard byte string (text in the
// active ANSI code page) with value semantics, plus construction that tolerates a null
// pointer or a resource number, printf-style formatting into a growing buffer, trimming,
// clamped substrings, replacement of all occurrences and case-insensitive comparison;
// and the case-insensitive key order of the program's string-keyed maps.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

class CStdStr : public std::string {
 public:
  using std::string::string;
  using std::string::operator+=;

  CStdStr() = default;
  // A null pointer, or a pointer whose upper 16 bits are zero (a resource number given
  // where text is expected), gives an empty string; nothing is read from it.
  CStdStr(const char* text);
  CStdStr(const std::string& text) : std::string(text) {}
  CStdStr(std::string&& text) noexcept : std::string(std::move(text)) {}
  CStdStr(const CStdStr&) = default;
  CStdStr(CStdStr&&) noexcept = default;
  ~CStdStr() = default;

  CStdStr& operator=(const CStdStr& other);
  CStdStr& operator=(CStdStr&& other) noexcept = default;
  CStdStr& operator=(const std::string& other);
  CStdStr& operator=(std::string&& other) noexcept;
  // A null pointer empties the string; text inside the string's own buffer is safe.
  CStdStr& operator=(const char* text);
  CStdStr& operator=(char c);

  // A null pointer appends nothing; text inside the string's own buffer is safe.
  CStdStr& operator+=(const char* text);
  CStdStr& operator+=(const std::string& text);
  CStdStr& operator+=(char c);

  // printf-style formatting; the result replaces the content. Outputs longer than
  // 43008 characters are cut there.
  CStdStr& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  CStdStr& FormatV(const char* format, va_list args);

  // White space is the classic locale's: blank, tab, LF, VT, FF and CR.
  CStdStr& TrimLeft();
  CStdStr& TrimRight();

  // Substrings with their bounds clamped to the string; negative values count as 0.
  CStdStr Mid(int start, int count) const;
  CStdStr Mid(int start) const;
  CStdStr Left(int count) const;
  CStdStr Right(int count) const;

  // Replaces every occurrence, searching on after each inserted text; answers the count.
  int Replace(const char* oldText, const char* newText);
  int Replace(char oldChar, char newChar);

  // Case-insensitive (A to Z only) comparison with NUL-terminated text: the difference of
  // the first differing characters taken as signed bytes, 0 when equal.
  int CompareNoCase(const char* text) const;

  // Lengthens the string with NULs to at least `minLength` characters (never shortens)
  // and answers its writable characters.
  char* GetBuffer(int minLength);
};

CStdStr operator+(const CStdStr& a, const CStdStr& b);
CStdStr operator+(const CStdStr& a, const char* b);
CStdStr operator+(const CStdStr& a, char b);
CStdStr operator+(const char* a, const CStdStr& b);
CStdStr operator+(char a, const CStdStr& b);

// Case-insensitive collation of two counted texts: the lower-cased (A to Z) bytes
// compared unsigned, a proper prefix first.
int CollateNoCase(const char* a, size_t lengthA, const char* b, size_t lengthB);

// The key order of the program's string-keyed maps: a before b when b collates before a,
// so a map walks its keys in descending order of their lower-cased forms, and keys that
// differ in case only are one key.
struct NoCaseKeyOrder {
  bool operator()(const CStdStr& a, const CStdStr& b) const {
    return CollateNoCase(b.data(), b.size(), a.data(), a.size()) < 0;
  }
};
