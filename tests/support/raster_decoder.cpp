// The raster part of the job decoder: PCL raster graphics rebuilt as rows. It follows the
// cursor (absolute and signed relative moves), the print direction, the palettes' pixel
// depths (configure image data per palette id), the declared raster size and the scaled
// destination, and decodes the compression methods 0, 2, 3, 5 (row commands 2, 3 and 5),
// 1008 (with command 254) and 1009 (a framed deflate tile of 128 rows by 512 pixels).
#include "job_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <map>

namespace zbtest {
namespace {

// Replays the job's items in order while keeping the printer's state. Start appends a graphic to
// job_.rasters, and until End the last entry there is the one that rows are added to.
class RasterDecoder {
 public:
  explicit RasterDecoder(DecodedJob& job) : job_(job) {}

  void Run() {
    for (const JobItem& item : job_.items) {
      offset_ = item.offset;
      if (item.kind == JobItem::Kind::kText) {
        for (char c : item.text)
          if (c == '\f') {
            // End may move y_ down, so the cursor goes home only after it; the graphic also keeps
            // the page number it was started on.
            End();
            ++page_;
            x_ = y_ = 0;
          }
      } else if (item.kind == JobItem::Kind::kUel) {
        Reset();
      } else if (item.kind == JobItem::Kind::kPcl) {
        Command(item.pcl);
      }
    }
    End();
  }

 private:
  void Error(const std::string& what) { job_.errors.push_back("offset " + std::to_string(offset_) + ": " + what); }

  // Closes an open graphic while its state still stands, then drops the state. page_ is kept, so
  // page numbers run on through the whole job.
  void Reset() {
    End();
    method_ = 0;
    direction_ = 0;
    x_ = y_ = 0;
    depths_.clear();
    palette_ = 0;
    width_ = rows_ = scaledWidth_ = scaledHeight_ = 0;
  }

  // A palette with no configured depth counts as one bit per pixel.
  int Depth() const {
    auto it = depths_.find(palette_);
    return it == depths_.end() ? 1 : it->second;
  }

  void Command(const PclCommand& c) {
    long n = c.Number();
    // The sign decides the kind of move: with x_ at 100, "+30" and "-30" lead to 130 and 70, while
    // "30" leads to 30.
    bool relative = !c.value.empty() && (c.value[0] == '+' || c.value[0] == '-');
    if (c.family == 'E' && !c.terminator) return Reset();
    if (c.family == '*' && c.group == 'p' && (c.terminator == 'X' || c.terminator == 'Y')) {
      long& axis = c.terminator == 'X' ? x_ : y_;
      axis = relative ? axis + n : n;
      return;
    }
    if (c.family == '&' && c.group == 'a' && c.terminator == 'P') {
      if (n != 0 && n != 90 && n != 180 && n != 270) Error("print direction " + c.value);
      direction_ = int(n);
      return;
    }
    if (c.family == '&' && c.group == 'p' && c.terminator == 'S') {
      palette_ = n;
      return;
    }
    if (c.family == '*' && c.group == 'v' && c.terminator == 'W') return Configure(c.data);
    // Has to come before the general *r branch below, which returns without touching depths_.
    if (c.family == '*' && c.group == 'r' && c.terminator == 'U') {
      depths_[palette_] = 1;
      return;
    }
    // These values are only stored; they act on a graphic when a later Start copies them.
    if (c.family == '*' && c.group == 't') {
      if (c.terminator == 'R') resolution_ = n;
      if (c.terminator == 'H') scaledWidth_ = n;
      if (c.terminator == 'V') scaledHeight_ = n;
      return;
    }
    if (c.family == '*' && c.group == 'r') {
      if (c.terminator == 'S') width_ = n;
      if (c.terminator == 'T') rows_ = n;
      // Start values of 2 and 3 ask for scaling to the destination size, 0 and 1 for none.
      if (c.terminator == 'A') Start(n >= 2);
      if (c.terminator == 'B' || c.terminator == 'C') End();
      if (c.terminator == 'C') method_ = 0;  // the end that resets the compression method
      return;
    }
    if (c.family == '*' && c.group == 'b') {
      if (c.terminator == 'M') {
        if (n != 0 && n != 2 && n != 3 && n != 5 && n != 1008 && n != 1009)
          Error("compression method " + c.value + " is not one the driver sends");
        method_ = int(n);
      } else if (c.terminator == 'W') {
        Data(c.data);
      }
    }
  }

  void Configure(const std::vector<BYTE>& d) {
    if (d.size() < 6) {
      Error("configure image data of fewer than 6 bytes");
      return;
    }
    // Encoding mode 3 gives direct colour with a bit count for each primary: 8, 8 and 8 make 24.
    // With a first byte of 0xFF only d[3] counts. Modes 0 and 1 carry the depth in d[2], and other
    // modes keep 1.
    int depth = 1;
    if (d[1] == 3)
      depth = d[0] == 0xFF ? d[3] : d[3] + d[4] + d[5];
    else if (d[1] <= 1)
      depth = d[2];
    depths_[palette_] = depth;
  }

  // Copies the state into the new graphic, so later commands change only graphics started after
  // them. An open graphic is ended first, which moves the cursor that is copied here.
  void Start(bool scaled) {
    End();
    active_ = true;
    RasterGraphic g;
    g.offset = offset_;
    g.page = page_;
    g.x = x_;
    g.y = y_;
    g.direction = direction_;
    g.bitsPerPixel = Depth();
    g.width = width_;
    g.declaredRows = rows_;
    if (scaled && resolution_ > 0) {
      // The destination size comes in decipoints, 720 to the inch: 360 at 600 dots per inch
      // becomes 300 dots. The division drops fractions.
      g.scaledWidth = scaledWidth_ * resolution_ / 720;
      g.scaledHeight = scaledHeight_ * resolution_ / 720;
    }
    job_.rasters.push_back(g);
    // The first delta row of a graphic builds on zeros, not on the last row of the graphic before.
    seed_.clear();
  }

  // Does nothing without an open graphic, so callers need not check. The row count can be judged
  // only here, once no more data can come.
  void End() {
    if (!active_) return;
    active_ = false;
    const RasterGraphic& g = job_.rasters.back();
    long rows = long(g.rows.size());
    if (g.declaredRows && rows > g.declaredRows)
      Error(std::to_string(rows) + " rows in a raster graphic of " + std::to_string(g.declaredRows));
    else if (g.declaredRows == 128 && g.width == 512 && rows != 128)
      Error("a tile of " + std::to_string(rows) + " rows (compressed data without method 1009 in force?)");
    // The cursor moves below the graphic by its printed height, so one that follows without a
    // cursor command lands underneath. An unscaled graphic of 128 rows adds 128 to y_.
    long advance = g.scaledHeight ? g.scaledHeight : long(g.rows.size());
    if (direction_ == 0) y_ += advance;
  }

  // Rounds up to whole bytes: 10 pixels of 1 bit take 2 bytes, 512 of 2 bits take 128. Zero means
  // that no width was declared and rows keep the length of their data.
  size_t RowBytes() const {
    const RasterGraphic& g = job_.rasters.back();
    return g.width ? size_t((g.width * g.bitsPerPixel + 7) / 8) : 0;
  }

  void AddRow(std::vector<BYTE> row) {
    size_t full = RowBytes();
    // Short rows are filled with zeros and long ones cut, before the copy to seed_, so that the
    // next delta row starts from the row as stored.
    if (full) row.resize(full, 0);
    seed_ = row;
    job_.rasters.back().rows.push_back(std::move(row));
  }

  // PackBits over units of `unit` bytes; false when the data ends inside a run.
  bool UnpackBits(const BYTE* d, size_t n, size_t unit, std::vector<BYTE>& out) {
    out.clear();
    for (size_t i = 0; i < n;) {
      // A control of 2 is followed by 3 literal units; -2 is followed by one unit that is repeated
      // 3 times; -128 stands alone and yields nothing.
      int control = int8_t(d[i++]);
      if (control == -128) continue;
      size_t units = control >= 0 ? size_t(control) + 1 : size_t(1 - control);
      size_t bytes = control >= 0 ? units * unit : unit;
      if (i + bytes > n) return false;
      if (control >= 0) {
        out.insert(out.end(), d + i, d + i + bytes);
      } else {
        for (size_t k = 0; k < units; ++k) out.insert(out.end(), d + i, d + i + unit);
      }
      i += bytes;
    }
    return true;
  }

  // Rebuilds a row from the previous one: bytes that are skipped keep their seed value. Offsets
  // count from the end of the last replacement, not from the row's start.
  bool Delta(const BYTE* d, size_t n, std::vector<BYTE>& out) {
    out = seed_;
    size_t position = 0;
    for (size_t i = 0; i < n;) {
      BYTE command = d[i++];
      // The top three bits hold the count less 1 and the low five the offset: 0x42 skips 2 bytes
      // and replaces 3.
      size_t count = size_t(command >> 5) + 1, offset = command & 31;
      // Offset 31 goes on in further bytes until one is below 255: 1F FF 05 skips 31 + 255 + 5 =
      // 291 bytes.
      if (offset == 31) {
        BYTE more = 255;
        while (more == 255) {
          if (i >= n) return false;
          more = d[i++];
          offset += more;
        }
      }
      position += offset;
      if (i + count > n) return false;
      if (out.size() < position + count) out.resize(position + count, 0);
      std::copy(d + i, d + i + count, out.begin() + long(position));
      i += count;
      position += count;
    }
    return true;
  }

  // Reads rows one after another, each behind a header of a command byte and a 16-bit count, high
  // byte first. On an error the rest of the block is dropped, but rows already added stay.
  void Block(const std::vector<BYTE>& d, bool units16) {
    for (size_t i = 0; i < d.size();) {
      if (i + 3 > d.size()) {
        Error("a row command header past its block");
        return;
      }
      BYTE command = d[i];
      size_t count = size_t(d[i + 1]) << 8 | d[i + 2];
      i += 3;
      // Here the count is a number of rows and no data follows: 05 00 0A repeats the last row 10
      // times. At the top of a graphic there is no last row, so blank ones are added.
      if (command == 5) {
        if (seed_.empty() && job_.rasters.back().rows.empty()) seed_.assign(RowBytes(), 0);
        for (size_t k = 0; k < count; ++k) AddRow(seed_);
        continue;
      }
      if (i + count > d.size()) {
        Error("a row command past its block");
        return;
      }
      std::vector<BYTE> row;
      bool ok = true;
      if (command == 2)
        ok = UnpackBits(d.data() + i, count, 1, row);
      else if (command == 254 && units16)
        ok = UnpackBits(d.data() + i, count, 2, row);
      else if (command == 3)
        ok = Delta(d.data() + i, count, row);
      else {
        Error("row command " + std::to_string(command) + " in a block of method " + std::to_string(method_));
        return;
      }
      if (!ok) {
        Error("a row's count disagrees with its data");
        return;
      }
      AddRow(std::move(row));
      i += count;
    }
  }

  void Tile(const std::vector<BYTE>& d) {
    RasterGraphic& g = job_.rasters.back();
    // Tiles in the printer's own colour space without a configured depth are its default
    // gray levels of 2 bits (the tiles of a job without image enhancement).
    if (!depths_.count(palette_) && g.rows.empty()) g.bitsPerPixel = 2;
    // The size test comes first, since the others read the first two and last four bytes.
    if (d.size() < 6 || d[0] != 0x68 || d[1] != 0x05 ||
        !std::all_of(d.end() - 4, d.end(), [](BYTE b) { return b == 0; })) {
      Error("a compressed tile without its framing");
      return;
    }
    if (g.width != 512 || g.declaredRows != 128) {
      Error("a compressed tile in a raster graphic not of 128 x 512");
      return;
    }
    size_t rowBytes = RowBytes(), expected = rowBytes * 128;
    // The spare byte lets a stream that is one byte too long show up as a wrong total instead of
    // filling the buffer exactly.
    std::vector<BYTE> out(expected + 1);
    z_stream z{};
    // Negative window bits select raw deflate, without zlib's own header and checksum; the two
    // bytes before and four after the stream are left out of the input.
    if (inflateInit2(&z, -15) != Z_OK) return;
    z.next_in = const_cast<Bytef*>(d.data() + 2);
    z.avail_in = uInt(d.size() - 6);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int result = inflate(&z, Z_FINISH);
    size_t produced = z.total_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced != expected) {
      Error("a tile that does not inflate to 128 x 512 pixels");
      return;
    }
    for (size_t r = 0; r < 128; ++r)
      AddRow(std::vector<BYTE>(out.begin() + long(r * rowBytes), out.begin() + long((r + 1) * rowBytes)));
  }

  void Data(const std::vector<BYTE>& d) {
    // Leaves active_ set, so the data commands that follow add to the same graphic.
    if (!active_) Start(false);  // data starts a raster graphic at the cursor
    job_.rasters.back().methods.push_back(method_);
    std::vector<BYTE> row;
    switch (method_) {
      case 0: {
        size_t rowBytes = RowBytes();
        // One transfer may hold several raw rows: with 64-byte rows, 128 bytes make two and 100
        // bytes are an error. A shorter transfer is one row, which AddRow fills up.
        if (rowBytes && d.size() > rowBytes) {
          if (d.size() % rowBytes) {
            Error("raw raster data that is not whole rows (compressed data without method 1009?)");
            return;
          }
          for (size_t at = 0; at < d.size(); at += rowBytes)
            AddRow(std::vector<BYTE>(d.begin() + long(at), d.begin() + long(at + rowBytes)));
        } else {
          AddRow(d);
        }
        return;
      }
      case 2:
        if (!UnpackBits(d.data(), d.size(), 1, row)) return Error("a PackBits row whose count disagrees with its data");
        return AddRow(std::move(row));
      case 3:
        if (!Delta(d.data(), d.size(), row)) return Error("a delta row whose count disagrees with its data");
        return AddRow(std::move(row));
      case 5:
      case 1008: return Block(d, method_ == 1008);
      case 1009: return Tile(d);
      // Command reports an unsupported method but still stores it, so its data ends up here.
      default: Error("raster data in an unknown compression method");
    }
  }

  DecodedJob& job_;
  size_t offset_ = 0;
  int page_ = 0;
  long x_ = 0, y_ = 0;
  int direction_ = 0;
  int method_ = 0;
  long resolution_ = 0;
  long palette_ = 0;
  std::map<long, int> depths_;
  long width_ = 0, rows_ = 0, scaledWidth_ = 0, scaledHeight_ = 0;
  bool active_ = false;
  // The last row added, which delta rows and repeated rows start from.
  std::vector<BYTE> seed_;
};

}  // namespace

// Takes the longest row, without the padding bits when a width is known: 2 bytes of 1-bit pixels
// give 16, cut to a declared width of 10. Without rows the result is 0.
long RasterGraphic::RowPixels() const {
  size_t longest = 0;
  for (const auto& r : rows) longest = std::max(longest, r.size());
  long pixels = long(longest * 8 / size_t(bitsPerPixel));
  return width ? std::min(width, pixels) : pixels;
}

// The row index must exist; a pixel past the end of its row reads as 0. Pixels of 24 bits come
// back with the first byte highest.
uint32_t RasterGraphic::Pixel(size_t j, long i) const {
  const std::vector<BYTE>& row = rows[j];
  if (bitsPerPixel == 24) {
    size_t at = size_t(i) * 3;
    if (at + 3 > row.size()) return 0;
    return uint32_t(row[at]) << 16 | uint32_t(row[at + 1]) << 8 | row[at + 2];
  }
  size_t bit = size_t(i) * size_t(bitsPerPixel);
  if (bit / 8 >= row.size()) return 0;
  // The leftmost pixel sits in the highest bits: at 2 bits, pixel 1 starts at bit 2 and is shifted
  // down by 4. This holds for depths of 1, 2, 4 and 8, where no pixel crosses a byte.
  return (row[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & ((1u << bitsPerPixel) - 1);
}

PageImage::PageImage(long w, long h, uint32_t background)
    : width(w), height(h), pixels(size_t(w) * size_t(h), background), writes(size_t(w) * size_t(h), 0) {}

// Appends to job.rasters from the items, so the items must be in place before and RenderRasterPage
// can only follow.
void DecodeRasters(DecodedJob& job) { RasterDecoder(job).Run(); }

PageImage RenderRasterPage(const DecodedJob& job, int page, long width, long height, bool colour) {
  PageImage image(width, height, colour ? 0xFFFFFFu : 0u);
  for (const RasterGraphic& g : job.rasters) {
    if (g.page != page) continue;
    long pixels = g.RowPixels();
    long rows = long(g.rows.size());
    bool scaled = g.scaledWidth > 0 && g.scaledHeight > 0 && pixels > 0 && rows > 0;
    long outWidth = scaled ? g.scaledWidth : pixels, outRows = scaled ? g.scaledHeight : rows;
    for (long j = 0; j < outRows; ++j) {
      for (long i = 0; i < outWidth; ++i) {
        // Each output dot takes the source pixel its position falls on: 300 pixels spread over 600
        // dots use every pixel twice, and the last dot, 599, reads pixel 299.
        long si = scaled ? i * pixels / outWidth : i, sj = scaled ? j * rows / outRows : j;
        uint32_t v = g.Pixel(size_t(sj), si);
        if (!colour && !v) continue;
        long x = g.x, y = g.y;
        // i runs along a row and j across the rows. At 90 degrees a row climbs the page and the
        // next row lies to its right.
        switch (g.direction) {
          case 90: x += j, y -= i; break;
          case 180: x -= i, y -= j; break;
          case 270: x -= j, y += i; break;
          default: x += i, y += j; break;
        }
        if (x < 0 || y < 0 || x >= width || y >= height) {
          image.outside += v && (!colour || v != 0xFFFFFF);
          continue;
        }
        size_t at = size_t(y) * size_t(width) + size_t(x);
        // In colour, overlapping graphics mix like inks: 00FFFF over FFFF00 leaves 00FF00, and
        // white changes nothing. Otherwise the later value replaces the earlier, zeros having been
        // passed over above.
        image.pixels[at] = colour ? (image.pixels[at] & v) : v;
        if (v && (!colour || v != 0xFFFFFF) && image.writes[at] < 255) ++image.writes[at];
      }
    }
  }
  return image;
}

}  // namespace zbtest
