// Test double of the uninstall-log library ZEMLOG: each call appends a line to
// C:\WINDOWS\TEMP\zemlog.txt of the machine. FindLogFile refuses while the machine
// setting "zemlog.refuse" is set.
#include <standin/machine_settings.h>
#include <standin/system.h>
#include <win/base.h>

#include <cstdio>

namespace {
void Append(const char* what, const char* a, const char* b) {
  FILE* f = fopen(standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP\\zemlog.txt")).c_str(), "a");
  if (!f) return;
  fprintf(f, "%s|%s|%s\n", what, a ? a : "(null)", b ? b : "(null)");
  fclose(f);
}
}  // namespace

ZB_EXPORT int WINAPI FindLogFile(const char* product, int mode) {
  char m[16];
  snprintf(m, sizeof m, "%d", mode);
  Append("FindLogFile", product, m);
  return standin::MachineSetting("zemlog.refuse") ? 1 : 0;
}
ZB_EXPORT int WINAPI AddFile(const char* section, const char* path) {
  Append("AddFile", section, path);
  return 1;
}
ZB_EXPORT int WINAPI AddRegistry(const char* section, const char* item) {
  Append("AddRegistry", section, item);
  return 1;
}
