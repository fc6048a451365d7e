// Regions and a context's clip region. A context without a clip region draws on its whole
// page; combining with "no clip region" takes the page for it.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/system.h>

using namespace standin;
using namespace standin::gdi;

namespace standin::gdi {

// Changes the clip and answers the complexity of the result. The clip is kept as combined and is
// not cut to the page, so RGN_OR can leave parts outside it; GetClipBox does that cut when asked.
int SetClip(Dc& dc, const RegionData& region, int mode) {
  if (mode == RGN_COPY) {
    // The clip is a copy: later changes to the region object it came from do not reach the
    // context.
    dc.state.clip = region;
  } else {
    RegionData current = dc.state.clip ? *dc.state.clip : RegionData(dc.PageRect());
    dc.state.clip = current.Combine(region, mode);
  }
  return dc.state.clip->Complexity();
}

}  // namespace standin::gdi

namespace {

// Null when the handle does not name a region; callers test for that before touching the data.
std::shared_ptr<Region> FindRegion(HRGN handle) { return FindAs<Region>(handle, OBJ_REGION); }

}  // namespace

extern "C" {

ZB_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<Region>();
  // Corners may come in either order: (10, 10, 0, 0) makes the same region as (0, 0, 10, 10).
  // Equal edges make an empty region, which still gets a handle.
  region->data = RegionData(Normalized(RECTL{left, top, right, bottom}));
  return reinterpret_cast<HRGN>(Register(region));
}

ZB_API HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
  if (!rect || !Readable(rect, sizeof *rect)) return Refuse<HRGN>();
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// The target must already exist, and its old contents are replaced. It may also be one of the
// sources, since the result is computed in full before it is stored.
ZB_API int WINAPI CombineRgn(HRGN target, HRGN first, HRGN second, int mode) {
  auto out = FindRegion(target);
  auto a = FindRegion(first);
  if (!out || !a) return ERROR;
  if (mode < RGN_AND || mode > RGN_COPY) return Refuse();
  // A copy never looks at the second handle, so that one may be null.
  if (mode == RGN_COPY) {
    out->data = a->data;
  } else {
    auto b = FindRegion(second);
    if (!b) return ERROR;
    out->data = a->data.Combine(b->data, mode);
  }
  return out->data.Complexity();
}

ZB_API BOOL WINAPI SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
  auto region = FindRegion(handle);
  if (!region) return FALSE;
  region->data = RegionData(Normalized(RECTL{left, top, right, bottom}));
  return TRUE;
}

// An empty region answers NULLREGION with a box of zeros.
ZB_API int WINAPI GetRgnBox(HRGN handle, LPRECT box) {
  auto region = FindRegion(handle);
  if (!region) return ERROR;
  if (!box) return Refuse();
  *box = region->data.Bounds();
  return region->data.Complexity();
}

// The right and bottom edges lie outside: a region from (0, 0, 10, 10) holds (9, 9) but not (10,
// 10).
ZB_API BOOL WINAPI PtInRegion(HRGN handle, int x, int y) {
  auto region = FindRegion(handle);
  return region && region->data.Contains(x, y);
}

ZB_API int WINAPI OffsetRgn(HRGN handle, int x, int y) {
  auto region = FindRegion(handle);
  if (!region) return ERROR;
  region->data = region->data.Offset(x, y);
  return region->data.Complexity();
}

ZB_API int WINAPI ExtSelectClipRgn(HDC handle, HRGN regionHandle, int mode) {
  auto dc = FindDc(handle);
  if (!dc) return ERROR;
  if (mode < RGN_AND || mode > RGN_COPY) return Refuse();
  // No region with RGN_COPY removes the clip, leaving the whole page, a single rectangle. Other
  // modes have nothing to combine with and are refused.
  if (!regionHandle) {
    if (mode != RGN_COPY) return Refuse();
    dc->state.clip.reset();
    return SIMPLEREGION;
  }
  auto region = FindRegion(regionHandle);
  if (!region) return ERROR;
  return SetClip(*dc, region->data, mode);
}

ZB_API int WINAPI SelectClipRgn(HDC handle, HRGN region) { return ExtSelectClipRgn(handle, region, RGN_COPY); }

// The rectangle is in logical units and goes through the mapping first, whereas ExtSelectClipRgn
// takes its region's coordinates as device pixels.
ZB_API int WINAPI IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDc(handle);
  if (!dc) return ERROR;
  return SetClip(*dc, RegionData(dc->state.mapping.DeviceRect(left, top, right, bottom)), RGN_AND);
}

ZB_API int WINAPI ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDc(handle);
  if (!dc) return ERROR;
  return SetClip(*dc, RegionData(dc->state.mapping.DeviceRect(left, top, right, bottom)), RGN_DIFF);
}

ZB_API int WINAPI GetClipBox(HDC handle, LPRECT box) {
  auto dc = FindDc(handle);
  if (!dc) return ERROR;
  if (!box) return Refuse();
  // The clip may reach past the page, so only the part on the page is measured.
  RegionData visible = dc->state.clip ? dc->state.clip->Intersect(dc->PageRect()) : RegionData(dc->PageRect());
  RECTL b = visible.Bounds();
  // The box goes back to logical units. A mapping whose axis points the other way swaps the edges,
  // which is why the result is normalized.
  POINTL a = dc->state.mapping.LogicalPoint(b.left, b.top), c = dc->state.mapping.LogicalPoint(b.right, b.bottom);
  *box = Normalized(RECTL{a.x, a.y, c.x, c.y});
  return visible.Complexity();
}

// Answers 1 with the clip copied into the caller's existing region, 0 when there is no clip,
// leaving that region untouched, and -1 for a bad handle.
ZB_API int WINAPI GetClipRgn(HDC handle, HRGN regionHandle) {
  auto dc = FindDc(handle);
  auto region = FindRegion(regionHandle);
  if (!dc || !region) return -1;
  if (!dc->state.clip) return 0;
  region->data = *dc->state.clip;
  return 1;
}

}  // extern "C"
