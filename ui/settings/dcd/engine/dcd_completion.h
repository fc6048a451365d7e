// The steps after an import's passes: paper references resolved by code or name, the
// toner mode brought to one the model lists, the software-enable value written to
// printer data, and the resolution repair that keeps print quality, resolution
// enhancement and toner saving a combination the model offers.
#pragma once

#include <ui/settings/dcd/engine/dcd_items.h>

// The paper id of a pending reference: the code's paper when it has one, else the
// printer's paper (of all its lists) with that name, case-insensitive; 0 when none.
WORD ResolveDcdPaper(DWORD code, const char* name, const char* printerName, HANDLE printer,
                     const DriverDevmode* devmode);

// Runs once after the passes; 1.
int CompleteDcdApply(DcdContext* context);

// Print quality among the record's resolutions (else its default resolution), then the
// resolution enhancement and toner saving against the model's RetTable (else its
// defaults); 1.
int RepairQualityCombination(DriverDevmode* devmode);
