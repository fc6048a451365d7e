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
};

// ZemUninstall lines.
class UninstallInfo : public GenericInfo {
 public:
  explicit UninstallInfo(ZemdrvinEngine* engine);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};
