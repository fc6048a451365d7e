// File operations (see file_op.h).
#include "install/lib/files/file_op.h"

#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/version.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "install/lib/debug_log.h"
#include "install/lib/files/file_finder.h"
#include "install/lib/os_info.h"
#include "install/lib/registry.h"
#include "install/lib/runtime.h"
#include "install/lib/files/system_path.h"
#include "install/lib/text/tokenizer.h"

namespace {

constexpr const char* kBatchFileName = "unsttmp0.bat";
constexpr const char* kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const char* kRunOnceValue = "ZemTmpDelBat";

CStdStringList& PendingRenames() {
  static CStdStringList list(0);
  return list;
}

// The folders this process has put into the restart batch file, in order.
std::vector<CStdStr>& BatchFolders() {
  static std::vector<CStdStr> folders;
  return folders;
}

// The short form of a path, or the path itself when it has none (or it is too long).
CStdStr ShortForm(const CStdStr& path) {
  char buffer[251] = "";
  DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer - 1);
  return length == 0 || length >= sizeof buffer - 1 ? path : CStdStr(buffer);
}

bool LastWriteTime(const PathObject& path, FILETIME& time) {
  HANDLE file = CreateFileA(path.GetFullPath().c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BOOL ok = GetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return ok != FALSE;
}

// A folder name goes into a batch line inside double quotes; a quote or a line break in
// it would end the command, and "%" is the batch file's own escape.
bool BatchQuotable(const CStdStr& text) {
  for (unsigned char c : text)
    if (c == '"' || c < 0x20) return false;
  return true;
}

CStdStr BatchQuoted(const CStdStr& text) {
  CStdStr escaped(text);
  escaped.Replace("%", "%%");
  return "\"" + escaped + "\"";
}

// Writes the batch file with exactly the given lines: whatever lies at its name is
// removed first and the file is created exclusively, so that no line of anyone else
// survives in it.
bool WriteBatchFile(const CStdStr& path, const std::vector<CStdStr>& lines) {
  if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  auto file = rt::File::Open(path.c_str(), "wxb");
  if (!file) return false;
  bool written = true;
  for (const CStdStr& line : lines) {
    CStdStr text = line + "\r\n";
    written = written && file->Write(text.data(), text.size()) == text.size();
  }
  return file->Close() == 0 && written;
}

}  // namespace

const CStdStringList& PendingRenameList() { return PendingRenames(); }

bool FileExists(const PathObject& path) {
  if (!path.HasFileName()) return false;
  return GetFileAttributesA(path.GetFullPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DirectoryExists(const PathObject& path, bool create) {
  if (!path.HasDirectory()) return false;
  if (create && !FileOp::MakePath(path)) return false;
  DWORD attributes = GetFileAttributesA(path.GetDirectory().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileOp::MakePath(const PathObject& path) {
  char saved[MAX_PATH + 1] = "";
  DWORD savedLength = GetCurrentDirectoryA(MAX_PATH, saved);
  if (savedLength == 0 || savedLength >= MAX_PATH) saved[0] = '\0';

  CStdStr rest = path.GetDirectory();
  CStdStr made;
  bool walk = true;
  bool madeAll = false;
  if (!rest.empty() && rest[0] == '\\') {
    // A network path keeps "\\server\" as its fixed beginning.
    size_t next = rest.find('\\', 2);
    if (next == CStdStr::npos) {
      walk = false;
    } else {
      made = rest.Left(int(next + 1));
      rest = rest.Mid(int(next + 1));
    }
  } else if (rest.size() > 1 && rest[1] == ':') {
    int fixed = (rest.size() > 2 && rest[2] == '\\') ? 3 : 2;
    made = rest.Left(fixed);
    rest = rest.Mid(fixed);
  }

  while (walk) {
    if (rest.find(',') != CStdStr::npos) {
      GetDebugLog() << "FileOp::MakePath: Invalid MakePath request with either comma(,) or a prefixed period(.) in path"
                    << std::endl;
      break;
    }
    size_t next = rest.find('\\');
    if (next == CStdStr::npos) {
      made += rest;
      rest.clear();
    } else {
      made += rest.Left(int(next + 1));
      rest = rest.Mid(int(next + 1));
    }
    if (!SetCurrentDirectoryA(made.c_str())) {
      DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        GetDebugLog() << "FileOp::MakePath: could not switch to directory " << made << " (Error code: " << error << ")"
                      << std::endl;
        break;
      }
      if (!CreateDirectoryA(made.c_str(), nullptr)) {
        GetDebugLog() << "FileOp::MakePath: tried to create directory " << made << " but failed.  (Error code: "
                      << GetLastError() << ")" << std::endl;
        break;
      }
    }
    if (rest.empty()) {
      madeAll = true;
      break;
    }
  }

  if (saved[0]) SetCurrentDirectoryA(saved);
  return madeAll;
}

int FileOp::IsNewerTime(const PathObject& a, const PathObject& b) {
  FILETIME timeA, timeB;
  if (!LastWriteTime(a, timeA)) {
    GetDebugLog() << "FileOp::IsNewerTime: could not get file time for " << a.GetFullPath() << std::endl;
    return 0;
  }
  if (!LastWriteTime(b, timeB)) {
    GetDebugLog() << "FileOp::IsNewerTime: could not get file time for " << b.GetFullPath() << std::endl;
    return 0;
  }
  return CompareFileTime(&timeA, &timeB);
}

CStdStr GetFileVersion(const PathObject& path) {
  CStdStr version;
  if (!path.HasFileName()) return version;
  CStdStr name = path.GetFullPath();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(name.c_str(), &handle);
  if (size == 0) return version;
  std::vector<BYTE> block(size + 1, 0);
  if (!GetFileVersionInfoA(name.c_str(), handle, size, block.data())) return version;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return version;
  const BYTE* pair = static_cast<const BYTE*>(value);
  unsigned language = pair[0] | (pair[1] << 8), codePage = pair[2] | (pair[3] << 8);
  CStdStr query;
  query.Format("\\StringFileInfo\\%08lx\\FileVersion", (unsigned long)(language * 65536ul + codePage));
  if (VerQueryValueA(block.data(), query.c_str(), &value, &length) && value) {
    // The text ends at its terminator, and never past what the query answered.
    const char* text = static_cast<const char*>(value);
    size_t n = 0;
    while (n < length && text[n]) ++n;
    version.assign(text, n);
  }
  version.Replace(",", ".");
  return version;
}

int CompareVersions(const PathObject& a, const PathObject& b) {
  CStdStr va = GetFileVersion(a), vb = GetFileVersion(b);
  Tokenizer partsA(va.c_str(), '.', 0), partsB(vb.c_str(), '.', 0);
  CStdStr partA, partB;
  while (partsA.NextToken(partA)) {
    if (!partsB.NextToken(partB)) return 1;
    int x = atoi(partA.c_str()), y = atoi(partB.c_str());
    if (x > y) return 1;
    if (x < y) return -1;
  }
  return partsB.HasMoreTokens() ? -1 : 0;
}

bool CopyNeeded(const PathObject& source, const PathObject& destination, uint32_t flags) {
  if (!(flags & (kCopyIfVersionDiffers | kCopyIfTimeDiffers))) return true;
  if (!FileExists(destination)) return true;
  if ((flags & kCopyIfVersionDiffers) && CompareVersions(source, destination) != 0) return true;
  if ((flags & kCopyIfTimeDiffers) && FileOp::IsNewerTime(source, destination) != 0) return true;
  return false;
}

PathObject get_temp_name(const PathObject& folder) {
  char name[MAX_PATH + 1] = "";
  CStdStr directory = folder.GetDirectory();
  if (!GetTempFileNameA(directory.c_str(), "tmp", 0, name)) {
    GetDebugLog() << "get_temp_name: GetTempFileName in directory " << directory << " failed with code "
                  << GetLastError() << std::endl;
    return PathObject();
  }
  return PathObject(CStdStr(name));
}

PathObject TempFileInTempDirectory() { return get_temp_name(SystemPath(SystemPath::kTemporary)); }

bool FileOp::Copy(const PathObject& source, const PathObject& destination, uint32_t flags) {
  if (!CopyNeeded(source, destination, flags)) return true;
  CStdStr from = source.GetFullPath(), to = destination.GetFullPath();
  if (CopyFileA(from.c_str(), to.c_str(), FALSE)) return true;
  DWORD error = GetLastError();
  if (error != ERROR_LOCK_VIOLATION) {
    GetDebugLog() << "FileOp::Copy: CopyFile failed with code " << error << std::endl;
    return false;
  }
  if ((flags & kCopyRetestWhenLocked) && !CopyNeeded(source, destination, kCopyIfVersionDiffers | kCopyIfTimeDiffers))
    return true;
  GetDebugLog() << "FileOp::Copy: destination file " << to << " is in use.  Trying to rename it..." << std::endl;

  // Move the locked file out of the way under a free temporary name and copy again.
  PathObject old = get_temp_name(destination);
  CStdStr oldPath = old.GetFullPath();
  bool oldStranded = false;  // the old file could not be put back under its name
  if (old.HasFileName()) {
    DeleteFileA(oldPath.c_str());
    if (MoveFileA(to.c_str(), oldPath.c_str())) {
      if (CopyFileA(from.c_str(), to.c_str(), FALSE)) {
        deleteFile(old, 0);  // now, or at the next restart while it is still in use
        return true;
      }
      GetDebugLog() << "FileOp::Copy: second CopyFile try failed with code " << GetLastError() << std::endl;
      // Put the old file back rather than leave the destination without it.
      oldStranded = !MoveFileExA(oldPath.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  }

  // Stage the new file under a temporary name of its own and put it in place at the
  // next restart.
  PathObject staged = get_temp_name(destination);
  CStdStr stagedPath = staged.GetFullPath();
  GetDebugLog() << "FileOp::Copy: that sucker just won't budge.  Replacing " << to << " with " << stagedPath
                << " after reboot." << std::endl;
  if (!staged.HasFileName() || !CopyFileA(from.c_str(), stagedPath.c_str(), FALSE)) {
    GetDebugLog() << "FileOp::Copy: third CopyFile try failed with code " << GetLastError() << std::endl;
    if (staged.HasFileName()) DeleteFileA(stagedPath.c_str());
    if (oldStranded) replaceOnReboot(oldPath, to.c_str());  // the old file goes back then
    return false;
  }
  if (!replaceOnReboot(stagedPath, to.c_str())) {
    DeleteFileA(stagedPath.c_str());
    if (oldStranded) replaceOnReboot(oldPath, to.c_str());
    return false;
  }
  if (oldStranded) replaceOnReboot(oldPath, nullptr);  // replaced by then
  GetDebugLog() << "! Reboot Required: To replace locked file. Inside FileOp::Copy." << std::endl;
  return true;
}

bool FileOp::replaceOnReboot(const CStdStr& existing, const char* newPath) {
  if (existing.empty()) return false;
  GetDebugLog() << "Attempting to move " << existing << " to " << (newPath ? newPath : "NULL") << " on reboot."
                << std::endl;
  // Without the replace flag the move would fail at the restart whenever the target
  // exists, which is the very case this is for.
  DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (newPath ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExA(existing.c_str(), newPath, flags)) {
    GetDebugLog() << "! Reboot Required: To replace locked file. Inside FileOp::replaceOnReboot; MoveFileEx call."
                  << std::endl;
    return true;
  }
  DWORD error = GetLastError();
  PathObject path;
  path.SetFullPath(existing);
  if (path.HasDirectory() && !path.HasFileName() && !newPath) {
    if (!addToRebootBatFile(path.GetDirectory())) return false;
    GetDebugLog() << "! Reboot Required: To replace file on reboot. Inside FileOp::replaceOnReboot; wininit.ini change."
                  << std::endl;
    return true;
  }
  // Nothing at the system's start reads this list; the caller learns that the move is not
  // going to happen.
  CStdStr line;
  line.Format("%s=%s", newPath ? ShortForm(newPath).c_str() : "NUL", ShortForm(existing).c_str());
  // The list keeps the order the moves came in, so the sorted list's early-ending search
  // would miss an equal line behind a larger one.
  CStdStringList& renames = PendingRenames();
  if (std::none_of(renames.begin(), renames.end(), [&](const CStdStr& l) { return renames.Compare(line, l) == 0; }))
    renames.push_back(line);
  GetDebugLog() << "FileOp::replaceOnReboot: MoveFileEx failed with code " << error << std::endl;
  return false;
}

bool addToRebootBatFile(const CStdStr& folder) {
  SystemPath bat(SystemPath::kTemporary);
  bat.SetFileName(kBatchFileName);
  CStdStr batPath = bat.GetFullPath();
  if (!BatchQuotable(folder) || !BatchQuotable(batPath)) {
    GetDebugLog() << "addToRebootBatFile: folder " << folder << " cannot be put into a command" << std::endl;
    return false;
  }
  std::vector<CStdStr> lines;
  for (const CStdStr& earlier : BatchFolders()) lines.push_back("rmdir " + BatchQuoted(earlier));
  lines.push_back("rmdir " + BatchQuoted(folder));
  lines.push_back("del " + BatchQuoted(batPath));
  if (!WriteBatchFile(batPath, lines)) {
    GetDebugLog() << "addToRebootBatFile: file " << batPath << " could not be saved!" << std::endl;
    return false;
  }
  BatchFolders().push_back(folder);

  // The NT family has no command.com; its interpreter is cmd.exe in the system folder.
  PathObject interpreter = OSInfo().Is9x() ? SystemPath(SystemPath::kWindows) : SystemPath(SystemPath::kSystem);
  interpreter.SetFileName(OSInfo().Is9x() ? "command.com" : "cmd.exe");
  RegistryValue command;
  command.type = RegistryValue::kString;
  command.string.Format("\"%s\" /C \"%s\"", interpreter.GetFullPath().c_str(), batPath.c_str());
  Registry().WriteValue("HKLM", kRunOnceKey, kRunOnceValue, command);
  return true;
}

bool deleteFile(const PathObject& path, uint32_t flags) {
  CStdStr name = path.GetFullPath();
  DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(flags & kDeleteAtRestart)) {
    if (DeleteFileA(name.c_str())) return true;
    DWORD error = GetLastError();
    if ((flags & kDeleteNoDeferral) || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  }
  return FileOp::replaceOnReboot(name, nullptr);
}

bool deleteDir(const PathObject& path) {
  CStdStr directory = path.GetDirectory();
  if (RemoveDirectoryA(directory.c_str())) return true;
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;  // nothing there to remove
  return FileOp::replaceOnReboot(directory + PathObject::kSeparator, nullptr);
}

bool FileOp::Remove(const PathObject& path, uint32_t flags) {
  if (path.HasFileName()) return deleteFile(path, flags);
  if (path.HasDirectory()) return deleteDir(path);
  GetDebugLog() << "FileOp::Remove: nothin' from nothin' leaves nothin'!" << std::endl;
  return false;
}

bool WipeOutDirectory(const PathObject& path) {
  if (!path.HasDirectory() || path.HasFileName()) {
    GetDebugLog() << "WipeOutDirectory: the parameter must be a directory!  Passed: " << path.GetFullPath()
                  << std::endl;
    return false;
  }
  // A folder that is a link is removed as a link; what it points at is not this folder's.
  DWORD attributes = GetFileAttributesA(path.GetDirectory().c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return FileOp::Remove(path, 0);
  bool allGone = true;
  PathObject pattern(path);
  pattern.SetFileName("*.*");
  for (FileFinder finder(pattern); finder.More(); finder.Next()) {
    if (finder.IsDotEntry()) continue;
    PathObject entry = finder.Current();
    DWORD entryAttributes = finder.Attributes();
    if (entryAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      PathObject folder(path);
      folder.AppendDirectory(entry.GetFileName());
      allGone = ((entryAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? deleteDir(folder) : WipeOutDirectory(folder)) &&
                allGone;
    } else {
      allGone = FileOp::Remove(entry, 0) && allGone;
    }
  }
  return FileOp::Remove(path, 0) && allGone;
}
