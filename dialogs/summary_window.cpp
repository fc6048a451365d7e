// The settings summary window, the frame's subclass that docks it, and the slot table
// that links them (summary_window.h).
//
// A frame is subclassed only after its slot is taken, and its procedure is put back
// before the slot is given up, so a subclassed frame always finds its previous procedure.
// The slot table is read and written under the library's critical section, which is
// left before any window procedure is called. The rows share one font per window, made
// from the frame's and deleted with the window.
#include <dialogs/summary_window.h>

#include <dialogs/language_library.h>
#include <dialogs/name_tables.h>
#include <dialogs/page_frame.h>
#include <dialogs/setting_records.h>
#include <dialogs/summary_rows.h>
#include <dialogs/tray_ids.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/paint.h>

#include <cstring>

namespace sr = setting_records;

namespace {

// One link between a frame and its summary window. A slot with a null frame is free whatever its
// other fields hold, so the functions below test `frame` first and clear the whole slot to give it
// up.
struct Slot {
  HWND frame;  // null: the slot is free
  HWND summary;
  SheetState* sheet;
};
Slot g_slots[kSummarySlots];

constexpr int kPreviewFrameId = 5106;
// A positive LOGFONT height is a cell height, so the rows' lines are 12 units high including the
// internal leading.
constexpr LONG kRowFontHeight = 12;

// Holds the library's critical section for a scope. Before start-up the lock is null and the scope
// runs unguarded. The pointer is kept so that the destructor leaves the same section that the
// constructor entered. The same thread may nest these scopes, which window creation relies on.
class Locked {
 public:
  Locked() : lock_(SummaryWindowLock()) {
    if (lock_) EnterCriticalSection(lock_);
  }
  ~Locked() {
    if (lock_) LeaveCriticalSection(lock_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION* lock_;
};

// The answer holds only while the caller keeps the lock. EnsureSummaryWindow therefore holds it
// from this question until the new window has registered.
bool SlotFree() {
  Locked lock;
  for (const Slot& s : g_slots)
    if (!s.frame) return true;
  return false;
}

// Takes the first free slot and answers false when all are in use. It doesn't look for an existing
// slot of the same frame, so a caller must not register a frame twice. A null frame would leave
// the slot free.
bool Register(HWND frame, HWND summary, SheetState* sheet) {
  Locked lock;
  for (Slot& s : g_slots)
    if (!s.frame) {
      s = Slot{frame, summary, sheet};
      return true;
    }
  return false;
}

void Unregister(HWND frame) {
  Locked lock;
  for (Slot& s : g_slots)
    if (s.frame == frame) s = Slot{};
}

// Copies the slot out, so the caller can work with it after the lock is left. `found` is untouched
// when the answer is false.
bool Lookup(HWND frame, Slot* found) {
  Locked lock;
  for (const Slot& s : g_slots)
    if (s.frame && s.frame == frame) {
      *found = s;
      return true;
    }
  return false;
}

// The sheet is validated at each use, because the window can still get messages after its sheet
// has gone. Callers treat null as "nothing to show".
SheetState* WindowSheet(HWND window) {
  auto* sheet = reinterpret_cast<SheetState*>(GetWindowLongW(window, DWL_USER));
  return IsValidSheetState(sheet) ? sheet : nullptr;
}

// `row` is 1 to 6 and is not checked here; RefreshRows does that. Without a sheet, or when the row
// does not apply, value and label are hidden together. Otherwise both get their text before being
// shown.
void RefreshRow(HWND window, const SheetState* sheet, int row) {
  const SummaryRow& r = kSummaryRowTable[row - 1];
  HWND value = GetDlgItem(window, r.valueId);
  HWND label = r.labelId ? GetDlgItem(window, r.labelId) : nullptr;
  char text[kSummaryTextChars];
  if (!sheet || !SummaryRowText(sheet, row, text)) {
    if (value) ShowWindow(value, SW_HIDE);
    if (label) ShowWindow(label, SW_HIDE);
    return;
  }
  if (value) {
    RECT area;
    GetClientRect(value, &area);
    HDC dc = GetDC(value);
    if (dc) {
      // A context from GetDC doesn't carry the control's font. Without selecting it the text would
      // be measured, and so shortened, for another font than the one it is drawn in.
      auto font = reinterpret_cast<HFONT>(SendMessageW(value, WM_GETFONT, 0, 0));
      HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
      ShortenToWidth(dc, area.right - area.left, text, sizeof text);
      if (old) SelectObject(dc, old);
      ReleaseDC(value, dc);
    }
    SetWindowTextA(value, text);
    ShowWindow(value, SW_SHOW);
  }
  if (label) {
    char caption[kSummaryTextChars] = {};
    if (LanguageLibrary()) LoadStringA(LanguageLibrary(), r.labelString, caption, int(sizeof caption));
    SetWindowTextA(label, caption);
    ShowWindow(label, SW_SHOW);
  }
}

// Rows outside 1 to 6 refresh everything. WPARAM is unsigned, so a negative row arrives as a huge
// number and also means all rows.
void RefreshRows(HWND window, WPARAM row) {
  const SheetState* sheet = WindowSheet(window);
  if (row >= 1 && row <= kSummaryRows) {
    RefreshRow(window, sheet, int(row));
    return;
  }
  for (int r = 1; r <= kSummaryRows; ++r) RefreshRow(window, sheet, r);
}

// The rows' font: the frame's with height 12 and the face "Arial"; null when the frame
// has no font.
HFONT MakeRowFont(HWND frame) {
  auto frameFont = reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0));
  LOGFONTA font;
  if (!frameFont || GetObjectA(frameFont, sizeof font, &font) != int(sizeof font)) return nullptr;
  font.lfHeight = kRowFontHeight;
  strcpy(font.lfFaceName, "Arial");
  return CreateFontIndirectA(&font);
}

// The rows' font is the one font the window made: it differs from the window's own.
void DeleteRowFont(HWND window) {
  // The first row's value control stands for all rows, since InitWindow gives the same font to
  // each. If that font is null or the window's own, the window made none and there is nothing to
  // delete.
  HWND value = GetDlgItem(window, kSummaryRowTable[0].valueId);
  if (!value) return;
  auto font = reinterpret_cast<HFONT>(SendMessageW(value, WM_GETFONT, 0, 0));
  auto own = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  if (!font || font == own) return;
  // The controls let go of the font first, so none of them is left holding a deleted handle. The
  // children still exist here, because a parent gets WM_DESTROY before they do.
  for (const SummaryRow& r : kSummaryRowTable) {
    if (HWND v = GetDlgItem(window, r.valueId)) SendMessageW(v, WM_SETFONT, 0, FALSE);
    if (HWND l = r.labelId ? GetDlgItem(window, r.labelId) : nullptr) SendMessageW(l, WM_SETFONT, 0, FALSE);
  }
  DeleteObject(font);
}

// `sheet` may be null: the window is then built with its rows hidden and the frame is not
// subclassed. The user data is set first because RefreshRows, at the end, reads the sheet from
// there.
void InitWindow(HWND window, SheetState* sheet) {
  SetWindowLongW(window, DWL_USER, LONG(reinterpret_cast<uintptr_t>(sheet)));
  if (HWND frame = GetDlgItem(window, kPreviewFrameId)) ShowWindow(frame, SW_HIDE);
  UpdateLayoutPreview(window, sheet);
  SendDlgItemMessageW(window, kSummaryPrinterPictureId, WM_USER, 0, LPARAM(sheet));
  HWND frame = GetWindow(window, GW_OWNER);
  // A sheet that already has a previous procedure is not subclassed again: the saved procedure
  // would then be MySubclassProc itself and each message would call it without end. Registering
  // comes first in the chain, so a full table leaves the frame alone.
  if (frame && sheet && !sheet->previousFrameProc && Register(frame, window, sheet)) {
    sheet->previousFrameProc = reinterpret_cast<SheetFrameProc>(
        SetWindowLongW(frame, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(&MySubclassProc))));
  }
  if (frame) {
    auto frameFont = SendMessageW(frame, WM_GETFONT, 0, 0);
    // The caption borrows the frame's own font, which this window must not delete. Only the row
    // font made below belongs to it.
    if (frameFont) SendDlgItemMessageW(window, kSummaryCaptionId, WM_SETFONT, WPARAM(frameFont), FALSE);
    if (HFONT rowFont = MakeRowFont(frame)) {
      for (const SummaryRow& r : kSummaryRowTable) {
        SendDlgItemMessageW(window, r.valueId, WM_SETFONT, WPARAM(rowFont), FALSE);
        if (r.labelId) SendDlgItemMessageW(window, r.labelId, WM_SETFONT, WPARAM(rowFont), FALSE);
      }
    }
  }
  RefreshRows(window, 0);
}

void DestroyWindowState(HWND window) {
  SheetState* sheet = WindowSheet(window);
  HWND frame = GetWindow(window, GW_OWNER);
  Slot slot{};
  // The frame is restored only by the window its slot names, so a summary window that never
  // registered can't undo another one's subclassing.
  if (sheet && frame && sheet->previousFrameProc && Lookup(frame, &slot) && slot.summary == window) {
    SetWindowLongW(frame, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(sheet->previousFrameProc)));
    sheet->previousFrameProc = nullptr;
    Unregister(frame);
  }
  // The frame may destroy this window before the pages do: they find the field clear.
  if (sheet && sheet->summaryWindow == window) sheet->summaryWindow = nullptr;
  DeleteRowFont(window);
}

// Centres the picture across the window less 4 pixels, and leaves the same margin plus 5 below it.
// For a window of 200 by 400 and a picture of 120 by 100 the margin is 40, so the picture goes to
// x 36 and y 400 - 40 - 100 - 5 = 255. `position` is only tested for null; the sizes come from the
// windows.
void PlacePicture(HWND window, const WINDOWPOS* position) {
  HWND picture = GetDlgItem(window, kSummaryPrinterPictureId);
  if (!picture || !position) return;
  RECT r, outer;
  GetWindowRect(picture, &r);
  GetWindowRect(window, &outer);
  int w = r.right - r.left, h = r.bottom - r.top;
  int W = outer.right - outer.left, H = outer.bottom - outer.top;
  int margin = (W - w) / 2;
  SetWindowPos(picture, nullptr, margin - 4, H - margin - h - 5, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

}  // namespace

ZB_EXPORT INT_PTR CALLBACK SummaryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* sheet = reinterpret_cast<SheetState*>(lParam);
      InitWindow(window, IsValidSheetState(sheet) ? sheet : nullptr);
      return TRUE;
    }
    case kSummaryRefreshRow: RefreshRows(window, wParam); return TRUE;
    case WM_WINDOWPOSCHANGED: PlacePicture(window, reinterpret_cast<const WINDOWPOS*>(lParam)); return FALSE;
    case WM_DESTROY: DestroyWindowState(window); return FALSE;
    default: return FALSE;
  }
}

ZB_EXPORT LRESULT CALLBACK MySubclassProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  // These three are answered before the slot is looked up, so they work for a frame that is not
  // registered yet. EnsureSummaryWindow calls this procedure directly to ask for a free slot.
  switch (message) {
    case kSummarySlotFree: return SlotFree() ? 1 : 0;
    case kSummaryRegister:
      Register(frame, reinterpret_cast<HWND>(wParam), reinterpret_cast<SheetState*>(lParam));
      return 0;
    case kSummaryUnregister: Unregister(frame); return 0;
    default: break;
  }
  Slot slot{};
  bool registered = Lookup(frame, &slot);
  if (message == WM_WINDOWPOSCHANGED && registered) {
    RECT f, s;
    if (slot.summary && GetWindowRect(frame, &f) && GetWindowRect(slot.summary, &s))
      SetWindowPos(slot.summary, nullptr, f.right, f.top, s.right - s.left, f.bottom - f.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  WNDPROC previous = registered && IsValidSheetState(slot.sheet)
                         ? reinterpret_cast<WNDPROC>(slot.sheet->previousFrameProc)
                         : nullptr;
  // A frame without a slot (or whose sheet has gone) still gets its messages handled.
  if (!previous) return DefWindowProcW(frame, message, wParam, lParam);
  // The saved value may be a conversion handle and not a plain address, so it must go through
  // CallWindowProcW.
  return CallWindowProcW(previous, frame, message, wParam, lParam);
}

int EnsureSummaryWindow(HWND page, SheetState* sheet) {
  if (!IsValidSheetState(sheet) || !LanguageLibrary()) return 1;
  HWND frame = page ? GetParent(page) : nullptr;
  // The lock is held across the creation, so two threads can't both find the field empty or share
  // the last slot. WM_INITDIALOG runs inside the creation call on this thread, and Register then
  // enters the same section again.
  Locked lock;
  if (sheet->summaryWindow || !MySubclassProc(frame, kSummarySlotFree, 0, 0)) return 1;
  HWND window = CreateDialogParamW(LanguageLibrary(), MAKEINTRESOURCEW(kSummaryTemplateId), frame,
                                   SummaryWindowProc, LPARAM(sheet));
  if (!window) return 1;
  // The field is still null while WM_INITDIALOG runs, which is why InitWindow fills the rows
  // directly and not through RefreshSummaryRow.
  sheet->summaryWindow = window;
  RECT f{}, s{};
  if (frame) GetWindowRect(frame, &f);
  GetWindowRect(window, &s);
  SetWindowPos(window, nullptr, f.right, f.top, s.right - s.left, f.bottom - f.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return 1;
}

// `sheet` must not be null. WM_DESTROY already clears the field for a valid sheet; clearing it
// again covers a sheet that no longer passes the check.
void DestroySummaryWindow(SheetState* sheet) {
  if (sheet->summaryWindow) DestroyWindow(sheet->summaryWindow);
  sheet->summaryWindow = nullptr;
}

void RepaintSummaryPicture(const SheetState* sheet) {
  if (!sheet || !sheet->summaryWindow) return;
  if (HWND picture = GetDlgItem(sheet->summaryWindow, kSummaryPrinterPictureId)) InvalidateRect(picture, nullptr, FALSE);
}

// Sent, not posted: the row shows the new value when this returns.
void RefreshSummaryRow(const SheetState* sheet, int row) {
  if (sheet && sheet->summaryWindow) SendMessageW(sheet->summaryWindow, kSummaryRefreshRow, WPARAM(row), 0);
}

WORD PictureTrayCode(WORD trayNameId, WORD deviceClass) {
  switch (trayNameId) {
    case 6099: return 1;
    case 6100: return 2;
    case 6101: return 3;
    case 6102: return 4;
    case 6103: return 5;
    case 6093:
    // These two names share a code that depends on the device class. For example, 6097 gives 1 on
    // class 35 and 6 on class 40.
    case 6097: return deviceClass == 35 || deviceClass == 62 ? 1 : 6;
    case 6094: return 7;
    case 6098: return 8;
    default: return 0;
  }
}

WORD PictureBinCode(WORD binNameId) {
  // The ids run in step with the bins: 6194 gives 1 and 6209 gives 16. The single id 6526 shares
  // code 2 with 6195.
  if (binNameId >= 6194 && binNameId <= 6209) return WORD(binNameId - 6194 + 1);
  return binNameId == 6526 ? 2 : 0;
}

void SetPictureTray(SheetState* sheet) {
  if (!IsValidSheetState(sheet)) return;
  const SettingRecordHeader* sources = sr::Working(sheet, sr::kSource);
  if (sources && LanguageLibrary()) {
    WORD current = sr::Current(sources);
    const SourceChoice* chosen = nullptr;
    for (size_t i = 0; const SourceChoice* e = sr::SourceEntry(sources, i); ++i)
      if (e->binCode == current) chosen = e;  // the last match wins
    char name[kSummaryTextChars] = {};
    // The tray is matched by its words, not its id: the name is loaded and FindTrayNameId returns
    // the first id with the same text, so ids that read alike light the same tray. If no name is
    // found the configuration keeps its tray; a name without a code sets 0.
    if (chosen && LoadStringA(LanguageLibrary(), GetTrayID(chosen->sourceCode), name, int(sizeof name)) > 0) {
      if (WORD id = FindTrayNameId(name)) SetConfigPaperSource(sheet->printerConfig, PictureTrayCode(id, sheet->deviceClass));
    }
  }
  RepaintSummaryPicture(sheet);
}

void SetPictureBin(SheetState* sheet) {
  if (!IsValidSheetState(sheet)) return;
  if (const SettingRecordHeader* bins = sr::Working(sheet, sr::kOutputBin)) {
    WORD current = sr::Current(bins);
    for (size_t i = 0; const ListChoice* e = sr::Choice(bins, i, sr::kOutputBinLimit); ++i)
      if (e->value == current) {
        SetConfigOutputBin(sheet->printerConfig, PictureBinCode(name_tables::OutputBinName(e->stringId)));
        break;
      }
  }
  RepaintSummaryPicture(sheet);
}
