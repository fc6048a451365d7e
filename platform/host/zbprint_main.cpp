// zbprint: the system's main job. It sets up a machine with the family's files installed
// (the graphics driver, the interface library, the dialog library with its language
// library, the printer-picture and resource libraries) and a printer that uses them, and
// asks the interface library, as the spooler does, for the printer's default settings
// record and to convert a record of the older, shorter size. It shows the printer's
// stored driver-configuration data and, as an outside configuration tool does, converts
// the printer's settings into a DCD and forces it into a second printer of the model. It
// makes an information context of the printer from a settings record and reports what
// the engine received (the device faces too, and where the driver's font table came
// from), and then prints the test document (the test page, the vector page and the image page) through
// the printer's device contexts in PCL5, PCL XL, monochrome raster, halftoned tiles (a
// colour job) and the journal, saying where each job was written. As an application
// does, it has the printer's document properties merge its record into the printer's and
// prints with the result, and asks a printer of a PCL XL model for its capabilities
// through the spooler. Last it runs the post-install program on the family's install
// script, as the interface library starts it for a new printer, with the install media
// beside the script and the uninstall-log library in the system folder; shows its exit
// code, its debug log and the machine it left; then runs the uninstaller the install set
// up and shows the machine again after a restart.
//
//   zbprint [--root <folder>] [--language <0|1|2|4|5|6>] [--resolution <50..4800>]
//
// A bad argument or a root whose machine database cannot be opened ends it with exit
// code 2 and a message that names the option.
#include <common/dcd_records.h>
#include <common/devmode.h>
#include <common/printer_config_record.h>
#include <common/printer_data.h>
#include <common/profile_records.h>
#include <common/settings_block.h>
#include <common/fonts/device_font_table.h>
#include <common/fonts/font_files.h>
#include <standin/database.h>
#include <standin/driver_interface.h>
#include <standin/engine_host.h>
#include <standin/gdi.h>
#include <standin/input_script.h>
#include <standin/machine_layout.h>
#include <standin/process.h>
#include <standin/registry_store.h>
#include <standin/restart.h>
#include <standin/settings_record.h>
#include <standin/spooler_hooks.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <standin/window.h>
#include <win/device_caps.h>
#include <win/document_properties.h>
#include <win/gdi.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messages.h>
#include <win/compstui.h>
#include <win/printer_interface.h>
#include <win/propsheet.h>
#include <win/registry.h>
#include <win/spooler.h>
#include <win/spooler_install.h>
#include <win/process.h>
#include <win/window.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/document_sheet.h"
#include "platform/host/machine_report.h"
#include "platform/host/page_choices.h"
#include "platform/host/test_document.h"
#include "platform/host/user_customisation.h"
#include "support/job_decoder.h"
#include "ui/front/sheet_host.h"

namespace fs = std::filesystem;

namespace {

std::string BinFolder() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  self[n] = 0;
  return fs::path(self).parent_path().string();
}

// Copies a built file into the driver folder; its Windows path.
std::string InstallDriverFile(const char* file) {
  std::string path = std::string(standin::kDriverFolder) + "\\" + file;
  fs::copy_file(BinFolder() + "/" + file, standin::MapPath(std::string_view(path)),
                fs::copy_options::overwrite_existing);
  return path;
}

// What the driver answers an application's escapes on the device context: which
// escapes it supports, its technology and the private settings version it takes; one
// line, printed after the document's.
std::string EscapeAnswers(HDC dc, const char* title) {
  std::string line = std::string(title) + " escapes: supported";
  for (int code : {SETCOPYCOUNT, PASSTHROUGH, GETTECHNOLOGY, 5008, 5012, 5015, 16383}) {
    int asked = code;
    int answer = ExtEscape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), 0, nullptr);
    line += " " + std::to_string(code) + (answer > 0 ? ":yes" : ":no");
  }
  char technology[16] = {};
  int got = ExtEscape(dc, GETTECHNOLOGY, 0, nullptr, sizeof technology, technology);
  DWORD version = 0;
  int versionAnswer = ExtEscape(dc, 5008, 0, nullptr, sizeof version, reinterpret_cast<LPSTR>(&version));
  line += "; GETTECHNOLOGY " + (got > 0 ? "\"" + std::string(technology) + "\"" : std::string("no answer"));
  line += "; 5008: " + (versionAnswer > 0 ? "settings version " + std::to_string(version) : std::string("no answer"));
  return line + "\n";
}

// The soft fonts a PCL5 job downloads, read from its escape sequences: "\e*c#D" names
// the font, "\e)s#W" carries its header (format 20: bitmap, 15 or 16: TrueType),
// "\e*c#E" and "\e(s#W" a character. Every sequence with data is stepped over by its
// count, so that data bytes are never taken for commands.
std::string SoftFontSummary(const std::vector<BYTE>& job) {
  struct Font {
    long id;
    int format;
    std::set<long> codes;
  };
  std::vector<Font> fonts;
  long current = -1, code = -1;
  Font* open = nullptr;  // the font a character goes to
  size_t i = 0;
  while (i < job.size()) {
    if (job[i] != 0x1B || i + 1 >= job.size()) {
      ++i;
      continue;
    }
    BYTE family = job[i + 1];
    i += 2;
    if (family < '!' || family > '/') continue;  // a two-character escape
    if (i >= job.size()) break;
    BYTE group = job[i++];
    // Parameters: a value and a terminator, lower-case terminators chaining the next.
    for (;;) {
      std::string value;
      while (i < job.size() && (isdigit(job[i]) || job[i] == '-' || job[i] == '+' || job[i] == '.')) value += char(job[i++]);
      if (i >= job.size()) break;
      BYTE t = job[i++];
      char terminator = char(toupper(t));
      long n = value.empty() ? 0 : strtol(value.c_str(), nullptr, 10);
      size_t data = terminator == 'W' && n > 0 ? size_t(n) : 0;
      if (family == '*' && group == 'c' && terminator == 'D') current = n;
      if (family == '*' && group == 'c' && terminator == 'E') code = n;
      if (family == ')' && group == 's' && terminator == 'W' && i + 2 < job.size()) {
        fonts.push_back({current, job[i + 2], {}});
        open = nullptr;
      }
      if (family == '(' && group == 's' && terminator == 'W') {
        if (!open || open->id != current) {
          open = nullptr;
          for (Font& f : fonts)
            if (f.id == current) open = &f;
        }
        if (open && data && i < job.size() && job[i] != 4 && job[i] != 15) open = nullptr;
        if (open) open->codes.insert(code);
      }
      i += std::min(data, job.size() - i);
      if (t < 'a' || t > 'z') break;
    }
  }
  if (fonts.empty()) return "";
  std::string line = "  soft fonts sent:";
  for (size_t k = 0; k < fonts.size(); ++k) {
    const Font& f = fonts[k];
    const char* kind = f.format == 20 ? "bitmap" : f.format == 15 || f.format == 16 ? "TrueType" : "other";
    line += std::string(k ? ";" : "") + " " + kind + " " + std::to_string(f.id) + " (" +
            std::to_string(f.codes.size()) + " glyphs)";
  }
  return line + "\n";
}

// How the text of a job went, read from the job against the runs the document drew: runs
// written as text (PCL5 characters of one font, direction and line; PCL XL Text operations
// from a SetCursor on) in device fonts or in soft fonts, and on halftoned-tile pages the
// runs written after their band. A run the job does not carry as text went as glyph
// outlines (PCL5, PCL XL) or was drawn into the band (the raster languages).
std::string TextRunSummary(const std::vector<BYTE>& bytes, int drawn, unsigned char language, int resolution) {
  if (drawn <= 0 || language == 4) return "";
  zbtest::DecodedJob job = zbtest::DecodeJob(bytes);
  int device = 0, soft = 0;
  if (language == 2) {
    // A run begins at a SetCursor (0x6B); its font is the FontName (0xA8) of the SetFont
    // (0x6F) in force at its first Text (0xA8): a soft font's is its decimal id.
    std::string name;
    bool started = false;
    for (const zbtest::XlOperation& op : job.XlOperations()) {
      if (op.op == 0x6B) started = true;
      if (op.op == 0x6F)
        if (const zbtest::XlAttribute* a = op.Find(0xA8)) name.assign(a->value.bytes.begin(), a->value.bytes.end());
      if (op.op != 0xA8 || !started) continue;
      started = false;
      bool id = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
      ++(id ? soft : device);
    }
  } else {
    // Characters of one run share the font (a soft font's glyph pages count as one) and the
    // direction, and follow the character before without a move, on its line, or moved
    // less than a third of an inch from it (lines lie farther apart; bitmaps the engine
    // turned have no print direction to tell them by). A run written again after a later band it
    // reaches counts once.
    const double near = resolution / 3.0;
    const zbtest::PrintedChar* previous = nullptr;
    std::string kind;
    std::set<std::string> seen;
    for (const zbtest::PrintedChar& c : zbtest::PrintedText(job)) {
      if (c.code == std::vector<BYTE>{'\f'}) continue;
      std::string k = (c.font.softFont >= 0 ? std::string("soft") : c.font.Describe()) + "/" +
                      std::to_string(c.direction);
      const bool turned = c.direction == 90 || c.direction == 270;
      const bool same = previous && k == kind &&
                        (c.sinceMove > 0 || (turned ? c.x == previous->x : c.y == previous->y) ||
                         std::hypot(double(c.x - previous->x), double(c.y - previous->y)) <= near);
      previous = &c;
      kind = k;
      if (same || !seen.insert(k + "/" + std::to_string(c.x) + "," + std::to_string(c.y)).second) continue;
      ++(c.font.softFont >= 0 ? soft : device);
    }
  }
  const int written = device + soft, other = std::max(0, drawn - written);
  std::string line = "  text runs: " + std::to_string(drawn) + " drawn; ";
  if (language == 5)
    line += std::to_string(written) + " replayed after their band, " + std::to_string(other) +
            " rasterized (drawn into the band)";
  else
    line += std::to_string(device) + " as device text, " + std::to_string(soft) + " as downloaded text, " +
            std::to_string(other) + (language == 0 ? " rasterized (drawn into the band)" : " as outlines");
  return line + "\n";
}

// Prints the test document (the test page, the vector page, the image page and, when asked,
// the text page) through a device context of the printer made from the settings record and says where the spooler wrote the job;
// false when it could not be printed.
bool PrintTestDocument(const std::string& printer, const std::vector<BYTE>& record, const char* title,
                       bool textPage = false, DWORD* printedJob = nullptr, bool textLossExpected = false) {
  const int runsBefore = standin::TextRunsDrawn();
  std::u16string name = standin::Utf8ToWide(printer);
  // The document's settings become the printer's current ones first: the interface
  // library merges a job's record into them, and keeps theirs where the model does not
  // offer a choice the record makes (outline soft fonts on this model).
  HANDLE handle = nullptr;
  if (OpenPrinterA(const_cast<LPSTR>(printer.c_str()), &handle, nullptr)) {
    SetPrinterDataA(handle, const_cast<LPSTR>("CurrentDevmode"), REG_BINARY, const_cast<BYTE*>(record.data()),
                    DWORD(record.size()));
    ClosePrinter(handle);
  }
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
  if (!dc) {
    fprintf(stderr, "%s: the device context could not be created (last error %u)\n", title,
            unsigned(standin::LastError()));
    return false;
  }
  std::string escapes = EscapeAnswers(dc, title);
  std::u16string document = standin::Utf8ToWide(std::string("zbprint ") + title + " test document");
  DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  bool ok = StartDocW(dc, &info) > 0;
  DWORD jobId = standin::gdi::JobOf(dc);
  bool banding = GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING;
  // The bands the engine drew each page in.
  std::vector<bool (*)(HDC)> pages = {standin::DrawTestPage, standin::DrawVectorPage, standin::DrawImagePage};
  if (textPage) pages.push_back(standin::DrawTextPage);
  std::vector<int> bands;
  bool textLost = false;
  for (bool (*draw)(HDC) : pages) {
    bool drawn = ok && StartPage(dc) > 0 && draw(dc);
    // Text as graphics has no outlines of a raster face: the driver answers that call
    // FALSE, and the page goes on.
    if (ok && !drawn && textLossExpected && draw == standin::DrawTextPage) drawn = textLost = true;
    ok = drawn && EndPage(dc) > 0;
    if (ok && banding) bands.push_back(standin::gdi::DeviceOf(dc)->BandsOfLastPage());
  }
  ok = EndDoc(dc) > 0 && ok;
  DeleteDC(dc);
  auto job = standin::spooler::FindJob(jobId);
  if (!ok || !job) {
    fprintf(stderr, "%s: the document could not be printed (last error %u)\n", title, unsigned(standin::LastError()));
    return false;
  }
  std::string inBands;
  if (banding) {
    inBands = " in ";
    for (size_t i = 0; i < bands.size(); ++i) inBands += (i ? " and " : "") + std::to_string(bands[i]);
    inBands += " bands";
  }
  printf("%s job %u: %zu bytes, %zu pages%s, written to %s (%s)\n", title, unsigned(job->id),
         standin::spooler::JobData(job->id).size(), pages.size(), inBands.c_str(), job->spoolFile.c_str(),
         standin::MapPath(std::string_view(job->spoolFile)).c_str());
  fputs(SoftFontSummary(standin::spooler::JobData(job->id)).c_str(), stdout);
  if (textLost) puts("  the text page's raster-face line could not be drawn as outlines (its call answered FALSE)");
  const auto* dm = reinterpret_cast<const DriverDevmode*>(record.data());
  fputs(TextRunSummary(standin::spooler::JobData(job->id), standin::TextRunsDrawn() - runsBefore, dm->priv.pdLanguage,
                       dm->pub.dmYResolution > 0 ? dm->pub.dmYResolution : 300)
            .c_str(),
        stdout);
  fputs(escapes.c_str(), stdout);
  if (printedJob) *printedJob = job->id;
  return true;
}

// Prints the test page as the driver's journal for PCL5, which the printer's print
// processor plays back through the driver, and names both jobs: the journal with its
// pages, drawing records and bytes (from its page table), and the played printer job.
bool PrintJournaledDocument(const std::string& printer, standin::SettingsRecordOptions options) {
  options.language = 1;
  std::vector<BYTE> record = standin::MakeSettingsRecord(options);
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  dm->priv.pdRenderSelect = 1;
  StampDevmodeCrc(dm);
  // The printer's current settings, which the print processor plays the journal with.
  if (auto stored = standin::spooler::FindPrinter(printer)) {
    stored->devmode = record;
    standin::spooler::UpdatePrinter(*stored);
  }
  std::u16string name = standin::Utf8ToWide(printer);
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
  if (!dc) return false;
  DOCINFOW info{sizeof(DOCINFOW), u"zbprint journaled document", nullptr, nullptr, 0};
  bool ok = StartDocW(dc, &info) > 0;
  DWORD jobId = standin::gdi::JobOf(dc);
  ok = ok && StartPage(dc) > 0 && standin::DrawTestPage(dc) && EndPage(dc) > 0;
  ok = EndDoc(dc) > 0 && ok;
  DeleteDC(dc);
  std::vector<BYTE> data = standin::spooler::JobData(jobId);
  auto u32 = [&](size_t at) {
    return at + 4 <= data.size() ? DWORD(data[at]) | DWORD(data[at + 1]) << 8 | DWORD(data[at + 2]) << 16 |
                                       DWORD(data[at + 3]) << 24
                                 : 0u;
  };
  // The page table closes the journal, its size repeated in its last 4 bytes.
  DWORD tableSize = u32(data.size() - 4);
  if (!ok || data.size() < 20 || tableSize > data.size() || memcmp(data.data(), "ZEMF", 4) != 0) {
    fprintf(stderr, "journaled document: the journal could not be printed (last error %u)\n",
            unsigned(standin::LastError()));
    return false;
  }
  size_t table = data.size() - tableSize;
  DWORD pages = u32(table + 8) & 0xFFFF, records = 0;
  for (DWORD i = 0; i < pages; ++i) records += u32(table + 12 + 36 * i + 28);
  printf("journaled document: journal job %u, %u page%s, %u drawing records, %zu bytes\n", unsigned(jobId),
         unsigned(pages), pages == 1 ? "" : "s", unsigned(records), data.size());
  std::vector<standin::spooler::Job> jobs = standin::spooler::ListJobs(printer);
  if (jobs.empty() || jobs.back().id == jobId) {
    printf("journaled document: no job was played (print processor error %u)\n",
           unsigned(standin::spooler::JobError(jobId)));
    return false;
  }
  const standin::spooler::Job& played = jobs.back();
  printf("journaled document: played by the print processor as %s job %u \"%s\", %zu bytes, written to %s\n",
         played.datatype.c_str(), unsigned(played.id), played.document.c_str(),
         standin::spooler::JobData(played.id).size(), played.spoolFile.c_str());
  return true;
}

// The page geometry of a record, which the driver sets its pages up from: until the
// interface library's document events prepare the record of a device context, the main
// job asks the library's exported GetPaperFormat for it, at the record's resolution, as
// those events will (the record's paper and orientation, and the other orientation).
bool FillPageFormats(const std::string& printerName, DriverDevmode* dm) {
  using GetPaperFormatFn = WORD(WINAPI*)(LPCSTR, HANDLE, PaperFormat*, const DriverDevmode*, SHORT, SHORT, SHORT,
                                         WORD, WORD);
  standin::spooler::DriverInterface library(printerName);
  auto get = reinterpret_cast<GetPaperFormatFn>(reinterpret_cast<void*>(library.Find("GetPaperFormat")));
  HANDLE printer = nullptr;
  if (!get || !OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, nullptr)) return false;
  PrivateDevmode& pd = dm->priv;
  SHORT orientation = dm->pub.dmOrientation, other = orientation == DMORIENT_LANDSCAPE ? 1 : 2;
  WORD dpi = WORD(dm->pub.dmPrintQuality);
  bool ok = get(pd.pdPrinterName, printer, &pd.pdPageFormat, dm, dm->pub.dmPaperSize, orientation,
                pd.pdAlternateFormat, dpi, 0) &&
            get(pd.pdPrinterName, printer, &pd.pdPageFormatRotated, dm, dm->pub.dmPaperSize, other,
                pd.pdAlternateFormat, dpi, 0);
  pd.pdPageFormat3 = pd.pdPageFormat;
  pd.pdOutputPageFormat = pd.pdPageFormat;
  ClosePrinter(printer);
  StampDevmodeCrc(dm);
  if (!ok) fprintf(stderr, "the page formats of the merged settings could not be had\n");
  return ok;
}

// As an application does: asks the spooler for the size of the printer's settings
// record, has the printer's document properties merge the application's choices (3
// copies, landscape, A4) into the printer's record without a sheet, and prints the test
// page with the merged record; false when a step fails.
bool PrintApplicationSettings(const std::string& printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, nullptr)) return false;
  std::u16string device = standin::Utf8ToWide(printerName);
  LONG size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
  printf("DocumentPropertiesW(mode 0): the printer's settings record takes %ld bytes\n", long(size));
  bool ok = size >= LONG(sizeof(DriverDevmode));
  std::vector<BYTE> application(size_t(ok ? size : 0)), merged(application.size());
  auto* app = reinterpret_cast<DEVMODEW*>(application.data());
  ok = ok && DocumentPropertiesW(nullptr, printer, device.data(), app, nullptr, DM_COPY) == IDOK;
  LONG answer = -1;
  if (ok) {
    app->dmCopies = 3;
    app->dmOrientation = DMORIENT_LANDSCAPE;
    app->dmPaperSize = DMPAPER_A4;
    app->dmFields |= DM_COPIES | DM_ORIENTATION | DM_PAPERSIZE;
    answer = DocumentPropertiesW(nullptr, printer, device.data(), reinterpret_cast<DEVMODEW*>(merged.data()), app,
                                 DM_COPY | DM_MODIFY);
  }
  ClosePrinter(printer);
  if (answer != IDOK) {
    fprintf(stderr, "DocumentPropertiesW could not merge the application's settings (answer %ld, last error %u)\n",
            long(answer), unsigned(standin::LastError()));
    return false;
  }
  auto* dm = reinterpret_cast<DriverDevmode*>(merged.data());
  printf("DocumentPropertiesW(DM_COPY | DM_MODIFY) of an application's record (3 copies, landscape, A4): IDOK, "
         "%d copies, orientation %d, paper %d, %s\n",
         int(dm->pub.dmCopies), int(dm->pub.dmOrientation), int(dm->pub.dmPaperSize),
         IsFullDriverDevmode(dm) ? "a full driver record" : "NOT a full driver record");
  return FillPageFormats(printerName, dm) && PrintTestDocument(printerName, merged, "merged settings");
}

// The pages a sheet offers, as the common property-sheet library is handed them.
struct ListedPage {
  WORD templateId;
  bool help;
};
std::vector<ListedPage> g_listedPages;

LONG_PTR CALLBACK ListPage(HANDLE, UINT function, LPARAM lParam1, LPARAM) {
  if (function != CPSFUNC_ADD_PROPSHEETPAGEW || !lParam1) return 0;
  const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
  g_listedPages.push_back({WORD(ULONG_PTR(page->pszTemplate)), (page->dwFlags & PSP_HASHELP) != 0});
  return LONG_PTR(g_listedPages.size());
}

// Has the printer's interface library build one sheet with a host that only takes its
// pages (INIT, then DESTROY), and prints each page's template, caption and Help.
std::vector<ListedPage> ListSheetPages(HANDLE printer, std::u16string& device, bool documentSheet) {
  g_listedPages.clear();
  HMODULE library = LoadLibraryA((std::string(standin::kDriverFolder) + "\\ZBQRN4DA.DLL").c_str());
  HMODULE language = LoadLibraryA((std::string(standin::kDriverFolder) + "\\ZBQRN4DL.DLL").c_str());
  auto sheets = library ? reinterpret_cast<PFNPROPSHEETUI>(reinterpret_cast<void*>(GetProcAddress(
                              library, documentSheet ? "DrvDocumentPropertySheets" : "DrvDevicePropertySheets")))
                        : nullptr;
  DOCUMENTPROPERTYHEADER document{};
  document.cbSize = sizeof document;
  document.hPrinter = printer;
  document.pszPrinterName = device.data();
  document.fMode = DM_PROMPT;
  DEVICEPROPERTYHEADER device_{};
  device_.cbSize = sizeof device_;
  device_.hPrinter = printer;
  device_.pszPrinterName = device.data();
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.Reason = PROPSHEETUI_REASON_INIT;
  info.hComPropSheet = reinterpret_cast<HANDLE>(1);
  info.pfnComPropSheet = ListPage;
  info.lParamInit = documentSheet ? LPARAM(&document) : LPARAM(&device_);
  if (sheets && sheets(&info, 0) > 0) {
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    sheets(&info, 0);
  }
  printf("  %s sheet pages:\n", documentSheet ? "document" : "printer");
  for (const ListedPage& page : g_listedPages) {
    size_t size = 0;
    standin::TemplateSummary summary;
    const BYTE* data = standin::FindDialogTemplate(language, MAKEINTRESOURCEW(page.templateId), &size);
    std::string caption = data && standin::SummarizeDialogTemplate(data, size, &summary)
                              ? standin::WideToUtf8(summary.caption)
                              : "(no template)";
    printf("    template %u \"%s\"%s\n", unsigned(page.templateId), caption.c_str(), page.help ? ", Help" : "");
  }
  if (language) FreeLibrary(language);
  if (library) FreeLibrary(library);
  return g_listedPages;
}

// The sheet being visited: where its pages are saved, page by page, while its timer runs.
std::string g_pageFolder;
std::string g_pagePrefix;
int g_pageShown = 0, g_pagesToShow = 0;
int g_pagesSaved = 0;

BOOL CALLBACK MarkPageChanged(HWND child, LPARAM frame) {
  SendMessageW(HWND(frame), PSM_CHANGED, WPARAM(child), 0);
  return TRUE;
}

// A timer of the thread the sheet runs on, once after each page is selected: the sheet's
// frame is the active window then. After the last page every page is marked changed, as
// a change on it would, so that Apply can be pressed.
void CALLBACK SaveSheetPage(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND frame = GetActiveWindow();
  ++g_pageShown;
  std::string path = g_pageFolder + "/" + g_pagePrefix + "-page-" + std::to_string(g_pageShown) + ".png";
  if (standin::SaveWindowPng(frame, path)) ++g_pagesSaved;
  if (g_pageShown < g_pagesToShow) return;
  KillTimer(nullptr, timer);
  EnumChildWindows(frame, MarkPageChanged, LPARAM(frame));
}

// Opens the printer's document sheet and then its printer sheet through the spooler, as a
// user does: lists the pages each sheet offers, then, under an input script, shows each
// page in turn (saving the frame as a PNG file in `folder` for each), presses Apply and
// then OK, and prints what each call answered, how often each printer-data value was
// written and what the printer then stores. False when a sheet could not be opened or
// saved.
bool OpenSheets(const std::string& printerName, const std::string& folder) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  std::error_code error;
  fs::create_directories(folder, error);
  std::u16string device = standin::Utf8ToWide(printerName);
  bool ok = true;
  std::map<std::string, int> writes;
  for (bool documentSheet : {true, false}) {
    std::vector<ListedPage> pages = ListSheetPages(printer, device, documentSheet);
    g_pageFolder = folder;
    g_pagePrefix = documentSheet ? "document" : "printer";
    g_pageShown = g_pagesSaved = 0;
    g_pagesToShow = int(pages.size());
    std::string script = "wait 100\n";
    for (size_t i = 2; i <= pages.size(); ++i) script += "page " + std::to_string(i) + "\nwait 100\n";
    script += "press apply\npress ok\n";
    standin::LoadInputScript(script);
    SetTimer(nullptr, 0, 100, SaveSheetPage);
    writes.clear();
    standin::spooler::SetDataWriteHook([&writes](const std::string& name) -> DWORD {
      ++writes[name];
      return 0;
    });
    LONG answer = documentSheet ? DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr,
                                                      DM_PROMPT | DM_UPDATE)
                                : LONG(PrinterProperties(nullptr, printer));
    standin::spooler::SetDataWriteHook(nullptr);
    bool clean = standin::InputScriptErrors().empty();
    standin::ClearInputScript();
    const char* meaning = documentSheet ? (answer == IDOK ? "IDOK" : answer == IDCANCEL ? "IDCANCEL" : "failed")
                                        : (answer ? "TRUE" : "FALSE");
    printf("%s of \"%s\", each page shown, then Apply and OK: %ld (%s); %d pages saved as %s/%s-page-<n>.png\n",
           documentSheet ? "DocumentPropertiesW(DM_PROMPT | DM_UPDATE)" : "PrinterProperties", printerName.c_str(),
           long(answer), meaning, g_pagesSaved, folder.c_str(), g_pagePrefix.c_str());
    printf("    printer data written:");
    for (const auto& [name, count] : writes) printf(" %s %d", name.c_str(), count);
    printf("\n");
    ok = ok && answer > 0 && g_pagesSaved == int(pages.size()) && !pages.empty() && clean;
  }
  ClosePrinter(printer);
  // What the sheets stored: the settings record, the software switch, the configuration
  // and whether the printer sheet was confirmed.
  auto stored = [&](const char* name) { return standin::spooler::GetData(printerName, name); };
  auto devmode = stored(printer_data::kCurrentDevmode);
  auto swEnable = stored(printer_data::kSwEnable);
  auto config = stored(printer_data::kPrinterConfig);
  auto confirmed = stored(printer_data::kDcdPrtPropOk);
  if (devmode && devmode->data.size() == sizeof(DriverDevmode)) {
    const auto* dm = reinterpret_cast<const DriverDevmode*>(devmode->data.data());
    printf("    CurrentDevmode: %d copies, orientation %d, paper %d, %d dpi\n", int(dm->pub.dmCopies),
           int(dm->pub.dmOrientation), int(dm->pub.dmPaperSize), int(dm->pub.dmPrintQuality));
  }
  if (swEnable && !swEnable->data.empty()) printf("    SWEnable: %u\n", unsigned(swEnable->data[0]));
  if (config && config->data.size() == sizeof(PrinterConfigRecord)) {
    const auto* record = reinterpret_cast<const PrinterConfigRecord*>(config->data.data());
    printf("    PrinterConfig: version %u, installed options 0x%08X, paper source %u, output bin %u\n",
           unsigned(PrinterConfigVersion(*record)), unsigned(record->words[1]), unsigned(record->words[6] & 0xFFFF),
           unsigned(record->words[6] >> 16));
  }
  if (confirmed && confirmed->data.size() == sizeof(DWORD))
    printf("    DCDPrtPropOK: %u\n", unsigned(*reinterpret_cast<const DWORD*>(confirmed->data.data())));
  return ok;
}

// The user's choices on the first two pages of the document sheet: what the sheet is
// shown with, where its pictures go while it is open (a timer of the sheet's thread,
// once after each page's choices).
std::string g_choicesFolder;
int g_choicesSaved = 0;

BOOL CALLBACK SaveOwnedSummary(HWND window, LPARAM frame) {
  if (GetWindow(window, GW_OWNER) != HWND(frame) || !IsWindowVisible(window)) return TRUE;
  std::string path = g_choicesFolder + (g_choicesSaved == 1 ? "/summary-setup.png" : "/summary-paper.png");
  standin::SaveWindowPng(window, path);
  return FALSE;
}

void CALLBACK SaveChosenPage(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND frame = GetActiveWindow();
  ++g_choicesSaved;
  standin::SaveWindowPng(frame, g_choicesFolder + (g_choicesSaved == 1 ? "/setup-page.png" : "/paper-page.png"));
  EnumWindows(SaveOwnedSummary, LPARAM(frame));
  if (g_choicesSaved >= 2) KillTimer(nullptr, timer);
}

// The PCL XL page attributes worth naming in the report.
const char* XlAttributeName(WORD id) {
  switch (id) {
    case 0x24: return "MediaDestination";
    case 0x25: return "MediaSize";
    case 0x26: return "MediaSource";
    case 0x27: return "MediaType";
    case 0x28: return "Orientation";
    case 0x31: return "PageCopies";
    case 0x34: return "SimplexPageMode";
    case 0x35: return "DuplexPageMode";
    case 0x36: return "DuplexPageSide";
    default: return nullptr;
  }
}

// Reports the set-up of a printed job as a printer reads it: the PJL job settings and the
// first page's PCL XL attributes.
void ReportJobSetup(DWORD jobId) {
  zbtest::DecodedJob job = zbtest::DecodeJob(standin::spooler::JobData(jobId));
  printf("    the job's set-up, decoded:\n");
  for (const std::string& line : job.PjlLines())
    if (line.rfind("@PJL SET ", 0) == 0) printf("      %s\n", line.c_str());
  int pages = 0;
  for (const zbtest::XlOperation& op : job.XlOperations()) {
    if (op.op == 0x44 && pages == 1) {  // the first page's EndPage
      for (const zbtest::XlAttribute& a : op.attributes)
        if (a.id == 0x31 && !a.value.numbers.empty()) printf("      first page's copies: %ld\n", long(a.value.numbers[0]));
    }
    if (op.op != 0x43) continue;  // BeginPage
    if (++pages > 1) continue;
    std::string line = "      first page:";
    for (const zbtest::XlAttribute& a : op.attributes)
      if (const char* name = XlAttributeName(a.id)) {
        std::string value = a.value.Text();
        if (!a.value.numbers.empty()) {
          value.clear();
          for (double n : a.value.numbers) value += (value.empty() ? "" : ",") + std::to_string(long(n));
        }
        line += std::string(" ") + name + " " + value;
      }
    printf("%s\n", line.c_str());
  }
  printf("      %d sheet sides (PCL XL pages) for the document's 3 pages\n", pages);
  if (!job.errors.empty()) printf("      decoder: %s\n", job.errors.front().c_str());
}

// Opens the printer's document sheet as a user does and, under an input script, sets 3
// collated copies, landscape, long-edge two-sided printing and 4 pages per sheet down
// first with borders on the Setup page, then A4, tray 2 and the lower bin on the Paper
// page, and presses OK; saves both pages and the summary window beside them into
// `folder`, prints the fields of the settings record the sheet returned and hands it
// back. False when a step fails.
bool ChooseDocumentSettings(const std::string& printerName, const std::string& folder, std::vector<BYTE>* record) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  std::u16string device = standin::Utf8ToWide(printerName);
  std::error_code error;
  fs::create_directories(folder, error);
  DriverDevmode before{}, chosen{};
  bool ok = DocumentPropertiesW(nullptr, printer, device.data(), &before.pub, nullptr, DM_OUT_BUFFER) == IDOK;
  // The check boxes turn a setting over: collation and borders are clicked only when off.
  std::string script = "focus 6274\nkey Backspace\ntype \"3\"\n";
  if (!before.pub.dmCollate) script += "click 6282\n";
  script += "click 6277\nclick 6365\nselect 6279 \"4\"\nclick 6281\n";
  if (!before.priv.pdNupOption603) script += "click 6416\n";
  script += "wait 100\npage 2\nselect 6287 \"A4\"\nselect 6289 \"Tray 2\"\nselect 6370 \"Lower bin\"\nwait 100\npress ok\n";
  std::string scriptError;
  ok = ok && standin::LoadInputScript(script, &scriptError);
  g_choicesFolder = folder;
  g_choicesSaved = 0;
  SetTimer(nullptr, 0, 100, SaveChosenPage);
  LONG answer = ok ? DocumentPropertiesW(nullptr, printer, device.data(), &chosen.pub, nullptr,
                                         DM_PROMPT | DM_UPDATE | DM_OUT_BUFFER)
                   : -1;
  std::vector<standin::ScriptEvent> errors = standin::InputScriptErrors();
  standin::ClearInputScript();
  ClosePrinter(printer);
  printf("DocumentPropertiesW(DM_PROMPT | DM_UPDATE | DM_OUT_BUFFER) of \"%s\": 3 collated copies, landscape, long-edge "
         "two-sided, 4 pages per sheet (order 1) with borders; A4, Tray 2, Lower bin; OK: %ld (%s)\n",
         printerName.c_str(), long(answer), answer == IDOK ? "IDOK" : answer == IDCANCEL ? "IDCANCEL" : "failed");
  for (const standin::ScriptEvent& e : errors) printf("    input script, line %d: %s\n", e.line, e.text.c_str());
  if (answer != IDOK || !errors.empty()) return false;
  const DEVMODEW& pub = chosen.pub;
  printf("    returned: dmCopies %d, dmCollate %d, dmOrientation %d, dmDuplex %d, dmPaperSize %d, "
         "dmDefaultSource %d, output bin %u, pages per sheet code %u, order %u, borders %u\n",
         int(pub.dmCopies), int(pub.dmCollate), int(pub.dmOrientation), int(pub.dmDuplex), int(pub.dmPaperSize),
         int(pub.dmDefaultSource), unsigned(chosen.priv.pdOutputBin), unsigned(chosen.priv.pdNupCode),
         unsigned(chosen.priv.pdNupOrder), unsigned(chosen.priv.pdNupOption603));
  printf("    pictures: %s/setup-page.png, paper-page.png, summary-setup.png, summary-paper.png (%d taken)\n",
         folder.c_str(), g_choicesSaved);
  *record = std::vector<BYTE>(reinterpret_cast<const BYTE*>(&chosen),
                             reinterpret_cast<const BYTE*>(&chosen) + sizeof chosen);
  return g_choicesSaved == 2;
}

// The user's choices on the Graphics and Font pages of the document sheet: where the two
// pages' pictures go while the sheet is open (a timer of the sheet's thread, once after
// each page's choices).
std::string g_printQualityFolder;
int g_printQualitySaved = 0;

void CALLBACK SavePrintQualityPage(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND frame = GetActiveWindow();
  ++g_printQualitySaved;
  standin::SaveWindowPng(frame, g_printQualityFolder +
                                    (g_printQualitySaved == 1 ? "/graphics-page.png" : "/font-page.png"));
  if (g_printQualitySaved >= 2) KillTimer(nullptr, timer);
}

// Opens the printer's document sheet as a user does and, under an input script, chooses
// 1200 dpi and the pair "Enhancement off" (enhancement 1 with toner saving 1) on the
// Graphics page and TrueType fonts printed as bitmaps on the Font page, and presses OK;
// saves both pages into `folder` and prints the fields of the settings record the sheet
// returned. The printer's stored settings stay as they were. False when a step fails.
bool ChoosePrintQuality(const std::string& printerName, const std::string& folder) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  std::u16string device = standin::Utf8ToWide(printerName);
  std::error_code error;
  fs::create_directories(folder, error);
  DriverDevmode before{}, chosen{};
  bool ok = DocumentPropertiesW(nullptr, printer, device.data(), &before.pub, nullptr, DM_OUT_BUFFER) == IDOK;
  std::string scriptError;
  ok = ok && standin::LoadInputScript("page 3\nselect 6271 \"1200 dpi\"\nselect 6415 \"Enhancement off\"\nwait 100\n"
                                      "page 4\nclick 6342\nwait 100\npress ok\n",
                                      &scriptError);
  g_printQualityFolder = folder;
  g_printQualitySaved = 0;
  SetTimer(nullptr, 0, 100, SavePrintQualityPage);
  LONG answer =
      ok ? DocumentPropertiesW(nullptr, printer, device.data(), &chosen.pub, nullptr, DM_PROMPT | DM_OUT_BUFFER) : -1;
  std::vector<standin::ScriptEvent> errors = standin::InputScriptErrors();
  standin::ClearInputScript();
  ClosePrinter(printer);
  printf("DocumentPropertiesW(DM_PROMPT | DM_OUT_BUFFER) of \"%s\": 1200 dpi and \"Enhancement off\" on the "
         "Graphics page, TrueType as bitmaps on the Font page; OK: %ld (%s)\n",
         printerName.c_str(), long(answer), answer == IDOK ? "IDOK" : answer == IDCANCEL ? "IDCANCEL" : "failed");
  for (const standin::ScriptEvent& e : errors) printf("    input script, line %d: %s\n", e.line, e.text.c_str());
  if (answer != IDOK || !errors.empty()) return false;
  auto fields = [](const DriverDevmode& d) {
    char line[160];
    snprintf(line, sizeof line, "dmPrintQuality %d, dmYResolution %d, dmDitherType %u, dmTTOption %d, enhancement %u, "
             "toner saving %u",
             int(d.pub.dmPrintQuality), int(d.pub.dmYResolution), unsigned(d.pub.dmDitherType), int(d.pub.dmTTOption),
             unsigned(d.priv.pdRet), unsigned(d.priv.pdEconoMode));
    return std::string(line);
  };
  printf("    before:   %s\n    returned: %s\n", fields(before).c_str(), fields(chosen).c_str());
  printf("    pictures: %s/graphics-page.png, font-page.png (%d taken)\n", folder.c_str(), g_printQualitySaved);
  return g_printQualitySaved == 2 && chosen.pub.dmPrintQuality == 1200 && chosen.pub.dmTTOption == DMTT_BITMAP;
}

// The job-time dialogs of the dialog library, as a user meets them: the account prompt on
// an open document sheet's state, answered with a typed number, and the user's list of
// recent numbers it keeps; the manual-duplex instructions through the machine's DLL
// runner with the interface library's line, three frames and then Close, and once more in
// this process, where each frame is saved.
std::string g_jobDialogFolder;
int g_jobDialogShots = 0;

void CALLBACK SaveJobDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = GetActiveWindow();
  if (!dialog || g_jobDialogShots >= 8) return;
  char name[64];
  snprintf(name, sizeof name, "/job-dialog-%d.png", ++g_jobDialogShots);
  standin::SaveWindowPng(dialog, g_jobDialogFolder + name);
}

std::string AccountList() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zembrik\\Printers", 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  DWORD count = 0, size = sizeof count, type = 0;
  RegQueryValueExA(key, "Number of Account IDs", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size);
  std::string list;
  for (DWORD n = 1; n <= count && n <= 16; ++n) {
    char text[256] = {};
    size = sizeof text - 1;
    std::string value = "Account ID" + std::to_string(n);
    if (RegQueryValueExA(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
      break;
    list += std::string(list.empty() ? "" : ", ") + text;
  }
  RegCloseKey(key);
  return list;
}

bool ShowJobDialogs(const std::string& printerName, const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  g_jobDialogFolder = folder;
  g_jobDialogShots = 0;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  DWORD limit = 3;
  SetPrinterDataA(printer, const_cast<LPSTR>("Initial Number of Account IDs"), REG_DWORD,
                  reinterpret_cast<BYTE*>(&limit), sizeof limit);
  bool ok = WithDocumentSheet(printer, printerName, [&](SheetState* sheet, PFN_CallBackAccess) {
    using AccountPrompt = int(WINAPI*)(HWND, DWORD, DWORD, SheetState*);
    auto prompt = sheet ? reinterpret_cast<AccountPrompt>(
                              reinterpret_cast<void*>(GetProcAddress(sheet->dialogLibrary, "fnGetAcctTrack")))
                        : nullptr;
    bool answered = prompt != nullptr;
    for (const char* number : {"1001", "2002", "3003", "2002", "4004"}) {
      if (!answered) break;
      std::string script = "wait 60\nfocus 6696\nkey End\n";
      for (int i = 0; i < 16; ++i) script += "key Backspace\n";
      script += std::string("type \"") + number + "\"\nclick 6694\n";
      standin::LoadInputScript(script);
      UINT_PTR shot = strcmp(number, "4004") == 0 ? SetTimer(nullptr, 0, 50, SaveJobDialog) : 0;
      int answer = prompt(nullptr, 0, 0, sheet);
      if (shot) KillTimer(nullptr, shot);
      standin::ClearInputScript();
      printf("fnGetAcctTrack on \"%s\", \"%s\" typed and OK: %d, the sheet's account number \"%s\", the user's list "
             "(oldest first, at most %u): %s\n",
             printerName.c_str(), number, answer, sheet->accountNumber, unsigned(limit), AccountList().c_str());
      answered = answer == 1 && strcmp(sheet->accountNumber, number) == 0;
    }
    return answered;
  });
  ClosePrinter(printer);

  // The interface library's line for the instructions, run by the DLL runner.
  std::string script = "C:\\WINDOWS\\TEMP\\zbprint-duplex.txt";
  std::ofstream(standin::MapPath(std::string_view(script))) << "wait 2000\nclick 6724\n";
  std::string line = std::string(standin::kDllRunner) + " " + standin::kDriverFolder +
                     "\\ZBQRN4DU.DLL,showManualDuplexDlg 2 ZBQRN4B1.DLL";
  setenv(standin::kInputScriptVariable, script.c_str(), 1);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  unsetenv(standin::kInputScriptVariable);
  DWORD code = 1;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  printf("%s: three frames of the instructions, then Close: exit code %u\n", line.c_str(), unsigned(code));
  ok = ok && started && code == 0;

  // In process, each frame saved.
  HMODULE dialogs = LoadLibraryA((std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL").c_str());
  using Instructions = void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int);
  auto show = dialogs ? reinterpret_cast<Instructions>(
                            reinterpret_cast<void*>(GetProcAddress(dialogs, "showManualDuplexDlgW")))
                      : nullptr;
  int before = g_jobDialogShots;
  if (show) {
    standin::LoadInputScript("wait 3300\nclick 6724\n");
    UINT_PTR shot = SetTimer(nullptr, 0, 800, SaveJobDialog);
    show(nullptr, nullptr, u"2 ZBQRN4B1.DLL", SW_SHOW);
    KillTimer(nullptr, shot);
    standin::ClearInputScript();
  }
  if (dialogs) FreeLibrary(dialogs);
  printf("    showManualDuplexDlgW(\"2 ZBQRN4B1.DLL\") in process: %d frames saved; pictures %s/job-dialog-*.png "
         "(the account prompt first)\n",
         g_jobDialogShots - before, folder.c_str());
  return ok && show && g_jobDialogShots - before >= 4;
}

// A watermark stored through the sheets' callback and a two-page PCL XL document whose
// settings record names it, printed on a printer device context: the interface library's
// document events draw it on each page. Prints what each page of the job shows of it,
// decoded: the text, its angle and its colour.
bool PrintWatermarkedDocument(const std::string& printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, nullptr)) return false;
  WORD id = 0;
  bool ok = WithDocumentSheet(printer, printerName, [&](SheetState* sheet, PFN_CallBackAccess access) {
    WatermarkDefinition mark{};
    strcpy(mark.name, "Proof");
    strcpy(mark.text, "PROOF");
    mark.font.lfHeight = 72 * 20;  // twentieths of a point
    mark.font.lfEscapement = mark.font.lfOrientation = 450;  // along the page's diagonal
    mark.font.lfWeight = FW_BOLD;
    strcpy(mark.font.lfFaceName, "Arial");
    mark.colour = RGB(200, 0, 0);
    mark.intensity = 50;
    WORD stored = 0;
    access(sheet, kCbaSetWatermark, &mark, &stored);
    access(sheet, kCbaFindWatermarkId, const_cast<char*>("Proof"), &id);
    return id != 0;
  });
  std::u16string device = standin::Utf8ToWide(printerName);
  std::vector<BYTE> record(sizeof(DriverDevmode));
  ok = ok && DocumentPropertiesW(nullptr, printer, device.data(), reinterpret_cast<DEVMODEW*>(record.data()), nullptr,
                                 DM_OUT_BUFFER) == IDOK;
  ClosePrinter(printer);
  if (!ok) return false;
  printf("watermark \"Proof\" stored with id %u: \"PROOF\", Arial 72 points bold along the diagonal, colour "
         "200,0,0 at intensity 50\n",
         unsigned(id));
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  dm->priv.pdLanguage = kLanguagePclXl;
  // One side of one page a sheet: the driver renders the job rather than journals it.
  dm->priv.pdNupCode = 0;
  dm->pub.dmDuplex = DMDUP_SIMPLEX;
  dm->priv.pdOutputPaperSize = 0;
  dm->priv.pdBytes671[0] = 0;  // the first watermark on page 1, the second after it
  dm->priv.pdBytes671[1] = 1;  // drawn at the start of each page
  dm->priv.pdBytes671[2] = dm->priv.pdBytes671[3] = BYTE(id);
  StampDevmodeCrc(dm);
  HDC dc = CreateDCW(u"WINSPOOL", device.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
  if (!dc) return false;
  DOCINFOW info{sizeof(DOCINFOW), u"zbprint watermarked document", nullptr, nullptr, 0};
  ok = StartDocW(dc, &info) > 0;
  DWORD jobId = standin::gdi::JobOf(dc);
  for (int page = 0; ok && page < 2; ++page) ok = StartPage(dc) > 0 && standin::DrawTestPage(dc) && EndPage(dc) > 0;
  ok = EndDoc(dc) > 0 && ok;
  DeleteDC(dc);
  if (!ok) return false;
  zbtest::DecodedJob job = zbtest::DecodeJob(standin::spooler::JobData(jobId));
  printf("watermarked PCL XL job %u: %zu bytes\n", unsigned(jobId), standin::spooler::JobData(jobId).size());
  // The watermark is the page's first text: it is drawn at the start of the page.
  int page = 0;
  bool shown = false;
  long angle = 0;
  std::string colour;
  for (const zbtest::XlOperation& op : job.XlOperations()) {
    if (op.op == 0x43) ++page, shown = false, angle = 0;                               // BeginPage
    if (op.op == 0x64) angle = op.Find(0xA1) ? op.Find(0xA1)->value.Int() : 0;         // SetCharAngle
    if (op.op == 0x63 && op.Find(0x0B)) colour = op.Find(0x0B)->value.Text();          // SetBrushSource, RGB
    if (op.op != 0xA8 || shown || !op.Find(0xAB)) continue;                            // Text
    shown = true;
    std::string rgb;
    for (unsigned char c : colour) rgb += (rgb.empty() ? "" : ",") + std::to_string(c);
    printf("  page %d: watermark \"%s\" at %ld degrees in colour %s\n", page, op.Find(0xAB)->value.Text().c_str(),
           angle, rgb.c_str());
  }
  if (page != 2) fprintf(stderr, "watermarked document: %d PCL XL pages decoded, not 2\n", page);
  return page == 2;
}

// Prints the test document with the settings record the sheet returned. With several
// pages on a sheet the driver records the job as its journal, which the printer's print
// processor (the family's, as the install makes it) plays back through the driver into
// the printer job that is decoded.
bool PrintChosenSettings(const std::string& printerName, std::vector<BYTE> record) {
  auto* chosen = reinterpret_cast<DriverDevmode*>(record.data());
  auto printer = standin::spooler::FindPrinter(printerName);
  auto family = standin::spooler::FindPrinter("Zembrik Laser");
  if (record.size() != sizeof(DriverDevmode) || !printer || !family || !FillPageFormats(printerName, chosen))
    return false;
  printer->printProcessor = family->printProcessor;
  printer->devmode = record;
  standin::spooler::UpdatePrinter(*printer);
  DWORD jobId = 0;
  if (!PrintTestDocument(printerName, record, "chosen settings", false, &jobId)) return false;
  std::vector<standin::spooler::Job> jobs = standin::spooler::ListJobs(printerName);
  DWORD printed = jobId;
  if (!jobs.empty() && jobs.back().id != jobId) {
    printed = jobs.back().id;
    printf("    played by the print processor %s as %s job %u, %zu bytes\n", printer->printProcessor.c_str(),
           jobs.back().datatype.c_str(), unsigned(printed), standin::spooler::JobData(printed).size());
  }
  ReportJobSetup(printed);
  return true;
}

// The profiles of a printer as its Configurations page reaches them, through the
// interface library's callback on an open document sheet: a personal profile "Draft" made
// from settings with 3 copies, the factory defaults applied, then "Draft" again; the list
// of profiles and the profile library's stored line.
std::vector<std::string> g_profiles;
DWORD WINAPI ListProfile(DWORD, const ProfileDescription* profile) {
  g_profiles.push_back(std::string(profile->displayName ? profile->displayName : "") + " (kind " +
                       std::to_string(profile->kind) + ")");
  return 0;
}

bool ShowProfiles(const std::string& printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  bool ok = WithDocumentSheet(printer, printerName, [&](SheetState* sheet, PFN_CallBackAccess access) {
    auto* copies = sheet ? reinterpret_cast<NumericSetting*>(sheet->settingIndex[3]) : nullptr;
    if (copies) {
      auto request = [&](DWORD kind, ProfileIdentity id, const char* name) {
        return ProfileRequest{kProfileRequestSize, 0, sheet->settings, kind, id, DWORD(name), 0};
      };
      copies->current = 3;
      ProfileRequest draft = request(kProfileAdministrator, {}, "Draft");
      DWORD made = access(sheet, 29, &draft, nullptr);
      ProfileRequest factory = request(kProfileBuiltIn, {kProfileFactory, {}}, nullptr);
      DWORD reset = access(sheet, 26, &factory, nullptr);
      SHORT afterReset = copies->current;
      ProfileRequest apply = request(kProfileAdministrator, draft.identity, nullptr);
      DWORD applied = access(sheet, 28, &apply, nullptr);
      printf("Profiles of \"%s\": \"Draft\" made with 3 copies (%u), factory defaults applied (%u): %d copies, "
             "\"Draft\" applied (%u): %d copies\n",
             printerName.c_str(), unsigned(made), unsigned(reset), int(afterReset), unsigned(applied),
             int(copies->current));
      g_profiles.clear();
      ProfileRequest all = request(kProfileMaskBuiltIn | kProfileMaskAdministrator | kProfileMaskUser, {}, nullptr);
      ProfileEnumOut out{0, 0, &ListProfile, 0};
      access(sheet, 32, &all, &out);
      printf("    listed:");
      for (const std::string& name : g_profiles) printf(" %s;", name.c_str());
      printf("\n");
      std::ifstream stored(standin::MapPath(std::string_view("C:\\WINDOWS\\system32\\spool\\ZBQRN4PU\\" + printerName + ".txt")));
      std::string line;
      std::getline(stored, line);
      printf("    stored by the profile library: %.60s...\n", line.c_str());
      return made == 0 && reset == 0 && applied == 0 && copies->current == 3;
    }
    return false;
  });
  ClosePrinter(printer);
  return ok;
}

void Place(const std::string& built, const std::string& windowsPath) {
  fs::copy_file(BinFolder() + "/" + built, standin::MapPath(std::string_view(windowsPath)),
                fs::copy_options::overwrite_existing);
}

// The Device options page as a user sets up a printer: under an input script it adds the
// offered duplex unit, types a memory size of 64 MB, asks the network printer (played by
// the query library from the port's description) and presses OK; saves the page after
// the query and prints the stored configuration decoded and settings 20, 24 and 82.
std::string g_devicePage;
int g_deviceSaves = 0;

void CALLBACK SaveDevicePage(HWND, UINT, UINT_PTR, DWORD) {
  HWND frame = GetActiveWindow();
  if (!frame || GetWindow(frame, GW_OWNER)) return;  // a message box is owned by the sheet
  if (standin::SaveWindowPng(frame, g_devicePage)) ++g_deviceSaves;
}

// The web pages of the XL 4500's manufacturer: web access set up in the registry with a
// configuration of the web-address library, an HTML association, then the document
// sheet's Web access page pressed (its first topic, then the URL dialog) and saved with
// the About page.
std::string g_webFolder;
int g_webSaves = 0;
void CALLBACK SaveWebPages(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND frame = GetActiveWindow();
  if (!frame || GetWindow(frame, GW_OWNER)) return;  // the URL dialog is owned by the sheet
  const char* names[] = {"web-access-page.png", "about-page.png"};
  if (g_webSaves < 2 && standin::SaveWindowPng(frame, g_webFolder + "/" + names[g_webSaves])) ++g_webSaves;
  if (g_webSaves >= 2) KillTimer(nullptr, timer);
}

std::u16string RegistryText(HKEY root, const char16_t* key, const char16_t* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return u"(no key)";
  char16_t value[300] = {};
  DWORD size = sizeof value - 2;
  LONG read = RegQueryValueExW(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(k);
  return read == ERROR_SUCCESS ? std::u16string(value) : u"(none)";
}

void SetRegistryText(HKEY root, const char16_t* key, const char16_t* name, const std::u16string& value) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(k);
}

std::string MachineText(const std::string& path) {
  std::ifstream in(standin::MapPath(std::string_view(path)), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool OpenWebPages(const std::string& printerName, const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  InstallDriverFile("ZBQRN4TD.DLL");
  InstallDriverFile("ZBQRN4TF.DLL");
  constexpr char16_t kKey[] = u"SOFTWARE\\Zembrik\\Web_Access\\Zembrik";
  const std::string configuration = "C:\\Program Files\\Zembrik\\Web\\addresses.ini";
  fs::create_directories(fs::path(standin::MapPath(std::string_view(configuration))).parent_path(), error);
  {
    std::ofstream ini(standin::MapPath(std::string_view(configuration)));
    ini << "[CONFIGURE]\nWEB_SUPPORT=1\n[URL]\n";
    for (int product = 0; product <= 40; ++product)  // whichever code the model gives
      ini << product << ".1.0=https://printers.example/models?code=" << product << "&topic=home\n";
  }
  const std::string browser = "C:\\Program Files\\Browser\\browser.exe";
  fs::create_directories(fs::path(standin::MapPath(std::string_view(browser))).parent_path(), error);
  std::ofstream(standin::MapPath(std::string_view(browser))) << "browser";
  SetRegistryText(HKEY_LOCAL_MACHINE, kKey, u"IsSupported", u"1");
  SetRegistryText(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile", standin::Utf8ToWide(configuration));
  SetRegistryText(HKEY_CLASSES_ROOT, u".htm", nullptr, u"htmlfile");
  SetRegistryText(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", nullptr,
                  u"\"C:\\Program Files\\Browser\\browser.exe\" \"%1\"");
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  const char16_t maker[] = u"Zembrik";
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"Manufacturer"), REG_SZ, reinterpret_cast<BYTE*>(const_cast<char16_t*>(maker)),
                  sizeof maker);
  printf("web access for \"Zembrik\" printers: IsSupported \"1\", ConfigurationFile \"%s\", \".htm\" opened by %s\n",
         configuration.c_str(), browser.c_str());
  standin::ClearProgramStarts();
  std::string script =
      "page \"Web Access\"\nwait 200\nclick 6536\nclick 6544\ntype 6545 \"C:\\\\Program Files\\\\Zembrik\\\\Web\\\\"
      "other.ini\"\npress ok\npage \"About\"\nwait 200\npress ok\n";
  std::string scriptError;
  bool ok = standin::LoadInputScript(script, &scriptError);
  g_webFolder = folder;
  g_webSaves = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 100, SaveWebPages);
  std::u16string device = standin::Utf8ToWide(printerName);
  LONG answer = ok ? DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, DM_PROMPT | DM_UPDATE) : -1;
  KillTimer(nullptr, timer);
  std::vector<standin::ScriptEvent> errors = standin::InputScriptErrors();
  standin::ClearInputScript();
  ClosePrinter(printer);
  standin::WaitForStartedPrograms(20000);
  printf("DocumentPropertiesW of \"%s\": the Web access page's first topic pressed, the URL dialog given a new "
         "path, OK: %ld; pages saved as %s/web-access-page.png and about-page.png (%d)\n",
         printerName.c_str(), long(answer), folder.c_str(), g_webSaves);
  if (!scriptError.empty()) printf("    input script refused: %s\n", scriptError.c_str());
  for (const standin::ScriptEvent& e : errors) printf("    input script, line %d: %s\n", e.line, e.text.c_str());
  int starts = 0;
  for (const standin::ProgramStart& start : standin::ListProgramStarts()) {
    ++starts;
    printf("    started (%s): application %s, command line %s, show %u, exit code %s\n", start.call.c_str(),
           start.application.value_or("(none)").c_str(), start.commandLine.value_or("(none)").c_str(),
           unsigned(start.show), start.exitCode ? std::to_string(*start.exitCode).c_str() : "(running)");
  }
  char16_t temp[MAX_PATH] = {};
  DWORD n = GetTempPathW(MAX_PATH, temp);
  std::string page = standin::WideToUtf8(std::u16string(temp, n)) + "ZkReDir.htm";
  std::string redirect = MachineText(page);
  printf("    redirect page %s: %s\n", page.c_str(), redirect.c_str());
  std::string opened = MachineText("C:\\WINDOWS\\TEMP\\cmd.txt");
  printf("    the interpreter's start: %s", opened.empty() ? "(none)\n" : opened.c_str());
  std::string stored = standin::WideToUtf8(RegistryText(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile"));
  printf("    ConfigurationFile now \"%s\"\n", stored.c_str());
  return answer == IDOK && errors.empty() && g_webSaves == 2 && starts == 1 && !redirect.empty() &&
         stored == "C:\\Program Files\\Zembrik\\Web\\other.ini";
}

// Both sheets once more with the outside property-sheet engine ZBQRN4UI beside the
// interface library and the family's settings tree: the engine's script makes the choices
// (the document's copies, paper, two-sided printing, resolution and a watermark on every
// page; the printer's tray 3, mailbox, a user paper and a custom form), OK commits, and
// the engine is taken away again.
std::string g_enginePicture;
void CALLBACK SaveEngineSheet(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  standin::SaveWindowPng(GetActiveWindow(), g_enginePicture);
}

bool RunEngineSheets(const std::string& printerName, const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  std::string engine = InstallDriverFile("ZBQRN4UI.DLL");
  std::string tree = InstallDriverFile("ZBQRN4DA.XML");
  std::string resources = InstallDriverFile("ZBQRN4DA.RES");
  const std::string script = std::string(standin::kDriverFolder) + "\\ZBQRN4UI.JS";
  auto writeScript = [&](const std::string& text) { std::ofstream(standin::MapPath(std::string_view(script))) << text; };
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  std::u16string device = standin::Utf8ToWide(printerName);
  bool ok = true;

  writeScript(
      "set \\PrivateDevmode\\Copies word 2\n"
      "select \\PrivateDevmode\\PaperSize \\PrinterSpec\\Paper\\Standard\\A4\n"
      "select \\PrivateDevmode\\Duplex Options\\LongEdge\n"
      "select \\PrivateDevmode\\Resolution Options\\_300dpi\n"
      "set \\Procedures\\AddWatermark\\wmId string \"Engine\"\n"
      "set \\Procedures\\AddWatermark\\resId string \"ENGINE\"\n"
      "action \\Procedures\\AddWatermark\n"
      "select \\PrivateDevmode\\Watermarks Options\\AllPages\n"
      "select \\PrivateDevmode\\Watermarks\\Watermark1 \\PrinterSpec\\Watermarks\\4\n");
  standin::LoadInputScript("wait 100\npress ok\n");
  g_enginePicture = folder + "/engine-document-sheet.png";
  SetTimer(nullptr, 0, 50, SaveEngineSheet);
  DriverDevmode dm{};
  LONG answer = DocumentPropertiesW(nullptr, printer, device.data(), &dm.pub, nullptr,
                                    DM_PROMPT | DM_UPDATE | DM_OUT_BUFFER);
  bool clean = standin::InputScriptErrors().empty();
  standin::ClearInputScript();
  printf("DocumentPropertiesW(DM_PROMPT | DM_UPDATE | DM_OUT_BUFFER) of \"%s\" with the property-sheet engine "
         "ZBQRN4UI: 2 copies, A4, long-edge two-sided, 300 dpi, the watermark \"Engine\" added for every page; OK: "
         "%ld; saved as %s\n",
         printerName.c_str(), long(answer), g_enginePicture.c_str());
  printf("    returned: dmCopies %d, dmPaperSize %d, dmDuplex %d, dmPrintQuality %d, watermark bytes %u %u\n",
         int(dm.pub.dmCopies), int(dm.pub.dmPaperSize), int(dm.pub.dmDuplex), int(dm.pub.dmPrintQuality),
         unsigned(dm.priv.pdBytes671[2]), unsigned(dm.priv.pdBytes671[3]));
  ok = ok && answer == IDOK && clean;

  writeScript(
      "select \\PrinterSpec\\Installed\\Tray3 Options\\Medium\n"
      "select \\PrinterSpec\\Installed\\Mailbox Options\\Mailbox\n"
      "set \\Procedures\\AddUserPaper\\resId string \"Engine paper\"\n"
      "action \\Procedures\\AddUserPaper\n"
      "set \\Procedures\\AddCustomForm\\resId string \"Engine form\"\n"
      "action \\Procedures\\AddCustomForm\n");
  standin::LoadInputScript("wait 100\npress ok\n");
  g_enginePicture = folder + "/engine-printer-sheet.png";
  SetTimer(nullptr, 0, 50, SaveEngineSheet);
  BOOL done = PrinterProperties(nullptr, printer);
  clean = standin::InputScriptErrors().empty();
  standin::ClearInputScript();
  printf("PrinterProperties of \"%s\" with the engine: tray 3, a mailbox, the user paper \"Engine paper\" and the "
         "custom form \"Engine form\" added; OK: %d; saved as %s\n",
         printerName.c_str(), int(done), g_enginePicture.c_str());
  auto config = standin::spooler::GetData(printerName, printer_data::kPrinterConfig);
  if (config && config->data.size() == sizeof(PrinterConfigRecord)) {
    PrinterConfigRecord record;
    memcpy(&record, config->data.data(), sizeof record);
    PrinterConfigWords words = PrinterConfigOf(record);
    printf("    PrinterConfig: tray 3 %u, words", (words.words[0] >> 4) & 3);
    for (DWORD w : words.words) printf(" %08X", unsigned(w));
    printf("\n");
  }
  ClosePrinter(printer);
  ok = ok && done && clean;
  if (OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) {
    WithDocumentSheet(printer, printerName, [](SheetState* sheet, PFN_CallBackAccess) {
      auto value = [&](WORD id) {
        auto* r = sheet ? reinterpret_cast<NumericSetting*>(sheet->settingIndex[id]) : nullptr;
        return r ? int(r->current) : -1;
      };
      printf("    settings: 24 (installed sources) 0x%04X, 82 (installed bins) 0x%04X\n", unsigned(value(24) & 0xFFFF),
             unsigned(value(82) & 0xFFFF));
      return sheet != nullptr;
    });
    ClosePrinter(printer);
  }
  for (const char* table : {"UserDefForms", "UserAssocForms", "Watermark"}) PrintRecordTable(printerName, table);
  // The engine goes again: the later sheets take the dialog library's pages.
  for (const std::string& file : {engine, tree, resources, script}) fs::remove(standin::MapPath(std::string_view(file)), error);
  return ok;
}

bool ChooseDeviceOptions(const std::string& printerName, const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  // The printer on its port, as the query library's description tells.
  InstallDriverFile("ZBQRN4BJ.DLL");
  Place("ZBQRCOMM.DLL", std::string(standin::kSystemFolder) + "\\ZBQRCOMM.DLL");
  const std::string descriptions = "C:\\WINDOWS\\system32\\spool\\ZBQRN4BJ";
  fs::create_directories(standin::MapPath(std::string_view(descriptions)), error);
  {
    std::ofstream description(standin::MapPath(std::string_view(descriptions + "\\LPT1%3A.txt")));
    description << "duplex 1\nmemory 96\ntray 500 Tray 2\ntray 500 Tray 3\n";
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) return false;
  std::string script =
      "wait 100\nselect 6379 \"Duplex unit\"\nclick 6381\nfocus 6375\nkey End\nkey Backspace\nkey Backspace\n"
      "type \"64\"\nfocus 6379\nclick 6378\nanswer ok\nwait 300\npress ok\n";
  std::string scriptError;
  bool ok = standin::LoadInputScript(script, &scriptError);
  g_devicePage = folder + "/device-page.png";
  g_deviceSaves = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 100, SaveDevicePage);
  BOOL answer = ok ? PrinterProperties(nullptr, printer) : FALSE;
  KillTimer(nullptr, timer);
  std::vector<standin::ScriptEvent> errors = standin::InputScriptErrors();
  standin::ClearInputScript();
  ClosePrinter(printer);
  printf("PrinterProperties of \"%s\" on the Device options page: duplex unit added, 64 MB typed, the printer "
         "asked, OK: %d; the page saved as %s (%d times)\n",
         printerName.c_str(), int(answer), g_devicePage.c_str(), g_deviceSaves);
  for (const standin::ScriptEvent& e : errors) printf("    input script, line %d: %s\n", e.line, e.text.c_str());
  auto config = standin::spooler::GetData(printerName, printer_data::kPrinterConfig);
  if (config && config->data.size() == sizeof(PrinterConfigRecord)) {
    const auto* record = reinterpret_cast<const PrinterConfigRecord*>(config->data.data());
    PrinterConfigWords words = PrinterConfigOf(*record);
    printf("    PrinterConfig: version %u, trays 1-5 %u %u %u %u %u, duplex unit %s, words", unsigned(PrinterConfigVersion(*record)),
           (words.words[0] >> 8) & 3, (words.words[0] >> 6) & 3, (words.words[0] >> 4) & 3, (words.words[0] >> 2) & 3,
           words.words[0] & 3, (words.words[0] & (1u << 10)) ? "installed" : "not installed");
    for (DWORD w : words.words) printf(" %08X", unsigned(w));
    printf("\n");
  }
  // The settings as the next sheet of the printer starts from them.
  bool read = false;
  if (OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults)) {
    read = WithDocumentSheet(printer, printerName, [](SheetState* sheet, PFN_CallBackAccess) {
      if (!sheet) return false;
      auto value = [&](WORD id) {
        auto* r = reinterpret_cast<NumericSetting*>(sheet->settingIndex[id]);
        return r ? int(r->current) : -1;
      };
      printf("    settings: 20 (memory) %d MB, 24 (installed sources) 0x%04X, 82 (installed bins) 0x%04X\n", value(20),
             unsigned(value(24) & 0xFFFF), unsigned(value(82) & 0xFFFF));
      return true;
    });
    ClosePrinter(printer);
  }
  return answer && errors.empty() && g_deviceSaves > 0 && read;
}

// Registers `driver` under `driverName` and a printer of it on LPT1:.
standin::spooler::Printer AddFamilyPrinter(standin::spooler::Driver driver, const std::string& driverName,
                                           const std::string& printerName) {
  driver.name = driverName;
  standin::spooler::AddDriver(driver);
  standin::spooler::Printer printer;
  printer.name = printerName;
  printer.driver = driver.name;
  printer.port = "LPT1:";
  standin::spooler::AddPrinter(printer);
  return printer;
}

// A name of at most `limit` wide characters (a fixed slot of a capability list) as UTF-8.
std::string Narrow(const WCHAR* text, size_t limit) {
  std::u16string wide;
  for (size_t i = 0; i < limit && text[i]; ++i) wide.push_back(text[i]);
  return standin::WideToUtf8(wide);
}

// What the printer can do, asked through the spooler with the printer's own settings;
// false when it cannot be asked.
bool PrintCapabilities(const std::string& printerName) {
  std::u16string device = standin::Utf8ToWide(printerName);
  auto ask = [&](WORD code, void* output = nullptr) {
    return DeviceCapabilitiesW(device.c_str(), u"LPT1:", code, static_cast<LPWSTR>(output), nullptr);
  };
  int papers = ask(DC_PAPERS);
  if (papers < 0) {
    fprintf(stderr, "capabilities of \"%s\" could not be read (last error %u)\n", printerName.c_str(),
            unsigned(standin::LastError()));
    return false;
  }
  std::vector<WORD> ids(size_t(papers) + 1);
  std::vector<WCHAR> names(size_t(papers) * CCHPAPERNAME + 1);
  std::vector<LONG> sizes(size_t(papers) * 2 + 2);
  ask(DC_PAPERS, ids.data());
  ask(DC_PAPERNAMES, names.data());
  ask(DC_PAPERSIZE, sizes.data());
  printf("capabilities of \"%s\" (DeviceCapabilitiesW): %d papers, among them\n", printerName.c_str(), papers);
  for (int i = 0; i < papers && i < 5; ++i)
    printf("    %3u %-20s %5.1f x %5.1f mm\n", unsigned(ids[size_t(i)]),
           Narrow(&names[size_t(i) * CCHPAPERNAME], CCHPAPERNAME).c_str(), sizes[size_t(i) * 2] / 10.0,
           sizes[size_t(i) * 2 + 1] / 10.0);
  int bins = ask(DC_BINS);
  std::vector<WORD> binCodes(size_t(bins > 0 ? bins : 0) + 1);
  std::vector<WCHAR> binNames(size_t(bins > 0 ? bins : 0) * CCHBINNAME + 1);
  ask(DC_BINS, binCodes.data());
  ask(DC_BINNAMES, binNames.data());
  printf("    %d paper sources:", bins);
  for (int i = 0; i < bins; ++i)
    printf("%s %u \"%s\"", i ? "," : "", unsigned(binCodes[size_t(i)]),
           Narrow(&binNames[size_t(i) * CCHBINNAME], CCHBINNAME).c_str());
  printf("\n");
  int resolutions = ask(DC_ENUMRESOLUTIONS);
  std::vector<LONG> pairs(size_t(resolutions > 0 ? resolutions : 0) * 2 + 2);
  ask(DC_ENUMRESOLUTIONS, pairs.data());
  printf("    %d resolutions:", resolutions);
  for (int i = 0; i < resolutions; ++i) printf(" %d", int(pairs[size_t(i) * 2]));
  printf(" dpi; duplex %d\n", ask(DC_DUPLEX));
  DWORD least = DWORD(ask(DC_MINEXTENT)), most = DWORD(ask(DC_MAXEXTENT));
  printf("    custom sizes from %.1f x %.1f mm to %.1f x %.1f mm\n", (least & 0xFFFF) / 10.0, (least >> 16) / 10.0,
         (most & 0xFFFF) / 10.0, (most >> 16) / 10.0);
  return true;
}

// Starts a program of the machine with its command line and waits for it; its exit code,
// or -1 when it could not be started.
long RunProgram(std::string line) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return long(code);
}

// What the install and the uninstaller change.
MachinePlaces InstallPlaces(const standin::spooler::Printer& printer) {
  const std::string driverFolder = std::string(standin::kDriverFolder) + "\\";
  const std::string temp = std::string(standin::kTempFolder) + "\\";
  const std::string product = std::string(standin::kProgramFilesFolder) + "\\Zembrik\\";
  MachinePlaces places;
  places.files = {driverFolder + "ZBQRN4DA.HLP",
                  "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86\\ZBQRN4PP.DLL",
                  product + "ZBQRN4\\README.TXT",
                  product + "Uninstall\\ZBUNINST.EXE",
                  temp + "ZBQRN4EX",
                  temp + "ZBQRN4UN.ZIP_Extracted",
                  temp + "ZBQRN4UN.ZIP_Extracted\\Install\\x86\\Engine.dll"};
  places.driver = printer.driver;
  places.printer = printer.name;
  places.printerData = {"ShowInstructionsInOwnProcess", "ConvertInOwnProcess", "InstalledModel", "InstalledMedia"};
  places.printProcessors = {"ZBQRN4PP"};
  places.registryKeys = {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\DrvCfg\\" + printer.driver,
                         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\Uninstall"};
  places.textFiles = {"C:\\WINDOWS\\ZEMBRIK.INI", "C:\\WINDOWS\\system32\\ZemFiles.ulf", temp + "zemlog.txt",
                      temp + "engine.txt", temp + "zbuninst.txt"};
  places.shortcutFolder = std::string(standin::kAllUsersProfileFolder) + "\\Start Menu\\Programs\\Zembrik Printers";
  return places;
}

// Runs the uninstaller the install recorded, then plays a restart; false when there was
// none or it failed.
bool RunUninstaller() {
  auto value = standin::registry::GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\Uninstall", "UninstallString");
  if (!value) {
    fprintf(stderr, "uninstall: no uninstaller was installed\n");
    return false;
  }
  std::string line = "\"" + *value + "\" ZBQRN4";
  long code = RunProgram(line);
  printf("uninstall: %s: exit code %ld\n", line.c_str(), code);
  for (const auto& step : standin::SimulateRestart())
    printf("restart: %s -> %s: %s\n", step.move.source.c_str(), step.move.target.empty() ? "(deleted)" : step.move.target.c_str(),
           step.error == 0 ? "done" : ("error " + std::to_string(step.error)).c_str());
  return code == 0;
}

// Adds `printer` again as an installer does, through the spooler (AddPrinterW): its
// interface library initialises it and runs ZBQRN4PI.EXE from the driver folder, its
// debug log switched on. Prints the start the library asked for, its exit code and the
// log; false when the printer was refused or the program did not run or failed.
bool RunPostInstall(const standin::spooler::Printer& printer) {
  // As the install media lay them out: the program, the script and what it installs
  // beside the interface library, the uninstall-log library in the system folder.
  for (const char* file : {"ZBQRN4PI.EXE", "ZBQRN4DA.ALL", "ZBQRN4UN.ZIP", "ZBQRN4EX.ZIP", "ZBQRN4DA.HL_"})
    InstallDriverFile(file);
  Place("ZEMLOG.DLL", std::string(standin::kSystemFolder) + "\\ZEMLOG.DLL");
  const std::string log = std::string(standin::kTempFolder) + "\\ZBQRN4PI.LOG";
  std::string hostLog = standin::MapPath(std::string_view(log));
  fs::remove(hostLog);
  standin::registry::SetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "ZemdrvinDebug", log);

  // The printer the job so far used goes (its library hears of the deletion) and comes
  // back as a new one.
  HANDLE old = nullptr;
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(const_cast<LPSTR>(printer.name.c_str()), &old, &all)) {
    BOOL deleted = DeletePrinter(old);
    ClosePrinter(old);
    printf("post-install: DeletePrinter(\"%s\") %s\n", printer.name.c_str(), deleted ? "done" : "FAILED");
  }
  standin::ClearProgramStarts();
  std::u16string name = standin::Utf8ToWide(printer.name), port = standin::Utf8ToWide(printer.port),
                 driverName = standin::Utf8ToWide(printer.driver);
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driverName.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!added) {
    fprintf(stderr, "post-install: AddPrinterW(\"%s\") failed (last error %u)\n", printer.name.c_str(),
            unsigned(standin::LastError()));
    return false;
  }
  ClosePrinter(added);
  standin::WaitForStartedPrograms(60000);
  bool ran = false;
  for (const standin::ProgramStart& start : standin::ListProgramStarts()) {
    std::string exit = start.exitCode ? std::to_string(*start.exitCode) : std::string("unknown");
    if (start.starter != DWORD(getpid())) {
      printf("post-install:     the program started %s (%s), exit code %s\n", start.commandLine.value_or("").c_str(),
             start.call.c_str(), exit.c_str());
      continue;
    }
    printf("post-install: AddPrinterW(\"%s\") initialised the printer; its library started %s\n",
           printer.name.c_str(), start.application.value_or("(no application)").c_str());
    printf("post-install:     command line %s (show %u, creation flags 0x%X), exit code %s\n",
           start.commandLine.value_or("").c_str(), unsigned(start.show), unsigned(start.creationFlags), exit.c_str());
    ran = ran || (start.exitCode && *start.exitCode == 0);
  }
  printf("post-install: debug log %s (%s):\n", log.c_str(), hostLog.c_str());
  std::ifstream in(hostLog);
  for (std::string text; std::getline(in, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    printf("    %s\n", text.c_str());
  }
  return ran;
}

// Asks the printer's interface library, as the spooler does, for the printer's default
// settings record and to convert a record whose public part has the older 212-byte size;
// false when either fails.
bool AskInterfaceLibrary(const std::string& printer) {
  standin::spooler::DriverInterface library(printer);
  if (!library.Loaded()) {
    fprintf(stderr, "the interface library %s could not be loaded (error %u)\n", library.Path().c_str(),
            unsigned(library.Error()));
    return false;
  }
  std::vector<BYTE> record(kDevmodeTotalSize);
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  DWORD size = DWORD(record.size());
  if (!library.ConvertDevMode(printer, nullptr, &dm->pub, &size, CDM_DRIVER_DEFAULT)) {
    fprintf(stderr, "DrvConvertDevMode(CDM_DRIVER_DEFAULT) failed (last error %u)\n", unsigned(GetLastError()));
    return false;
  }
  printf("DrvConvertDevMode(CDM_DRIVER_DEFAULT) from %s: %u bytes (public part %u, private part %u), "
         "dmSpecVersion 0x%X, dmDriverVersion 0x%X, private version %u, checksum %s\n",
         library.Path().c_str(), unsigned(size), unsigned(dm->pub.dmSize), unsigned(dm->pub.dmDriverExtra),
         unsigned(dm->pub.dmSpecVersion), unsigned(dm->pub.dmDriverVersion), unsigned(dm->priv.pdVersion),
         DevmodeCrcMatches(dm) ? "stamped" : "not stamped");
  printf("         paper %d, orientation %d, resolution %d x %d dpi, %d copies, output language %u\n",
         int(dm->pub.dmPaperSize), int(dm->pub.dmOrientation), int(dm->pub.dmPrintQuality),
         int(dm->pub.dmYResolution), int(dm->pub.dmCopies), unsigned(dm->priv.pdLanguage));

  // The same settings in the older shape: 212 public bytes, then the private part.
  constexpr WORD kOldPublic = 212;
  std::vector<BYTE> old(kOldPublic + kDevmodePrivateSize);
  memcpy(old.data(), record.data(), kOldPublic);
  memcpy(old.data() + kOldPublic, record.data() + kDevmodePublicSize, kDevmodePrivateSize);
  auto* oldPublic = reinterpret_cast<DEVMODEW*>(old.data());
  oldPublic->dmSize = kOldPublic;
  oldPublic->dmSpecVersion = 0x400;
  std::vector<BYTE> converted(kDevmodeTotalSize, 0xEE);
  auto* out = reinterpret_cast<DriverDevmode*>(converted.data());
  out->pub.dmSize = kDevmodePublicSize;
  out->pub.dmDriverExtra = kDevmodePrivateSize;
  out->pub.dmDriverVersion = kDevmodeDriverVersion;
  size = DWORD(converted.size());
  if (!library.ConvertDevMode(printer, oldPublic, &out->pub, &size, CDM_CONVERT)) {
    fprintf(stderr, "DrvConvertDevMode(CDM_CONVERT) failed (last error %u)\n", unsigned(GetLastError()));
    return false;
  }
  bool publicCopied = memcmp(converted.data(), record.data(), 64) == 0 &&
                      memcmp(converted.data() + 72, record.data() + 72, kOldPublic - 72) == 0;
  bool tailKept = std::all_of(converted.begin() + kOldPublic, converted.begin() + kDevmodePublicSize,
                              [](BYTE b) { return b == 0xEE; });
  bool privateCopied =
      memcmp(converted.data() + kDevmodePublicSize, record.data() + kDevmodePublicSize, kDevmodePrivateSize) == 0;
  printf("DrvConvertDevMode(CDM_CONVERT) of a %u + %u byte record into %u + %u: size %u, dmSpecVersion 0x%X\n",
         unsigned(kOldPublic), unsigned(kDevmodePrivateSize), unsigned(kDevmodePublicSize),
         unsigned(kDevmodePrivateSize), unsigned(size), unsigned(out->pub.dmSpecVersion));
  printf("         public bytes 0-211 %s (the out record's version and sizes kept), bytes 212-219 %s, "
         "private part %s to offset 220: %s\n",
         publicCopied ? "copied" : "NOT copied", tailKept ? "left as they were" : "CHANGED",
         privateCopied ? "copied" : "NOT copied",
         IsFullDriverDevmode(out) ? "a full driver record" : "NOT a full driver record");
  return true;
}

// The printer's driver-configuration data, as the interface library keeps it beside its
// current settings: its length and the items at its top level.
void ReportStoredConfiguration(HANDLE printer, const std::string& name) {
  DWORD type = 0, needed = 0;
  GetPrinterDataA(printer, const_cast<LPSTR>(printer_data::kDefDrvCfgData), &type, nullptr, 0, &needed);
  std::vector<BYTE> dcd(needed);
  if (!needed || GetPrinterDataA(printer, const_cast<LPSTR>(printer_data::kDefDrvCfgData), &type, dcd.data(), needed,
                                 &needed) != ERROR_SUCCESS) {
    printf("DefDrvCfgData of \"%s\": none stored\n", name.c_str());
    return;
  }
  auto word = [&](size_t at) {
    DWORD v = 0;
    if (at + 4 <= dcd.size()) memcpy(&v, dcd.data() + at, 4);
    return v;
  };
  std::string tags;
  int count = 0;
  // The root element (tag 1) holds the items; each item is a tag and a length.
  DWORD rootEnd = std::min<DWORD>(word(4), DWORD(dcd.size()));
  for (DWORD at = 8; word(0) == 1 && at + 8 <= rootEnd && word(at + 4) >= 8; at += word(at + 4), ++count) {
    char tag[16];
    snprintf(tag, sizeof tag, "%s0x%X", count ? " " : "", unsigned(word(at)));
    tags += tag;
  }
  printf("DefDrvCfgData of \"%s\": %zu bytes, %d items: %s\n", name.c_str(), dcd.size(), count, tags.c_str());
}

// Plays an outside configuration tool: turns the printer's settings (with a changed copy
// count) into a DCD through ConvertPrtIntoDCD and forces it into `target` through
// Cfi2DrvForceDCDIntoPrtObj; false when a step fails.
bool ExchangeConfiguration(const std::string& source, const std::string& target, const std::string& driverName) {
  standin::spooler::DriverInterface library(source);
  auto convert = reinterpret_cast<PFN_ConvertPrtIntoDCD>(reinterpret_cast<void*>(library.Find("ConvertPrtIntoDCD")));
  auto force = reinterpret_cast<PFN_Cfi2DrvForceDCDIntoPrtObj>(
      reinterpret_cast<void*>(library.Find("Cfi2DrvForceDCDIntoPrtObj")));
  if (!convert || !force) {
    fprintf(stderr, "the interface library %s lacks its configuration exports\n", library.Path().c_str());
    return false;
  }
  std::vector<BYTE> record(kDevmodeTotalSize);
  auto* settings = reinterpret_cast<DriverDevmode*>(record.data());
  DWORD size = DWORD(record.size());
  if (!library.ConvertDevMode(source, nullptr, &settings->pub, &size, CDM_DRIVER_DEFAULT)) return false;
  settings->pub.dmCopies = 3;

  DcdPrinterRecord request{};
  request.size = sizeof request;
  request.level = 1;
  request.devmode = settings;
  request.devmodeSize = kDevmodeTotalSize;
  request.contexts = 0x3FF;
  snprintf(request.printerName, sizeof request.printerName, "%s", source.c_str());
  DWORD converted = convert(&request);
  printf("ConvertPrtIntoDCD(\"%s\", 3 copies): result %u, %u bytes, model \"%s\", version \"%s\"\n", source.c_str(),
         unsigned(converted), unsigned(request.dcdLength), request.modelName, request.version);
  if (converted != 0) return false;

  DcdForceRecord forced{};
  forced.printerName = target.c_str();
  forced.driverName = driverName.c_str();
  forced.modelName = request.modelName;
  forced.contexts = 0x3FF;
  for (int i = 0; i < 3; ++i) forced.descriptor[i] = request.descriptor[i];
  forced.dcd = request.dcd;
  forced.dcdLength = request.dcdLength;
  DWORD result = force(&forced);
  HGLOBAL block = GlobalHandle(request.dcd);
  GlobalUnlock(block);
  GlobalFree(block);

  std::vector<BYTE> after(kDevmodeTotalSize);
  auto* targetSettings = reinterpret_cast<DriverDevmode*>(after.data());
  size = DWORD(after.size());
  standin::spooler::DriverInterface targetLibrary(target);
  bool read = targetLibrary.ConvertDevMode(target, nullptr, &targetSettings->pub, &size, CDM_DRIVER_DEFAULT);
  printf("Cfi2DrvForceDCDIntoPrtObj(\"%s\"): result %u (0 stored); its settings now print %d copies\n",
         target.c_str(), unsigned(result), read ? int(targetSettings->pub.dmCopies) : -1);
  return result == 0 && read && targetSettings->pub.dmCopies == 3;
}

constexpr char kUsage[] = "usage: zbprint [--root <folder>] [--language <0|1|2|4|5|6>] [--resolution <50..4800>]\n";

// The output languages a device context can be made with: monochrome raster, PCL5,
// PCL XL, journal, halftoned tiles, and the automatic choice.
constexpr int kLanguages[] = {0, 1, 2, 4, 5, 6};
// The resolutions the driver prints at.
constexpr int kMinResolution = 50, kMaxResolution = 4800;

// Where the driver's device-font table for `devmode` comes from: the printer's font
// summary file when it holds a usable record for it (the driver's own key rule), else the
// driver's own build.
std::string FontTableSource(const std::string& printer, const std::vector<BYTE>& devmode) {
  std::string path = std::string(standin::kDriverFolder) + "\\zem" + printer + kFontSummaryExtension;
  if (auto value = standin::spooler::GetData(printer, "FontSummaryFile"); value && !value->data.empty()) {
    const auto* text = reinterpret_cast<const char*>(value->data.data());
    path.assign(text, strnlen(text, value->data.size()));
  }
  std::ifstream in(standin::MapPath(std::string_view(path)), std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DWORD size = 0;
  if (FindFontSummaryTable(reinterpret_cast<const BYTE*>(file.data()), DWORD(file.size()),
                           *reinterpret_cast<const DriverDevmode*>(devmode.data()), SummaryKeyRule::kDriver, &size))
    return "read from the font summary file " + path;
  return "built by the driver from its font resources and the printer's font files (the font summary file " + path +
         (file.empty() ? " does not exist yet)" : " holds no record for this settings record)");
}

// The device faces the engine learns from the driver, a few of them with their metrics.
void ReportDeviceFaces(standin::DeviceContext& dc, const std::string& printer) {
  std::vector<standin::EnumeratedFace> faces = dc.EnumerateDeviceFaces();
  printf("device fonts: %u faces, the table %s\n", unsigned(dc.DeviceFaceCount()),
         FontTableSource(printer, dc.Devmode()).c_str());
  std::set<std::string> shown;
  for (const standin::EnumeratedFace& f : faces) {
    std::string name = standin::WideToUtf8(f.faceName);
    bool wanted = shown.size() < 2 || name == "Courier (W1)" || name == "Symbol" || name == "Univers (W1)";
    if (!wanted || !shown.insert(name).second) continue;
    const IFIMETRICS& m = f.Metrics();
    printf("  face %2u \"%s\": weight %u, %d units per em, ascender %d, descender %d, average width %d, %s, "
           "%u glyphs in %zu runs, %zu kerning pairs\n",
           unsigned(f.face), name.c_str(), unsigned(m.usWinWeight), int(m.fwdUnitsPerEm), int(m.fwdWinAscender),
           int(m.fwdWinDescender), int(m.fwdAveCharWidth),
           (m.flInfo & FM_INFO_TECH_BITMAP) ? "bitmap" : "scalable outline", unsigned(f.glyphsSupported),
           f.runs.size(), f.kerningPairs.size());
  }
}

int Refuse(const char* option, const char* value, const char* wanted) {
  fprintf(stderr, "zbprint: %s \"%s\": %s\n%s", option, value, wanted, kUsage);
  return 2;
}

// The whole of `text` as a decimal number from `low` to `high`.
bool ParseWhole(const char* text, int low, int high, int* value) {
  const char* end = text + strlen(text);
  auto [at, error] = std::from_chars(text, end, *value);
  return error == std::errc() && at == end && at != text && *value >= low && *value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = standin::SystemRootHost();
  const char* rootOption = "the system root";  // named in messages: the option when given
  standin::SettingsRecordOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg != "--root" && arg != "--language" && arg != "--resolution") {
      fprintf(stderr, "zbprint: unknown option \"%s\"\n%s", argv[i], kUsage);
      return 2;
    }
    if (i + 1 >= argc) {
      fprintf(stderr, "zbprint: %s needs a value\n%s", argv[i], kUsage);
      return 2;
    }
    const char* value = argv[++i];
    int number = 0;
    if (arg == "--root") {
      if (!*value) return Refuse("--root", value, "needs a folder");
      root = value;
      rootOption = "--root";
    } else if (arg == "--language") {
      if (!ParseWhole(value, 0, 6, &number) ||
          std::find(std::begin(kLanguages), std::end(kLanguages), number) == std::end(kLanguages))
        return Refuse("--language", value, "takes 0, 1, 2, 4, 5 or 6");
      options.language = static_cast<unsigned char>(number);
    } else {
      if (!ParseWhole(value, kMinResolution, kMaxResolution, &number))
        return Refuse("--resolution", value, "takes a whole number of dots per inch from 50 to 4800");
      options.resolution = static_cast<short>(number);
    }
  }
  std::error_code error;
  fs::path absoluteRoot = fs::absolute(root, error);
  if (error || !standin::UseSystemRoot(absoluteRoot.string())) {
    fprintf(stderr, "zbprint: %s \"%s\": the machine database cannot be opened (%s)\n", rootOption, root.c_str(),
            error ? error.message().c_str() : standin::DatabaseError().c_str());
    return 2;
  }

  std::string driverFile = InstallDriverFile("ZBQRN4DD.DLL");
  std::string libraryFile = InstallDriverFile("ZBQRN4DA.DLL");
  InstallDriverFile("ZBQRN4D$.INI");
  InstallDriverFile("ZBQRN4DU.DLL");
  InstallDriverFile("ZBQRN4DL.DLL");  // the language library, an outside component beside it
  InstallDriverFile("ZBQRN4BT.DLL");  // the printer-picture and resource libraries of the sheets
  InstallDriverFile("ZBQRN4B1.DLL");
  InstallDriverFile("ZBQRN4PU.DLL");  // the profile library
  InstallDriverFile("ZBQRN4TE.DLL");  // the printer toolkit
  InstallDriverFile(kDbcsMetricsFileName);
  // Registered as the family's install registers it: the interface library as its
  // configuration and data file, the help file, the other files as dependent files.
  standin::spooler::Driver driver;
  driver.driverPath = driverFile;
  driver.configFile = libraryFile;
  driver.dataFile = libraryFile;
  driver.helpFile = std::string(standin::kDriverFolder) + "\\ZBQRN4DA.HLP";
  driver.dependentFiles = {"ZBQRN4DU.DLL", "ZBQRN4D$.INI", "ZBQRN4DA.ALL", "ZBQRN4PI.EXE", kDbcsMetricsFileName};
  standin::spooler::Printer printer = AddFamilyPrinter(driver, options.driverName, options.printerName);
  printf("system root: %s\n", standin::SystemRootHost().c_str());
  printf("printer \"%s\" uses %s and %s\n", printer.name.c_str(), driverFile.c_str(), libraryFile.c_str());

  int status = AskInterfaceLibrary(printer.name) ? 0 : 1;

  // The settings travel as driver-configuration data: stored beside the printer's
  // settings, and forced by a tool into a second printer of the model.
  HANDLE handle = nullptr;
  if (OpenPrinterA(const_cast<LPSTR>(printer.name.c_str()), &handle, nullptr)) {
    ReportStoredConfiguration(handle, printer.name);
    ClosePrinter(handle);
  }
  standin::spooler::Printer copy = AddFamilyPrinter(driver, options.driverName, printer.name + " (copy)");
  if (!ExchangeConfiguration(printer.name, copy.name, options.driverName)) status = 1;

  // What the engine received from the driver for an information context of the printer.
  {
    std::vector<BYTE> record = standin::MakeSettingsRecord(options);
    std::u16string name = standin::Utf8ToWide(printer.name);
    HDC ic = CreateICW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
    standin::DeviceContext* dc = standin::gdi::DeviceOf(ic);
    const standin::EngineHost* host = standin::gdi::HostOf(ic);
    if (!ic || !dc || !host) {
      fprintf(stderr, "the information context could not be created (last error %u)\n", unsigned(standin::LastError()));
      return 1;
    }
    printf("DrvEnableDriver: driver version 0x%X, %u driver functions\n", unsigned(host->EnableData().iDriverVersion),
           unsigned(host->EnableData().c));
    const GDIINFO& g = dc->GdiInfo();
    const DEVINFO& d = dc->DevInfo();
    printf("GDIINFO: version 0x%X, technology %u, %u x %u dots (%u x %u mm), %u dpi, %u bits per pixel, "
           "%u colours, halftone pattern %u\n",
           unsigned(g.ulVersion), unsigned(g.ulTechnology), unsigned(g.ulHorzRes), unsigned(g.ulVertRes),
           unsigned(g.ulHorzSize), unsigned(g.ulVertSize), unsigned(g.ulLogPixelsX), unsigned(g.cBitsPixel),
           unsigned(g.ulNumColors), unsigned(g.ulHTPatternSize));
    printf("         paper %d x %d dots, printable area at (%d, %d)\n", int(g.szlPhysSize.cx), int(g.szlPhysSize.cy),
           int(g.ptlPhysOffset.x), int(g.ptlPhysOffset.y));
    printf("DEVINFO: graphics caps 0x%X, default font height %d, dither format %u, %s palette\n",
           unsigned(d.flGraphicsCaps), int(d.lfDefaultFont.lfHeight), unsigned(d.iDitherFormat),
           standin::engine::DescribePalette(d.hpalDefault).mode == PAL_INDEXED ? "two-entry" : "RGB");
    printf("GetDeviceCaps: %d x %d dots at %d x %d dpi, raster caps 0x%X\n", GetDeviceCaps(ic, HORZRES),
           GetDeviceCaps(ic, VERTRES), GetDeviceCaps(ic, LOGPIXELSX), GetDeviceCaps(ic, LOGPIXELSY),
           unsigned(GetDeviceCaps(ic, RASTERCAPS)));
    printf("output language written back to the settings record: %u\n", unsigned(dc->Devmode()[229]));
    ReportDeviceFaces(*dc, printer.name);
    DeleteDC(ic);
  }

  // The test document in each output language. The raster languages print at 600 dpi
  // whatever the option, several bands a page: the monochrome raster job is rendered by
  // the driver rather than recorded as its journal, and the tiled jobs are colour jobs in
  // 4 gray levels (2-bit tiles) and, with image enhancement, in 16 (4-bit tiles). The
  // PCL5, PCL XL and 2-bit tile documents have the text page too (their TrueType text as
  // outline soft fonts where the language prints them), and the last two jobs print it
  // with TrueType text as graphics (glyph outlines).
  struct Language {
    unsigned char language;
    bool color;
    bool enhanced;
    const char* title;
    bool textPage = false;
    SHORT ttOption = DMTT_DOWNLOAD_OUTLINE;
  };
  bool substitutes = false;
  for (const Language& l : {Language{1, false, false, "PCL5", true}, Language{2, false, false, "PCL XL", true},
                            Language{0, false, false, "monochrome raster"},
                            Language{5, true, false, "halftoned tiles", true},
                            Language{5, true, true, "halftoned 4-bit tiles"}, Language{4, false, false, "journal"},
                            Language{1, true, false, "PCL5 colour"},
                            Language{1, false, false, "PCL5 TrueType as graphics", true, DMTT_BITMAP},
                            Language{2, false, false, "PCL XL TrueType as graphics", true, DMTT_BITMAP}}) {
    standin::SettingsRecordOptions documentOptions = options;
    documentOptions.language = l.language;
    if (l.language == 0 || l.language == 5) documentOptions.resolution = 600;
    std::vector<BYTE> record = standin::MakeSettingsRecord(documentOptions);
    auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
    if (l.color) dm->pub.dmColor = DMCOLOR_COLOR;
    if (l.enhanced) dm->priv.pdImageEnhance = 4;
    if (l.language == 0) dm->priv.pdRenderSelect = 0;
    const bool textPage = l.textPage;
    if (textPage) dm->pub.dmTTOption = l.ttOption;
    StampDevmodeCrc(dm);
    if (textPage && !substitutes) {
      substitutes = true;
      // The text page's TrueType line prints with the device face it is paired with.
      HANDLE handle = nullptr;
      const char* pair = standin::kTextPageSubstitutes;
      if (OpenPrinterA(const_cast<LPSTR>(printer.name.c_str()), &handle, nullptr)) {
        SetPrinterDataA(handle, const_cast<LPSTR>("FontSubstitutes"), REG_BINARY,
                        reinterpret_cast<BYTE*>(const_cast<char*>(pair)), DWORD(strlen(pair)));
        ClosePrinter(handle);
      }
      printf("PCL5 text page: the device faces %s, %s and %s; %s (FontSubstitutes \"%s\")\n",
             standin::WideToUtf8(standin::kTextPageProportionalFace).c_str(),
             standin::WideToUtf8(standin::kTextPageFixedFace).c_str(),
             standin::WideToUtf8(standin::kTextPageTurnedFace).c_str(),
             standin::WideToUtf8(standin::kTextPageTrueTypeFace).c_str(), pair);
    }
    if (!PrintTestDocument(printer.name, record, l.title, textPage, nullptr, l.ttOption == DMTT_BITMAP)) status = 1;
  }
  // An application's settings, merged by the printer's document properties.
  if (!PrintApplicationSettings(printer.name)) status = 1;

  // A PCL XL model, asked what it can do.
  standin::spooler::Printer xlPrinter = AddFamilyPrinter(driver, "Zembrik XL 4500", "Zembrik XL 4500");
  if (!PrintCapabilities(xlPrinter.name)) status = 1;
  // Its sheets, as a user opens them.
  if (!OpenSheets(xlPrinter.name, standin::SystemRootHost() + "/sheets")) status = 1;
  if (!ShowProfiles(xlPrinter.name)) status = 1;
  if (!ChooseDeviceOptions(xlPrinter.name, standin::SystemRootHost() + "/device")) status = 1;
  if (!ShowUserCustomisation(xlPrinter.name, standin::SystemRootHost() + "/customisation")) status = 1;
  if (!OpenWebPages(xlPrinter.name, standin::SystemRootHost() + "/web")) status = 1;
  // The user's choices on its Setup and Paper pages, and a job printed with them.
  std::vector<BYTE> chosen;
  if (!ChooseDocumentSettings(xlPrinter.name, standin::SystemRootHost() + "/choices", &chosen)) status = 1;
  // Its print quality and fonts.
  if (!ChoosePrintQuality(xlPrinter.name, standin::SystemRootHost() + "/print-quality")) status = 1;
  // The dialogs met while its jobs print.
  if (!ShowJobDialogs(xlPrinter.name, standin::SystemRootHost() + "/job-dialogs")) status = 1;
  // The second watermark on its Overlay page; monochrome and a slider on a colour model's pages.
  standin::spooler::Printer colourPrinter = AddFamilyPrinter(driver, "Zembrik CL 5500", "Zembrik CL 5500");
  if (!ChooseOverlayAndColourPages(xlPrinter.name, colourPrinter.name, standin::SystemRootHost() + "/pages"))
    status = 1;
  standin::gdi::ReleaseModules();

  if (!RunPostInstall(printer)) status = 1;
  ReportMachine("after the install", InstallPlaces(printer));
  // The install made the family's print processor the printer's: a journal plays back.
  if (!PrintJournaledDocument(printer.name, options)) status = 1;
  // The settings chosen on the XL 4500's sheet, printed and decoded.
  if (!PrintChosenSettings(xlPrinter.name, chosen)) status = 1;
  // A document with a stored watermark on each page.
  if (!PrintWatermarkedDocument(xlPrinter.name)) status = 1;
  // Both sheets once more through the outside property-sheet engine.
  if (!RunEngineSheets(xlPrinter.name, standin::SystemRootHost() + "/engine")) status = 1;
  standin::gdi::ReleaseModules();
  if (!RunUninstaller()) status = 1;
  ReportMachine("after the uninstaller and a restart", InstallPlaces(printer));

  using standin::engine::MakeTag;
  using standin::engine::PoolUsage;
  printf("driver pool blocks still live after the devices were disabled: %lld\n",
         static_cast<long long>(PoolUsage(MakeTag("Dzpm")).liveBlocks + PoolUsage(MakeTag("Dzph")).liveBlocks));
  standin::CloseDatabase();
  return status;
}
