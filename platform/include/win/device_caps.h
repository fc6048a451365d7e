// Device capabilities: what a printer can do (papers, sources, resolutions, ...), asked
// of the printer's driver by name. The spooler finds the configuration file of the
// printer's driver and asks its DrvDeviceCapabilities (win/printer_interface.h).
#pragma once

#include <win/base.h>
#include <win/gdi_types.h>
#include <win/printer_interface.h>

// Capability codes.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19

// DC_TRUETYPE bits.
#define DCTT_BITMAP 0x1
#define DCTT_DOWNLOAD 0x2
#define DCTT_SUBDEV 0x4
#define DCTT_DOWNLOAD_OUTLINE 0x8

// Lengths of the names that DC_PAPERNAMES and DC_BINNAMES write, in characters.
#define CCHPAPERNAME 64
#define CCHBINNAME 24

extern "C" {
// Opens the printer `device`, loads the configuration file of its driver and asks it;
// -1 when the printer, its driver or the entry cannot be had. `port` is not used.
ZB_API int WINAPI DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                      const DEVMODEW* devmode);
}
