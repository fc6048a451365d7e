// What the loader tells the rest of the stand-in about modules: a module's image (the
// addresses its code occupies) when LoadLibrary brings it in and when FreeLibrary lets it
// go for the last time, so that an area holding addresses of a module's code (window
// procedures) can refuse to call into it once it is gone.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <string>

namespace standin {

struct ModuleImage {
  uintptr_t start = 0;  // the image's first and one-past-last address
  uintptr_t end = 0;
  std::string path;     // its Windows path
};

using ModuleObserver = void (*)(const ModuleImage& image, bool loaded);
ZB_API void AddModuleObserver(ModuleObserver observer);

}  // namespace standin
