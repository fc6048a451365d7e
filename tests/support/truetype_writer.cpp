/*
 * Builds small TrueType files in memory from a design, and reads or alters them again.
 * TrueTypeFile makes each table as a big-endian byte string, then puts a directory with checksums,
 * offsets and lengths in front; TrueTypeCollection joins finished files and shifts their table
 * offsets. The Poke functions change bytes in place and leave the directory's checksums as they
 * were. InstallTrueTypeFace writes a file into the fonts folder and registers it.
 */
#include "support/truetype_writer.h"

#include <standin/system.h>

#include <standin/engine.h>
#include <standin/machine_layout.h>
#include <standin/registry_store.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace zbtest {

namespace {

void Add16(std::string& s, uint32_t v) { s += char(v >> 8), s += char(v); }
void Add32(std::string& s, uint32_t v) { Add16(s, v >> 16), Add16(s, v & 0xFFFF); }
void Pad4(std::string& s) {
  while (s.size() % 4) s += '\0';
}

uint32_t Checksum(const std::string& t) {
  std::string p = t;
  Pad4(p);
  uint32_t sum = 0;
  for (size_t i = 0; i < p.size(); i += 4) sum += Peek32(p, uint32_t(i));
  return sum;
}

// One triangle, (0,0), (1000,0), (500,1400), written as steps from the previous point, hence the
// -500. The flag 1 marks a point on the curve with 16-bit steps. These bytes come to 29; `size`
// only pads with zeros beyond that, so a smaller one still gives 29.
std::string SimpleGlyph(int size) {
  std::string g;
  Add16(g, 1), Add16(g, 0), Add16(g, 0), Add16(g, 1000), Add16(g, 1400);
  Add16(g, 2);   // end point of the one contour
  Add16(g, 0);   // no instructions
  g += "\x01\x01\x01";
  for (int x : {0, 1000, -500}) Add16(g, uint16_t(x));
  for (int y : {0, 0, 1400}) Add16(g, uint16_t(y));
  if (int(g.size()) < size) g.append(size_t(size) - g.size(), '\0');
  return g;
}

// The contour count 0xFFFF, or -1, marks a composite. 0x0020 tells that another component follows,
// so it is not added to the last one. Flag 1 chooses 16-bit offsets over single bytes, and 0x0008,
// 0x0040 and 0x0080 bring one, two or four scale values; 0x4000 is 1.0 in 2.14 fixed point, so the
// parts keep their size.
std::string CompositeGlyph(const std::vector<TtComponent>& parts) {
  std::string g;
  Add16(g, 0xFFFF), Add16(g, 0), Add16(g, 0), Add16(g, 1000), Add16(g, 1400);
  for (size_t i = 0; i < parts.size(); ++i) {
    uint16_t flags = uint16_t(parts[i].flags | (i + 1 < parts.size() ? 0x0020 : 0));
    Add16(g, flags), Add16(g, parts[i].glyph);
    if (flags & 1) {
      Add16(g, uint16_t(i * 100)), Add16(g, 0);
    } else {
      g += char(i), g += '\0';
    }
    if (flags & 0x0008) Add16(g, 0x4000);
    else if (flags & 0x0040) Add16(g, 0x4000), Add16(g, 0x4000);
    else if (flags & 0x0080) Add16(g, 0x4000), Add16(g, 0), Add16(g, 0), Add16(g, 0x4000);
  }
  return g;
}

std::string Cmap(const TrueTypeDesign& d, const std::map<WORD, WORD>& map) {
  std::string sub;
  if (d.cmapFormat == 0) {
    // Format 0 is a 6-byte head and 256 one-byte glyph ids, 262 in all, so codes from 256 up are
    // left out and ids keep only their low byte.
    Add16(sub, 0), Add16(sub, 262), Add16(sub, 0);
    std::string bytes(256, '\0');
    for (auto& [c, g] : map)
      if (c < 256) bytes[c] = char(g);
    sub += bytes;
  } else {
    struct Seg {
      WORD start, end;
      int16_t delta;
    };
    std::vector<Seg> segs;
    // A segment grows while both code and glyph go up by one. With space at 2 and A to Z at 3 to
    // 28 there are two, with deltas 2 - 32 = -30 and 3 - 65 = -62.
    for (auto& [c, g] : map) {
      if (!segs.empty() && segs.back().end + 1 == c && WORD(segs.back().delta + c) == g) {
        segs.back().end = c;
      } else {
        segs.push_back({c, c, int16_t(g - c)});
      }
    }
    // Format 4 must end with a segment for 0xFFFF; delta 1 takes that code to glyph 0 modulo
    // 65536.
    segs.push_back({0xFFFF, 0xFFFF, 1});
    // For 3 segments power stops at 2 and selector at 1, so the search fields are 6, 4, 1 and 2.
    uint16_t n = uint16_t(segs.size()), power = 1, selector = 0;
    while (power * 2 <= n) power *= 2, ++selector;
    std::string body;
    Add16(body, n * 2), Add16(body, power * 2), Add16(body, selector), Add16(body, (n - power) * 2);
    for (auto& s : segs) Add16(body, s.end);
    Add16(body, 0);
    for (auto& s : segs) Add16(body, s.start);
    for (auto& s : segs) Add16(body, uint16_t(s.delta));
    for (size_t i = 0; i < segs.size(); ++i) Add16(body, 0);
    Add16(sub, 4), Add16(sub, uint16_t(6 + body.size())), Add16(sub, 0);
    sub += body;
  }
  std::string t;
  Add16(t, 0), Add16(t, 1), Add16(t, 3), Add16(t, uint16_t(d.cmapEncoding)), Add32(t, 12);
  return t + sub;
}

std::string Name(const TrueTypeDesign& d) {
  std::vector<std::pair<int, std::string>> names = {
      {1, d.family}, {2, d.style}, {4, d.family + " " + d.style}, {6, d.family.substr(0, d.family.find(' '))}};
  std::string records, strings;
  for (auto& [id, text] : names) {
    std::string wide;
    for (char c : text) wide += '\0', wide += c;
    Add16(records, 3), Add16(records, 1), Add16(records, 0x409), Add16(records, uint16_t(id));
    Add16(records, uint16_t(wide.size())), Add16(records, uint16_t(strings.size()));
    strings += wide;
  }
  std::string t;
  Add16(t, 0), Add16(t, uint16_t(names.size())), Add16(t, uint16_t(6 + records.size()));
  return t + records + strings;
}

}  // namespace

uint16_t Peek16(const std::string& f, uint32_t at) {
  return uint16_t(uint8_t(f.at(at)) << 8 | uint8_t(f.at(at + 1)));
}
uint32_t Peek32(const std::string& f, uint32_t at) { return uint32_t(Peek16(f, at)) << 16 | Peek16(f, at + 2); }
void Poke16(std::string& f, uint32_t at, uint16_t v) {
  f.at(at) = char(v >> 8);
  f.at(at + 1) = char(v);
}
void Poke32(std::string& f, uint32_t at, uint32_t v) { Poke16(f, at, uint16_t(v >> 16)), Poke16(f, at + 2, uint16_t(v)); }

// The offsets stored in the directory count from the start of the file, also for a font inside a
// collection; fontOffset only locates the directory.
std::map<std::string, TtTable> TrueTypeTables(const std::string& file, uint32_t fontOffset) {
  std::map<std::string, TtTable> out;
  uint16_t n = Peek16(file, fontOffset + 4);
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t e = fontOffset + 12 + 16u * i;
    out[file.substr(e, 4)] = {Peek32(file, e + 8), Peek32(file, e + 12)};
  }
  return out;
}

void PokeTable16(std::string& f, const std::string& tag, uint32_t at, uint16_t v, uint32_t fontOffset) {
  Poke16(f, TrueTypeTables(f, fontOffset).at(tag).offset + at, v);
}
void PokeTable32(std::string& f, const std::string& tag, uint32_t at, uint32_t v, uint32_t fontOffset) {
  Poke32(f, TrueTypeTables(f, fontOffset).at(tag).offset + at, v);
}
// `field` counts 32-bit words in the 16-byte entry: 0 is the tag, 1 the checksum, 2 the offset and
// 3 the length.
void PokeDirectory(std::string& f, const std::string& tag, int field, uint32_t v, uint32_t fontOffset) {
  uint16_t n = Peek16(f, fontOffset + 4);
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t e = fontOffset + 12 + 16u * i;
    if (f.substr(e, 4) == tag) return Poke32(f, e + 4 * uint32_t(field), v);
  }
  throw std::runtime_error("no table " + tag);
}

// The glyph ends where the next one starts, so equal entries give an empty string. Short loca
// entries hold half the offset: 16 stands for byte 32.
std::string GlyphBytes(const std::string& file, uint16_t glyph, uint32_t fontOffset) {
  auto tables = TrueTypeTables(file, fontOffset);
  bool longLoca = Peek16(file, tables.at("head").offset + 50);
  uint32_t loca = tables.at("loca").offset, glyf = tables.at("glyf").offset;
  uint32_t start = longLoca ? Peek32(file, loca + 4 * glyph) : 2u * Peek16(file, loca + 2 * glyph);
  uint32_t end = longLoca ? Peek32(file, loca + 4 * glyph + 4) : 2u * Peek16(file, loca + 2 * glyph + 2);
  return file.substr(glyf + start, end - start);
}

std::string TrueTypeFile(const TrueTypeDesign& design) {
  std::vector<TtGlyphDesign> glyphs = design.glyphs;
  if (glyphs.empty()) {
    glyphs.push_back({32, {}, 1200, 100});
    glyphs.push_back({0, {}, 600, 0});
    glyphs.push_back({0, {}, 569, 0});
    for (int i = 0; i < 26; ++i) glyphs.push_back({32 + 4 * (i % 3), {}, WORD(1100 + 10 * i), 90});
  }
  std::map<WORD, WORD> map = design.cmap;
  // The default map relies on the default glyphs, space at 2 and letters from 3, so a design with
  // its own glyphs does not get it. Encoding 0 moves the codes up by 0xF000, making A 0xF041.
  if (map.empty() && design.glyphs.empty()) {
    WORD base = design.cmapEncoding == 0 ? 0xF000 : 0;
    map[WORD(base | 0x20)] = 2;
    for (WORD c = 'A'; c <= 'Z'; ++c) map[WORD(base | c)] = WORD(3 + c - 'A');
  }
  uint16_t numGlyphs = uint16_t(glyphs.size());
  uint16_t metrics = design.numberOfHMetrics ? design.numberOfHMetrics : numGlyphs;

  std::string glyf, loca;
  std::vector<uint32_t> offsets;
  for (auto& g : glyphs) {
    offsets.push_back(uint32_t(glyf.size()));
    if (!g.components.empty()) glyf += CompositeGlyph(g.components);
    else if (g.size) glyf += SimpleGlyph(g.size);
    // Short loca entries store offset / 2, so glyphs have to start at even offsets; the padding
    // gives multiples of 4, 29 bytes becoming 32. A glyph without size or components adds nothing,
    // so the next offset repeats its own.
    Pad4(glyf);
  }
  offsets.push_back(uint32_t(glyf.size()));
  for (uint32_t o : offsets) design.longLoca ? Add32(loca, o) : Add16(loca, o / 2);

  std::string head;
  Add32(head, 0x00010000), Add32(head, 0x00010000), Add32(head, 0), Add32(head, 0x5F0F3CF5);
  Add16(head, 0x000B), Add16(head, design.unitsPerEm);
  head.append(16, '\0');
  Add16(head, uint16_t(design.xMin)), Add16(head, uint16_t(design.yMin));
  Add16(head, uint16_t(design.xMax)), Add16(head, uint16_t(design.yMax));
  Add16(head, 0), Add16(head, 8), Add16(head, 2), Add16(head, design.longLoca ? 1 : 0), Add16(head, 0);

  std::string hhea;
  Add32(hhea, 0x00010000), Add16(hhea, 1900), Add16(hhea, uint16_t(-400)), Add16(hhea, 70), Add16(hhea, 2000);
  hhea.append(6, '\0');
  Add16(hhea, 1), Add16(hhea, 0), Add16(hhea, 0);
  hhea.append(8, '\0');
  Add16(hhea, 0), Add16(hhea, metrics);

  std::string hmtx;
  for (uint16_t i = 0; i < numGlyphs; ++i) {
    // Glyphs from `metrics` on have a bearing only and share the last advance.
    if (i < metrics) Add16(hmtx, design.fixedPitch ? 1229 : glyphs[i].advance);
    Add16(hmtx, uint16_t(glyphs[i].leftSideBearing));
  }

  std::string maxp;
  Add32(maxp, 0x00010000), Add16(maxp, numGlyphs), Add16(maxp, 64), Add16(maxp, 8), Add16(maxp, 64), Add16(maxp, 8);
  Add16(maxp, 2), Add16(maxp, 0), Add16(maxp, 0), Add16(maxp, 0), Add16(maxp, 0), Add16(maxp, 64), Add16(maxp, 0);
  Add16(maxp, 8), Add16(maxp, 4);

  std::string os2;
  Add16(os2, 1), Add16(os2, 1000), Add16(os2, design.weightClass), Add16(os2, 5), Add16(os2, 0);
  os2.append(20, '\0');
  Add16(os2, 0);  // family class
  os2.append(reinterpret_cast<const char*>(design.panose), 10);
  os2.append(16, '\0');
  os2 += "ZBTS";
  Add16(os2, 0x40), Add16(os2, 0x20), Add16(os2, 0xFFFD);
  Add16(os2, 1500), Add16(os2, uint16_t(-420)), Add16(os2, 90), Add16(os2, 1900), Add16(os2, 450);
  Add32(os2, design.codePageRange1), Add32(os2, 0);

  std::string post;
  Add32(post, 0x00030000), Add32(post, 0), Add16(post, uint16_t(-200)), Add16(post, 100);
  Add32(post, design.fixedPitch ? 1 : 0);
  post.append(16, '\0');

  std::map<std::string, std::string> tables = {{"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"maxp", maxp},
                                               {"OS/2", os2},  {"post", post}, {"cmap", Cmap(design, map)},
                                               {"loca", loca}, {"glyf", glyf}, {"name", Name(design)}};
  if (!design.cvt.empty()) tables["cvt "] = design.cvt;
  if (!design.fpgm.empty()) tables["fpgm"] = design.fpgm;
  if (!design.prep.empty()) tables["prep"] = design.prep;
  if (design.pclt) {
    std::string pclt;
    Add32(pclt, 0x00010000), Add32(pclt, 0x12345678), Add16(pclt, 1229), Add16(pclt, 1100), Add16(pclt, 0x0102);
    Add16(pclt, 0x1516), Add16(pclt, 1400), Add16(pclt, 277);
    pclt += "FixturePCLTFace ";
    pclt.append(8, '\xFF');
    pclt += "FIXT00";
    pclt.resize(54, '\0');
    pclt[50] = 3, pclt[51] = char(-2), pclt[52] = 0x41;
    tables["PCLT"] = pclt;
  }
  // For the ten basic tables power is 8 and selector 3, giving 128, 3 and 32.
  uint16_t n = uint16_t(tables.size()), power = 1, selector = 0;
  while (power * 2 <= n) power *= 2, ++selector;
  std::string file;
  Add32(file, 0x00010000), Add16(file, n), Add16(file, power * 16), Add16(file, selector), Add16(file, (n - power) * 16);
  std::string body;
  uint32_t at = 12 + 16u * n;
  for (auto& [tag, bytes] : tables) {  // std::map orders the tags as the directory wants
    file += tag;
    // The length is the unpadded one, while the offset includes the padding of the tables before;
    // with ten tables the first lies at 12 + 160 = 172.
    Add32(file, Checksum(bytes)), Add32(file, at + uint32_t(body.size())), Add32(file, uint32_t(bytes.size()));
    body += bytes;
    Pad4(body);
  }
  return file + body;
}

std::string TrueTypeCollection(const std::vector<std::string>& fonts) {
  std::string out = "ttcf";
  Add32(out, 0x00010000), Add32(out, uint32_t(fonts.size()));
  uint32_t at = 12 + 4u * uint32_t(fonts.size());
  std::vector<std::string> placed;
  for (const std::string& font : fonts) {
    std::string f = font;
    uint16_t n = Peek16(f, 4);
    // Table offsets count from the start of the collection, so each is raised by where its font
    // will lie: with two fonts the first starts at 12 + 8 = 20, and a table at 172 moves to 192.
    for (uint16_t i = 0; i < n; ++i) Poke32(f, 12 + 16u * i + 8, Peek32(f, 12 + 16u * i + 8) + at);
    Add32(out, at);
    Pad4(f);
    at += uint32_t(f.size());
    placed.push_back(f);
  }
  for (auto& f : placed) out += f;
  return out;
}

// The order of the pushes fixes the glyph numbers the map uses: 1 is empty, 2 to 27 are the
// letters, 28 is a composite of 2 and 3, 29 the large one. Component 400 of glyph 31 lies beyond
// the 240 glyphs, and glyph 32 names itself as its component.
TrueTypeDesign GlyphTestDesign(const std::string& family) {
  TrueTypeDesign d;
  d.family = family;
  d.glyphs.push_back({32});
  d.glyphs.push_back({0, {}, 569, 0});
  for (int i = 0; i < 26; ++i) d.glyphs.push_back({36 + 4 * (i % 4), {}, WORD(1100 + 10 * i), 90});
  d.glyphs.push_back({0, {{2}, {3, 0x0008}}});
  d.glyphs.push_back({40000});
  d.glyphs.push_back({32});
  d.glyphs.push_back({0, {{400}}});
  d.glyphs.push_back({0, {{32}}});
  while (d.glyphs.size() < 240) d.glyphs.push_back({44});
  d.cmap[u' '] = 1;
  for (WORD c = 'A'; c <= 'Z'; ++c) d.cmap[c] = WORD(2 + c - 'A');
  d.cmap[u'&'] = 28;
  d.cmap[u'#'] = 29;
  d.cmap[u'!'] = 30;
  d.cmap[u'%'] = 31;
  d.cmap[u'*'] = 32;
  d.cmap[u'~'] = 230;
  d.cmap[0xAC00] = 33;  // HANGUL SYLLABLE GA, for the double-byte face
  d.cmap[0x0E01] = 34;  // THAI CHARACTER KO KAI, which Johab lacks
  return d;
}

void InstallTrueTypeFace(const std::vector<std::string>& faces, const std::string& fileName, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the file is written out before
  // the registry names it and the font list is reloaded.
  std::ofstream(standin::MapPath(std::string(standin::kFontsFolder) + "\\" + fileName), std::ios::binary) << bytes;
  std::string names;
  for (const std::string& f : faces) names += (names.empty() ? "" : " & ") + f;
  standin::registry::SetString(standin::kFontsKey, names + " (TrueType)", fileName);
  standin::engine::ReloadFontList();
}

}  // namespace zbtest
