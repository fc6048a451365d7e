// The Overlay page of the document sheet: overlays and watermarks.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(OverlayDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Document); }
