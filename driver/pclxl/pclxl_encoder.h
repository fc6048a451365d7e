// The PCL XL vocabulary of the driver: writers of operator bytes, typed attributes,
// arrays, boxes and the embedded-data prefix in the little-endian binding, the
// colour-space-with-palette operation with its one-entry cache, and the brightness
// tables of gray levels. Every PCL XL byte the driver writes goes through these (except
// the few fixed sequences of the job header); they write through WriteSpool and so
// write nothing while no document is open.
#pragma once

#include <array>

#include "driver/pdev.h"

// Attribute identifiers, operators and enumerations of the PCL XL class definitions that
// the driver writes.
namespace xl {

enum Attribute : BYTE {
  kPaletteDepth = 0x02,
  kColorSpace = 0x03,
  kNullBrush = 0x04,
  kNullPen = 0x05,
  kPaletteData = 0x06,
  kPatternSelectId = 0x08,
  kGrayLevel = 0x09,
  kRgbColor = 0x0B,
  kMediaSize = 0x25,
  kMediaSource = 0x26,
  kMediaType = 0x27,
  kOrientation = 0x28,
  kPageOrigin = 0x2A,
  kPageScale = 0x2B,
  kRop3 = 0x2C,
  kTxMode = 0x2D,
  kCustomMediaSize = 0x2F,
  kCustomMediaSizeUnits = 0x30,
  kPageCopies = 0x31,
  kSimplexPageMode = 0x34,
  kDuplexPageMode = 0x35,
  kBoundingBox = 0x42,
  kFillMode = 0x46,
  kLineCapStyle = 0x47,
  kLineJoinStyle = 0x48,
  kMiterLength = 0x49,
  kLineDashStyle = 0x4A,
  kPenWidth = 0x4B,
  kPoint = 0x4C,
  kNumberOfPoints = 0x4D,
  kSolidLine = 0x4E,
  kPointType = 0x50,
  kClipRegion = 0x53,
  kClipMode = 0x54,
  kColorDepth = 0x62,
  kBlockHeight = 0x63,
  kColorMapping = 0x64,
  kCompressMode = 0x65,
  kDestinationSize = 0x67,
  kPatternPersistence = 0x68,
  kPatternDefineId = 0x69,
  kSourceHeight = 0x6B,
  kSourceWidth = 0x6C,
  kStartLine = 0x6D,
  kCharAngle = 0xA1,
  kCharCode = 0xA2,
  kCharDataSize = 0xA3,
  kCharShear = 0xA5,
  kFontHeaderLength = 0xA7,
  kFontName = 0xA8,
  kFontFormat = 0xA9,
  kCharBoldValue = 0xB1,
  kCommentData = 0x81,
  kDataOrg = 0x82,
  kMeasure = 0x86,
  kSourceType = 0x88,
  kUnitsPerMeasure = 0x89,
  kStreamName = 0x8B,
  kErrorReport = 0x8F,
};

enum Operator : BYTE {
  kBeginSession = 0x41,
  kEndSession = 0x42,
  kBeginPage = 0x43,
  kEndPage = 0x44,
  kComment = 0x47,
  kOpenDataSource = 0x48,
  kCloseDataSource = 0x49,
  kBeginFontHeader = 0x4F,
  kReadFontHeader = 0x50,
  kEndFontHeader = 0x51,
  kBeginChar = 0x52,
  kReadChar = 0x53,
  kEndChar = 0x54,
  kRemoveFont = 0x55,
  kExecStream = 0x5E,
  kPopGS = 0x60,
  kPushGS = 0x61,
  kSetClipReplace = 0x62,
  kSetBrushSource = 0x63,
  kSetCharAngle = 0x64,
  kSetCharShear = 0x66,
  kSetClipToPage = 0x69,
  kSetColorSpace = 0x6A,
  kSetCursor = 0x6B,
  kSetFillMode = 0x6E,
  kSetLineDash = 0x70,
  kSetLineCap = 0x71,
  kSetLineJoin = 0x72,
  kSetMiterLimit = 0x73,
  kSetPageDefaultCTM = 0x74,
  kSetPageOrigin = 0x75,
  kSetPageScale = 0x77,
  kSetPatternTxMode = 0x78,
  kSetPenSource = 0x79,
  kSetPenWidth = 0x7A,
  kSetRop = 0x7B,
  kSetSourceTxMode = 0x7C,
  kSetCharBoldValue = 0x7D,
  kSetClipMode = 0x7F,
  kCloseSubPath = 0x84,
  kNewPath = 0x85,
  kPaintPath = 0x86,
  kBezierPath = 0x93,
  kLinePath = 0x9B,
  kRectangle = 0xA0,
  kRectanglePath = 0xA1,
  kBeginImage = 0xB0,
  kReadImage = 0xB1,
  kEndImage = 0xB2,
  kBeginRastPattern = 0xB3,
  kReadRastPattern = 0xB4,
  kEndRastPattern = 0xB5,
};

// Data type tags of the binding.
enum Tag : BYTE {
  kUByte = 0xC0,
  kUInt16 = 0xC1,
  kSInt16 = 0xC3,
  kReal32 = 0xC5,
  kUByteArray = 0xC8,
  kUInt16Array = 0xC9,
  kSInt16Array = 0xCB,
  kUInt16XY = 0xD1,
  kSInt16XY = 0xD3,
  kReal32XY = 0xD5,
  kUInt16Box = 0xE1,
  kSInt16Box = 0xE3,
  kAttrUByte = 0xF8,
  kEmbeddedData = 0xFA,
};

// Colour spaces and palette depth.
inline constexpr BYTE kGray = 1;
inline constexpr BYTE kRgb = 2;
inline constexpr BYTE k8Bit = 2;

}  // namespace xl

inline constexpr int kBrightnessTableCount = 9;
// Gray level sent for a gray level 0-255, by the record's brightness (table 2 the
// identity, lower darker, higher lighter).
using BrightnessTableSet = std::array<std::array<BYTE, 256>, kBrightnessTableCount>;
extern const BrightnessTableSet BrightnessTables;
// The table of a brightness value; values above 8 use table 4.
const BYTE* BrightnessTable(BYTE brightness);

void XlOperator(DriverPdev* pdev, BYTE op);
void XlAttrUByte(DriverPdev* pdev, BYTE attr, BYTE v);
void XlAttrUInt16(DriverPdev* pdev, BYTE attr, WORD v);
void XlAttrSInt16(DriverPdev* pdev, BYTE attr, SHORT v);
void XlAttrReal32(DriverPdev* pdev, BYTE attr, FLOAT v);
void XlAttrUInt16XY(DriverPdev* pdev, BYTE attr, WORD x, WORD y);
void XlAttrSInt16XY(DriverPdev* pdev, BYTE attr, SHORT x, SHORT y);
void XlAttrReal32XY(DriverPdev* pdev, BYTE attr, FLOAT x, FLOAT y);
void XlAttrUInt16Box(DriverPdev* pdev, BYTE attr, WORD x1, WORD y1, WORD x2, WORD y2);
void XlAttrSInt16Box(DriverPdev* pdev, BYTE attr, SHORT x1, SHORT y1, SHORT x2, SHORT y2);
// Arrays of n elements; the count is written as a ubyte below 256, else as a uint16.
void XlAttrUByteArray(DriverPdev* pdev, BYTE attr, const BYTE* bytes, WORD n);
// uint16 elements from the low 16 bits of n 32-bit values.
void XlAttrUInt16Array(DriverPdev* pdev, BYTE attr, const DWORD* values, WORD n);
void XlAttrUInt16ArrayFromWords(DriverPdev* pdev, BYTE attr, const WORD* words, WORD n);
void XlAttrSInt16Array(DriverPdev* pdev, BYTE attr, const SHORT* words, WORD n);
// Palettes from n 32-bit colours (byte 0 red, 1 green, 2 blue): three bytes per entry, or
// one gray byte per entry through the record's brightness table. At most 256 entries.
void XlAttrRgbPalette(DriverPdev* pdev, BYTE attr, const DWORD* entries, WORD n);
void XlAttrGrayPalette(DriverPdev* pdev, BYTE attr, const DWORD* entries, WORD n);
// The prefix of `length` bytes of embedded data.
void XlEmbeddedData(DriverPdev* pdev, DWORD length);
// A point inside embedded data: x and y as 16-bit values, no tag.
void XlRawPoint(DriverPdev* pdev, SHORT x, SHORT y);

// Makes the printer's colour space an indexed space of n entries (2, 16 or 256) of the
// colour translation, unless the page's last SetColorSpace already set that palette.
void XlSetPalette(DriverPdev* pdev, XLATEOBJ* xlate, ULONG n);
// The same from `have` colours of a table; entries past them are black.
void XlSetPaletteEntries(DriverPdev* pdev, const DWORD* entries, ULONG have, ULONG n);
bool XlPaletteMatchesCache(const DriverPdev* pdev, BYTE colorSpace, ULONG n, const DWORD* entries);
void XlCachePalette(DriverPdev* pdev, BYTE colorSpace, ULONG n, const DWORD* entries);
