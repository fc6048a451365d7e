/*
 * Walks a printer driver's EMF journal from its four-byte tag to the page table and builds a
 * DecodedJournal. Run cuts out each record by its size field, Check tests its layout and unpacks
 * bitmaps, and Place fits it into the document, using state left by earlier records: the open
 * page, the open path and the live handles. Decoding stops at the first misfit, so the result
 * holds at most one error beside what was read before it. The two run decoders at the end unpack
 * image bits and can also be called alone.
 */
#include "journal_decoder.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace zbtest {
namespace {

// Little-endian. A read past the end gives 0, so a caller that must tell a missing field from a
// zero checks the size first.
uint32_t Get32(const std::vector<BYTE>& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::string Hex(size_t v) {
  char t[32];
  snprintf(t, sizeof t, "%zu", v);
  return t;
}

// Sizes of the records whose size never varies.
int FixedSize(uint32_t type) {
  switch (type) {
    case 18: case 19: case 20: case 21: case 22: case 24: case 25: case 37: case 40: case 58: case 67: return 12;
    case 13: case 27: return 16;
    case 23: return 32;
    case 38: return 28;
    case 39: return 24;
    case 59: case 60: case 61: return 8;
    case 62: case 63: case 64: return 24;
    case 75: return 20;
    case 82: return 332;
    case 108: return 44;
    case 115: return 128;
    default: return -1;
  }
}

bool KnownType(uint32_t type) {
  // A new variable-size type must be added here, or Run rejects it, and needs its own case in
  // Check, which otherwise accepts its layout untested.
  static const std::set<uint32_t> kVariable = {5, 6, 76, 81, 84, 94, 95, 106, 107, 111, 112, 116, 117, 14};
  return FixedSize(type) > 0 || kVariable.count(type);
}

// Records allowed only between a path's start (59) and its end (60), which Place handles
// separately.
bool PathRecord(uint32_t type) { return type == 27 || type == 5 || type == 6 || type == 61; }

class Reader {
 public:
  explicit Reader(const std::vector<BYTE>& s) : s_(s) {}

  DecodedJournal Run() {
    if (s_.size() < 4 || memcmp(s_.data(), "ZEMF", 4) != 0) return Error("missing ZEMF tag"), std::move(out_);
    size_t at = 4;
    bool sawTable = false;
    while (at < s_.size()) {
      if (sawTable) {
        Error("records after the page table");
        break;
      }
      if (at + 8 > s_.size()) {
        Error("record header cut off at " + Hex(at));
        break;
      }
      JournalRecord r;
      uint32_t rawType = Get32(s_, at), size = Get32(s_, at + 4);
      r.type = rawType & 0x7FFFFFFF;
      r.compressed = rawType & 0x80000000u;
      r.offset = at;
      // The size counts the 8-byte header. A smaller one must not pass, since with 0 the loop
      // would never advance.
      if (size < 8 || at + size > s_.size()) {
        Error("record of type " + Hex(r.type) + " cut off at " + Hex(at));
        break;
      }
      r.bytes.assign(s_.begin() + at, s_.begin() + at + size);
      at += size;
      if (!KnownType(r.type)) {
        Error("unknown record type " + Hex(r.type));
        break;
      }
      if (r.compressed && r.type != 76 && r.type != 81) {
        Error("bit 31 on type " + Hex(r.type));
        break;
      }
      if (!Check(r)) break;
      // Stored before it is placed, because pages refer to records by index; a record that Place
      // rejects therefore stays in the list.
      out_.records.push_back(std::move(r));
      if (!Place(out_.records.size() - 1)) break;
      if (out_.records.back().type == 14) sawTable = true;
    }
    if (!sawTable && out_.errors.empty()) Error("no page table");
    return std::move(out_);
  }

 private:
  void Error(const std::string& e) { out_.errors.push_back(e); }

  // A tag's size counts its 8-byte head, so size 12 means a 4-byte value. The list must run to the
  // record's last byte and close with tag 0 of size 12 and value 0, which is checked but not
  // handed out.
  bool Tags(const JournalRecord& r, size_t offset, size_t length, std::vector<JournalTag>* tags) {
    if (offset + length != r.size()) return Error("tag list of record " + Hex(r.type) + " does not fill it"), false;
    size_t at = offset, end = offset + length;
    bool ended = false;
    while (at < end) {
      if (ended) return Error("tags after the terminator"), false;
      if (at + 8 > end) return Error("tag cut off"), false;
      uint32_t tag = r.U32(at), size = r.U32(at + 4);
      if (size < 8 || at + size > end) return Error("tag " + Hex(tag) + " has a bad size"), false;
      JournalTag t;
      t.tag = tag;
      t.value.assign(r.bytes.begin() + at + 8, r.bytes.begin() + at + size);
      if (tag == 0) {
        if (size != 12 || t.U32() != 0) return Error("bad tag terminator"), false;
        ended = true;
      } else {
        tags->push_back(std::move(t));
      }
      at += size;
    }
    if (!ended) return Error("missing tag terminator"), false;
    return true;
  }

  // The bitmap info at `info` and the bits of an image or pattern record.
  bool Bitmap(JournalRecord& r, uint32_t info, uint32_t infoBytes, uint32_t bits, uint32_t bitsBytes, uint32_t raw,
              bool image) {
    // Info, bits and the end of the record must join without a gap. At least 44 bytes of info keep
    // the header reads below inside the record.
    if (info + infoBytes != bits || bits + bitsBytes != r.size() || infoBytes < 44)
      return Error("bitmap offsets of record " + Hex(r.type) + " disagree with its size"), false;
    if (r.U32(info) != 40 || (r.U32(info + 12) & 0xFFFF) != 1) return Error("bad bitmap header"), false;
    r.bitmapWidth = r.I32(info + 4);
    r.bitmapHeight = r.I32(info + 8);
    r.bitCount = r.U32(info + 12) >> 16;
    uint32_t entries = r.bitCount == 1 ? 2 : r.bitCount == 4 ? 16 : r.bitCount == 8 ? 256 : 0;
    if (r.bitCount != 1 && r.bitCount != 4 && r.bitCount != 8 && r.bitCount != 24)
      return Error("bad bit count " + Hex(r.bitCount)), false;
    // An 8-bit image needs 40 + 4 * 256 = 1064 bytes. A 24-bit one has no colour table but still 4
    // bytes behind its header.
    if (infoBytes != (entries ? 40 + 4 * entries : 44)) return Error("colour table size disagrees"), false;
    for (uint32_t i = 0; i < entries; ++i) {
      // Swaps red and blue: 0x00112233 in the stream becomes 0x00332211.
      uint32_t q = r.U32(info + 40 + 4 * i);
      r.colorTable.push_back((q >> 16 & 0xFF) | (q & 0xFF00) | (q & 0xFF) << 16);
    }
    if (r.bitmapWidth <= 0) return Error("bad bitmap width"), false;
    // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, so (240 + 31) / 32 * 4 = 32
    // bytes.
    uint64_t rowBytes = (uint64_t(r.bitmapWidth) * r.bitCount + 31) / 32 * 4;
    // A negative height marks a top-down bitmap with as many rows. Widening before the negation
    // keeps the lowest 32-bit value from overflowing.
    uint64_t rows = uint64_t(r.bitmapHeight < 0 ? -int64_t(r.bitmapHeight) : r.bitmapHeight);
    uint64_t expected = rowBytes * rows;
    // The bitmap pages of the manual-duplex instructions store their bits raw with 0 here.
    if (image && raw != expected && (r.compressed || raw != 0))
      return Error("raw size disagrees with the bitmap"), false;
    const BYTE* data = r.bytes.data() + bits;
    if (!r.compressed) {
      if (bitsBytes != expected) return Error("bits size disagrees with the bitmap"), false;
      r.bits.assign(data, data + bitsBytes);
      return true;
    }
    // 24-bit images are coded in pixels, row by row; the others are one byte stream over the whole
    // bitmap, row padding included.
    bool decoded = r.bitCount == 24 ? DecodeRgbRuns(data, bitsBytes, size_t(rowBytes), size_t(r.bitmapWidth),
                                                    size_t(rows), &r.bits)
                                    : DecodeByteRuns(data, bitsBytes, size_t(expected), &r.bits);
    if (!decoded) return Error("bits do not decode to the raw size"), false;
    return true;
  }

  // The variable-size cases test the minimum size first, because a field read beyond the end would
  // give 0. Place relies on these tests when it reads fields at fixed offsets.
  bool Check(JournalRecord& r) {
    size_t n = r.size();
    int fixed = FixedSize(r.type);
    if (fixed > 0 && n != size_t(fixed)) return Error("record " + Hex(r.type) + " has size " + Hex(n)), false;
    switch (r.type) {
      case 5:
      case 6: {
        if (n < 28 || n != 28 + 8 * size_t(r.U32(24))) return Error("poly record size disagrees with its count"), false;
        if (r.type == 5 && r.U32(24) % 3) return Error("Bezier count not a multiple of 3"), false;
        return true;
      }
      case 75:
        if (r.U32(8) != 0) return Error("clip region record with a region"), false;
        return true;
      case 84: {
        if (n < 76 || r.U32(48) != 76) return Error("text record header"), false;
        size_t count = r.U32(44), arrayOffset = r.U32(72);
        // The array follows the 2-byte characters without padding: 3 characters put it at 82, and
        // the record ends at 106 with 8-byte entries or at 94 with 4-byte ones.
        size_t per = out_.playback ? 4 : 8;
        if (arrayOffset != 76 + 2 * count || n != arrayOffset + per * count)
          return Error("text record size disagrees with its count"), false;
        return true;
      }
      case 94:
        if (n < 32 || r.U32(16) != 32) return Error("pattern brush header"), false;
        return Bitmap(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), 0, false);
      case 95: {
        if (n < 56) return Error("extended pen cut off"), false;
        size_t entries = r.U32(48);
        // One entry slot is present even when the count is 0, so the shortest header is 56 bytes.
        size_t header = 52 + 4 * (entries ? entries : 1);
        if (r.U32(36) == 6) {
          if (r.U32(12) != header) return Error("pattern pen offsets"), false;
          return Bitmap(r, r.U32(12), r.U32(16), r.U32(20), r.U32(24), 0, false);
        }
        if (n != header || r.U32(12) || r.U32(16) || r.U32(20) || r.U32(24))
          return Error("extended pen size disagrees with its entries"), false;
        return true;
      }
      case 76:
        if (n < 104 || r.U32(84) != 104) return Error("BITBLT header"), false;
        return Bitmap(r, 104, r.U32(88), r.U32(92), r.U32(96), r.U32(100), true);
      case 81:
        if (n < 84 || r.U32(48) != 84) return Error("STRETCHDIBITS header"), false;
        return Bitmap(r, 84, r.U32(52), r.U32(56), r.U32(60), r.U32(64), true);
      case 111: {
        if (n < 40 || r.U32(32) != 40) return Error("glyph image header"), false;
        // One bit per pixel, rows padded to whole bytes: 10 by 3 pixels give 2 * 3 = 6 bytes and a
        // record of 46.
        size_t m = (size_t(r.U32(24)) + 7) / 8 * r.U32(28);
        if (r.U32(36) != m || n != 40 + m) return Error("glyph image size disagrees"), false;
        return true;
      }
      case 106:
        if (n < 20 || r.U32(16) != 20) return Error("page start header"), false;
        return true;
      case 107:
        if (n < 20) return Error("pass-through cut off"), false;
        return true;
      case 112:
        if (n < 64 || r.U32(60) != 64) return Error("job record header"), false;
        return true;
      case 116:
        if (n < 16 || r.U32(12) != 16) return Error("job options header"), false;
        return true;
      case 115: {
        if (r.U32(8) != 108 || r.U32(12) != 16 || r.U32(124) != 128) return Error("page end layout"), false;
        return true;
      }
      case 14: {
        if (n < 16) return Error("page table cut off"), false;
        uint32_t pages = r.U32(8) & 0xFFFF, row = r.U32(8) >> 16;
        // A row has 36 bytes, an offset and eight properties, so two pages make 16 + 72 = 88. The
        // total stands in the header and again in the last four bytes.
        if (n != 16 + 36 * size_t(pages) || r.U32(n - 4) != n || r.U32(4) != n)
          return Error("page table size disagrees with its pages"), false;
        if (row != (pages ? 36u : 0u)) return Error("page table row length"), false;
        return true;
      }
      default: return true;
    }
  }

  bool Handle(uint32_t h, const char* what) {
    if (!live_.count(h)) return Error(std::string(what) + " of handle " + Hex(h) + " before it is created"), false;
    return true;
  }

  // The record's place in the document: job records first, pages between their start and
  // end records, the page table last.
  bool Place(size_t index) {
    // Document-level records return early, so what passes the page test further down belongs to
    // the open page and is counted there.
    JournalRecord& r = out_.records[index];
    uint32_t t = r.type;
    if (t == 112) {
      if (job_) return Error("second job record"), false;
      job_ = true;
      out_.playback = r.U32(12);
      char model[33] = {};
      // The name may fill its 32 bytes without a NUL; the zeroed 33rd byte ends it.
      memcpy(model, r.bytes.data() + 24, 32);
      out_.model = model;
      return Tags(r, r.U32(60), r.U32(56), &out_.jobTags);
    }
    if (!job_ && t != 14) return Error("record " + Hex(t) + " before the job record"), false;
    if (t == 116) {
      if (options_) return Error("second job options record"), false;
      options_ = true;
      return Tags(r, r.U32(12), r.U32(8), &out_.optionTags);
    }
    if (t != 14 && !options_) return Error("job options record missing"), false;
    if (t == 117) {
      out_.settings.emplace_back(r.bytes.begin() + 8, r.bytes.end());
      // A settings record ahead of a page start marks where that page begins, and the first of
      // several wins. The offset is kept plus one so that 0 can mean none.
      if (!page_ && !pendingStart_) pendingStart_ = r.offset + 1;
      return true;
    }
    if (t == 106) {
      if (page_) return Error("page start inside a page"), false;
      JournalPage p;
      p.number = r.U32(8);
      if (p.number != out_.pages.size() + 1) return Error("page number " + Hex(p.number) + " out of order"), false;
      p.firstOffset = pendingStart_ ? pendingStart_ - 1 : r.offset;
      pendingStart_ = 0;
      if (!Tags(r, r.U32(16), r.U32(12), &p.tags)) return false;
      out_.pages.push_back(std::move(p));
      page_ = true;
      // In playback mode handles end with their page; otherwise one created on an earlier page
      // stays usable.
      if (out_.playback) live_.clear();
      return true;
    }
    if (t == 14) {
      if (page_) return Error("page table inside a page"), false;
      return Table(r);
    }
    if (!page_) return Error("record " + Hex(t) + " outside a page"), false;
    JournalPage& p = out_.pages.back();
    if (t == 115) {
      if (openPath_) return Error("open path at the page end"), false;
      // Each value ends a 12-byte entry, the first at 16: property 0 is read at 24, property 7 at
      // 108.
      for (int i = 0; i < 8; ++i) p.properties[i] = r.U32(16 + 12 * i + 8);
      p.ended = true;
      page_ = false;
      return true;
    }
    p.records.push_back(index);
    // Pass-through records are counted but add nothing to the byte total; Table compares both sums
    // with the page's row.
    if (t == 107) {
      ++p.recordCount;
    } else {
      ++p.recordCount;
      p.recordBytes += uint32_t(r.size());
    }
    if (openPath_ && !PathRecord(t) && t != 60) return Error("open path before record " + Hex(t)), false;
    if (t == 59) {
      if (openPath_) return Error("path begun inside a path"), false;
      openPath_ = true;
    } else if (t == 60) {
      if (!openPath_) return Error("path ended without a beginning"), false;
      openPath_ = false;
    } else if (PathRecord(t) && !openPath_) {
      return Error("path record " + Hex(t) + " outside a path"), false;
    }
    // These types create an object whose handle stands at offset 8; creating a live handle again
    // is accepted.
    if (t == 38 || t == 39 || t == 82 || t == 94 || t == 95) live_.insert(r.U32(8));
    if (t == 37 && !Handle(r.U32(8), "selection")) return false;
    if (t == 111 && !Handle(r.U32(8), "glyph image")) return false;
    if (t == 40) {
      if (!Handle(r.U32(8), "deletion")) return false;
      live_.erase(r.U32(8));
    }
    return true;
  }

  // Compares the rows with what was gathered from the pages. Page 2 has its offset at 12 + 36 = 48
  // and its properties from 52.
  bool Table(const JournalRecord& r) {
    uint32_t pages = r.U32(8) & 0xFFFF;
    if (pages != out_.pages.size()) return Error("page table counts " + Hex(pages) + " pages"), false;
    for (uint32_t i = 0; i < pages; ++i) {
      DecodedJournal::Row row;
      row.offset = r.U32(12 + 36 * i);
      for (int k = 0; k < 8; ++k) row.properties[k] = r.U32(12 + 36 * i + 4 + 4 * k);
      const JournalPage& p = out_.pages[i];
      if (row.offset != p.firstOffset) return Error("page table offset of page " + Hex(i + 1)), false;
      if (p.ended && memcmp(row.properties, p.properties, sizeof row.properties) != 0)
        return Error("page table properties of page " + Hex(i + 1) + " differ from its end"), false;
      // Properties 5 and 6 are the byte and record totals; settings, page start and page end
      // records are in neither.
      if (row.properties[5] != p.recordBytes || row.properties[6] != p.recordCount)
        return Error("page table counts of page " + Hex(i + 1) + " differ from its records"), false;
      out_.table.push_back(row);
    }
    return true;
  }

  const std::vector<BYTE>& s_;
  DecodedJournal out_;
  bool job_ = false, options_ = false, page_ = false, openPath_ = false;
  size_t pendingStart_ = 0;
  std::set<uint32_t> live_;
};

}  // namespace

// The index counts 4-byte words, while the record's U32 takes a byte offset.
uint32_t JournalTag::U32(size_t index) const { return Get32(value, 4 * index); }
uint32_t JournalRecord::U32(size_t at) const { return Get32(bytes, at); }

const JournalTag* JournalPage::Tag(uint32_t tag) const {
  for (const JournalTag& t : tags)
    if (t.tag == tag) return &t;
  return nullptr;
}

const JournalTag* DecodedJournal::JobTag(uint32_t tag) const {
  for (const JournalTag& t : jobTags)
    if (t.tag == tag) return &t;
  return nullptr;
}

// The page counts from 0 and is not range-checked, so it must be below pages.size().
std::vector<uint32_t> DecodedJournal::Types(size_t page) const {
  std::vector<uint32_t> out;
  for (size_t i : pages[page].records) out.push_back(records[i].type);
  return out;
}

std::string DecodedJournal::Describe() const {
  std::string out = Hex(records.size()) + " records, " + Hex(pages.size()) + " pages";
  for (const std::string& e : errors) out += "; " + e;
  return out;
}

DecodedJournal DecodeJournal(const std::vector<BYTE>& stream) { return Reader(stream).Run(); }

// Codes 0 to 127 copy the next code + 1 bytes, -1 to -127 repeat the next byte 1 - code times, and
// -128 is refused. So 02 41 42 43 FE 55 gives 41 42 43 55 55 55. After a failure `out` keeps the
// part decoded so far.
bool DecodeByteRuns(const BYTE* data, size_t size, size_t raw, std::vector<BYTE>* out) {
  out->clear();
  size_t i = 0;
  while (i < size) {
    int code = int8_t(data[i++]);
    if (code >= 0) {
      size_t n = size_t(code) + 1;
      if (i + n > size || out->size() + n > raw) return false;
      out->insert(out->end(), data + i, data + i + n);
      i += n;
    } else if (code != -128) {
      size_t n = size_t(1 - code);
      if (i >= size || out->size() + n > raw) return false;
      out->insert(out->end(), n, data[i++]);
    } else {
      return false;
    }
  }
  return out->size() == raw;
}

// Each row must be filled to exactly `width` pixels, so no run crosses into the next. rowBytes
// must be at least 3 * width, because pixels are written without a check against it.
bool DecodeRgbRuns(const BYTE* data, size_t size, size_t rowBytes, size_t width, size_t rows, std::vector<BYTE>* out) {
  // Zeroing first leaves the padding at the row ends 0, as the codes cover pixels only.
  out->assign(rowBytes * rows, 0);
  size_t i = 0;
  for (size_t y = 0; y < rows; ++y) {
    BYTE* row = out->data() + y * rowBytes;
    size_t x = 0;
    while (x < width) {
      if (i >= size) return false;
      BYTE code = data[i++];
      if (code == 0) return false;
      if (code < 0x80) {
        size_t n = code;
        if (x + n > width || i + 3 * n > size) return false;
        memcpy(row + 3 * x, data + i, 3 * n);
        i += 3 * n;
        x += n;
      } else if (code < 0xC0) {
        if (i >= size) return false;
        // A white run with a 14-bit count and no stored colour: 81 2C means 1 * 256 + 44 = 300
        // pixels.
        size_t n = size_t(code & 0x3F) * 256 + data[i++];
        if (n == 0 || x + n > width) return false;
        memset(row + 3 * x, 0xFF, 3 * n);
        x += n;
      } else {
        // Repeats one stored pixel 1 to 63 times: C5 and three bytes give 5 pixels.
        size_t n = code & 0x3F;
        if (n == 0 || x + n > width || i + 3 > size) return false;
        for (size_t k = 0; k < n; ++k) memcpy(row + 3 * (x + k), data + i, 3);
        i += 3;
        x += n;
      }
    }
  }
  // Input left over after the last row is a failure too.
  return i == size;
}

}  // namespace zbtest
