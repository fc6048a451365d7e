// PathObject, the install support library's value type for a file-system path: the
// directory (never ending in a backslash) and the file name (empty when the path names
// a directory), kept apart so that callers change one without parsing the other. The
// separator is the backslash; forward slashes that reach a directory become backslashes.
#pragma once

#include "install/lib/text/std_str.h"

class PathObject {
 public:
  static constexpr const char* kSeparator = "\\";

  PathObject() = default;
  PathObject(const PathObject&) = default;
  // SetFullPath; both parts stay empty when it fails.
  PathObject(const CStdStr& fullPath);
  ~PathObject() = default;
  PathObject& operator=(const PathObject&) = default;

  bool HasFileName() const { return !fileName_.empty(); }
  bool HasDirectory() const { return !directory_.empty(); }
  CStdStr GetDirectory() const { return directory_; }
  CStdStr GetFileName() const { return fileName_; }
  // Directory + backslash + file name when there is a file name (also with an empty
  // directory, giving a text that begins with a backslash), else the directory alone.
  CStdStr GetFullPath() const;

  bool SetFileName(const CStdStr& name);
  bool SetDirectory(const CStdStr& directory);
  // Trims the text and splits it with the runtime's path rules; false for a text that
  // is empty after trimming, and then nothing changes.
  bool SetFullPath(const CStdStr& fullPath);
  // Appends a sub-folder, with exactly one backslash before it.
  void AppendDirectory(const CStdStr& sub);
  // The directory without its last folder, with no file name.
  PathObject GetParent() const;

  // Directories, then file names, compared without regard to case: -1, 0 or 1.
  int Compare(const PathObject& other) const;
  bool operator==(const PathObject& other) const { return Compare(other) == 0; }
  bool operator<(const PathObject& other) const { return Compare(other) == -1; }

 private:
  CStdStr directory_;
  CStdStr fileName_;
};
