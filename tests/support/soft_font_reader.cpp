/*
 * Rebuilds the fonts a print job downloads, in two independent passes over the decoded items. The
 * first collects bitmap glyphs from PCL5 and PCL XL under numeric ids, through a Reader whose
 * current font, character code and open glyph carry over from item to item. The second rebuilds
 * TrueType fonts, splitting their headers into segments and GT tables and joining characters sent
 * in pieces. Both depend on job order, since a character goes to the font selected before it and
 * needs that font's header first. Mismatches become text in an error list, and reading goes on.
 */
#include "support/soft_font_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zbtest {
namespace {

long U16(const std::vector<BYTE>& d, size_t at) { return long(d[at]) << 8 | d[at + 1]; }
long S16(const std::vector<BYTE>& d, size_t at) { return long(int16_t(uint16_t(U16(d, at)))); }

class Reader {
 public:
  SoftFontSet out;

  void Pcl(const JobItem& item) {
    const PclCommand& c = item.pcl;
    if (c.family == '*' && c.group == 'c' && c.terminator == 'D') {
      current_ = c.Number();
    } else if (c.family == '*' && c.group == 'c' && c.terminator == 'E') {
      code_ = c.Number();
    } else if (c.family == '*' && c.group == 'c' && c.terminator == 'F') {
      long op = c.Number();
      // Removal only sets a flag: the font stays in the list for Find and Summary, while Live
      // passes it over, so later characters no longer reach it. Op 0 marks every font, op 2 those
      // with the current id.
      for (SoftFont& f : out.fonts)
        if (op == 0 || (op == 2 && f.id == current_)) f.removed = true;
    } else if (c.family == ')' && c.group == 's' && c.terminator == 'W') {
      SoftFont f;
      f.id = current_;
      f.header = c.data;
      f.format = c.data.size() > 2 ? c.data[2] : 0;
      f.offset = item.offset;
      out.fonts.push_back(f);
      // A new header ends any glyph still waiting for data. The pointer leads into a font stored
      // in the vector, which push_back may reallocate, so it is not kept across it.
      open_ = nullptr;
    } else if (c.family == '(' && c.group == 's' && c.terminator == 'W') {
      PclCharacter(c.data);
    }
  }

  void Xl(const JobItem& item) {
    const XlOperation& op = item.xl;
    // Font names are read as decimal numbers here. When 0x4F or 0x52 comes without the attribute
    // the id is -1, and a name that does not start with a number becomes 0 through atol.
    const XlAttribute* name = op.Find(0xA8);
    switch (op.op) {
      case 0x4F:  // BeginFontHeader
        xlFont_ = name ? std::atol(name->value.Text().c_str()) : -1;
        xlHeader_.clear();
        break;
      case 0x50: xlHeader_.insert(xlHeader_.end(), op.data.begin(), op.data.end()); break;
      case 0x51: {
        SoftFont f;
        f.xl = true;
        f.id = xlFont_;
        f.header = xlHeader_;
        f.format = xlHeader_.size() > 4 ? xlHeader_[4] : 0;
        f.offset = item.offset;
        out.fonts.push_back(f);
        break;
      }
      case 0x52: xlFont_ = name ? std::atol(name->value.Text().c_str()) : -1; break;
      case 0x53: XlCharacter(op); break;
      case 0x55:
        if (name)
          for (SoftFont& f : out.fonts)
            if (f.xl && f.id == std::atol(name->value.Text().c_str())) f.removed = true;
        break;
      default: break;
    }
  }

 private:
  long current_ = -1, code_ = -1, xlFont_ = -1;
  std::vector<BYTE> xlHeader_;
  SoftGlyph* open_ = nullptr;  // the PCL5 glyph that continuations extend

  // Searches from the newest download back, so a font sent twice under one id gets its characters
  // in the later copy; if that one is removed, an earlier one still live is found. The pointer is
  // good only until the next push_back to the fonts.
  SoftFont* Live(long id, bool xl) {
    for (auto it = out.fonts.rbegin(); it != out.fonts.rend(); ++it)
      if (it->id == id && it->xl == xl && !it->removed) return &*it;
    return nullptr;
  }

  // Rows are padded to whole bytes: a glyph 10 wide and 3 high needs (10 + 7) / 8 = 2 bytes a row,
  // 6 in all.
  void Check(const SoftGlyph& g, const std::string& what) {
    if (size_t((g.width + 7) / 8) * size_t(g.height) != g.bits.size())
      out.errors.push_back(what + ": " + std::to_string(g.bits.size()) + " data bytes for " +
                           std::to_string(g.width) + " x " + std::to_string(g.height));
  }

  // Takes one block of glyph data for the current font. Byte 1 tells two kinds apart: 0 starts a
  // glyph with a 16-byte head followed by rows, another value continues the open glyph with
  // everything after the first 2 bytes.
  void PclCharacter(const std::vector<BYTE>& d) {
    SoftFont* f = Live(current_, false);
    if (!f) {
      out.errors.push_back("a character for no font " + std::to_string(current_));
      return;
    }
    if (!f->Bitmap()) return;  // outline characters: not read here
    if (d.size() < 2 || d[0] != 4) {
      out.errors.push_back("not a bitmap character");
      return;
    }
    if (d[1] == 0) {
      if (d.size() < 16 || d[2] != 14 || d[3] != 1) {
        out.errors.push_back("a short or unknown character descriptor");
        return;
      }
      // A code sent again replaces its glyph. Map elements keep their address when others are
      // added, so open_ can hold on to this one while it waits for more blocks.
      SoftGlyph& g = f->glyphs[code_];
      g = SoftGlyph{};
      g.left = S16(d, 6);
      g.top = S16(d, 8);
      g.width = U16(d, 10);
      g.height = U16(d, 12);
      g.delta = S16(d, 14);
      g.bits.assign(d.begin() + 16, d.end());
      g.pieces = 1;
      open_ = &g;
    } else if (open_) {
      open_->bits.insert(open_->bits.end(), d.begin() + 2, d.end());
      ++open_->pieces;
    } else {
      out.errors.push_back("a continuation without its character");
      return;
    }
    // A character is checked once its data is whole; a short one stays open.
    if (open_ && open_->bits.size() >= size_t((open_->width + 7) / 8) * size_t(open_->height)) {
      // With 20 bytes wanted, blocks of 12 and 8 leave the glyph open after the first and check it
      // after the second. A shorter total never gets here, so Check can complain only of too many
      // bytes. A glyph of zero width or height closes at once.
      Check(*open_, "code " + std::to_string(code_));
      open_ = nullptr;
    }
  }

  // Unlike the PCL5 form, a character comes whole in one operation, so it is checked at once and
  // open_ is not involved. Its 10-byte head is two zero bytes, then left, top, width and height;
  // the size attribute must count head and rows together.
  void XlCharacter(const XlOperation& op) {
    SoftFont* f = Live(xlFont_, true);
    if (!f) {
      out.errors.push_back("a PCL XL character for no font " + std::to_string(xlFont_));
      return;
    }
    if (!f->Bitmap()) return;
    const XlAttribute* code = op.Find(0xA2);
    const XlAttribute* size = op.Find(0xA3);
    const std::vector<BYTE>& d = op.data;
    if (!code || !size || size_t(size->value.Int()) != d.size() || d.size() < 10 || d[0] != 0 || d[1] != 0) {
      out.errors.push_back("a malformed PCL XL bitmap character");
      return;
    }
    SoftGlyph& g = f->glyphs[code->value.Int()];
    g = SoftGlyph{};
    g.left = S16(d, 2);
    g.top = S16(d, 4);
    g.width = U16(d, 6);
    g.height = U16(d, 8);
    g.bits.assign(d.begin() + 10, d.end());
    Check(g, "PCL XL code " + std::to_string(code->value.Int()));
  }
};

}  // namespace

// Looks at removed fonts too and does not tell PCL5 from PCL XL, unlike Live.
const SoftFont* SoftFontSet::Find(long id) const {
  for (auto it = fonts.rbegin(); it != fonts.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}

std::vector<std::string> SoftFontSet::Summary() const {
  std::vector<std::string> lines;
  for (const SoftFont& f : fonts)
    lines.push_back(std::string(f.Bitmap() ? "bitmap " : "outline ") + std::to_string(f.id) + ": " +
                    std::to_string(f.glyphs.size()) + " glyphs");
  return lines;
}

SoftFontSet ReadSoftFonts(const DecodedJob& job) {
  Reader r;
  for (const JobItem& item : job.items) {
    if (item.kind == JobItem::Kind::kPcl) r.Pcl(item);
    if (item.kind == JobItem::Kind::kXl) r.Xl(item);
  }
  return r.out;
}


// --- TrueType fonts -------------------------------------------------------------------


namespace {

uint16_t Be16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) << 8 | uint8_t(s[at + 1])); }
uint32_t Be32(const std::string& s, size_t at) { return uint32_t(Be16(s, at)) << 16 | Be16(s, at + 2); }

// Sums the table as big-endian 32-bit words modulo 2^32, with a short last word filled up with
// zeros: the bytes 00 01 00 00 02 give 0x00010000 + 0x02000000 = 0x02010000.
uint32_t Checksum(const std::string& t) {
  std::string p = t;
  while (p.size() % 4) p += '\0';
  uint32_t sum = 0;
  for (size_t i = 0; i < p.size(); i += 4) sum += Be32(p, i);
  return sum;
}

// Segments from `at`: signature, size (16 or 32 bits), data; up to the null segment.
// Answers the offset after it, or npos.
size_t ReadSegments(TrueTypeSoftFont& font, const std::string& s, size_t at, bool wide, std::vector<std::string>& errors) {
  size_t head = wide ? 6 : 4;
  for (;;) {
    if (at + head > s.size()) {
      errors.push_back("font " + font.id + ": segments run past the header");
      return std::string::npos;
    }
    std::string sig = s.substr(at, 2);
    uint64_t size = wide ? Be32(s, at + 2) : Be16(s, at + 2);
    at += head;
    if (sig == "\xFF\xFF") return size == 0 ? at : std::string::npos;
    // size is 64 bits wide, so a huge declared size cannot wrap the sum and pass the test.
    if (at + size > s.size()) {
      errors.push_back("font " + font.id + ": segment " + sig + " runs past the header");
      return std::string::npos;
    }
    font.segments.push_back({sig, s.substr(at, size_t(size))});
    at += size_t(size);
  }
}

// Unpacks the first GT segment: a 12-byte head with the table count at byte 4, then 16-byte
// entries of tag, checksum, offset and length, the offsets counted from the start of the segment.
// A wrong checksum makes the answer false but the tables are still stored; an entry outside the
// segment stops the reading. A segment too short for its entries is reported as missing.
bool ReadGt(TrueTypeSoftFont& font, std::vector<std::string>& errors) {
  for (auto& [sig, data] : font.segments) {
    if (sig != "GT") continue;
    if (data.size() < 12) break;
    uint16_t n = Be16(data, 4);
    if (12 + 16u * n > data.size()) break;
    bool ok = true;
    for (uint16_t i = 0; i < n; ++i) {
      size_t e = 12 + 16u * i;
      std::string tag = data.substr(e, 4);
      uint32_t sum = Be32(data, e + 4), off = Be32(data, e + 8), len = Be32(data, e + 12);
      if (uint64_t(off) + len > data.size()) {
        errors.push_back("font " + font.id + ": table " + tag + " outside the GT segment");
        return false;
      }
      std::string table = data.substr(off, len);
      if (tag != "gdir" && Checksum(table) != sum) ok = false;
      font.tables[tag] = table;
      font.tableOrder.push_back(tag);
    }
    return ok;
  }
  errors.push_back("font " + font.id + ": no GT segment");
  return false;
}

// The layout is 72 fixed bytes, the segments, then a 2-byte trailer. Segment sizes are 32 bits
// wide in format 16 and 16 bits otherwise. An early return leaves checksumOk false.
void ReadPclHeader(TrueTypeSoftFont& font, const std::string& s, std::vector<std::string>& errors) {
  if (s.size() < 72) {
    errors.push_back("font " + font.id + ": header shorter than 72 bytes");
    return;
  }
  font.header = s.substr(0, 72);
  font.format = uint8_t(s[2]);
  bool wide = font.format == 16;
  size_t end = ReadSegments(font, s, 72, wide, errors);
  if (end == std::string::npos) return;
  if (end + 2 != s.size()) errors.push_back("font " + font.id + ": header bytes after its trailer");
  uint8_t sum = 0;
  // Everything from byte 64 on, the last byte included, must add up to 0 modulo 256: if the bytes
  // before the last sum to 0x1F3, it has to be 0x0D, as 0xF3 + 0x0D = 0x100.
  for (size_t i = 64; i < s.size(); ++i) sum = uint8_t(sum + uint8_t(s[i]));
  bool gt = ReadGt(font, errors);
  font.checksumOk = sum == 0 && gt && end < s.size() && s[end] == 0;
}

// There is no trailer with a checksum byte here, so checksumOk rests on the GT entries alone, and
// the header must end with its null segment.
void ReadXlHeader(TrueTypeSoftFont& font, const std::string& s, std::vector<std::string>& errors) {
  if (s.size() < 8) {
    errors.push_back("font " + font.id + ": PCL XL header shorter than 8 bytes");
    return;
  }
  font.header = s.substr(0, 8);
  size_t end = ReadSegments(font, s, 8, true, errors);
  if (end == std::string::npos) return;
  if (end != s.size()) errors.push_back("font " + font.id + ": bytes after the null segment");
  font.checksumOk = ReadGt(font, errors);
}

std::string Bytes(const std::vector<BYTE>& b) { return std::string(b.begin(), b.end()); }

}  // namespace

const SoftFontChar* TrueTypeSoftFont::Char(uint32_t code) const {
  const SoftFontChar* found = nullptr;
  for (const SoftFontChar& c : chars)
    if (c.code == code) found = &c;
  return found;
}

// Searches the parts as well, which Char does not. A later match replaces an earlier one.
const SoftFontChar* TrueTypeSoftFont::Glyph(uint16_t glyph) const {
  const SoftFontChar* found = nullptr;
  for (const SoftFontChar& c : chars) {
    if (c.glyph == glyph) found = &c;
    for (const SoftFontChar& p : c.parts)
      if (p.glyph == glyph) found = &p;
  }
  return found;
}

const TrueTypeSoftFont* SoftFontReading::Find(const std::string& id) const {
  const TrueTypeSoftFont* found = nullptr;
  for (const TrueTypeSoftFont& f : fonts)
    if (f.id == id) found = &f;
  return found;
}

// Walks the job once with two sets of state: for PCL5 the selected id, the code and the character
// being joined, for PCL XL the open header and the open character. A removal is only noted in
// `removed`; the font itself stays and can still take characters.
SoftFontReading ReadTrueTypeSoftFonts(const DecodedJob& job) {
  SoftFontReading out;
  std::string fontId;
  uint32_t code = 0;
  SoftFontChar pending;
  // SIZE_MAX is a third state: the glyph bytes are complete and only the 2-byte trailer is
  // outstanding.
  size_t pendingWanted = 0;  // glyph bytes still to come; 0: none pending
  uint8_t pendingSum = 0;
  std::map<std::string, TrueTypeSoftFont*> byId;
  auto fontFor = [&](const std::string& id) -> TrueTypeSoftFont* {
    auto it = byId.find(id);
    if (it != byId.end()) return it->second;
    return nullptr;
  };
  // PCL XL state.
  TrueTypeSoftFont* xlFont = nullptr;
  std::string xlHeader;
  std::string xlCharFont;
  SoftFontChar* xlChar = nullptr;
  for (const JobItem& item : job.items) {
    if (item.kind == JobItem::Kind::kPcl) {
      const PclCommand& c = item.pcl;
      if (c.family == '*' && c.group == 'c' && c.terminator == 'D') fontId = c.value;
      if (c.family == '*' && c.group == 'c' && c.terminator == 'E') code = uint32_t(c.Number());
      if (c.family == '*' && c.group == 'c' && c.terminator == 'F' && c.value == "2") out.removed.push_back(fontId);
      // Only TrueType headers (formats 15 and 16); other soft fonts are someone else's.
      if (c.family == ')' && c.group == 's' && c.terminator == 'W' && c.data.size() >= 3 &&
          (c.data[2] == 15 || c.data[2] == 16)) {
        out.fonts.push_back({});
        TrueTypeSoftFont& f = out.fonts.back();
        f.id = fontId;
        f.declaredSize = uint64_t(c.Number());
        f.actualSize = c.data.size();
        ReadPclHeader(f, Bytes(c.data), out.errors);
        // push_back may move the fonts, so the stored pointers are rebuilt after it. Going through
        // the list in order leaves the newest font under a repeated id.
        byId.clear();
        for (auto& g : out.fonts) byId[g.id] = &g;
      }
      if (c.family == '(' && c.group == 's' && c.terminator == 'W') {
        std::string d = Bytes(c.data);
        if (d.size() < 2 || uint8_t(d[0]) != 15) continue;  // a bitmap character
        size_t at = 0;
        if (d[1] == 0) {
          if (pendingWanted) out.errors.push_back("a character begun before the last ended");
          if (d.size() < 8) {
            out.errors.push_back("a character head shorter than 8 bytes");
            continue;
          }
          pending = SoftFontChar{};
          pending.code = code;
          pending.charClass = uint8_t(d[3]);
          uint16_t size = Be16(d, 4);
          pending.glyph = Be16(d, 6);
          // The size field counts itself and the glyph id, 4 bytes in all, so a size of 104 leaves
          // 100 glyph bytes to come. The checksum covers these 4 bytes too, which is why the sum
          // starts with them.
          pendingWanted = size >= 4 ? size - 4u : 0;
          pendingSum = uint8_t(d[4] + d[5] + d[6] + d[7]);
          at = 8;
          if (!pendingWanted) pendingWanted = SIZE_MAX;  // an empty glyph: only the trailer follows
        } else if (!pendingWanted) {
          out.errors.push_back("a continuation without a character");
          continue;
        } else {
          at = 2;
        }
        // Takes what this piece holds of the missing bytes. With 100 wanted, a first piece of 68
        // bytes gives 60 after its 8-byte head and leaves 40; a second of 44 bytes gives those 40
        // after its 2-byte head, and its last 2 bytes are the trailer.
        size_t want = pendingWanted == SIZE_MAX ? 0 : pendingWanted;
        size_t take = std::min(want, d.size() - at);
        for (size_t i = 0; i < take; ++i) pendingSum = uint8_t(pendingSum + uint8_t(d[at + i]));
        pending.data += d.substr(at, take);
        at += take;
        want -= take;
        pendingWanted = want ? want : SIZE_MAX;
        if (!want) {
          if (at == d.size()) continue;  // the trailer comes with the next piece
          if (d.size() - at != 2) out.errors.push_back("a character piece with stray bytes");
          pending.checksumOk = d[at] == 0 && at + 1 < d.size() && uint8_t(pendingSum + uint8_t(d[at + 1])) == 0;
          pendingWanted = 0;
          if (TrueTypeSoftFont* f = fontFor(fontId)) {
            f->chars.push_back(pending);
          } else {
            out.errors.push_back("a character for font " + fontId + " without a header");
          }
        }
      }
    } else if (item.kind == JobItem::Kind::kXl) {
      const XlOperation& op = item.xl;
      auto name = [&]() {
        const XlAttribute* a = op.Find(0xA8);
        return a ? a->value.Text() : std::string();
      };
      switch (op.op) {
        case 0x4F:  // BeginFontHeader
          out.fonts.push_back({});
          out.fonts.back().id = name();
          out.fonts.back().xl = true;
          byId.clear();
          for (auto& g : out.fonts) byId[g.id] = &g;
          xlFont = &out.fonts.back();
          xlHeader.clear();
          break;
        case 0x50:  // ReadFontHeader
          xlHeader += Bytes(op.data);
          break;
        case 0x51:  // EndFontHeader
          if (xlFont) ReadXlHeader(*xlFont, xlHeader, out.errors);
          xlFont = nullptr;
          break;
        case 0x52:  // BeginChar
          xlCharFont = name();
          // The first ReadChar after this goes to chars, further ones up to EndChar become its
          // parts.
          xlChar = nullptr;
          break;
        case 0x53: {  // ReadChar
          std::string d = Bytes(op.data);
          const XlAttribute* cc = op.Find(0xA2);
          SoftFontChar ch;
          ch.code = cc ? uint32_t(cc->value.Int()) : 0;
          if (d.size() < 6) {
            out.errors.push_back("a PCL XL character shorter than its head");
            break;
          }
          ch.charClass = uint8_t(d[1]);
          // The size counts itself and all that follows, so it is the data length less the 2 bytes
          // before it: a class 1 piece with 20 glyph bytes is 30 long and states 28, one of class
          // 0 is 26 long and states 24.
          uint16_t size = Be16(d, 2);
          if (ch.charClass == 1 && d.size() >= 10) {
            ch.leftSideBearing = int16_t(Be16(d, 4));
            ch.advance = Be16(d, 6);
            ch.glyph = Be16(d, 8);
            ch.data = d.substr(10);
            if (size != d.size() - 2) out.errors.push_back("a class-1 character whose size is not its data's");
          } else {
            ch.glyph = Be16(d, 4);
            ch.data = d.substr(6);
            if (size != d.size() - 2) out.errors.push_back("a class-0 character whose size is not its data's");
          }
          TrueTypeSoftFont* f = fontFor(xlCharFont);
          if (!f) {
            out.errors.push_back("a character for font " + xlCharFont + " without a header");
          } else if (xlChar) {
            xlChar->parts.push_back(ch);
          } else {
            f->chars.push_back(ch);
            xlChar = &f->chars.back();
          }
          break;
        }
        case 0x54:  // EndChar
          xlChar = nullptr;
          break;
        case 0x55:  // RemoveFont
          out.removed.push_back(name());
          break;
        default:
          break;
      }
    }
  }
  // Also true for SIZE_MAX, when the glyph bytes came but the trailer did not.
  if (pendingWanted) out.errors.push_back("a character that never ended");
  return out;
}

}  // namespace zbtest
