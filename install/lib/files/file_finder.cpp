// FileFinder (see file_finder.h).
#include "install/lib/files/file_finder.h"

#include <cstring>

#include "install/lib/runtime.h"

// Wraps the Win32 find calls. Construction already fetches the first match, so a loop tests More,
// reads Current and then calls Next. The folder is kept separately because the system's data holds
// only bare names, which Current joins to it.
FileFinder::FileFinder(const PathObject& pattern) : directory_(pattern.GetDirectory()) {
  memset(&data_, 0, sizeof data_);
  handle_ = FindFirstFileA(pattern.GetFullPath().c_str(), &data_);
  more_ = handle_ != INVALID_HANDLE_VALUE;
}

FileFinder::~FileFinder() {
  if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
}

bool FileFinder::Next() {
  if (more_) more_ = FindNextFileA(handle_, &data_) != FALSE;
  return more_;
}

bool FileFinder::IsDotEntry() const {
  return rt::MbsCmp(data_.cFileName, ".") == 0 || rt::MbsCmp(data_.cFileName, "..") == 0;
}

PathObject FileFinder::Current() const {
  PathObject entry;
  entry.SetDirectory(directory_);
  entry.SetFileName(data_.cFileName);
  return entry;
}
