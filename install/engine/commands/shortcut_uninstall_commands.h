// The shortcut and uninstaller commands of the printer's own install section: program
// group entries (ZemAddGroup), and the uninstaller (ZemUninstall), which runs last.
#pragma once

#include "install/engine/commands/generic_info.h"

// ZemAddGroup lines. COM is started on the thread (apartment model, and left started)
// before the lines are read.
class StartMenuInfo : public GenericInfo {
 public:
  explicit StartMenuInfo(ZemdrvinEngine* engine);
  bool Process() override;
  bool HandleCommand(const std::vector<CStdStr>& fields) override;

  // The shell's folder id of a special folder's name (any letter case); another name is
  // the common Programs folder on NT-family systems and the user's on the 9x family.
  static int32_t folderIdFromName(const CStdStr& name);
  // The folder's path; empty when the shell gives none (a virtual folder).
  static CStdStr getSpecialFolder(const CStdStr& name);
};

// ZemUninstall lines: the uninstaller archive is extracted into a fresh folder of the
// temporary folder and its install engine run; then the queued uninstall-log operations
// are handed over.
class UninstallInfo : public GenericInfo {
 public:
  explicit UninstallInfo(ZemdrvinEngine* engine);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};
