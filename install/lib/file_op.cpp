// File and folder tests and the making of folder paths (see file_op.h).
#include "file_op.h"

#include <win/files.h>
#include <win/kernel.h>

#include "debug_log.h"

// Answers whether files and folders exist and creates missing folders. FileExists asks only for
// attributes, so a folder of that name passes too, and a path without a file name fails at once.
// DirectoryExists can have MakePath build the folder first, then checks that the result really is
// a directory. MakePath walks the path from its root, one folder at a time.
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
  // The walk changes the current directory of the whole process, so the old one is kept here and
  // restored at the end, also after a failure.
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
    // A bare "\\server" names no share, so there is nothing to create and the answer is false.
    if (next == CStdStr::npos) {
      walk = false;
    } else {
      made = rest.Left(int(next + 1));
      rest = rest.Mid(int(next + 1));
    }
  } else if (rest.size() > 1 && rest[1] == ':') {
    // "C:\a\b" splits into the fixed "C:\" and the rest "a\b"; the drive itself is never created.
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
    // Entering the folder is the test for its existence: for "C:\a\b" it tries "C:\a\" and then
    // "C:\a\b", creating what is missing.
    if (!SetCurrentDirectoryA(made.c_str())) {
      DWORD error = GetLastError();
      // Only a missing folder leads to creation; another error, such as denied access, ends the
      // walk.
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
    // Success is set only here, after the last part was entered or created.
    if (rest.empty()) {
      madeAll = true;
      break;
    }
  }

  if (saved[0]) SetCurrentDirectoryA(saved);
  return madeAll;
}
