// Starting the family's programs and the system's DLL runner from the interface library.
#pragma once

#include <win/base.h>

// Starts `application` (a full path, so that no other file is searched for) with
// `commandLine` as written, in `folder` (null: the caller's), with STARTF_USESHOWWINDOW
// and `show`, and the creation flags. With `wait`, waits for the program's end while
// dispatching this thread's window messages between bounded waits, with no time limit.
// FALSE when the program could not be started.
BOOL RunProcess(LPCWSTR application, LPCWSTR commandLine, LPCWSTR folder, WORD show, DWORD creationFlags, BOOL wait);
