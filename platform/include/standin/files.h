// The stand-in's file objects and the helpers that every file-related area shares (file
// handles and search here; file times, versions, copies, moves and delayed moves in the
// areas that add them): how a Windows file name becomes a host path, how host errors
// become the platform's error codes, and the sharing rules between open handles.
//
// Sharing is machine-wide, as on the real system: each open handle publishes the access
// it holds and the access it refuses to share as byte-range locks of its own open file
// description on the host file, in a range far beyond any data. Every process of the
// machine sees them, and they vanish with the descriptor, also when a process dies.
#pragma once

#include <standin/kernel_object.h>
#include <win/files.h>

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The user's TEMP (a Windows folder) that GetTempPathA/W answer in this process; empty
// gives back the machine's temporary folder.
ZB_API void SetUserTempFolder(const std::string& folder);

// Byte offsets from here on hold the sharing locks; byte-range locks of LockFile lie below.
inline constexpr int64_t kSharingLockBase = 0x7FFFFFFF00000000LL;

// An open file or folder (folders are opened with FILE_FLAG_BACKUP_SEMANTICS).
class ZB_API FileObject : public KernelObject {
 public:
  FileObject(int descriptor, std::string hostPath, DWORD access, DWORD shareMode, DWORD flags, bool directory);
  ~FileObject() override;  // closes the descriptor, which ends its sharing locks
  const char* Kind() const override { return "file"; }

  int Descriptor() const { return descriptor_; }
  const std::string& HostPath() const { return hostPath_; }
  DWORD Access() const { return access_; }
  DWORD ShareMode() const { return shareMode_; }
  DWORD Flags() const { return flags_; }
  bool IsDirectory() const { return directory_; }
  bool CanRead() const;
  bool CanWrite() const;
  // Opened for appending only: every write goes to the end of the file.
  bool AppendOnly() const;

 private:
  int descriptor_;
  std::string hostPath_;
  DWORD access_;
  DWORD shareMode_;
  DWORD flags_;
  bool directory_;
};

// The host path of a Windows file name, after the checks the platform makes of a name
// (empty, network name, characters no name may hold, too long, outside the root). An
// empty result comes with the error code in `*error`.
ZB_API std::string MapFileName(std::u16string_view windowsName, DWORD* error);
// An ANSI name in the active code page as UTF-16; false when it does not decode.
ZB_API bool DecodeAnsiName(LPCSTR name, std::u16string& out);
// The platform's error code for a failed host file call on `hostPath`: a missing file
// is 2 when its folder exists and 3 when it does not.
ZB_API DWORD FileErrorFromErrno(int error, const std::string& hostPath);

// Attributes of a host file or folder (FILE_ATTRIBUTE_*), or INVALID_FILE_ATTRIBUTES with
// the error in `*error`. The read-only attribute is the absence of the owner's write
// permission; the stand-in enforces it itself, so it holds for a privileged user too. A
// host symbolic link is a link of the machine: the attributes of what it points at (none
// when that is missing) with FILE_ATTRIBUTE_REPARSE_POINT.
ZB_API DWORD HostFileAttributes(const std::string& hostPath, DWORD* error);
// Host time (seconds and nanoseconds since 1970) as a FILETIME, and back.
ZB_API FILETIME FileTimeFromHost(int64_t seconds, long nanoseconds);
ZB_API void FileTimeToHost(const FILETIME& time, int64_t* seconds, long* nanoseconds);

// ERROR_SUCCESS when an open of the host file with `access` and `shareMode` is
// compatible with every handle of the machine that has it open, else
// ERROR_SHARING_VIOLATION. An open that asks for neither read, write nor delete access
// takes no part in sharing. A file that cannot be opened counts as not in use.
ZB_API DWORD CheckFileSharing(const std::string& hostPath, DWORD access, DWORD shareMode);
// Fault injection for tests, in this process: the next calls of CopyFile fail with these
// codes in order, without touching either file (a code of 0 lets that call run).
ZB_API void FailNextFileCopies(const std::vector<DWORD>& errors);

// Whether some open handle of the file or folder refuses to share deletion (and so
// renaming, moving or removal).
ZB_API bool FileDeleteDenied(const std::string& hostPath);

// A module's file while the module is loaded, in whichever process: it is mapped as an
// image, so it may be read and renamed (the mapping follows it), but not written,
// deleted or replaced. HoldImageFile answers a descriptor that keeps the file marked
// until it is closed, or -1.
ZB_API int HoldImageFile(const std::string& hostPath);
ZB_API bool FileMappedAsImage(const std::string& hostPath);

}  // namespace standin
