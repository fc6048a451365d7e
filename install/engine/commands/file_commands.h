// The file and program commands: zip extraction, programs run before the files are
// installed and after everything else, file installation and file deletion. Each reads
// labelled lines of the printer's own install section.
#pragma once

#include "install/engine/commands/generic_info.h"
#include "install/lib/files/path_object.h"

// ZemUnZipZipFile lines.
class UnzipFileInfo : public GenericInfo {
 public:
  explicit UnzipFileInfo(ZemdrvinEngine* engine);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};

// ZemUnZipEXEFile lines (type 0, before the files are installed) or ZemRunApps lines
// (type 1, after everything else).
class RunExeInfo : public GenericInfo {
 public:
  RunExeInfo(ZemdrvinEngine* engine, int32_t type);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
  int32_t getType() const { return type_; }

  // Creation flags of a kind field: 0x800 for "DOS" and "WIN16", else 0x28.
  static uint32_t creationFlagsFromKind(const CStdStr& kind);
  // Opens the printer's document properties through the spooler for "DRIVER_DOC_PROP";
  // the other two pseudo-programs only open and read the printer.
  bool runDriver(const CStdStr& name);

 private:
  int32_t type_;
};

// ZemInstallFile lines: one file, expanded when it is compressed, put in place when it is
// newer than the destination (moving a destination in use out of the way), and recorded
// for the uninstaller.
class InstFileInfo : public GenericInfo {
 public:
  explicit InstFileInfo(ZemdrvinEngine* engine);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;

  // Expands or copies the source into a new file beside the destination, which then
  // takes the destination's place: a failure leaves no partial file and the old
  // destination whole. True for a copy of any size.
  static bool ourLZCopy(const PathObject& source, const PathObject& destination);
  static bool isSourceNewer(const PathObject& source, const PathObject& destination);
};

// ZemDelFiles lines.
class DeleteFileInfo : public GenericInfo {
 public:
  explicit DeleteFileInfo(ZemdrvinEngine* engine);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};
