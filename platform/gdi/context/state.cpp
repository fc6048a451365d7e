// The drawing state of a context: map mode, origins and extents with the point
// conversions, mix mode, background, colours, text alignment and spacing, fill and
// stretch modes, brush origin and current position.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/system.h>

using namespace standin;
using namespace standin::gdi;

namespace {

// A null `out` means the caller does not want the value, so the setters can pass an optional
// `previous` straight through.
template <class T>
void Give(T* out, const T& value) {
  if (out) *out = value;
}

// Checks a caller's array before a conversion touches it. The byte count is worked out in 64 bits
// because 0x20000000 points of 8 bytes would wrap to 0 in 32 bits and pass as an empty array.
bool PointsOk(LPPOINT points, int count) {
  if (count < 0 || (count > 0 && !points) || !Readable(points, uint64_t(count) * sizeof(POINT))) return Refuse();
  return true;
}

// Sets one of the context's modes when `valid` takes it, answering the previous mode (0
// and an invalid parameter otherwise).
template <class Valid>
int SetMode(HDC handle, int value, int DcState::*mode, Valid valid) {
  // `mode` is a pointer to member, so one body serves the raster operation, background, fill and
  // stretch modes. The value is checked before anything is stored, so a refused call leaves the
  // state as it was.
  auto dc = FindDc(handle);
  if (!dc) return 0;
  if (!valid(value)) return Refuse();
  int previous = dc->state.*mode;
  dc->state.*mode = value;
  return previous;
}

// The checks passed to SetMode accept no value below 1, so a 0 from here cannot be mistaken for a
// mode that was set.
int GetMode(HDC handle, int DcState::*mode) {
  auto dc = FindDc(handle);
  return dc ? dc->state.*mode : 0;
}

// Sets one of the context's colours, answering the previous one (CLR_INVALID for no
// context).
COLORREF SetColor(HDC handle, COLORREF color, COLORREF DcState::*field) {
  // The colour is stored as given, with no check. Failure needs CLR_INVALID because 0 is a real
  // colour, black.
  auto dc = FindDc(handle);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->state.*field;
  dc->state.*field = color;
  return previous;
}

COLORREF GetColor(HDC handle, COLORREF DcState::*field) {
  auto dc = FindDc(handle);
  return dc ? dc->state.*field : CLR_INVALID;
}

// Answers a value of the context into `out`.
template <class T, class Get>
BOOL Answer(HDC handle, T* out, Get get) {
  // The handle is looked up before `out` is checked, so a call with both wrong fails on the
  // handle.
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  if (!out) return Refuse();
  *out = get(*dc);
  return TRUE;
}

// Sets a point of the context's state (`field` finds it), answering the previous one.
template <class Field>
BOOL SetPoint(HDC handle, int x, int y, LPPOINT previous, Field field) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // `point` refers into the context itself, so the old value must be handed out before the
  // assignment overwrites it.
  POINTL& point = field(*dc);
  Give(previous, point);
  point = {x, y};
  return TRUE;
}

// These return references rather than copies: SetPoint writes through them, and Answer reads
// through the same ones.
auto WindowOrg = [](Dc& dc) -> POINTL& { return dc.state.mapping.windowOrg; };
auto ViewportOrg = [](Dc& dc) -> POINTL& { return dc.state.mapping.viewportOrg; };
auto BrushOrigin = [](Dc& dc) -> POINTL& { return dc.state.brushOrigin; };

}  // namespace

extern "C" {

// Does not use the SetMode template, because a new map mode can also change the extents, and the
// metric modes need the device's resolution for that. Valid modes start at 1, which leaves 0 free
// to mean failure.
ZB_API int WINAPI SetMapMode(HDC handle, int mode) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return Refuse();
  int previous = dc->state.mapping.mode;
  dc->state.mapping.SetMode(mode, LONG(dc->Caps().ulLogPixelsX), LONG(dc->Caps().ulLogPixelsY));
  return previous;
}

ZB_API int WINAPI GetMapMode(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.mapping.mode : 0;
}

ZB_API BOOL WINAPI SetWindowOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  return SetPoint(handle, x, y, previous, WindowOrg);
}

ZB_API BOOL WINAPI SetViewportOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  return SetPoint(handle, x, y, previous, ViewportOrg);
}

// The previous extent is given out even when the new one is then refused for a zero side. In the
// fixed modes the call succeeds but changes nothing.
ZB_API BOOL WINAPI SetWindowExtEx(HDC handle, int x, int y, LPSIZE previous) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  Give(previous, dc->state.mapping.windowExt);
  return dc->state.mapping.SetWindowExt(x, y) ? TRUE : Refuse();
}

// In MM_ISOTROPIC the extent stored may differ from the one passed. With a window of 100 by 100, a
// viewport of 200 by 300 gives scales 2 and 3, so the height is cut to 200, and GetViewportExtEx
// then answers 200 by 200.
ZB_API BOOL WINAPI SetViewportExtEx(HDC handle, int x, int y, LPSIZE previous) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  Give(previous, dc->state.mapping.viewportExt);
  return dc->state.mapping.SetViewportExt(x, y) ? TRUE : Refuse();
}

ZB_API BOOL WINAPI GetWindowOrgEx(HDC handle, LPPOINT origin) { return Answer(handle, origin, WindowOrg); }
ZB_API BOOL WINAPI GetViewportOrgEx(HDC handle, LPPOINT origin) { return Answer(handle, origin, ViewportOrg); }

ZB_API BOOL WINAPI GetWindowExtEx(HDC handle, LPSIZE extent) {
  return Answer(handle, extent, [](Dc& dc) { return dc.state.mapping.windowExt; });
}

ZB_API BOOL WINAPI GetViewportExtEx(HDC handle, LPSIZE extent) {
  return Answer(handle, extent, [](Dc& dc) { return dc.state.mapping.viewportExt; });
}

// Converts in place. The whole array is checked first, so a refused call has changed none of the
// points.
ZB_API BOOL WINAPI DPtoLP(HDC handle, LPPOINT points, int count) {
  auto dc = FindDc(handle);
  if (!dc || !PointsOk(points, count)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->state.mapping.LogicalPoint(points[i].x, points[i].y);
  return TRUE;
}

ZB_API BOOL WINAPI LPtoDP(HDC handle, LPPOINT points, int count) {
  auto dc = FindDc(handle);
  if (!dc || !PointsOk(points, count)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->state.mapping.DevicePoint(points[i].x, points[i].y);
  return TRUE;
}

// The raster operations are consecutive from R2_BLACK (1) to R2_WHITE (16), so a range check is
// enough.
ZB_API int WINAPI SetROP2(HDC handle, int mode) {
  return SetMode(handle, mode, &DcState::rop2, [](int m) { return m >= int(R2_BLACK) && m <= int(R2_WHITE); });
}
ZB_API int WINAPI GetROP2(HDC handle) { return GetMode(handle, &DcState::rop2); }

ZB_API int WINAPI SetBkMode(HDC handle, int mode) {
  return SetMode(handle, mode, &DcState::bkMode, [](int m) { return m == TRANSPARENT || m == OPAQUE; });
}
ZB_API int WINAPI GetBkMode(HDC handle) { return GetMode(handle, &DcState::bkMode); }

ZB_API COLORREF WINAPI SetBkColor(HDC handle, COLORREF color) { return SetColor(handle, color, &DcState::bkColor); }
ZB_API COLORREF WINAPI GetBkColor(HDC handle) { return GetColor(handle, &DcState::bkColor); }
ZB_API COLORREF WINAPI SetTextColor(HDC handle, COLORREF color) { return SetColor(handle, color, &DcState::textColor); }
ZB_API COLORREF WINAPI GetTextColor(HDC handle) { return GetColor(handle, &DcState::textColor); }

ZB_API BOOL WINAPI SetMiterLimit(HDC handle, FLOAT limit, FLOAT* old) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // Written as a negated comparison so that NaN is refused too; `limit < 1.0f` is false for NaN
  // and would let it in.
  if (!(limit >= 1.0f)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (old) *old = dc->state.miterLimit;
  dc->state.miterLimit = limit;
  return TRUE;
}

ZB_API int WINAPI SetPolyFillMode(HDC handle, int mode) {
  return SetMode(handle, mode, &DcState::polyFillMode, [](int m) { return m == ALTERNATE || m == WINDING; });
}
ZB_API int WINAPI GetPolyFillMode(HDC handle) { return GetMode(handle, &DcState::polyFillMode); }

// The four modes are consecutive, from BLACKONWHITE (1) to HALFTONE (4).
ZB_API int WINAPI SetStretchBltMode(HDC handle, int mode) {
  return SetMode(handle, mode, &DcState::stretchMode,
                 [](int m) { return m >= int(BLACKONWHITE) && m <= int(HALFTONE); });
}
ZB_API int WINAPI GetStretchBltMode(HDC handle) { return GetMode(handle, &DcState::stretchMode); }

ZB_API BOOL WINAPI SetBrushOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  return SetPoint(handle, x, y, previous, BrushOrigin);
}
ZB_API BOOL WINAPI GetBrushOrgEx(HDC handle, LPPOINT origin) { return Answer(handle, origin, BrushOrigin); }

// Answers the position as the state holds it, with no conversion through the mapping.
ZB_API BOOL WINAPI GetCurrentPositionEx(HDC handle, LPPOINT position) {
  return Answer(handle, position, [](Dc& dc) { return dc.state.position; });
}

// The flags are stored unchecked. Failure is GDI_ERROR rather than 0, because 0 is a valid
// alignment: left, top, position not updated.
ZB_API UINT WINAPI SetTextAlign(HDC handle, UINT align) {
  auto dc = FindDc(handle);
  if (!dc) return GDI_ERROR;
  UINT previous = dc->state.textAlign;
  dc->state.textAlign = align;
  return previous;
}

ZB_API UINT WINAPI GetTextAlign(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.textAlign : GDI_ERROR;
}

ZB_API BOOL WINAPI SetTextJustification(HDC handle, int breakExtra, int breakCount) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  if (breakCount < 0) return Refuse();
  // Without breaks there is nothing to spread the extra over, so it is dropped: (30, 0) stores 0
  // and 0, which turns justification off. A negative extra is accepted.
  dc->state.breakExtra = breakCount ? breakExtra : 0;
  dc->state.breakCount = breakCount;
  return TRUE;
}

// Extra spacing may be zero or negative, so failure is answered with the lowest int, 0x80000000,
// here and in GetTextCharacterExtra.
ZB_API int WINAPI SetTextCharacterExtra(HDC handle, int extra) {
  auto dc = FindDc(handle);
  if (!dc) return int(0x80000000);
  int previous = dc->state.charExtra;
  dc->state.charExtra = extra;
  return previous;
}

ZB_API int WINAPI GetTextCharacterExtra(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.charExtra : int(0x80000000);
}

}  // extern "C"
