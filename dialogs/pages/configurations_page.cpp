// The Configurations page of the document sheet: profiles; it commits on OK as on Apply.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(CnfgDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Configurations); }
