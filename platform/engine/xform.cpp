// Transform objects (x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy) and the
// engine's floating point, which is plain 32-bit float arithmetic here.
#include "drawing_objects.h"

#include <cmath>
#include <limits>

namespace standin::engine::internal {

// A single infinity or NaN would spread into the computed points, so XFORMOBJ_bApplyXform refuses
// such a matrix and Complexity reports DDI_ERROR.
bool FiniteMatrix(const XFORML& m) {
  return std::isfinite(m.eM11) && std::isfinite(m.eM12) && std::isfinite(m.eM21) && std::isfinite(m.eM22) &&
         std::isfinite(m.eDx) && std::isfinite(m.eDy);
}

// Copies the matrix out; on an unknown object it returns false and leaves out untouched, so the
// result must be checked.
bool XformMatrix(XFORMOBJ* xform, XFORML& out) {
  EngineXform* x = FindObject<EngineXform>(xform, kXformMagic);
  if (!x) return false;
  out = x->m;
  return true;
}

}  // namespace standin::engine::internal

using namespace standin::engine::internal;

namespace standin::engine {

// The matrix is not checked here, so one that is not finite can be stored and shows up only when
// it is queried or applied. The object lives until DeleteXform.
XFORMOBJ* CreateXform(const XFORML& matrix) {
  auto* x = new EngineXform;
  x->m = matrix;
  RegisterObject(x);
  return &x->xo;
}

void DeleteXform(XFORMOBJ* xform) {
  if (EngineXform* x = FindObject<EngineXform>(xform, kXformMagic)) {
    UnregisterObject(x);
    delete x;
  }
}

}  // namespace standin::engine

namespace {

ULONG Complexity(const XFORML& m) {
  if (!FiniteMatrix(m)) return DDI_ERROR;
  // Compares exactly, without tolerance: eM11 = 1.0001 already counts as a scale. GX_SCALE says
  // nothing about the offset, so a scale of 2 with eDx = 5 is still GX_SCALE.
  bool linearIdentity = m.eM11 == 1 && m.eM22 == 1 && m.eM12 == 0 && m.eM21 == 0;
  if (linearIdentity) return (m.eDx == 0 && m.eDy == 0) ? GX_IDENTITY : GX_OFFSET;
  return (m.eM12 == 0 && m.eM21 == 0) ? GX_SCALE : GX_GENERAL;
}

LONG Round(double v) {
  // Written as a negated range test so that NaN lands here as well; it becomes the lowest LONG, as
  // do values too far below. Large values become 0x7FFFFFFF.
  if (!(v > -2147483648.0 && v < 2147483647.0)) return v > 0 ? 0x7FFFFFFF : LONG(-0x7FFFFFFF - 1);
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  return LONG(std::lround(v));
}

}  // namespace

extern "C" ZB_API ULONG WINAPI XFORMOBJ_iGetXform(XFORMOBJ* xform, XFORML* out) {
  XFORML m;
  if (!XformMatrix(xform, m)) return DDI_ERROR;
  // The matrix is written even if it is not finite and the result is DDI_ERROR.
  if (out) *out = m;
  return Complexity(m);
}

extern "C" ZB_API ULONG WINAPI XFORMOBJ_iGetFloatObjXform(XFORMOBJ* xform, FLOATOBJ_XFORM* out) {
  XFORML m;
  if (!XformMatrix(xform, m)) return DDI_ERROR;
  if (out) *out = FLOATOBJ_XFORM{m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy};
  return Complexity(m);
}

extern "C" ZB_API BOOL WINAPI XFORMOBJ_bApplyXform(XFORMOBJ* xform, ULONG mode, ULONG count, PVOID in, PVOID out) {
  XFORML m;
  if (!XformMatrix(xform, m) || !in || !out || count > 0x0FFFFFFFu || !FiniteMatrix(m) || mode > XF_INV_FXTOL)
    return FALSE;
  double a = m.eM11, b = m.eM12, c = m.eM21, d = m.eM22, dx = m.eDx, dy = m.eDy;
  bool inverse = mode == XF_INV_LTOL || mode == XF_INV_FXTOL;
  if (inverse) {
    double det = a * d - b * c;
    // A matrix that flattens the plane has no inverse, so the call fails before a point is
    // written.
    if (det == 0) return FALSE;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The inverse offset is the old offset sent through the inverse matrix and negated. With
    // scales 2 and 4 and offset (10, 20) it is (-5, -5), and (14, 28) maps back to (2, 2).
    double idx = -(dx * ia + dy * ic), idy = -(dx * ib + dy * id);
    a = ia, b = ib, c = ic, d = id, dx = idx, dy = idy;
  }
  const auto* src = static_cast<const POINTL*>(in);
  auto* dst = static_cast<POINTL*>(out);
  // The FX modes use 28.4 fixed point on the device side: under an identity matrix XF_LTOFX turns
  // 3 into 48, and XF_INV_FXTOL turns 48 back into 3.
  double inScale = mode == XF_INV_FXTOL ? 1.0 / 16 : 1.0;
  double outScale = mode == XF_LTOFX ? 16.0 : 1.0;
  for (ULONG i = 0; i < count; ++i) {
    // Both coordinates are read before the result is stored, so in and out may be the same array.
    double x = src[i].x * inScale, y = src[i].y * inScale;
    double tx = a * x + c * y + dx, ty = b * x + d * y + dy;
    dst[i] = POINTL{Round(tx * outScale), Round(ty * outScale)};
  }
  return TRUE;
}

extern "C" {
ZB_API void WINAPI FLOATOBJ_SetFloat(FLOATOBJ* f, FLOATL value) { *f = value; }
// A float holds 24 significant bits, so large values are rounded: 16777217 is stored as 16777216.
// The other functions taking a LONG convert it the same way.
ZB_API void WINAPI FLOATOBJ_SetLong(FLOATOBJ* f, LONG value) { *f = FLOATOBJ(value); }
// Returns the bit pattern, not the value: 1.0 gives 0x3F800000. Use FLOATOBJ_GetLong for the
// number.
ZB_API LONG WINAPI FLOATOBJ_GetFloat(FLOATOBJ* f) {
  LONG bits;
  __builtin_memcpy(&bits, f, sizeof bits);
  return bits;
}
ZB_API LONG WINAPI FLOATOBJ_GetLong(FLOATOBJ* f) {
  float v = *f;
  // Values out of range are held at the limits, and NaN gives the lowest LONG, because converting
  // them directly is undefined in C++.
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return v > 0 ? 0x7FFFFFFF : LONG(-0x7FFFFFFF - 1);
  // Drops the fraction toward zero, unlike Round above: 2.9 gives 2 and -2.9 gives -2.
  return LONG(v);
}
ZB_API void WINAPI FLOATOBJ_AddFloat(FLOATOBJ* f, FLOATL value) { *f += value; }
ZB_API void WINAPI FLOATOBJ_AddLong(FLOATOBJ* f, LONG value) { *f += FLOATOBJ(value); }
ZB_API void WINAPI FLOATOBJ_Add(FLOATOBJ* f, FLOATOBJ* other) { *f += *other; }
ZB_API void WINAPI FLOATOBJ_SubFloat(FLOATOBJ* f, FLOATL value) { *f -= value; }
ZB_API void WINAPI FLOATOBJ_SubLong(FLOATOBJ* f, LONG value) { *f -= FLOATOBJ(value); }
ZB_API void WINAPI FLOATOBJ_Sub(FLOATOBJ* f, FLOATOBJ* other) { *f -= *other; }
ZB_API void WINAPI FLOATOBJ_MulFloat(FLOATOBJ* f, FLOATL value) { *f *= value; }
ZB_API void WINAPI FLOATOBJ_MulLong(FLOATOBJ* f, LONG value) { *f *= FLOATOBJ(value); }
ZB_API void WINAPI FLOATOBJ_Mul(FLOATOBJ* f, FLOATOBJ* other) { *f *= *other; }
ZB_API void WINAPI FLOATOBJ_DivFloat(FLOATOBJ* f, FLOATL value) { *f /= value; }
ZB_API void WINAPI FLOATOBJ_DivLong(FLOATOBJ* f, LONG value) { *f /= FLOATOBJ(value); }
ZB_API void WINAPI FLOATOBJ_Div(FLOATOBJ* f, FLOATOBJ* other) { *f /= *other; }
ZB_API void WINAPI FLOATOBJ_Neg(FLOATOBJ* f) { *f = -*f; }
// The LONG is converted before comparing, so a stored 16777216 also equals 16777217. A stored NaN
// makes this and the comparisons below false.
ZB_API BOOL WINAPI FLOATOBJ_EqualLong(FLOATOBJ* f, LONG value) { return *f == FLOATOBJ(value); }
ZB_API BOOL WINAPI FLOATOBJ_GreaterThanLong(FLOATOBJ* f, LONG value) { return *f > FLOATOBJ(value); }
ZB_API BOOL WINAPI FLOATOBJ_LessThanLong(FLOATOBJ* f, LONG value) { return *f < FLOATOBJ(value); }
ZB_API BOOL WINAPI FLOATOBJ_Equal(FLOATOBJ* f, FLOATOBJ* other) { return *f == *other; }
ZB_API BOOL WINAPI FLOATOBJ_GreaterThan(FLOATOBJ* f, FLOATOBJ* other) { return *f > *other; }
ZB_API BOOL WINAPI FLOATOBJ_LessThan(FLOATOBJ* f, FLOATOBJ* other) { return *f < *other; }
}
