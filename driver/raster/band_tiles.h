// Halftoned tile output of language 5: each 24-bit band is halftoned to 2 bits a pixel
// (SendBandTiles) or 4 bits (SendBandTilesEnhanced) through the tile grid of the page's
// print direction, and every tile that prints goes out as PCL raster of 128 rows by 512
// pixels, deflate-compressed (method 1009) when that makes it smaller, else raw (method 0).
#pragma once

#include "driver/pdev.h"

// The two buffers of one band, from the driver's pool.
struct TileBuffers {
  BYTE* tile = nullptr;
  BYTE* compressed = nullptr;
  ULONG tileBytes = 0;
  ULONG compressedSize = 0;
  int bits = 2;
};
// Allocates the buffers of the 2-bit or 4-bit form; false (nothing allocated) when the
// pool refuses either.
bool AllocateTileBuffers(bool enhanced, TileBuffers* buffers);
void FreeTileBuffers(TileBuffers* buffers);

// Send the band of bandSurfObj whose first row is page row `bandY`, with buffers of their
// depth, and free the buffers.
void SendBandTiles(DriverPdev* pdev, LONG bandY, TileBuffers* buffers);
void SendBandTilesEnhanced(DriverPdev* pdev, LONG bandY, TileBuffers* buffers);
