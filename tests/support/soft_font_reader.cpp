#include "support/soft_font_reader.h"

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
      for (SoftFont& f : out.fonts)
        if (op == 0 || (op == 2 && f.id == current_)) f.removed = true;
    } else if (c.family == ')' && c.group == 's' && c.terminator == 'W') {
      SoftFont f;
      f.id = current_;
      f.header = c.data;
      f.format = c.data.size() > 2 ? c.data[2] : 0;
      f.offset = item.offset;
      out.fonts.push_back(f);
      open_ = nullptr;
    } else if (c.family == '(' && c.group == 's' && c.terminator == 'W') {
      PclCharacter(c.data);
    }
  }

  void Xl(const JobItem& item) {
    const XlOperation& op = item.xl;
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

  SoftFont* Live(long id, bool xl) {
    for (auto it = out.fonts.rbegin(); it != out.fonts.rend(); ++it)
      if (it->id == id && it->xl == xl && !it->removed) return &*it;
    return nullptr;
  }

  void Check(const SoftGlyph& g, const std::string& what) {
    if (size_t((g.width + 7) / 8) * size_t(g.height) != g.bits.size())
      out.errors.push_back(what + ": " + std::to_string(g.bits.size()) + " data bytes for " +
                           std::to_string(g.width) + " x " + std::to_string(g.height));
  }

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
      Check(*open_, "code " + std::to_string(code_));
      open_ = nullptr;
    }
  }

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

}  // namespace zbtest
