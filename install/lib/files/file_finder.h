// FileFinder: walks the entries of a folder that match a wildcard pattern and hands
// each back as a PathObject in that folder. "." and ".." are reported like any other
// entry; callers skip them with IsDotEntry. The finder owns its search handle.
#pragma once

#include <win/files.h>

#include "install/lib/files/path_object.h"

class FileFinder {
 public:
  // Starts the search on the pattern's full path (a directory and a file name with
  // wildcards); More is false when nothing matched or the folder does not exist.
  explicit FileFinder(const PathObject& pattern);
  ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // A current entry is present.
  bool More() const { return more_; }
  // Moves to the next entry; answers More (false for good after the last entry).
  bool Next();
  bool IsDotEntry() const;
  // The current entry as a path in the finder's folder.
  PathObject Current() const;
  // The system's data of the current entry (attributes, times, size, name).
  const WIN32_FIND_DATAA& Data() const { return data_; }
  DWORD Attributes() const { return data_.dwFileAttributes; }

 private:
  HANDLE handle_;
  WIN32_FIND_DATAA data_;
  CStdStr directory_;
  bool more_;
};
