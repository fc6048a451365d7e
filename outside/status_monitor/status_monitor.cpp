// ZBQRSTAT.EXE, the family's status monitor, which the option dialog of the Setup page
// and the document events start for a printer: it records the command line it was
// started with and its current folder in C:\WINDOWS\TEMP\zbqrstat.txt and ends.
#include <win/files.h>
#include <win/process.h>

#include "outside/common/journal.h"

int main() {
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, folder);
  AppendJournal("C:\\WINDOWS\\TEMP\\zbqrstat.txt",
                std::string("started|") + JournalText(GetCommandLineA()) + "|in " + folder);
  return 0;
}
