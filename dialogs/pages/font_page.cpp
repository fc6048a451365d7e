// The Font page of the document sheet: TrueType handling and the font options.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(FontDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Document); }
