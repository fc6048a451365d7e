// The watermark editor and the watermark delete dialog that the User customisation page
// opens, modal over the printer sheet, with the SheetState as their parameter. Both reach
// the printer's "Watermark" table only through CallBackAccess.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/window.h>

inline constexpr WORD kWatermarkEditorTemplate = 5024;
inline constexpr WORD kWatermarkDeleteTemplate = 5025;
inline constexpr int kWatermarkDeleteClose = 6263;  // the delete dialog's result for Close

// The editor ends with 1 (OK, after storing) or 2 (Cancel).
ZB_EXPORT INT_PTR CALLBACK WatermarkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The delete dialog ends with 6263 (Close) or 2 (the window's close command).
ZB_EXPORT INT_PTR CALLBACK fnWatermarkDelDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Whether a watermark name (already trimmed) may be stored: not empty, not beginning with
// "!", without "#", "," or a control character.
bool IsStorableWatermarkName(const char* name);
// The fields a new watermark starts with: no text, black, intensity 4, 72 points at 45
// degrees, and a face by the system's double-byte code page.
struct WatermarkDefinition;
void DefaultWatermark(WatermarkDefinition* watermark);
// The angle of an escapement in whole degrees, normalised into 0 to 359.
int NormalisedWatermarkAngle(LONG escapement);
