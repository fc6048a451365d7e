/*
 * Draws a test page with the engine's own fill, path and line calls, either whole or as one band
 * of a larger page. DrawSamplePage computes the layout in page coordinates, and Painter shifts
 * each shape by the band's origin, skips it when it misses the band and clips the rest. The layout
 * depends only on the page description, so bands drawn with different origins fit together.
 * RenderSamplePage draws the whole page into a white EngineBitmap, which owns its engine surface.
 */
#include "sample_page.h"

#include <algorithm>

namespace zbtest {
namespace {

// A mix holds the foreground operation in its low byte and the background one in the next; both
// copy the brush.
constexpr MIX kCopyPen = R2_COPYPEN << 8 | R2_COPYPEN;
constexpr ULONG kBlack = 0x000000;

// Shapes come in page coordinates; origin is the page position of the surface's top left pixel,
// and band is the surface's own area.
struct Painter {
  SURFOBJ* target;
  POINTL origin;
  RECTL band;
  bool drew = false;

  // Edges are half open. With origin row 500, a shape over rows 480 to 500 ends at 0 and misses,
  // while one starting at row 500 hits.
  bool Reaches(const RECTL& r) {
    bool hit = r.left - origin.x < band.right && r.right - origin.x > band.left && r.top - origin.y < band.bottom &&
               r.bottom - origin.y > band.top;
    drew = drew || hit;
    return hit;
  }

  void Rect(LONG l, LONG t, LONG r, LONG b, ULONG color) {
    RECTL page{l, t, r, b};
    if (!Reaches(page)) return;
    RECTL at{l - origin.x, t - origin.y, r - origin.x, b - origin.y};
    BRUSHOBJ* brush = standin::engine::CreateSolidBrush(target, color);
    POINTL zero{0, 0};
    CLIPOBJ* clip = standin::engine::CreateClip(band);
    // 0xF0F0 copies the brush and needs no source or mask, so those arguments are null. The clip
    // trims what lies outside the band.
    EngBitBlt(target, nullptr, nullptr, clip, nullptr, &at, nullptr, nullptr, brush, &zero, 0xF0F0);
    standin::engine::DeleteClip(clip);
    standin::engine::DeleteBrush(brush);
  }

  // Path coordinates count sixteenths of a pixel: x = 10 with origin 2 gives 128.
  POINTFIX Fix(LONG x, LONG y) const { return POINTFIX{(x - origin.x) * 16, (y - origin.y) * 16}; }

  void Fill(PATHOBJ* path, const RECTL& bounds, ULONG color) {
    if (Reaches(bounds)) {
      BRUSHOBJ* brush = standin::engine::CreateSolidBrush(target, color);
      CLIPOBJ* clip = standin::engine::CreateClip(band);
      POINTL zero{0, 0};
      EngFillPath(target, path, clip, brush, &zero, kCopyPen, FP_WINDINGMODE);
      standin::engine::DeleteClip(clip);
      standin::engine::DeleteBrush(brush);
    }
    // Fill takes over the path and deletes it even when nothing was drawn, so callers must not use
    // it afterwards.
    EngDeletePath(path);
  }

  void Ellipse(LONG l, LONG t, LONG r, LONG b, ULONG color) {
    PATHOBJ* path = standin::engine::CreatePath();
    POINTFIX a = Fix(l, t), z = Fix(r, b);
    standin::engine::PathAddEllipse(path, RECTFX{a.x, a.y, z.x, z.y});
    Fill(path, RECTL{l, t, r, b}, color);
  }

  void Triangle(LONG x0, LONG y0, LONG x1, LONG y1, LONG x2, LONG y2, ULONG color) {
    PATHOBJ* path = standin::engine::CreatePath();
    standin::engine::PathAddPolygon(path, {Fix(x0, y0), Fix(x1, y1), Fix(x2, y2)});
    Fill(path, RECTL{std::min({x0, x1, x2}), std::min({y0, y1, y2}), std::max({x0, x1, x2}) + 1,
                     std::max({y0, y1, y2}) + 1},
         color);
  }

  void Line(LONG x0, LONG y0, LONG x1, LONG y1, ULONG color) {
    // The added 1 makes the far edge exclusive. Without it, a vertical line on the band's first
    // column would have right = 0 and be skipped.
    RECTL bounds{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    if (!Reaches(bounds)) return;
    BRUSHOBJ* brush = standin::engine::CreateSolidBrush(target, color);
    CLIPOBJ* clip = standin::engine::CreateClip(band);
    EngLineTo(target, clip, brush, x0 - origin.x, y0 - origin.y, x1 - origin.x, y1 - origin.y, nullptr, kCopyPen);
    standin::engine::DeleteClip(clip);
    standin::engine::DeleteBrush(brush);
  }
};

}  // namespace

bool DrawSamplePage(SURFOBJ* target, const POINTL& origin, const SamplePage& page) {
  Painter p{target, origin, RECTL{0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy}};
  LONG w = page.width, h = page.height;
  // onlyAbove of 0 means no limit; otherwise a shape is kept only if it ends at or above that row.
  auto keep = [&](LONG bottom) { return !page.onlyAbove || bottom <= page.onlyAbove; };
  // The frame.
  LONG inset = w / 20, bar = std::max<LONG>(2, w / 200);
  if (keep(inset + bar)) p.Rect(inset, inset, w - inset, inset + bar, kBlack);
  if (keep(h - inset)) {
    p.Rect(inset, h - inset - bar, w - inset, h - inset, kBlack);
    p.Rect(inset, inset, inset + bar, h - inset, kBlack);
    p.Rect(w - inset - bar, inset, w - inset, h - inset, kBlack);
  }
  // Lines of words.
  LONG lineStep = std::max<LONG>(4, h / 60), wordHeight = std::max<LONG>(2, h / 130);
  for (LONG y = h / 8, line = 0; y < h / 3; y += lineStep, ++line) {
    if (!keep(y + wordHeight)) break;
    for (LONG x = inset * 2, word = 0; x < w - inset * 2; ++word) {
      // Varies word lengths by a fixed rule, so each band repeats them. At a width of 800, the
      // first two words are 13 and 29 pixels long.
      LONG length = w / 60 + ((line * 7 + word * 13) % 9) * w / 200;
      p.Rect(x, y, std::min(x + length, w - inset * 2), y + wordHeight, kBlack);
      x += length + w / 90;
    }
  }
  // Everything below the text is drawn together or not at all, according to the full page height.
  if (keep(h)) {
    p.Ellipse(w / 4, h / 2 - h / 8, w * 3 / 4, h / 2 + h / 8, page.colour ? 0x0000C0 : kBlack);
    p.Triangle(w / 8, h * 9 / 10, w / 3, h * 6 / 10, w / 2, h * 9 / 10, page.colour ? 0x806000 : kBlack);
    // One-pixel lines, an odd column and an odd row, and a diagonal.
    p.Line(w * 2 / 3 + 1, h * 6 / 10, w * 2 / 3 + 1, h * 9 / 10, kBlack);
    p.Line(w * 6 / 10, h * 3 / 4 + 1, w * 9 / 10, h * 3 / 4 + 1, kBlack);
    p.Line(w * 6 / 10, h * 6 / 10, w * 9 / 10, h * 9 / 10, kBlack);
    if (page.colour) {
      const ULONG bars[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x202020, 0x606060, 0xA0A0A0, 0xE0E0E0};
      // At a width of 800, seven bars share 640 pixels: a step of 91, with 8 left as the gap.
      LONG x = inset * 2, step = (w - inset * 4) / LONG(std::size(bars));
      for (ULONG c : bars) {
        p.Rect(x, h * 92 / 100, x + step - w / 100, h * 94 / 100, c);
        x += step;
      }
    }
  }
  return p.drew;
}

EngineBitmap::EngineBitmap(LONG width, LONG height, ULONG format) {
  handle = EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr);
  so = EngLockSurface(handle);
  RECTL all{0, 0, width, height};
  // All bits set is white in both formats that RenderSamplePage uses.
  EngEraseSurface(so, &all, 0xFFFFFFFF);
}

EngineBitmap::~EngineBitmap() {
  // The surface is unlocked before its handle is deleted.
  if (so) EngUnlockSurface(so);
  if (handle) EngDeleteSurface(handle);
}

std::unique_ptr<EngineBitmap> RenderSamplePage(const SamplePage& page) {
  auto bitmap = std::make_unique<EngineBitmap>(page.width, page.height, page.colour ? BMF_24BPP : BMF_1BPP);
  DrawSamplePage(bitmap->so, POINTL{0, 0}, page);
  return bitmap;
}

}  // namespace zbtest
