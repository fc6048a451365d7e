// Helpers that read the resource text.
#include "text.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace rescomp {

// Splits and decodes the lines of the resource text and appends values to the binary output. The
// functions share no state: a line is usually stripped of its comment and trimmed, then cut into
// words, and its parts go through Number or Quoted. Quoted text stays a byte string until Utf16
// widens it. Malformed input ends the program through Fail, so callers get no error value to test.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Removes a '#' comment that is not inside a quoted string.
std::string StripComment(const std::string& s) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    // Inside quotes a backslash also skips the character after it, so an escaped quote does not
    // end the string and a later '#' is kept.
    if (s[i] == '\\' && quoted) {
      ++i;
      continue;
    }
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == '#' && !quoted) return s.substr(0, i);
  }
  return s;
}

int64_t Number(const std::string& text) {
  if (text.empty()) Fail("missing number");
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose: 0x10 is 16, but a leading zero means octal, so 010 is 8.
  // Leftover characters show in *end, overflow in errno.
  long long v = strtoll(text.c_str(), &end, 0);
  if (*end || errno) Fail("bad number '" + text + "'");
  return v;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Parses a double-quoted string with escapes into UTF-8 bytes.
std::string Quoted(const std::string& s) {
  std::string t = Trim(s);
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') Fail("expected a quoted string");
  std::string out;
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    char c = t[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // The escaped character must come before the closing quote; in "a\" the backslash would
    // otherwise take that quote.
    if (++i + 1 > t.size() - 1) Fail("dangling escape");
    switch (t[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      case 'e': out += '\x1B'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        if (i + 2 >= t.size()) Fail("bad \\x escape");
        // Adds one raw byte, not a code point, so U+00E9 is written \xC3\xA9.
        out += char(strtol(t.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
        break;
      }
      default: Fail("unknown escape");
    }
  }
  return out;
}

// UTF-8 to UTF-16 code units.
std::vector<uint16_t> Utf16(const std::string& s) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp;
    int len;
    // The lead byte gives the sequence length and the top bits of the code point; each following
    // byte adds six more.
    if (c < 0x80) cp = c, len = 1;
    else if ((c >> 5) == 6) cp = c & 0x1F, len = 2;
    else if ((c >> 4) == 14) cp = c & 0x0F, len = 3;
    else cp = c & 0x07, len = 4;
    if (i + len > s.size()) Fail("bad UTF-8");
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    // Code points above 0xFFFF become a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D and
    // 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(uint16_t(0xD800 + (cp >> 10)));
      out.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(uint16_t(cp));
    }
  }
  return out;
}

void Put(std::vector<uint8_t>& data, int64_t value, int width) {
  // Negative values come out in two's complement, -2 in two bytes as FE FF. Higher bits are
  // dropped, so range checks belong to the caller.
  for (int i = 0; i < width; ++i) data.push_back(uint8_t((uint64_t(value) >> (8 * i)) & 0xFF));
}

}  // namespace rescomp
