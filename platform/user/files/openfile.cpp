// OpenFile and the _l* file functions over POSIX descriptors. Handles are small
// integers (multiples of 4 from 0x104, leaving out the range of LZ handles) in a table
// of this process.
#include <standin/system.h>
#include <win/lz.h>
#include <win/openfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

using namespace standin;

namespace {

// Gives callers small handle numbers that stand for POSIX descriptors and carries out file calls
// through them. OpenFile, _lopen and _lcreat turn a name into a host path, open it and pass the
// descriptor to Register. The read, write and seek calls fetch it again with Descriptor, and
// _lclose removes it. g_mutex covers the table lookups but not the system calls themselves.
// Failures are mostly reported through ErrorOf, which maps errno to a Windows code.
std::mutex g_mutex;
std::map<HFILE, int> g_files;  // handle -> descriptor
HFILE g_next = 0x104;

HFILE Register(int fd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The range holds 0x1FBF multiples of 4, fewer than the 0x2000 tries, so the search can go once
  // round the whole range. Counting on from g_next delays the reuse of a closed number.
  for (int tries = 0; tries < 0x2000; ++tries) {
    if (g_next > 0x7FFC) g_next = 0x104;
    // The handles of compressed files (win/lz.h) are never given to plain files.
    if (g_next >= LZ_TABLE_BIAS && g_next < LZ_TABLE_BIAS + MAX_LZ_FILES) g_next = LZ_TABLE_BIAS + MAX_LZ_FILES;
    if (!g_files.count(g_next)) break;
    g_next += 4;
  }
  HFILE handle = g_next;
  g_next += 4;
  g_files[handle] = fd;
  return handle;
}

int Descriptor(HFILE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_files.find(handle);
  return it == g_files.end() ? -1 : it->second;
}

DWORD ErrorOf(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return ERROR_INVALID_FUNCTION;
  }
}

bool IsBare(const std::string& name) { return name.find_first_of("\\/:") == std::string::npos; }

// False for directories as well as missing files; callers use it to refuse a directory, which open
// would accept for reading.
bool RegularFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The Windows path a name stands for.
std::string Resolve(const std::string& name, bool creating) {
  // A name being created is not searched for; otherwise a file of that name in the Windows folder
  // could be truncated instead.
  if (!IsBare(name) || creating) return name;
  // The order decides which file wins: a match in the current folder hides one in the Windows or
  // system folder.
  for (const std::string& folder : {CurrentFolder(), std::string(kWindowsFolder), std::string(kSystemFolder)}) {
    std::string candidate = folder + "\\" + name;
    if (RegularFile(MapPath(std::string_view(candidate)))) return candidate;
  }
  return name;
}

std::string FullWindowsPath(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path;
  return CurrentFolder() + "\\" + path;
}

int OpenFlags(UINT style) {
  int access = style & 3;
  int flags = access == OF_WRITE ? O_WRONLY : access == OF_READWRITE ? O_RDWR : O_RDONLY;
  // O_CLOEXEC keeps the descriptor from passing to programs started by exec.
  return flags | O_CLOEXEC;
}

std::string FromAnsi(LPCSTR text) {
  std::u16string wide;
  // Text that does not decode is used byte for byte rather than refused.
  if (!DecodeCodePage(ActiveCodePage(), text, wide)) return text;
  return WideToUtf8(wide);
}

}  // namespace

extern "C" {

HFILE WINAPI OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT style) {
  if (info) {
    memset(info, 0, sizeof *info);
    info->cBytes = sizeof *info;
    info->fFixedDisk = 1;
  }
  // Records the code both as the last error and in the caller's structure, when there is one.
  auto fail = [&](DWORD code) {
    SetLastErrorValue(code);
    if (info) info->nErrCode = WORD(code);
    return HFILE_ERROR;
  };
  if (!fileName) return fail(ERROR_INVALID_PARAMETER);
  std::string windows = Resolve(FromAnsi(fileName), (style & OF_CREATE) != 0);
  std::string host = MapPath(std::string_view(windows));
  if (host.empty()) return fail(ERROR_PATH_NOT_FOUND);
  if (info) {
    std::string full = FullWindowsPath(windows);
    std::string ansi;
    if (!EncodeCodePage(ActiveCodePage(), Utf8ToWide(full), ansi)) ansi = full;
    // The memset above left the buffer zeroed, so stopping one byte short keeps the path
    // terminated.
    strncpy(info->szPathName, ansi.c_str(), OFS_MAXPATHNAME - 1);
  }
  // Parsing is tested before deletion, so a style with both flags fills in the path and deletes
  // nothing. Neither branch returns an open handle.
  if (style & OF_PARSE) return 0;
  if (style & OF_DELETE) {
    if (unlink(host.c_str()) != 0) return fail(ErrorOf(errno));
    return 1;
  }
  int flags = OpenFlags(style);
  if (style & OF_CREATE) flags |= O_CREAT | O_TRUNC | ((style & 3) == OF_READ ? O_RDWR : 0);
  if ((flags & O_CREAT) && (flags & O_ACCMODE) == O_RDONLY) flags = (flags & ~O_ACCMODE) | O_RDWR;
  if (!(style & OF_CREATE) && !RegularFile(host)) return fail(ERROR_FILE_NOT_FOUND);
  int fd = open(host.c_str(), flags, 0644);
  if (fd < 0) return fail(ErrorOf(errno));
  HFILE handle = Register(fd);
  if (style & OF_EXIST) {
    // The number is still returned as a sign of success, but it no longer names an open file.
    _lclose(handle);
  }
  return handle;
}

// Unlike OpenFile, it does not search folders: the name goes straight to MapPath.
HFILE WINAPI _lopen(LPCSTR path, int mode) {
  if (!path) return HFILE_ERROR;
  std::string host = MapPath(std::string_view(FromAnsi(path)));
  if (host.empty() || !RegularFile(host)) {
    SetLastErrorValue(ERROR_FILE_NOT_FOUND);
    return HFILE_ERROR;
  }
  int fd = open(host.c_str(), OpenFlags(UINT(mode)));
  if (fd < 0) {
    SetLastErrorValue(ErrorOf(errno));
    return HFILE_ERROR;
  }
  return Register(fd);
}

HFILE WINAPI _lcreat(LPCSTR path, int) {
  if (!path) return HFILE_ERROR;
  std::string host = MapPath(std::string_view(FromAnsi(path)));
  int fd = host.empty() ? -1 : open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    // An empty host path means open was not called, so errno says nothing about this failure.
    SetLastErrorValue(host.empty() ? ERROR_PATH_NOT_FOUND : ErrorOf(errno));
    return HFILE_ERROR;
  }
  return Register(fd);
}

// Keeps reading until count bytes have arrived or the file ends, so a short result means end of
// file. LZOpenFileA relies on this to detect a cut-off header.
UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT count) {
  int fd = Descriptor(file);
  if (fd < 0) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return UINT(HFILE_ERROR);
  }
  UINT done = 0;
  while (done < count) {
    ssize_t n = read(fd, static_cast<BYTE*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastErrorValue(ErrorOf(errno));
      return UINT(HFILE_ERROR);
    }
    if (n == 0) break;
    done += UINT(n);
  }
  return done;
}

UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT count) {
  int fd = Descriptor(file);
  if (fd < 0) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return UINT(HFILE_ERROR);
  }
  // A zero count sets the file's length to the current position, which can shorten or extend it.
  if (count == 0) {
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(fd, at) != 0) return UINT(HFILE_ERROR);
    return 0;
  }
  UINT done = 0;
  while (done < count) {
    ssize_t n = write(fd, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetLastErrorValue(ErrorOf(errno));
      return UINT(HFILE_ERROR);
    }
    done += UINT(n);
  }
  return done;
}

LONG WINAPI _llseek(HFILE file, LONG offset, int origin) {
  int fd = Descriptor(file);
  if (fd < 0) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return HFILE_ERROR;
  }
  // An origin other than FILE_CURRENT or FILE_END counts from the start.
  int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
  off_t at = lseek(fd, offset, whence);
  if (at < 0) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  return LONG(at);
}

HFILE WINAPI _lclose(HFILE file) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_files.find(file);
    if (it == g_files.end()) {
      SetLastErrorValue(ERROR_INVALID_HANDLE);
      return HFILE_ERROR;
    }
    fd = it->second;
    // The entry goes before the descriptor is closed. The system may reuse the descriptor number
    // at once, and a stale entry would then reach another file.
    g_files.erase(it);
  }
  close(fd);
  return 0;
}

}  // extern "C"
