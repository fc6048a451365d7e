// The Advanced colour page of the document sheet: screening and manual adjustments.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(AdvColorDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Document); }
