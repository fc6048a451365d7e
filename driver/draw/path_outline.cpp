// Path outlines in HP-GL/2 and PCL XL, and the HP-GL/2 polygon's paint per clip
// rectangle. The engine hands a path out in batches; a batch begins and ends its subpath
// by its flags and holds whole Bezier triples. HP-GL/2 opens at most one command at a
// time (an encoded polyline or a Bezier run) and always closes it with ";" before the
// next mnemonic, which would otherwise read as coordinate digits.
#include "driver/draw/vector_path.h"

#include "driver/alloc.h"
#include "driver/output/format.h"
#include "driver/output/spool.h"
#include "driver/pcl5/print_model.h"
#include "driver/pclxl/pclxl_encoder.h"

namespace {

constexpr ULONG kClipBatch = 50;
constexpr ULONG kXlPointsPerOperator = 0xFFFF;  // a multiple of 3

// Output gathered in a small buffer and written in one piece.
class Out {
 public:
  explicit Out(DriverPdev* p) : p_(p) {}
  ~Out() { Flush(); }
  void Bytes(const void* data, ULONG n) {
    const auto* b = static_cast<const BYTE*>(data);
    while (n) {
      if (used_ == sizeof buffer_) Flush();
      ULONG piece = n < sizeof buffer_ - used_ ? n : ULONG(sizeof buffer_) - used_;
      for (ULONG i = 0; i < piece; ++i) buffer_[used_ + i] = b[i];
      used_ += piece;
      b += piece;
      n -= piece;
    }
  }
  void Text(const char* text) {
    while (*text) Bytes(text++, 1);
  }
  void Format(const char* format, LONG a, LONG b, LONG c, LONG d, LONG e, LONG f) {
    char line[96];
    int n = FormatString(line, sizeof line, format, a, b, c, d, e, f);
    Bytes(line, ULONG(n));
  }
  void Point(LONG x, LONG y) {
    if (sizeof buffer_ - used_ < 6) Flush();
    used_ += ULONG(EncodePeNumber(x, buffer_ + used_));
    used_ += ULONG(EncodePeNumber(y, buffer_ + used_));
  }
  void RawPoint(LONG x, LONG y) {
    BYTE b[4] = {BYTE(x), BYTE(x >> 8), BYTE(y), BYTE(y >> 8)};
    Bytes(b, 4);
  }
  void Flush() {
    WriteSpool(p_, buffer_, used_);
    used_ = 0;
  }

 private:
  DriverPdev* p_;
  BYTE buffer_[1024];
  ULONG used_ = 0;
};

struct Dots {
  LONG dx = 0, dy = 0;
  LONG X(const POINTFIX& pt) const { return (pt.x >> 4) + dx; }
  LONG Y(const POINTFIX& pt) const { return (pt.y >> 4) + dy; }
};

enum class Open { kNone, kPolyline, kBezier };

// "PE=" (pen up: "PE=<") and the encoded point.
void WritePeAbsolute(Out& out, LONG x, LONG y, bool penUp) {
  out.Text(penUp ? "PE=<" : "PE=");
  out.Point(x, y);
}

// The encoded difference of the point from the previous one, without a prefix.
void WritePeRelative(Out& out, LONG x, LONG y, LONG previousX, LONG previousY) {
  out.Point(x - previousX, y - previousY);
}

// PCL XL LinePath or BezierPath of points, as sint16 pairs in embedded data.
void XlPoints(DriverPdev* p, BYTE op, const POINTFIX* pts, ULONG n, const Dots& d) {
  while (n) {
    ULONG k = n < kXlPointsPerOperator ? n : kXlPointsPerOperator;
    XlAttrUInt16(p, xl::kNumberOfPoints, WORD(k));
    XlAttrUByte(p, xl::kPointType, 3);
    XlOperator(p, op);
    XlEmbeddedData(p, 4 * k);
    Out out(p);
    for (ULONG i = 0; i < k; ++i) out.RawPoint(d.X(pts[i]), d.Y(pts[i]));
    pts += k;
    n -= k;
  }
}

}  // namespace

int EncodePeNumber(LONG value, BYTE* out) {
  LONG v = SHORT(value);
  ULONG f = (v >= 0 ? ULONG(v) * 2 : ULONG(-v) * 2 + 1) & 0xFFFF;
  int n = 0;
  while (f >= 64) {
    out[n++] = BYTE(63 + (f & 63));
    f >>= 6;
  }
  out[n++] = BYTE(191 + f);
  return n;
}

BOOL SendPathOutline(DriverPdev* p, PATHOBJ* path, BOOL* drawn, const POINTL* offset) {
  if (drawn) *drawn = FALSE;
  if (!path) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool xl = p->outputLanguage == kLanguagePclXl;
  Dots d;
  if (offset) d = Dots{offset->x, offset->y};
  if (xl) XlOperator(p, xl::kNewPath);
  PATHOBJ_vEnumStart(path);
  bool prologue = true, first = true, more = true;
  Open open = Open::kNone;
  LONG px = 0, py = 0;  // the pen's position in dots (HP-GL/2)
  Out out(p);
  auto close = [&] {
    if (open != Open::kNone) out.Text(";");
    open = Open::kNone;
  };
  // "PE=" (pen up "PE=<") and the point, which becomes the pen's position; the encoded
  // polyline stays open.
  auto absolute = [&](const POINTFIX& pt, bool penUp) {
    px = d.X(pt);
    py = d.Y(pt);
    WritePeAbsolute(out, px, py, penUp);
    open = Open::kPolyline;
  };
  while (more) {
    PATHDATA data{};
    more = PATHOBJ_bEnum(path, &data) != FALSE;
    const POINTFIX* pts = data.pptfx;
    ULONG n = pts ? data.count : 0, i = 0;
    if (!xl && prologue) {
      prologue = false;
      if (n > 0) {
        absolute(pts[0], true);
        close();
        i = 1;
      }
      out.Text("PM0");
    }
    if (data.flags & PD_BEGINSUBPATH) {
      if (xl) {
        if (i < n) {
          out.Flush();
          XlAttrSInt16XY(p, xl::kPoint, SHORT(d.X(pts[i])), SHORT(d.Y(pts[i])));
          XlOperator(p, xl::kSetCursor);
          ++i;
        }
      } else if (first) {
        // The polygon's first point is the pen's position already.
        out.Text("PE");
        open = Open::kPolyline;
        first = false;
      } else if (i < n) {
        close();
        out.Text("PM1");
        absolute(pts[i++], true);
      }
    }
    ULONG left = n - i;
    if (data.flags & PD_BEZIERS) {
      if (left % 3) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        if (!xl) {
          close();
          out.Text("PM2");
        }
        return FALSE;
      }
      if (left) {
        if (xl) {
          out.Flush();
          XlPoints(p, xl::kBezierPath, pts + i, left, d);
        } else {
          if (open == Open::kPolyline) close();
          for (; i < n; i += 3) {
            out.Format(open == Open::kBezier ? ",%d,%d,%d,%d,%d,%d" : "PDBZ%d,%d,%d,%d,%d,%d", d.X(pts[i]), d.Y(pts[i]),
                       d.X(pts[i + 1]), d.Y(pts[i + 1]), d.X(pts[i + 2]), d.Y(pts[i + 2]));
            open = Open::kBezier;
          }
          px = d.X(pts[n - 1]);
          py = d.Y(pts[n - 1]);
        }
      }
    } else if (left) {
      if (xl) {
        out.Flush();
        XlPoints(p, xl::kLinePath, pts + i, left, d);
      } else {
        if (open != Open::kPolyline) {
          close();
          absolute(pts[i++], false);
        }
        for (; i < n; ++i) {
          LONG x = d.X(pts[i]), y = d.Y(pts[i]);
          WritePeRelative(out, x, y, px, py);
          px = x;
          py = y;
        }
      }
    }
    if (left && drawn) *drawn = TRUE;
    if (data.flags & PD_ENDSUBPATH) {
      if (xl) {
        if (data.flags & PD_CLOSEFIGURE) {
          out.Flush();
          XlOperator(p, xl::kCloseSubPath);
        }
      } else {
        close();
        if (!(data.flags & PD_CLOSEFIGURE)) out.Text("PU");
      }
    }
  }
  if (!xl) {
    close();
    out.Text("PM2");
  }
  return TRUE;
}

BOOL FillHpgl2PolygonPerClip(DriverPdev* p, CLIPOBJ* clip, FLONG options, bool edge, bool fill) {
  auto paint = [&](const RECTL* window) {
    SetHpgl2InputWindow(p, window);
    if (fill) WriteSpoolText(p, (options & FP_WINDINGMODE) ? "FP1" : "FP");
    if (edge) WriteSpoolText(p, "EP");
  };
  BYTE complexity = clip ? clip->iDComplexity : BYTE(DC_TRIVIAL);
  if (complexity == DC_RECT) {
    paint(&clip->rclBounds);
    return TRUE;
  }
  if (complexity != DC_COMPLEX) {
    paint(nullptr);
    return TRUE;
  }
  constexpr ULONG kBufferSize = sizeof(ULONG) + kClipBatch * sizeof(RECTL);
  auto* batch = static_cast<ENUMRECTS*>(DriverAlloc(kBufferSize));
  if (!batch) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  for (bool more = true; more;) {
    more = CLIPOBJ_bEnum(clip, kBufferSize, reinterpret_cast<ULONG*>(batch)) != FALSE;
    // The count is trusted only as far as the buffer holds rectangles.
    ULONG count = batch->c < kClipBatch ? batch->c : kClipBatch;
    for (ULONG k = 0; k < count; ++k) paint(&batch->arcl[k]);
  }
  DriverFree(batch);
  return TRUE;
}
