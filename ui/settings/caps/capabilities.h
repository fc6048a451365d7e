// Device capabilities: the exported DrvDeviceCapabilities, through which the spooler and
// applications ask what a printer can do, and the lists behind its answers. Every answer
// is computed from the printer's current settings merged with the caller's record; the
// lists are written to the caller's buffer in the platform's formats (u16 ids and bin
// codes, {i32, i32} sizes and resolutions, names of 64 and 24 wide characters).
#pragma once

#include <common/devmode.h>
#include <win/base.h>
#include <win/device_caps.h>

inline constexpr LONG kCapabilityUnsupported = -1;
inline constexpr LONG kCapabilitiesVersion = 0x0401;

// The answer to `capability` for the printer; -1 for a code it does not answer or when
// its settings cannot be had. `output` may be null (the count alone).
extern "C" ZB_API DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                                     DEVMODEW* devmode);

// The papers of codes DC_PAPERS (ids), DC_PAPERSIZE (portrait sizes in 0.1 mm) and
// DC_PAPERNAMES (names), in one order: the standard papers of the model's set, the user
// papers, the custom forms, the spooler forms; user papers and spooler forms only when
// the set allows custom papers and the record is not PCL XL on a model that keeps them
// from PCL XL. DC_PAPERSIZE leaves out a paper without a format. Every counted name has
// its slot, empty when the name cannot be had. Result the count.
LONG ListCapabilityPapers(WORD capability, void* output, const DriverDevmode& devmode, const char* printerName,
                          HANDLE printer);

// The installed paper sources of the model's table (as far as the 272 bytes of it that
// are read go): their DMBIN codes (DC_BINS) or their names (DC_BINNAMES, empty slots
// for names that cannot be had). Result the count, -1 when the table is missing.
LONG GetPaperSourceList(HMODULE module, const DriverDevmode& devmode, WORD capability, void* output);

// The distinct resolutions of pdResolutions as {dpi, dpi} pairs, the print quality first
// when it is among them. Result the count.
LONG ListResolutions(const DriverDevmode& devmode, LONG (*pairs)[2]);

// The smallest (or largest) custom size of the model packed as x in the low and y in
// the high word, in 0.1 mm; 0 when the model has no limits.
DWORD CustomPaperExtent(HMODULE module, const DriverDevmode& devmode, bool largest);
