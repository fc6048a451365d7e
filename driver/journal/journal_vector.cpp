// Vector drawing of the journal path: the state records a drawing begins with (written
// only when they differ from the caches), brushes realized and selected through the
// brush table, cosmetic pens through the pen table and extended pens kept as the last
// pen, the clip as a clip path, and paths as move, line and Bezier records; the rectangle
// raster operations of DrvBitBlt as record 108.
#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/draw/brushes.h"
#include "driver/fonts/lengths.h"
#include "driver/journal/journal.h"

#include <cstring>

using namespace journal;

namespace {

constexpr ULONG kNoMemory = 8;

// Whether a routine failed for want of memory (then the drawing call fails too); the
// last error is cleared before the routine runs.
bool OutOfMemory() { return EngGetLastError() == kNoMemory; }

// Walks the path without writing anything. The first point of a subpath is its start and does not
// count; a Bezier batch must then hold whole curves of three points. Seven points with a start
// leave 6 and pass, eight leave 7 and are refused.
bool ValidPath(PATHOBJ* path) {
  PATHDATA pd{};
  PATHOBJ_vEnumStart(path);
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &pd);
    ULONG rest = pd.count - ((pd.flags & PD_BEGINSUBPATH) && pd.count ? 1 : 0);
    if ((pd.flags & PD_BEZIERS) && rest % 3) return false;
  } while (more);
  return true;
}

// Writes one poly record: a 28-byte header and 8 bytes per point, so 3 points take 52 bytes. The
// size is counted up front because the points follow in pieces.
void WritePoints(DriverPdev* p, DWORD type, const POINTFIX* points, ULONG n, const POINTL* offset) {
  LONG ox = offset ? offset->x : 0, oy = offset ? offset->y : 0;
  PolyRecord r{type, 28 + 8 * n, {}, n};
  JournalCount(p, r.size);
  JournalWrite(p, &r, sizeof r);
  // A fixed buffer of 64 points lets a path of any length be converted without allocating memory.
  POINTL chunk[64];
  for (ULONG i = 0; i < n;) {
    ULONG k = 0;
    // Path coordinates are 28.4 fixed point, and the shift drops the fraction towards the lower
    // integer. A value of 39 (2.4375) becomes 2, and an offset of 100 makes it 102; -8 becomes -1.
    for (; k < 64 && i < n; ++k, ++i) chunk[k] = POINTL{(points[i].x >> 4) + ox, (points[i].y >> 4) + oy};
    JournalWrite(p, chunk, k * sizeof(POINTL));
  }
}

// The mix's background ROP2 decides the background mode, its foreground the ROP2.
void MixState(DriverPdev* p, MIX mix) {
  // A background ROP2 that leaves the destination alone gives mode 1, others give mode 2. The mix
  // 0x0D0D therefore sets mode 2 and ROP2 0x0D.
  JournalSetBkMode(p, ((mix >> 8) & 0xFF) == R2_NOP ? 1 : 2);
  JournalSetRop2(p, mix & 0xFF);
}

// SETBRUSHORGEX at every path call: the origin given, (0, 0) for none, nothing for a
// given (0, 0).
void BrushOrigin(DriverPdev* p, const POINTL* origin) {
  if (!origin)
    JournalPoint(p, kSetBrushOrgEx, 0, 0);
  else if (origin->x || origin->y)
    JournalPoint(p, kSetBrushOrgEx, origin->x, origin->y);
}

// The colour of a pen's brush when it is a solid colour (given or realized).
bool SolidColorOf(DriverPdev* p, BRUSHOBJ* brush, DWORD* rgb) {
  if (brush->iSolidColor != 0xFFFFFFFF) {
    *rgb = brush->iSolidColor & 0xFFFFFF;
    return true;
  }
  // The realized brush may live in this local, so the colour is copied out before the function
  // returns.
  RealizedBrush temporary;
  const RealizedBrush* b = BrushOfCall(p, brush, &temporary);
  if (!b || b->kind != kBrushSolid) return false;
  *rgb = ColorOf(b->color);
  return true;
}

// Tells whether the last extended pen can serve again. Widths and style states are compared by
// their raw bits, and style arrays by content, because the kept attributes point to a private copy
// of the array.
bool SameLine(const LINEATTRS& a, const LINEATTRS& b) {
  if (a.fl != b.fl || a.iJoin != b.iJoin || a.iEndCap != b.iEndCap || a.elWidth.l != b.elWidth.l ||
      a.cstyle != b.cstyle || a.elStyleState.l != b.elStyleState.l)
    return false;
  if (!a.cstyle) return true;
  // A style count without an array cannot be compared, so the lines are treated as different.
  if (!a.pstyle || !b.pstyle) return false;
  return memcmp(a.pstyle, b.pstyle, a.cstyle * sizeof(FLOAT_LONG)) == 0;
}

// Scales a length by the second row of the transform, as if it were a vector along the y axis. A
// width of 3 with eM21 = 0 and eM22 = 2 gives the vector (0, 6) and the result 6.
LONG ScaledLength(FLOATL w, const FLOATOBJ_XFORM& m) {
  FLOATOBJ a = w, b = w;
  FLOATOBJ_Mul(&a, const_cast<FLOATOBJ*>(&m.eM21));
  FLOATOBJ_Mul(&b, const_cast<FLOATOBJ*>(&m.eM22));
  return IntHypot(FLOATOBJ_GetLong(&a), FLOATOBJ_GetLong(&b));
}

// Common end of the stroke and fill calls; pen and brush must already be selected. The clip comes
// first because selecting it may write a path bracket of its own, which must not fall between the
// drawing's path and its closing record.
BOOL PathCall(DriverPdev* p, PATHOBJ* path, CLIPOBJ* clip, DWORD closing) {
  EngSetLastError(0);
  if (!JournalSelectClip(p, clip)) return FALSE;
  if (!JournalWritePath(p, path, nullptr)) return FALSE;
  JournalBounds(p, closing);
  JournalPageFlags(p) |= kPageDrawing;
  return TRUE;
}

BOOL Refused() {
  EngSetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

// This and the next four setters write a record when the value differs from the cached one, then
// update the cache. The cache must describe what the stream last set: a record written elsewhere
// without updating it would make a later, needed record disappear.
void JournalSetBkMode(DriverPdev* p, DWORD mode) {
  if (p->curBkMode == mode) return;
  JournalRecord1(p, kSetBkMode, mode);
  p->curBkMode = mode;
}
void JournalSetRop2(DriverPdev* p, DWORD rop2) {
  if (p->curRop2 == rop2) return;
  JournalRecord1(p, kSetRop2, rop2);
  p->curRop2 = rop2;
  // A ROP2 that PlainRop2 does not accept also marks the page as using raster operations.
  if (!PlainRop2(rop2)) JournalPageFlags(p) |= kPageRop;
}
void JournalSetBkColor(DriverPdev* p, DWORD rgb) {
  if (p->curBkColor == rgb) return;
  JournalRecord1(p, kSetBkColor, rgb);
  p->curBkColor = rgb;
  // Colours are noted when they enter the stream, so a repeated colour is not noted again here.
  NoteJournalColour(p, rgb);
}
void JournalSetTextColor(DriverPdev* p, DWORD rgb) {
  if (p->curTextColor == rgb) return;
  JournalRecord1(p, kSetTextColor, rgb);
  p->curTextColor = rgb;
  NoteJournalColour(p, rgb);
}
void JournalSetPolyFillMode(DriverPdev* p, DWORD mode) {
  if (p->curPolyFillMode == mode) return;
  JournalRecord1(p, kSetPolyFillMode, mode);
  p->curPolyFillMode = mode;
}

// Runs through the path twice: ValidPath checks all of it, then the records are written between
// the begin and end of a path. The offset is in whole device units and may be null.
BOOL JournalWritePath(DriverPdev* p, PATHOBJ* path, const POINTL* offset) {
  JournalImplicitPage(p);
  // A refused path writes nothing, so the stream never holds an open path.
  if (!path || !ValidPath(path)) return Refused();
  JournalRecord0(p, kBeginPath);
  PATHDATA pd{};
  PATHOBJ_vEnumStart(path);
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &pd);
    const POINTFIX* points = pd.pptfx;
    ULONG n = pd.count;
    // The first point of a subpath becomes a move record and the rest become one line or curve
    // record. A starting batch of 4 points gives a move and a poly record with 3 points.
    if ((pd.flags & PD_BEGINSUBPATH) && n) {
      JournalPoint(p, kMoveToEx, (points[0].x >> 4) + (offset ? offset->x : 0),
                   (points[0].y >> 4) + (offset ? offset->y : 0));
      ++points;
      --n;
    }
    // These records continue from the current position, so a subpath spread over several batches
    // joins up without another move.
    if (n) WritePoints(p, (pd.flags & PD_BEZIERS) ? kPolyBezierTo : kPolylineTo, points, n, offset);
    // The close flag counts at the end of a subpath; a figure still being enumerated stays open.
    if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) JournalRecord0(p, kCloseFigure);
  } while (more);
  JournalRecord0(p, kEndPath);
  return TRUE;
}

// Makes the given clip current, writing nothing when the cached clip already matches. A null clip
// is treated as trivial, which means no clipping.
BOOL JournalSelectClip(DriverPdev* p, CLIPOBJ* clip) {
  JournalImplicitPage(p);
  BYTE complexity = clip ? clip->iDComplexity : BYTE(DC_TRIVIAL);
  if (complexity == DC_RECT) {
    const RECTL& r = clip->rclBounds;
    // Rectangles are matched by their coordinates, so another clip object with the same bounds
    // reuses the clip in force.
    if (p->clipSet == 1 && p->clipKind == 1 && memcmp(&p->clipRect, &r, sizeof r) == 0) return TRUE;
    JournalRecord0(p, kBeginPath);
    JournalPoint(p, kMoveToEx, r.left, r.top);
    PolyRecord poly{kPolylineTo, 28 + 24, {}, 3};
    // The path starts at the top left and runs down, across and up; closing the figure adds the
    // fourth side.
    POINTL corners[3] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
    JournalCount(p, poly.size);
    JournalWrite(p, &poly, sizeof poly);
    JournalWrite(p, corners, sizeof corners);
    JournalRecord0(p, kCloseFigure);
    JournalRecord0(p, kEndPath);
    JournalRecord1(p, kSelectClipPath, 5);
    p->clipId = 0;
    p->clipSet = 1;
    p->clipKind = 1;
    p->clipRect = r;
    return TRUE;
  }
  if (complexity == DC_COMPLEX) {
    // A complex region has no cheap comparison of its shape, so it is recognized by its iUniq.
    if (p->clipSet == 1 && p->clipKind == 3 && p->clipId == clip->iUniq) return TRUE;
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (!path) {
      EngSetLastError(kNoMemory);
      return FALSE;
    }
    JournalSetPolyFillMode(p, 1);
    BOOL ok = JournalWritePath(p, path, nullptr);
    // The path obtained from the clip object belongs to this function. It is deleted before the
    // result is tested, so success and failure both release it.
    EngDeletePath(path);
    // A refused path has written no path records and the clip fields are still unchanged, so they
    // go on describing the clip in force.
    if (!ok) return FALSE;
    JournalRecord1(p, kSelectClipPath, 5);
    p->clipSet = 1;
    p->clipKind = 3;
    p->clipId = clip->iUniq;
    p->clipRect = RECTL{};
    return TRUE;
  }
  // The reset record is needed just when a clip is set; unclipped drawing after unclipped drawing
  // writes nothing.
  if (p->clipSet == 1) {
    JournalResetClipRecord(p);
    p->clipSet = 0;
    p->clipKind = 0;
    p->clipId = 0;
    p->clipRect = RECTL{};
  }
  return TRUE;
}

// Builds the bitmap header and colour table of a pattern and returns their size. The buffer must
// hold 40 + 1024 bytes, the size reached with 256 entries; a 4-bit pattern uses 40 + 64 = 104.
ULONG JournalPatternInfo(DriverPdev* p, const RealizedBrush* b, BYTE* out) {
  static constexpr WORD kBits[] = {0, 1, 4, 8, 0, 24};
  journal::BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = b->width;
  bool topDown = b->format == kPatternRgb || (b->patternFlags & kPatternTopDown);
  // In a device-independent bitmap a negative height says that the rows run from top to bottom.
  h.biHeight = topDown ? -b->height : b->height;
  h.biPlanes = 1;
  h.biBitCount = b->format < 6 ? kBits[b->format] : 24;
  memcpy(out, &h, 40);
  // A 24-bit pattern has no palette; four zero bytes follow the header, and the page is marked
  // directly because its individual colours are not noted.
  if (h.biBitCount == 24) {
    memset(out + 40, 0, 4);
    JournalPageFlags(p) |= kPageGray | kPageColor | kPageDirect;
    return 44;
  }
  ULONG entries = 1u << h.biBitCount;
  for (ULONG i = 0; i < entries; ++i) {
    DWORD c = BrushEntry(b, i);
    // Colours hold red in the low byte, while table entries store blue first. Pure red, 0x0000FF,
    // is written as 0, 0, 255, 0.
    BYTE quad[4] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
    memcpy(out + 40 + 4 * i, quad, 4);
    NoteJournalColour(p, c);
  }
  if (entries == 256) JournalPageFlags(p) |= kPageTable256;
  return 40 + 4 * entries;
}

// Returns the size of the pattern's bits and copies them when a buffer is given. Callers first
// pass null to learn the size, then call again if the bits need converting.
ULONG JournalPatternBits(const RealizedBrush* b, BYTE* out) {
  if (b->format != kPatternRgb) {
    ULONG size = PatternRowBytes(b) * ULONG(b->height);
    if (out) memcpy(out, b->bits, size);
    return size;
  }
  // Rows of a 24-bit bitmap are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
  ULONG row = (3 * ULONG(b->width) + 3) & ~3u;
  if (out) {
    ULONG stride = PatternRowBytes(b);
    for (LONG y = 0; y < b->height; ++y) {
      const BYTE* in = b->bits + size_t(y) * stride;
      BYTE* o = out + size_t(y) * row;
      // Clears the row first so that its padding bytes have a fixed value.
      memset(o, 0, row);
      for (LONG x = 0; x < b->width; ++x) {
        // Each 4-byte source pixel becomes 3 bytes with the first and third swapped; the fourth is
        // dropped.
        o[3 * x] = in[4 * x + 2];
        o[3 * x + 1] = in[4 * x + 1];
        o[3 * x + 2] = in[4 * x];
      }
    }
  }
  return row * ULONG(b->height);
}

// Selects a brush, creating it in the stream when the brush table has no matching entry. Solid
// brushes are keyed by colour, hatches and patterns by realization number. FALSE with the memory
// error is a real failure; callers treat other failures as nothing to draw.
BOOL JournalSelectBrush(DriverPdev* p, BRUSHOBJ* brush) {
  JournalImplicitPage(p);
  if (!brush) return FALSE;
  DWORD handle;
  auto solid = [&](DWORD c) {
    LONG found = FindBrushObject(p, kBrushSolid, c);
    if (found >= 0) return DWORD(found);
    DWORD h = AddBrushObject(p, kBrushSolid, c);
    CreateBrushRecord r{kCreateBrushIndirect, 24, h, 0, c, 0};
    JournalWriteCounted(p, &r, sizeof r);
    NoteJournalColour(p, c);
    return h;
  };
  if (brush->iSolidColor != 0xFFFFFFFF) {
    handle = solid(brush->iSolidColor & 0xFFFFFF);
  } else {
    // Uses the realization attached to the brush if there is one, and otherwise asks the engine to
    // have the brush realized.
    auto* b = static_cast<const RealizedBrush*>(brush->pvRbrush ? brush->pvRbrush : BRUSHOBJ_pvGetRbrush(brush));
    if (!b) return FALSE;
    if (b->kind == kBrushSolid) {
      handle = solid(ColorOf(b->color));
    } else if (b->kind == kBrushHatch) {
      // The gaps of a hatch take the current background colour, so it is set even when the brush
      // already exists.
      JournalSetBkColor(p, ColorOf(b->background));
      LONG found = FindBrushObject(p, kBrushHatch, b->realizationNumber);
      if (found >= 0) {
        handle = DWORD(found);
      } else {
        handle = AddBrushObject(p, kBrushHatch, b->realizationNumber);
        CreateBrushRecord r{kCreateBrushIndirect, 24, handle, 2, ColorOf(b->color), b->brushCode};
        JournalWriteCounted(p, &r, sizeof r);
        NoteJournalColour(p, ColorOf(b->color));
      }
    } else {
      LONG found = FindBrushObject(p, kBrushPattern, b->realizationNumber);
      if (found >= 0) {
        handle = DWORD(found);
      } else {
        BYTE info[40 + 1024];
        ULONG bitsSize = JournalPatternBits(b, nullptr);
        BYTE* bits = nullptr;
        if (b->format == kPatternRgb) {
          // The converted bits are prepared before the brush enters the table. If memory runs out,
          // no table entry is left without its create record.
          bits = static_cast<BYTE*>(DriverAlloc(bitsSize ? bitsSize : 1));
          if (!bits) {
            EngSetLastError(kNoMemory);
            return FALSE;
          }
          JournalPatternBits(b, bits);
        }
        handle = AddBrushObject(p, kBrushPattern, b->realizationNumber);
        ULONG infoSize = JournalPatternInfo(p, b, info);
        PatternBrushRecord r{kCreateDibPatternBrushPt, 32 + infoSize + bitsSize, handle, 0, 32, infoSize,
                             32 + infoSize, bitsSize};
        JournalCount(p, r.size);
        JournalWrite(p, &r, sizeof r);
        JournalWrite(p, info, infoSize);
        // Formats other than kPatternRgb need no conversion and are written straight from the
        // realized brush.
        JournalWrite(p, bits ? bits : b->bits, bitsSize);
        DriverFree(bits);
      }
    }
  }
  JournalRecord1(p, kSelectObject, handle);
  return TRUE;
}

// Simple solid cosmetic lines share pens through the pen table. Geometric, alternate, styled or
// non-solid lines get an extended pen, of which one is kept at a time and replaced when the line
// changes.
BOOL JournalSelectPen(DriverPdev* p, XFORMOBJ* xform, BRUSHOBJ* brush, LINEATTRS* line) {
  JournalImplicitPage(p);
  if (!brush || !line) return FALSE;
  bool styled = line->cstyle && line->pstyle;
  if (brush->iSolidColor != 0xFFFFFFFF && !(line->fl & (LA_GEOMETRIC | LA_ALTERNATE)) && !styled) {
    DWORD c = brush->iSolidColor & 0xFFFFFF;
    DWORD width = DWORD(line->elWidth.l);
    LONG found = FindPenObject(p, width, c);
    DWORD handle;
    if (found >= 0) {
      handle = DWORD(found);
    } else {
      handle = AddPenObject(p, width, c);
      CreatePenRecord r{kCreatePen, 28, handle, 0, LONG(width), 0, c};
      JournalWriteCounted(p, &r, sizeof r);
      NoteJournalColour(p, c);
    }
    // The new pen is selected before the old extended pen is deleted, since an object must not be
    // deleted while it is selected.
    JournalRecord1(p, kSelectObject, handle);
    // The extended pen this one replaces is no longer used.
    if (p->extPenHandle) JournalRecord1(p, kDeleteObject, p->extPenHandle);
    p->extPenHandle = 0;
    ForgetExtendedPen(p);
    return TRUE;
  }

  DWORD color = 0;
  bool solid = SolidColorOf(p, brush, &color);
  // No select record is needed here. Choosing a cosmetic pen clears extPenHandle, so a non-zero
  // handle means the extended pen is still the selected one. A pen with a hatch or pattern is not
  // reused and is created again.
  if (p->extPenHandle && solid && color == p->lastPenColor && SameLine(*line, p->lastLineAttrs)) return TRUE;

  // Declared at this level because b may point into it and is used until the record is written.
  RealizedBrush temporary;
  const RealizedBrush* b = nullptr;
  if (!solid) {
    b = BrushOfCall(p, brush, &temporary);
    if (!b) return FALSE;
  }
  // Keep the attributes with a copy of the style array.
  FLOAT_LONG* styles = nullptr;
  if (styled) {
    // The caller's style array may not outlive the call, and SameLine needs its contents later.
    // The copy is made before the previous pen is forgotten, so a failure here leaves that pen's
    // data intact.
    styles = static_cast<FLOAT_LONG*>(AllocationListAlloc(p->allocList, line->cstyle * sizeof(FLOAT_LONG)));
    if (!styles) {
      EngSetLastError(kNoMemory);
      return FALSE;
    }
    memcpy(styles, line->pstyle, line->cstyle * sizeof(FLOAT_LONG));
  }
  ForgetExtendedPen(p);
  p->lastLineAttrs = *line;
  p->lastLineAttrs.pstyle = styles;
  if (!styled) p->lastLineAttrs.cstyle = 0;
  // A pen that is not solid stores 0xFFFFFFFF, which no 24-bit colour can equal.
  p->lastPenColor = solid ? color : 0xFFFFFFFF;
  if (solid) NoteJournalColour(p, color);

  bool geometric = line->fl & LA_GEOMETRIC;
  FLOATOBJ_XFORM m{};
  // With eM21 = 0 and eM22 = 1, ScaledLength leaves lengths at their own scale when no transform
  // is given.
  m.eM22 = 1.0f;
  if (geometric) {
    if (xform) XFORMOBJ_iGetFloatObjXform(xform, &m);
    if (line->eMiterLimit != p->curMiterLimit) {
      DWORD bits;
      // The record stores the miter limit as a float, so its bits are copied instead of converting
      // the value to an integer.
      memcpy(&bits, &line->eMiterLimit, 4);
      JournalRecord1(p, kSetMiterLimit, bits);
      p->curMiterLimit = line->eMiterLimit;
    }
  }
  DWORD style = 0;
  // Joins and caps apply to geometric pens; round ones add no bits. A styled geometric line with
  // miter joins and butt caps gives 0x10000 + 0x2000 + 0x200 + 7 = 0x12207.
  if (geometric) {
    style = 0x10000;
    style |= line->iJoin == JOIN_BEVEL ? 0x1000 : line->iJoin == JOIN_MITER ? 0x2000 : 0;
    style |= line->iEndCap == ENDCAP_SQUARE ? 0x100 : line->iEndCap == ENDCAP_BUTT ? 0x200 : 0;
  }
  if (styled)
    style |= 7;
  else if (line->fl & LA_ALTERNATE)
    style |= 8;
  // Geometric widths are floating-point world lengths and are scaled; cosmetic widths are already
  // integers. The style entries below follow the same rule.
  DWORD width = geometric ? DWORD(ScaledLength(line->elWidth.e, m)) : DWORD(line->elWidth.l);

  ULONG n = styled ? line->cstyle : 0;
  // The record has room for one entry even without a style, and that entry is zero. The entry
  // count in the pen still says 0.
  ULONG entries = n ? n : 1;
  DWORD* styleEntries = static_cast<DWORD*>(DriverAlloc(entries * 4));
  if (!styleEntries) {
    EngSetLastError(kNoMemory);
    return FALSE;
  }
  memset(styleEntries, 0, entries * 4);
  for (ULONG i = 0; i < n; ++i)
    styleEntries[i] = geometric ? DWORD(ScaledLength(line->pstyle[i].e, m)) : DWORD(line->pstyle[i].l);

  ExtCreatePenRecord r{};
  r.type = kExtCreatePen;
  r.handle = NextJournalHandle(p);
  r.pen.elpPenStyle = style;
  r.pen.elpWidth = width;
  r.pen.elpNumEntries = n;
  BYTE info[40 + 1024];
  ULONG infoSize = 0, bitsSize = 0;
  BYTE* bits = nullptr;
  // Where the data after the style entries begins: 56 for a pen with no style or one entry, 60 for
  // two entries.
  ULONG header = 52 + 4 * entries;
  // Testing solid first matters, because b stays null for a solid pen.
  if (solid || b->kind == kBrushSolid) {
    r.pen.elpBrushStyle = 0;
    r.pen.elpColor = solid ? color : ColorOf(b->color);
  } else if (b->kind == kBrushHatch) {
    JournalSetBkColor(p, ColorOf(b->background));
    r.pen.elpBrushStyle = 2;
    r.pen.elpColor = ColorOf(b->color);
    r.pen.elpHatch = b->brushCode;
    NoteJournalColour(p, r.pen.elpColor);
  } else {
    r.pen.elpBrushStyle = 6;
    bitsSize = JournalPatternBits(b, nullptr);
    if (b->format == kPatternRgb) {
      bits = static_cast<BYTE*>(DriverAlloc(bitsSize ? bitsSize : 1));
      if (!bits) {
        DriverFree(styleEntries);
        EngSetLastError(kNoMemory);
        return FALSE;
      }
      JournalPatternBits(b, bits);
    }
    infoSize = JournalPatternInfo(p, b, info);
    // Offsets are measured from the start of the record: the bitmap header follows the style
    // entries and the bits follow the header. Solid and hatched pens leave these fields zero.
    r.infoOffset = header;
    r.infoBytes = infoSize;
    r.bitsOffset = header + infoSize;
    r.bitsBytes = bitsSize;
  }
  r.size = header + infoSize + bitsSize;
  JournalCount(p, r.size);
  JournalWrite(p, &r, sizeof r);
  JournalWrite(p, styleEntries, entries * 4);
  if (infoSize) {
    JournalWrite(p, info, infoSize);
    JournalWrite(p, bits ? bits : b->bits, bitsSize);
  }
  DriverFree(bits);
  DriverFree(styleEntries);
  // Same order as for cosmetic pens: select the new pen, delete the old one, then remember the new
  // handle for the next comparison.
  JournalRecord1(p, kSelectObject, r.handle);
  if (p->extPenHandle) JournalRecord1(p, kDeleteObject, p->extPenHandle);
  p->extPenHandle = r.handle;
  return TRUE;
}

BOOL JournalRealizeBrush(DriverPdev* p, BRUSHOBJ* brush, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate,
                         ULONG hatch) {
  JournalImplicitPage(p);
  // Values 0 to 5 without the dither flag are hatches. Larger ones are bitmaps and go to the
  // pattern realization.
  if (!(hatch & RB_DITHERCOLOR) && hatch > 5) {
    return RealizeBrushPattern(p, brush, pattern, xlate, hatch);
  }
  auto* b = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, kRealizedBrushSize));
  if (!b) {
    EngSetLastError(kNoMemory);
    return FALSE;
  }
  // Cleared so that fields a solid or hatched brush does not use hold zero.
  memset(b, 0, kRealizedBrushSize);
  if (hatch & RB_DITHERCOLOR) {
    // With the dither flag set, the low 24 bits are the colour itself.
    DWORD c = hatch & 0xFFFFFF;
    b->kind = kBrushSolid;
    SetColor(b->color, c);
    b->brushCode = GrayOf(c);
  } else {
    b->kind = kBrushHatch;
    b->brushCode = WORD(hatch);
    // A hatch is a two-colour pattern: index 1 translates to the line colour and index 0 to the
    // background.
    SetColor(b->color, XLATEOBJ_iXlate(xlate, 1) & 0xFFFFFF);
    SetColor(b->background, XLATEOBJ_iXlate(xlate, 0) & 0xFFFFFF);
    // A fresh number for each hatch realization is the key by which JournalSelectBrush finds the
    // brush again. Solid brushes need none, being found by colour.
    b->realizationNumber = ++p->realizationCounter;
  }
  return TRUE;
}

// The path is checked before any state is written, so a refused path leaves neither records nor
// changed caches behind. A null brush has nothing to draw and succeeds.
BOOL JournalStrokePath(DriverPdev* p, SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                       POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  JournalImplicitPage(p);
  if (!brush) return TRUE;
  if (!path || !ValidPath(path)) return Refused();
  MixState(p, mix);
  BrushOrigin(p, brushOrigin);
  EngSetLastError(0);
  // Lack of memory fails the call; a pen that cannot be made for another reason skips the stroke
  // and reports success.
  if (!JournalSelectPen(p, xform, brush, line)) return OutOfMemory() ? FALSE : TRUE;
  return PathCall(p, path, clip, kStrokePath);
}

BOOL JournalFillPath(DriverPdev* p, SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                     MIX mix, FLONG options) {
  JournalImplicitPage(p);
  if (!brush) return TRUE;
  if (!path || !ValidPath(path)) return Refused();
  JournalSetPolyFillMode(p, (options & FP_WINDINGMODE) ? 2 : 1);
  MixState(p, mix);
  BrushOrigin(p, brushOrigin);
  EngSetLastError(0);
  if (!JournalSelectBrush(p, brush)) return OutOfMemory() ? FALSE : TRUE;
  return PathCall(p, path, clip, kFillPath);
}

BOOL JournalStrokeAndFillPath(DriverPdev* p, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                              BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix,
                              FLONG options) {
  JournalImplicitPage(p);
  // With one of the two brushes absent this becomes a plain fill or stroke. The stroke then uses
  // the fixed mix 0x0D0D, not the caller's mix.
  if (!stroke) return JournalFillPath(p, surface, path, clip, fill, brushOrigin, mix, options);
  if (!fill) return JournalStrokePath(p, surface, path, clip, xform, stroke, brushOrigin, line, 0x0D0D);
  if (!path || !ValidPath(path)) return Refused();
  JournalSetPolyFillMode(p, (options & FP_WINDINGMODE) ? 2 : 1);
  MixState(p, mix);
  BrushOrigin(p, brushOrigin);
  EngSetLastError(0);
  // Brush and pen are both selected before the path, which a single record then strokes and fills.
  if (!JournalSelectBrush(p, fill)) return OutOfMemory() ? FALSE : TRUE;
  if (!JournalSelectPen(p, xform, stroke, line)) return OutOfMemory() ? FALSE : TRUE;
  return PathCall(p, path, clip, kStrokeAndFillPath);
}

// The rectangle operations of DrvBitBlt: with the pattern, or with neither pattern nor
// source. The operations with a source are the image writer's.
BOOL JournalRopRectangle(DriverPdev* p, CLIPOBJ* clip, const RECTL* target, BRUSHOBJ* brush, POINTL* brushOrigin,
                         ROP4 rop) {
  DWORD r = rop & 0xFF;
  // The operation must change with the pattern, so its two halves differ, and must not depend on a
  // source, so the bits under 0x33 repeat under 0xCC. For 0x5A, 5 differs from A, and 0x12 shifted
  // by 2 equals 0x48, so a brush is needed. For 0x55 the halves are equal and none is.
  bool pattern = ((r >> 4) & 0x0F) != (r & 0x0F) && ((r & 0x33) << 2) == (r & 0xCC);
  if (pattern) {
    if (!brush) return FALSE;
    // A background operation of 0xAA leaves the destination unchanged, so the background mode
    // becomes 1.
    JournalSetBkMode(p, ((rop >> 8) & 0xFF) == 0xAA ? 1 : 2);
    // Unlike BrushOrigin, a missing origin writes nothing here, just as (0, 0) does.
    if (brushOrigin && (brushOrigin->x || brushOrigin->y))
      JournalPoint(p, kSetBrushOrgEx, brushOrigin->x, brushOrigin->y);
    EngSetLastError(0);
    if (!JournalSelectBrush(p, brush)) return OutOfMemory() ? FALSE : TRUE;
  }
  EngSetLastError(0);
  if (!JournalSelectClip(p, clip)) return FALSE;
  // The record holds a corner with a width and a height: left 10 and right 110 are stored as 10
  // and 100. Just the foreground byte of the operation is recorded.
  RopRectangleRecord rec{kRopRectangle, 44, {}, target->left, target->top, target->right - target->left,
                         target->bottom - target->top, r};
  JournalWriteCounted(p, &rec, sizeof rec);
  JournalPageFlags(p) |= kPageDrawing;
  return TRUE;
}
