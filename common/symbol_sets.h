// SymbolSetTable: the PCL symbol sets a device font bound to no single symbol set
// (character set 1) can print through, in the order every search walks them. The
// graphics driver's font queries report one face per row a font's code pages and the
// device's font masks allow, and its text output codes characters through the rows'
// symbol-set maps; the interface library's sheets OR the masks of the rows a model's
// code-page list names.
#pragma once

#include <win/base.h>

struct SymbolSetRow {
  char pclSymbolSet[17];  // "19U"
  BYTE charSet;           // the row's character set
  WORD xlSymbolSet;       // number * 32 + letter - 64 (PCL XL)
  DWORD mapId;            // SymbolSetMap resource id (type 273)
  DWORD codePageMask1;    // bits of the first code-page word of a font signature
  DWORD codePageMask2;    // bits of the second
  char faceSuffix[17];    // "W1"; empty: the face keeps its plain name
};

inline constexpr int kSymbolSetRows = 10;
extern const SymbolSetRow kSymbolSetTable[kSymbolSetRows];
