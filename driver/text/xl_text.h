// PCL XL text output (output language 2): each glyph run of the printer-language text
// output written with the PCL XL text operators (character transform, bold, cursor, font
// and Text with its codes and spacing), and the character angle of a transform.
#pragma once

#include "driver/pdev.h"
#include "driver/text/text_run.h"

// The character angle (degrees, 0 to 359) of a font transform: the four right angles
// exactly, any other angle as the first whole degree whose tangent exceeds |eM12 / eM11|,
// placed in the transform's quadrant.
WORD XlCharAngle(const XFORML& matrix);

// Writes the character shear, scale and angle of the font transform unless they equal
// what was sent last; 1.
int SetXlCharTransform(DriverPdev* pdev, FONTOBJ* font, IFIMETRICS* metrics, XFORMOBJ* xform);

// Copies `count` 16-bit codes, swapping the two bytes of every code of 256 or above.
void SwapDbcsCodes(WORD* out, const WORD* in, ULONG count);

// Writes a glyph run in PCL XL: 1 written, 0 when a glyph cannot be made, memory runs
// out or the run is in no font the printer can hold (the caller draws the text as
// graphics), -1 without IFIMETRICS.
int XlTextOut(DriverPdev* pdev, ULONG count, GLYPHPOS* glyphs, FONTOBJ* font, STROBJ* text, const TextRunInfo* run,
              const WCHAR* unicode);
