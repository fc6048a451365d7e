// Copying and moving files, and byte-range locks. A copy opens both files through
// CreateFile, so it takes part in sharing like any other open, and refuses to replace
// the content of a file in which another handle holds a lock (the simulated form of a
// file in use that refuses to be replaced). Moves rename on the host; delayed moves are
// recorded for the next restart (standin/restart.h). A loaded module's file is neither
// copied over nor replaced by a move.
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64

#include <standin/files.h>
#include <standin/restart.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <vector>

using namespace standin;

namespace {

BOOL Fail(DWORD error) {
  SetLastErrorValue(error);
  return FALSE;
}

std::u16string WideName(LPCWSTR name) { return name ? WideFrom(name) : std::u16string(); }

// Decodes an ANSI name; a null name stays null (some calls take one).
bool AnsiName(LPCSTR name, std::u16string& out, bool& present) {
  present = name != nullptr;
  if (!name) return true;
  if (DecodeAnsiName(name, out)) return true;
  SetLastErrorValue(ERROR_INVALID_NAME);
  return false;
}

struct flock Range(short type, uint64_t offset, uint64_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = off_t(offset);
  lock.l_len = off_t(length);
  return lock;
}

// Whether another open of the file holds a byte-range lock anywhere below the sharing
// locks.
bool LockedByOther(int fd) {
  struct flock probe = Range(F_WRLCK, 0, uint64_t(kSharingLockBase));
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// The byte range of a lock call, cut below the sharing locks; false when it is empty.
bool LockRange(DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh, uint64_t& offset,
               uint64_t& length) {
  offset = (uint64_t(offsetHigh) << 32) | offsetLow;
  length = (uint64_t(lengthHigh) << 32) | lengthLow;
  uint64_t limit = uint64_t(kSharingLockBase);
  if (length == 0 || offset >= limit) return false;
  if (length > limit - offset) length = limit - offset;
  return true;
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

std::mutex g_faultMutex;
std::deque<DWORD> g_copyFaults;

DWORD NextCopyFault() {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  if (g_copyFaults.empty()) return ERROR_SUCCESS;
  DWORD code = g_copyFaults.front();
  g_copyFaults.pop_front();
  return code;
}

bool CopyNamed(const std::u16string& existing, const std::u16string& newName, bool failIfExists) {
  if (DWORD fault = NextCopyFault()) return Fail(fault);
  DWORD error = 0;
  std::string sourceHost = MapFileName(existing, &error);
  if (sourceHost.empty()) return Fail(error);
  std::string targetHost = MapFileName(newName, &error);
  if (targetHost.empty()) return Fail(error);
  struct stat sourceStat;
  if (stat(sourceHost.c_str(), &sourceStat) != 0) return Fail(FileErrorFromErrno(errno, sourceHost));
  if (S_ISDIR(sourceStat.st_mode)) return Fail(ERROR_ACCESS_DENIED);

  Handle source(CreateFileW(existing.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  if (!source.valid()) return FALSE;
  struct stat targetStat;
  bool existed = stat(targetHost.c_str(), &targetStat) == 0;
  if (existed && failIfExists) return Fail(ERROR_FILE_EXISTS);
  if (existed && FileMappedAsImage(targetHost)) return Fail(ERROR_ACCESS_DENIED);
  // Opened without truncation, so that a refused replacement leaves the file whole.
  Handle target(CreateFileW(newName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            failIfExists ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target.valid()) return FALSE;
  auto* targetFile = ObjectAs<FileObject>(target.get());
  auto* sourceFile = ObjectAs<FileObject>(source.get());
  auto failAndRemove = [&](DWORD code) {
    unlink(targetHost.c_str());
    return Fail(code);
  };
  if (LockedByOther(targetFile->Descriptor())) {
    if (!existed) unlink(targetHost.c_str());
    return Fail(ERROR_LOCK_VIOLATION);
  }
  if (ftruncate(targetFile->Descriptor(), 0) != 0) return failAndRemove(FileErrorFromErrno(errno, targetHost));

  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t got = read(sourceFile->Descriptor(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failAndRemove(FileErrorFromErrno(errno, sourceHost));
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(targetFile->Descriptor(), buffer.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return failAndRemove(FileErrorFromErrno(errno, targetHost));
      done += put;
    }
  }
  struct timespec times[2] = {{0, UTIME_NOW}, sourceStat.st_mtim};
  futimens(targetFile->Descriptor(), times);
  if (!(sourceStat.st_mode & S_IWUSR)) fchmod(targetFile->Descriptor(), sourceStat.st_mode & 07555);
  SetLastErrorValue(ERROR_SUCCESS);
  return TRUE;
}

// The full Windows form of a name (drive, folders as they exist on the machine).
std::string FullWindowsName(const std::string& host) { return ToWindowsPath(host); }

bool MoveNow(const std::string& sourceHost, const std::string& targetHost, bool replace) {
  struct stat st;
  if (lstat(sourceHost.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno, sourceHost));
  if (FileDeleteDenied(sourceHost)) return Fail(ERROR_SHARING_VIOLATION);
  if (S_ISDIR(st.st_mode) && sourceHost == MapPath(std::string_view(CurrentFolder())))
    return Fail(ERROR_SHARING_VIOLATION);
  struct stat existing;
  bool exists = lstat(targetHost.c_str(), &existing) == 0;
  // Renaming a file to another spelling of its own name is allowed.
  bool sameFile = exists && existing.st_ino == st.st_ino && existing.st_dev == st.st_dev;
  if (exists && !sameFile) {
    if (!replace) return Fail(ERROR_ALREADY_EXISTS);
    // Only a file replaces a file, and not one that is read-only or held by an open that
    // refuses to share its deletion.
    if (S_ISDIR(existing.st_mode) || S_ISDIR(st.st_mode) || !(existing.st_mode & S_IWUSR) ||
        FileDeleteDenied(targetHost) || FileMappedAsImage(targetHost))
      return Fail(ERROR_ACCESS_DENIED);
  }
  unsigned flags = exists ? 0 : RENAME_NOREPLACE;
  if (renameat2(AT_FDCWD, sourceHost.c_str(), AT_FDCWD, targetHost.c_str(), flags) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    return Fail(FileErrorFromErrno(errno, targetHost));
  }
  SetLastErrorValue(ERROR_SUCCESS);
  return TRUE;
}

bool MoveNamed(const std::u16string& existing, const std::u16string* newName, DWORD flags) {
  DWORD error = 0;
  std::string sourceHost = MapFileName(existing, &error);
  if (sourceHost.empty()) return Fail(error);
  std::string targetHost;
  if (newName) {
    targetHost = MapFileName(*newName, &error);
    if (targetHost.empty()) return Fail(error);
  }
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    if (flags & MOVEFILE_COPY_ALLOWED) return Fail(ERROR_INVALID_PARAMETER);
    if (DelayedMovesRefused()) return Fail(ERROR_ACCESS_DENIED);
    DelayedMove move{FullWindowsName(sourceHost), newName ? FullWindowsName(targetHost) : std::string(),
                     (flags & MOVEFILE_REPLACE_EXISTING) != 0};
    if (!RecordDelayedMove(move)) return Fail(ERROR_ACCESS_DENIED);
    SetLastErrorValue(ERROR_SUCCESS);
    return TRUE;
  }
  if (!newName) return Fail(ERROR_INVALID_PARAMETER);
  return MoveNow(sourceHost, targetHost, (flags & MOVEFILE_REPLACE_EXISTING) != 0);
}

}  // namespace

namespace standin {

void FailNextFileCopies(const std::vector<DWORD>& errors) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_copyFaults.assign(errors.begin(), errors.end());
}

}  // namespace standin

extern "C" {

BOOL WINAPI LockFile(HANDLE handle, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  auto* file = ObjectAs<FileObject>(handle);
  if (!file || file->IsDirectory()) return Fail(ERROR_INVALID_HANDLE);
  uint64_t offset, length;
  if (!LockRange(offsetLow, offsetHigh, lengthLow, lengthHigh, offset, length)) return Fail(ERROR_INVALID_PARAMETER);
  struct flock lock = Range(F_WRLCK, offset, length);
  // An exclusive host lock needs a descriptor open for writing; the lock's owner is the
  // open file description, as the handle owns the lock on the platform.
  if (fcntl(file->Descriptor(), F_OFD_SETLK, &lock) != 0) {
    if (errno == EBADF) {
      lock.l_type = F_RDLCK;  // read-only handle: still seen by every probe for a lock
      if (fcntl(file->Descriptor(), F_OFD_SETLK, &lock) == 0) return TRUE;
    }
    return Fail(ERROR_LOCK_VIOLATION);
  }
  return TRUE;
}

BOOL WINAPI UnlockFile(HANDLE handle, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  auto* file = ObjectAs<FileObject>(handle);
  if (!file || file->IsDirectory()) return Fail(ERROR_INVALID_HANDLE);
  uint64_t offset, length;
  if (!LockRange(offsetLow, offsetHigh, lengthLow, lengthHigh, offset, length)) return Fail(ERROR_NOT_LOCKED);
  struct flock lock = Range(F_UNLCK, offset, length);
  if (fcntl(file->Descriptor(), F_OFD_SETLK, &lock) != 0) return Fail(ERROR_NOT_LOCKED);
  return TRUE;
}

BOOL WINAPI CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists) {
  std::u16string source, target;
  bool hasSource, hasTarget;
  if (!AnsiName(existing, source, hasSource) || !AnsiName(newName, target, hasTarget)) return FALSE;
  if (!hasSource || !hasTarget) return Fail(ERROR_INVALID_PARAMETER);
  return CopyNamed(source, target, failIfExists);
}

BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists) {
  if (!existing || !newName) return Fail(ERROR_INVALID_PARAMETER);
  return CopyNamed(WideName(existing), WideName(newName), failIfExists);
}

BOOL WINAPI MoveFileA(LPCSTR existing, LPCSTR newName) {
  return MoveFileExA(existing, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR newName) {
  return MoveFileExW(existing, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
  std::u16string source, target;
  bool hasSource, hasTarget;
  if (!AnsiName(existing, source, hasSource) || !AnsiName(newName, target, hasTarget)) return FALSE;
  if (!hasSource) return Fail(ERROR_INVALID_PARAMETER);
  return MoveNamed(source, hasTarget ? &target : nullptr, flags);
}

BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags) {
  if (!existing) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string target = WideName(newName);
  return MoveNamed(WideName(existing), newName ? &target : nullptr, flags);
}

}  // extern "C"
