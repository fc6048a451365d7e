// Records and constants of the printer interface: what the spooler hands to the
// exports of a printer driver's interface library (its configuration file) when it
// converts settings records or asks whether a job can print.
#pragma once

#include <win/base.h>
#include <win/gdi_types.h>

// Modes of DrvConvertDevMode.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

#pragma pack(push, 4)

// The spooler's question to DevQueryPrintEx: can a job with this settings record print
// on the printer? The driver may write a reason into the error text.
struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;  // room for cchErrorStr characters, or null
  DWORD cchErrorStr;
  DWORD cchNeeded;     // characters the driver's text needs
};
typedef DEVQUERYPRINT_INFO* PDEVQUERYPRINT_INFO;

#pragma pack(pop)

static_assert(sizeof(DEVQUERYPRINT_INFO) == 24);
static_assert(offsetof(DEVQUERYPRINT_INFO, hPrinter) == 4);
static_assert(offsetof(DEVQUERYPRINT_INFO, pDevMode) == 8);
static_assert(offsetof(DEVQUERYPRINT_INFO, pszErrorStr) == 12);
static_assert(offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 20);

// Printer events (DrvPrinterEvent) and the upgrade record (DrvUpgradePrinter level 1).
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
struct DRIVER_UPGRADE_INFO_1W {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};
static_assert(sizeof(DRIVER_UPGRADE_INFO_1W) == 8);

// The exports as the spooler calls them.
typedef BOOL(WINAPI* PFN_DrvConvertDevMode)(LPCWSTR printerName, const DEVMODEW* in, DEVMODEW* out, LPDWORD size,
                                            DWORD mode);
typedef BOOL(WINAPI* PFN_DevQueryPrintEx)(PDEVQUERYPRINT_INFO query);
typedef BOOL(WINAPI* PFN_DrvPrinterEvent)(LPWSTR printerName, int event, DWORD flags, LPARAM parameter);
typedef BOOL(WINAPI* PFN_DrvUpgradePrinter)(DWORD level, LPBYTE information);
// A count or a value (codes in win/device_caps.h); -1 when the capability is not answered.
typedef DWORD(WINAPI* PFN_DrvDeviceCapabilities)(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                                 DEVMODEW* devmode);
