// Entry of ZBQRN4PI.EXE, the post-install program. Like a windowed program of the
// platform it takes its command line as one text, the part behind its own name exactly
// as the starter wrote it (quotes kept), and answers the engine's exit code.
#include <win/process.h>

#include "engine.h"
#include "install/lib/uninstall/uninstall_log.h"

namespace {

// The text behind the program's name: a name in double quotes runs to the closing
// quote, else to the first blank; the blanks after it are skipped.
CStdStr CommandLineTail(const char* line) {
  if (!line) return {};
  const char* p = line;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return CStdStr(p);
}

// The program's one uninstall log: built at start-up without reading anything and
// destroyed at exit; the program records its uninstall information through the
// uninstall-log library instead.
UninstallLog g_uninstallLog(UninstallLog::kLoadNothing);

}  // namespace

int main() {
  ZemdrvinEngine engine;
  return engine.Run(CommandLineTail(GetCommandLineA()));
}
