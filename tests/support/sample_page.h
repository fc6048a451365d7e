// A sample page drawn with the engine's own calls, for the tests of the raster languages:
// a frame, lines of text-like word boxes, a filled ellipse and a triangle that cross band
// boundaries, one-pixel lines and, in colour, coloured and gray bars. The same drawing
// goes into a whole-page bitmap (the reference rendering) or into one band of the driver,
// shifted by the band's origin, as the engine replays a page band by band.
#pragma once

#include <win/engine.h>

#include <standin/engine.h>

#include <memory>
#include <vector>

namespace zbtest {

struct SamplePage {
  LONG width = 0, height = 0;
  bool colour = false;
  // Only the shapes that lie in the page's top `rows` rows (0: all of them).
  LONG onlyAbove = 0;
};

// Draws the page into `target` shifted by `origin` (the target's row 0 is page row
// origin.y); true when any shape reaches the target.
bool DrawSamplePage(SURFOBJ* target, const POINTL& origin, const SamplePage& page);

// A top-down engine bitmap, white, deleted with the object.
struct EngineBitmap {
  EngineBitmap(LONG width, LONG height, ULONG format);
  ~EngineBitmap();
  EngineBitmap(const EngineBitmap&) = delete;
  EngineBitmap& operator=(const EngineBitmap&) = delete;
  HSURF handle = nullptr;
  SURFOBJ* so = nullptr;
};

// The page rendered whole into a bitmap of its size (1 or 24 bits per pixel).
std::unique_ptr<EngineBitmap> RenderSamplePage(const SamplePage& page);

}  // namespace zbtest
