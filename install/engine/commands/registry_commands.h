// The registry and INI commands: registry values deleted and written for an installed
// driver, and INI entries. Their lines are plain (no label, no context mask), and the
// reader never logs them: the commands log their own failures.
#pragma once

#include "install/engine/commands/generic_info.h"
#include "install/lib/registry.h"

// The value of an AddReg line: a number for the flags 0x10001 (and for 1, with a log
// line: binary values are not supported), else a string.
RegistryValue setupRegValue(uint32_t flags, const CStdStr& data);

// AddReg lines of the install section of one installed driver.
class AddRegInfo : public GenericInfo {
 public:
  AddRegInfo(ZemdrvinEngine* engine, const CStdStr& driverName);
  // Every field of the line goes to HandleCommand, whose answer is not used; true.
  bool ParseCommand(const CStdStr& line) override;
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};

// DelReg lines of the install section of one installed driver.
class DeleteRegInfo : public GenericInfo {
 public:
  DeleteRegInfo(ZemdrvinEngine* engine, const CStdStr& driverName);
  bool ParseCommand(const CStdStr& line) override;
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};

// UpdateInis lines of the printer's own install section.
class UpdateIniInfo : public GenericInfo {
 public:
  explicit UpdateIniInfo(ZemdrvinEngine* engine);
  bool ParseCommand(const CStdStr& line) override;
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
};
