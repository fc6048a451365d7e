// The document events a printer's configuration module (the printer interface library)
// receives from the graphics interface through its export DrvDocumentEvent, around every
// step of a print job on a device context of its printer.
#pragma once

#include <win/gdi.h>

#pragma pack(push, 4)

enum : int {
  DOCUMENTEVENT_CREATEDCPRE = 1,
  DOCUMENTEVENT_CREATEDCPOST = 2,
  DOCUMENTEVENT_RESETDCPRE = 3,
  DOCUMENTEVENT_RESETDCPOST = 4,
  DOCUMENTEVENT_STARTDOC = 5,
  DOCUMENTEVENT_STARTPAGE = 6,
  DOCUMENTEVENT_ENDPAGE = 7,
  DOCUMENTEVENT_ENDDOC = 8,
  DOCUMENTEVENT_ABORTDOC = 9,
  DOCUMENTEVENT_DELETEDC = 10,
  DOCUMENTEVENT_ESCAPE = 11,
  DOCUMENTEVENT_ENDDOCPOST = 12,
  DOCUMENTEVENT_STARTDOCPOST = 13,
};
enum : int {
  DOCUMENTEVENT_FAILURE = -1,
  DOCUMENTEVENT_UNSUPPORTED = 0,
  DOCUMENTEVENT_SUCCESS = 1,
};

// Input of CREATEDCPRE; the output is the address of a settings-record pointer that the
// module may fill with a record of its own (it frees that record at CREATEDCPOST).
struct DOCEVENT_CREATEDCPRE {
  LPWSTR pszDriver;
  LPWSTR pszDevice;
  DEVMODEW* pdm;
  BOOL bIC;
};
static_assert(sizeof(DOCEVENT_CREATEDCPRE) == 16);

// Input of ESCAPE: the escape about to reach the driver.
struct DOCEVENT_ESCAPE {
  int iEscape;
  int cjInput;
  PVOID pvInData;
};
static_assert(sizeof(DOCEVENT_ESCAPE) == 12);

#pragma pack(pop)

// Inputs of the other events: RESETDCPRE the address of the new record's pointer (output
// as for CREATEDCPRE); CREATEDCPOST and RESETDCPOST the address of the pointer that the
// pre-event answered; STARTDOC the address of the DOCINFOW pointer (the module may change
// the output name); STARTDOCPOST the address of the job id; the others none.
typedef int(WINAPI* PFN_DrvDocumentEvent)(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                          PVOID out);
