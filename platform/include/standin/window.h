// The stand-in's own view of the window system, for tests and for the stand-in's other
// areas: the virtual clock that timers run on, the help calls that were made, the faults
// that the real system would have crashed on, live windows, and the seam through which
// the drawing layer measures dialog fonts.
#pragma once

#include <win/window.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// Milliseconds on the virtual clock since the process started; only the input script
// (its "wait" lines) and AdvanceVirtualClock move it.
ZB_API DWORD VirtualClock();
ZB_API void AdvanceVirtualClock(DWORD milliseconds);

// One WinHelpA/W call. For HELP_WM_HELP and HELP_CONTEXTMENU `ids` holds the table of
// {control id, help context id} pairs up to its {0, 0} end.
struct HelpCall {
  HWND window = nullptr;
  std::string file;  // UTF-8
  UINT command = 0;
  ULONG_PTR data = 0;
  std::vector<std::pair<DWORD, DWORD>> ids;
};
ZB_API std::vector<HelpCall> RecordedHelpCalls();
ZB_API void ClearHelpCalls();

// What the window system refused to do because the real one would have crashed or
// misbehaved: a module freed under a live window or class whose code it holds (the code
// is never called afterwards), a window procedure that did not validate its WM_PAINT.
ZB_API std::vector<std::string> WindowFaults();
ZB_API void ClearWindowFaults();

// Windows that exist in this process (created and not yet destroyed).
ZB_API size_t LiveWindows();

// Dialog units come from the dialog font: the average width of the 52 letters "A" to "Z"
// and "a" to "z" (rounded) and the font's height. The drawing layer measures a font
// through this seam; until it does, a font of `height` pixels (negative, as in a logical
// font) measures as a plain sans-serif face would.
struct FontMeasure {
  int averageWidth = 0;
  int height = 0;
};
using DialogFontMeasurer = bool (*)(const LOGFONTW& font, FontMeasure* measure);
ZB_API void SetDialogFontMeasurer(DialogFontMeasurer measurer);
ZB_API FontMeasure MeasureDialogFont(const LOGFONTW& font);

// A window's pixels with those of its visible children, 0x00RRGGBB, top row first. Both
// calls first paint what is pending in the window's top-level window.
struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
ZB_API bool CaptureWindow(HWND window, WindowImage* image);
// Writes the window as a PNG file on the host.
ZB_API bool SaveWindowPng(HWND window, const std::string& hostPath);

// What the property-sheet library reads of a page's template: its caption and the size of
// the client area the dialog manager makes of it, in pixels; false for a template that
// the dialog manager would refuse.
struct TemplateSummary {
  std::u16string caption;
  int width = 0;
  int height = 0;
};
ZB_API bool SummarizeDialogTemplate(const BYTE* data, size_t size, TemplateSummary* summary);
// The template resource (RT_DIALOG) of a module by id, and its size; null when missing.
ZB_API const BYTE* FindDialogTemplate(HINSTANCE instance, LPCWSTR name, size_t* size);

}  // namespace standin
