// ZBQRSTAT.EXE, the family's status monitor, which the option dialog of the Setup page
// starts for a printer: it records the command line it was started with (the printer,
// its port and "UI") in C:\WINDOWS\TEMP\zbqrstat.txt and ends.
#include <win/process.h>

#include "outside/common/journal.h"

int main() {
  AppendJournal("C:\\WINDOWS\\TEMP\\zbqrstat.txt", std::string("started|") + JournalText(GetCommandLineA()));
  return 0;
}
