// The driver's image entry and its table of driver functions, with the dispatch
// wrappers through which every drawing, page and escape call reaches the printer-language
// body or the journal body. Each wrapper finds the device record through the surface,
// tests it, honours the page-skip flag where the engine's table says so, and picks the
// body by the record's journal mode.
#include "bodies.h"
#include "driver_functions.h"
#include "pdev.h"

namespace {

// Mode 4 sends a call to the Journal bodies; any other value sends it to the Pcl bodies.
inline bool Journal(const DriverPdev* pdev) { return pdev->journalMode == 4; }

// Looks up the record behind a surface; sets last error 87 when it is not valid (unless
// the wrapper's table entry says no last error).
DriverPdev* Checked(SURFOBJ* surface, bool setError = true) {
  // The record comes from the surface and is tested before any field is read; a wrapper must use
  // only the pointer returned here.
  DriverPdev* pdev = PdevOfSurface(surface);
  if (IsValidPdev(pdev)) return pdev;
  // DrvFillPath and DrvStrokeAndFillPath pass false, so a bad record there leaves the last error
  // as it was.
  if (setError) EngSetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// The page-skip flag is not read here, so the start of a document reaches its body whatever the
// flag says.
BOOL WINAPI DrvStartDoc(SURFOBJ* surface, LPWSTR docName, DWORD jobId) {
  DriverPdev* pdev = Checked(surface);
  if (!pdev) return FALSE;
  return Journal(pdev) ? JournalStartDoc(pdev, surface, docName, jobId) : PclStartDoc(pdev, surface, docName, jobId);
}

BOOL WINAPI DrvStartPage(SURFOBJ* surface) {
  DriverPdev* pdev = Checked(surface);
  if (!pdev) return FALSE;
  // A skipped page reaches no body, so its number is counted here. The soft-font code stamps
  // pageCount into its records as the page of last use, which is why the count must go on.
  if (pdev->skipPages) {
    ++pdev->pageCount;
    return TRUE;
  }
  return Journal(pdev) ? JournalStartPage(pdev, surface) : PclStartPage(pdev, surface);
}

BOOL WINAPI DrvSendPage(SURFOBJ* surface) {
  DriverPdev* pdev = Checked(surface);
  if (!pdev) return FALSE;
  // TRUE reports the page as sent, so the engine carries on with the job although nothing was
  // written.
  if (pdev->skipPages) return TRUE;
  return Journal(pdev) ? JournalSendPage(pdev, surface) : PclSendPage(pdev, surface);
}

BOOL WINAPI DrvEndDoc(SURFOBJ* surface, FLONG flags) {
  DriverPdev* pdev = Checked(surface);
  if (!pdev) return FALSE;
  // With the flag set at the end of the document, neither body's closing work runs.
  if (pdev->skipPages) return TRUE;
  return Journal(pdev) ? JournalEndDoc(pdev, surface, flags) : PclEndDoc(pdev, surface, flags);
}

// Escapes go through on skipped pages too. The FALSE given for a bad record is 0 in the ULONG
// result, which an escape's caller reads as not done.
ULONG WINAPI DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  DriverPdev* pdev = Checked(surface);
  if (!pdev) return FALSE;
  return Journal(pdev) ? JournalEscape(pdev, surface, escape, inSize, in, outSize, out)
                       : PclEscape(pdev, surface, escape, inSize, in, outSize, out);
}

BOOL WINAPI DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                            ULONG hatch) {
  // The record is that of the target; the pattern and mask surfaces are only handed on. The engine
  // makes this call when a drawing body asks for a brush that has no realization yet, so it can
  // arrive in the middle of another wrapper's call.
  DriverPdev* pdev = Checked(target);
  if (!pdev) return FALSE;
  return Journal(pdev) ? JournalRealizeBrush(pdev, brush, target, pattern, mask, xlate, hatch)
                       : PclRealizeBrush(pdev, brush, target, pattern, mask, xlate, hatch);
}

BOOL WINAPI DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                          POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  DriverPdev* pdev = Checked(surface);
  if (!pdev) return FALSE;
  // TRUE makes the engine take the stroke as drawn. FALSE would make it break the path down and
  // try again through other drawing calls, which a skipped page must not cause.
  if (pdev->skipPages) return TRUE;
  return Journal(pdev) ? JournalStrokePath(pdev, surface, path, clip, xform, brush, brushOrigin, line, mix)
                       : PclStrokePath(pdev, surface, path, clip, xform, brush, brushOrigin, line, mix);
}

BOOL WINAPI DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                        FLONG options) {
  // A bad record answers FALSE without a last error, unlike in DrvStrokePath.
  DriverPdev* pdev = Checked(surface, false);
  if (!pdev) return FALSE;
  if (pdev->skipPages) return TRUE;
  return Journal(pdev) ? JournalFillPath(pdev, surface, path, clip, brush, brushOrigin, mix, options)
                       : PclFillPath(pdev, surface, path, clip, brush, brushOrigin, mix, options);
}

BOOL WINAPI DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                 LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
  // One mix serves both halves. The Pcl body applies it to the fill and, in its PCL5 and PCL XL
  // branches, draws the pen over it with source copy.
  DriverPdev* pdev = Checked(surface, false);
  if (!pdev) return FALSE;
  if (pdev->skipPages) return TRUE;
  return Journal(pdev)
             ? JournalStrokeAndFillPath(pdev, surface, path, clip, xform, stroke, line, fill, brushOrigin, mix, options)
             : PclStrokeAndFillPath(pdev, surface, path, clip, xform, stroke, line, fill, brushOrigin, mix, options);
}

BOOL WINAPI DrvBitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                      POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop) {
  // The record is looked up through the destination only. Source, mask and brush may be null when
  // the operation does not use them, and they go to the body unchecked.
  DriverPdev* pdev = Checked(dst);
  if (!pdev) return FALSE;
  if (pdev->skipPages) return TRUE;
  return Journal(pdev)
             ? JournalBitBlt(pdev, dst, src, mask, clip, xlate, dstRect, srcPoint, maskPoint, brush, brushOrigin, rop)
             : PclBitBlt(pdev, dst, src, mask, clip, xlate, dstRect, srcPoint, maskPoint, brush, brushOrigin, rop);
}

BOOL WINAPI DrvStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dstRect, RECTL* srcRect,
                          POINTL* maskPoint, ULONG mode) {
  // Both rectangles go on as they came; a mirrored picture may arrive with the corners of its
  // destination swapped, so a body cannot count on left being less than right.
  DriverPdev* pdev = Checked(dst);
  if (!pdev) return FALSE;
  if (pdev->skipPages) return TRUE;
  return Journal(pdev) ? JournalStretchBlt(pdev, dst, src, mask, clip, xlate, adjust, halftoneOrigin, dstRect, srcRect,
                                           maskPoint, mode)
                       : PclStretchBlt(pdev, dst, src, mask, clip, xlate, adjust, halftoneOrigin, dstRect, srcRect,
                                       maskPoint, mode);
}

BOOL WINAPI DrvCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint) {
  // A source that is not an engine bitmap (the device surface itself) has nothing to
  // copy: the destination is erased to white, whatever the record.
  if (!src || src->iType != STYPE_BITMAP) return EngEraseSurface(dst, dstRect, 0xFFFFFFFF);
  // Only engine bitmaps get this far. The erase above comes before the record and the skip flag
  // are looked at, so it also happens on skipped pages.
  DriverPdev* pdev = Checked(dst);
  if (!pdev) return FALSE;
  // A valid record is not enough: the destination must be the very device surface this record
  // holds. A bitmap that leads to the same record is refused with error 87.
  if (!dst || dst->iType != STYPE_DEVICE || dst->hsurf != pdev->deviceSurface) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Tested after the destination, so a wrong surface fails even while pages are skipped.
  if (pdev->skipPages) return TRUE;
  return Journal(pdev) ? JournalCopyBits(pdev, dst, src, clip, xlate, dstRect, srcPoint)
                       : PclCopyBits(pdev, dst, src, clip, xlate, dstRect, srcPoint);
}

BOOL WINAPI DrvTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                       BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  DriverPdev* pdev = Checked(surface);
  if (!pdev) return FALSE;
  // Also ahead of the skip flag: a call without a string or font is an error on every page, and
  // the bodies can rely on both pointers being set.
  if (!text || !font) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pdev->skipPages) return TRUE;
  return Journal(pdev) ? JournalTextOut(pdev, surface, text, font, clip, extra, opaque, fore, back, origin, mix)
                       : PclTextOut(pdev, surface, text, font, clip, extra, opaque, fore, back, origin, mix);
}

// Answers FALSE for every spool type, without looking at the record.
BOOL WINAPI DrvQuerySpoolType(DHPDEV, LPWSTR) { return FALSE; }

// The cast drops the signature, so the compiler cannot tell whether a table row pairs an index
// with a function of the right form. A wrong pair shows only when the engine calls it.
template <class F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

// The engine's function numbers, in the order of the driver's table.
const DRVFN kDriverFunctions[] = {
    {INDEX_DrvEnablePDEV, Fn(DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, Fn(DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, Fn(DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Fn(DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Fn(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Fn(DrvDisableSurface)},
    {INDEX_DrvBitBlt, Fn(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Fn(DrvStretchBlt)},
    {INDEX_DrvCopyBits, Fn(DrvCopyBits)},
    {INDEX_DrvTextOut, Fn(DrvTextOut)},
    {INDEX_DrvQueryFont, Fn(DrvQueryFont)},
    {INDEX_DrvQueryFontTree, Fn(DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, Fn(DrvQueryFontData)},
    {INDEX_DrvSendPage, Fn(DrvSendPage)},
    {INDEX_DrvStrokePath, Fn(DrvStrokePath)},
    {INDEX_DrvFillPath, Fn(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Fn(DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Fn(DrvRealizeBrush)},
    {INDEX_DrvStartPage, Fn(DrvStartPage)},
    {INDEX_DrvStartDoc, Fn(DrvStartDoc)},
    {INDEX_DrvEscape, Fn(DrvEscape)},
    {INDEX_DrvEndDoc, Fn(DrvEndDoc)},
    {INDEX_DrvGetGlyphMode, Fn(DrvGetGlyphMode)},
    {INDEX_DrvQueryAdvanceWidths, Fn(DrvQueryAdvanceWidths)},
    {INDEX_DrvFree, Fn(DrvFree)},
    {INDEX_DrvDitherColor, Fn(DrvDitherColor)},
    {INDEX_DrvStartBanding, Fn(DrvStartBanding)},
    {INDEX_DrvNextBand, Fn(DrvNextBand)},
    {INDEX_DrvQuerySpoolType, Fn(DrvQuerySpoolType)},
};
// A row added or removed must be matched by this number; the count given to the engine follows
// from the table's size by itself.
static_assert(sizeof(kDriverFunctions) / sizeof(kDriverFunctions[0]) == 29);

}  // namespace

// The engine's first call into the driver. The version, the size of the caller's structure and the
// pointer are all tested before anything is written to it.
ZB_EXPORT BOOL WINAPI DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  if (engineVersion < DDI_DRIVER_VERSION_NT4 || size < sizeof(DRVENABLEDATA) || !data) {
    EngSetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  // The level stays at NT4 for newer engines too, so they use the driver by the NT4 interface.
  data->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  data->c = sizeof(kDriverFunctions) / sizeof(kDriverFunctions[0]);
  // The engine keeps this pointer after the call, so the table must have static storage. The cast
  // is needed because the structure's field is not const.
  data->pdrvfn = const_cast<DRVFN*>(kDriverFunctions);
  // If the shared glyph set cannot be built, the driver is not enabled, although the structure is
  // already filled in.
  return InitDefaultGlyphSet();
}
