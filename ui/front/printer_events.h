// The spooler's printer events and the driver upgrade: the driver INI file kept up to
// date, four of its sections copied into the printer's data, the printer's settings
// record made valid, the post-install program run for a new printer or connection, and
// what was created recorded with the uninstall log.
#pragma once

#include <win/base.h>

// The text a copied section may take in the printer's data, and the key lists read.
inline constexpr size_t kIniCopyLimit = 8192;
inline constexpr size_t kIniKeyListSize = 4096;

// Copies [FontSubstitutes], [ALIAS] with the sections it names, [AdditionalFonts] and
// the [DBCSpfm] entry of the system's double-byte code page from the driver INI file
// into the printer's data. Whole entries only (ALIAS: whole groups) go in; the first that
// does not fit in kIniCopyLimit ends that value's text. Always 1.
WORD CopyIniSectionsToPrinterData(HANDLE printer);

// Starts the post-install program for the printer (when it has a port) and waits for it.
// A port or printer name holding a double quote or a control character starts nothing:
// it could close the quotes around it and hand the program other switches.
void RunPostInstall(LPCWSTR printerName, HANDLE printer, BOOL silent);
