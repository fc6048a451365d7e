/*
 * Plays a user's choices on two printers' document sheets and checks that they went through.
 * Watermarks are first stored through the sheets' callback, because the first script selects one
 * of them by name. RunSheet then opens each sheet with DocumentPropertiesW under an input script
 * while a timer photographs the active window. The picture list and its counter are shared between
 * RunSheet and the timer callback, so only one sheet may run at a time.
 */
#include "platform/host/page_choices.h"

#include <common/callback_access.h>
#include <common/devmode.h>
#include <standin/input_script.h>
#include <standin/system.h>
#include <standin/window.h>
#include <win/document_properties.h>
#include <win/spooler.h>
#include <win/window.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/host/document_sheet.h"

namespace {

// The pages' pictures, taken by a timer of the sheet's thread while the script waits on
// each page: the sheet's frame is the active window then.
std::vector<std::string> g_pictures;
// Both the number of pictures saved and the index of the next one.
size_t g_taken = 0;

// Takes at most one picture a tick and moves on only when it was saved, so a failed attempt is
// repeated at the next tick. After the last picture the timer ends itself.
void CALLBACK SavePage(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_taken < g_pictures.size() && standin::SaveWindowPng(GetActiveWindow(), g_pictures[g_taken])) ++g_taken;
  if (g_taken >= g_pictures.size()) KillTimer(nullptr, timer);
}

// Runs the document sheet of the printer under `script` and answers what it returned.
bool RunSheet(const std::string& printerName, const std::string& script, std::vector<std::string> pictures,
              DriverDevmode* chosen) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  std::u16string device = standin::Utf8ToWide(printerName);
  std::string error;
  // A refused script skips the sheet altogether, which would otherwise stay open with nobody to
  // close it; the answer is then -1.
  bool ok = standin::LoadInputScript(script, &error);
  g_pictures = std::move(pictures);
  g_taken = 0;
  // A timer without a window needs a message loop on this thread, and the modal sheet provides it.
  // The list and the counter must be set before this.
  if (ok) SetTimer(nullptr, 0, 100, SavePage);
  memset(chosen, 0, sizeof *chosen);
  // The driver writes its private part behind the public one, so the output pointer has to lead
  // into a whole DriverDevmode.
  LONG answer = ok ? DocumentPropertiesW(nullptr, printer, device.data(), &chosen->pub, nullptr,
                                         DM_PROMPT | DM_UPDATE | DM_OUT_BUFFER)
                   : -1;
  std::vector<standin::ScriptEvent> errors = standin::InputScriptErrors();
  standin::ClearInputScript();
  ClosePrinter(printer);
  printf("DocumentPropertiesW(DM_PROMPT | DM_UPDATE | DM_OUT_BUFFER) of \"%s\", OK: %ld (%s)\n", printerName.c_str(),
         long(answer), answer == IDOK ? "IDOK" : answer == IDCANCEL ? "IDCANCEL" : "failed");
  if (!error.empty()) printf("    input script refused: %s\n", error.c_str());
  for (const standin::ScriptEvent& e : errors) printf("    input script, line %d: %s\n", e.line, e.text.c_str());
  // OK alone is not enough: a script line that failed or a picture not taken also makes the run a
  // failure.
  return answer == IDOK && errors.empty() && g_taken == g_pictures.size();
}

// Stores one definition and looks it up again by name as proof. `name` and `text` must fit the
// definition's fixed fields, terminator included.
bool StoreWatermark(SheetState* sheet, PFN_CallBackAccess access, const char* name, const char* text) {
  WatermarkDefinition mark{};
  strcpy(mark.name, name);
  strcpy(mark.text, text);
  mark.font.lfHeight = 1440;
  // Tenths of a degree, so the text rises at 45 degrees.
  mark.font.lfEscapement = 450;
  mark.font.lfWeight = 700;
  strcpy(mark.font.lfFaceName, "Arial");
  mark.colour = 0x808080;
  mark.intensity = 50;
  access(sheet, kCbaSetWatermark, &mark, nullptr);
  // Starts at 0, which after the lookup counts as not found.
  WORD id = 0;
  access(sheet, kCbaFindWatermarkId, mark.name, &id);
  printf("    watermark \"%s\" (\"%s\") stored as id %u\n", name, text, unsigned(id));
  return id != 0;
}

}  // namespace

bool ChooseOverlayAndColourPages(const std::string& xlPrinter, const std::string& colourPrinter,
                                 const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  bool ok = true;

  // Two watermarks in the XL 4500's Watermark table, then the second chosen for the pages
  // after the first.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  printf("the Watermark table of \"%s\":\n", xlPrinter.c_str());
  // Each step runs only if the one before succeeded: no sheet without a printer, no second
  // watermark without the first.
  ok = OpenPrinterA(const_cast<LPSTR>(xlPrinter.c_str()), &printer, &defaults) &&
       WithDocumentSheet(printer, xlPrinter, [](SheetState* sheet, PFN_CallBackAccess access) {
         return StoreWatermark(sheet, access, "Draft", "DRAFT") &&
                StoreWatermark(sheet, access, "Confidential", "CONFIDENTIAL");
       });
  if (printer) ClosePrinter(printer);
  DriverDevmode chosen;
  ok = ok && RunSheet(xlPrinter,
                      "page \"Overlay\"\nwait 100\nclick 6479\nselect 6474 \"Confidential\"\nclick 6477\nwait 100\n"
                      "press ok\n",
                      {folder + "/overlay-page.png", folder + "/overlay-page-watermarks.png"}, &chosen);
  if (ok) {
    const BYTE* w = chosen.priv.pdBytes671;
    printf("    the Overlay page's watermark tab: the second watermark \"Confidential\" in the foreground; returned: "
           "pairing %u, second mode %u, first watermark id %u, second watermark id %u, overlays \"%s\" and \"%s\"\n",
           unsigned(w[0]), unsigned(w[1]), unsigned(w[2]), unsigned(w[3]), chosen.priv.pdString468,
           chosen.priv.pdString532);
  }

  // The CL 5500 prints monochrome, and its text is darker.
  bool colour = RunSheet(colourPrinter,
                         "page \"Colour\"\nselect 6293 \"Monochrome\"\nwait 100\npage \"Advanced Colour\"\n"
                         "scroll 6309 thumb -40\nscroll 6315 pageright\nwait 100\npress ok\n",
                         {folder + "/colour-page.png", folder + "/advanced-colour-page.png"}, &chosen);
  if (colour) {
    // The first two adjustments are signed values kept in bytes: -40 is stored as 0xD8 and would
    // print as 216 without the cast.
    const BYTE* a = chosen.priv.pdObjectAdjust1;
    printf("    the Colour page: Monochrome; the Advanced colour page: text brightness -40, gamma up by 0.4; "
           "returned: dmColor %d, text mode %u, text adjustments %d, %d, %d\n",
           int(chosen.pub.dmColor), unsigned(chosen.priv.pdObjectMode1), int(static_cast<signed char>(a[0])),
           int(static_cast<signed char>(a[1])), int(a[2]));
  }
  printf("    pictures: %s/overlay-page.png, overlay-page-watermarks.png, colour-page.png, advanced-colour-page.png\n",
         folder.c_str());
  // The colour sheet runs even when the watermark part failed, so both results are joined only
  // here.
  return ok && colour;
}
