// The output stream of a device record: every byte the driver sends to the printer goes
// through the record's primary buffer (or, while deferOutput is set, the deferred buffer
// of the raster languages) and leaves through the engine's printer write. Nothing is
// written while no document is open or after a printer write took nothing (docState <= 0).
// Also here: the builders of PCL escape sequences and the cached PCL cursor moves.
#pragma once

#include "driver/pdev.h"

// Printer-language bytes the primary buffer holds at most; journal output may fill it.
inline constexpr ULONG kMaxSpoolOutput = kSpoolBufferSize - 1;
// Printer writes go out in pieces of at most this many bytes.
inline constexpr ULONG kPrinterWritePiece = 2048;
inline constexpr ULONG kJournalWritePiece = 65535;
// Buffer size that holds every escape BuildEscape and BuildEscapeUnsigned build.
inline constexpr size_t kEscapeBufferSize = 16;
// Buffer size that holds every escape BuildFontSizeEscape builds.
inline constexpr size_t kFontSizeEscapeBufferSize = 24;

// Appends to the deferred buffer while deferOutput is set, else to the primary buffer,
// flushing first when the bytes would fill it. Writes of any size arrive whole, in order.
void WriteSpool(DriverPdev* pdev, const void* bytes, ULONG count);
// WriteSpool of a NUL-terminated text.
void WriteSpoolText(DriverPdev* pdev, const char* text);
// FormatString into a line buffer of 512 bytes, then WriteSpool.
void WriteSpoolFormat(DriverPdev* pdev, const char* format, ...);
// FormatString with one unsigned 16-bit value into a 32-byte buffer, then WriteSpool.
void WriteFormattedNumber(DriverPdev* pdev, const char* format, WORD value);

// Bytes the primary buffer takes before a write must hand it to the spooler.
ULONG SpoolRoom(const DriverPdev* pdev);
// Writes the primary buffer; its count becomes 0. Returns the bytes handed over, 0 when a
// printer write took nothing (and then output ends for the document).
WORD FlushSpool(DriverPdev* pdev);
// FlushSpool, then the deferred buffer; text printed from the deferred buffer leaves the
// printer's colour and symbol-set state unknown.
void FlushDeferredSpool(DriverPdev* pdev);

// The journal path's writer: appends to the primary buffer, counting journalOffset.
void WriteJournal(DriverPdev* pdev, const void* bytes, ULONG count);
// Writes the primary buffer in pieces of at most 65535 bytes; leaves docState alone. A
// write that takes less than it was given sets journalWriteFailed and drops the rest.
void FlushJournal(DriverPdev* pdev);

// ESC c1 c2 <signed decimal> terminator, NUL-terminated; returns the length without the
// NUL. ('&', 'l', 'A', 26) gives ESC & l 2 6 A.
int BuildEscape(char* buffer, char c1, char c2, char terminator, SHORT value);
int BuildEscapeUnsigned(char* buffer, char c1, char c2, char terminator, ULONG value);
// BuildEscape, then WriteSpool.
void WriteEscape(DriverPdev* pdev, char c1, char c2, char terminator, SHORT value);
// "\e(s" and the font's height (bit 0 of pitchAndFamily set: 'V', hundredths of a point)
// or pitch (clear: 'H', hundredths of characters per inch), scaled into an n-up frame.
int BuildFontSizeEscape(DriverPdev* pdev, char* buffer, BYTE pitchAndFamily, LONG height, LONG resolution,
                        LONG averageWidth, LONG emUnits);

// The PCL cursor moves, written only when the position differs from the cached one. On
// an n-up or scaled page the position is scaled into the current frame.
void SetCursorX(DriverPdev* pdev, SHORT x);
void SetCursorY(DriverPdev* pdev, SHORT y);
void SetCursorXUnscaled(DriverPdev* pdev, SHORT x);
void SetCursorYUnscaled(DriverPdev* pdev, SHORT y);
// True when the page is drawn 1:1: one page per sheet and the frame the printable size.
bool IsUnscaledPage(const DriverPdev* pdev);
