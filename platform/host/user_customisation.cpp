// The main job's User customisation part (user_customisation.h).
#include "platform/host/user_customisation.h"

#include <common/printer_data.h>
#include <standin/input_script.h>
#include <standin/machine_layout.h>
#include <standin/system.h>
#include <standin/spooler_store.h>
#include <standin/window.h>
#include <win/dialog.h>
#include <win/document_properties.h>
#include <win/gdi_types.h>
#include <win/messages.h>
#include <win/printer_interface.h>
#include <win/spooler.h>
#include <win/window.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the printer's property sheet under an input script, saves pictures of its windows and
// prints the record tables the printer then holds. ShowUserCustomisation prepares the watermark
// and the toolkit's answer before it opens the sheet; while the sheet is up, a timer calls
// SaveActiveWindow, which shares the g_ variables with it. PutField builds what PrintRecordTable
// and DescribeField take apart, so they must agree on one layout: a 16-bit record length, then
// fields, closed by a field with key 0.
constexpr char kToolkitJournal[] = "C:\\WINDOWS\\TEMP\\zbqrn4te.txt";

// One field of a stored record: {key, step = length + 5, data, pad}.
void PutField(std::vector<BYTE>& record, WORD key, const void* data, size_t length) {
  // The step covers the 4 header bytes, the data and the closing zero, so a 2-byte value takes 7.
  // It is 16 bits wide: data longer than 65530 bytes would wrap it.
  WORD step = WORD(length + 5);
  record.insert(record.end(), {BYTE(key), BYTE(key >> 8), BYTE(step), BYTE(step >> 8)});
  const auto* bytes = static_cast<const BYTE*>(data);
  record.insert(record.end(), bytes, bytes + length);
  record.push_back(0);
}

void PutWord(std::vector<BYTE>& record, WORD key, WORD value) { PutField(record, key, &value, sizeof value); }
// The terminator is stored as data, so "Draft" takes 6 bytes and a step of 11. DescribeField needs
// that zero to recognise a text.
void PutText(std::vector<BYTE>& record, WORD key, const char* text) { PutField(record, key, text, strlen(text) + 1); }

// The watermark "Draft" (the text "DRAFT" at 45 degrees), as the watermark editor stores
// one, unless the printer has watermarks already.
void StoreDraftWatermark(const std::string& printerName) {
  auto stored = standin::spooler::GetData(printerName, printer_data::kWatermark);
  // A value that exists but is empty counts as having no watermarks.
  if (stored && !stored->data.empty()) return;
  std::vector<BYTE> fields;
  LOGFONTA font{};
  // 72 points in twentieths of a point, 1440; the minus sign asks for the character height rather
  // than the cell height.
  font.lfHeight = -(72 * 20);
  font.lfEscapement = font.lfOrientation = 450;
  font.lfWeight = 700;
  strcpy(font.lfFaceName, "Arial");
  COLORREF gray = 0x00808080;
  PutWord(fields, 1, 1);
  PutText(fields, 2, "Draft");
  PutText(fields, 3, "DRAFT");
  PutField(fields, 4, &font, sizeof font);
  PutField(fields, 5, &gray, sizeof gray);
  PutWord(fields, 6, 50);
  PutWord(fields, 7, 0);
  PutWord(fields, 8, 0);
  PutWord(fields, 9, 0);
  // The closing field: its key 0 is what stops the field loop in PrintRecordTable.
  PutField(fields, 0, nullptr, 0);
  // The length counts its own two bytes: with a 60-byte LOGFONTA the fields take 136 bytes, so 138
  // is stored, low byte first.
  WORD length = WORD(fields.size() + 2);
  std::vector<BYTE> record = {BYTE(length), BYTE(length >> 8)};
  record.insert(record.end(), fields.begin(), fields.end());
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, nullptr)) return;
  SetPrinterDataA(printer, const_cast<LPSTR>(printer_data::kWatermark), REG_BINARY, record.data(), DWORD(record.size()));
  ClosePrinter(printer);
}

// A field's data as a reader sees it: a text when it is one, else a number or bytes.
std::string DescribeField(const BYTE* data, size_t length) {
  bool text = length >= 3 && data[length - 1] == 0;  // one of two bytes is a number
  if (length == 1) text = data[0] == 0;
  // The last byte is left out, being the terminator; a zero or unprintable byte before it makes
  // the field a number or bytes.
  for (size_t i = 0; text && i + 1 < length; ++i) text = isprint(data[i]) != 0;
  if (text) return "\"" + std::string(reinterpret_cast<const char*>(data)) + "\"";
  char part[16];
  if (length == 2) {
    snprintf(part, sizeof part, "%u", unsigned(data[0] | data[1] << 8));
    return part;
  }
  if (length == 4) {
    // The top byte is made unsigned before the shift, so that a value of 0x80 or more does not run
    // into the sign bit of an int.
    snprintf(part, sizeof part, "0x%08X", unsigned(data[0] | data[1] << 8 | data[2] << 16 | unsigned(data[3]) << 24));
    return part;
  }
  // A length of 0 also comes here and gives an empty description.
  if (length % 8 == 0 && length <= 32) {
    // Sets of four words: a paper's printable width and height and its two margins.
    std::string sets;
    for (size_t i = 0; i < length; i += 8) {
      auto w = [&](size_t k) { return unsigned(data[i + k] | data[i + k + 1] << 8); };
      snprintf(part, sizeof part, "%s[%u", i ? " " : "", w(0));
      sets += part + std::string(" ") + std::to_string(w(2)) + " " + std::to_string(w(4)) + " " +
              std::to_string(w(6)) + "]";
    }
    return sets;
  }
  return std::to_string(length) + " bytes";
}

std::string g_folder;
std::string g_lastSaved;
// Counts changes of the saved window, not files: the page, a dialog and the page again make 3.
int g_saves = 0;

// A timer of the sheet's thread: saves the active window, so that each picture shows
// the window as it was last before it closed.
void CALLBACK SaveActiveWindow(HWND, UINT, UINT_PTR, DWORD) {
  HWND active = GetActiveWindow();
  if (!active) return;
  // The dialogs are known by a control of their own, tested before the owner so that an owned
  // dialog still gets its name. Other owned windows, such as message boxes, are not saved.
  const char* name = GetDlgItem(active, 6488)   ? "paper-size-dialog"
                     : GetDlgItem(active, 6495) ? "paper-association-dialog"
                     : GetWindow(active, GW_OWNER) ? nullptr
                                                   : "user-customisation-page";
  // A failed save leaves the name and the count alone, so the next tick tries again.
  if (!name || !standin::SaveWindowPng(active, g_folder + "/" + name + ".png")) return;
  if (g_lastSaved != name) ++g_saves;
  g_lastSaved = name;
}

}  // namespace

void PrintRecordTable(const std::string& printerName, const char* table) {
  auto stored = standin::spooler::GetData(printerName, table);
  // Stands in for a missing value, so that the reference below has an object to bind to for the
  // whole function.
  const std::vector<BYTE> none;
  const std::vector<BYTE>& bytes = stored ? stored->data : none;
  printf("    %s: %zu bytes\n", table, bytes.size());
  size_t at = 0;
  while (at + 2 <= bytes.size()) {
    size_t length = size_t(bytes[at] | bytes[at + 1] << 8);
    // The least record is 7 bytes, its length word and an empty field. Refusing less also keeps a
    // zero length from looping forever.
    if (length < 7 || at + length > bytes.size()) {
      printf("      (a record that does not fit at byte %zu)\n", at);
      break;
    }
    std::string line;
    size_t field = at + 2, end = at + length;
    while (field + 4 <= end) {
      WORD key = WORD(bytes[field] | bytes[field + 1] << 8);
      size_t step = size_t(bytes[field + 2] | bytes[field + 3] << 8);
      // A step under 5 would make the data length below wrap around, and a step of 0 would never
      // advance. The rest of the record is skipped, and reading goes on at the next one.
      if (key == 0 || step < 5 || field + step > end) break;
      line += (line.empty() ? "" : ", ") + std::to_string(key) + "=" + DescribeField(&bytes[field + 4], step - 5);
      field += step;
    }
    printf("      {%s}\n", line.c_str());
    at += length;
  }
}

bool ShowUserCustomisation(const std::string& printerName, const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  StoreDraftWatermark(printerName);
  // The toolkit's answer to the overlay download: it has put the overlay "LOGO" (id 1)
  // into the printer and says so.
  {
    std::ofstream script(standin::MapPath(std::string_view(std::string(standin::kDriverFolder) + "\\ZBQRN4TE.TXT")));
    script << "request 3\nfeedback 1=11 2=6 4=$printer 8=1 9=\"LOGO\"\n";
  }
  // An old journal would otherwise be printed below as this run's; a missing one is no error.
  fs::remove(standin::MapPath(std::string_view(kToolkitJournal)), error);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  // The page, a new paper size typed in inches, a new form on it with the front
  // watermark, the toolkit's overlay download, and OK.
  const std::string script =
      "wait 100\npage 2\nwait 100\n"
      "click 6431\nwait 100\ntype \"Poster\"\nfocus 6482\ntype \"11\"\nfocus 6484\ntype \"15\"\nwait 100\npress ok\n"
      "click 6432\nwait 100\ntype \"Draft form\"\nselect 6497 \"Poster\"\nclick 6502\nselect 6518 \"Draft\"\n"
      "wait 100\npress ok\n"
      "click 6362\nwait 100\npress ok\n";
  std::string scriptError;
  bool ok = standin::LoadInputScript(script, &scriptError);
  g_folder = folder;
  g_lastSaved.clear();
  g_saves = 0;
  // With no window given, the timer's callback runs from this thread's message loop, so it fires
  // while the sheet is open.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, SaveActiveWindow);
  // A script that did not load keeps the sheet closed, since nothing would press its OK.
  BOOL answer = ok ? PrinterProperties(nullptr, printer) : FALSE;
  KillTimer(nullptr, timer);
  std::vector<standin::ScriptEvent> errors = standin::InputScriptErrors();
  standin::ClearInputScript();
  ClosePrinter(printer);
  printf("PrinterProperties of \"%s\" on the User customisation page: the paper \"Poster\" (11 x 15 in) and the "
         "form \"Draft form\" (Poster, front watermark \"Draft\") made, the overlay download pressed, OK: %d; "
         "%d pictures saved in %s\n",
         printerName.c_str(), int(answer), g_saves, folder.c_str());
  if (!scriptError.empty()) printf("    input script: %s\n", scriptError.c_str());
  for (const standin::ScriptEvent& e : errors) printf("    input script, line %d: %s\n", e.line, e.text.c_str());
  printf("    the toolkit's journal (%s):\n", kToolkitJournal);
  std::ifstream journal(standin::MapPath(std::string_view(kToolkitJournal)));
  for (std::string line; std::getline(journal, line);) printf("      %s\n", line.c_str());
  printf("    the printer's tables, field number = value:\n");
  for (const char* table : {printer_data::kUserDefForms, printer_data::kUserAssocForms, printer_data::kMacro,
                            printer_data::kWatermark})
    PrintRecordTable(printerName, table);
  // The journal and the tables are only printed; their contents do not affect the result.
  return answer && errors.empty() && g_saves >= 3;
}
