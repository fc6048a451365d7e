// A reader of the soft fonts a job downloads: it follows the PCL5 font and character
// commands ("\e*c#D", "\e)s#W", "\e*c#E", "\e(s#W", "\e*c#F") and the PCL XL font and
// character operators of a decoded job and rebuilds each font: its header and, per code,
// the glyph's descriptor fields and bits. Every download of a header starts a new font
// (a font sent again in a later document is a second entry under the same id).
// Inconsistent data (a size that does not match, a character for no font) goes to
// `errors`.
#pragma once

#include "support/job_decoder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zbtest {

struct SoftGlyph {
  long left = 0, top = 0, width = 0, height = 0;
  long delta = 0;          // PCL5: the advance in quarter dots
  std::vector<BYTE> bits;  // rows from the top, byte-padded, most significant bit left
  int pieces = 0;          // PCL5 "\e(s#W" blocks it came in

  bool Pixel(long x, long y) const {
    return (bits[size_t(y) * size_t((width + 7) / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
  }
};

struct SoftFont {
  bool xl = false;
  long id = 0;
  int format = 0;  // PCL5 header format (20 bitmap); PCL XL: 254 bitmap scaling technology
  std::vector<BYTE> header;
  std::map<long, SoftGlyph> glyphs;  // by character code
  bool removed = false;
  size_t offset = 0;  // where the header lies in the job

  bool Bitmap() const { return xl ? format == 254 : format == 20; }
  long U16(size_t at) const { return at + 1 < header.size() ? long(header[at]) << 8 | header[at + 1] : -1; }
};

struct SoftFontSet {
  std::vector<SoftFont> fonts;
  std::vector<std::string> errors;

  // The last download of a font id, or null.
  const SoftFont* Find(long id) const;
  // "bitmap 16385: 12 glyphs", one line per download.
  std::vector<std::string> Summary() const;
};

SoftFontSet ReadSoftFonts(const DecodedJob& job);


// The TrueType half: TrueType soft fonts (PCL5 formats 15 and 16 with their segments and
// checksum, characters in pieces; PCL XL font headers in ReadFontHeader blocks, characters
// in ReadChar) rebuilt with their GT tables, to compare with the font file they came from;
// other soft fonts are passed over.

struct SoftFontChar {
  uint32_t code = 0;
  uint16_t glyph = 0;
  int charClass = 0;        // 15 (PCL5), 0 or 1 (PCL XL)
  int16_t leftSideBearing = 0;
  uint16_t advance = 0;     // class 1
  std::string data;         // the glyph bytes
  bool checksumOk = true;   // PCL5
  std::vector<SoftFontChar> parts;  // PCL XL double-byte: the ReadChars inside the character
};

struct TrueTypeSoftFont {
  std::string id;           // PCL5: the "\e*c#D" number; PCL XL: the FontName text
  bool xl = false;
  int format = 0;           // PCL5 header format (15, 16)
  std::string header;       // 72 bytes (PCL5) or 8 (PCL XL)
  uint64_t declaredSize = 0, actualSize = 0;  // "\e)s#W" against the bytes, PCL5
  std::vector<std::pair<std::string, std::string>> segments;  // signature, data, in order
  std::map<std::string, std::string> tables;  // of the GT segment; gdir empty
  std::vector<std::string> tableOrder;
  bool checksumOk = false;  // the header's checksum byte, and every GT entry's checksum
  std::vector<SoftFontChar> chars;
  // The last character downloaded under a code (PCL5 0xFFFF and PCL XL parts repeat).
  const SoftFontChar* Char(uint32_t code) const;
  const SoftFontChar* Glyph(uint16_t glyph) const;
};

struct SoftFontReading {
  std::vector<TrueTypeSoftFont> fonts;
  std::vector<std::string> removed;  // PCL XL RemoveFont names, PCL5 deleted ids
  std::vector<std::string> errors;
  const TrueTypeSoftFont* Find(const std::string& id) const;
};

SoftFontReading ReadTrueTypeSoftFonts(const DecodedJob& job);

}  // namespace zbtest
