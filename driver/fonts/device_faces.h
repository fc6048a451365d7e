// The engine faces of the device fonts: each font of the device-font table is one face
// per symbol-set row its code pages and the device's font masks allow ("Courier (W1)",
// "Courier (WE)"), or one plain face. Face numbers run from 1 over the faces of the first
// font, then the second, and so on.
#pragma once

#include <common/fonts/device_font_table.h>

#include "driver/pdev.h"

inline constexpr WORD kNoSymbolSetRow = 0xFFFF;

// The faces of the first `fonts` fonts (at most 450 are counted).
WORD CountDeviceFontFaces(const DriverPdev* pdev, ULONG fonts);
// The 1-based font whose running face count first reaches `face`; 1 when none does.
WORD FaceToDeviceFontIndex(const DriverPdev* pdev, ULONG face, ULONG fonts);
// The symbol-set row `face` of font `font` (1-based) stands for; kNoSymbolSetRow for a
// plain face.
WORD FaceSymbolSetRow(const DriverPdev* pdev, ULONG face, WORD font);
// The other names of a face's family as UTF-16 strings, each ended, then one more NUL,
// into `out` when given. Result the characters of that list, 0 for a face without any.
WORD FamilyAliases(const char* face, WCHAR* out);
// 1 for the double-byte character sets (Shift-JIS, Hangul, GB2312, Big5).
int IsDbcsCharset(BYTE charSet);

// The faces the engine is told of (face 0 of DrvQueryFont): none when the device record's
// switch 226 is off or for the journal and halftoned-tile languages; the faces of the
// double-byte fonts named by "DBCSpfm" are left out.
ULONG ReportedDeviceFaceCount(const DriverPdev* pdev);

// One face as the queries read it.
struct DeviceFace {
  DeviceFontTableView view;
  const DeviceFontEntry* entry = nullptr;
  WORD font = 0;  // 1-based
  WORD row = kNoSymbolSetRow;
};
// The face's font and row; false (last error 87) for an invalid record or a face number
// that is 0 or past the device's faces.
bool FindDeviceFace(const DriverPdev* pdev, ULONG face, DeviceFace* out);
