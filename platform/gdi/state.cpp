// The drawing state of a context: map mode, origins and extents with the point
// conversions, mix mode, background, colours, text alignment and spacing, fill and
// stretch modes, brush origin and current position.
#include "platform/gdi/dc.h"

#include "platform/gdi/dib.h"

#include <standin/system.h>

using namespace standin;
using namespace standin::gdi;

namespace {

// Hands an old value to a caller who may have passed null because it does not want it. Setters
// call it before they overwrite the field.
template <class T>
void Give(T* out, const T& value) {
  if (out) *out = value;
}

// Checks a caller's array before it is used; a null pointer passes the first tests only with a
// count of zero. The size is computed in 64 bits because 0x20000000 points of 8 bytes come to
// 2^32, which would wrap to 0 in 32 bits.
bool PointsOk(LPPOINT points, int count) {
  if (count < 0 || (count > 0 && !points) || !Readable(points, uint64_t(count) * sizeof(POINT))) return Refuse();
  return true;
}

}  // namespace

extern "C" {

// Valid modes start at 1, so 0 is free to mean failure. The context's pixels per inch go along
// because the metric and English modes are defined by physical size.
ZB_API int WINAPI SetMapMode(HDC handle, int mode) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return Refuse();
  // Read before SetMode, which changes the mapping this value comes from.
  int previous = dc->state.mapping.mode;
  dc->state.mapping.SetMode(mode, LONG(dc->Caps().ulLogPixelsX), LONG(dc->Caps().ulLogPixelsY));
  return previous;
}

ZB_API int WINAPI GetMapMode(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.mapping.mode : 0;
}

// Only the origin changes; the extents and the map mode stay as they are.
ZB_API BOOL WINAPI SetWindowOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  Give(previous, dc->state.mapping.windowOrg);
  dc->state.mapping.windowOrg = {x, y};
  return TRUE;
}

ZB_API BOOL WINAPI SetViewportOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  Give(previous, dc->state.mapping.viewportOrg);
  dc->state.mapping.viewportOrg = {x, y};
  return TRUE;
}

ZB_API BOOL WINAPI SetWindowExtEx(HDC handle, int x, int y, LPSIZE previous) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // The old extent is handed out before the new one is tested, so previous is filled even when
  // SetWindowExt turns the values down.
  Give(previous, dc->state.mapping.windowExt);
  return dc->state.mapping.SetWindowExt(x, y) ? TRUE : Refuse();
}

ZB_API BOOL WINAPI SetViewportExtEx(HDC handle, int x, int y, LPSIZE previous) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // As with the window extent, previous is written whether or not the new values are accepted.
  Give(previous, dc->state.mapping.viewportExt);
  return dc->state.mapping.SetViewportExt(x, y) ? TRUE : Refuse();
}

ZB_API BOOL WINAPI GetWindowOrgEx(HDC handle, LPPOINT origin) {
  auto dc = FindDc(handle);
  // The two failures differ: an unknown context answers plain FALSE, while a missing pointer goes
  // through Refuse. The other getters that fill a structure follow the same pattern.
  if (!dc || !origin) return dc ? Refuse() : FALSE;
  *origin = dc->state.mapping.windowOrg;
  return TRUE;
}

ZB_API BOOL WINAPI GetViewportOrgEx(HDC handle, LPPOINT origin) {
  auto dc = FindDc(handle);
  if (!dc || !origin) return dc ? Refuse() : FALSE;
  *origin = dc->state.mapping.viewportOrg;
  return TRUE;
}

ZB_API BOOL WINAPI GetWindowExtEx(HDC handle, LPSIZE extent) {
  auto dc = FindDc(handle);
  if (!dc || !extent) return dc ? Refuse() : FALSE;
  *extent = dc->state.mapping.windowExt;
  return TRUE;
}

ZB_API BOOL WINAPI GetViewportExtEx(HDC handle, LPSIZE extent) {
  auto dc = FindDc(handle);
  if (!dc || !extent) return dc ? Refuse() : FALSE;
  *extent = dc->state.mapping.viewportExt;
  return TRUE;
}

// Converts in place, device to logical. The whole array is checked before the first point is
// written, so a refused call leaves it unchanged.
ZB_API BOOL WINAPI DPtoLP(HDC handle, LPPOINT points, int count) {
  auto dc = FindDc(handle);
  if (!dc || !PointsOk(points, count)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->state.mapping.LogicalPoint(points[i].x, points[i].y);
  return TRUE;
}

// The opposite direction to DPtoLP, with the same checks. Going there and back need not return the
// same point, since both sides are whole numbers.
ZB_API BOOL WINAPI LPtoDP(HDC handle, LPPOINT points, int count) {
  auto dc = FindDc(handle);
  if (!dc || !PointsOk(points, count)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->state.mapping.DevicePoint(points[i].x, points[i].y);
  return TRUE;
}

ZB_API int WINAPI SetROP2(HDC handle, int mode) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  // The mix modes run without gaps from R2_BLACK, 1, to R2_WHITE, 16, so a range test covers them
  // and 0 can report a bad context.
  if (mode < int(R2_BLACK) || mode > int(R2_WHITE)) return Refuse();
  int previous = dc->state.rop2;
  dc->state.rop2 = mode;
  return previous;
}

ZB_API int WINAPI GetROP2(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.rop2 : 0;
}

ZB_API int WINAPI SetBkMode(HDC handle, int mode) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  // A refused mode leaves the current one in place, as in the other setters that check their mode.
  if (mode != TRANSPARENT && mode != OPAQUE) return Refuse();
  int previous = dc->state.bkMode;
  dc->state.bkMode = mode;
  return previous;
}

ZB_API int WINAPI GetBkMode(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.bkMode : 0;
}

// The colour is stored as given, with no check or mapping. Failure is CLR_INVALID because 0 is
// black, a valid previous colour.
ZB_API COLORREF WINAPI SetBkColor(HDC handle, COLORREF color) {
  auto dc = FindDc(handle);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->state.bkColor;
  dc->state.bkColor = color;
  return previous;
}

ZB_API COLORREF WINAPI GetBkColor(HDC handle) {
  auto dc = FindDc(handle);
  // CLR_INVALID again, so that a black background is not mistaken for a failure.
  return dc ? dc->state.bkColor : CLR_INVALID;
}

ZB_API COLORREF WINAPI SetTextColor(HDC handle, COLORREF color) {
  auto dc = FindDc(handle);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->state.textColor;
  dc->state.textColor = color;
  return previous;
}

ZB_API COLORREF WINAPI GetTextColor(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.textColor : CLR_INVALID;
}

// Takes just the two rules that polygon scan conversion knows, even-odd and winding.
ZB_API int WINAPI SetPolyFillMode(HDC handle, int mode) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  if (mode != ALTERNATE && mode != WINDING) return Refuse();
  int previous = dc->state.polyFillMode;
  dc->state.polyFillMode = mode;
  return previous;
}

ZB_API int WINAPI GetPolyFillMode(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.polyFillMode : 0;
}

ZB_API int WINAPI SetStretchBltMode(HDC handle, int mode) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  // The stretch modes are consecutive from BLACKONWHITE, 1, to HALFTONE, 4, which lets a range
  // test stand for a list.
  if (mode < int(BLACKONWHITE) || mode > int(HALFTONE)) return Refuse();
  int previous = dc->state.stretchMode;
  dc->state.stretchMode = mode;
  return previous;
}

ZB_API int WINAPI GetStretchBltMode(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.stretchMode : 0;
}

// The origin is stored as passed, without going through the context's mapping.
ZB_API BOOL WINAPI SetBrushOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  Give(previous, dc->state.brushOrigin);
  dc->state.brushOrigin = {x, y};
  return TRUE;
}

ZB_API BOOL WINAPI GetBrushOrgEx(HDC handle, LPPOINT origin) {
  auto dc = FindDc(handle);
  if (!dc || !origin) return dc ? Refuse() : FALSE;
  *origin = dc->state.brushOrigin;
  return TRUE;
}

// Fails in the same two ways as the origin and extent getters, and leaves the position itself
// alone.
ZB_API BOOL WINAPI GetCurrentPositionEx(HDC handle, LPPOINT position) {
  auto dc = FindDc(handle);
  if (!dc || !position) return dc ? Refuse() : FALSE;
  *position = dc->state.position;
  return TRUE;
}

// The flags are kept unchecked. Zero is a real alignment (left, top, no position update), so
// failure has to be GDI_ERROR.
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
  // With no breaks there is nothing to spread the extra space over, so it is cleared too: (12, 0)
  // stores 0 and 0, while (12, 3) stores both values. The extra itself may be negative; only the
  // count may not.
  dc->state.breakExtra = breakCount ? breakExtra : 0;
  dc->state.breakCount = breakCount;
  return TRUE;
}

ZB_API int WINAPI SetTextCharacterExtra(HDC handle, int extra) {
  auto dc = FindDc(handle);
  // Zero and small negative spacings are valid previous values, so failure is the lowest int
  // instead. The new spacing is not range checked.
  if (!dc) return int(0x80000000);
  int previous = dc->state.charExtra;
  dc->state.charExtra = extra;
  return previous;
}

// Uses the same failure value as the setter, so callers can test both alike.
ZB_API int WINAPI GetTextCharacterExtra(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? dc->state.charExtra : int(0x80000000);
}

}  // extern "C"
