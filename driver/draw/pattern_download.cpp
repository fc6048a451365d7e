// The pattern downloads of PCL5 and PCL XL.
#include "driver/draw/pattern_download.h"

#include <cstring>

#include "driver/alloc.h"
#include "driver/output/spool.h"
#include "driver/pclxl/pclxl_encoder.h"

namespace {

// The 16 x 16 hatch patterns by pattern number (1 to 6), rows top to bottom, most
// significant bit leftmost.
constexpr WORD kHatchPatterns[kHatchStyles][16] = {
    {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
     0xFFFF, 0x0000},
    {0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008,
     0x0008, 0x0008},
    {0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000, 0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020,
     0x0040, 0x0080},
    {0x0080, 0x0040, 0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001, 0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400,
     0x0200, 0x0100},
    {0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0xFFFF, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008, 0x0008,
     0x0008, 0x0008},
    {0x0180, 0x0240, 0x0420, 0x0810, 0x1008, 0x2004, 0x4002, 0x8001, 0x8001, 0x4002, 0x2004, 0x1008, 0x0810, 0x0420,
     0x0240, 0x0180},
};

// Pattern header formats and pixel encodings.
constexpr BYTE kFormatColor = 1;
constexpr BYTE kFormatResolution = 20;
constexpr BYTE kEncodingIndex1 = 1;
constexpr BYTE kEncodingIndex8 = 8;
constexpr ULONG kHeaderSize = 8;
constexpr ULONG kResolutionHeaderSize = 12;
constexpr ULONG k8BitPiece = 128;

constexpr SHORT kXlPatternId = 257;
// StartLine, BlockHeight, CompressMode, ReadRastPattern and the embedded-data prefix.
constexpr ULONG kXlBlockHeaderSize = 5 + 5 + 4 + 1 + 5;

// "\e*c%dW" and the header: format, continuation 0, pixel encoding, reserved 0, height
// and width (big-endian); then the x and y resolution for format 20.
void WriteDownloadHeader(DriverPdev* p, uint64_t dataBytes, BYTE format, BYTE encoding, ULONG height, ULONG width) {
  bool resolution = format == kFormatResolution;
  uint64_t total = dataBytes + (resolution ? kResolutionHeaderSize : kHeaderSize);
  WriteSpoolFormat(p, "\x1B*c%uW", ULONG(total));
  BYTE header[kResolutionHeaderSize] = {format,           0,          encoding, 0, BYTE(height >> 8), BYTE(height),
                                        BYTE(width >> 8), BYTE(width)};
  WORD dpi = p->resolution;
  header[8] = header[10] = BYTE(dpi >> 8);
  header[9] = header[11] = BYTE(dpi);
  WriteSpool(p, header, resolution ? kResolutionHeaderSize : kHeaderSize);
}

ULONG ScaleFactor(const DriverPdev* p, bool colour) {
  ULONG factor = p->resolution / (colour ? 300u : 150u);
  return factor ? factor : 1;
}

ULONG ScaledRowBytes(const DriverPdev* p, const RealizedBrush* b, bool colour) {
  return (ULONG(b->width) * ScaleFactor(p, colour) + 7) / 8;
}

// Row y (0 the top) of the source of an 8 x 8 pattern: the cell's (always top-down) or
// the pattern's bits.
const BYTE* Source8x8Row(const RealizedBrush* b, bool colour, LONG y) {
  return colour ? PatternRow(b, y) : b->cell + 4 * y;
}

bool PixelBit(const BYTE* row, LONG x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// Bits per pixel of a pattern in the PCL XL raster: its own, 24 for its colours in RGB, 8
// for their gray levels.
ULONG XlOutputBits(const DriverPdev* p, const RealizedBrush* b, bool rgb) {
  switch (b->format) {
    case kPattern1Bit: return 1;
    case kPattern4Bit: return 4;
    case kPattern8Bit: return 8;
    case kPatternRgb: return rgb ? 24 : 8;
    default: return 0;
  }
}

// Whether a pattern of format 5 goes as RGB (colour jobs of models with RGB patterns).
bool XlRgbPattern(const DriverPdev* p) { return p->colorJob && (p->modelW26[4] & 0x0200); }

// One output row of the PCL XL raster from pattern row y.
void BuildXlRow(const DriverPdev* p, const RealizedBrush* b, bool rgb, LONG y, BYTE* out, ULONG length) {
  memset(out, 0, length);
  const BYTE* in = PatternRow(b, y);
  if (b->format != kPatternRgb) {
    ULONG bytes = ULONG((uint64_t(ULONG(b->width)) * XlOutputBits(p, b, rgb) + 7) / 8);
    memcpy(out, in, bytes < length ? bytes : length);
    return;
  }
  const BYTE* brightness = BrightnessTable(p->brightness);
  for (LONG x = 0; x < b->width; ++x) {
    const BYTE* px = in + 4 * size_t(x);
    if (rgb) {
      memcpy(out + 3 * size_t(x), px, 3);
    } else {
      out[x] = brightness[(5u * px[0] + 9u * px[1] + 2u * px[2]) / 16u];
    }
  }
}

WORD Clamp16(uint64_t v) { return v > 0xFFFF ? WORD(0xFFFF) : WORD(v); }

}  // namespace

int HatchNumber(LONG code) {
  LONG style = code - kCodeHatch;
  return style >= 0 && style < kHatchStyles ? kHatchNumbers[style] : 1;
}

BYTE* PrepareScaledPattern8x8(DriverPdev* p, const RealizedBrush* b, bool colour) {
  BYTE* row = static_cast<BYTE*>(DriverAlloc(ScaledRowBytes(p, b, colour)));
  if (!row) EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return row;
}

void SendScaledPattern8x8(DriverPdev* p, const RealizedBrush* b, bool colour, BYTE* row) {
  ULONG factor = ScaleFactor(p, colour);
  ULONG width = ULONG(b->width) * factor, height = ULONG(b->height) * factor;
  ULONG rowBytes = ScaledRowBytes(p, b, colour);
  WriteDownloadHeader(p, uint64_t(rowBytes) * height, kFormatColor, kEncodingIndex1, height, width);
  for (LONG y = 0; y < b->height; ++y) {
    const BYTE* source = Source8x8Row(b, colour, y);
    memset(row, 0, rowBytes);
    for (ULONG x = 0; x < width; ++x) {
      bool bit = PixelBit(source, LONG(x / factor));
      // Monochrome: the cell's clear bits are black; colour: index 1.
      if (colour ? bit : !bit) row[x / 8] = BYTE(row[x / 8] | (0x80 >> (x % 8)));
    }
    for (ULONG k = 0; k < factor; ++k) WriteSpool(p, row, rowBytes);
  }
  DriverFree(row);
}

void SendCellPattern(DriverPdev* p, const RealizedBrush* b) {
  WriteDownloadHeader(p, kCellBytes, kFormatResolution, kEncodingIndex1, kCellSize, kCellSize);
  BYTE inverted[kCellBytes];
  for (ULONG i = 0; i < kCellBytes; ++i) inverted[i] = BYTE(~b->cell[i]);
  WriteSpool(p, inverted, kCellBytes);
}

void SendHatchPattern(DriverPdev* p, int number) {
  if (number < 1 || number > kHatchStyles) number = 1;
  WriteDownloadHeader(p, 32, kFormatColor, kEncodingIndex1, 16, 16);
  BYTE rows[32];
  for (int y = 0; y < 16; ++y) {
    rows[2 * y] = BYTE(kHatchPatterns[number - 1][y] >> 8);
    rows[2 * y + 1] = BYTE(kHatchPatterns[number - 1][y]);
  }
  WriteSpool(p, rows, sizeof rows);
}

void SendColorPattern1Bit(DriverPdev* p, const RealizedBrush* b) {
  ULONG rowBytes = (ULONG(b->width) + 7) / 8;
  WriteDownloadHeader(p, uint64_t(rowBytes) * ULONG(b->height), kFormatColor, kEncodingIndex1, ULONG(b->height),
                      ULONG(b->width));
  for (LONG y = 0; y < b->height; ++y) WriteSpool(p, PatternRow(b, y), rowBytes);
}

void SendColorPattern8Bit(DriverPdev* p, const RealizedBrush* b) {
  ULONG w = ULONG(b->width), h = ULONG(b->height);
  WriteDownloadHeader(p, uint64_t(w) * h, kFormatColor, kEncodingIndex8, h, w);
  BYTE piece[k8BitPiece];
  ULONG used = 0;
  for (ULONG y = 0; y < h; ++y) {
    const BYTE* row = PatternRow(b, LONG(y));
    for (ULONG x = 0; x < w; ++x) {
      BYTE index = 0;
      switch (b->format) {
        case kPattern4Bit: index = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4; break;
        case kPattern8Bit: index = row[x]; break;
        default: index = BYTE(y * w + x); break;
      }
      piece[used++] = index;
      if (used == k8BitPiece) {
        WriteSpool(p, piece, used);
        used = 0;
      }
    }
  }
  WriteSpool(p, piece, used);
}

bool HasXlPattern(const RealizedBrush* b) {
  return b && b->bits && b->width > 0 && b->height > 0 && PatternRowBytes(b) != 0;
}

BOOL XlDefinePatternBrush(DriverPdev* p, const RealizedBrush* b, ROP4 rop4) {
  bool rgb = XlRgbPattern(p);
  ULONG width = ULONG(b->width), height = ULONG(b->height);
  ULONG length = ULONG((uint64_t(width) * XlOutputBits(p, b, rgb) + 31) / 32 * 4);
  BYTE* row = static_cast<BYTE*>(DriverAlloc(length));
  if (!row) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }

  // The colour set-up: a palette of the brush's colours, or its colours direct.
  switch (b->format) {
    case kPattern1Bit:
    case kPattern4Bit:
    case kPattern8Bit: {
      ULONG n = b->format == kPattern1Bit ? 2 : b->format == kPattern4Bit ? 16 : 256;
      DWORD entries[256];
      for (ULONG i = 0; i < n; ++i) entries[i] = BrushEntry(b, i);
      if (b->format == kPattern1Bit && (rop4 >> 8 & 0xFF) == 0xAA) entries[0] = 0xFFFFFF;
      XlSetPaletteEntries(p, entries, n, n);
      XlAttrUByte(p, xl::kColorMapping, 1);
      XlAttrUByte(p, xl::kColorDepth, b->format == kPattern1Bit ? 0 : b->format == kPattern4Bit ? 1 : 2);
      break;
    }
    case kPatternRgb: {
      BYTE space = rgb ? xl::kRgb : xl::kGray;
      if (p->xlColorSpace != space || p->xlPaletteCount) {
        XlAttrUByte(p, xl::kColorSpace, space);
        XlOperator(p, xl::kSetColorSpace);
        p->xlColorSpace = space;
        p->xlPaletteCount = 0;
      }
      XlAttrUByte(p, xl::kColorMapping, 0);
      XlAttrUByte(p, xl::kColorDepth, 2);
      break;
    }
    default: break;
  }

  XlAttrUInt16(p, xl::kSourceWidth, Clamp16(width));
  XlAttrUInt16(p, xl::kSourceHeight, Clamp16(height));
  WORD resolution = p->resolution;
  uint64_t dw = width, dh = height;
  if (b->kind == kBrushHatch && (resolution == 300 || resolution == 600 || resolution == 1200)) {
    dw = dh = resolution == 300 ? 16 : (resolution == 600 || width <= 64 || height <= 64) ? 32 : 64;
  } else if (b->kind == kBrushHatch || b->scaleFlag) {
    // Drawn at 150 dpi; every hatch at another resolution too, so that the pattern always
    // has a destination size.
    dw = uint64_t(width) * resolution / 150;
    dh = uint64_t(height) * resolution / 150;
  }
  XlAttrUInt16XY(p, xl::kDestinationSize, Clamp16(dw ? dw : 1), Clamp16(dh ? dh : 1));
  XlAttrSInt16(p, xl::kPatternDefineId, kXlPatternId);
  XlAttrUByte(p, xl::kPatternPersistence, 1);
  XlOperator(p, xl::kBeginRastPattern);

  // The rows in blocks that each fit the output buffer: a block takes rows while at
  // least two rows' worth of room is left, and always one, so that a row larger than the
  // buffer still goes whole (the output stream hands it on in pieces).
  if (SpoolRoom(p) < 2 * uint64_t(length) + 100) FlushSpool(p);
  ULONG done = 0;
  while (done < height) {
    if (done) FlushSpool(p);
    ULONG room = SpoolRoom(p) > kXlBlockHeaderSize ? SpoolRoom(p) - kXlBlockHeaderSize : 0;
    ULONG fit = room / length;
    ULONG rows = fit > 2 ? fit - 1 : 1;
    if (rows > height - done) rows = height - done;
    XlAttrUInt16(p, xl::kStartLine, Clamp16(done));
    XlAttrUInt16(p, xl::kBlockHeight, Clamp16(rows));
    XlAttrUByte(p, xl::kCompressMode, 0);
    XlOperator(p, xl::kReadRastPattern);
    XlEmbeddedData(p, DWORD(uint64_t(rows) * length));
    for (ULONG k = 0; k < rows; ++k) {
      BuildXlRow(p, b, rgb, LONG(done + k), row, length);
      WriteSpool(p, row, length);
    }
    done += rows;
  }
  DriverFree(row);
  XlOperator(p, xl::kEndRastPattern);
  return TRUE;
}
