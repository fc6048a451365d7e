// The Setup page of the document sheet: copies, orientation, two-sided printing, pages per sheet.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(SetupDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Document); }
