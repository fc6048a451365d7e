// The Web access page of the document sheet, offered only where web access is on.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(fnWebDlg) { return PageFrameProc(page, message, wParam, lParam, PageRole::Document); }
