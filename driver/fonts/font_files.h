// The driver's reading of a printer's font files: the soft-font and cartridge metrics
// files and the font summary file of the driver folder, and any other file it reads whole
// (installed metrics files, the double-byte metrics file). Files are loaded and mapped
// with the engine's module loading and copied into pool memory; the driver never writes
// them.
#pragma once

#include <common/record_table.h>
#include <win/engine.h>

// A file's whole contents in a pool block (freed with DriverFree); null when the file
// cannot be loaded or mapped. `*size` receives its size.
BYTE* ReadDriverFile(const char* path, DWORD* size);

// The printer's name (its printer information), ANSI, cut to 63 characters; empty when
// it cannot be read.
void DriverFontPrinterName(HANDLE printer, char* name, size_t size);
// The folder of the driver's file as the engine names it, with its final '\'; empty when
// it cannot be had.
void DriverFolder(HDEV device, char* folder, size_t size);
// The path of a printer's font file with the extension (".PFM", ".PCM", ".PCL").
bool DriverFontFilePath(HDEV device, HANDLE printer, const char* extension, char* path, size_t size);

// The engine module of the printer's .PFM or .PCM file, or (HANDLE)-1 when it cannot be
// loaded.
HANDLE LoadPfmModule(HANDLE printer, HDEV device);
HANDLE LoadPcmModule(HANDLE printer, HDEV device);

// A read-only table of the file's records (empty when the file is missing); null only
// when no memory can be had.
PrinterDataTable* LoadSoftFontMetricsFile(const char* printerName, HANDLE printer, HDEV device);
PrinterDataTable* LoadCartridgeMetricsFile(const char* printerName, HANDLE printer, HDEV device);
void FreeFontFileTable(PrinterDataTable* table);
WORD NextFontFileRecord(PrinterDataTable* table);
