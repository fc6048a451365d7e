// The papers a printer offers, in the fixed-array form the driver-configuration code
// reads: ids as consecutive u16, ANSI names in 64-byte slots. Four groups: the standard
// papers of the model's paper set, the user-defined papers and the custom forms of the
// printer's tables, and the spooler forms within the model's limits (ids from 896).
//
// Every writer takes the capacity of its arrays (in entries), writes at most that many,
// and clears the element after its last one when there is room for it; either array may
// be null. Results are the number of entries written.
#pragma once

#include <common/devmode.h>
#include <win/base.h>

using PaperNameSlot = char[64];

// The standard papers of paper set `setIndex` (ids 1 to 68, then 256 to 262, whose mask
// bit the set has). With names, each name comes from the dialog library (loaded once with
// the model's w38) and a paper whose name is empty is left out, so that a missing dialog
// library lists none; without names every such paper is listed.
WORD ListStandardPapers(const char* printerName, HANDLE printer, const DriverDevmode* devmode, WORD* ids,
                        PaperNameSlot* names, WORD setIndex, WORD capacity);

// The user-defined papers and the custom forms, in table order: a record's id (0 when
// absent) and name (empty when absent).
WORD ListUserDefFormsInto(const char* printerName, WORD* ids, PaperNameSlot* names, WORD capacity);
WORD ListUserAssocFormsInto(const char* printerName, HANDLE printer, const DriverDevmode* devmode, WORD* ids,
                            PaperNameSlot* names, WORD capacity);

// All four groups, each behind the previous one: the standard papers of the model's set
// (w7), the user papers, the custom forms, the spooler forms.
WORD ListAllPapers(const char* printerName, HANDLE printer, WORD* ids, PaperNameSlot* names,
                   const DriverDevmode* devmode, WORD capacity);
