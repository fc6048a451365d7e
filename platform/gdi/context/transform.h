// Coordinate mapping of a context: map modes with their window and viewport origins and
// extents, from logical units to device pixels (and 28.4 device units) and back. There
// is no world transform.
#pragma once

#include "platform/gdi/objects/region.h"

#include <win/engine.h>

namespace standin::gdi {

struct Mapping {
  int mode = MM_TEXT;
  POINTL windowOrg{0, 0};
  POINTL viewportOrg{0, 0};
  SIZEL windowExt{1, 1};
  SIZEL viewportExt{1, 1};

  double ScaleX() const { return double(viewportExt.cx) / windowExt.cx; }
  double ScaleY() const { return double(viewportExt.cy) / windowExt.cy; }
  PointD ToDevice(double x, double y) const {
    return {(x - windowOrg.x) * ScaleX() + viewportOrg.x, (y - windowOrg.y) * ScaleY() + viewportOrg.y};
  }
  PointD ToLogical(double x, double y) const {
    return {(x - viewportOrg.x) / ScaleX() + windowOrg.x, (y - viewportOrg.y) / ScaleY() + windowOrg.y};
  }
  POINTL DevicePoint(LONG x, LONG y) const;
  POINTFIX DeviceFix(LONG x, LONG y) const;
  POINTL LogicalPoint(LONG x, LONG y) const;
  // A logical rectangle in device pixels, ordered.
  RECTL DeviceRect(LONG left, LONG top, LONG right, LONG bottom) const;
  // Logical units to device pixels, and back (lengths).
  double DeviceLengthX(double length) const { return length * (ScaleX() < 0 ? -ScaleX() : ScaleX()); }
  double DeviceLengthY(double length) const { return length * (ScaleY() < 0 ? -ScaleY() : ScaleY()); }
  // World (logical) to device as the engine's transform.
  XFORML Xform() const;

  // Sets the mode; the metric modes take their extents from the device's resolution.
  void SetMode(int newMode, LONG dpiX, LONG dpiY);
  // Window and viewport extents count only in MM_ISOTROPIC and MM_ANISOTROPIC; the
  // isotropic mode keeps one scale for both axes.
  bool SetWindowExt(LONG cx, LONG cy);
  bool SetViewportExt(LONG cx, LONG cy);

 private:
  bool SetExtent(SIZEL& extent, LONG cx, LONG cy);
  void KeepIsotropic();
};

// Rounds half away from zero into a LONG, saturating.
LONG RoundToLong(double value);

}  // namespace standin::gdi
