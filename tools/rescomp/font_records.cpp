// Compiles font blocks into aligned font metrics records.
//
// Keys of a font block (lengths in 1/1000 em unless said otherwise):
//   like = <id>                 start from the keys of an earlier font
//   select = "..."              PCL selection template (DriverInfo item 1)
//   device = "..."              device name (default "Zembrik PCL")
//   printer-name = "..."        the printer's name of the font (DriverInfo item 3)
//   symbol-set = <n>            symbol-set value of a font bound to one set (default 0)
//   glyphs = <coverage>         the codes covered, with a glyph map over them; or
//   codes = <first> <last>      consecutive codes without a glyph map
//   widths = <set> [factor]     advance widths from a width set; or
//   fixed = <width>             fixed pitch
//   kerning = <set> [factor]    kerning pairs (only pairs of covered codes are kept)
//   outline = <units> <min> <max>  scalable: master units, smallest and largest size
//   bitmap = <dpi> <em>         not scalable: the resolution and the em in dots
//   resolution = <dpi>          nominal resolution of an outline font (default 300)
//   points = <n>                nominal size in points (default 12)
//   type, weight, italic, charset, family (pitch bit added), ascent, descent,
//   line-gap, extent <max ascent> <max descent>, cap-height, x-height, slant (tenths of
//   a degree), underline <offset> <width>, strikeout <offset> <width>,
//   panose <10 numbers>, signature <6 numbers: 4 Unicode ranges, 2 code pages>,
//   memory <bytes>, text "..." (descriptive text)
#include "font_records.h"

#include <common/fonts/font_metrics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "text.h"

namespace rescomp {
namespace {

// Gathers glyph, width, kerning and font blocks and builds a binary metrics record from a font
// block. Opens notes the kind and name, Line stores the raw lines, and Close interprets them. The
// first three kinds just fill named tables for later use, so a set must be closed before a font
// that names it. For a font, Close resolves the keys and BuildFont lays out the record in one
// growing byte vector, whose parts are tied together by byte offsets patched in as they become
// known. BuildDbcsMetricsFile then joins finished records behind an offset table.
std::vector<int64_t> Numbers(const std::string& value) {
  std::vector<int64_t> out;
  for (const std::string& w : Words(value)) out.push_back(Number(w));
  return out;
}

// A code of a kerning pair: one character, or a number.
uint32_t CharCode(const std::string& token) {
  // A lone digit counts as a character, so 1 means code 49. The cast keeps bytes from 0x80 up from
  // turning negative.
  if (token.size() == 1) return uint8_t(token[0]);
  return uint32_t(Number(token));
}

// Copies the object's bytes as they lie in memory, padding included, so T must be a plain
// structure with the layout the record needs.
template <class T>
void Append(std::vector<uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// The reference points into the vector's storage and dies when the vector grows. Callers therefore
// keep offsets and call this anew after appending.
template <class T>
T& At(std::vector<uint8_t>& bytes, size_t offset) {
  return *reinterpret_cast<T*>(bytes.data() + offset);
}

// Returns where the text begins, for the offset field that names it. The closing zero is the only
// mark of its length.
uint32_t AppendText(std::vector<uint8_t>& out, const std::string& text) {
  auto offset = uint32_t(out.size());
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return offset;
}

// Rounds to the nearest integer, halves away from zero, and refuses what does not fit instead of
// limiting it: 2.5 gives 3, 40000 fails.
SHORT Clamp16(double v) {
  long n = lround(v);
  if (n < -32768 || n > 32767) Fail("a metric does not fit in 16 bits");
  return SHORT(n);
}

// The glyph map of consecutive runs of `codes` (sorted); glyph i is codes[i].
std::vector<uint8_t> GlyphMap(const std::vector<uint32_t>& codes) {
  // Codes 32, 33, 34, 65 give the runs {32, 0} and {65, 3} with the ends 34 and 65. A repeated
  // code would open a run of its own, so the list must be free of duplicates as well as sorted.
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // first code, first glyph
  std::vector<uint32_t> ends;
  for (size_t i = 0; i < codes.size(); ++i) {
    // 0xFFFF itself is taken by the closing segment.
    if (codes[i] > 0xFFFE) Fail("a glyph map holds codes below 0xFFFF only");
    if (i && codes[i] == codes[i - 1] + 1) {
      ends.back() = codes[i];
    } else {
      runs.push_back({codes[i], uint32_t(i)});
      ends.push_back(codes[i]);
    }
  }
  size_t segments = runs.size() + 1;  // with the closing 0xFFFF segment
  // Finds the largest power of two not above the segment count, doubled. For 3 segments
  // searchRange is 4, entrySelector 1 and rangeShift 6 - 4 = 2. The 0x8000 bound keeps the WORD
  // from wrapping to 0, which would never end the loop.
  WORD searchRange = 2, entrySelector = 0;
  while (searchRange * 2 <= segments * 2 && searchRange * 2 <= 0x8000) {
    searchRange = WORD(searchRange * 2);
    ++entrySelector;
  }
  FontGlyphMapHeader header{};
  header.tableCount = 1;
  header.platform = 3;
  header.encoding = 1;
  header.subtableOffset = 12;
  header.format = 4;
  header.segCountX2 = WORD(2 * segments);
  // Counts from the subtable, which begins at byte 12: 3 segments make a map of 48 bytes and a
  // length of 36.
  header.length = WORD(30 + 6 * segments - 12);
  header.searchRange = searchRange;
  header.entrySelector = entrySelector;
  header.rangeShift = WORD(header.segCountX2 - searchRange);
  std::vector<uint8_t> map;
  Append(map, header);
  for (uint32_t end : ends) Put(map, end, 2);
  Put(map, 0xFFFF, 2);
  Put(map, 0, 2);  // pad
  for (auto& run : runs) Put(map, run.first, 2);
  Put(map, 0xFFFF, 2);
  // The delta is added to a code modulo 65536 to get its glyph. For the run {65, 3} it is 65474,
  // and 65 + 65474 = 65539 wraps to 3.
  for (auto& run : runs) Put(map, WORD(run.second - run.first), 2);
  // With delta 1 the closing code 0xFFFF wraps to glyph 0.
  Put(map, 1, 2);
  // Guards the structure size and the count together: segCountX2 is a WORD, so a count too large
  // for it wraps and no longer matches the bytes written.
  if (map.size() != 30 + 3 * size_t(header.segCountX2)) Fail("glyph map layout");
  return map;
}

}  // namespace

// Returns false for a line that opens none of these blocks and leaves the state as it was.
bool FontCompiler::Opens(const std::vector<std::string>& words, const std::string& line) {
  if (words.empty()) return false;
  const std::string& w = words[0];
  if (w == "glyphs" || w == "widths" || w == "kerning") {
    if (words.size() != 2) Fail("expected '" + w + " <name>'");
    kind_ = w;
    name_ = words[1];
  } else if (w == "font") {
    if (words.size() < 3) Fail("expected 'font <id> \"<face>\"'");
    kind_ = w;
    id_ = uint32_t(Number(words[1]));
    // The face is cut from the raw line, not from the words, so that spaces inside the quotes
    // survive.
    size_t quote = line.find('"');
    face_ = Quoted(line.substr(quote));
    if (fonts_.count(id_)) Fail("font " + std::to_string(id_) + " defined twice");
  } else {
    return false;
  }
  lines_.clear();
  return true;
}

void FontCompiler::Line(const std::string& line) { lines_.push_back(line); }

// Returns true just for a font, with both outputs set; the other kinds return false and leave them
// untouched.
bool FontCompiler::Close(uint32_t* id, std::vector<uint8_t>* record) {
  std::string kind = kind_;
  kind_.clear();
  if (kind == "glyphs") {
    // A second block of the same name adds to the first, and its count is then checked against the
    // union.
    std::vector<uint32_t>& codes = glyphs_[name_];
    int64_t expected = -1;
    for (const std::string& line : lines_) {
      if (line.rfind("count", 0) == 0) {
        expected = Number(Trim(line.substr(line.find('=') + 1)));
        continue;
      }
      for (const std::string& token : Words(line)) {
        // The search starts at 1 so that a leading minus is not taken for the range dash. "32-126"
        // splits at 2 and adds 95 codes.
        size_t dash = token.find('-', 1);
        int64_t first = Number(token.substr(0, dash));
        int64_t last = dash == std::string::npos ? first : Number(token.substr(dash + 1));
        if (last < first) Fail("empty range " + token);
        for (int64_t c = first; c <= last; ++c) codes.push_back(uint32_t(c));
      }
    }
    // Overlapping ranges are allowed: "65-70 68" leaves 6 codes. Glyph numbering, GlyphMap and the
    // binary searches in BuildFont depend on this order.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    if (expected >= 0 && int64_t(codes.size()) != expected)
      Fail("glyphs " + name_ + " cover " + std::to_string(codes.size()) + " codes, not " + std::to_string(expected));
    return false;
  }
  if (kind == "widths") {
    WidthSet& set = widths_[name_];
    for (const std::string& line : lines_) {
      if (line.rfind("default", 0) == 0) {
        set.defaultWidth = int(Number(Trim(line.substr(line.find('=') + 1))));
        continue;
      }
      size_t colon = line.find(':');
      if (colon == std::string::npos) Fail("expected '<code>: <widths>'");
      auto code = uint32_t(Number(Trim(line.substr(0, colon))));
      // The widths belong to consecutive codes: "65: 722 667" sets 65 to 722 and 66 to 667. A code
      // given again takes the later width.
      for (int64_t w : Numbers(line.substr(colon + 1))) set.widths[code++] = int(w);
    }
    return false;
  }
  if (kind == "kerning") {
    std::vector<KernPair>& pairs = kerning_[name_];
    for (const std::string& line : lines_) {
      std::vector<std::string> w = Words(line);
      if (w.size() != 3) Fail("expected '<first> <second> <amount>'");
      pairs.push_back({CharCode(w[0]), CharCode(w[1]), int(Number(w[2]))});
    }
    return false;
  }
  // A font: its keys, over those of the font it is like.
  Keys keys;
  // A font's own keys win wherever "like" stands: inherited ones fill gaps only, and a later line
  // overwrites them. Of two "like" lines the first has precedence.
  for (const std::string& line : lines_) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) Fail("expected '<key> = <values>'");
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key == "like") {
      auto base = fonts_.find(uint32_t(Number(value)));
      if (base == fonts_.end()) Fail("font " + value + " is not defined before");
      for (auto& [k, v] : base->second)
        if (!keys.count(k)) keys[k] = v;
      continue;
    }
    keys[key] = value;
  }
  // "glyphs" and "codes", "widths" and "fixed", "outline" and "bitmap" exclude each other:
  // a key given here replaces the other one taken from the base font.
  for (auto [a, b] : {std::pair<const char*, const char*>{"glyphs", "codes"}, {"widths", "fixed"},
                      {"outline", "bitmap"}}) {
    // Looks at this block's lines because `keys` already holds the inherited ones too. A base with
    // "widths" and a block with "fixed" leaves "fixed". Giving both here erases both, and
    // BuildFont then reports a missing key.
    bool hasA = false, hasB = false;
    for (const std::string& line : lines_) {
      std::string key = Trim(line.substr(0, line.find('=')));
      hasA |= key == a;
      hasB |= key == b;
    }
    if (hasA) keys.erase(b);
    if (hasB) keys.erase(a);
  }
  // Stores the resolved keys, so a font that is like this one also gets what this one inherited.
  // The face is not a key and does not pass on.
  fonts_[id_] = keys;
  *id = id_;
  *record = BuildFont(face_, keys);
  return true;
}

// The parts follow in this order: header, widths for variable pitch, extension, text metrics with
// a second width table for outline fonts, kerning pairs, driver information, panose, signature,
// glyph map, strings.
std::vector<uint8_t> FontCompiler::BuildFont(const std::string& face, const Keys& keys) const {
  auto has = [&](const char* key) { return keys.count(key) != 0; };
  auto text = [&](const char* key, const std::string& fallback) {
    return has(key) ? Quoted(keys.at(key)) : fallback;
  };
  // Insists on the key and on the exact number of values, which makes keys read without a has()
  // test, such as "panose" and "signature", mandatory.
  auto numbers = [&](const char* key, size_t count) {
    if (!has(key)) Fail(std::string("font needs '") + key + "'");
    std::vector<int64_t> v = Numbers(keys.at(key));
    if (v.size() != count) Fail(std::string("'") + key + "' wants " + std::to_string(count) + " values");
    return v;
  };
  auto number = [&](const char* key, int64_t fallback) { return has(key) ? numbers(key, 1)[0] : fallback; };

  // The em: master units of an outline font, dots of a bitmap font.
  bool scalable = has("outline");
  int64_t points = number("points", 12), resolution = number("resolution", 300);
  double em;
  std::vector<int64_t> outline;
  if (scalable) {
    outline = numbers("outline", 3);
    em = double(outline[0]);
  } else {
    std::vector<int64_t> bitmap = numbers("bitmap", 2);
    // A bitmap font takes its resolution from here, whatever the "resolution" key says.
    resolution = bitmap[0];
    em = double(bitmap[1]);
  }
  // Converts thousandths of an em to the font's own units: 500 becomes 1024 with an em of 2048,
  // and 25 with an em of 50 dots.
  auto units = [&](double thousandths) { return Clamp16(thousandths * em / 1000.0); };

  // The characters, in glyph order.
  std::vector<uint32_t> codes;
  bool mapped = has("glyphs");
  if (mapped) {
    auto found = glyphs_.find(Trim(keys.at("glyphs")));
    if (found == glyphs_.end()) Fail("no glyphs " + keys.at("glyphs"));
    codes = found->second;
  } else {
    std::vector<int64_t> range = numbers("codes", 2);
    for (int64_t c = range[0]; c <= range[1]; ++c) codes.push_back(uint32_t(c));
  }
  // The count goes into a 16-bit field, and codes[0] and the width averages need at least one
  // entry. A reversed "codes" range ends up here as empty.
  if (codes.empty() || codes.size() > 0xFFFF) Fail("a font covers 1 to 65,535 codes");

  bool variable = !has("fixed");
  std::vector<SHORT> widths;
  if (variable) {
    std::vector<std::string> parts = Words(keys.count("widths") ? keys.at("widths") : "");
    if (parts.empty()) Fail("font needs 'widths' or 'fixed'");
    auto set = widths_.find(parts[0]);
    if (set == widths_.end()) Fail("no widths " + parts[0]);
    double factor = parts.size() > 1 ? std::stod(parts[1]) : 1.0;
    for (uint32_t c : codes) {
      auto w = set->second.widths.find(c);
      // A code missing from the set gets its default width, scaled by the same factor. Rounding
      // happens once, after scaling.
      widths.push_back(units(factor * (w == set->second.widths.end() ? set->second.defaultWidth : w->second)));
    }
  } else {
    widths.assign(codes.size(), units(double(number("fixed", 600))));
  }
  // Average over the lower-case letters and the space where the font has them.
  double sum = 0;
  int counted = 0;
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == ' ' || (codes[i] >= 'a' && codes[i] <= 'z')) sum += widths[i], ++counted;
  // A font without those characters, such as a symbol font, averages over its whole range instead.
  if (!counted)
    for (SHORT w : widths) sum += w, ++counted;
  SHORT average = variable ? Clamp16(sum / counted) : widths[0];
  SHORT maximum = *std::max_element(widths.begin(), widths.end());

  std::vector<FontKerningRecord> pairs;
  if (has("kerning")) {
    std::vector<std::string> parts = Words(keys.at("kerning"));
    auto set = kerning_.find(parts.empty() ? "" : parts[0]);
    if (set == kerning_.end()) Fail("no kerning " + keys.at("kerning"));
    double factor = parts.size() > 1 ? std::stod(parts[1]) : 1.0;
    for (const KernPair& p : set->second) {
      // Kerning sets can be shared by fonts of different coverage; a pair stays only if both codes
      // are found.
      bool covered = std::binary_search(codes.begin(), codes.end(), p.first) &&
                     std::binary_search(codes.begin(), codes.end(), p.second);
      if (covered) pairs.push_back({WORD(p.first), WORD(p.second), units(factor * p.amount), 0});
    }
  }

  // The header.
  std::vector<uint8_t> r(sizeof(AlignedFontMetrics), 0);
  {
    // This reference must not outlive the block, as the appends that follow may move the storage.
    auto& a = At<AlignedFontMetrics>(r, 0);
    a.version = kAlignedFontVersion;
    std::string description = text("text", "Zembrik PCL " + face);
    // The record starts zeroed and one byte is held back, so a long description is cut but still
    // terminated.
    strncpy(a.text, description.c_str(), sizeof a.text - 1);
    FontHeaderPart& h = a.header;
    h.dfType = WORD(number("type", 0x80));
    h.dfPoints = WORD(points);
    h.dfVertRes = h.dfHorizRes = WORD(resolution);
    double ascent = double(number("ascent", 800)), descent = double(number("descent", 200));
    h.dfAscent = WORD(units(ascent));
    // The part of the height beyond the em, never negative: 800 + 200 gives 0, 900 + 250 gives 150
    // thousandths.
    h.dfInternalLeading = WORD(std::max<SHORT>(0, units(ascent + descent - 1000)));
    h.dfExternalLeading = WORD(units(double(number("line-gap", 0))));
    h.dfItalic = BYTE(number("italic", 0));
    h.dfWeight = WORD(number("weight", 400));
    h.dfCharSet = BYTE(number("charset", 1));
    h.dfPixWidth = variable ? 0 : WORD(average);
    h.dfPixHeight = WORD(em);
    // Bit 0 is replaced, whatever the key holds; it is set for variable pitch, so family 32
    // becomes 33.
    h.dfPitchAndFamily = BYTE((number("family", 0) & ~1) | (variable ? 1 : 0));
    h.dfAvgWidth = WORD(average);
    h.dfMaxWidth = WORD(maximum);
    h.charCount = WORD(codes.size());
    h.firstChar = WORD(codes[0]);
  }
  // Writes one entry more than there are codes and returns where the table starts. Variable
  // outline fonts call it twice.
  auto widthTable = [&]() {
    auto offset = uint32_t(r.size());
    for (SHORT w : widths) Put(r, w, 2);
    Put(r, average, 2);  // the one past the last
    return offset;
  };
  if (variable) widthTable();
  const size_t extension = r.size();
  Append(r, FontMetricsExtension{});
  At<FontMetricsExtension>(r, extension).size = sizeof(FontMetricsExtension);
  At<AlignedFontMetrics>(r, 0).header.extensionOffset = uint32_t(extension);
  // The extension's place is derived from the header alone in AlignedExtensionOffset, so the width
  // table must have exactly the length the header implies.
  if (extension != AlignedExtensionOffset(At<AlignedFontMetrics>(r, 0).header)) Fail("extension layout");

  if (scalable) {
    EXTTEXTMETRIC etm{};
    etm.etmSize = sizeof etm;
    // Twentieths of a point: 12 points are stored as 240.
    etm.etmPointSize = SHORT(points * 20);
    etm.etmMasterHeight = etm.etmMasterUnits = SHORT(em);
    etm.etmMinScale = SHORT(outline[1]);
    etm.etmMaxScale = SHORT(outline[2]);
    etm.etmCapHeight = units(double(number("cap-height", 700)));
    etm.etmXHeight = units(double(number("x-height", 500)));
    etm.etmLowerCaseAscent = units(double(number("ascent", 800)) * 0.95);
    etm.etmLowerCaseDescent = units(double(number("descent", 200)));
    etm.etmSlant = SHORT(number("slant", 0));
    etm.etmSuperScript = units(-330);
    etm.etmSubScript = units(150);
    etm.etmSuperScriptSize = etm.etmSubScriptSize = units(600);
    std::vector<int64_t> underline = has("underline") ? numbers("underline", 2) : std::vector<int64_t>{100, 50};
    std::vector<int64_t> strikeout = has("strikeout") ? numbers("strikeout", 2) : std::vector<int64_t>{260, 50};
    etm.etmUnderlineOffset = units(double(underline[0]));
    etm.etmUnderlineWidth = units(double(underline[1]));
    // The two lines of a double underline lie one width above and below the single one, at half
    // its width. The default 100 and 50 give offsets 50 and 150, 25 wide each.
    etm.etmDoubleUpperUnderlineOffset = units(double(underline[0]) - double(underline[1]));
    etm.etmDoubleLowerUnderlineOffset = units(double(underline[0]) + double(underline[1]));
    etm.etmDoubleUpperUnderlineWidth = etm.etmDoubleLowerUnderlineWidth = units(double(underline[1]) / 2);
    etm.etmStrikeOutOffset = units(double(strikeout[0]));
    etm.etmStrikeOutWidth = units(double(strikeout[1]));
    // Counts the pairs left after the coverage test, matching the records appended below.
    etm.etmKernPairs = WORD(pairs.size());
    At<FontMetricsExtension>(r, extension).extTextMetricOffset = uint32_t(r.size());
    Append(r, etm);
    if (variable) At<FontMetricsExtension>(r, extension).scalableWidthsOffset = widthTable();
  }
  if (!pairs.empty()) {
    At<FontMetricsExtension>(r, extension).kerningPairsOffset = uint32_t(r.size());
    for (const FontKerningRecord& p : pairs) Append(r, p);
  }

  // Driver information; the strings it names follow at the end.
  const size_t info = r.size();
  At<FontMetricsExtension>(r, extension).driverInfoOffset = uint32_t(info);
  // The size covers the three items that must follow directly, but not the strings they refer to.
  Append(r, FontDriverInfo{WORD(sizeof(FontDriverInfo) + sizeof(DriverInfoMemory) + sizeof(DriverInfoExtent) +
                                sizeof(DriverInfoName)),
                           kDriverInfoVersion});
  // Kept so that the selection string's offset can be filled in once the strings are written;
  // `name` below serves the printer name likewise.
  const size_t memory = r.size();
  Append(r, DriverInfoMemory{{kDriverInfoMemory, sizeof(DriverInfoMemory)}, DWORD(number("memory", 0)), 0});
  std::vector<int64_t> extent = has("extent") ? numbers("extent", 2) : std::vector<int64_t>{900, -250};
  Append(r, DriverInfoExtent{{kDriverInfoExtent, sizeof(DriverInfoExtent)}, units(double(extent[0])),
                             units(double(extent[1]))});
  const size_t name = r.size();
  Append(r, DriverInfoName{{kDriverInfoName, sizeof(DriverInfoName)}, 0, SHORT(number("symbol-set", 0))});

  At<FontMetricsExtension>(r, extension).panoseOffset = uint32_t(r.size());
  for (int64_t b : numbers("panose", 10)) r.push_back(uint8_t(b));
  At<FontMetricsExtension>(r, extension).signatureOffset = uint32_t(r.size());
  for (int64_t w : numbers("signature", 6)) Put(r, w, 4);
  // A font given by "codes" needs no map, as its first code and count describe a gapless range.
  if (mapped) {
    At<FontMetricsExtension>(r, extension).glyphMapOffset = uint32_t(r.size());
    std::vector<uint8_t> map = GlyphMap(codes);
    r.insert(r.end(), map.begin(), map.end());
  }

  // AppendText may move the storage, yet the reference is good: since C++17 the right side of an
  // assignment is evaluated before the left.
  At<AlignedFontMetrics>(r, 0).header.deviceNameOffset = AppendText(r, text("device", "Zembrik PCL"));
  At<AlignedFontMetrics>(r, 0).header.faceNameOffset = AppendText(r, face);
  if (!has("select")) Fail("font needs 'select'");
  At<DriverInfoMemory>(r, memory).selectOffset = AppendText(r, Quoted(keys.at("select")));
  if (has("printer-name")) At<DriverInfoName>(r, name).printerNameOffset = AppendText(r, text("printer-name", ""));
  // Has to come last, when nothing more is appended.
  At<AlignedFontMetrics>(r, 0).size = uint32_t(r.size());
  return r;
}

// Writes the record count, one offset per record, then the records. They follow in ascending id,
// the map's order, and the ids themselves are not stored.
std::vector<uint8_t> BuildDbcsMetricsFile(const std::map<uint32_t, std::vector<uint8_t>>& records) {
  std::vector<uint8_t> file;
  Put(file, int64_t(records.size()), 4);
  file.resize(4 + 4 * records.size(), 0);
  size_t index = 0;
  for (auto& [id, record] : records) {
    while (file.size() % 4) file.push_back(0);
    // Offsets count from the start of the file. Two records of 10 bytes have a 12-byte table
    // before them and start at 12 and, after 2 bytes of padding, at 24.
    At<uint32_t>(file, 4 + 4 * index++) = uint32_t(file.size());
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

}  // namespace rescomp
