// File handles and their data, attributes, folders, the current folder and the temporary
// folder of the simulated machine. Every name goes through MapFileName (and so MapPath);
// every handle is a FileObject whose sharing state other processes of the machine see
// (standin/files.h). Read-only files are refused writes and deletion here, not by the
// host, so the rule holds whoever runs the tests.
#define _FILE_OFFSET_BITS 64  // 64-bit offsets, which the sharing locks need on i386

#include <standin/files.h>
#include <standin/system.h>
#include <win/files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace standin;

namespace {

// Sharing locks: byte kShareBase + c is held while an open has access of class c, byte
// kShareBase + 3 + c while it refuses to share class c (0 read, 1 write, 2 delete).
constexpr off_t kShareBase = kSharingLockBase;
// Class c has the bit 1 << c, which is how the loops below get from a mask to a lock byte. With
// the offsets above, bytes 0 to 2 say what is accessed and 3 to 5 what is denied.
constexpr unsigned kRead = 1, kWrite = 2, kDelete = 4;
// Held by the loader while the file is mapped as a module's image.
constexpr off_t kImageByte = kShareBase + 6;

// Execute access counts as reading, and appending as writing. Access that touches attributes alone
// gives 0, and such an open takes no part in sharing.
unsigned AccessClasses(DWORD access) {
  unsigned classes = 0;
  if (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE)) classes |= kRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) classes |= kWrite;
  if (access & (GENERIC_ALL | DELETE)) classes |= kDelete;
  return classes;
}

// The share-mode bits and the class bits have the same positions.
unsigned DeniedClasses(DWORD shareMode) { return ~shareMode & (kRead | kWrite | kDelete); }

// Whether an open file description other than `fd`'s holds the byte.
bool ByteHeld(int fd, off_t offset) {
  // Open file description locks require l_pid to be 0, which the initialiser provides.
  struct flock probe = {};
  // A write lock conflicts with the read locks that HoldByte sets, so the probe finds any holder.
  // Nothing is locked by asking.
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = offset;
  probe.l_len = 1;
  // A probe that fails counts as not held.
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

// Uses a read lock so that several opens can hold the same byte at once. The host grants one only
// on a descriptor open for reading. It lasts until the open file description is closed.
bool HoldByte(int fd, off_t offset) {
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Tests both directions: what we want against what others deny, and what we deny against what
// others have. Reading with FILE_SHARE_READ gives classes 1 and denied 6, so bytes 3, 1 and 2 are
// probed; an existing writer holds byte 1 and conflicts.
bool SharingConflicts(int fd, unsigned classes, unsigned denied) {
  for (unsigned c = 0; c < 3; ++c) {
    if ((classes & (1u << c)) && ByteHeld(fd, kShareBase + 3 + c)) return true;
    if ((denied & (1u << c)) && ByteHeld(fd, kShareBase + c)) return true;
  }
  return false;
}

// Checks the new open `fd` against every other open and, when it fits, publishes its own
// state. The whole-file flock serialises the check and the publication between
// processes, so two opens cannot both pass against each other.
bool JoinSharing(int fd, DWORD access, DWORD shareMode) {
  unsigned classes = AccessClasses(access);
  // An open for attributes alone neither conflicts nor publishes anything. This also covers O_PATH
  // descriptors, which can't be locked.
  if (!classes) return true;
  unsigned denied = DeniedClasses(shareMode);
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool fits = !SharingConflicts(fd, classes, denied);
  if (fits) {
    for (unsigned c = 0; c < 3; ++c) {
      if (classes & (1u << c)) HoldByte(fd, kShareBase + c);
      if (denied & (1u << c)) HoldByte(fd, kShareBase + 3 + c);
    }
  }
  // Ends just the flock; the bytes taken above stay held for as long as the file is open.
  flock(fd, LOCK_UN);
  return fits;
}

// O_NONBLOCK keeps the open from waiting on a FIFO without a writer. Closing a probe drops no
// sharing state, since these locks belong to the open file description and not to the process.
int OpenForProbe(const std::string& hostPath) { return open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

bool IsDirectoryHost(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the host path is the folder of a drive (C:\ is <root>/c).
bool IsDriveRoot(const std::string& hostPath) { return hostPath.size() <= SystemRootHost().size() + 2; }

// Callers use this to refuse a name such as "C:\a.txt\" when it denotes a file and not a folder.
bool EndsWithSeparator(std::u16string_view name) {
  return !name.empty() && (name.back() == u'\\' || name.back() == u'/');
}

// The false also serves as FALSE in the functions that return BOOL.
bool Fail(DWORD error) {
  SetLastErrorValue(error);
  return false;
}

HANDLE FailHandle(DWORD error) {
  SetLastErrorValue(error);
  return INVALID_HANDLE_VALUE;
}

std::u16string WideName(LPCWSTR name) { return name ? WideFrom(name) : std::u16string(); }

// ANSI entry points decode their name first; a name that does not decode is invalid.
template <class F>
auto WithAnsiName(LPCSTR name, F body, decltype(body(std::u16string())) failed) {
  std::u16string wide;
  if (!name) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return failed;
  }
  if (!DecodeAnsiName(name, wide)) {
    SetLastErrorValue(ERROR_INVALID_NAME);
    return failed;
  }
  return body(wide);
}

// Opens in a fixed order: map the name, look at what exists, open on the host, join the sharing,
// and only then truncate. Each failure after the open must close fd, since the FileObject that
// will own it is created last.
HANDLE OpenFile(std::u16string_view name, DWORD access, DWORD shareMode, DWORD disposition, DWORD flags) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return FailHandle(ERROR_INVALID_PARAMETER);
  DWORD error = 0;
  std::string host = MapFileName(name, &error);
  if (host.empty()) return FailHandle(error);
  unsigned classes = AccessClasses(access);
  bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // Truncating an existing file demands write access from the caller; CREATE_ALWAYS makes no such
  // demand.
  if (disposition == TRUNCATE_EXISTING && !(classes & kWrite)) return FailHandle(ERROR_INVALID_PARAMETER);

  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0;
  // Any result other than "not there" ends the open here, so the creating branch below sees
  // missing names only.
  if (!exists && errno != ENOENT) return FailHandle(FileErrorFromErrno(errno, host));
  int fd = -1;
  bool directory = false;
  if (exists && S_ISDIR(st.st_mode)) {
    if (disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
    // A folder is opened only when the caller asks for it with FILE_FLAG_BACKUP_SEMANTICS, and it
    // can't be truncated.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || truncates) return FailHandle(ERROR_ACCESS_DENIED);
    fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    directory = true;
  } else if (exists) {
    if (EndsWithSeparator(name)) return FailHandle(ERROR_INVALID_NAME);
    if (disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
    // The owner's write bit stands for the read-only attribute, as in HostFileAttributes and
    // SetAttributesNamed.
    bool readOnly = !(st.st_mode & S_IWUSR);
    if (readOnly && ((classes & (kWrite | kDelete)) || truncates)) return FailHandle(ERROR_ACCESS_DENIED);
    bool writable = (classes & kWrite) || truncates;
    // Opened for reading too, even when the caller wants to write only, because HoldByte needs a
    // readable descriptor. ReadFile checks the handle's own access and so still refuses.
    fd = open(host.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    // An open for attributes alone succeeds on a file the host won't let us read; O_PATH is enough
    // for fstat.
    if (fd < 0 && errno == EACCES && !classes) fd = open(host.c_str(), O_PATH | O_CLOEXEC);
  } else {
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)
      return FailHandle(FileErrorFromErrno(ENOENT, host));
    if (EndsWithSeparator(name)) return FailHandle(ERROR_INVALID_NAME);
    mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // O_EXCL makes the call fail if the file has appeared since the stat. The mode applies to
    // later opens, so a file created read-only can still be written through this handle.
    fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  }
  if (fd < 0) return FailHandle(FileErrorFromErrno(errno, host));

  // Has to precede the truncation, or a refused open would already have destroyed the data.
  if (!JoinSharing(fd, access, shareMode)) {
    close(fd);
    return FailHandle(ERROR_SHARING_VIOLATION);
  }
  if (exists && truncates && !directory) {
    if (ftruncate(fd, 0) != 0) {
      DWORD code = FileErrorFromErrno(errno, host);
      close(fd);
      return FailHandle(code);
    }
    // Takes the write bits away from an existing file, for example 0644 to 0444. The open
    // descriptor can still write.
    if (disposition == CREATE_ALWAYS && (flags & FILE_ATTRIBUTE_READONLY)) fchmod(fd, st.st_mode & ~0222);
  }
  auto* object = new FileObject(fd, host, access, shareMode, flags, directory);
  HANDLE handle = RegisterObject(object);
  // The open has succeeded either way; the last error tells the caller whether the file was there
  // before.
  SetLastErrorValue(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                            : ERROR_SUCCESS);
  return handle;
}

// Sets the last error itself, so callers just return their failure value on null.
FileObject* FileFromHandle(HANDLE handle) {
  auto* file = ObjectAs<FileObject>(handle);
  if (!file) SetLastErrorValue(ERROR_INVALID_HANDLE);
  return file;
}

// Refusals come before the unlink, because the host would remove a read-only or opened file
// without complaint.
bool DeleteFileNamed(std::u16string_view name) {
  DWORD error = 0;
  std::string host = MapFileName(name, &error);
  if (host.empty()) return Fail(error);
  struct stat st;
  // lstat looks at the name itself, which is also what unlink removes.
  if (lstat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno, host));
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (EndsWithSeparator(name)) return Fail(ERROR_INVALID_NAME);
  if (!(st.st_mode & S_IWUSR) || FileMappedAsImage(host)) return Fail(ERROR_ACCESS_DENIED);
  if (FileDeleteDenied(host)) return Fail(ERROR_SHARING_VIOLATION);
  if (unlink(host.c_str()) != 0) return Fail(FileErrorFromErrno(errno, host));
  return true;
}

bool CreateDirectoryNamed(std::u16string_view name) {
  DWORD error = 0;
  std::string host = MapFileName(name, &error);
  if (host.empty()) return Fail(error);
  // Drives are the machine's own: a missing one cannot be made.
  if (IsDriveRoot(host)) return Fail(IsDirectoryHost(host) ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
  if (mkdir(host.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // Either a parent folder is missing or a file stands in its place.
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(FileErrorFromErrno(errno, host));
  }
  return true;
}

// The tests run from what the name is to who is using it, which decides the error reported when
// several apply.
bool RemoveDirectoryNamed(std::u16string_view name) {
  DWORD error = 0;
  std::string host = MapFileName(name, &error);
  if (host.empty()) return Fail(error);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno, host));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // A link to a folder is removed itself; what it points at stays.
  struct stat linkStat;
  if (lstat(host.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
    if (unlink(host.c_str()) != 0) return Fail(FileErrorFromErrno(errno, host));
    return true;
  }
  // A drive's root folder, and the folder that the process has current (the process
  // holds it open, as the real system does), cannot be removed.
  if (IsDriveRoot(host)) return Fail(ERROR_ACCESS_DENIED);
  // Both sides are host paths, so the current folder is recognised however the caller spelled it.
  if (host == MapPath(std::string_view(CurrentFolder()))) return Fail(ERROR_SHARING_VIOLATION);
  if (FileDeleteDenied(host)) return Fail(ERROR_SHARING_VIOLATION);
  if (rmdir(host.c_str()) != 0) {
    // The host may use either code for a folder that still has entries.
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    return Fail(FileErrorFromErrno(errno, host));
  }
  return true;
}

// Gives INVALID_FILE_ATTRIBUTES on failure, with the last error set. On success the last error is
// left alone.
DWORD AttributesNamed(std::u16string_view name) {
  DWORD error = 0;
  std::string host = MapFileName(name, &error);
  if (host.empty()) {
    SetLastErrorValue(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = HostFileAttributes(host, &error);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    SetLastErrorValue(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (EndsWithSeparator(name) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastErrorValue(ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes;
}

// FILE_ATTRIBUTE_READONLY is the one attribute that has an effect here. For a folder the call
// succeeds without changing anything.
bool SetAttributesNamed(std::u16string_view name, DWORD attributes) {
  DWORD error = 0;
  std::string host = MapFileName(name, &error);
  if (host.empty()) return Fail(error);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno, host));
  if (S_ISDIR(st.st_mode)) return true;
  mode_t mode = st.st_mode & 07777;
  // Setting it clears all write bits, 0664 to 0444; clearing it gives back the owner's alone, 0444
  // to 0644.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) return Fail(FileErrorFromErrno(errno, host));
  return true;
}

bool SetCurrentNamed(std::u16string_view name) {
  DWORD error = 0;
  std::string host = MapFileName(name, &error);
  if (host.empty()) return Fail(error);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno, host));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // Stores the folder as derived from the host path and not as the caller wrote it, so a relative
  // name isn't kept as such.
  SetCurrentFolder(ToWindowsPath(host));
  return true;
}

// Copies a folder text with the platform's size rule (length without the terminator when
// it fits, else the size needed with it).
template <class Char>
DWORD CopyFolderText(const std::u16string& wide, Char* buffer, DWORD size) {
  std::basic_string<Char> text;
  if constexpr (sizeof(Char) == 1) {
    // Text that the active code page can't hold is returned as UTF-8 and doesn't fail the call.
    if (!EncodeCodePage(ActiveCodePage(), wide, text)) text = WideToUtf8(wide);
  } else {
    text = wide;
  }
  DWORD length = DWORD(text.size());
  // Eight characters in a buffer of 8 return 9 and copy nothing; with 9 they are copied and 8 is
  // returned. Callers tell the cases apart by comparing the result with size.
  if (!buffer || size <= length) return length + 1;
  memcpy(buffer, text.c_str(), (length + 1) * sizeof(Char));
  return length;
}

std::string g_userTemp;  // the user's TEMP, when a test set one

std::u16string TempFolderText() {
  std::string folder = g_userTemp.empty() ? std::string(kTempFolder) : g_userTemp;
  // The result ends in a backslash, added only where it isn't there yet.
  if (folder.back() != '\\') folder += '\\';
  return Utf8ToWide(folder);
}
std::u16string CurrentFolderText() { return Utf8ToWide(CurrentFolder()); }

}  // namespace

namespace standin {

// Holds for the whole process from the next GetTempPath call on. An empty text brings kTempFolder
// back.
void SetUserTempFolder(const std::string& folder) { g_userTemp = folder; }

// Takes over the descriptor, which the caller must not close afterwards.
FileObject::FileObject(int descriptor, std::string hostPath, DWORD access, DWORD shareMode, DWORD flags,
                       bool directory)
    : descriptor_(descriptor),
      hostPath_(std::move(hostPath)),
      access_(access),
      shareMode_(shareMode),
      flags_(flags),
      directory_(directory) {}

// The close also gives up the sharing bytes of this open, provided no duplicate of the descriptor
// exists. Other processes can then open the file in modes that were refused before.
FileObject::~FileObject() {
  if (descriptor_ >= 0) close(descriptor_);
}

// Goes by the access asked for, which can be narrower than the descriptor's: a handle opened for
// writing has an O_RDWR descriptor.
bool FileObject::CanRead() const { return (AccessClasses(access_) & kRead) != 0; }
bool FileObject::CanWrite() const { return (AccessClasses(access_) & kWrite) != 0; }
// True when appending is allowed but writing elsewhere is not; WriteFile then moves to the end
// first.
bool FileObject::AppendOnly() const {
  return (access_ & FILE_APPEND_DATA) && !(access_ & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL));
}

// Checks the text of a name and maps it to a host path. An empty result means failure with the
// reason in *error, which must not be null. The last error isn't touched, so callers pass the code
// on themselves.
std::string MapFileName(std::u16string_view name, DWORD* error) {
  auto failed = [&](DWORD code) {
    *error = code;
    return std::string();
  };
  if (name.empty()) return failed(ERROR_PATH_NOT_FOUND);
  // The terminator counts towards MAX_PATH, so the longest accepted name has MAX_PATH - 1
  // characters.
  if (name.size() >= MAX_PATH) return failed(ERROR_FILENAME_EXCED_RANGE);
  auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  // Two leading separators would name a network share.
  if (name.size() >= 2 && separator(name[0]) && separator(name[1])) return failed(ERROR_BAD_NETPATH);
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
      return failed(ERROR_INVALID_NAME);
    if (c == u':') {
      char16_t drive = name[0];
      bool letter = (drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z');
      // A colon is accepted only as the second character after a drive letter: "C:\a" passes,
      // "a:b:c" and "C:\a:b" fail.
      if (i != 1 || !letter) return failed(ERROR_INVALID_NAME);
    }
  }
  std::string host = MapPath(name);
  if (host.empty()) return failed(ERROR_PATH_NOT_FOUND);
  *error = ERROR_SUCCESS;
  return host;
}

bool DecodeAnsiName(LPCSTR name, std::u16string& out) {
  return name && DecodeCodePage(ActiveCodePage(), std::string_view(name), out);
}

// Needs the host path because ENOENT alone doesn't say which part is missing. If <root>/c/a
// exists, a missing <root>/c/a/b.txt is ERROR_FILE_NOT_FOUND; if a is missing too, it is
// ERROR_PATH_NOT_FOUND.
DWORD FileErrorFromErrno(int error, const std::string& hostPath) {
  switch (error) {
    case ENOENT: {
      // A missing drive is a missing path, not a missing file in the root.
      size_t cut = hostPath.find_last_of('/');
      bool folderExists = cut != std::string::npos && !IsDriveRoot(hostPath) && IsDirectoryHost(hostPath.substr(0, cut));
      return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EBUSY: return ERROR_BUSY;
    // Covers EACCES and EPERM along with every code not listed.
    default: return ERROR_ACCESS_DENIED;
  }
}

// Looks at the name first and then, for a link, at its target: st is filled again, so the folder
// and read-only tests describe the target while the link flag is kept.
DWORD HostFileAttributes(const std::string& hostPath, DWORD* error) {
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0) {
    *error = FileErrorFromErrno(errno, hostPath);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD link = 0;
  if (S_ISLNK(st.st_mode)) {
    link = FILE_ATTRIBUTE_REPARSE_POINT;
    if (stat(hostPath.c_str(), &st) != 0) return link;  // a link whose target is gone
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | link;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE | link;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// FILETIME counts 100 ns from 1601; the host counts seconds from 1970.
constexpr int64_t kEpochDifference = 11644473600LL;

// Host time 0 gives 116444736000000000 ticks. Anything below 100 ns is cut off.
FILETIME FileTimeFromHost(int64_t seconds, long nanoseconds) {
  uint64_t ticks = uint64_t(seconds + kEpochDifference) * 10000000ull + uint64_t(nanoseconds / 100);
  return FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
}

// Times before 1970 give negative seconds, but the nanoseconds stay between 0 and 999999900, as
// the host expects: 1 tick gives -11644473600 seconds and 100 ns.
void FileTimeToHost(const FILETIME& time, int64_t* seconds, long* nanoseconds) {
  uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  *seconds = int64_t(ticks / 10000000ull) - kEpochDifference;
  *nanoseconds = long(ticks % 10000000ull) * 100;
}

// Asks whether an open like this would be refused, without publishing anything, so the answer can
// be out of date as soon as it is returned. A file that can't be probed counts as free of
// conflicts.
DWORD CheckFileSharing(const std::string& hostPath, DWORD access, DWORD shareMode) {
  unsigned classes = AccessClasses(access);
  if (!classes) return ERROR_SUCCESS;
  int fd = OpenForProbe(hostPath);
  if (fd < 0) return ERROR_SUCCESS;
  bool conflicts = SharingConflicts(fd, classes, DeniedClasses(shareMode));
  close(fd);
  return conflicts ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
}

// The caller must keep the returned descriptor open while the image is in use, as closing it
// releases both bytes. -1 means that the file couldn't be opened or marked.
int HoldImageFile(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  // Readers and renames are shared; writers are refused as by any open that denies them.
  if (!HoldByte(fd, kImageByte) || !HoldByte(fd, kShareBase + 3 + 1)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool FileMappedAsImage(const std::string& hostPath) {
  int fd = OpenForProbe(hostPath);
  if (fd < 0) return false;
  bool mapped = ByteHeld(fd, kImageByte);
  close(fd);
  return mapped;
}

// Reports whether some open left FILE_SHARE_DELETE out of its share mode. A file that can't be
// opened for the probe counts as not denied.
bool FileDeleteDenied(const std::string& hostPath) {
  int fd = OpenForProbe(hostPath);
  if (fd < 0) return false;
  bool denied = ByteHeld(fd, kShareBase + 3 + 2);
  close(fd);
  return denied;
}

}  // namespace standin

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPVOID, DWORD disposition, DWORD flags,
                          HANDLE) {
  return WithAnsiName(
      fileName, [&](const std::u16string& name) { return OpenFile(name, access, shareMode, disposition, flags); },
      INVALID_HANDLE_VALUE);
}

HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPVOID, DWORD disposition, DWORD flags,
                          HANDLE) {
  if (!fileName) return FailHandle(ERROR_INVALID_PARAMETER);
  return OpenFile(WideName(fileName), access, shareMode, disposition, flags);
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read, LPVOID overlapped) {
  // Cleared before the checks, so a failed call reports 0 bytes.
  if (read) *read = 0;
  FileObject* file = FileFromHandle(handle);
  if (!file) return FALSE;
  if (overlapped || (!buffer && size)) return Fail(ERROR_INVALID_PARAMETER);
  if (file->IsDirectory()) return Fail(ERROR_INVALID_FUNCTION);
  if (!file->CanRead()) return Fail(ERROR_ACCESS_DENIED);
  DWORD total = 0;
  while (total < size) {
    ssize_t n = ::read(file->Descriptor(), static_cast<char*>(buffer) + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(FileErrorFromErrno(errno, file->HostPath()));
    // At the end of the file the call still succeeds, with fewer bytes than asked for or none.
    if (n == 0) break;
    total += DWORD(n);
  }
  if (read) *read = total;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID data, DWORD size, LPDWORD written, LPVOID overlapped) {
  if (written) *written = 0;
  FileObject* file = FileFromHandle(handle);
  if (!file) return FALSE;
  if (overlapped || (!data && size)) return Fail(ERROR_INVALID_PARAMETER);
  if (file->IsDirectory()) return Fail(ERROR_INVALID_FUNCTION);
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  // The position may have been moved since the last write, and the descriptor isn't opened with
  // O_APPEND.
  if (file->AppendOnly()) lseek(file->Descriptor(), 0, SEEK_END);
  DWORD total = 0;
  while (total < size) {
    ssize_t n = ::write(file->Descriptor(), static_cast<const char*>(data) + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Part of the data may already be in the file, so the count is reported along with the
      // error.
      if (written) *written = total;
      return Fail(FileErrorFromErrno(errno, file->HostPath()));
    }
    total += DWORD(n);
  }
  if (written) *written = total;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
  FileObject* file = FileFromHandle(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0 || file->IsDirectory()) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high part the low one is taken as unsigned: high -1 and low -10 join to
  // 0xFFFFFFFFFFFFFFF6, which is -10. Without it distance is signed by itself.
  int64_t move = distanceHigh ? int64_t((uint64_t(uint32_t(*distanceHigh)) << 32) | uint32_t(distance)) : distance;
  off_t base = whence == SEEK_SET ? 0 : lseek(file->Descriptor(), 0, whence);
  if (base + move < 0) {
    SetLastErrorValue(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  off_t position = lseek(file->Descriptor(), base + move, SEEK_SET);
  if (position < 0) {
    SetLastErrorValue(FileErrorFromErrno(errno, file->HostPath()));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = LONG(uint64_t(position) >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER; callers tell the two
  // apart by the last error.
  SetLastErrorValue(ERROR_SUCCESS);
  return DWORD(uint64_t(position));
}

BOOL WINAPI SetEndOfFile(HANDLE handle) {
  FileObject* file = FileFromHandle(handle);
  if (!file) return FALSE;
  if (file->IsDirectory() || !file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  off_t position = lseek(file->Descriptor(), 0, SEEK_CUR);
  // Cuts the file at the current position, or extends it with zeros when the position lies beyond
  // the end.
  if (position < 0 || ftruncate(file->Descriptor(), position) != 0)
    return Fail(FileErrorFromErrno(errno, file->HostPath()));
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  FileObject* file = FileFromHandle(handle);
  struct stat st;
  if (!file || fstat(file->Descriptor(), &st) != 0) {
    if (file) SetLastErrorValue(FileErrorFromErrno(errno, file->HostPath()));
    return INVALID_FILE_SIZE;
  }
  // A folder reports 0 and not the size the host gives its directory.
  uint64_t size = file->IsDirectory() ? 0 : uint64_t(st.st_size);
  if (sizeHigh) *sizeHigh = DWORD(size >> 32);
  // Needed for the same reason as in SetFilePointer, since INVALID_FILE_SIZE can be the low half
  // of a real size.
  SetLastErrorValue(ERROR_SUCCESS);
  return DWORD(size);
}

BOOL WINAPI FlushFileBuffers(HANDLE handle) {
  FileObject* file = FileFromHandle(handle);
  if (!file) return FALSE;
  if (file->IsDirectory() || !file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  // Waits until the data has reached the device, along with the metadata needed to read it back,
  // such as a changed size.
  if (fdatasync(file->Descriptor()) != 0) return Fail(FileErrorFromErrno(errno, file->HostPath()));
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  return WithAnsiName(fileName, [](const std::u16string& name) { return BOOL(DeleteFileNamed(name)); }, FALSE);
}
BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
  // The null test belongs here because WideName would turn null into an empty name, which
  // MapFileName reports as ERROR_PATH_NOT_FOUND.
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  return DeleteFileNamed(WideName(fileName));
}

BOOL WINAPI CreateDirectoryA(LPCSTR path, LPVOID) {
  return WithAnsiName(path, [](const std::u16string& name) { return BOOL(CreateDirectoryNamed(name)); }, FALSE);
}
BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPVOID) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  return CreateDirectoryNamed(WideName(path));
}

BOOL WINAPI RemoveDirectoryA(LPCSTR path) {
  return WithAnsiName(path, [](const std::u16string& name) { return BOOL(RemoveDirectoryNamed(name)); }, FALSE);
}
BOOL WINAPI RemoveDirectoryW(LPCWSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  return RemoveDirectoryNamed(WideName(path));
}

DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
  return WithAnsiName(fileName, [](const std::u16string& name) { return AttributesNamed(name); },
                      INVALID_FILE_ATTRIBUTES);
}
DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
  if (!fileName) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesNamed(WideName(fileName));
}

BOOL WINAPI SetFileAttributesA(LPCSTR fileName, DWORD attributes) {
  return WithAnsiName(
      fileName, [&](const std::u16string& name) { return BOOL(SetAttributesNamed(name, attributes)); }, FALSE);
}
BOOL WINAPI SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  return SetAttributesNamed(WideName(fileName), attributes);
}

// Here size and result count bytes of the encoded text; in the W form they count UTF-16 units.
DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) { return CopyFolderText(TempFolderText(), buffer, size); }
DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) { return CopyFolderText(TempFolderText(), buffer, size); }
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return CopyFolderText(CurrentFolderText(), buffer, size);
}
DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  return CopyFolderText(CurrentFolderText(), buffer, size);
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
  return WithAnsiName(path, [](const std::u16string& name) { return BOOL(SetCurrentNamed(name)); }, FALSE);
}
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  return SetCurrentNamed(WideName(path));
}

}  // extern "C"
