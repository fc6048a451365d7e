// Reads back the TrueType soft fonts a job downloads (other soft fonts are passed over), in PCL5 (format 15 and 16 headers
// with their segments and checksum, characters in pieces) and PCL XL (font headers in
// ReadFontHeader blocks, characters in ReadChar), so that tests compare each rebuilt
// font with the font file it came from. What does not hold together goes to `errors`.
#pragma once

#include "support/job_decoder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zbtest {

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
