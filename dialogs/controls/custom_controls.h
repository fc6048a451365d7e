// The five window classes that the language library's dialog templates use as custom
// controls: a rotated-text watermark preview, a picture, the printer picture, a strip of
// owner-drawn tabs and the pages-per-sheet preview. Each is driven by private messages
// (WM_USER + n) from the page that owns it. The classes live on the language library's
// instance from the dialog library's start-up to its shutdown.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/gdi_text.h>
#include <win/palette.h>
#include <win/window.h>

#include <cstddef>

inline constexpr char kSimpleTextClass[] = "ZemSimpleText";
inline constexpr char16_t kPclBitmapClass[] = u"ZemPclBmp";  // registered with a wide name
inline constexpr char kPrinterBitmapClass[] = "ZEMPCLPRTBMP";
inline constexpr char kTabClass[] = "ZemTab";
inline constexpr char kPaperClass[] = "ZemPaper";

// Parent controls the previews size themselves against.
inline constexpr int kWatermarkFrameId = 5132;
inline constexpr int kWatermarkTextFieldId = 6437;
inline constexpr int kPaperFrameId = 5106;

// The watermark preview's record, owned by the page that shows the control; the control
// keeps its address in its extra bytes.
struct WatermarkPreviewRecord {
  SheetState* sheet;
  LONG paperWidth;   // micrometres, portrait as stored
  LONG paperHeight;
  char text[64];
  LOGFONTA font;     // height in points (negative); escapement 450 follows the diagonal
  COLORREF colour;   // 0: grey by the lightness
  WORD lightness;    // percent
};
static_assert(sizeof(WatermarkPreviewRecord) == 144 && offsetof(WatermarkPreviewRecord, font) == 76 &&
              offsetof(WatermarkPreviewRecord, lightness) == 140);

// The picture control's private record.
typedef DWORD(CALLBACK* PaletteTransformProc)(DWORD colour);  // 0x00RRGGBB in and out
inline constexpr DWORD kPictureTransparent = 1, kPictureStretch = 2, kPictureCentre = 4;
struct PictureControlRecord {
  DWORD style;
  HINSTANCE instance;  // 0: the control's own
  HBITMAP bitmap;
  HPALETTE palette;
  LOGPALETTE* paletteCopy;
  PaletteTransformProc transform;
  COLORREF key;
};
static_assert(sizeof(PictureControlRecord) == 28);

// One tab of a tab strip (movable global memory, owned by the strip).
inline constexpr WORD kTabDisabled = 1, kTabFocus = 4, kTabSelected = 8;
inline constexpr int kTabSlots = 4;
inline constexpr int kTabCaptionLimit = 64;
struct TabControlEntry {
  WORD controlId;
  WORD showState;  // SW_SHOW (5) or SW_HIDE (0)
};
struct TabRecord {
  char caption[kTabCaptionLimit];
  HWND strip;
  WORD controlId;
  WORD state;
  RECT rect;
  POINT captionOrigin;
  WORD notYetShown;
  WORD controlCount;
  TabControlEntry controls[1];  // controlCount entries
};
static_assert(offsetof(TabRecord, strip) == 64 && offsetof(TabRecord, rect) == 72 &&
              offsetof(TabRecord, notYetShown) == 96 && offsetof(TabRecord, controls) == 100);
inline constexpr DWORD kTabStyleDivider = 1, kTabStyleSelectable = 2;
inline constexpr int kTabDividerOffset = 16;

// The pages-per-sheet preview's extra bytes.
namespace paper_control {
inline constexpr int kFirstWatermark = 8, kColumns = 12, kRows = 14, kOrientation = 16, kBorders = 18,
                     kKept = 20, kMirror = 22, kTurn = 24, kEnvelope = 26, kOrder = 28, kPaperWidth = 30,
                     kPaperHeight = 34, kSecondWatermark = 38, kAlternate = 42, kExtraBytes = 44;
}

// Registers the five classes on `instance`, ZemPaper first; false (and nothing left
// registered) when one is refused.
bool RegisterControlClasses(HINSTANCE instance);
void UnregisterControlClasses(HINSTANCE instance);

ZB_EXPORT LRESULT CALLBACK ZembrikSimpleTextControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_EXPORT LRESULT CALLBACK ZembrikPclBitmapControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_EXPORT LRESULT CALLBACK ZembrikPclPrinterBmpControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_EXPORT LRESULT CALLBACK ZembrikTabControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_EXPORT LRESULT CALLBACK ZembrikPaperControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
