// The file and program commands (see file_commands.h). Their work is not built yet: each
// line that applies is taken as done.
#include "install/engine/commands/file_commands.h"

UnzipFileInfo::UnzipFileInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemUnZipZipFile") {}
bool UnzipFileInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

RunExeInfo::RunExeInfo(ZemdrvinEngine* engine, int32_t type)
    : GenericInfo(engine, type == 0 ? "ZemUnZipEXEFile" : "ZemRunApps"), type_(type) {}
bool RunExeInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

InstFileInfo::InstFileInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemInstallFile") {}
bool InstFileInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

DeleteFileInfo::DeleteFileInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemDelFiles") {}
bool DeleteFileInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }
