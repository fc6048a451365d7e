// File-system operations of the install support library on PathObjects. They keep no
// state, answer booleans and write one debug-log line for each failure; nothing throws.
#pragma once

#include "path_object.h"

// True when the path has a file name and the full path's attributes can be read (a
// folder of that name counts too).
bool FileExists(const PathObject& path);
// False for an empty directory part; with `create` the missing folders are made first
// (false when that fails); then true when the directory part is an existing folder.
bool DirectoryExists(const PathObject& path, bool create);

class FileOp {
 public:
  // Creates every missing folder of the path's directory part, walking it folder by
  // folder from its fixed beginning (drive, or server of a network path). Changes the
  // process's current folder while it works and restores it afterwards. Folders made
  // before a failure stay.
  static bool MakePath(const PathObject& path);
};
