// What the shell stand-in's objects share: the count that every live object holds, and
// the constructors of the registered classes, for the class table of the library.
#pragma once

#include <win/com.h>
#include <win/shell.h>

namespace standin::shell {

// A member of every object made through CoCreateInstance, so that leaked objects show.
class ObjectCount {
 public:
  ObjectCount();
  ~ObjectCount();
  ObjectCount(const ObjectCount&) = delete;
  ObjectCount& operator=(const ObjectCount&) = delete;
};

// A new shell link with one reference, or null when it cannot be made.
IUnknown* CreateShellLink();

}  // namespace standin::shell
