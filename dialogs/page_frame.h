// What every property page of the dialog library shares: the apply protocol by which the
// pages of a sheet commit together, help, and the small routines the pages call (combo
// selections, the refresh export, the layout preview, transparent bitmaps). A page keeps
// its SheetState as the dialog's user data from WM_INITDIALOG on; nothing here frees any
// part of it.
#pragma once

#include <common/callback_access.h>
#include <common/sheet_state.h>
#include <win/base.h>
#include <win/gdi.h>
#include <win/window.h>

// Which page counts of the SheetState a page keeps.
enum class PageRole {
  Document,        // a page of the document sheet
  Printer,         // a page of the printer sheet
  About,           // serves both sheets; counts in the one `isDocumentSheet` names
  Configurations,  // the document sheet's Configurations page: commits on OK as on Apply
};

// The shared part of a page's dialog procedure: WM_INITDIALOG keeps the SheetState and
// counts the page, PSN_APPLY runs the apply protocol, PSN_HELP opens the help file. True
// when the message was one of these; *result is then what the procedure returns.
bool HandlePageFrameMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageRole role, INT_PTR* result);

// What the document pages beside the settings summary answer alike: WM_HELP and
// WM_CONTEXTMENU with the page's table of {control, help context} pairs, and WM_DESTROY,
// which destroys the sheet's summary window. True when the message was one of these;
// *result is then what the procedure returns.
bool HandleDocumentPageMessage(UINT message, WPARAM wParam, LPARAM lParam, SheetState* sheet, const DWORD* helpTable,
                               INT_PTR* result);

// A page procedure that is the frame alone.
INT_PTR PageFrameProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageRole role);

// The SheetState a page keeps, or null before WM_INITDIALOG.
SheetState* PageSheetState(HWND page);

// The interface library's CallBackAccess, looked up on each use; null when missing.
PFN_CallBackAccess FindCallBackAccess(const SheetState* sheet);

// A page's share of a sheet's commit: the last page of an Apply copies the working
// settings and configuration over the saved ones and commits (operation 24).
void CommitDocumentSheet(SheetState* sheet);
void CommitPrinterSheet(SheetState* sheet);

// Stores the data of the combo box's selected item (item 0 selected first when there is
// no selection) at `value`, `width` bytes (1 or 2), unless it is -1 or already stored.
// True when the value changed.
bool ApplyComboSelection(HWND dialog, int comboId, void* value, int width);

// Calls the interface library's refresh export (RefreshProc) on the working settings: 1
// when it was called (it answers nothing), 0 when it is missing.
DWORD CallSheetRefresh(SheetState* sheet);

// Sends the current layout (pages per sheet, order, orientation, watermarks, paper) to
// the dialog's pages-per-sheet preview control (5107).
inline constexpr int kLayoutPreviewId = 5107;
void UpdateLayoutPreview(HWND dialog, SheetState* sheet);

// Draws `bitmap` at (x, y) with pure green as the transparent colour, turned by 180
// degrees when `turn` is set.
inline constexpr COLORREF kTransparentColour = 0x0000FF00;
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, BOOL turn);

// Invalidates, with erasing, the part of the dialog that the control covers.
void InvalidateControlArea(HWND dialog, int controlId);
