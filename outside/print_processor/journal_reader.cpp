/*
 * Checks a whole journal stream and builds the record and page lists the print processor plays
 * from. ReadJournal hands the bytes to a Reader, whose Run walks them record by record: CheckSize
 * holds a record's size, offsets and image bits against its type, then Place applies the ordering
 * rules and fills the pages. Place relies on fields whose presence CheckSize has established, and
 * CheckSize relies on the playback flag Place took from the job record. The first failure ends the
 * walk. Records point into the caller's buffer, so it must outlive the Journal unchanged.
 */
#include "outside/print_processor/journal_reader.h"

#include <cstdint>
#include <cstring>
#include <set>

namespace processor {

namespace {

using namespace journal;

DWORD Read32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// Sizes include the 8-byte header of type and size, so 8 means a record without a body. The -1
// sends a type on to Variable; a type in neither list is refused by Run.
int FixedSize(DWORD type) {
  switch (type) {
    case kSetBkMode: case kSetPolyFillMode: case kSetRop2: case kSetStretchBltMode: case kSetTextAlign:
    case kSetTextColor: case kSetBkColor: case kSelectObject: case kDeleteObject: case kSetMiterLimit:
    case kSelectClipPath:
      return 12;
    case kSetBrushOrgEx: case kMoveToEx: return 16;
    case kSetColorAdjustment: return 32;
    case kCreatePen: return 28;
    case kCreateBrushIndirect: return 24;
    case kBeginPath: case kEndPath: case kCloseFigure: return 8;
    case kFillPath: case kStrokeAndFillPath: case kStrokePath: return 24;
    case kExtSelectClipRgn: return 20;
    case kExtCreateFontIndirectW: return 332;
    case kRopRectangle: return 44;
    case kPageEnd: return 128;
    default: return -1;
  }
}

// A type added here also needs a case in CheckSize if it has counts or offsets: the default there
// accepts any size, as it does for kSettings.
bool Variable(DWORD type) {
  switch (type) {
    case kPolyBezierTo: case kPolylineTo: case kBitBlt: case kStretchDIBits: case kExtTextOutW:
    case kCreateDibPatternBrushPt: case kExtCreatePen: case kPageStart: case kPassThrough: case kGlyphImage:
    case kJob: case kJobOptions: case kSettings: case kPageTable:
      return true;
    default: return false;
  }
}

bool PathPart(DWORD type) {
  return type == kMoveToEx || type == kPolyBezierTo || type == kPolylineTo || type == kCloseFigure;
}

// A code of 0 to 127 copies the next code + 1 bytes, and -1 to -127 repeats the next byte 1 - code
// times. For example 02 0A 0B 0C FE 07 gives 0A 0B 0C 07 07 07, FE being -2 and so a run of three.
// Runs may cross bitmap rows, because only the total is known here.
bool DecodeByteRuns(const BYTE* in, size_t n, size_t raw, std::vector<BYTE>* out) {
  out->clear();
  out->reserve(raw);
  for (size_t i = 0; i < n;) {
    int code = int8_t(in[i++]);
    if (code >= 0) {
      size_t k = size_t(code) + 1;
      if (i + k > n || out->size() + k > raw) return false;
      out->insert(out->end(), in + i, in + i + k);
      i += k;
    } else if (code != -128) {
      size_t k = size_t(1 - code);
      if (i >= n || out->size() + k > raw) return false;
      out->insert(out->end(), k, in[i++]);
    } else {
      // -128 has no meaning in this coding and is refused rather than skipped.
      return false;
    }
  }
  return out->size() == raw;
}

// Unlike the byte runs, these count whole pixels and must end at the row's edge. Codes 01 to 7F
// are followed by that many literal pixels, 80 to BF make a white run, and C0 to FF repeat one
// pixel up to 63 times.
bool DecodeRgbRuns(const BYTE* in, size_t n, size_t rowBytes, size_t width, size_t rows, std::vector<BYTE>* out) {
  if (width * 3 > rowBytes) return false;
  // Zero filling settles the padding after the last pixel of a row, which the runs do not cover.
  out->assign(rowBytes * rows, 0);
  size_t i = 0;
  for (size_t y = 0; y < rows; ++y) {
    BYTE* row = out->data() + y * rowBytes;
    for (size_t x = 0; x < width;) {
      if (i >= n) return false;
      BYTE code = in[i++];
      size_t k;
      if (code == 0) return false;
      if (code < 0x80) {
        k = code;
        if (x + k > width || i + 3 * k > n) return false;
        memcpy(row + 3 * x, in + i, 3 * k);
        i += 3 * k;
      } else if (code < 0xC0) {
        if (i >= n) return false;
        // The white run's length has 14 bits, the low six of the code first: 81 2C is 1 * 256 + 44
        // = 300 pixels.
        k = size_t(code & 0x3F) * 256 + in[i++];
        if (!k || x + k > width) return false;
        memset(row + 3 * x, 0xFF, 3 * k);
      } else {
        k = code & 0x3F;
        if (!k || x + k > width || i + 3 > n) return false;
        for (size_t j = 0; j < k; ++j) memcpy(row + 3 * (x + j), in + i, 3);
        i += 3;
      }
      x += k;
    }
  }
  // Input left over after the last row is as much an error as input that runs out.
  return i == n;
}

class Reader {
 public:
  Reader(const std::vector<BYTE>& data, Journal* out) : data_(data), out_(out) {}

  bool Run() {
    if (!IsJournal(data_)) return Fail("the datatype tag is missing");
    size_t at = 4;
    bool table = false;
    while (at < data_.size()) {
      if (table) return Fail("records follow the page table");
      if (data_.size() - at < 8) return Fail("a record is cut off");
      DWORD raw = Read32(&data_[at]), size = Read32(&data_[at + 4]);
      // A size below 8 would not cover the header, and a size of 0 would keep the loop on the same
      // record. The comparison with the bytes left avoids adding an unchecked size to the offset.
      if (size < 8 || size > data_.size() - at) return Fail("a record is cut off");
      Record r;
      r.type = raw & ~kCompressedBit;
      r.data = &data_[at];
      r.size = size;
      at += size;
      bool compressed = raw & kCompressedBit;
      if (FixedSize(r.type) < 0 && !Variable(r.type)) return Fail("an unknown record type");
      if (compressed && r.type != kBitBlt && r.type != kStretchDIBits) return Fail("bit 31 on a record that is no image");
      if (!CheckSize(r, compressed)) return false;
      out_->records.push_back(std::move(r));
      // Place gets an index because pages keep indices, which stay valid while the records vector
      // grows.
      if (!Place(out_->records.size() - 1)) return false;
      if (out_->records.back().type == kPageTable) table = true;
    }
    if (!table) return Fail("the page table is missing");
    return true;
  }

  std::string error;

 private:
  bool Fail(const char* what) {
    error = what;
    return false;
  }

  // A tag list fills its record from `offset` on, or up to `end` when its record has a
  // tail after the list.
  bool Tags(const Record& r, DWORD offset, DWORD length, std::vector<TagValue>* tags, DWORD end = 0) {
    if (!end) end = r.size;
    // The offset is tested first so that the subtraction cannot wrap.
    if (offset > end || length != end - offset) return Fail("a tag list disagrees with its record");
    DWORD at = offset;
    bool ended = false;
    while (at < end) {
      if (ended) return Fail("tags follow the tag terminator");
      if (end - at < 8) return Fail("a tag is cut off");
      DWORD tag = r.U32(at), size = r.U32(at + 4);
      if (size < 8 || size > end - at) return Fail("a tag's size disagrees with its list");
      if (tag == kTagEnd) {
        if (size != 12 || r.U32(at + 8) != 0) return Fail("a bad tag terminator");
        ended = true;
      } else if (tags && size == 12) {
        tags->push_back(TagValue{tag, size, r.U32(at + 8)});
      }
      at += size;
    }
    if (!ended) return Fail("a tag list without its terminator");
    return true;
  }

  // The info must be followed directly by the bits, and the bits must reach the end of the record.
  // `image` is false for pattern brushes and pens, which carry no raw size to compare.
  bool Bitmap(Record& r, bool compressed, DWORD info, DWORD infoBytes, DWORD bits, DWORD bitsBytes, DWORD raw,
              bool image) {
    if (info > r.size || infoBytes > r.size - info || bits != info + infoBytes || bitsBytes != r.size - bits ||
        infoBytes < 44)
      return Fail("bitmap offsets disagree with the record");
    if (r.U32(info) != 40 || (r.U32(info + 12) & 0xFFFF) != 1) return Fail("a bad bitmap header");
    LONG width = r.I32(info + 4), height = r.I32(info + 8);
    DWORD count = r.U32(info + 12) >> 16;
    // Zero entries stands for 24 bits a pixel, which has no palette but still carries four bytes
    // after the 40-byte header, hence the 44 below.
    DWORD entries = count == 1 ? 2 : count == 4 ? 16 : count == 8 ? 256 : 0;
    if (!entries && count != 24) return Fail("a bad bit count");
    if (infoBytes != (entries ? 40 + 4 * entries : 44)) return Fail("a colour table of the wrong size");
    // A negative height is allowed and counts its absolute value in rows. The lowest LONG is
    // refused because it has no positive counterpart.
    if (width <= 0 || height == 0 || height == LONG(0x80000000)) return Fail("a bad bitmap size");
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words,
    // so 32 bytes of which 30 hold pixels. In 64 bits neither this nor the product with the rows
    // can wrap before the cap is tested.
    uint64_t rowBytes = (uint64_t(width) * count + 31) / 32 * 4;
    uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
    uint64_t expected = rowBytes * rows;
    if (expected > 0x40000000u) return Fail("an image too large");
    // The manual-duplex instruction pages store their bits raw with 0 here.
    if (image && raw != expected && (compressed || raw != 0))
      return Fail("an image's raw size disagrees with its bitmap");
    const BYTE* in = r.data + bits;
    if (!compressed) {
      if (bitsBytes != expected) return Fail("an image's bits disagree with its bitmap");
      r.bits.assign(in, in + bitsBytes);
      return true;
    }
    bool ok = count == 24 ? DecodeRgbRuns(in, bitsBytes, size_t(rowBytes), size_t(width), size_t(rows), &r.bits)
                          : DecodeByteRuns(in, bitsBytes, size_t(expected), &r.bits);
    if (!ok) return Fail("image bits do not decode to their raw size");
    return true;
  }

  bool CheckSize(Record& r, bool compressed) {
    int fixed = FixedSize(r.type);
    if (fixed > 0) {
      if (r.size != DWORD(fixed)) return Fail("a record's size disagrees with its type");
      if (r.type == kExtSelectClipRgn && r.U32(8) != 0) return Fail("a clip region record carries a region");
      // The 128 bytes are a 16-byte head, 108 bytes of tags and a closing copy of the record size
      // at 124, which is why the tag list gets an explicit end.
      if (r.type == kPageEnd && (r.U32(8) != 108 || r.U32(12) != 16 || r.U32(124) != 128))
        return Fail("a bad page end");
      return r.type != kPageEnd || Tags(r, 16, 108, nullptr, 124);
    }
    switch (r.type) {
      case kPolyBezierTo:
      case kPolylineTo:
        // Points of 8 bytes start at 28, so three points make 52 bytes. The 64-bit sum keeps a
        // huge count from wrapping round to a matching size.
        if (r.size < 28 || uint64_t(r.size) != 28 + 8 * uint64_t(r.U32(24))) return Fail("a point count disagrees");
        if (r.type == kPolyBezierTo && r.U32(24) % 3) return Fail("a Bezier count that is not whole triples");
        return true;
      case kExtTextOutW: {
        if (r.size < 76 || r.U32(48) != 76) return Fail("a bad text record");
        // Two-byte characters are followed by their advances, 4 bytes each for playback and 8
        // otherwise. Five characters put the array at 86 and end the record at 106 or 126. The
        // flag is known by now, since Place refuses text ahead of the job record.
        uint64_t n = r.U32(44), array = r.U32(72), per = out_->playback ? 4 : 8;
        if (array != 76 + 2 * n || uint64_t(r.size) != array + per * n) return Fail("a character count disagrees");
        return true;
      }
      case kCreateDibPatternBrushPt:
        if (r.size < 32 || r.U32(16) != 32) return Fail("a bad pattern brush");
        return Bitmap(r, false, r.U32(16), r.U32(20), r.U32(24), r.U32(28), 0, false);
      case kExtCreatePen: {
        if (r.size < 56) return Fail("an extended pen is cut off");
        // Room for one style entry is there even when the count is 0, so the smallest header is 56
        // bytes.
        uint64_t n = r.U32(48), header = 52 + 4 * (n ? n : 1);
        // Brush style 6 is BS_DIBPATTERNPT: a bitmap follows the style entries.
        if (r.U32(36) == 6) {
          if (r.U32(12) != header) return Fail("a pattern pen's offsets disagree");
          return Bitmap(r, false, r.U32(12), r.U32(16), r.U32(20), r.U32(24), 0, false);
        }
        if (uint64_t(r.size) != header) return Fail("an extended pen's size disagrees with its entries");
        return true;
      }
      case kBitBlt:
        if (r.size < 104 || r.U32(84) != 104) return Fail("a bad image header");
        return Bitmap(r, compressed, 104, r.U32(88), r.U32(92), r.U32(96), r.U32(100), true);
      case kStretchDIBits:
        if (r.size < 84 || r.U32(48) != 84) return Fail("a bad image header");
        return Bitmap(r, compressed, 84, r.U32(52), r.U32(56), r.U32(60), r.U32(64), true);
      case kGlyphImage: {
        if (r.size < 40 || r.U32(32) != 40) return Fail("a bad glyph image");
        // One bit a pixel with rows padded to whole bytes: 10 by 12 takes 2 * 12 = 24 bytes, for a
        // record of 64.
        uint64_t m = (uint64_t(r.U32(24)) + 7) / 8 * r.U32(28);
        if (r.U32(36) != m || uint64_t(r.size) != 40 + m) return Fail("a glyph image's size disagrees");
        return true;
      }
      case kPageStart:
        if (r.size < 20 || r.U32(16) != 20) return Fail("a bad page start");
        return true;
      case kPassThrough:
        if (r.size < 20) return Fail("a pass-through record is cut off");
        return true;
      case kJob:
        if (r.size < 64 || r.U32(60) != 64) return Fail("a bad job record");
        return true;
      case kJobOptions:
        if (r.size < 16 || r.U32(12) != 16) return Fail("a bad job options record");
        return true;
      case kPageTable: {
        if (r.size < 16) return Fail("the page table is cut off");
        DWORD pages = r.U32(8) & 0xFFFF, row = r.U32(8) >> 16;
        // Two pages need 16 + 72 = 88 bytes. The last four repeat the record's size, and the row
        // size is 0 when there are no pages.
        if (uint64_t(r.size) != 16 + 36 * uint64_t(pages) || r.U32(r.size - 4) != r.size || row != (pages ? 36u : 0u))
          return Fail("the page table's size disagrees with its pages");
        return true;
      }
      default: return true;
    }
  }

  // Job record first, job options second, then settings, pages and the page table. The flags
  // remember how far the stream has come.
  bool Place(size_t index) {
    Record& r = out_->records[index];
    DWORD t = r.type;
    if (t == kJob) {
      if (job_) return Fail("a second job record");
      job_ = true;
      out_->playback = r.U32(12) != 0;
      return Tags(r, r.U32(60), r.U32(56), nullptr);
    }
    if (!job_) return Fail("the job record is missing");
    if (t == kJobOptions) {
      if (options_) return Fail("a second job options record");
      options_ = true;
      return Tags(r, r.U32(12), r.U32(8), nullptr);
    }
    if (!options_) return Fail("the job options record is missing");
    if (t == kSettings) {
      // Only the first settings record ahead of a page is remembered, because the page table
      // counts the page as starting there. 0 can mean none, as offset 0 holds the datatype tag.
      if (!page_ && !pending_) pending_ = DWORD(r.data - data_.data());
      return true;
    }
    if (t == kPageStart) {
      if (page_) return Fail("a page starts inside a page");
      if (r.U32(8) != out_->pages.size() + 1) return Fail("pages out of order");
      Page p;
      if (!Tags(r, r.U32(16), r.U32(12), &p.tags)) return false;
      starts_.push_back(pending_ ? pending_ : DWORD(r.data - data_.data()));
      pending_ = 0;
      counts_.push_back({0, 0});
      ends_.push_back(SIZE_MAX);
      out_->pages.push_back(std::move(p));
      page_ = true;
      // Played pages each start without handles, matching the player, which drops its objects
      // after every page. Otherwise handles live on across pages.
      if (out_->playback) live_.clear();
      return true;
    }
    if (t == kPageTable) {
      if (page_) return Fail("the page table inside a page");
      return Table(r);
    }
    if (!page_) return Fail("a drawing record outside a page");
    if (t == kPageEnd) {
      if (path_) return Fail("an open path at the end of a page");
      ends_.back() = index;
      page_ = false;
      return true;
    }
    out_->pages.back().records.push_back(index);
    ++counts_.back().first;
    // A pass-through record adds to the page's record count but not to its bytes; Table expects
    // the same.
    if (t != kPassThrough) counts_.back().second += r.size;
    // This also refuses a second kBeginPath inside an open path, since that is no path part.
    if (path_ && !PathPart(t) && t != kEndPath) return Fail("an open path");
    if (t == kBeginPath) {
      path_ = true;
    } else if (t == kEndPath) {
      if (!path_) return Fail("a path ends that never began");
      path_ = false;
    } else if (PathPart(t) && !path_) {
      return Fail("a path record outside a path");
    }
    switch (t) {
      case kCreatePen: case kCreateBrushIndirect: case kExtCreateFontIndirectW: case kCreateDibPatternBrushPt:
      case kExtCreatePen:
        // Creating a handle that is still live is accepted; the player then replaces the old
        // object.
        live_.insert(r.U32(8));
        break;
      case kSelectObject: case kGlyphImage:
        if (!live_.count(r.U32(8))) return Fail("a handle is used before it is created");
        break;
      case kDeleteObject:
        if (!live_.erase(r.U32(8))) return Fail("a handle is used before it is created");
        break;
      default: break;
    }
    return true;
  }

  // Rows of 36 bytes begin at 12: the page's start offset, its property values from 4, its drawing
  // bytes at 24 and its record count at 28. Each is compared with what Place gathered, and the
  // properties with the values in the page-end tags.
  bool Table(const Record& r) {
    DWORD pages = r.U32(8) & 0xFFFF;
    if (pages != out_->pages.size()) return Fail("the page table disagrees with the pages");
    for (DWORD i = 0; i < pages; ++i) {
      const BYTE* row = r.data + 12 + 36 * i;
      if (Read32(row) != starts_[i]) return Fail("the page table disagrees with the pages");
      if (Read32(row + 24) != counts_[i].second || Read32(row + 28) != counts_[i].first)
        return Fail("the page table disagrees with the pages");
      if (ends_[i] != SIZE_MAX)
        for (int k = 0; k < kPropertyCount; ++k)
          if (out_->records[ends_[i]].U32(16 + 12 * k) != kPropertyTags[k] ||
              out_->records[ends_[i]].U32(24 + 12 * k) != Read32(row + 4 + 4 * k))
            return Fail("the page table disagrees with the pages");
    }
    return true;
  }

  const std::vector<BYTE>& data_;
  Journal* out_;
  bool job_ = false, options_ = false, page_ = false, path_ = false;
  DWORD pending_ = 0;
  std::vector<DWORD> starts_;
  std::vector<std::pair<DWORD, DWORD>> counts_;  // records, bytes
  std::vector<size_t> ends_;  // the page-end record of each page
  std::set<DWORD> live_;
};

}  // namespace

// Reading past the end gives 0, which can pass for a real count or offset, so the checks above
// test the record's size before they trust a field.
DWORD Record::U32(size_t at) const { return at + 4 <= size ? Read32(data + at) : 0; }

// The first tag of that kind wins, and `value` is left alone when there is none.
bool Page::Tag(DWORD tag, DWORD* value) const {
  for (const journal::TagValue& t : tags)
    if (t.tag == tag) {
      *value = t.value;
      return true;
    }
  return false;
}

bool IsJournal(const std::vector<BYTE>& data) {
  return data.size() >= 4 && memcmp(data.data(), journal::kDatatypeTag, 4) == 0;
}

// `out` must come in empty, since records and pages are appended and page numbers are checked
// against its size. After a failure it still holds what was read up to that point.
bool ReadJournal(const std::vector<BYTE>& data, Journal* out, std::string* error) {
  Reader reader(data, out);
  bool ok = reader.Run();
  if (!ok && error) *error = reader.error;
  return ok;
}

}  // namespace processor
