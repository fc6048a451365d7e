// File-system operations of the install support library on PathObjects: tests for files
// and folders, file versions and times, creation of folder paths, a copy that decides by
// version or time whether to copy at all and that replaces a destination locked by
// another process (at the next restart when it must), deletion that falls back to
// deletion at the next restart, and the removal of folders and folder trees. They answer
// booleans and write one debug-log line for each failure; nothing throws.
//
// Process-wide state: the pending-rename lines of refused delayed moves, and the folders
// this process has put into the restart batch file.
#pragma once

#include <cstdint>

#include "install/lib/files/path_object.h"
#include "install/lib/text/sorted_list.h"

// True when the path has a file name and the full path's attributes can be read (a
// folder of that name counts too).
bool FileExists(const PathObject& path);
// False for an empty directory part; with `create` the missing folders are made first
// (false when that fails); then true when the directory part is an existing folder.
bool DirectoryExists(const PathObject& path, bool create);

// The file's version text (its FileVersion string in its first language), commas turned
// into dots; empty when the file has no version resource.
CStdStr GetFileVersion(const PathObject& path);
// The two files' version texts compared part by part as numbers: -1, 0 or 1. A text with
// more parts is greater when the common parts are equal; no version is below any.
int CompareVersions(const PathObject& a, const PathObject& b);

// Flags of FileOp::Copy.
inline constexpr uint32_t kCopyIfVersionDiffers = 1;
inline constexpr uint32_t kCopyIfTimeDiffers = 2;
// Before replacing a locked destination, test versions and times again and leave it
// alone when neither differs.
inline constexpr uint32_t kCopyRetestWhenLocked = 8;
// Whether FileOp::Copy has to copy: always without the version and time flags, else
// when the destination is missing or a flagged property differs (in either direction).
bool CopyNeeded(const PathObject& source, const PathObject& destination, uint32_t flags);

// Creates a new, empty temporary file ("tmp<hex>.TMP") in the directory part and answers
// its path; an empty path (logged) on failure.
PathObject get_temp_name(const PathObject& folder);
PathObject TempFileInTempDirectory();

// Adds a folder to the restart batch file "unsttmp0.bat" of the temporary folder (one
// "rmdir" line per folder, then the line that deletes the batch file) and registers the
// batch file to run once at the next logon. The file holds only lines this process wrote:
// it is created anew, exclusively, on each call. False (logged) when it cannot be saved
// or the folder's name cannot be put into a command.
bool addToRebootBatFile(const CStdStr& folder);

// Flags of deleteFile and FileOp::Remove.
inline constexpr uint32_t kDeleteNoDeferral = 1;  // a file that cannot go now is a failure
inline constexpr uint32_t kDeleteAtRestart = 2;   // no attempt now: schedule at once
// Deletes a file now or schedules it for the next restart; clears a read-only attribute
// first. A missing file is a failure and schedules nothing.
bool deleteFile(const PathObject& path, uint32_t flags);
// Removes an empty folder (the directory part) now, or schedules it; true when it is gone
// or will go at the next restart (a missing folder counts as gone).
bool deleteDir(const PathObject& path);
// Deletes a folder with everything in it; entries that cannot go now are scheduled for
// the next restart. Links inside (and a folder that is itself a link) are removed as
// links: what they point at is never touched. False when the path names no folder, or
// something could be neither removed nor scheduled.
bool WipeOutDirectory(const PathObject& path);

// The pending-rename lines ("new=existing" in short form, "NUL" for a deletion) of the
// delayed moves of files that the system refused in this process.
const CStdStringList& PendingRenameList();

class FileOp {
 public:
  // Compares the last-write times: 1 when a is later, -1 when earlier, 0 when equal or
  // when a time cannot be read (logged).
  static int IsNewerTime(const PathObject& a, const PathObject& b);
  // Creates every missing folder of the path's directory part, walking it folder by
  // folder from its fixed beginning (drive, or server of a network path). Changes the
  // process's current folder while it works and restores it afterwards. Folders made
  // before a failure stay.
  static bool MakePath(const PathObject& path);
  // Copies when CopyNeeded says so. A destination locked by another process (error 33)
  // is renamed out of the way and replaced now, or, when that is refused, the new file is
  // staged under a temporary name and put in place at the next restart; the old file is
  // never lost. False when the copy neither happened nor could be scheduled.
  static bool Copy(const PathObject& source, const PathObject& destination, uint32_t flags);
  // Moves (replacing an existing file) or, with no new path, deletes a file or folder at
  // the next restart. A folder (trailing backslash) whose delayed deletion the system
  // refuses goes into the restart batch file; a refused file is recorded in the pending-
  // rename list and answered false.
  static bool replaceOnReboot(const CStdStr& existing, const char* newPath);
  // deleteFile for a path with a file name, deleteDir for a folder.
  static bool Remove(const PathObject& path, uint32_t flags);
};
