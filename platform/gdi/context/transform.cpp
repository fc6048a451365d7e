// Map modes and the mapping of points between logical and device units.
#include "platform/gdi/context/transform.h"

#include <cmath>
#include <cstdlib>

namespace standin::gdi {

// Rounds the magnitude and puts the sign back, so 2.5 gives 3 and -2.5 gives -3; a plain
// floor(value + 0.5) would give -2. NaN and both infinities give 0 instead of saturating.
LONG RoundToLong(double value) {
  if (!std::isfinite(value)) return 0;
  double r = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
  // The limits are applied while the value is still a double, since converting one out of range to
  // LONG is undefined.
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return LONG(-2147483647 - 1);
  return LONG(r);
}

POINTL Mapping::DevicePoint(LONG x, LONG y) const {
  PointD p = ToDevice(x, y);
  return {RoundToLong(p.x), RoundToLong(p.y)};
}

// Scales by 16 before rounding, which keeps the fraction: 10.3 pixels become 165 sixteenths, where
// rounding first would give 160.
POINTFIX Mapping::DeviceFix(LONG x, LONG y) const {
  PointD p = ToDevice(x, y);
  return {RoundToLong(p.x * 16), RoundToLong(p.y * 16)};
}

POINTL Mapping::LogicalPoint(LONG x, LONG y) const {
  PointD p = ToLogical(x, y);
  return {RoundToLong(p.x), RoundToLong(p.y)};
}

// The corners can swap when a scale is negative, as y is in the metric modes, hence the ordering.
RECTL Mapping::DeviceRect(LONG left, LONG top, LONG right, LONG bottom) const {
  POINTL a = DevicePoint(left, top), b = DevicePoint(right, bottom);
  return Normalized(RECTL{a.x, a.y, b.x, b.y});
}

// Folds both origins into one offset. With scale 2, window origin 10 and viewport origin 5 it is 5
// - 20 = -15, so x = 10 still lands on 5.
XFORML Mapping::Xform() const {
  double sx = ScaleX(), sy = ScaleY();
  return {
      FLOATL(sx), 0, 0, FLOATL(sy), FLOATL(viewportOrg.x - windowOrg.x * sx), FLOATL(viewportOrg.y - windowOrg.y * sy)};
}

// Origins are left alone. MM_LOENGLISH at 600 dpi gives window 100 by 100 and viewport 600 by
// -600, so 50 units up is 300 pixels towards the top.
void Mapping::SetMode(int newMode, LONG dpiX, LONG dpiY) {
  // Logical units per inch of the metric modes; y grows upwards in all of them.
  LONG perInch = 0;
  switch (newMode) {
    case MM_LOMETRIC:
      perInch = 254;
      break;
    case MM_HIMETRIC:
      perInch = 2540;
      break;
    case MM_LOENGLISH:
      perInch = 100;
      break;
    case MM_HIENGLISH:
      perInch = 1000;
      break;
    case MM_TWIPS:
      perInch = 1440;
      break;
    default:
      break;
  }
  if (newMode == MM_TEXT) {
    windowExt = {1, 1};
    viewportExt = {1, 1};
  } else if (perInch) {
    windowExt = {perInch, perInch};
    viewportExt = {dpiX > 0 ? dpiX : 1, -(dpiY > 0 ? dpiY : 1)};
  } else if (newMode == MM_ISOTROPIC && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
    mode = newMode;
    KeepIsotropic();
  }
  mode = newMode;
}

bool Mapping::SetWindowExt(LONG cx, LONG cy) { return SetExtent(windowExt, cx, cy); }
bool Mapping::SetViewportExt(LONG cx, LONG cy) { return SetExtent(viewportExt, cx, cy); }

bool Mapping::SetExtent(SIZEL& extent, LONG cx, LONG cy) {
  // A zero extent would make a scale zero or divide by zero, so it is refused in every mode, even
  // those that ignore extents.
  if (cx == 0 || cy == 0) return false;
  if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return true;
  extent = {cx, cy};
  if (mode == MM_ISOTROPIC) KeepIsotropic();
  return true;
}

// Only the viewport extent is adjusted; the window extent stays as the caller set it.
void Mapping::KeepIsotropic() {
  // The axis with the larger scale shrinks to the other's, keeping its sign.
  double sx = std::fabs(ScaleX()), sy = std::fabs(ScaleY());
  if (sx == sy) return;
  if (sx > sy) {
    double cx = std::fabs(double(windowExt.cx)) * sy;
    // At least one pixel is kept, because an extent rounded to 0 would make ToLogical divide by
    // zero.
    viewportExt.cx = (viewportExt.cx < 0 ? -1 : 1) * LONG(RoundToLong(cx) ? RoundToLong(cx) : 1);
  } else {
    double cy = std::fabs(double(windowExt.cy)) * sx;
    viewportExt.cy = (viewportExt.cy < 0 ? -1 : 1) * LONG(RoundToLong(cy) ? RoundToLong(cy) : 1);
  }
}

}  // namespace standin::gdi
