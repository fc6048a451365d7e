// Spooler records shared by the user-mode spooler functions and the engine's printer
// services.
#pragma once

#include <win/base.h>
#include <win/gdi_types.h>

#pragma pack(push, 4)

// Thirteen pointers and eight DWORDs make 21 fields of 4 bytes, the 84 asserted below, so the
// record only compiles where pointers are 32 bits wide.
struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  DEVMODEW* pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PVOID pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2W) == 84);

// Field for field the layout of the wide record. Only the character type of the strings and the
// device mode differ, so a cast between the two compiles but misreads every string.
struct PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  void* pDevMode;  // DEVMODEA
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
  PVOID pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2A) == 84);

// One bit of the Attributes field; test it with &, since other attributes may be set beside it.
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x800

// Registry and printer-data value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
// A run of terminated strings closed by one more terminator, so an empty string cannot stand
// inside the list.
#define REG_MULTI_SZ 7

#pragma pack(pop)
