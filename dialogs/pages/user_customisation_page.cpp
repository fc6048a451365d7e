// The User customisation page of the printer sheet: user papers and custom forms.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(UserCustDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::Printer); }
