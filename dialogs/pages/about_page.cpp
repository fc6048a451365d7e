// The About page of both sheets: the edition and the file versions.
// Until its controls come, the page is the shared page frame.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>

ZB_PAGE_PROC(AboutDlgProc) { return PageFrameProc(page, message, wParam, lParam, PageRole::About); }
