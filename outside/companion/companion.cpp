// ZBQRN7AA.EXE, the family's companion program, which the document events start with
// each job of this computer: it records the command line it was started with and its
// current folder in C:\WINDOWS\TEMP\zbqrn7aa.txt and ends.
#include <win/files.h>
#include <win/process.h>

#include "outside/common/journal.h"

int main() {
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, folder);
  AppendJournal("C:\\WINDOWS\\TEMP\\zbqrn7aa.txt",
                std::string("started|") + JournalText(GetCommandLineA()) + "|in " + folder);
  return 0;
}
