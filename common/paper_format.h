// PaperFormat: one paper's geometry at one resolution, as the settings record stores it
// four times and the graphics driver copies it into its device record.
#pragma once

#include <win/base.h>

#pragma pack(push, 1)

// Values marked "device" are in dots at the resolution the record was made for.
struct PaperFormat {
  WORD paperId;              // 0: paper id as asked
  SHORT orientation;         // 2: as at offset 26
  WORD paperWidth;           // 4: device
  WORD paperHeight;          // 6
  WORD printableWidth;       // 8
  WORD printableHeight;      // 10
  WORD leftMargin;           // 12
  WORD topMargin;            // 14
  WORD secondLeftMargin;     // 16
  WORD secondTopMargin;      // 18
  WORD secondPrintableWidth;   // 20
  WORD secondPrintableHeight;  // 22
  // Second half (offset 24): the resolved paper.
  WORD resolvedPaperId;      // 24: the paper a custom form prints on, a user paper's base, 768 for a spooler form
  SHORT resolvedOrientation;  // 26: 1 portrait, 2 landscape; negative for the alternate variant
  WORD resolvedPaperWidth;   // 28
  WORD resolvedPaperHeight;  // 30
  WORD resolvedPrintableWidth;   // 32
  WORD resolvedPrintableHeight;  // 34
  WORD resolvedLeftMargin;   // 36
  WORD resolvedTopMargin;    // 38
  WORD printableWidthDecipoints;   // 40
  WORD printableHeightDecipoints;  // 42
  WORD resolvedSecondLeftMargin;   // 44
  WORD resolvedSecondTopMargin;    // 46
  WORD resolvedSecondPrintableWidth;   // 48
  WORD resolvedSecondPrintableHeight;  // 50
  WORD paperFlags;           // 52: the row's flags; 0x1000 for user papers and spooler forms
};

#pragma pack(pop)

static_assert(sizeof(PaperFormat) == 54);
static_assert(offsetof(PaperFormat, printableHeight) == 10);
static_assert(offsetof(PaperFormat, resolvedPaperId) == 24);
static_assert(offsetof(PaperFormat, resolvedPrintableWidth) == 32);
static_assert(offsetof(PaperFormat, paperFlags) == 52);
