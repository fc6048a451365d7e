// Document and printer properties: the spooler's functions that open a printer's
// settings (through the printer interface library of its driver), the headers the
// spooler hands that library's sheet exports, the mode flags, and the ANSI form of the
// settings record's public part that the ANSI functions take.
#pragma once

#include <win/base.h>
#include <win/compstui.h>
#include <win/gdi_types.h>

// Mode flags of the document-properties calls (DM_COPY is DM_OUT_BUFFER, DM_MODIFY
// DM_IN_BUFFER, DM_PROMPT DM_IN_PROMPT).
#define DM_UPDATE 0x01
#define DM_COPY 0x02
#define DM_PROMPT 0x04
#define DM_MODIFY 0x08
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_DEFAULT DM_UPDATE

// Results of a prompting call.
#define IDOK 1
#define IDCANCEL 2

// Flag of DEVICEPROPERTYHEADER: the user may not change the printer.
#define DPS_NOPERMISSION 0x0001

#pragma pack(push, 4)

// lParamInit of a document sheet (and the LPARAM of the unprompted call).
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;  // 28
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;  // the library sets the size of its record
  DWORD fMode;
};
typedef DOCUMENTPROPERTYHEADER* PDOCUMENTPROPERTYHEADER;

// lParamInit of a printer sheet.
struct DEVICEPROPERTYHEADER {
  WORD cbSize;  // 12
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
typedef DEVICEPROPERTYHEADER* PDEVICEPROPERTYHEADER;

// The ANSI public part: the two names are ANSI, so the record is 64 bytes shorter.
struct DEVMODEA {
  CHAR dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  SHORT dmOrientation;
  SHORT dmPaperSize;
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  CHAR dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};

#pragma pack(pop)

static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 28 && offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 20);
static_assert(sizeof(DEVICEPROPERTYHEADER) == 12);
static_assert(sizeof(DEVMODEA) == 156 && offsetof(DEVMODEA, dmFields) == 40 && offsetof(DEVMODEA, dmFormName) == 70);

// The sheet and document-properties exports of a printer interface library, as the
// spooler calls them.
typedef LONG(WINAPI* PFN_DrvDocumentPropertySheets)(PPROPSHEETUI_INFO info, LPARAM lParam);
typedef LONG(WINAPI* PFN_DrvDevicePropertySheets)(PPROPSHEETUI_INFO info, LPARAM lParam);
typedef LONG(WINAPI* PFN_DrvAdvancedDocumentProperties)(HWND window, HANDLE printer, LPWSTR deviceName,
                                                       DEVMODEW* output, DEVMODEW* input);

extern "C" {
// The printer's document settings through its driver's interface library: with mode 0
// (or no output) the size of the driver's record; otherwise the input merged into the
// printer's settings and copied out (DM_COPY) without a sheet, or with DM_PROMPT the
// document sheet, answering IDOK or IDCANCEL. A negative result when the printer, its
// library or the library's export cannot be had, or the library refused.
ZB_API LONG WINAPI DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                       DEVMODEW* input, DWORD mode);
// The same with an ANSI device name and ANSI records, converted on the way.
ZB_API LONG WINAPI DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName, DEVMODEA* output,
                                       DEVMODEA* input, DWORD mode);
// The driver's advanced document settings: its record size without an output, else
// IDOK when the user confirmed them, IDCANCEL otherwise.
ZB_API LONG WINAPI AdvancedDocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                               DEVMODEW* input);
// The printer sheet; TRUE when the user closed it with OK or Apply. A handle that may
// not administer the printer opens it without the right to change anything.
ZB_API BOOL WINAPI PrinterProperties(HWND window, HANDLE printer);
}
