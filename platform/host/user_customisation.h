// The main job's part on the printer sheet's User customisation page: a custom paper and a
// custom form made in their dialogs, the overlay download of the printer toolkit, and the
// printer's record tables afterwards.
#pragma once

#include <string>

// Opens the printer sheet of `printerName` under an input script that makes the
// watermarks "DRAFT" (45 degrees) and "COPY" in the watermark editor and deletes "COPY" in
// the delete dialog, makes the paper "Poster" (11 x 15 in) and the form "Draft form" on
// it with the front watermark "DRAFT", presses the toolkit's overlay button
// and OK; saves the page and each dialog as PNG files in `folder` and prints the four
// tables decoded and the toolkit's log. False when a step failed.
bool ShowUserCustomisation(const std::string& printerName, const std::string& folder);

// Prints a record table stored in the printer's data value `table`, one line a record.
void PrintRecordTable(const std::string& printerName, const char* table);

// Prints the printer's record table `table` ("UserDefForms", "Watermark", ...) decoded,
// one line of {key=value, ...} per record.
void PrintRecordTable(const std::string& printerName, const char* table);
