// The main job's test page, drawn through the user-mode graphics on any context: text in
// two faces and sizes (one line turned), lines of several widths and styles, filled and
// stroked paths with Bezier curves, a hatch and a pattern brush, and an 8-bit gray and a
// 24-bit colour image. The tests draw the same page.
#pragma once

#include <win/gdi.h>

namespace standin {

// Draws the page in hundredths of an inch from the top-left corner of the printable area
// (the context's mapping and objects are restored after); false when a call failed.
bool DrawTestPage(HDC dc);

}  // namespace standin
