// The block writer of PCL adaptive compression: a raster block opens at the start of the
// output buffer with the placeholder "\e*b00000W", takes row commands (a command byte, a
// 16-bit big-endian count, the data) encoded straight into the buffer behind their
// header, and has its byte count patched into the placeholder when it closes. A block
// stays within 32,767 bytes unless one row alone needs more, and never passes the buffer.
#pragma once

#include "driver/pdev.h"

// Row command bytes.
inline constexpr BYTE kRowPackBits = 2;
inline constexpr BYTE kRowDelta = 3;
inline constexpr BYTE kRowRepeat = 5;
inline constexpr BYTE kRowPackBits16 = 254;

// The open block; it lives on the sender's stack.
struct RasterBlock {
  ULONG blockStart = 0;       // buffer offset of the placeholder's first digit
  ULONG commandPosition = 0;  // header of the row command being written
  ULONG runPosition = 0;      // header of the open duplicate-row run
  ULONG runCount = 0;         // rows of that run, 0 when none is open
};

// kRowPackBits16 for models with the printer's 16-bit method (model word w30 bit 0x0002)
// and rows of an even length of at least 4 bytes; kRowPackBits otherwise.
BYTE ChooseRowCompression(const DriverPdev* pdev, ULONG rowBytes);
// The compression method the row command byte goes with: 1008 or 5.
inline int CompressionMethodOf(BYTE rowCompression) { return rowCompression == kRowPackBits16 ? 1008 : 5; }

// The room reserved for one encoded row of `rowBytes` bytes, at most what a fresh block
// can hold.
ULONG RowReserve(ULONG rowBytes);
// True when a row of `rowBytes` bytes, PackBits-encoded at its worst, fits a fresh block
// and a row command's 16-bit count.
bool RowFitsABlock(ULONG rowBytes);

// Hands a non-empty buffer to the spooler, then writes the placeholder at its start.
void OpenCompressedBlock(DriverPdev* pdev, RasterBlock* block, bool resetRun);
// Closes the open run and patches the block's byte count into the placeholder.
void CloseCompressedBlock(DriverPdev* pdev, RasterBlock* block);
// Makes room for a row command with `reserve` data bytes, closing the block and opening
// another when the row would not fit (then false). `data` is where the row's data goes.
bool EnsureRowSpace(DriverPdev* pdev, RasterBlock* block, ULONG reserve, BYTE** data);
// Writes the header of a row command whose `count` data bytes are already in place.
void WriteRowCommand(DriverPdev* pdev, RasterBlock* block, BYTE command, ULONG count);
// Counts a row that repeats the previous one, opening a run when none is open.
void AddRunRow(DriverPdev* pdev, RasterBlock* block);
