// The main job's test document, drawn through the user-mode graphics on any context. The
// test page: text in two faces and sizes (one line turned), lines of several widths and
// styles, filled and stroked paths with Bezier curves, a hatch and a pattern brush, and an
// 8-bit gray and a 24-bit colour image. The vector page: a 50 % gray rectangle, a red
// ellipse of Bezier curves, a cross-hatched polygon, a fill with an 8 x 8 pattern, a wide
// polyline with round joins and a dashed geometric pen, all under a rectangle clip that
// cuts into them. The text page, for printers with resident fonts: a proportional and a
// fixed-pitch device face at two sizes each, a line turned by 90, 180 and 270 degrees, a
// clipped line, an underlined line, Cyrillic and Greek in a face bound to no symbol set,
// a line in the TrueType face kTextPageTrueTypeFace, which the printer's FontSubstitutes
// is to pair with a device face, lines in TrueType and raster faces the printer does not
// hold (one stretched, one bold, one under an elliptic clip, one half covered by a gray
// box drawn after it); each line names its face. The tests draw
// the same pages. The image page: a 1-bit logo copied black on white and in two colours,
// an 8-bit palette image, a 24-bit photo stretched to more than twice its size and again
// under an elliptic clip, a 50 % gray and a hatched transparent fill, and an inverted
// rectangle. The tests draw the same pages.
#pragma once

#include <win/gdi.h>

namespace standin {

// Draws the page in hundredths of an inch from the top-left corner of the printable area
// (the context's mapping and objects are restored after); false when a call failed.
bool DrawTestPage(HDC dc);
// Draws the vector page the same way.
bool DrawVectorPage(HDC dc);
// Draws the text page the same way.
bool DrawTextPage(HDC dc);

// The device faces of the text page, and its TrueType face with the device face the main
// job pairs it with.
inline constexpr const char16_t* kTextPageProportionalFace = u"CG Times (W1)";
inline constexpr const char16_t* kTextPageFixedFace = u"Courier (W1)";
inline constexpr const char16_t* kTextPageTurnedFace = u"Univers (W1)";
inline constexpr const char16_t* kTextPageTrueTypeFace = u"DejaVu Sans";
inline constexpr const char* kTextPageSubstitutes = "DejaVu Sans=Univers";
// Draws the image page the same way.
bool DrawImagePage(HDC dc);
// The text runs (one string each) the pages have drawn so far in this process.
int TextRunsDrawn();

}  // namespace standin
