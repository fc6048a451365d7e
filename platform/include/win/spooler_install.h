// Spooler functions that install and remove printer drivers, print processors and
// printers, and enumerate the port monitors.
#pragma once

#include <win/base.h>
#include <win/spooler.h>

#pragma pack(push, 4)
struct MONITOR_INFO_1A {
  LPSTR pName;
};
static_assert(sizeof(MONITOR_INFO_1A) == 4);
#pragma pack(pop)

#define ERROR_UNKNOWN_PRINTPROCESSOR 1798
#define ERROR_PRINTER_ALREADY_EXISTS 1802
#define ERROR_PRINTER_DRIVER_IN_USE 3001
#define ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED 3003

extern "C" {
// Level 3 or 6 (DRIVER_INFO_3A, or the level-6 record, which begins with it); only the
// level-3 fields are kept. A file given by name alone is taken from the printer-driver
// folder of the environment (where setup programs stage it) or, failing that, from its
// version folder ("3" for version 3); a full path must name an existing file. Every file
// is copied into the version folder, and the driver is recorded with the full paths
// there, replacing a driver of that name. A file in the version folder that is in use
// is moved to a numbered folder below "Old" first. A missing file fails with
// ERROR_FILE_NOT_FOUND and changes nothing.
ZB_API BOOL WINAPI AddPrinterDriverA(LPSTR server, DWORD level, LPBYTE info);
// ERROR_UNKNOWN_PRINTER_DRIVER when there is no such driver, ERROR_PRINTER_DRIVER_IN_USE
// while a printer uses it. The driver's files stay.
ZB_API BOOL WINAPI DeletePrinterDriverA(LPSTR server, LPSTR environment, LPSTR driverName);
// Removes the printer and its printer data; the handle must have been opened with the
// right to delete (PRINTER_ALL_ACCESS). The printer's interface library hears
// PRINTER_EVENT_DELETE first, while the printer's data is still there.
ZB_API BOOL WINAPI DeletePrinter(HANDLE printer);
// Level 2: a printer of an installed driver on a port (a name without "\" or ","),
// initialised by its interface library (PRINTER_EVENT_INITIALIZE); a library answering
// FALSE refuses the printer, which is removed again. The handle has full access.
// ERROR_PRINTER_ALREADY_EXISTS, ERROR_UNKNOWN_PRINTER_DRIVER, ERROR_INVALID_PRINTER_NAME.
ZB_API HANDLE WINAPI AddPrinterW(LPWSTR server, DWORD level, LPBYTE info);
// "\\server\printer": a connection, kept under its full name with the server's name, to
// the printer of that name (this machine plays the server); its interface library hears
// PRINTER_EVENT_ADD_CONNECTION.
ZB_API BOOL WINAPI AddPrinterConnectionW(LPWSTR name);

// The file must lie in the print-processor folder of the environment (given by name);
// a processor of that name that is installed already is refused with
// ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED. "WinPrint" is built in.
ZB_API BOOL WINAPI AddPrintProcessorA(LPSTR server, LPSTR environment, LPSTR pathName, LPSTR printProcessorName);

// Level 1: the names of the machine's port monitors, with the size protocol of the
// enumerations (ERROR_INSUFFICIENT_BUFFER, the size needed and a count of 0).
ZB_API BOOL WINAPI EnumMonitorsA(LPSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                                 LPDWORD returned);
}
