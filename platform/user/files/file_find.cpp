// File search: FindFirstFile, FindNextFile and FindClose over the folders of the
// simulated machine. The pattern's last component is matched with the platform's rules
// ("*" any run, "?" one character, and the rules for dots that make "*.*" match every
// name and "*." match names without a dot), without regard to case as MapPath matches.
// A search takes a snapshot of the folder when it starts and reports it in name order.
#define _FILE_OFFSET_BITS 64

#include <standin/files.h>
#include <standin/system.h>
#include <win/files.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace standin;

namespace {

// One row of the snapshot. Describe fills it once, and Fill copies it into the caller's find data,
// so size already holds the value to report, which is 0 for a folder.
struct Entry {
  std::u16string name;
  DWORD attributes;
  FILETIME created, accessed, written;
  uint64_t size;
};

// Owns the snapshot behind a find handle. Files created or deleted after the search started don't
// change what FindNextFile reports.
class FindObject : public KernelObject {
 public:
  explicit FindObject(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  const char* Kind() const override { return "find"; }
  // Null once the position has reached the end, including for an empty list.
  const Entry* Current() const { return next_ < entries_.size() ? &entries_[next_] : nullptr; }
  void Advance() { ++next_; }

 private:
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

// Folds the 26 ASCII letters and nothing else, so u'é' and u'É' stay different. Matching and
// sorting both use it and so agree on what counts as the same letter.
char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

// Pattern elements after the platform's translation of the dot rules.
enum class Kind { Literal, Star, DosStar, DosQm, DosDot };
struct Element {
  Kind kind;
  char16_t c;
};

// Looks one character ahead to choose the kind. "*.*" becomes DosStar, DosDot, Star: on "readme"
// DosStar takes all six characters, DosDot matches nothing at the end and Star is empty. The end
// of the pattern reads as u'\0', which makes the last dot of "*." a DosDot.
std::vector<Element> Translate(std::u16string_view pattern) {
  std::vector<Element> out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : u'\0';
    if (c == u'?') {
      out.push_back({Kind::DosQm, c});
    } else if (c == u'.' && (next == u'?' || next == u'*' || next == u'\0')) {
      out.push_back({Kind::DosDot, c});
    } else if (c == u'*') {
      out.push_back({next == u'.' ? Kind::DosStar : Kind::Star, c});
    } else {
      // Folded here once, so Compute has to fold just the name's side.
      out.push_back({Kind::Literal, Fold(c)});
    }
  }
  return out;
}

// Star: any run. DosStar: any run that does not pass the name's last dot. DosQm: one
// character, or nothing at a dot or the end of the name (then the whole run of DosQms is
// passed). DosDot: a dot, or nothing at the end of the name.
class Matcher {
 public:
  // Keeps a reference to the pattern and a view of the name, so both must outlive the matcher. The
  // table has a row for each pattern position and a column for each name position, ends included:
  // 3 elements against 4 characters need 4 * 5 = 20 cells.
  Matcher(const std::vector<Element>& pattern, std::u16string_view name)
      : pattern_(pattern), name_(name), memo_((pattern.size() + 1) * (name.size() + 1), -1) {
    size_t dot = name.find_last_of(u'.');
    // Without a dot this is one past the end, a position n never reaches, so DosStar may then run
    // through the whole name.
    lastDot_ = dot == std::u16string_view::npos ? name.size() + 1 : dot;
  }
  bool Match() { return At(0, 0); }

 private:
  // Whether the pattern from p on matches the name from n on. A cell is -1 until computed, then 0
  // or 1, which keeps patterns with several stars from trying the same pair again and again. The
  // reference stays valid through the recursion because memo_ is never resized.
  bool At(size_t p, size_t n) {
    signed char& memo = memo_[p * (name_.size() + 1) + n];
    if (memo < 0) memo = Compute(p, n);
    return memo != 0;
  }

  // Each recursive call raises p or n, so it can't come back to the cell being computed.
  bool Compute(size_t p, size_t n) {
    size_t end = name_.size();
    if (p == pattern_.size()) return n == end;
    const Element& e = pattern_[p];
    switch (e.kind) {
      case Kind::Literal: return n < end && Fold(name_[n]) == e.c && At(p + 1, n + 1);
      // Either the star ends here, or it takes one more character and stays the current element.
      case Kind::Star: return At(p + 1, n) || (n < end && At(p, n + 1));
      case Kind::DosStar: return At(p + 1, n) || (n < end && n != lastDot_ && At(p, n + 1));
      case Kind::DosQm:
        if (n == end || name_[n] == u'.') {
          size_t q = p;
          while (q < pattern_.size() && pattern_[q].kind == Kind::DosQm) ++q;
          return At(q, n);
        }
        return At(p + 1, n + 1);
      case Kind::DosDot:
        if (n < end && name_[n] == u'.') return At(p + 1, n + 1);
        return n == end && At(p + 1, n);
    }
    return false;
  }

  const std::vector<Element>& pattern_;
  std::u16string_view name_;
  std::vector<signed char> memo_;
  size_t lastDot_;
};

bool Matches(const std::vector<Element>& pattern, std::u16string_view name) { return Matcher(pattern, name).Match(); }

// A strict order, as std::sort requires: "." and ".." first, then folded text, then the shorter
// name. "AB" comes before "abc" because the common part is equal.
bool EntryOrder(const Entry& a, const Entry& b) {
  auto rank = [](const std::u16string& n) { return n == u"." ? 0 : n == u".." ? 1 : 2; };
  if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
  size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i)
    if (Fold(a.name[i]) != Fold(b.name[i])) return Fold(a.name[i]) < Fold(b.name[i]);
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  // Names that differ in case alone can share a host folder; comparing them exactly gives them a
  // fixed order.
  return a.name < b.name;
}

// Returns false when stat fails, for instance when the file vanished after readdir or is a link
// without a target; FindFirst then leaves the name out.
bool Describe(const std::string& hostPath, std::u16string name, Entry& entry) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return false;
  entry.name = std::move(name);
  DWORD error = 0;
  entry.attributes = HostFileAttributes(hostPath, &error);
  entry.created = FileTimeFromHost(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  entry.accessed = FileTimeFromHost(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  entry.written = FileTimeFromHost(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  entry.size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
  return true;
}

// Splits off the folder, checks it, and registers a FindObject with at least one entry. On failure
// it sets the last error and returns INVALID_HANDLE_VALUE.
HANDLE FindFirst(std::u16string_view pattern) {
  size_t cut = pattern.find_last_of(u"\\/");
  std::u16string folder;
  std::u16string_view namePattern = pattern;
  if (cut != std::u16string_view::npos) {
    // The separator stays with the folder: "C:\a\*.txt" gives "C:\a\" and "*.txt".
    folder = std::u16string(pattern.substr(0, cut + 1));
    namePattern = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == u':') {
    // "C:*.txt" is searched in the root of C:.
    folder = std::u16string(pattern.substr(0, 2)) + u"\\";
    namePattern = pattern.substr(2);
  } else {
    folder = Utf8ToWide(CurrentFolder()) + u"\\";
  }
  DWORD error = 0;
  // MapFileName refuses "*" and "?", which limits wildcards to the last component.
  std::string host = MapFileName(folder, &error);
  if (host.empty()) {
    SetLastErrorValue(error);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastErrorValue(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (namePattern.empty()) {
    SetLastErrorValue(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The folder part was checked by MapFileName; this covers the rest and lets the wildcards
  // through.
  for (char16_t c : namePattern) {
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u':') {
      SetLastErrorValue(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
  }
  std::vector<Element> elements = Translate(namePattern);
  std::vector<Entry> entries;
  // A drive's root doesn't report "." and "..".
  bool driveRoot = host.size() <= SystemRootHost().size() + 2;
  if (DIR* dir = opendir(host.c_str())) {
    while (dirent* d = readdir(dir)) {
      std::string hostName = d->d_name;
      if ((hostName == "." || hostName == "..") && driveRoot) continue;
      std::u16string name = Utf8ToWide(hostName);
      if (!Matches(elements, name)) continue;
      Entry entry;
      if (Describe(host + "/" + hostName, std::move(name), entry)) entries.push_back(std::move(entry));
    }
    closedir(dir);
  }
  // Also reached when opendir failed. First relies on the list not being empty.
  if (entries.empty()) {
    SetLastErrorValue(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(entries.begin(), entries.end(), EntryOrder);
  SetLastErrorValue(ERROR_SUCCESS);
  return RegisterObject(new FindObject(std::move(entries)));
}

template <class Data>
void Fill(const Entry& entry, Data* data) {
  // The zeros also terminate cFileName, since both branches below copy at most MAX_PATH - 1
  // characters.
  memset(data, 0, sizeof *data);
  data->dwFileAttributes = entry.attributes;
  data->ftCreationTime = entry.created;
  data->ftLastAccessTime = entry.accessed;
  data->ftLastWriteTime = entry.written;
  // 5 GiB, 5368709120 bytes, is split into high 1 and low 1073741824.
  data->nFileSizeHigh = DWORD(entry.size >> 32);
  data->nFileSizeLow = DWORD(entry.size);
  if constexpr (sizeof(data->cFileName[0]) == 1) {
    // Characters the active code page lacks become '?', as the platform reports them.
    std::string ansi;
    // Encoding one unit at a time confines a failure to that unit; the rest of the name survives.
    for (char16_t c : entry.name) {
      std::string one;
      ansi += EncodeCodePage(ActiveCodePage(), std::u16string_view(&c, 1), one) ? one : std::string("?");
    }
    strncpy(data->cFileName, ansi.c_str(), MAX_PATH - 1);
  } else {
    size_t n = std::min<size_t>(entry.name.size(), MAX_PATH - 1);
    memcpy(data->cFileName, entry.name.data(), n * 2);
  }
}

template <class Data>
HANDLE First(HANDLE find, Data* data) {
  // The last error set by FindFirst stays in place and data is left untouched.
  if (find == INVALID_HANDLE_VALUE) return find;
  Fill(*ObjectAs<FindObject>(find)->Current(), data);
  return find;
}

template <class Data>
BOOL Next(HANDLE handle, Data* data) {
  auto* find = ObjectAs<FindObject>(handle);
  if (!find || !data) {
    SetLastErrorValue(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Doesn't step past the end, so further calls keep failing with ERROR_NO_MORE_FILES.
  if (find->Current()) find->Advance();
  const Entry* entry = find->Current();
  if (!entry) {
    SetLastErrorValue(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Fill(*entry, data);
  return TRUE;
}

}  // namespace

extern "C" {

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  std::u16string wide;
  if (!pattern || !data) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!DecodeAnsiName(pattern, wide)) {
    SetLastErrorValue(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return First(FindFirst(wide), data);
}

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return First(FindFirst(WideFrom(pattern)), data);
}

BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) { return Next(find, data); }
BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) { return Next(find, data); }

BOOL WINAPI FindClose(HANDLE find) {
  // The type check comes first, so a handle of another kind is refused and stays open.
  if (!ObjectAs<FindObject>(find) || !CloseObject(find)) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
