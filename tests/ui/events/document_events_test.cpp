// The interface library's document events on the real stack: documents printed through
// a printer device context of the family's graphics driver with the library as the
// printer's configuration file, their jobs decoded.
#include "support/job_decoder.h"
#include "support/recording/recorder.h"
#include "ui/ui_test.h"

#include <standin/gdi.h>
#include <standin/input_script.h>
#include <standin/system.h>
#include <standin/messagebox.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <ui/front/events/document_events.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/document_event.h>
#include <win/gdi_text.h>
#include <win/images.h>
#include <win/files.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <common/escapes.h>
#include <common/rotation.h>
#include <win/kernel.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace zbtest {
namespace {

// Prints small documents through a real device context and checks what the interface library's
// document events did to the job, the printer's stored data or the driver. Print runs a whole
// document and returns its job id, from which PrintedPages rebuilds the text runs of each page.
// DriverCheckTest swaps in a recording driver whose escape answers a test scripts, so version
// checks, font lists and end-of-document pictures can be seen as calls. Settings records carry a
// checksum, so a changed record is stamped again before it opens a context.
class DocumentEventTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallDialogLibraries();
    AddUiPrinter(printer_, driver_);
  }
  void TearDown() override {
    standin::gdi::ReleaseModules();  // the contexts' modules belong to this test's machine
    UiTest::TearDown();
  }
  DriverDevmode Defaults() { return ModelDefaults(library_, driver_, printer_.c_str()); }
  // A document of `pages` pages; the job id, 0 when a step failed.
  DWORD Print(DriverDevmode dm, int pages, const std::function<void(HDC, int)>& draw = {}) {
    // The record came in by value, so only this copy is stamped. A caller that opens a context
    // with its own record must stamp it as well.
    StampDevmodeCrc(&dm);
    std::u16string name = standin::Utf8ToWide(printer_);
    HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &dm.pub);
    if (!dc) return 0;
    DOCINFOW info{sizeof(DOCINFOW), u"Events", nullptr, nullptr, 0};
    bool ok = StartDocW(dc, &info) > 0;
    // The id is read while the document is still open, before EndDoc and DeleteDC.
    DWORD job = standin::gdi::JobOf(dc);
    for (int page = 0; ok && page < pages; ++page) {
      ok = StartPage(dc) > 0;
      if (ok && draw) draw(dc, page);
      // EndPage is called only after a StartPage that succeeded, and the first failure ends the
      // loop.
      ok = ok && EndPage(dc) > 0;
    }
    // EndDoc stands first in the expression so that it runs even after a failed page; ok still
    // carries the earlier failure into the result.
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    return ok ? job : 0;
  }
  std::string printer_ = "Zembrik XL";
  const char* driver_ = "Zembrik XL 4500";
};

// What one page of a PCL XL job printed as text: each Text operation with the brush
// colour, character angle and cursor in force.
struct PrintedRun {
  std::string text;
  std::string colour;  // the RGB bytes of the brush
  long angle = 0;
  long x = 0, y = 0;
};
using PrintedPage = std::vector<PrintedRun>;

std::vector<PrintedPage> PrintedPages(const DecodedJob& job) {
  constexpr BYTE kBeginPage = 0x43, kSetBrushSource = 0x63, kSetCharAngle = 0x64, kSetCursor = 0x6B, kText = 0xA8;
  std::vector<PrintedPage> pages;
  // Colour, angle and cursor stay in force from one operation to the next, also across pages. Each
  // text takes a copy of the state as it stands at that moment.
  PrintedRun state;
  for (const XlOperation& op : job.XlOperations()) {
    if (op.op == kBeginPage) pages.emplace_back();
    // A brush operation without an RGB attribute leaves the last colour in place.
    if (op.op == kSetBrushSource)
      if (const XlAttribute* rgb = op.Find(0x0B)) state.colour = rgb->value.Text();
    if (op.op == kSetCharAngle) state.angle = op.Find(0xA1)->value.Int();
    if (op.op == kSetCursor) state.x = op.Find(0x4C)->value.Int(0), state.y = op.Find(0x4C)->value.Int(1);
    // Text ahead of the first page start has no page to go to and is dropped.
    if (op.op == kText && !pages.empty()) {
      PrintedRun run = state;
      run.text = op.Find(0xAB)->value.Text();
      pages.back().push_back(run);
    }
  }
  return pages;
}

// Built from a list of characters rather than a C string, so zero bytes count: Rgb(255, 0, 0) is
// three bytes long and compares equal to the attribute's raw bytes.
std::string Rgb(BYTE r, BYTE g, BYTE b) { return std::string{char(r), char(g), char(b)}; }

// The height is in twentieths of a point, so 1440 is 72 points and 720 is 36. The escapement is in
// tenths of a degree, so 450 asks for 45 degrees.
LOGFONTA WatermarkFont(LONG twentieths, LONG escapement = 0) {
  LOGFONTA font{};
  font.lfHeight = twentieths;
  font.lfEscapement = font.lfOrientation = escapement;
  strcpy(font.lfFaceName, "Arial");
  return font;
}

// The watermark timing and ids of the settings record (pairing, timing, first, second).
void UseWatermarks(DriverDevmode& dm, BYTE pairing, BYTE timing, BYTE first, BYTE second) {
  // In the tests below, pairing 1 alternates the two ids and pairing 0 uses the first on page one
  // and the second from then on. Timing 1 draws the watermark before the page's own content,
  // timing 0 after it.
  dm.priv.pdBytes671[0] = pairing;
  dm.priv.pdBytes671[1] = timing;
  dm.priv.pdBytes671[2] = first;
  dm.priv.pdBytes671[3] = second;
}

TEST_F(DocumentEventTest, EachPageGetsItsWatermarkWithItsTextAngleColourAndPosition) {
  struct Case {
    const char* name;
    WORD intensity;
    LONG escapement;
    short orientation;
    SHORT x, y;
    std::string colour;
  };
  // Intensity moves each colour channel towards white by that percentage: at 50 a zero channel
  // becomes 127, half of 255 rounded down, while red stays at 255. Values over 100 act like 100.
  const Case cases[] = {
      {"stored colour", 0, 0, DMORIENT_PORTRAIT, 0, 0, Rgb(255, 0, 0)},
      {"half lightened", 50, 0, DMORIENT_PORTRAIT, 0, 0, Rgb(255, 127, 127)},
      {"white", 100, 0, DMORIENT_PORTRAIT, 0, 0, Rgb(255, 255, 255)},
      {"above 100 is white", 150, 0, DMORIENT_PORTRAIT, 0, 0, Rgb(255, 255, 255)},
      {"diagonal, portrait", 0, 450, DMORIENT_PORTRAIT, 0, 0, Rgb(255, 0, 0)},
      {"diagonal, landscape", 0, 450, DMORIENT_LANDSCAPE, 0, 0, Rgb(255, 0, 0)},
      {"moved", 0, 0, DMORIENT_PORTRAIT, 400, -200, Rgb(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTA font = WatermarkFont(1440, c.escapement);
    ASSERT_EQ(AddWatermarkRecord(printer_.c_str(), 1, "Draft", "DRAFT", &font, RGB(255, 0, 0), c.intensity,
                                 WORD(c.x), WORD(c.y), 0),
              1);
    DriverDevmode dm = Defaults();
    dm.pub.dmOrientation = c.orientation;
    // Both ids name the one record, so the pairing cannot affect which text is drawn.
    UseWatermarks(dm, 0, 1, 1, 1);
    DWORD job = Print(dm, 1);
    ASSERT_GT(job, 0u);
    std::vector<PrintedPage> pages = PrintedPages(DecodeJob(standin::spooler::JobData(job)));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u);
    const PrintedRun& run = pages[0][0];
    EXPECT_EQ(run.text, "DRAFT");
    EXPECT_EQ(run.colour, c.colour);

    // The page and the text as the driver measures them, at 600 dpi.
    std::u16string name = standin::Utf8ToWide(printer_);
    // Print stamped only its own copy, so dm still needs its checksum before it can open the
    // measuring context.
    StampDevmodeCrc(&dm);
    HDC ic = CreateICW(u"WINSPOOL", name.c_str(), nullptr, &dm.pub);
    ASSERT_TRUE(ic);
    LONG width = GetDeviceCaps(ic, HORZRES), height = GetDeviceCaps(ic, VERTRES);
    LOGFONTA device = font;
    // 72 points at 600 dpi are 600 device units; the negative sign asks for character height
    // rather than cell height.
    device.lfHeight = -MulDiv(72, 600, 72);
    // A stored angle of 45 degrees stands for the page's diagonal. The angle used comes from the
    // printable width and height, so portrait and landscape give different results.
    if (c.escapement == 450) device.lfEscapement = device.lfOrientation = ArcTanTenthDegrees(width, height);
    HFONT made = CreateFontIndirectA(&device);
    HGDIOBJ old = SelectObject(ic, made);
    SIZE extent{};
    GetTextExtentPoint32A(ic, "DRAFT", 5, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(ic, &metrics);
    // The old font goes back in first, because a font that is still selected into a context must
    // not be deleted.
    SelectObject(ic, old);
    DeleteObject(made);
    DeleteDC(ic);
    // The division drops tenths of a degree, since the job is expected to carry whole degrees.
    int degrees = device.lfEscapement / 10;
    EXPECT_EQ(run.angle, degrees);
    // The text's top left corner (centred on the page, half the stored offset aside, the
    // text turned about it); the driver's cursor is on the baseline, the ascent below.
    int sine = SinDegrees(degrees), cosine = CosDegrees(degrees);
    // Sine and cosine are scaled by 10000. At 0 degrees this reduces to (x - text width + page
    // width) / 2, which centres the text; a stored x of 400 moves it 200 units right and a y of
    // -200 moves it 100 units up.
    LONG left = (c.x - MulDiv(extent.cy, sine, 10000) - MulDiv(extent.cx, cosine, 10000) + width) / 2;
    LONG top = (c.y - MulDiv(extent.cy, cosine, 10000) + MulDiv(extent.cx, sine, 10000) + height) / 2;
    // The baseline start lies one ascent away from the corner, along the turned vertical. Two
    // units of slack absorb the rounding of the separate divisions.
    EXPECT_NEAR(run.x, left + MulDiv(metrics.tmAscent, sine, 10000), 2);
    EXPECT_NEAR(run.y, top + MulDiv(metrics.tmAscent, cosine, 10000), 2);
  }
}

std::vector<std::string> Texts(const PrintedPage& page) {
  std::vector<std::string> out;
  for (const PrintedRun& run : page) out.push_back(run.text);
  return out;
}

// A line of the application's own on the page.
void DrawBody(HDC dc) {
  LOGFONTA lf{};
  lf.lfHeight = -100;
  strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  TextOutA(dc, 300, 300, "BODY", 4);
  // The font must leave the context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
}

TEST_F(DocumentEventTest, AlternatingAndFollowingWatermarksTheEndOfThePageAndACustomFormsOwn) {
  LOGFONTA font = WatermarkFont(720);
  for (auto [id, text] : {std::pair<WORD, const char*>{1, "ODD"}, {2, "EVEN"}, {3, "FORM"}})
    ASSERT_EQ(AddWatermarkRecord(printer_.c_str(), id, text, text, &font, RGB(0, 0, 0), 0, 0, 0, 0), 1);
  CustomFormBody form{};
  strcpy(form.name, "Letterhead");
  form.paperId = DMPAPER_LETTER;
  strcpy(form.frontWatermark.name, "form");  // names match without regard to case
  form.frontWatermark.flag = 1;               // at the start of the page
  // The form is stored under paper number 640, the value that the last case puts in dmPaperSize to
  // select it.
  ASSERT_EQ(AddUserAssocFormRecord(printer_.c_str(), 640, form), 1);

  struct Case {
    const char* name;
    BYTE pairing, timing;
    SHORT paper;
    std::vector<std::vector<std::string>> pages;
  };
  // Three pages are the fewest that tell the pairings apart: page three gives ODD when alternating
  // and EVEN when the second id stays. The form's own watermark follows the document's and also
  // precedes the body.
  const Case cases[] = {
      {"alternating", 1, 1, DMPAPER_LETTER, {{"ODD", "BODY"}, {"EVEN", "BODY"}, {"ODD", "BODY"}}},
      {"first, then second", 0, 1, DMPAPER_LETTER, {{"ODD", "BODY"}, {"EVEN", "BODY"}, {"EVEN", "BODY"}}},
      {"end of page", 1, 0, DMPAPER_LETTER, {{"BODY", "ODD"}, {"BODY", "EVEN"}, {"BODY", "ODD"}}},
      {"custom form", 1, 1, 640, {{"ODD", "FORM", "BODY"}, {"EVEN", "FORM", "BODY"}, {"ODD", "FORM", "BODY"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode dm = Defaults();
    dm.pub.dmPaperSize = c.paper;
    UseWatermarks(dm, c.pairing, c.timing, 1, 2);
    DWORD job = Print(dm, 3, [](HDC dc, int) { DrawBody(dc); });
    ASSERT_GT(job, 0u);
    std::vector<PrintedPage> pages = PrintedPages(DecodeJob(standin::spooler::JobData(job)));
    ASSERT_EQ(pages.size(), c.pages.size());
    // Runs are compared in drawing order, so a watermark on the wrong side of the body fails the
    // case.
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(Texts(pages[i]), c.pages[i]) << "page " << i + 1;
  }
}

// A printer of the recording driver with the interface library as its configuration file:
// the driver answers the private escapes as each case scripts.
class DriverCheckTest : public DocumentEventTest {
 protected:
  // The base class prepares the machine and the interface library first, since libraryPath_ is
  // used here as both configuration and data file. The driver has to be registered before the
  // printer that names it.
  void SetUp() override {
    DocumentEventTest::SetUp();
    std::string driverFile = InstallDriverFile(recording::kDriverFile);
    standin::spooler::Driver driver;
    driver.name = kRecordingModel;
    driver.driverPath = driverFile;
    driver.configFile = libraryPath_;
    driver.dataFile = libraryPath_;
    ASSERT_TRUE(standin::spooler::AddDriver(driver));
    standin::spooler::Printer printer;
    printer.name = kRecordingPrinter;
    printer.driver = driver.name;
    printer.port = "LPT1:";
    ASSERT_TRUE(standin::spooler::AddPrinter(printer));
    // The test opens the driver file itself to reach its recorder through the exported ZbRecorder;
    // this handle must stay open for as long as recorder_ is used.
    driverLibrary_ = dlopen(standin::MapPath(std::string_view(driverFile)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(driverLibrary_) << dlerror();
    recorder_ = reinterpret_cast<PFN_ZbRecorder>(dlsym(driverLibrary_, "ZbRecorder"))();
    // One face that exists only in the device, so that the font list test can check that it is
    // left out.
    recorder_->setup.faces = {recording::DeviceFace{u"Courier (W1)", {u"Courier"}, ANSI_CHARSET, true}};
    recorder_->setup.escapeHandler = [this](ULONG code, ULONG inSize, void* in, ULONG outSize, void* out) -> ULONG {
      auto put = [&](DWORD value) {
        if (out && outSize >= 4) memcpy(out, &value, 4);
      };
      // A support query passes the escape number as its input. Membership in supported_ decides
      // the answer, so a test hides an escape by erasing it from the set.
      if (code == QUERYESCSUPPORT) {
        DWORD asked = 0;
        if (in && inSize >= 4) memcpy(&asked, in, 4);
        return supported_.count(asked) ? 1 : 0;
      }
      // The comma expression writes the version to the output buffer and then returns
      // versionResult_, so a case can combine a good version with a failed call.
      if (code == kEscDevmodeVersion) return put(version_), versionResult_;
      if (code == kEscWantsFontFamilies) return put(wantsFonts_), 1;
      return supported_.count(code) ? 1 : 0;
    };
    // Each test counts message boxes from zero, whatever the setup showed.
    standin::ClearMessageBoxes();
  }
  void TearDown() override {
    // The handler captures this fixture, so it is detached before anything is released. The
    // contexts' modules go next, then this test's own handle on the driver, and the machine last.
    if (recorder_) recorder_->setup.escapeHandler = nullptr;
    standin::gdi::ReleaseModules();
    if (driverLibrary_) dlclose(driverLibrary_);
    DocumentEventTest::TearDown();
  }
  DriverDevmode Record(BYTE language) {
    DriverDevmode dm = ModelDefaults(library_, kRecordingModel, kRecordingPrinter);
    // The language is part of the checksummed record, so it is set before the stamp.
    dm.priv.pdLanguage = language;
    StampDevmodeCrc(&dm);
    return dm;
  }
  HDC Create(BYTE language) {
    DriverDevmode dm = Record(language);
    return CreateDCW(u"WINSPOOL", u"Recording", nullptr, &dm.pub);
  }
  std::vector<const recording::Call*> Escapes(ULONG code) const {
    // The list holds pointers to recorded calls, not copies. Ask for a new list after
    // recorder_->calls has been cleared.
    std::vector<const recording::Call*> out;
    for (const recording::Call* c : recorder_->Of(INDEX_DrvEscape))
      if (c->escape == code) out.push_back(c);
    return out;
  }

  static constexpr const char* kRecordingModel = "Zembrik ML 1200";
  static constexpr const char* kRecordingPrinter = "Recording";
  // By default the driver knows the version and font escapes, and version 566 is above the limit
  // of 560, so a plain Create succeeds.
  std::set<DWORD> supported_ = {kEscDevmodeVersion, kEscWantsFontFamilies, kEscFontFamilies};
  DWORD version_ = 566, versionResult_ = 1, wantsFonts_ = 0;
  void* driverLibrary_ = nullptr;
  recording::Recorder* recorder_ = nullptr;
};

TEST_F(DriverCheckTest, ADriverBelowVersion560IsRefusedWithTheErrorBoxAndItsContextDeleted) {
  struct Case {
    const char* name;
    DWORD version, result;
    BYTE language;
    bool fontListEscape;
    bool accepted;
  };
  // The lowest accepted version is 560, and a version only counts when the escape reports success.
  // The wants-font-families escape is required for the journal language alone; the same driver
  // without it still serves the page language.
  const Case cases[] = {
      {"559", 559, 1, kLanguagePcl5, true, false},
      {"560", 560, 1, kLanguagePcl5, true, true},
      {"a failed answer", 566, 0, kLanguagePcl5, true, false},
      {"journal without the font list", 566, 1, kLanguageJournal, false, false},
      {"journal with it", 566, 1, kLanguageJournal, true, true},
      {"page language without it", 566, 1, kLanguagePcl5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::ClearMessageBoxes();
    version_ = c.version;
    versionResult_ = c.result;
    // supported_ keeps its contents between rounds, so a case must put the escape back as well as
    // take it out.
    if (c.fontListEscape)
      supported_.insert(kEscWantsFontFamilies);
    else
      supported_.erase(kEscWantsFontFamilies);
    HDC dc = Create(c.language);
    EXPECT_EQ(dc != nullptr, c.accepted);
    auto boxes = standin::RecordedMessageBoxes();
    if (c.accepted) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_TRUE(DeleteDC(dc));
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text,
                "The printer driver on this computer is too old for the printer Recording. Install the printer driver "
                "again and print the document once more.");
      EXPECT_EQ(boxes[0].caption, "Printer driver version");
      EXPECT_EQ(boxes[0].owner, nullptr);
    }
  }
  // Without the version escape nothing is checked.
  supported_.clear();
  // The journal language without the font escape was refused above. Here it passes, because a
  // driver that does not know the version escape skips both checks.
  HDC dc = Create(kLanguageJournal);
  EXPECT_TRUE(dc);
  DeleteDC(dc);
}

TEST_F(DriverCheckTest, AResetToARefusedDriverDeletesTheContextAndLaterCallsFindNoHandle) {
  HDC dc = Create(kLanguagePcl5);
  ASSERT_TRUE(dc);
  // The context was opened with a good version, so the refusal can only come from a check made
  // again during the reset.
  version_ = 559;
  DriverDevmode dm = Record(kLanguagePcl5);
  EXPECT_EQ(ResetDCW(dc, &dm.pub), nullptr);
  EXPECT_EQ(standin::RecordedMessageBoxes().size(), 1u);
  DOCINFOW info{sizeof(DOCINFOW), u"After", nullptr, nullptr, 0};
  // Clearing the error first makes sure that the invalid handle code comes from StartDocW and not
  // from the reset.
  SetLastError(0);
  EXPECT_LE(StartDocW(dc, &info), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  // The refused reset already deleted the context, so there is nothing left to delete.
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(DriverCheckTest, AJournalingDriverGetsTheContextsFontFamiliesWithoutItsDeviceOnlyFaces) {
  wantsFonts_ = 1;
  HDC dc = Create(kLanguageJournal);
  ASSERT_TRUE(dc);
  auto lists = Escapes(kEscFontFamilies);
  ASSERT_EQ(lists.size(), 1u);
  const std::vector<BYTE>& list = lists[0]->input;
  ASSERT_GT(list.size(), 0u);
  // The list is a run of fixed records of 64 bytes, 32 UTF-16 units each, with a terminated name
  // at the start of each record.
  ASSERT_EQ(list.size() % 64, 0u);
  std::vector<std::u16string> names;
  for (size_t at = 0; at < list.size(); at += 64) names.push_back(reinterpret_cast<const char16_t*>(&list[at]));
  EXPECT_NE(std::find(names.begin(), names.end(), u"Arial"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), u"Courier (W1)"), names.end());
  EXPECT_TRUE(DeleteDC(dc));
  // A driver that does not want them gets none.
  recorder_->calls.clear();
  // The driver still supports the question but answers 0, so the list must depend on the answer
  // and not on support alone.
  wantsFonts_ = 0;
  dc = Create(kLanguageJournal);
  ASSERT_TRUE(dc);
  EXPECT_TRUE(Escapes(kEscFontFamilies).empty());
  DeleteDC(dc);
}

TEST(VersionErrorText, OnlyAFormatWithOneStringConversionIsFilledIn) {
  // A doubled percent sign does not count as a conversion and comes out as one. Two %s, any other
  // conversion or a lone % at the end returns the text unchanged, so no conversion ever runs
  // without a matching argument.
  const std::pair<const char*, const char*> cases[] = {
      {"Printer %s is too old", "Printer Laser is too old"},
      {"100%% sure: %s", "100% sure: Laser"},
      {"No name here", "No name here"},
      {"%s and %s", "%s and %s"},
      {"%d pages for %s", "%d pages for %s"},
      {"%n%s", "%n%s"},
      {"ends in %", "ends in %"},
  };
  for (auto [text, shown] : cases) EXPECT_EQ(FormatVersionText(text, "Laser"), shown) << text;
}

// The printer's current settings: where the installed configuration (the accounting
// switch of this model among it) comes from.
void StoreCurrent(const std::string& printer, DriverDevmode dm) {
  // Stamps the copy only; the caller's record keeps its old checksum.
  StampDevmodeCrc(&dm);
  ASSERT_TRUE(standin::spooler::SetData(printer, "CurrentDevmode", REG_BINARY, &dm, sizeof dm));
}

TEST_F(DocumentEventTest, TheFirstPageAsksForTheAccountAndWritesTheNamesCancelSkipsTheJob) {
  LOGFONTA font = WatermarkFont(720);
  ASSERT_EQ(AddWatermarkRecord(printer_.c_str(), 1, "Draft", "DRAFT", &font, RGB(0, 0, 0), 0, 0, 0, 0), 1);
  DriverDevmode dm = Defaults();
  UseWatermarks(dm, 0, 1, 1, 1);
  std::string longName(50, 'N');
  standin::SetLogonUserName(longName);
  auto pjl = [](DWORD job) {
    // An empty result means that the job has no such line, which differs from a line with empty
    // fields.
    std::string out;
    for (const std::string& line : DecodeJob(standin::spooler::JobData(job)).PjlLines())
      if (line.find("ZJOBINFO") != std::string::npos) out = line;
    return out;
  };

  // Accounting off: no prompt, the names only (the user's cut to 40 characters).
  StoreCurrent(printer_, dm);
  DWORD job = Print(dm, 2, [](HDC dc, int) { DrawBody(dc); });
  ASSERT_GT(job, 0u);
  EXPECT_EQ(pjl(job), "@PJL ZJOBINFO USERID = \"" + std::string(40, 'N') + "\" HOSTID = \"ZBHOST\"");

  // On: the number the user confirms.
  dm.priv.pdAccounting = 1;
  // The switch is read from the printer's stored settings, so changing dm alone would not bring up
  // the prompt.
  StoreCurrent(printer_, dm);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zembrik\\Printers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            0);
  // The size of 6 covers the five digits and the terminator.
  RegSetValueExA(key, "Account ID1", 0, REG_SZ, reinterpret_cast<const BYTE*>("12345"), 6);
  DWORD count = 1, limit = 5;
  RegSetValueExA(key, "Number of Account IDs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
  RegSetValueExA(key, "Maximum Account ID Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&limit), 4);
  RegCloseKey(key);
  std::string error;
  // The script must be loaded before printing, because the prompt opens inside Print and waits for
  // this click.
  ASSERT_TRUE(standin::LoadInputScript("click 6694\n", &error)) << error;
  job = Print(dm, 2, [](HDC dc, int) { DrawBody(dc); });
  ASSERT_GT(job, 0u);
  EXPECT_EQ(pjl(job), "@PJL ZJOBINFO ACCOUNTNUMBER = \"12345\" USERID = \"" + std::string(40, 'N') +
                          "\" HOSTID = \"ZBHOST\"");
  std::vector<PrintedPage> pages = PrintedPages(DecodeJob(standin::spooler::JobData(job)));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"DRAFT", "BODY"}));

  // Cancel: the driver skips the job's pages, and no watermark is drawn.
  ASSERT_TRUE(standin::LoadInputScript("click 6695\n", &error)) << error;
  // Cancelling is no failure to the application: each GDI call succeeds and a job exists, but it
  // holds no pages.
  job = Print(dm, 2, [](HDC dc, int) { DrawBody(dc); });
  ASSERT_GT(job, 0u);
  EXPECT_TRUE(PrintedPages(DecodeJob(standin::spooler::JobData(job))).empty());
  // Takes the long logon name away again so that it does not stay set after this test.
  standin::SetLogonUserName("ZBUSER");
}

// The printer's stored value `name`, empty when missing.
std::vector<BYTE> Stored(const std::string& printer, const char* name) {
  // A missing value and a stored value of no bytes both come back empty.
  auto data = standin::spooler::GetData(printer, name);
  return data ? data->data : std::vector<BYTE>();
}

TEST_F(DocumentEventTest, ASettingsRecordAnApplicationSendsWithEscape5021BecomesThePrintersCurrent) {
  std::u16string name = standin::Utf8ToWide(printer_);
  DriverDevmode base = Defaults();
  StampDevmodeCrc(&base);
  // One context serves all the cases, so each must restore the stored data itself.
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &base.pub);
  ASSERT_TRUE(dc);
  StoreCurrent(printer_, base);
  // Read back after the stamped base was stored; a refused record must leave exactly these bytes.
  std::vector<BYTE> before = Stored(printer_, "CurrentDevmode");

  DriverDevmode sent = base;
  sent.pub.dmCopies = 7;
  strcpy(sent.priv.pdPrinterName, "Somebody Else");  // the store names the opened printer
  // The record fills the first 1256 bytes and 0xEE the rest, so any tail that slipped into the
  // store would show in the size check.
  std::vector<BYTE> longer(2000, 0xEE);
  memcpy(longer.data(), &sent, sizeof sent);
  DriverDevmode badMarker = sent;
  badMarker.priv.pdSignature2 = 0;
  DriverDevmode oldVersion = sent;
  oldVersion.priv.pdVersion = 565;
  struct Case {
    const char* name;
    const void* record;
    int size;
    bool plainUser;
    bool stored;
  };
  // One byte short of the 1256-byte record is refused, while extra bytes are allowed. The marker
  // and version cases have the right size, so only the altered field can cause the refusal.
  const Case cases[] = {
      {"1255 bytes", &sent, 1255, false, false},
      {"bad marker", &badMarker, 1256, false, false},
      {"another version", &oldVersion, 1256, false, false},
      {"no access", &sent, 1256, true, false},
      {"2000 bytes, its record only", longer.data(), 2000, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreCurrent(printer_, base);
    // A one-byte marker: a successful store replaces it with longer data, while a refusal leaves
    // the x.
    ASSERT_TRUE(standin::spooler::SetData(printer_, "DefDrvCfgData", REG_BINARY, "x", 1));
    standin::spooler::SetPlainUser(printer_, c.plainUser);
    ExtEscape(dc, int(kEscStoreDevmode), c.size, static_cast<LPCSTR>(c.record), 0, nullptr);
    // Full access returns before the next round, whose StoreCurrent needs to write.
    standin::spooler::SetPlainUser(printer_, false);
    std::vector<BYTE> now = Stored(printer_, "CurrentDevmode");
    if (c.stored) {
      ASSERT_EQ(now.size(), sizeof sent);
      EXPECT_EQ(memcmp(now.data(), &sent, sizeof sent), 0);
      EXPECT_GT(Stored(printer_, "DefDrvCfgData").size(), 1u);
    } else {
      EXPECT_EQ(now, before);
      EXPECT_EQ(Stored(printer_, "DefDrvCfgData"), std::vector<BYTE>{'x'});
    }
  }
  DeleteDC(dc);
}

TEST_F(DocumentEventTest, PrepareJobDevmodeResolvesTheJobsRecord) {
  HANDLE printer = OpenTestPrinter(printer_);
  // Logo is of type 5 and Seal of type 6, and a PCL XL job accepts only type 6. The tests below
  // use the pair to get one refused and one accepted overlay.
  ASSERT_EQ(AddMacroRecord(printer_.c_str(), 7, "Logo", 0, 5), 1);
  ASSERT_EQ(AddMacroRecord(printer_.c_str(), 9, "Seal", 0, 6), 1);
  LOGFONTA font = WatermarkFont(720);
  ASSERT_EQ(AddWatermarkRecord(printer_.c_str(), 4, "Front", "F", &font, 0, 0, 0, 0, 0), 1);
  // Id 300 is chosen because it does not fit in a byte, which is how the record holds a form's
  // watermark ids.
  ASSERT_EQ(AddWatermarkRecord(printer_.c_str(), 300, "Back", "B", &font, 0, 0, 0, 0, 0), 1);
  CustomFormBody form{};
  strcpy(form.name, "Letterhead");
  form.paperId = DMPAPER_LETTER;
  form.paperType = 3;
  strcpy(form.frontOverlay.name, "seal");
  form.frontOverlay.flag = 1;
  strcpy(form.backOverlay.name, "Logo");
  form.backOverlay.flag = 2;
  strcpy(form.frontWatermark.name, "Front");
  form.frontWatermark.flag = 0x101;  // low bytes are taken
  strcpy(form.backWatermark.name, "Back");
  form.backWatermark.flag = 1;
  ASSERT_EQ(AddUserAssocFormRecord(printer_.c_str(), 640, form), 1);
  // Copies the record out before freeing it. When no record is produced, out keeps its earlier
  // content, so the result has to be checked first.
  auto prepare = [&](const DriverDevmode& in, DriverDevmode& out) {
    DriverDevmode* slot = nullptr;
    int result = PrepareJobDevmode(printer, &slot, nullptr, &in.pub);
    if (slot) out = *slot;
    FreeJobDevmode(slot);
    return result;
  };
  DriverDevmode out;

  // A plain record: the page formats, the band memory, the job-mode byte.
  DriverDevmode in = Defaults();
  ASSERT_EQ(prepare(in, out), 1);
  EXPECT_EQ(out.priv.pdConvertedJob, 1);
  EXPECT_EQ(out.priv.pdPageFormat.paperId, WORD(out.pub.dmPaperSize));
  EXPECT_EQ(out.priv.pdPageFormat.orientation, out.pub.dmOrientation);
  // The rotated format swaps the sides, so its width is the height of the upright one.
  EXPECT_EQ(out.priv.pdPageFormatRotated.paperWidth, out.priv.pdPageFormat.paperHeight);
  EXPECT_EQ(out.priv.pdBandMemory, 1024u * 1024u);
  EXPECT_EQ(out.priv.pdWords596[0] | out.priv.pdWords596[1] | out.priv.pdWords596[2], 0);

  // Overlays: a PCL XL job takes macros of type 6; a name of another type is cleared.
  in = Defaults();
  ASSERT_EQ(in.priv.pdLanguage, kLanguagePclXl);
  // The spelling differs from the stored Logo in case only, so the name does match; it is cleared
  // because of the macro's type.
  strcpy(in.priv.pdString468, "LOGO");
  strcpy(in.priv.pdString532, "Seal");
  ASSERT_EQ(prepare(in, out), 1);
  EXPECT_STREQ(out.priv.pdString468, "");
  EXPECT_STREQ(out.priv.pdString532, "Seal");
  EXPECT_EQ(out.priv.pdWords596[0], 0);
  EXPECT_EQ(out.priv.pdWords596[1], 9);  // the second's, without pairing
  EXPECT_EQ(out.priv.pdWords596[2], 9);
  // With this byte set the first overlay gets its own id slot, so both slots now hold Seal's id 9.
  in.priv.pdByte466 = 1;
  strcpy(in.priv.pdString468, "Seal");
  ASSERT_EQ(prepare(in, out), 1);
  EXPECT_EQ(out.priv.pdWords596[0], 9);
  EXPECT_EQ(out.priv.pdWords596[1], 9);

  // A custom form: its choices' low bytes, paper type, overlays and watermark ids (one
  // above 255 is none).
  in = Defaults();
  in.pub.dmPaperSize = 640;
  ASSERT_EQ(prepare(in, out), 1);
  EXPECT_EQ(out.priv.pdPageFormat.paperId, 640);
  const BYTE* b = out.priv.pdBytes808;
  // In order: overlay flags 1 and 2, watermark id 4, 0 for id 300, then the two watermark flags,
  // both 1 since 0x101 keeps only its low byte, and paper type 3.
  EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3], b[4], b[5], b[6]}), (std::vector<int>{1, 2, 4, 0, 1, 1, 3}));
  EXPECT_STREQ(out.priv.pdString675, "seal");
  EXPECT_STREQ(out.priv.pdString739, "");  // Logo is of type 5
  // Seal resolves to its id 9, and the refused Logo leaves 0 beside its cleared name.
  EXPECT_EQ(out.priv.pdWords804[0], 9);
  EXPECT_EQ(out.priv.pdWords804[1], 0);

  // An output paper: with the job-mode byte 0x80 it is the job's paper; its geometry
  // carries the page in the page's shape, and with several pages per sheet both formats.
  in = Defaults();
  in.priv.pdOutputPaperSize = DMPAPER_A4;
  in.priv.pdConvertedJob = 0x80;
  ASSERT_EQ(prepare(in, out), 1);
  EXPECT_EQ(out.pub.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(out.priv.pdConvertedJob, 0x80);
  EXPECT_EQ(out.priv.pdOutputPageFormat.paperId, DMPAPER_A4);
  // Without the 0x80 byte the job keeps its Letter page, and A4 appears only as the resolved
  // paper. With nup code 1 the rotated format is filled as well, taking its width from the output
  // height.
  for (BYTE nup : {0, 1}) {
    SCOPED_TRACE(int(nup));
    in = Defaults();
    in.priv.pdOutputPaperSize = DMPAPER_A4;
    in.priv.pdNupCode = nup;
    ASSERT_EQ(prepare(in, out), 1);
    EXPECT_EQ(out.pub.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(out.priv.pdPageFormat.paperId, DMPAPER_LETTER);
    EXPECT_EQ(out.priv.pdPageFormat.resolvedPaperId, DMPAPER_A4);
    EXPECT_EQ(out.priv.pdPageFormat.resolvedPaperWidth, out.priv.pdOutputPageFormat.resolvedPaperWidth);
    if (nup) EXPECT_EQ(out.priv.pdPageFormatRotated.resolvedPaperWidth, out.priv.pdOutputPageFormat.resolvedPaperHeight);
  }

  // A failed merge frees the record and empties the slot.
  DriverDevmode* slot = reinterpret_cast<DriverDevmode*>(1);
  SetLastError(0);
  EXPECT_EQ(PrepareJobDevmode(nullptr, &slot, nullptr, &in.pub), -1);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
}

TEST_F(DriverCheckTest, TheEndOfAJournaledDocumentSendsTheInstructionAndPassEndPictures) {
  supported_.insert({kEscManualDuplexInfo, kEscInstructionPage, kEscBitmapPage});
  DWORD mode = 0, instructions = 1;
  // A copy of the fixture's handler, to which every escape but the duplex query is passed on.
  auto handler = recorder_->setup.escapeHandler;
  // The lambda refers to locals of this test, so it must not run once the body has ended; TearDown
  // detaches it as its first step.
  recorder_->setup.escapeHandler = [&, handler](ULONG code, ULONG inSize, void* in, ULONG outSize, void* out) {
    if (code != kEscManualDuplexInfo) return handler(code, inSize, in, outSize, out);
    ManualDuplexPageInfo info{600, 4800, 6336, instructions};
    if (out && outSize >= sizeof info) memcpy(out, &info, sizeof info);
    // The escape's return value carries the duplex mode, while the page measures and the
    // instruction switch travel in the buffer.
    return ULONG(mode);
  };
  // The pictures as the dialog library hands them out: the language library's bitmaps.
  HMODULE language = LoadLibraryA((std::string(standin::kDriverFolder) + "\\ZBQRN4DL.DLL").c_str());
  ASSERT_TRUE(language);
  auto size = [&](WORD id) {
    HRSRC found = FindResourceW(language, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RT_BITMAP_TYPE));
    return found ? size_t(SizeofResource(language, found)) : size_t(0);
  };
  size_t longEdge = size(6601), shortEdge = size(6602), passEnd = size(6603);
  FreeLibrary(language);
  // The product is zero if any of the three bitmaps was not found, so no expected size below can
  // be an accidental 0.
  ASSERT_GT(longEdge * shortEdge * passEnd, 0u);

  struct Case {
    const char* name;
    DWORD mode, instructions;
    std::vector<size_t> instructionPage, bitmapPage;  // the sizes each escape carried
  };
  // Mode 1 needs only the pass-end picture; modes 2 and 3 add an instruction page for the long or
  // the short edge. Clearing the instruction switch drops that page but keeps the pass-end
  // picture.
  const Case cases[] = {
      {"nothing due", 0, 1, {}, {}},
      {"one-sided", 1, 1, {}, {passEnd}},
      {"long edge", 2, 1, {longEdge}, {passEnd}},
      {"short edge", 3, 1, {shortEdge}, {passEnd}},
      {"long edge, no instruction pages", 2, 0, {}, {passEnd}},
  };
  auto sizes = [&](ULONG code) {
    std::vector<size_t> out;
    for (const recording::Call* c : Escapes(code)) out.push_back(c->input.size());
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mode = c.mode;
    instructions = c.instructions;
    HDC dc = Create(kLanguageJournal);
    ASSERT_TRUE(dc);
    // Cleared after the context is made, so that only escapes sent during the document are
    // counted.
    recorder_->calls.clear();
    DOCINFOW info{sizeof(DOCINFOW), u"Two-sided", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_EQ(sizes(kEscInstructionPage), c.instructionPage);
    EXPECT_EQ(sizes(kEscBitmapPage), c.bitmapPage);
    DeleteDC(dc);
  }
  // Without the dialog library the document ends as it is, and ENDDOC still succeeds.
  ASSERT_TRUE(DeleteFileA((std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL").c_str()));
  // This mode gave a pass-end picture above, so its absence now is due to the deleted library. The
  // driver is not even asked for the duplex state.
  mode = 2;
  HDC dc = Create(kLanguageJournal);
  ASSERT_TRUE(dc);
  recorder_->calls.clear();
  DOCINFOW info{sizeof(DOCINFOW), u"Two-sided", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(Escapes(kEscManualDuplexInfo).empty());
  EXPECT_TRUE(Escapes(kEscBitmapPage).empty());
  DeleteDC(dc);
}

}  // namespace
}  // namespace zbtest
