// The wire forms of a TrueType soft font: the global TrueType segment ("GT"), the 72-byte
// PCL font header (format 15, or 16 for double-byte fonts) with its segments and
// checksum, the 8-byte PCL XL font header, and the character records of both languages.
// Builders fill big-endian bytes; senders write them through the output stream.
#pragma once

#include "driver/fonts/truetype_tables.h"
#include "driver/pdev.h"

inline constexpr ULONG kPclTrueTypeHeaderSize = 72;
inline constexpr ULONG kXlTrueTypeHeaderSize = 8;
inline constexpr ULONG kCharacterComplementSize = 8;
inline constexpr int kGtMaxEntries = 8;
// Glyph bytes the first and each further piece of a PCL5 character carry.
inline constexpr ULONG kFirstCharPiece = 32757;
inline constexpr ULONG kNextCharPiece = 32763;

// The GT segment of a download: its directory (entries for the tables the font has, and
// gdir), the index entries behind it, and its size (directory and padded tables).
struct GtSegment {
  WORD count = 0;
  int table[kGtMaxEntries] = {};  // index entry, -1 for gdir
  BYTE directory[12 + 16 * kGtMaxEntries] = {};
  ULONG directoryLength = 0;
  uint64_t size = 0;
};
// `xlDbcs`: the PCL XL double-byte set (cvt, fpgm, gdir, head, maxp, prep).
void BuildGtSegment(const TrueTypeView& tt, bool xlDbcs, GtSegment* gt);
// The segment's size alone (no checksums): directory and padded tables.
uint64_t GtSegmentSize(const TrueTypeView& tt, bool xlDbcs);

// Stroke weight and serif style from OS/2 when the font has no PCLT.
void StrokeAndSerifFromOs2(const BYTE* os2, BYTE* strokeWeight, BYTE* serifStyle);

// Fills the 72-byte header, the character-complement bytes and the GT segment; answers
// the byte count that follows "\e)s#W" (header, segments, trailer). `fontId` is written
// as the typeface of a format-16 header.
uint64_t FillPclTrueTypeHeader(BYTE* header, BYTE* cc, GtSegment* gt, const TrueTypeView& tt, FONTOBJ* font,
                                bool format16, WORD fontId);
// Fills the 8-byte PCL XL header and the GT segment; answers the font header's size.
uint64_t BuildXlTrueTypeHeader(BYTE* header, GtSegment* gt, const TrueTypeView& tt, bool dbcs);

// "\e*c#D", "\e)s#W" and the download of a format-15 or format-16 header.
void WriteTrueTypeHeader15(DriverPdev* pdev, const BYTE* header, const BYTE* cc, const TrueTypeView& tt,
                          const GtSegment& gt, WORD fontId, ULONG size);
void WriteTrueTypeHeader16(DriverPdev* pdev, const BYTE* header, const BYTE* cc, const TrueTypeView& tt,
                          const GtSegment& gt, WORD fontId, ULONG size);
// FontName, FontFormat, BeginFontHeader, the header blocks, EndFontHeader.
void SendXlTrueTypeHeader(DriverPdev* pdev, const BYTE* header, const TrueTypeView& tt, const GtSegment& gt,
                          WORD fontId, ULONG size);
void SendXlDbcsTrueTypeHeader(DriverPdev* pdev, const BYTE* header, const TrueTypeView& tt, const GtSegment& gt,
                              WORD fontId);

// A PCL5 TrueType character: "\e*c#E" with the code, then the pieces, each announced by
// "\e(s#W". `glyph` is the glyph index of the data.
void SendTrueTypeChar(DriverPdev* pdev, WORD code, HGLYPH glyph, const BYTE* data, ULONG length);
// The PCL XL character data of a glyph: ReadChar with class 0 {1, 0, n + 4, glyph} or,
// for double-byte fonts, class 1 with the glyph's metrics. CharDataSize is written first.
void SendXlCharData(DriverPdev* pdev, HGLYPH glyph, const BYTE* data, ULONG length, bool class1, SHORT leftSideBearing,
                    WORD advance);
