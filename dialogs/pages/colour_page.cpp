// The Colour page of the document sheet: colour mode and correction.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(ColorDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Document); }
