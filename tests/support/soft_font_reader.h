// A reader of the soft fonts a job downloads: it follows the PCL5 font and character
// commands ("\e*c#D", "\e)s#W", "\e*c#E", "\e(s#W", "\e*c#F") and the PCL XL font and
// character operators of a decoded job and rebuilds each font: its header and, per code,
// the glyph's descriptor fields and bits. Every download of a header starts a new font
// (a font sent again in a later document is a second entry under the same id).
// Inconsistent data (a size that does not match, a character for no font) goes to
// `errors`.
#pragma once

#include "support/job_decoder.h"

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

}  // namespace zbtest
