// The platform's own modules that every machine holds in its system folder: the common
// property-sheet library. They are built beside the stand-in and linked into a machine's
// system folder when its root is set up, unless the folder has a file of that name.
#include <standin/machine_layout.h>
#include <standin/system.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace standin {

namespace {

constexpr const char* kSystemModules[] = {"COMPSTUI.DLL"};

std::string StandinFolder() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&PlaceSystemModules), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

}  // namespace

void PlaceSystemModules() {
  std::string from = StandinFolder();
  if (from.empty()) return;
  for (const char* name : kSystemModules) {
    std::string source = from + "/" + name;
    struct stat st;
    if (stat(source.c_str(), &st) != 0) continue;
    std::string target = MapPath(std::string_view(std::string(kSystemFolder) + "\\" + name));
    if (target.empty() || lstat(target.c_str(), &st) == 0) continue;
    // Another process of the machine may have linked it first; either link serves.
    if (symlink(source.c_str(), target.c_str()) != 0 && errno != EEXIST) continue;
  }
}

}  // namespace standin
