// The settings summary window of a document sheet: a modeless window docked to the right
// edge of the sheet frame that shows the paper, paper type, resolution, copies, collation
// and two-sided printing, with the pages-per-sheet preview and the printer picture. The
// pages create it (EnsureSummaryWindow), tell it which row to refresh (message 2029) and
// destroy it; the frame is subclassed (MySubclassProc) for as long as the window lives,
// so the window follows it. A process-wide table of 16 slots links each frame with its
// summary window and SheetState.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/sync.h>
#include <win/window.h>

inline constexpr int kSummaryTemplateId = 5044;
inline constexpr int kSummarySlots = 16;

// The summary window's message: wParam the row (1 paper, 2 paper type, 3 resolution,
// 4 copies, 5 collation, 6 two-sided); any other value refreshes every row.
inline constexpr UINT kSummaryRefreshRow = 2029;
inline constexpr int kSummaryRowPaper = 1, kSummaryRowPaperType = 2, kSummaryRowResolution = 3,
                     kSummaryRowCopies = 4, kSummaryRowCollate = 5, kSummaryRowDuplex = 6;

// MySubclassProc's private messages, also used by calling it directly.
inline constexpr UINT kSummaryRegister = 2024;    // frame; wParam summary window, lParam SheetState
inline constexpr UINT kSummaryUnregister = 2025;  // frame
inline constexpr UINT kSummarySlotFree = 2026;    // 1 when a slot is free

// Controls of template 5044.
inline constexpr int kSummaryPrinterPictureId = 5123;
inline constexpr int kSummaryCaptionId = 6607;
inline constexpr int kSummaryPaperValueId = 6610;

// Creates the sheet's summary window when it has none and a slot is free, owned by the
// page's parent (the sheet frame) and docked at its right edge. Answers 1.
int EnsureSummaryWindow(HWND page, SheetState* sheet);

// Set the printer picture's highlighted tray (from the current paper source) and bin
// (from the current output bin) in the current printer configuration, and repaint the
// summary window's printer picture.
void SetPictureTray(SheetState* sheet);
void SetPictureBin(SheetState* sheet);

// The picture's tray code of a tray-name string id (0 for a name without one), and its
// bin code of an output-bin name string id.
WORD PictureTrayCode(WORD trayNameId, WORD deviceClass);
WORD PictureBinCode(WORD binNameId);

// Destroys the sheet's summary window, when it has one, and clears `summaryWindow`: what
// a document page does as it goes.
void DestroySummaryWindow(SheetState* sheet);

// Repaints the summary window's printer picture without erasing; nothing without one.
void RepaintSummaryPicture(const SheetState* sheet);
// Sends the summary window message 2029 with the row; nothing without one.
void RefreshSummaryRow(const SheetState* sheet, int row);

// The critical section that guards the summary window's creation and the slot table;
// null before the library's start-up.
CRITICAL_SECTION* SummaryWindowLock();

ZB_EXPORT INT_PTR CALLBACK SummaryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_EXPORT LRESULT CALLBACK MySubclassProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
