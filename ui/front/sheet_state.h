// Creating a property sheet's SheetState (common/sheet_state.h) and the routines that
// fill it: the lists of the model's sources and options, the custom-paper limits and
// code-page masks, the help file, the printer-configuration defaults and the paper
// source kept in the configuration. Everything the record points to comes from its
// private heap, except the two settings blocks and the modules a sheet loads, which
// DestroySheetState frees with it.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/gdi_types.h>

// The record of `printer`'s sheet: its names, its settings record (the printer's current
// one, with `input` merged in when given; a failed merge keeps the printer's), the
// installed configuration taken from the model defaults and the stored configuration
// data, the model's lists, limits and masks, the help file and the printer
// configuration (read, or rebuilt and stored when missing, short or of another
// version). Null, with nothing kept, when any part cannot be had: the printer's
// information or settings, memory, the model's paper-source, installable-source or
// output-option table, or the dialog library that names the installable sources.
SheetState* CreateSheetState(HANDLE printer, const DEVMODEW* input);

// Frees a state and everything it holds: the modules it loaded (resource, picture and
// dialog libraries), both settings blocks, and its heap with the record. Nothing for null.
void DestroySheetState(SheetState* sheet);

// The model defaults of the printer configuration into `target` (cleared first): the
// paper-source code of the model's default source, the option codes of the installed
// optional sources, the envelope feeder and tray of kind 8, the installed output options
// of codes 0 and 7, and the duplex unit of w29 bit 2. Also sets driverNameA.
void BuildDefaultPrinterConfig(SheetState* sheet, PrinterConfigWords* target);

// The paper-source code and the output-bin word of printerConfig from the settings
// record's default source and output bin.
void SyncConfigPaperSource(SheetState* sheet);

// The model's tables into lists of WORDs, one entry per table entry (each list may be
// null, so that a first call counts). Result the entry count, -1 when the table cannot
// be loaded. Paper sources (type 259): the source mask bits and tray codes.
// Installable sources (277): the tray-name string ids (the dialog library's GetTrayID,
// loaded for the call; -1 without it), the mask bits and tray codes. Installable output
// options (278): the name string ids of their kinds, the mask bits and their codes.
int LoadPaperSourceLists(const DriverDevmode& devmode, WORD* bits, WORD* trayCodes);
int LoadOptionalSourceLists(const DriverDevmode& devmode, WORD* nameIds, WORD* bits, WORD* trayCodes);
int LoadOptionalOutputLists(const DriverDevmode& devmode, WORD* nameIds, WORD* bits, WORD* codes);

// paperLimits from the model's limits (zeros without them); codePageMask and
// codePageMask2 from the symbol-set rows its code-page list names.
void LoadPaperLimits(SheetState* sheet);
void LoadCodePageMask(SheetState* sheet);

// The help file of the printer's driver, else ZBQRN4DA.HLP in the interface library's
// folder, as a string on `heap`; null when there is no memory.
LPWSTR GetHelpFilePath(HANDLE printer, HANDLE heap);

// 1 when the printer opens with full access (the handle is closed again), else 0.
int CanOpenPrinter(const char* printerName);
int CanOpenPrinterW(LPCWSTR printerName);
