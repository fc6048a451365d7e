// The bodies behind the dispatch wrappers: the printer-language path and the journal
// path. Each wrapper has checked the device record before it calls a body.
#pragma once

#include "pdev.h"

// Printer-language path.
BOOL PclStartDoc(DriverPdev* pdev, SURFOBJ* surface, LPWSTR docName, DWORD jobId);
// Adds one to the record's page count and sets bit 0x02 in docState without clearing the others,
// so docState goes from 1 to 3. PclBitBlt tests that bit and answers TRUE without drawing while it
// is clear, so this has to run before the first blit of a page.
BOOL PclStartPage(DriverPdev* pdev, SURFOBJ* surface);
BOOL PclSendPage(DriverPdev* pdev, SURFOBJ* surface);
// Puts docState back to 0, which drops the page bit as well: a later PclBitBlt is then swallowed,
// and the row loop of a one-bit image stops. The document name stays in the record, and
// PclStartDoc copies a name only when none is held.
BOOL PclEndDoc(DriverPdev* pdev, SURFOBJ* surface, FLONG flags);
ULONG PclEscape(DriverPdev* pdev, SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
BOOL PclRealizeBrush(DriverPdev* pdev, BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                     XLATEOBJ* xlate, ULONG hatch);
BOOL PclStrokePath(DriverPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL PclFillPath(DriverPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                 POINTL* brushOrigin, MIX mix, FLONG options);
BOOL PclStrokeAndFillPath(DriverPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                          BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix,
                          FLONG options);
// Checks the page bit first, then chooses by output language. A call with a mask or an inverted
// rectangle goes to the engine; otherwise the raster operation decides between an image, when
// either of its two bytes uses the source, and a rectangle fill.
BOOL PclBitBlt(DriverPdev* pdev, SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               RECTL* dstRect, POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop);
// Needs a source and both rectangles, or it fails with an invalid parameter. The source and target
// rectangles may differ in size; an inverted target is left to the engine.
BOOL PclStretchBlt(DriverPdev* pdev, SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint,
                   ULONG mode);
// The source rectangle is built from srcPoint and the size of dstRect, so nothing is scaled; a
// null srcPoint counts as 0,0. A missing source turns the call into an erase of dstRect.
BOOL PclCopyBits(DriverPdev* pdev, SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                 POINTL* srcPoint);
BOOL PclTextOut(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);

// Journal path (journal mode 4).
BOOL JournalStartDoc(DriverPdev* pdev, SURFOBJ* surface, LPWSTR docName, DWORD jobId);
BOOL JournalStartPage(DriverPdev* pdev, SURFOBJ* surface);
BOOL JournalSendPage(DriverPdev* pdev, SURFOBJ* surface);
BOOL JournalEndDoc(DriverPdev* pdev, SURFOBJ* surface, FLONG flags);
ULONG JournalEscape(DriverPdev* pdev, SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize,
                    PVOID out);
BOOL JournalRealizeBrush(DriverPdev* pdev, BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                         XLATEOBJ* xlate, ULONG hatch);
BOOL JournalStrokePath(DriverPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                       BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL JournalFillPath(DriverPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                     POINTL* brushOrigin, MIX mix, FLONG options);
BOOL JournalStrokeAndFillPath(DriverPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                              BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix,
                              FLONG options);
BOOL JournalBitBlt(DriverPdev* pdev, SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   RECTL* dstRect, POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                   ROP4 rop);
BOOL JournalStretchBlt(DriverPdev* pdev, SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dstRect, RECTL* srcRect,
                       POINTL* maskPoint, ULONG mode);
BOOL JournalCopyBits(DriverPdev* pdev, SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                     POINTL* srcPoint);
BOOL JournalTextOut(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                    RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
BOOL JournalResetPdev(DriverPdev* oldPdev, DriverPdev* newPdev);
