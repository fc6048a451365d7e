// System root, path mapping, last error and code pages of the simulated machine.
// Path mapping is the one place where Windows names meet host names: every file service
// of every area goes through MapPath, so case-insensitive matching and the refusal of
// paths that climb out of the root live here only.
#include <standin/system.h>
#include <standin/database.h>
#include <standin/machine_layout.h>

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace standin {
namespace {

// Gives the simulated machine its root folder on the host and translates names and text between
// Windows and host form. MapPath turns a Windows path into a host path from the root and the
// current folder, and reuses existing names whatever their case. One mutex guards root and current
// folder and is not recursive, so nothing that holds it may call MapPath, SystemRootHost or
// CurrentFolder. Switching roots closes the database, changes the state and then builds folders,
// modules, database and seed data in that order. Text conversions go through iconv, with fallbacks
// so that bad input still gives a string.
std::mutex g_rootMutex;
std::string g_root;  // host folder, without a trailing slash
std::string g_currentFolder = kWindowsFolder;
// One value per thread, as on Windows, so a failure in one thread does not change what another one
// reads.
thread_local DWORD t_lastError = 0;
UINT g_activeCodePage = 1252;

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes each folder along the path, outermost first: "/a/b" gives "/a" and then "/a/b". Results of
// mkdir are ignored, since most often the folder exists already.
void MakeFolders(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty()) mkdir(partial.c_str(), 0755);
    }
    if (i < path.size()) partial += path[i];
  }
}

// Folds ASCII letters only and independently of the locale, so bytes of UTF-8 names have to match
// exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The existing entry of `folder` whose name equals `name` without regard to case, or
// `name` itself when there is none.
std::string MatchComponent(const std::string& folder, const std::string& name) {
  struct stat st;
  std::string exact = folder + "/" + name;
  // The exact name is tried first, which saves the scan and lets it win where two entries differ
  // only in case. lstat also finds a link whose target is missing.
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return name;
  std::string found = name;
  while (dirent* entry = readdir(dir)) {
    if (EqualNoCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Null stands for a code page without a converter, which is also how IsKnownCodePage decides.
const char* IconvName(UINT codePage) {
  switch (codePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "UHC";
    case 950: return "BIG5";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

bool Iconv(const char* to, const char* from, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return false;
  out.clear();
  // iconv takes a non-const pointer but does not write to the input.
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char buffer[1024];
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, size_t(outPtr - buffer));
    // E2BIG just means that the buffer is full: the output so far is kept and the loop goes on
    // with the rest. Other errors, such as a bad or cut-off sequence, end the conversion, and out
    // then holds the part before it.
    if (rc == size_t(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

std::string SystemRootHost() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  // The environment is read on first use and the result kept, so later changes to the variable
  // have no effect here. An empty variable counts as unset.
  if (g_root.empty()) {
    const char* env = std::getenv(kSystemRootVariable);
    g_root = (env && *env) ? env : "/tmp/zbqrn4-root";
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
  }
  return g_root;
}

bool UseSystemRoot(const std::string& hostFolder) {
  // Closed before the root changes, so that EnsureSystemRoot opens a database for the new root
  // instead of going on with the old one.
  CloseDatabase();
  {
    // The lock ends with this block, because EnsureSystemRoot below reaches SystemRootHost, which
    // takes the same mutex and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_root = hostFolder;
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    g_currentFolder = kWindowsFolder;
  }
  // Child processes inherit the variable and so work on the same root.
  setenv(kSystemRootVariable, hostFolder.c_str(), 1);
  return EnsureSystemRoot();
}

bool EnsureSystemRoot() {
  // The folders come first, since the modules are linked into the system folder.
  for (const char* folder : {kWindowsFolder, kSystemFolder, kDriverFolder, kSpoolFolder, kTempFolder})
    MakeFolders(MapPath(std::string_view(folder)));
  PlaceSystemModules();
  if (!Database()) return false;  // opening it creates the schema
  SeedMachine();
  return true;
}

// An empty result means that the path has no host form, and callers must check for it. With root
// /r, "C:\Windows\..\Temp\a.txt" becomes "/r/c/Temp/a.txt". The file need not exist.
std::string MapPath(std::string_view windowsPath) {
  std::string path(windowsPath);
  for (char& c : path)
    if (c == '/') c = '\\';
  bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                  ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (!hasDrive) {
    if (!path.empty() && path[0] == '\\') {
      if (path.size() > 1 && path[1] == '\\') return {};  // network names have no host form
      // A path with a leading backslash lacks only the drive: with "C:\Windows" current, "\Temp"
      // becomes "C:\Temp".
      path = CurrentFolder().substr(0, 2) + path;
    } else {
      path = CurrentFolder() + "\\" + path;
    }
  }
  std::string host = SystemRootHost() + "/" + std::string(1, AsciiLower(path[0]));
  std::vector<std::string> parts;
  size_t start = 2;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      // Parts are resolved as text before the disk is looked at, so a ".." with nothing left to
      // remove is refused here and cannot leave the drive's folder.
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  for (const std::string& part : parts) {
    // Matching goes one folder at a time, because each lookup needs the real name of its parent.
    // Below a folder that does not exist the parts are kept as written, which is how new files get
    // their names.
    host += "/" + (IsDirectory(host) ? MatchComponent(host, part) : part);
  }
  return host;
}

// The converted string lives until the end of the call, so the view onto it stays valid.
std::string MapPath(std::u16string_view windowsPath) { return MapPath(std::string_view(WideToUtf8(windowsPath))); }

// The reverse of MapPath for paths below the root: with root /r, "/r/c/temp/a" gives "C:\temp\a"
// and "/r/c" gives "C:\". Other paths give an empty string.
std::string ToWindowsPath(const std::string& hostPath) {
  std::string root = SystemRootHost() + "/";
  if (hostPath.compare(0, root.size(), root) != 0 || hostPath.size() < root.size() + 1) return {};
  std::string rest = hostPath.substr(root.size());
  std::string drive(1, char(toupper(rest[0])));
  std::string out = drive + ":";
  std::string tail = rest.substr(1);
  for (char& c : tail)
    if (c == '/') c = '\\';
  out += tail.empty() ? "\\" : tail;
  return out;
}

std::string CurrentFolder() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  return g_currentFolder;
}

// Trailing backslashes are cut, but not below three characters, so that "C:\" keeps its own.
void SetCurrentFolder(const std::string& windowsPath) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_currentFolder = windowsPath;
  while (g_currentFolder.size() > 3 && g_currentFolder.back() == '\\') g_currentFolder.pop_back();
}

DWORD LastError() { return t_lastError; }
void SetLastErrorValue(DWORD code) { t_lastError = code; }

UINT ActiveCodePage() { return g_activeCodePage; }
void SetActiveCodePage(UINT codePage) { g_activeCodePage = codePage; }
bool IsKnownCodePage(UINT codePage) { return IconvName(codePage) != nullptr; }

bool DecodeCodePage(UINT codePage, std::string_view bytes, std::u16string& out) {
  const char* name = IconvName(codePage);
  if (!name) return false;
  std::string raw;
  // The byte order is named outright so that iconv writes no byte order mark, which would end up
  // as a first character.
  if (!Iconv("UTF-16LE", name, bytes, raw)) return false;
  out.assign(raw.size() / 2, u'\0');
  // Copied as bytes, which relies on the host being little-endian like the converted text.
  memcpy(out.data(), raw.data(), out.size() * 2);
  return true;
}

bool EncodeCodePage(UINT codePage, std::u16string_view text, std::string& out) {
  const char* name = IconvName(codePage);
  if (!name) return false;
  return Iconv(name, "UTF-16LE", std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2), out);
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  if (!DecodeCodePage(65001, text, out)) {
    out.clear();
    // A byte such as 0xE9 becomes U+00E9, one character per byte for the whole text, including
    // parts that were valid UTF-8.
    for (unsigned char c : text) out.push_back(c);  // treat as Latin-1 rather than lose it
  }
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  if (!EncodeCodePage(65001, text, out)) {
    out.clear();
    // Taken for text that is not valid UTF-16, such as half a surrogate pair. ASCII is kept and
    // each other unit becomes a question mark.
    for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  }
  return out;
}

size_t WideLength(const WCHAR* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

std::u16string WideFrom(const WCHAR* text) { return text ? std::u16string(text, WideLength(text)) : std::u16string(); }

}  // namespace standin
