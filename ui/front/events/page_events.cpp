// The start and end of each page: on the first page the account prompt, the computer and
// user names and the job's settings block; on every page the document's watermark and a
// custom form's, drawn with graphics calls between the driver's page hooks.
#include <common/rotation.h>
#include <common/sheet_state.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/events/document_events.h>
#include <ui/front/events/job_escapes.h>
#include <ui/front/sheet_state.h>
#include <ui/settings/tables/table_access.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/gdi_text.h>
#include <win/kernel.h>
#include <win/system_info.h>
#include <win/window.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kNameLimit = 40;     // computer and user names
constexpr size_t kAccountLimit = 16;  // account number
constexpr DWORD kMaxIntensity = 100;

typedef int(WINAPI* PFN_GetAcctTrack)(HWND owner, DWORD, DWORD, SheetState* sheet);

void CopyCut(char* field, size_t fieldSize, const char* text, size_t limit) {
  // The shorter of the limit and the field less its terminator wins: with limit 16, a 16-byte
  // field keeps 15 characters and a 20-byte field 16. The tail is zeroed, so no earlier text stays
  // behind the new one.
  size_t n = strnlen(text, limit < fieldSize - 1 ? limit : fieldSize - 1);
  memcpy(field, text, n);
  memset(field + n, 0, fieldSize - n);
}

// The account prompt; false when the user cancelled. A missing library or entry skips it.
bool AskAccount(SheetState* sheet, const DriverDevmode& dm) {
  HWND foreground = GetForegroundWindow();
  HWND owner = nullptr;
  if (foreground) {
    SetActiveWindow(foreground);
    // SetActiveWindow works only on windows of the calling thread's message queue. When another
    // thread owns the foreground window the check fails and the prompt gets no owner.
    if (GetActiveWindow() == foreground) owner = foreground;
  }
  HMODULE dialogs = LoadDialogLibrary(BYTE(dm.priv.pdModel.w[38]));
  if (!dialogs) return true;
  bool accepted = true;
  if (auto prompt = reinterpret_cast<PFN_GetAcctTrack>(reinterpret_cast<void*>(GetProcAddress(dialogs, "fnGetAcctTrack"))))
    accepted = prompt(owner, 0, 0, sheet) != 0;
  FreeLibrary(dialogs);
  return accepted;
}

// The first page's settings: the account number (asked for when accounting is on) and the
// computer and user names, handed back to the driver. False when the user cancelled.
bool FirstPageSettings(HANDLE printer, HDC dc, DriverDevmode& dm) {
  SheetState* sheet = CreateSheetState(printer, &dm.pub);
  if (!sheet) return true;
  bool cancelled = dm.priv.pdAccounting && !AskAccount(sheet, dm);
  if (!cancelled) {
    CopyCut(dm.priv.pdAccountNumber, sizeof dm.priv.pdAccountNumber, sheet->accountNumber, kAccountLimit);
    char name[257] = {};  // the longest names the system gives; cut below
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) name[0] = 0;
    CopyCut(dm.priv.pdHostId, sizeof dm.priv.pdHostId, name, kNameLimit);
    memset(name, 0, sizeof name);
    size = sizeof name;
    if (!GetUserNameA(name, &size)) name[0] = 0;
    CopyCut(dm.priv.pdUserId, sizeof dm.priv.pdUserId, name, kNameLimit);
  }
  // Sent on the cancelled path too, where the account and name fields have not been filled here.
  WriteJobDevmode(dc, dm);
  if (cancelled && EscapeSupported(dc, kEscSkipPages)) {
    DWORD skip = 1;
    SendPrivateEscape(dc, kEscSkipPages, sizeof skip, &skip, 0, nullptr);
  }
  DestroySheetState(sheet);
  return !cancelled;
}

// One watermark hook pair: the query, the drawing and the done escape.
void PageWatermark(HANDLE printer, HDC dc, ULONG query, ULONG done) {
  // Both escapes must be known before the query goes out, so a driver that could not take the done
  // escape is never asked to begin.
  if (!EscapeSupported(dc, query) || !EscapeSupported(dc, done)) return;
  WatermarkPageInfo info{};
  if (SendPrivateEscape(dc, query, 0, nullptr, sizeof info, &info) <= 0 || !info.watermarkId) return;
  DrawWatermark(dc, printer, info);
  SendPrivateEscape(dc, done, 0, nullptr, 0, nullptr);
}

}  // namespace

int StartPageEvent(HANDLE printer, HDC dc) {
  BYTE state[kDeviceStateSize];
  DriverDevmode dm;
  if (ReadDeviceState(dc, state) && ReadJobDevmode(dc, &dm)) {
    bool first = StatePageCounter(state) == 0;
    bool cancelled = false;
    // Must come before the settings block, which is handed `dm` with the account number and names
    // filled in. The block goes out even after a cancel; only the watermarks are then left out.
    if (first && state[kStatePageSkip] == 0) cancelled = !FirstPageSettings(printer, dc, dm);
    if (first) SendSettingsBlock(printer, dc, dm, false);
    if (cancelled) return 1;
  }
  PageWatermark(printer, dc, kEscPageWatermarkStart, kEscPageWatermarkDrawn);
  PageWatermark(printer, dc, kEscFormWatermarkStart, kEscFormWatermarkDrawn);
  return 1;
}

int EndPageEvent(HANDLE printer, HDC dc) {
  PageWatermark(printer, dc, kEscPageWatermarkEnd, kEscPageWatermarkEndDrawn);
  PageWatermark(printer, dc, kEscFormWatermarkEnd, kEscWatermarkDone);
  return 1;
}

int DrawWatermark(HDC dc, HANDLE printer, const WatermarkPageInfo& info) {
  std::string printerName;
  if (!ReadPrinterNameA(printer, printerName)) return 0;
  char text[256] = {};
  LOGFONTA font{};
  COLORREF colour = 0;
  WORD intensity = 0, x = 0, y = 0;
  if (!GetWatermarkRecord(printerName.c_str(), info.watermarkId, nullptr, TextSlot{}, TextSlot{text, sizeof text},
                          &font, &colour, &intensity, &x, &y, nullptr))
    return 0;
  LONG width = LONG(info.printableWidth), height = LONG(info.printableHeight);
  if (width <= 0 || height <= 0 || info.resolution == 0) return 0;
  font.lfFaceName[LF_FACESIZE - 1] = 0;
  text[sizeof text - 1] = 0;

  int oldMapMode = SetMapMode(dc, MM_TEXT);
  int oldBkMode = SetBkMode(dc, TRANSPARENT);
  // Stored in twentieths of a point.
  long long points = std::llabs(static_cast<long long>(font.lfHeight)) / 20;
  // A negative height asks for character height without internal leading. A stored 960 is 48
  // points, which at 600 dots per inch gives 48 * 600 / 72 = 400, so lfHeight becomes -400.
  font.lfHeight = -MulDiv(int(points), info.resolution, 72);
  // Exactly 45.0 degrees is replaced by an angle computed from the page's width and height; other
  // angles stay as stored.
  if (font.lfEscapement == 450) font.lfEscapement = font.lfOrientation = ArcTanTenthDegrees(width, height);
  HFONT created = CreateFontIndirectA(&font);
  HGDIOBJ oldFont = created ? SelectObject(dc, created) : nullptr;
  UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
  DWORD lighten = intensity > kMaxIntensity ? kMaxIntensity : intensity;
  // Moves a channel towards white by the given percentage: 55 at intensity 50 becomes 55 + 200 *
  // 50 / 100 = 155, and intensity 100 gives 255. The clamp above keeps the sum within a byte.
  auto channel = [&](BYTE c) { return BYTE(c + (255 - c) * lighten / 100); };
  COLORREF oldText = SetTextColor(dc, RGB(channel(GetRValue(colour)), channel(GetGValue(colour)),
                                          channel(GetBValue(colour))));
  COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  // Spacing left in the context would change the measured extent, so both kinds are zeroed before
  // measuring.
  SetTextJustification(dc, 0, 0);
  int oldExtra = SetTextCharacterExtra(dc, 0);

  int length = int(strlen(text));
  SIZE extent{};
  GetTextExtentPoint32A(dc, text, length, &extent);
  int angle = font.lfEscapement / 10;
  int cosine = CosDegrees(angle), sine = SinDegrees(angle);
  POINT origin;
  // Puts the centre of the rotated text box at the page centre, moved by half of x and y, which
  // are read as signed. For a 1000 by 200 text at angle 0 on a 4800 by 6400 page with no offset,
  // the origin is (4800 - 1000) / 2 = 1900 and (6400 - 200) / 2 = 3100.
  origin.x = (SHORT(x) - MulDiv(extent.cy, sine, 10000) - MulDiv(extent.cx, cosine, 10000) + width) / 2;
  origin.y = (SHORT(y) - MulDiv(extent.cy, cosine, 10000) + MulDiv(extent.cx, sine, 10000) + height) / 2;
  DPtoLP(dc, &origin, 1);

  // Saved after the attributes above are set, so RestoreDC takes back the page clip but not those
  // attributes, which are put back one by one below.
  int saved = SaveDC(dc);
  POINT page[2] = {{LONG(info.zero16), LONG(info.zero20)}, {width, height}};
  DPtoLP(dc, page, 2);
  BeginPath(dc);
  MoveToEx(dc, page[0].x, page[0].y, nullptr);
  LineTo(dc, page[0].x, page[1].y);
  LineTo(dc, page[1].x, page[1].y);
  LineTo(dc, page[1].x, page[0].y);
  CloseFigure(dc);
  EndPath(dc);
  SelectClipPath(dc, RGN_COPY);
  TextOutA(dc, origin.x, origin.y, text, length);
  if (saved) RestoreDC(dc, saved);

  if (oldFont) SelectObject(dc, oldFont);
  SetTextAlign(dc, oldAlign);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  SetTextCharacterExtra(dc, oldExtra);
  SetMapMode(dc, oldMapMode);
  SetBkMode(dc, oldBkMode);
  // Deleted only after the old font is selected back, since a font still selected must not be
  // deleted.
  if (created) DeleteObject(created);
  return 1;
}
