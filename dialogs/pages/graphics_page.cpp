// The Graphics page of the document sheet: resolution, enhancement, toner saving, halftoning.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(GraphicsDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Document); }
