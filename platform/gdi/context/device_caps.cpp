// GetDeviceCaps: the device's GDIINFO (a memory context's copy of its device's, or a
// screen's), with the curve, line and polygon abilities the engine itself supplies and
// RC_BANDING while the surface bands.
#include "platform/gdi/context/dc.h"

#include <standin/system.h>

using namespace standin;
using namespace standin::gdi;

extern "C" ZB_API int WINAPI GetDeviceCaps(HDC handle, int index) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  const GDIINFO& g = dc->Caps();
  switch (index) {
    case DRIVERVERSION:
      return int(g.ulVersion);
    case TECHNOLOGY:
      return int(g.ulTechnology);
    case HORZSIZE:
      return int(g.ulHorzSize);
    case VERTSIZE:
      return int(g.ulVertSize);
    case HORZRES:
      return int(g.ulHorzRes);
    case VERTRES:
      return int(g.ulVertRes);
    case BITSPIXEL:
      if (dc->dcKind == DcKind::Memory && dc->state.bitmap) return dc->state.bitmap->bitsPerPixel;
      return int(g.cBitsPixel);
    case PLANES:
      return int(g.cPlanes);
    case NUMBRUSHES:
      return -1;
    case NUMPENS:
      return -1;
    case NUMMARKERS:
      return 0;
    case NUMFONTS:
      return dc->dcKind == DcKind::Memory ? 0 : int(dc->DevInfo().cFonts);
    case NUMCOLORS:
      return int(g.ulNumColors);
    case PDEVICESIZE:
      return 0;
    case CURVECAPS:
      return 0x1FF;  // circles, pies, chords, ellipses, wide, styled, interiors, round rectangles
    case LINECAPS:
      return 0xFE;  // polylines, markers, wide, styled, interiors
    case POLYGONALCAPS:
      return 0xFF;  // polygons, rectangles, winding, scan lines, wide, styled, interiors
    case TEXTCAPS:
      return int(g.flTextCaps);
    case CLIPCAPS:
      return CP_RECTANGLE;
    case RASTERCAPS:
      return int(g.flRaster) | (dc->SurfaceBands() ? RC_BANDING : 0);
    case ASPECTX:
      return int(g.ulAspectX);
    case ASPECTY:
      return int(g.ulAspectY);
    case ASPECTXY:
      return int(g.ulAspectXY);
    case LOGPIXELSX:
      return int(g.ulLogPixelsX);
    case LOGPIXELSY:
      return int(g.ulLogPixelsY);
    case SIZEPALETTE:
      return 0;
    case NUMRESERVED:
      return 0;
    case COLORRES:
      return int(g.ulDACRed + g.ulDACGreen + g.ulDACBlue);
    case PHYSICALWIDTH:
      return g.szlPhysSize.cx;
    case PHYSICALHEIGHT:
      return g.szlPhysSize.cy;
    case PHYSICALOFFSETX:
      return g.ptlPhysOffset.x;
    case PHYSICALOFFSETY:
      return g.ptlPhysOffset.y;
    case SCALINGFACTORX:
    case SCALINGFACTORY:
      return 0;
    case VREFRESH:
      return int(g.ulVRefresh);
    case DESKTOPHORZRES:
      return int(g.ulHorzRes);
    case DESKTOPVERTRES:
      return int(g.ulVertRes);
    case BLTALIGNMENT:
      return int(g.ulBltAlignment);
    case SHADEBLENDCAPS:
    case COLORMGMTCAPS:
      return 0;
    default:
      return 0;
  }
}
