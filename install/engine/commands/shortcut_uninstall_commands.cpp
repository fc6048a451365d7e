// The shortcut and uninstaller commands (see shortcut_uninstall_commands.h). Their work
// is not built yet: each line that applies is taken as done.
#include "install/engine/commands/shortcut_uninstall_commands.h"

#include <win/com.h>

StartMenuInfo::StartMenuInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemAddGroup") {}

bool StartMenuInfo::Process() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return GenericInfo::Process();
}

bool StartMenuInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

UninstallInfo::UninstallInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemUninstall") {}
bool UninstallInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }
