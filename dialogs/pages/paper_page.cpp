// The Paper page of the document sheet: paper size, source, type and finishing.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(PaperDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Document); }
