// The geometry of a paper in an orientation at a resolution: the exported
// GetPaperFormat that fills a PaperFormat record (the settings record keeps four, and the
// graphics driver sets its pages up from them), the paper descriptions the dialogs show,
// and the model's custom-paper limits.
#pragma once

#include <common/devmode.h>
#include <common/paper_format.h>
#include <ui/settings/papers/paper_tables.h>
#include <win/base.h>

// Fills `format` with the geometry of `paperId` for the model of `devmode` (its paper set
// is model word w7): `orientation` 2 is landscape, anything else portrait; a non-zero
// `alternate` asks for the alternate variant (callers pass pdAlternateFormat);
// `resolution` in dpi divides 1200; a non-zero `noCustomSize` keeps the paper set's size
// of the user-sized paper 256 instead of the record's dmPaperWidth and dmPaperLength.
// Custom forms (640 to 671) give the geometry of the paper they print on (Letter when the
// printer has no such form); user papers (512 to 519) and spooler forms (896 and up)
// their own, with the paper set's custom entry lending the second margins. Result 1 when a geometry was found; 0 (with only the paper id at
// offset 0 written) for a paper the set lacks, a resolution of 0 or above 1200, or a
// record without a readable paper set.
extern "C" ZB_API WORD WINAPI GetPaperFormat(LPCSTR printerName, HANDLE printer, PaperFormat* format,
                                             const DriverDevmode* devmode, SHORT paperId, SHORT orientation,
                                             SHORT alternate, WORD resolution, WORD noCustomSize);

// The description of a paper for the dialogs: a user paper of the printer's table (its
// name, base paper id, flags, size and margins), else a standard paper of paper set
// `setIndex` as GetStandardPaperGeometry gives it. Result 1 when found, else 0 and
// nothing written.
WORD GetPaperDescription(const char* printerName, WORD setIndex, WORD paperId, PaperDescription* out, BYTE selector);

// A standard paper of paper set `setIndex` (any id the tables do not name counts as
// Letter): its name from the dialog library (loaded with `selector`, model word w38; an
// empty name when it cannot be loaded), `paperId` as asked, the flags, width and height of
// its portrait row and the printable area and margins of its four variants. The custom
// entry (ids 768 and up) gets flag 0x1000 outside the USA. Each output may be null.
// Result 1 when the set has the paper, else 0 and nothing written.
WORD GetStandardPaperGeometry(WORD setIndex, WORD paperId, char* name, WORD nameSize, WORD* outId, WORD* flags,
                              WORD* width, WORD* height, PaperVariantMargins variants[4], BYTE selector);

// The model's custom-paper limits, PaperLimits entry `limitIndex` + 1 of `module` (whose
// words are maximum width, minimum width, maximum height, minimum height), as {minimum
// width, minimum height, maximum width, maximum height} in 1/1200 inch. 1, or 0 with all
// four 0 when the entry is missing.
struct CustomPaperLimits {
  DWORD minWidth, minHeight, maxWidth, maxHeight;
};
WORD GetCustomPaperLimits(HMODULE module, WORD limitIndex, CustomPaperLimits* limits);
