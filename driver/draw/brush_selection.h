// Brush selection: a RealizedBrush made the printer's current pen or fill of vector
// output (HP-GL/2 "SV" and "FT" in PCL5, the pen and brush sources of PCL XL) or the
// current pattern of PCL5 rectangles, rules and text, one selector per output and colour
// mode. Pattern brushes are downloaded, their colours placed through the palette cache;
// each selector compares with its cache in the device record and writes nothing for a
// repeated selection.
#pragma once

#include "driver/draw/realized_brush.h"

// What a vector selector answers: the brush code it selected (kCodeNoBrush and above:
// none), or kSelectFailed when a pattern download could not get its memory; then nothing
// of the selection was written, its cache is unknown and the last error is 8.
inline constexpr LONG kSelectFailed = -1;

// isPen: the pen ("SV", the PCL XL pen source) rather than the fill ("FT", the brush
// source). A high byte 0xAA of rop4 leaves the destination where a pattern has its
// background.
LONG SelectVectorMonoBrush(DriverPdev* pdev, const RealizedBrush* brush, bool isPen, ROP4 rop4);
LONG SelectVectorColorBrush(DriverPdev* pdev, const RealizedBrush* brush, bool isPen, ROP4 rop4);
// The selector of the job's colour mode.
LONG SelectVectorBrush(DriverPdev* pdev, const RealizedBrush* brush, bool isPen, ROP4 rop4);

// PCL5 current pattern; isText marks the text foreground (palette slot group 8 and the
// opacity rule of white text). Same answers as the vector selectors.
LONG SelectPclMonoBrush(DriverPdev* pdev, const RealizedBrush* brush, bool isText);
LONG SelectPclColorBrush(DriverPdev* pdev, const RealizedBrush* brush, bool isText, ROP4 rop4);

// PCL XL: no pen or no brush source (NullPen / NullBrush), written only when the cache
// holds another source.
void XlNullPen(DriverPdev* pdev);
void XlNullBrush(DriverPdev* pdev);

// Puts a coloured pattern's palette into palette slot group 1; returns its bits (null for
// a two-colour pattern).
const BYTE* SelectBrushPalette(DriverPdev* pdev, const RealizedBrush* brush, bool returnToHpgl, ROP4 rop4);
