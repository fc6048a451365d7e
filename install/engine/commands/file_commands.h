// The file and program commands: zip extraction, programs run before the files are
// installed and after everything else, file installation and file deletion. Each reads
// labelled lines of the printer's own install section.
#pragma once

#include "install/engine/commands/generic_info.h"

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

 private:
  int32_t type_;
};

// ZemInstallFile lines.
class InstFileInfo : public GenericInfo {
 public:
  explicit InstFileInfo(ZemdrvinEngine* engine);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};

// ZemDelFiles lines.
class DeleteFileInfo : public GenericInfo {
 public:
  explicit DeleteFileInfo(ZemdrvinEngine* engine);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};
