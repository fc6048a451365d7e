// The PCL XL clip cache of the device record.
#include "driver/pclxl/xl_clip.h"

#include "driver/draw/vector_path.h"
#include "driver/pclxl/pclxl_encoder.h"

namespace {

constexpr BYTE kClipInterior = 0;

bool SameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Turns the current path into the clip region, so the path must have been built just before.
void ReplaceClip(DriverPdev* p) {
  XlAttrUByte(p, xl::kClipRegion, kClipInterior);
  XlOperator(p, xl::kSetClipReplace);
}

}  // namespace

int SetXlClip(DriverPdev* p, CLIPOBJ* clip, RECTL* bounds) {
  if (!clip) return 0;
  XlState& x = p->xlState;
  if (clip->iDComplexity == DC_RECT) {
    const RECTL& r = clip->rclBounds;
    // Starts an empty path so that the clip is this rectangle alone.
    XlOperator(p, xl::kNewPath);
    XlAttrSInt16Box(p, xl::kBoundingBox, SHORT(r.left), SHORT(r.top), SHORT(r.right), SHORT(r.bottom));
    XlOperator(p, xl::kRectanglePath);
    ReplaceClip(p);
    x.xlClipSet = 1;
    x.xlClipKind = DC_RECT;
    x.xlClipRect = r;
    // Rectangles are recognised again by their bounds, so no id is kept.
    x.xlClipId = 0;
    return 1;
  }
  if (clip->iDComplexity != DC_COMPLEX) return 0;
  PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
  if (!path) return 0;
  // The path obtained from CLIPOBJ_ppoGetPath belongs to this function and must be deleted on each
  // way out from here.
  if (!SendPathOutline(p, path, nullptr, nullptr)) {
    EngDeletePath(path);
    return 0;
  }
  // The bounds are 28.4 fixed point and must be read before the path is deleted. Left 40 (2.5)
  // becomes 2 and right 100 (6.25) becomes 7, one past the last dot touched.
  if (bounds) {
    RECTFX b;
    PATHOBJ_vGetBounds(path, &b);
    *bounds = RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight >> 4) + 1, (b.yBottom >> 4) + 1};
  }
  EngDeletePath(path);
  ReplaceClip(p);
  x.xlClipSet = 1;
  x.xlClipKind = DC_COMPLEX;
  x.xlClipId = clip->iUniq;
  x.xlClipRect = RECTL{};
  return 1;
}

void ResetXlClip(DriverPdev* p, CLIPOBJ* clip) {
  XlState& x = p->xlState;
  if (!x.xlClipSet) return;
  if (clip && !p->convertedJob) {
    if (x.xlClipKind == DC_RECT && clip->iDComplexity == DC_RECT && SameRect(clip->rclBounds, x.xlClipRect)) return;
    // An iUniq of 0 means the clip must not be cached, so two zeros are not a match.
    if (clip->iDComplexity == x.xlClipKind && x.xlClipKind != DC_RECT && clip->iUniq && clip->iUniq == x.xlClipId)
      return;
  }
  XlOperator(p, xl::kSetClipToPage);
  // xlClipKind may keep its old value, as it is read only while xlClipSet is non-zero.
  x.xlClipSet = 0;
  x.xlClipId = 0;
  x.xlClipRect = RECTL{};
}
