// Spooler functions of the user-mode platform: printer handles, printer information,
// printer drivers and printer data, over the machine's spooler store. The ANSI forms
// convert names and text in the active code page.
#pragma once

#include <win/base.h>
#include <win/files.h>
#include <win/spooler_types.h>

#pragma pack(push, 4)

struct PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  void* pDevMode;
  DWORD DesiredAccess;
};
struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  DEVMODEW* pDevMode;
  DWORD DesiredAccess;
};
static_assert(sizeof(PRINTER_DEFAULTSW) == 12);

struct PRINTER_INFO_4A {
  LPSTR pPrinterName;
  LPSTR pServerName;
  DWORD Attributes;
};
struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};
static_assert(sizeof(PRINTER_INFO_4W) == 12);

struct PRINTER_INFO_5A {
  LPSTR pPrinterName;
  LPSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};
struct PRINTER_INFO_5W {
  LPWSTR pPrinterName;
  LPWSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};
static_assert(sizeof(PRINTER_INFO_5W) == 20);

struct DRIVER_INFO_2A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
};
struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};
static_assert(sizeof(DRIVER_INFO_2W) == 24);

struct DRIVER_INFO_3A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
  LPSTR pHelpFile;
  LPSTR pDependentFiles;  // names, each ended by a zero, the list by another
  LPSTR pMonitorName;
  LPSTR pDefaultDataType;
};
struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_3W) == 40);

// A form of the spooler's form list; sizes in micrometres, the imageable area within
// the form.
struct FORM_INFO_1A {
  DWORD Flags;
  LPSTR pName;
  SIZEL Size;
  RECTL ImageableArea;
};
struct FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  SIZEL Size;
  RECTL ImageableArea;
};
static_assert(sizeof(FORM_INFO_1W) == 32 && offsetof(FORM_INFO_1W, Size) == 8);

#pragma pack(pop)

// Level 6 adds the previous names, the driver's date and version and its maker's texts to
// level 3. Laid out with the platform's natural alignment: the 64-bit version number sits
// at offset 56, behind four bytes of padding.
struct DRIVER_INFO_6A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
  LPSTR pHelpFile;
  LPSTR pDependentFiles;
  LPSTR pMonitorName;
  LPSTR pDefaultDataType;
  LPSTR pszzPreviousNames;
  FILETIME ftDriverDate;
  alignas(8) ULONGLONG dwlDriverVersion;
  LPSTR pszMfgName;
  LPSTR pszOEMUrl;
  LPSTR pszHardwareID;
  LPSTR pszProvider;
};
static_assert(offsetof(DRIVER_INFO_6A, ftDriverDate) == 44 && offsetof(DRIVER_INFO_6A, dwlDriverVersion) == 56 &&
              offsetof(DRIVER_INFO_6A, pszProvider) == 76 && sizeof(DRIVER_INFO_6A) == 80);

#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004

#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

#define ERROR_INVALID_FORM_NAME 1902
#define ERROR_INVALID_FORM_SIZE 1903

#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define PRINTER_ALL_ACCESS 0x000F000C
#define PRINTER_READ 0x00020008

#define ERROR_UNKNOWN_PRINTER_DRIVER 1797

// What the spooler hands a print processor's OpenPrintProcessor.
struct DEVMODEW;
struct PRINTPROCESSOROPENDATA {
  DEVMODEW* pDevMode;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  LPWSTR pDocumentName;
  DWORD JobId;
  LPWSTR pOutputFile;
  LPWSTR pPrinterName;
};
static_assert(sizeof(PRINTPROCESSOROPENDATA) == 28);

#pragma pack(push, 4)
struct JOB_INFO_1A {
  DWORD JobId;
  LPSTR pPrinterName;
  LPSTR pMachineName;
  LPSTR pUserName;
  LPSTR pDocument;
  LPSTR pDatatype;
  LPSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
static_assert(sizeof(JOB_INFO_1A) == 64);
struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
static_assert(sizeof(JOB_INFO_1W) == 64);
#pragma pack(pop)

extern "C" {
// FALSE with ERROR_INVALID_PRINTER_NAME when no printer has that name.
ZB_API BOOL WINAPI OpenPrinterA(LPSTR printerName, PHANDLE printer, PRINTER_DEFAULTSA* defaults);
ZB_API BOOL WINAPI OpenPrinterW(LPWSTR printerName, PHANDLE printer, PRINTER_DEFAULTSW* defaults);
ZB_API BOOL WINAPI ClosePrinter(HANDLE printer);
// A handle opened as "<printer>, Job <n>" reads the data of job n.
// Level 1 of a job of the handle's printer: its printer, the computer it came from
// (two backslashes and this computer's name unless a test named another), the user, the document
// (null for a job without a name) and the data type; the size protocol of GetPrinter.
// ERROR_INVALID_PARAMETER for a job of another printer or none, ERROR_INVALID_LEVEL for
// other levels.
ZB_API BOOL WINAPI GetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
ZB_API BOOL WINAPI GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
ZB_API BOOL WINAPI ReadPrinter(HANDLE printer, LPVOID buffer, DWORD size, LPDWORD read);

// Levels 2, 4 and 5. A buffer that is missing or too small gives FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size needed.
ZB_API BOOL WINAPI GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
ZB_API BOOL WINAPI GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 2: port, driver, comment, location, print processor, data type, attributes and,
// when given, the settings record.
ZB_API BOOL WINAPI SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
ZB_API BOOL WINAPI SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);

// Levels 2 and 3; a null environment is the machine's own ("Windows NT x86").
ZB_API BOOL WINAPI GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                     LPDWORD needed);
ZB_API BOOL WINAPI GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                     LPDWORD needed);

// Results are error codes: ERROR_FILE_NOT_FOUND for a missing value, ERROR_MORE_DATA
// with the size needed when the buffer is too small (an empty value fits any buffer).
ZB_API DWORD WINAPI GetPrinterDataA(HANDLE printer, LPSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                                    LPDWORD needed);
ZB_API DWORD WINAPI GetPrinterDataW(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                                    LPDWORD needed);
ZB_API DWORD WINAPI SetPrinterDataA(HANDLE printer, LPSTR valueName, DWORD type, LPBYTE data, DWORD size);
ZB_API DWORD WINAPI SetPrinterDataW(HANDLE printer, LPWSTR valueName, DWORD type, LPBYTE data, DWORD size);

#define ERROR_INVALID_ENVIRONMENT 1805

// The printers of this machine at level 2 (`name` null or empty): with
// PRINTER_ENUM_LOCAL those without a server name, with PRINTER_ENUM_CONNECTIONS the
// connections to printers of other machines (a printer with a server name), locals
// first, each in the order they were added. ERROR_INSUFFICIENT_BUFFER with the size
// needed and a count of 0 when the buffer is missing or small; no printers is success.
ZB_API BOOL WINAPI EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                                 LPDWORD returned);
// The installed drivers of an environment ("Windows NT x86" when null or empty, "all" for
// every one) at levels 2, 3 and 6, in the order they were added, with the size protocol
// of EnumPrintersA; ERROR_INVALID_ENVIRONMENT for an unknown environment.
ZB_API BOOL WINAPI EnumPrinterDriversA(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                       LPDWORD needed, LPDWORD returned);

// The spooler's folders of this machine for an environment ("Windows NT x86" when null or
// empty, "Windows 4.0", "Windows x64"): level 1 only, the folder as text in `buffer`;
// ERROR_INSUFFICIENT_BUFFER with `*needed` (bytes, terminator included) when it is
// small; ERROR_INVALID_ENVIRONMENT for another environment, ERROR_INVALID_NAME for
// another server.
ZB_API BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR server, LPSTR environment, DWORD level, LPBYTE buffer,
                                              DWORD size, LPDWORD needed);
ZB_API BOOL WINAPI GetPrintProcessorDirectoryA(LPSTR server, LPSTR environment, DWORD level, LPBYTE buffer,
                                               DWORD size, LPDWORD needed);

// The machine's forms (one list for every printer): the built-in forms first, then the
// user forms in the order they were added. Level 1 only. A buffer that is missing or too
// small gives FALSE with ERROR_INSUFFICIENT_BUFFER, the size needed and a count of 0.
ZB_API BOOL WINAPI EnumFormsA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                              LPDWORD returned);
ZB_API BOOL WINAPI EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                              LPDWORD returned);
// Adds a user form (Flags FORM_USER). ERROR_FILE_EXISTS (win/files.h) when a form has that name,
// ERROR_INVALID_FORM_NAME for an empty name, ERROR_INVALID_FORM_SIZE for a size that is
// not positive or an imageable area outside the form.
ZB_API BOOL WINAPI AddFormA(HANDLE printer, DWORD level, LPBYTE form);
ZB_API BOOL WINAPI AddFormW(HANDLE printer, DWORD level, LPBYTE form);
// Deletes a user form; ERROR_INVALID_FORM_NAME when there is none of that name, and
// ERROR_INVALID_PARAMETER for a built-in form.
ZB_API BOOL WINAPI DeleteFormA(HANDLE printer, LPSTR formName);
ZB_API BOOL WINAPI DeleteFormW(HANDLE printer, LPWSTR formName);
}
