// How the stand-in hands a started program its platform state: the command line exactly
// as the starter wrote it, the current folder and the numbers of the starter's startup
// information travel in environment variables that the program's platform library takes
// (and removes) when it loads, so that programs the child starts by other means do not
// inherit them.
#pragma once

#include <win/base.h>

#include <string>

namespace standin {

inline constexpr const char* kCommandLineVariable = "ZB_COMMAND_LINE";
inline constexpr const char* kCurrentFolderVariable = "ZB_CURRENT_FOLDER";
inline constexpr const char* kStartupInfoVariable = "ZB_STARTUP_INFO";

// The command line of this process (what GetCommandLineA answers).
ZB_API std::string ProcessCommandLine();

}  // namespace standin
