// The outside programs and libraries of the driver family that the document events run
// around a job: the network conversion of a journaled job (its output redirected into a
// temporary file at the start, converted after the end), the status monitor and the
// companion program of a job from this computer, and the manual-duplex instructions.
#pragma once

#include <win/base.h>
#include <win/gdi.h>

// At STARTDOC: redirects the job's output into a temporary file for the conversion.
void SetUpNetworkConversion(HANDLE printer, HDC dc, DOCINFOW** docInfo);
// At STARTDOCPOST: the application's output name back in the job's DOCINFOW, then the
// two companions for the job.
void RestoreOutputName(HANDLE printer, HDC dc);
void StartStatusMonitor(HANDLE printer, DWORD jobId);
void StartCompanionProgram(HANDLE printer, DWORD jobId);
// At ENDDOCPOST, in this order; the latter's result is the event's.
void RunNetworkConversion(HANDLE printer, HDC dc);
int ShowManualDuplexInstructions(HANDLE printer, HDC dc);

// Starts a process (STARTF_USESHOWWINDOW with `show`); with `wait`, waits for its exit
// between message pumps. The exit code when waited for, else 0; (DWORD)-1 when it did
// not start.
DWORD RunProcess(const WCHAR* commandLine, const WCHAR* folder, WORD show, DWORD flags, bool wait);
// Loads `fileName` from `module`'s folder when the path fits, else by the plain name.
HMODULE LoadModuleFolderLibraryW(HMODULE module, const WCHAR* fileName);
