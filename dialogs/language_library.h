// The dialog library's process-wide state: its own module and the language library
// ZBQRN4DL, loaded from the dialog library's folder at start-up and held until the
// library is unloaded. Every template and string the library shows comes from there.
#pragma once

#include <win/base.h>

inline constexpr char kLanguageLibraryName[] = "ZBQRN4DL.DLL";
inline constexpr DWORD kModulePathLimit = 128;  // characters of the library's own path and of the language library's

// The language library, or null before start-up and after a failed one.
HMODULE LanguageLibrary();
// This library's own module.
HMODULE DialogLibraryModule();
