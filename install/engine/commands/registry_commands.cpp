// The registry and INI commands (see registry_commands.h). Their work is not built yet:
// each line is taken as done.
#include "install/engine/commands/registry_commands.h"

AddRegInfo::AddRegInfo(ZemdrvinEngine* engine, const CStdStr& driverName)
    : GenericInfo(engine, "AddReg", driverName) {}

bool AddRegInfo::ParseCommand(const CStdStr& line) {
  return ParsePlainLine(line);
}

bool AddRegInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

DeleteRegInfo::DeleteRegInfo(ZemdrvinEngine* engine, const CStdStr& driverName)
    : GenericInfo(engine, "DelReg", driverName) {}

bool DeleteRegInfo::ParseCommand(const CStdStr& line) {
  return ParsePlainLine(line);
}

bool DeleteRegInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

UpdateIniInfo::UpdateIniInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "UpdateInis") {}

bool UpdateIniInfo::ParseCommand(const CStdStr& line) {
  return ParsePlainLine(line);
}

bool UpdateIniInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }
