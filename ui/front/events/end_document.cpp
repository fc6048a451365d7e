// The end of a journaled document: the manual-duplex instruction page (a picture and
// three lines of text, upside down, for the stack the user turns over) and the picture
// page that ends the first pass.
#include <common/escapes.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/events/document_events.h>
#include <ui/front/events/job_escapes.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/locale_checks.h>
#include <win/gdi_text.h>
#include <win/images.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <algorithm>
#include <cstring>

namespace {

// Sends the pages that guide a manual-duplex job, after asking the driver which duplex mode and
// page size apply. EndDocEvent reads the printer's settings to pick the dialog library, whose
// pictures go to the driver by escape and whose strings are drawn with GDI. The instruction
// picture goes first and its text follows only if it was sent; the pass-end picture comes last.
// Whatever fails, the event returns 1.
constexpr WORD kLongEdgePicture = 10000;   // duplex mode 2
constexpr WORD kShortEdgePicture = 10001;  // duplex mode 3
constexpr WORD kPassEndPicture = 10002;
constexpr WORD kInstructionLines[3] = {3000, 3001, 3002};
constexpr int kLineCharacters = 128;

// Sends a picture of the dialog library with `code`; false when it cannot be had.
bool SendPicture(HDC dc, HMODULE dialogs, WORD id, ULONG code) {
  DWORD size = CallGetSizeofXlatedResource(dialogs, 0, id, RT_BITMAP_TYPE);
  HGLOBAL resource = size ? CallLoadXlatedResource(dialogs, 0, id, RT_BITMAP_TYPE) : nullptr;
  const void* bytes = resource ? LockResource(resource) : nullptr;
  if (!bytes) return false;
  SendPrivateEscape(dc, code, int(size), bytes, 0, nullptr);
  return true;
}

HFONT InstructionFont(int points, int resolution) {
  LOGFONTA font{};
  // A negative height asks for the character height without internal leading. 14 points at 600
  // dots per inch give MulDiv(14, 600, 72) = 117, so -117.
  font.lfHeight = -MulDiv(points, resolution, 72);
  // Angles are in tenths of a degree, so 1800 turns the text by 180 degrees.
  font.lfEscapement = font.lfOrientation = 1800;
  font.lfCharSet = GetCountryCharset();
  return CreateFontIndirectA(&font);
}

}  // namespace

int DrawInstructionText(HDC dc, HMODULE dialogs, int resolution, int width, int height) {
  char lines[3][kLineCharacters + 1] = {};
  // The three strings are loaded before the device context is touched, so a missing one returns 0
  // with nothing to restore.
  for (int i = 0; i < 3; ++i)
    if (CallLoadXlatedString(dialogs, 0, kInstructionLines[i], lines[i], sizeof lines[i]) <= 0) return 0;
  int oldMapMode = SetMapMode(dc, MM_TEXT);
  int oldBkMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  HFONT font = InstructionFont(14, resolution);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  auto widest = [&] {
    LONG most = 0;
    for (auto& line : lines) {
      SIZE extent{};
      GetTextExtentPoint32A(dc, line, int(strlen(line)), &extent);
      most = std::max(most, extent.cx);
    }
    return most;
  };
  LONG most = widest();
  // If the widest line does not fit at 14 points, the font is replaced by one of 12 points and the
  // lines are measured again. If that font cannot be made, the larger one stays.
  if (most > width && font) {
    HFONT smaller = InstructionFont(12, resolution);
    if (smaller) {
      // The new font is selected first, because a font still selected into a device context must
      // not be deleted.
      SelectObject(dc, smaller);
      DeleteObject(font);
      font = smaller;
      most = widest();
    }
  }
  // The step is negative because turned text reads from the bottom up: at 14 points and 600 dots
  // per inch the lines lie at 0, -117 and -234 from the middle.
  int lineHeight = -MulDiv(most > width ? 12 : 14, resolution, 72);
  for (int i = 0; i < 3; ++i) {
    // Turned text runs to the left from its start. With a width of 4800 and a widest line of 3000
    // it starts at 3900 and ends at 900, which centres it.
    POINT at{most / 2 + width / 2, height / 2 + i * lineHeight};
    DPtoLP(dc, &at, 1);
    TextOutA(dc, at.x, at.y, lines[i], int(strlen(lines[i])));
  }
  if (oldFont) SelectObject(dc, oldFont);
  if (font) DeleteObject(font);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  SetBkMode(dc, oldBkMode);
  SetMapMode(dc, oldMapMode);
  return 1;
}

int EndDocEvent(HANDLE printer, HDC dc) {
  DriverDevmode dm;
  // A result with bit 15 set, as -1 has, counts as failure, and `dm` is not used.
  if (GetPrinterDevmode(printer, &dm, nullptr, DM_OUT_BUFFER) & 0x8000) return 1;
  HMODULE dialogs = LoadDialogLibrary(BYTE(dm.priv.pdModel.w[38]));
  // Without the dialog library there is nothing to send; the job ends as it is.
  if (!dialogs) return 1;
  if (EscapeSupported(dc, kEscManualDuplexInfo) && EscapeSupported(dc, kEscInstructionPage) &&
      EscapeSupported(dc, kEscBitmapPage)) {
    ManualDuplexPageInfo info{};
    int mode = SendPrivateEscape(dc, kEscManualDuplexInfo, 0, nullptr, sizeof info, &info);
    // Mode 0 sends nothing. Any other mode gets the pass-end picture, but only modes 2 and 3 have
    // an instruction picture.
    if (mode != 0) {
      if (info.instructions && (mode == 2 || mode == 3) &&
          SendPicture(dc, dialogs, mode == 2 ? kLongEdgePicture : kShortEdgePicture, kEscInstructionPage))
        DrawInstructionText(dc, dialogs, int(info.resolution), int(info.printableWidth), int(info.printableHeight));
      SendPicture(dc, dialogs, kPassEndPicture, kEscBitmapPage);
    }
  }
  FreeLibrary(dialogs);
  return 1;
}
