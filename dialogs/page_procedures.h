// The dialog procedures of the property pages, exported under their own names; each takes
// its share of the sheet's apply protocol from the shared page frame (page_frame.h).
#pragma once

#include <win/base.h>
#include <win/window.h>

#define ZB_PAGE_PROC(name) ZB_EXPORT INT_PTR CALLBACK name(HWND page, UINT message, WPARAM wParam, LPARAM lParam)

// Document sheet.
ZB_PAGE_PROC(SetupDlgProc);
ZB_PAGE_PROC(PaperDlgProc);
ZB_PAGE_PROC(GraphicsDlgProc);
ZB_PAGE_PROC(FontDlgProc);
ZB_PAGE_PROC(OverlayDlgProc);
ZB_PAGE_PROC(ColorDlgProc);
ZB_PAGE_PROC(AdvColorDlgProc);
ZB_PAGE_PROC(CnfgDlgProc);
ZB_PAGE_PROC(fnWebDlg);
// Both sheets.
ZB_PAGE_PROC(AboutDlgProc);
// Printer sheet.
ZB_PAGE_PROC(DeviceDlgProc);
ZB_PAGE_PROC(UserCustDlgProc);
