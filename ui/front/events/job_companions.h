// The outside programs and libraries of the driver family that the document events run
// around a job: the network conversion of a journaled job (its output redirected into a
// temporary file at the start, converted after the end), the status monitor and the
// companion program of a job from this computer, and the manual-duplex instructions.
#pragma once

#include <ui/front/events/run_process.h>
#include <win/base.h>
#include <win/gdi.h>

#include <cstddef>

// What the driver keeps for the network conversion between the start and the end of a
// job (escapes 5017 and 5018): a fixed global block; its texts live in one string block
// (the temporary file's name, then the document's and the output's names).
struct NetworkConversionRecord {
  WORD size;                   // 0: 32
  WORD zero;                   // 2
  DOCINFOW* docInfo;           // 4: the job's DOCINFOW
  LPCWSTR applicationOutput;   // 8: its output name as the application gave it
  LPWSTR tempFile;             // 12: first text of the string block
  LPWSTR documentName;         // 16: or null
  LPWSTR outputName;           // 20: copy of the application's output name, or null
  HMODULE library;             // 24: ZBQRN4LU
  FARPROC convert;             // 28: its ConvertDataForNetwork
};
static_assert(sizeof(NetworkConversionRecord) == 32);
static_assert(offsetof(NetworkConversionRecord, docInfo) == 4 &&
              offsetof(NetworkConversionRecord, applicationOutput) == 8 &&
              offsetof(NetworkConversionRecord, tempFile) == 12 && offsetof(NetworkConversionRecord, library) == 24 &&
              offsetof(NetworkConversionRecord, convert) == 28);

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

// Loads `fileName` from `module`'s folder; nothing when the path does not fit in
// MAX_PATH characters (a bare name would be searched for elsewhere).
HMODULE LoadModuleFolderLibraryW(HMODULE module, const WCHAR* fileName);
