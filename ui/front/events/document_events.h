// The steps of a print job that the document events run (DrvDocumentEvent dispatches to
// them): the settings record of a new or reset device context, the driver check and font
// list after it, the first-page work and the watermarks of each page, the manual-duplex
// instruction pages of a journaled document, and a settings record an application stores.
#pragma once

#include <common/devmode.h>
#include <common/escapes.h>
#include <win/base.h>
#include <win/gdi.h>

#include <string>

// CREATEDCPRE and RESETDCPRE: a 1256-byte record in `*slot` (allocated here, freed by
// the post-event) with the printer's current settings merged with `in`, the page formats,
// band memory, font summary, per-program overrides, overlay macros and custom form
// resolved. 1, or -1 (last error 13 when the merge fails) with the record freed and the
// slot emptied.
int PrepareJobDevmode(HANDLE printer, DriverDevmode** slot, LPCWSTR deviceName, const DEVMODEW* in);
void FreeJobDevmode(DriverDevmode* devmode);

// The printer's name from its information level 2 (ANSI); false when it cannot be read.
bool ReadPrinterNameA(HANDLE printer, std::string& name);

// The three overlay macro words from the overlay names, through the printer's Macro table
// (a name of another type is cleared); and the form-association bytes, overlays and
// watermark ids of a custom-form paper.
void ResolveOverlayMacros(DriverDevmode* devmode, HANDLE printer);
void ResolveFormAssociation(DriverDevmode* devmode, HANDLE printer);

// CREATEDCPOST and RESETDCPOST: false when the driver was refused (error box shown, the
// device context deleted). Then the font families when the driver wants them; at a reset
// also the job's settings block.
bool CheckDriverVersion(HANDLE printer, HDC dc, const DriverDevmode* devmode);
void SendFontFamilies(HDC dc);
void SendSettingsBlock(HANDLE printer, HDC dc, const DriverDevmode& devmode, bool emit);

// The version error box: string 21 of the dialog library with the printer's name,
// caption string 22.
void ShowVersionError(HANDLE printer, const DriverDevmode* devmode);
// The box's text: `text` with the printer's name for its one %s (%% is a percent sign);
// a text with no %s, a second one or any other conversion is shown as it is.
std::string FormatVersionText(const char* text, const std::string& printerName);

// STARTPAGE and ENDPAGE.
int StartPageEvent(HANDLE printer, HDC dc);
int EndPageEvent(HANDLE printer, HDC dc);

// Draws the watermark `info` names on the page; 1 when drawn, 0 when its record is
// missing or the page has no size.
int DrawWatermark(HDC dc, HANDLE printer, const WatermarkPageInfo& info);

// ENDDOC: the manual-duplex instruction pages.
int EndDocEvent(HANDLE printer, HDC dc);
int DrawInstructionText(HDC dc, HMODULE dialogs, int resolution, int width, int height);

// ESCAPE with code 5021: a valid full settings record stored as the printer's current.
void StoreCurrentDevmode(HANDLE printer, int inSize, const void* in);
