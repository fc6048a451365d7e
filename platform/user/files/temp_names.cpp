// Temporary file names and the short (8.3) form of paths. The host keeps no short names,
// so the stand-in derives them: a component that is a valid 8.3 name is its own short
// name; any other gets the platform's kind of generated name, numbered by the component's
// place among the folder's entries that would get the same one, so that one folder never
// gives two entries the same short name.
#include <standin/files.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace standin;

namespace {

UINT FailCode(DWORD error) {
  SetLastErrorValue(error);
  return 0;
}

std::atomic<unsigned> g_nextTempNumber{0};

bool IsFolder(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Hexadecimal digits of a temporary number, upper case, without leading zeros.
std::u16string Hex(unsigned value) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value);
  return out;
}

UINT TempName(const std::u16string& folder, const std::u16string& prefix, UINT unique, std::u16string& out) {
  DWORD error = 0;
  std::string host = MapFileName(folder, &error);
  if (host.empty()) return FailCode(error);
  if (!IsFolder(host)) return FailCode(ERROR_DIRECTORY);
  std::u16string base = folder;
  if (base.back() != u'\\' && base.back() != u'/') base += u'\\';
  base += prefix.substr(0, 3);
  if (unique) {
    out = base + Hex(unique & 0xFFFF) + u".TMP";
    return unique & 0xFFFF;
  }
  // Start from the clock, as the platform does, and take the first free number.
  unsigned start = (GetTickCount() + g_nextTempNumber.fetch_add(1)) & 0xFFFF;
  for (unsigned i = 0; i < 0x10000; ++i) {
    unsigned number = (start + i) & 0xFFFF;
    if (!number) continue;
    std::u16string name = base + Hex(number) + u".TMP";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      out = name;
      SetLastErrorValue(ERROR_SUCCESS);
      return number;
    }
    DWORD code = LastError();
    if (code != ERROR_FILE_EXISTS) return FailCode(code);
  }
  return FailCode(ERROR_FILE_EXISTS);
}

// Characters an 8.3 name may hold besides letters and digits.
bool ShortNameChar(unsigned char c) { return c >= 0x80 || isalnum(c) || strchr("!#$%&'()-@^_`{}~", c); }

bool IsShortName(const std::string& name) {
  if (name == "." || name == "..") return true;
  size_t dot = name.find('.');
  if (dot != name.rfind('.')) return false;
  std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (unsigned char c : base + ext)
    if (!ShortNameChar(c)) return false;
  return true;
}

// The generated name's stem and extension before its number: the first allowed
// characters, upper case.
void ShortStem(const std::string& name, std::string& stem, std::string& ext) {
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
  auto clean = [](const std::string& text, size_t limit) {
    std::string out;
    for (unsigned char c : text) {
      if (out.size() == limit) break;
      if (c == ' ' || c == '.') continue;
      out += ShortNameChar(c) ? char(toupper(c)) : '_';
    }
    return out;
  };
  stem = clean(base, 6);
  ext = clean(extension, 3);
}

bool NoCaseLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return tolower(static_cast<unsigned char>(x)) < tolower(static_cast<unsigned char>(y));
  });
}

// The short name of the entry `name` of the host folder `folder`.
std::string ShortName(const std::string& folder, const std::string& name) {
  if (IsShortName(name)) return name;
  std::string stem, ext;
  ShortStem(name, stem, ext);
  int number = 1;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string other = entry->d_name;
      if (IsShortName(other) || !NoCaseLess(other, name)) continue;
      std::string otherStem, otherExt;
      ShortStem(other, otherStem, otherExt);
      if (otherStem == stem && otherExt == ext) ++number;
    }
    closedir(dir);
  }
  std::string digits = std::to_string(number);
  std::string out = stem.substr(0, std::min(stem.size(), 7 - digits.size())) + "~" + digits;
  return ext.empty() ? out : out + "." + ext;
}

template <class Char>
DWORD CopyOut(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  DWORD length = DWORD(text.size());
  if (!buffer || size <= length) return length + 1;
  std::copy(text.begin(), text.end(), buffer);
  buffer[length] = 0;
  return length;
}

}  // namespace

extern "C" {

UINT WINAPI GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  std::u16string wideFolder, widePrefix;
  if (!folder || !tempFileName) return FailCode(ERROR_INVALID_PARAMETER);
  if (!DecodeAnsiName(folder, wideFolder) || (prefix && !DecodeAnsiName(prefix, widePrefix)))
    return FailCode(ERROR_INVALID_NAME);
  if (wideFolder.empty()) return FailCode(ERROR_DIRECTORY);
  std::u16string name;
  UINT number = TempName(wideFolder, widePrefix, unique, name);
  if (!number) return 0;
  std::string ansi;
  if (!EncodeCodePage(ActiveCodePage(), name, ansi) || ansi.size() >= MAX_PATH) return FailCode(ERROR_BUFFER_OVERFLOW);
  memcpy(tempFileName, ansi.c_str(), ansi.size() + 1);
  return number;
}

UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!folder || !tempFileName) return FailCode(ERROR_INVALID_PARAMETER);
  std::u16string wideFolder = WideFrom(folder);
  if (wideFolder.empty()) return FailCode(ERROR_DIRECTORY);
  std::u16string name;
  UINT number = TempName(wideFolder, prefix ? WideFrom(prefix) : std::u16string(), unique, name);
  if (!number) return 0;
  if (name.size() >= MAX_PATH) return FailCode(ERROR_BUFFER_OVERFLOW);
  std::copy(name.begin(), name.end(), tempFileName);
  tempFileName[name.size()] = 0;
  return number;
}

DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  std::u16string wide;
  if (!longPath) return FailCode(ERROR_INVALID_PARAMETER);
  if (!DecodeAnsiName(longPath, wide)) return FailCode(ERROR_INVALID_NAME);
  DWORD error = 0;
  std::string host = MapFileName(wide, &error);
  if (host.empty()) return FailCode(error);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return FailCode(FileErrorFromErrno(errno, host));

  // Walk the given text component by component; each existing component's host name is
  // found by mapping the text up to it.
  std::string given = WideToUtf8(wide), out;
  size_t start = 0;
  if (given.size() >= 2 && given[1] == ':') {
    out = given.substr(0, 2);
    start = 2;
  }
  while (start < given.size()) {
    size_t end = given.find_first_of("\\/", start);
    if (end == start) {
      out += given[start++];
      continue;
    }
    if (end == std::string::npos) end = given.size();
    std::string component = given.substr(start, end - start);
    std::string componentHost = MapPath(std::string_view(given.substr(0, end)));
    size_t cut = componentHost.find_last_of('/');
    std::string hostName = componentHost.substr(cut + 1);
    out += IsShortName(component) ? component : ShortName(componentHost.substr(0, cut), hostName);
    start = end;
  }
  std::string ansi;
  if (!EncodeCodePage(ActiveCodePage(), Utf8ToWide(out), ansi)) return FailCode(ERROR_INVALID_NAME);
  SetLastErrorValue(ERROR_SUCCESS);
  return CopyOut(ansi, shortPath, size);
}

}  // extern "C"
