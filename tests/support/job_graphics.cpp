// The graphics decoder: a pass over the items of a decoded job that follows the HP-GL/2
// pen through polygon mode, the PCL XL path operators and the two kinds of pattern
// download, reporting every form that does not hold together.
#include "job_graphics.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace zbtest {
namespace {

// Commas and spaces both separate, and strtod ends a number at the next sign, so "12-5" gives 12
// and -5. Fractions are cut toward zero: "10.7" becomes 10. A token that strtod cannot read is
// reported and ends the scan, since the pointer would not advance past it; the numbers read before
// it are still returned. Empty parameters give an empty list without an error.
std::vector<long> Numbers(const std::string& parameters, std::vector<std::string>& errors, const char* what) {
  std::vector<long> out;
  const char* p = parameters.c_str();
  while (*p) {
    if (*p == ',' || *p == ' ') {
      ++p;
      continue;
    }
    char* end = nullptr;
    double v = strtod(p, &end);
    if (end == p) {
      errors.push_back(std::string(what) + ": bad number in \"" + parameters + "\"");
      break;
    }
    out.push_back(long(v));
    p = end;
  }
  return out;
}

// A figure under construction: lines and Beziers appended to the last segment of their
// kind.
void Append(Figure& f, bool bezier, Point pt) {
  // A change of kind starts a new segment, so two lines, a Bezier run and another line make three
  // segments and the drawing order is kept.
  if (f.segments.empty() || f.segments.back().bezier != bezier) f.segments.push_back(Segment{bezier, {}});
  f.segments.back().points.push_back(pt);
}

// Follows the pen position and state across commands, because relative moves and the first figure
// of a polygon depend on what came earlier. Coordinates become figures only between PM0 and PM2;
// outside polygon mode they just move the pen.
class HpglPen {
 public:
  HpglPen(JobGraphics& g, std::vector<std::string>& errors) : g_(g), errors_(errors) {}

  void Command(const HpglCommand& c, size_t item) {
    const std::string& m = c.mnemonic;
    if (m == "IN") {
      pos_ = Point{};
      down_ = false;
      inPolygon_ = false;
    } else if (m == "PE") {
      // A relative point is added to pos_, which To updates each time, so offsets accumulate: from
      // (100,100), the offsets 10,5 and 10,0 reach (110,105) and (120,105).
      for (const PePoint& pt : DecodePolylineEncoded(c.parameters, errors_))
        To(pt.absolute ? Point{pt.x, pt.y} : Point{pos_.x + pt.x, pos_.y + pt.y}, !pt.penUp, false);
    } else if (m == "PU" || m == "PD") {
      // The state is set before the coordinates are read, so PU or PD without parameters still
      // raises or lowers the pen. A coordinate left without its partner is reported and then
      // dropped by the loop bound.
      down_ = m == "PD";
      std::vector<long> n = Numbers(c.parameters, errors_, m.c_str());
      if (n.size() % 2) errors_.push_back(m + " with an odd number of coordinates");
      for (size_t i = 0; i + 1 < n.size(); i += 2) To(Point{n[i], n[i + 1]}, down_, false);
      // Polygon figures are created closed; a bare PU inside polygon mode is what marks the latest
      // one as open.
      if (m == "PU" && n.empty() && inPolygon_ && !figures_.empty()) figures_.back().closed = false;
    } else if (m == "BZ") {
      std::vector<long> n = Numbers(c.parameters, errors_, "BZ");
      if (n.size() % 6) errors_.push_back("BZ with a point count that is not a multiple of 3: " + c.parameters);
      if (!down_) errors_.push_back("BZ with the pen up");
      // Points are appended one by one, so a wrong count is reported above but whole pairs are
      // still kept in the figure.
      for (size_t i = 0; i + 1 < n.size(); i += 2) To(Point{n[i], n[i + 1]}, true, true);
    } else if (m == "PM") {
      std::vector<long> n = Numbers(c.parameters, errors_, "PM");
      // PM without a parameter counts as PM0.
      long mode = n.empty() ? 0 : n[0];
      if (mode == 0) {
        if (inPolygon_) errors_.push_back("PM0 inside polygon mode");
        inPolygon_ = true;
        firstItem_ = item;
        figures_.clear();
        // The pen position at PM0 is the start of the first figure. Pushing it here also keeps
        // figures_ non-empty throughout polygon mode, which To relies on when it appends to the
        // last figure.
        figures_.push_back(Figure{pos_, {}, true});
      } else if (mode == 1 || mode == 2) {
        if (!inPolygon_) {
          errors_.push_back("PM" + std::to_string(mode) + " outside polygon mode");
          return;
        }
        // PM1 passes the check above and changes nothing; the next pen-up move begins the
        // following figure in To. PM2 ends the mode and stores the polygon.
        if (mode == 2) {
          inPolygon_ = false;
          // Figures that hold a start but no segments come from moves alone and are left out. The
          // polygon is recorded even when none remain, with the item indexes of its PM0 and PM2.
          std::vector<Figure> kept;
          for (Figure& f : figures_)
            if (!f.segments.empty()) kept.push_back(f);
          g_.polygons.push_back(HpglPolygon{kept, firstItem_, item});
          figures_.clear();
        }
      } else {
        errors_.push_back("PM with mode " + std::to_string(mode));
      }
    }
  }

  void End() {
    if (inPolygon_) errors_.push_back("polygon mode still open at the end of the job");
  }

 private:
  // Every coordinate of PE, PU, PD and BZ passes through here, so the position and pen state stay
  // current in and out of polygon mode.
  void To(Point pt, bool down, bool bezier) {
    if (inPolygon_) {
      if (!down) {
        // A move begins the next figure (an empty one is replaced).
        if (!figures_.empty() && figures_.back().segments.empty())
          figures_.back().start = pt;
        else
          figures_.push_back(Figure{pt, {}, true});
      } else {
        Append(figures_.back(), bezier, pt);
      }
    }
    pos_ = pt;
    down_ = down;
  }

  JobGraphics& g_;
  std::vector<std::string>& errors_;
  Point pos_;
  bool down_ = false;
  bool inPolygon_ = false;
  size_t firstItem_ = 0;
  std::vector<Figure> figures_;
};

// Reads one number of an attribute, truncated to an integer. A missing attribute and an index past
// its numbers both give `absent`, so with the default a caller cannot tell them from a sent -1.
long Attr(const XlOperation& op, WORD id, size_t index = 0, long absent = -1) {
  const XlAttribute* a = op.Find(id);
  return a && index < a->value.numbers.size() ? long(a->value.numbers[index]) : absent;
}

// Keeps the path under construction, the pattern being downloaded and the current colour space
// between operators, as each of them is built up or used over several operators.
class XlTracker {
 public:
  XlTracker(JobGraphics& g, std::vector<std::string>& errors) : g_(g), errors_(errors) {}

  void Operation(const XlOperation& op) {
    switch (op.op) {
      // Without the attribute the previous colour space stays in force.
      case 0x6A: colorSpace_ = int(Attr(op, 0x03, 0, colorSpace_)); break;
      case 0x85:  // NewPath
        // A path with figures that no operator has used yet is stored before it is replaced, so it
        // still appears in the result.
        if (inPath_ && !path_.figures.empty()) g_.xlPaths.push_back(path_);
        path_ = XlPath{};
        inPath_ = true;
        break;
      case 0x6B:  // SetCursor
        // Figures start open here, unlike the HP-GL/2 ones; CloseSubPath has to close them. A
        // cursor set outside a path begins no figure.
        if (inPath_) path_.figures.push_back(Figure{Point{Attr(op, 0x4C, 0), Attr(op, 0x4C, 1)}, {}, false});
        break;
      case 0x9B:  // LinePath
      case 0x93:  // BezierPath
        Points(op, op.op == 0x93);
        break;
      case 0x84:  // CloseSubPath
        if (!inPath_ || path_.figures.empty())
          errors_.push_back("CloseSubPath without a subpath");
        else
          path_.figures.back().closed = true;
        break;
      case 0xA1: {  // RectanglePath
        if (!inPath_) errors_.push_back("RectanglePath without NewPath");
        // The box becomes a start corner and three lines, with the closed flag standing for the
        // fourth side: 10,20,110,70 starts at (10,20) and goes to (110,20), (110,70) and (10,70).
        long l = Attr(op, 0x42, 0), t = Attr(op, 0x42, 1), r = Attr(op, 0x42, 2), b = Attr(op, 0x42, 3);
        Figure f{Point{l, t}, {Segment{false, {{r, t}, {r, b}, {l, b}}}}, true};
        path_.figures.push_back(f);
        break;
      }
      case 0x86:  // PaintPath
      case 0x62:  // SetClipReplace
        if (!inPath_) {
          errors_.push_back("a path operator used without a path");
          break;
        }
        // The path is stored with the operator that used it and is then finished, so a second use
        // without a new NewPath is reported.
        path_.usedBy = op.op;
        g_.xlPaths.push_back(path_);
        inPath_ = false;
        break;
      case 0xB3: Begin(op); break;
      case 0xB4: Block(op); break;
      case 0xB5: EndPattern(); break;
      default: break;
    }
  }

  void End() {
    if (pattern_) errors_.push_back("raster pattern not ended");
  }

 private:
  void Points(const XlOperation& op, bool bezier) {
    long n = Attr(op, 0x4D), type = Attr(op, 0x50);
    if (!inPath_ || path_.figures.empty()) {
      errors_.push_back("path points without a current point");
      return;
    }
    if (type != 3) errors_.push_back("PointType " + std::to_string(type) + " not decoded");
    // A missing count arrives as -1 and must be caught before the conversion to size_t. Each point
    // takes four bytes, so three points need exactly 12; on a mismatch none are appended.
    if (n < 0 || op.data.size() != size_t(n) * 4) {
      errors_.push_back("path points: " + std::to_string(op.data.size()) + " bytes for " + std::to_string(n) +
                        " points");
      return;
    }
    if (bezier && n % 3) errors_.push_back("BezierPath with a point count that is not a multiple of 3");
    for (long i = 0; i < n; ++i) {
      const BYTE* d = op.data.data() + 4 * i;
      // Each coordinate is a signed 16-bit little-endian value, so the bytes F6 FF give -10.
      // Points are stored as sent, without adding the current point.
      Append(path_.figures.back(), bezier, Point{int16_t(d[0] | d[1] << 8), int16_t(d[2] | d[3] << 8)});
    }
  }

  void Begin(const XlOperation& op) {
    if (pattern_) errors_.push_back("BeginRastPattern inside a pattern");
    pattern_ = true;
    current_ = XlPattern{};
    // Sizes default to 0 so that the check below catches a missing one; depth, mapping and
    // persistence default to -1, which marks them as not sent.
    current_.id = Attr(op, 0x69, 0, 0);
    current_.width = Attr(op, 0x6C, 0, 0);
    current_.height = Attr(op, 0x6B, 0, 0);
    current_.colorDepth = Attr(op, 0x62);
    current_.colorMapping = Attr(op, 0x64);
    current_.destinationWidth = Attr(op, 0x67, 0, 0);
    current_.destinationHeight = Attr(op, 0x67, 1, 0);
    current_.persistence = Attr(op, 0x68);
    // The colour space is copied at the start of the pattern, so a later change does not alter the
    // row length of its blocks.
    current_.colorSpace = colorSpace_;
    if (current_.width <= 0 || current_.height <= 0 || !current_.destinationWidth || !current_.destinationHeight)
      errors_.push_back("raster pattern without its sizes");
  }

  // Bytes per row, padded to a multiple of four. Ten pixels at depth 1 take 40 bits, hence 8
  // bytes; at depth 2 with three components they take 240 bits, hence 32 bytes.
  size_t RowLength() const {
    long bits = current_.colorDepth == 0 ? 1 : current_.colorDepth == 1 ? 4 : 8;
    if (current_.colorMapping == 0 && current_.colorSpace == 2) bits *= 3;
    return size_t((current_.width * bits + 31) / 32 * 4);
  }

  void Block(const XlOperation& op) {
    if (!pattern_) {
      errors_.push_back("ReadRastPattern outside a pattern");
      return;
    }
    long start = Attr(op, 0x6D), rows = Attr(op, 0x63), compress = Attr(op, 0x65);
    // Counted before the checks, so a rejected block is included.
    ++current_.blocks;
    // Blocks must follow each other without gap or overlap: each starts at the number of rows
    // already held.
    if (start != long(current_.rows.size()))
      errors_.push_back("raster pattern block starts at " + std::to_string(start) + " after " +
                        std::to_string(current_.rows.size()) + " rows");
    if (compress != 0) errors_.push_back("compressed raster pattern block");
    size_t length = RowLength();
    // The row count is tested first because a negative one would turn into a huge size. A rejected
    // block adds no rows.
    if (rows <= 0 || op.data.size() != size_t(rows) * length) {
      errors_.push_back("raster pattern block of " + std::to_string(rows) + " rows holds " +
                        std::to_string(op.data.size()) + " bytes");
      return;
    }
    for (long r = 0; r < rows; ++r)
      current_.rows.emplace_back(op.data.begin() + long(r * length), op.data.begin() + long((r + 1) * length));
  }

  void EndPattern() {
    if (!pattern_) {
      errors_.push_back("EndRastPattern outside a pattern");
      return;
    }
    // The rows gathered from all blocks must add up to the declared height; the pattern is stored
    // even when they do not.
    if (long(current_.rows.size()) != current_.height)
      errors_.push_back("raster pattern of " + std::to_string(current_.height) + " rows holds " +
                        std::to_string(current_.rows.size()));
    g_.xlPatterns.push_back(current_);
    pattern_ = false;
  }

  JobGraphics& g_;
  std::vector<std::string>& errors_;
  bool inPath_ = false;
  XlPath path_;
  bool pattern_ = false;
  XlPattern current_;
  int colorSpace_ = 0;
};

void PclPatternDownload(const PclCommand& c, long id, JobGraphics& g) {
  const std::vector<BYTE>& d = c.data;
  if (d.size() < 8) {
    g.errors.push_back("pattern download shorter than its header");
    return;
  }
  PclPattern p;
  p.id = id;
  p.format = d[0];
  p.encoding = d[2];
  // Header fields are big-endian, unlike the PCL XL data: 01 2C is 300.
  p.height = d[4] << 8 | d[5];
  p.width = d[6] << 8 | d[7];
  size_t header = 8;
  // Format 20 carries two resolutions after the common eight bytes, so its pixels start at byte
  // 12.
  if (p.format == 20) {
    if (d.size() < 12) {
      g.errors.push_back("format 20 pattern without its resolutions");
      return;
    }
    p.xResolution = d[8] << 8 | d[9];
    p.yResolution = d[10] << 8 | d[11];
    header = 12;
  } else if (p.format != 0 && p.format != 1) {
    g.errors.push_back("pattern of format " + std::to_string(p.format));
    return;
  }
  if (d[1] != 0 || d[3] != 0) g.errors.push_back("pattern header with continuation or reserved bytes set");
  // Encoding 8 uses a byte per pixel; otherwise pixels are packed as bits and rounded up, so 10
  // pixels take 2 bytes.
  size_t rowBytes = p.encoding == 8 ? size_t(p.width) : size_t(p.width + 7) / 8;
  if (p.encoding != 1 && p.encoding != 8) g.errors.push_back("pattern pixel encoding " + std::to_string(p.encoding));
  if (d.size() != header + rowBytes * size_t(p.height)) {
    g.errors.push_back("pattern of " + std::to_string(p.width) + " x " + std::to_string(p.height) + " carries " +
                       std::to_string(d.size() - header) + " data bytes");
    return;
  }
  for (int y = 0; y < p.height; ++y)
    p.rows.emplace_back(d.begin() + long(header + y * rowBytes), d.begin() + long(header + (y + 1) * rowBytes));
  g.pclPatterns.push_back(p);
}

}  // namespace

std::vector<PePoint> DecodePolylineEncoded(const std::string& parameters, std::vector<std::string>& errors) {
  std::vector<PePoint> out;
  // These flags apply to the next coordinate pair and are cleared once it is stored.
  bool penUp = false, absolute = false, haveX = false;
  long x = 0;
  unsigned long value = 0, scale = 1;
  // Needed beside `value`, which can still be 0 after a first digit of zero.
  bool inNumber = false;
  enum class Wanted { kCoordinate, kPen, kFraction } wanted = Wanted::kCoordinate;
  for (unsigned char c : parameters) {
    if (!inNumber && wanted == Wanted::kCoordinate) {
      if (c == '<') {
        penUp = true;
        continue;
      }
      if (c == '=') {
        absolute = true;
        continue;
      }
      if (c == ':') {
        wanted = Wanted::kPen;
        continue;
      }
      if (c == '>') {
        wanted = Wanted::kFraction;
        continue;
      }
      if (c == '7') {
        errors.push_back("PE in 7-bit mode is not decoded");
        return out;
      }
    }
    bool more = c >= 63 && c <= 126, last = c >= 191 && c <= 254;
    if (!more && !last) {
      errors.push_back("invalid byte " + std::to_string(c) + " in an encoded polyline");
      return out;
    }
    // Digits are base 64, least significant first; bytes from 191 up mark the last one. Bytes 71
    // and 194 are 8 and 3, giving 8 + 3 * 64 = 200.
    value += (c - (last ? 191u : 63u)) * scale;
    scale *= 64;
    inNumber = true;
    if (!last) continue;
    // The lowest bit is the sign and the rest the magnitude: 200 is 100 and 201 is -100.
    long v = (value & 1) ? -long((value - 1) / 2) : long(value / 2);
    value = 0;
    scale = 1;
    inNumber = false;
    if (wanted == Wanted::kFraction) errors.push_back("PE with fractional bits is not decoded");
    // A number after ':' or '>' is consumed without becoming a coordinate.
    if (wanted != Wanted::kCoordinate) {
      wanted = Wanted::kCoordinate;
      continue;
    }
    if (!haveX) {
      x = v;
      haveX = true;
      continue;
    }
    out.push_back(PePoint{x, v, penUp, absolute});
    haveX = penUp = absolute = false;
  }
  if (inNumber) errors.push_back("an encoded number without its last digit");
  if (haveX) errors.push_back("an encoded x without its y");
  if (penUp || absolute || wanted != Wanted::kCoordinate) errors.push_back("an encoded polyline ends in a flag");
  return out;
}

int PclPattern::Pixel(int x, int y) const {
  const std::vector<BYTE>& row = rows[size_t(y)];
  if (encoding == 8) return row[size_t(x)];
  // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5. The caller
  // must keep x and y within the pattern.
  return row[size_t(x / 8)] >> (7 - x % 8) & 1;
}

JobGraphics DecodeGraphics(const DecodedJob& job) {
  JobGraphics g;
  HpglPen pen(g, g.errors);
  XlTracker xl(g, g.errors);
  // The id outlives its command and names the downloads that follow until another replaces it; -1
  // means none was sent.
  long patternId = -1;
  for (size_t i = 0; i < job.items.size(); ++i) {
    const JobItem& item = job.items[i];
    switch (item.kind) {
      case JobItem::Kind::kHpgl: pen.Command(item.hpgl, i); break;
      case JobItem::Kind::kXl: xl.Operation(item.xl); break;
      case JobItem::Kind::kPcl:
        if (item.pcl.family == '*' && item.pcl.group == 'c' && item.pcl.terminator == 'G')
          patternId = item.pcl.Number();
        if (item.pcl.family == '*' && item.pcl.group == 'c' && item.pcl.terminator == 'W')
          PclPatternDownload(item.pcl, patternId, g);
        break;
      default: break;
    }
  }
  // Only after the last item can an unfinished polygon or pattern be told from one still in
  // progress.
  pen.End();
  xl.End();
  return g;
}

std::vector<Figure> FiguresOfPath(PATHOBJ* path, long dx, long dy) {
  std::vector<Figure> figures;
  PATHOBJ_vEnumStart(path);
  for (bool more = true; more;) {
    PATHDATA d{};
    // FALSE means no further batches, but this one still holds points, so it is processed before
    // the loop ends.
    more = PATHOBJ_bEnum(path, &d) != FALSE;
    ULONG i = 0;
    // Path coordinates are 28.4 fixed point; the shift drops the fraction downward, so 168 (10.5)
    // becomes 10 and -8 (-0.5) becomes -1, before the offset is added.
    auto at = [&](ULONG k) { return Point{(d.pptfx[k].x >> 4) + dx, (d.pptfx[k].y >> 4) + dy}; };
    // The first point of a subpath is its start and is consumed here. A batch without this flag
    // continues the last figure.
    if ((d.flags & PD_BEGINSUBPATH) && d.count) figures.push_back(Figure{at(i++), {}, false});
    for (; i < d.count && !figures.empty(); ++i) Append(figures.back(), d.flags & PD_BEZIERS, at(i));
    if ((d.flags & PD_ENDSUBPATH) && !figures.empty()) figures.back().closed = d.flags & PD_CLOSEFIGURE;
  }
  return figures;
}

// Gives text such as "(0,0) ln 10,0 10,5 closed", so that figures from different sources can be
// compared as strings.
std::string Figure::Describe() const {
  std::ostringstream out;
  out << "(" << start.x << "," << start.y << ")";
  for (const Segment& s : segments) {
    out << (s.bezier ? " bz" : " ln");
    for (const Point& p : s.points) out << " " << p.x << "," << p.y;
  }
  out << (closed ? " closed" : " open");
  return out.str();
}

std::string Describe(const std::vector<Figure>& figures) {
  std::string out;
  for (const Figure& f : figures) out += f.Describe() + "\n";
  return out;
}

}  // namespace zbtest
