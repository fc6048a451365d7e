// The text output of the printer-language path (PclTextOut, in bodies.h): how a string
// reaches paper (device-font text, a downloaded soft font, queued text of halftoned-tile
// pages, outlines, or the engine's drawing into the band), and the writers of a glyph run
// in PCL5 shared with the queued text and the PCL XL text.
#pragma once

#include <common/fonts/device_font_table.h>

#include "driver/pdev.h"
#include "driver/text/text_run.h"

// Entry `fontIndex` (1-based) of the device-font table with the table's view; null when
// the device has no table or the index is outside it.
const DeviceFontEntry* RunFontEntry(const DriverPdev* pdev, ULONG fontIndex, DeviceFontTableView* view);
// The width of a character code of a device font in its own units: through the glyph map
// (character set 1 and double-byte fonts) or the width table of a variable-pitch font,
// dfAvgWidth of a fixed-pitch one; 0 for a font outside the table.
LONG DeviceCodeWidth(const DriverPdev* pdev, ULONG fontIndex, HGLYPH code);
// The advance of the code in device dots along the font transform; -1 without
// IFIMETRICS, 0 without a transform or for a font whose em is 0.
LONG DeviceGlyphAdvance(DriverPdev* pdev, FONTOBJ* font, HGLYPH code, ULONG fontIndex, const TextRunInfo* run);

// The print direction of text turned by a right angle under the font transform `xform`
// (eM11, eM12, eM21, eM22); nothing for upright text.
void PrintDirection(DriverPdev* pdev, const FLOAT* xform);
// The byte of a character in a device font of a single-byte character set: its low byte
// on a double-byte system, else its byte in the ANSI code page.
BYTE DeviceByteCode(const DriverPdev* pdev, WCHAR ch);
// Two bytes of a character in the code page of a double-byte device font (character set
// 129: code page 1361; others the ANSI code page), first byte low; 0 when it has none.
WORD DbcsDeviceCode(BYTE charSet, WCHAR ch);

// Writes glyphs first..last (1-based) of a run: 1 written (or nothing to write), 0 when a
// glyph cannot be coded or a buffer cannot be had (the caller falls back), -1 without
// IFIMETRICS.
int OutputGlyphRun(DriverPdev* pdev, ULONG count, GLYPHPOS* glyphs, FONTOBJ* font, STROBJ* text,
                   const TextRunInfo* run, const WCHAR* unicode, ULONG first, ULONG last);
// Selects a solid colour (0x00BBGGRR) as the text or rectangle colour; `flag` is only
// tested for null. Answers the last brush selector's result.
LONG SelectTextColor(DriverPdev* pdev, ULONG color, HDEV device, const void* flag);
// 1 when a double-byte TrueType font must be drawn as graphics.
int MustDrawDbcsAsGraphics(DriverPdev* pdev, FONTOBJ* font);
