// Placeholder bodies: nothing is started around a job yet.
#include <ui/front/events/job_companions.h>

void SetUpNetworkConversion(HANDLE, HDC, DOCINFOW**) {}
void RestoreOutputName(HANDLE, HDC) {}
void StartStatusMonitor(HANDLE, DWORD) {}
void StartCompanionProgram(HANDLE, DWORD) {}
void RunNetworkConversion(HANDLE, HDC) {}
int ShowManualDuplexInstructions(HANDLE, HDC) { return 1; }
DWORD RunProcess(const WCHAR*, const WCHAR*, WORD, DWORD, bool) { return DWORD(-1); }
HMODULE LoadModuleFolderLibraryW(HMODULE, const WCHAR*) { return nullptr; }
