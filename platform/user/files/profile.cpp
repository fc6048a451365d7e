// Profile files: read and written whole, under an exclusive flock for the
// read-modify-write, so that processes updating one file do not lose each other's
// changes. The file keeps its lines, comments and order; a changed value replaces its
// line in place.
#include <standin/system.h>
#include <win/profile.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace standin;

namespace {

// Looks up and edits settings in INI text files, working on a list of lines in memory. HostPath
// finds the file, and ReadLines splits it into the lines that Profile searches by section and
// entry. Readers go through Load, then CopyText or CopyList to fill the caller's buffer.
// WritePrivateProfileStringA keeps one descriptor locked from the read to the write, changes the
// lines and stores the file again. Names match without regard to case, and the first match wins.
std::string HostPath(LPCSTR fileName) {
  std::string name = fileName;
  if (name.empty()) return {};
  // A drive letter or a leading slash makes a path full. Others, even "sub\app.ini", are placed
  // under the Windows folder.
  bool full = (name.size() >= 2 && name[1] == ':') || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
  if (!full) name = std::string(kWindowsFolder) + "\\" + name;
  return MapPath(std::string_view(name));
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Splits at line feeds and drops one carriage return before each, so "a\r\nb" gives "a" and "b". A
// final line feed adds no empty line.
std::vector<std::string> ReadLines(int fd) {
  std::string all;
  char chunk[4096];
  lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) all.append(chunk, size_t(n));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Indentation and text after the bracket are ignored: "  [ Boot ] x" names the section "Boot". A
// line without a closing bracket is not a header.
bool IsSection(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  if (name) *name = Trim(t.substr(1, close - 1));
  return true;
}

// Splits at the first equals sign, so "Path = a=b" gives "Path" and "a=b". A line with no equals
// sign counts as a key with an empty value.
bool IsEntry(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (key) *key = Trim(eq == std::string::npos ? t : t.substr(0, eq));
  if (value) *value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
  return true;
}

struct Profile {
  std::vector<std::string> lines;

  // Index of the section's header line, or -1.
  int FindSection(const std::string& section) const {
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i)
      if (IsSection(lines[i], &name) && SameName(name, section)) return int(i);
    return -1;
  }
  // One past the section's last line.
  size_t SectionEnd(int header) const {
    // Stops at the next header or the end of the file, so blank lines and comments before that
    // header belong to this section.
    size_t i = size_t(header) + 1;
    while (i < lines.size() && !IsSection(lines[i], nullptr)) ++i;
    return i;
  }
  std::vector<std::string> Sections() const {
    std::vector<std::string> out;
    std::string name;
    for (const std::string& l : lines)
      if (IsSection(l, &name)) out.push_back(name);
    return out;
  }
  std::vector<std::pair<std::string, std::string>> Entries(int header) const {
    std::vector<std::pair<std::string, std::string>> out;
    std::string key, value;
    for (size_t i = size_t(header) + 1; i < SectionEnd(header); ++i)
      if (IsEntry(lines[i], &key, &value)) out.emplace_back(key, value);
    return out;
  }
};

bool Load(const std::string& path, Profile& profile) {
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // A shared lock lets readers overlap but waits for a writer, which would otherwise expose the
  // file between its truncation and its rewrite. Closing the descriptor releases it.
  flock(fd, LOCK_SH);
  profile.lines = ReadLines(fd);
  close(fd);
  return true;
}

// Text stored with matching quotes around it loses them.
std::string Unquote(const std::string& value) {
  // The length test keeps a lone quote from serving as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Cuts the text to fit and returns its length without the terminator: "hello" with size 4 stores
// "hel" and returns 3.
DWORD CopyText(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  DWORD n = DWORD(text.size()) < size ? DWORD(text.size()) : size - 1;
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

// Stores names one after another, each ended by a null, with one more null closing the list. "a"
// and "bc" take 6 bytes and return 5. With size 5, the first 3 bytes and two nulls are stored, and
// 3 is returned.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string all;
  for (const std::string& n : names) {
    all += n;
    all.push_back('\0');
  }
  if (all.size() + 1 <= size) {
    memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = 0;
    return DWORD(all.size());
  }
  // Without this test, size - 2 would wrap round for a one-byte buffer.
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  memcpy(buffer, all.data(), size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

}  // namespace

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                      LPCSTR fileName) {
  // Trailing blanks are dropped from the default, so one made of blanks alone counts as empty
  // below.
  std::string fallback = defaultValue ? defaultValue : "";
  while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
  Profile profile;
  if (!fileName || !Load(HostPath(fileName), profile)) {
    if (!section) return CopyList({}, buffer, size);
    if (!key && fallback.empty()) return CopyList({}, buffer, size);
    SetLastErrorValue(ERROR_FILE_NOT_FOUND);
    return CopyText(fallback, buffer, size);
  }
  // A null section asks for the section names, and a null key for the keys of one section.
  if (!section) return CopyList(profile.Sections(), buffer, size);
  int header = profile.FindSection(section);
  if (!key) {
    std::vector<std::string> keys;
    if (header >= 0)
      for (auto& [k, v] : profile.Entries(header)) keys.push_back(k);
    // A section without keys gives the default, as the platform does.
    if (keys.empty() && !fallback.empty()) return CopyText(fallback, buffer, size);
    return CopyList(keys, buffer, size);
  }
  if (header >= 0) {
    // An entry that exists with an empty value returns empty text, not the default.
    for (auto& [k, v] : profile.Entries(header))
      if (SameName(k, key)) return CopyText(Unquote(v), buffer, size);
  }
  SetLastErrorValue(ERROR_FILE_NOT_FOUND);
  return CopyText(fallback, buffer, size);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  char text[64];
  // A missing or empty value gives the default. Text that is present but not numeric gives 0, and
  // "12abc" gives 12.
  if (!GetPrivateProfileStringA(section, key, "", text, sizeof text, fileName) || !text[0]) return UINT(defaultValue);
  return UINT(strtol(text, nullptr, 10));
}

// A null key deletes the whole section and a null value deletes one entry. Deleting what is not
// there succeeds and leaves the contents alone.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !fileName) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = HostPath(fileName);
  if (path.empty()) {
    SetLastErrorValue(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Opened without O_TRUNC, because the old contents must survive until they are read under the
  // lock.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastErrorValue(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  flock(fd, LOCK_EX);
  Profile profile;
  profile.lines = ReadLines(fd);
  int header = profile.FindSection(section);
  bool changed = true;
  if (!key) {
    if (header >= 0) {
      profile.lines.erase(profile.lines.begin() + header, profile.lines.begin() + long(profile.SectionEnd(header)));
    } else {
      changed = false;
    }
  } else {
    // A section is added only when there is a value to store, so a deletion does not leave an
    // empty header behind.
    if (header < 0 && value) {
      profile.lines.push_back("[" + std::string(section) + "]");
      header = int(profile.lines.size()) - 1;
    }
    if (header >= 0) {
      std::string k;
      size_t end = profile.SectionEnd(header);
      // Here end stands for "not found", since the search stays below it.
      size_t found = end;
      for (size_t i = size_t(header) + 1; i < end; ++i)
        if (IsEntry(profile.lines[i], &k, nullptr) && SameName(k, key)) {
          found = i;
          break;
        }
      if (!value) {
        if (found < end) profile.lines.erase(profile.lines.begin() + long(found));
        else changed = false;
      } else if (found < end) {
        // The line is rebuilt with the caller's spelling of the key and no spaces around the
        // equals sign.
        profile.lines[found] = std::string(key) + "=" + value;
      } else {
        // After the section's last entry, before any blank lines that end it.
        size_t at = end;
        while (at > size_t(header) + 1 && Trim(profile.lines[at - 1]).empty()) --at;
        profile.lines.insert(profile.lines.begin() + long(at), std::string(key) + "=" + value);
      }
    } else {
      changed = false;
    }
  }
  bool ok = true;
  if (changed) {
    std::string all;
    // Each line is written with CR LF, whatever ending it had before.
    for (const std::string& l : profile.lines) all += l + "\r\n";
    // ReadLines left the file offset at the end; pwrite gives its own offset, so the text starts
    // at 0.
    ok = ftruncate(fd, 0) == 0 && pwrite(fd, all.data(), all.size(), 0) == ssize_t(all.size());
  }
  // Closing releases the lock, so it must follow the write.
  close(fd);
  if (!ok) SetLastErrorValue(ERROR_ACCESS_DENIED);
  return ok ? TRUE : FALSE;
}

}  // extern "C"
