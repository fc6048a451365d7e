// The Device options page of the printer sheet: installed options, memory, collation.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(DeviceDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Printer); }
