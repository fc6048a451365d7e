// The interface library's document events on the real stack: documents printed through
// a printer device context of the family's graphics driver with the library as the
// printer's configuration file, their jobs decoded.
#include "support/job_decoder.h"
#include "ui/ui_test.h"

#include <standin/gdi.h>
#include <standin/messagebox.h>
#include <standin/spooler_store.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/document_event.h>
#include <win/gdi_text.h>
#include <win/spooler.h>

#include <common/rotation.h>
#include <win/kernel.h>

#include <cstring>
#include <functional>

namespace zbtest {
namespace {

class DocumentEventTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallDialogLibraries();
    AddUiPrinter(printer_, driver_);
  }
  DriverDevmode Defaults() { return ModelDefaults(library_, driver_, printer_.c_str()); }
  // A document of `pages` pages; the job id, 0 when a step failed.
  DWORD Print(DriverDevmode dm, int pages, const std::function<void(HDC, int)>& draw = {}) {
    StampDevmodeCrc(&dm);
    std::u16string name = standin::Utf8ToWide(printer_);
    HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &dm.pub);
    if (!dc) return 0;
    DOCINFOW info{sizeof(DOCINFOW), u"Events", nullptr, nullptr, 0};
    bool ok = StartDocW(dc, &info) > 0;
    DWORD job = standin::gdi::JobOf(dc);
    for (int page = 0; ok && page < pages; ++page) {
      ok = StartPage(dc) > 0;
      if (ok && draw) draw(dc, page);
      ok = ok && EndPage(dc) > 0;
    }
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
  PrintedRun state;
  for (const XlOperation& op : job.XlOperations()) {
    if (op.op == kBeginPage) pages.emplace_back();
    if (op.op == kSetBrushSource)
      if (const XlAttribute* rgb = op.Find(0x0B)) state.colour = rgb->value.Text();
    if (op.op == kSetCharAngle) state.angle = op.Find(0xA1)->value.Int();
    if (op.op == kSetCursor) state.x = op.Find(0x4C)->value.Int(0), state.y = op.Find(0x4C)->value.Int(1);
    if (op.op == kText && !pages.empty()) {
      PrintedRun run = state;
      run.text = op.Find(0xAB)->value.Text();
      pages.back().push_back(run);
    }
  }
  return pages;
}

std::string Rgb(BYTE r, BYTE g, BYTE b) { return std::string{char(r), char(g), char(b)}; }

LOGFONTA WatermarkFont(LONG twentieths, LONG escapement = 0) {
  LOGFONTA font{};
  font.lfHeight = twentieths;
  font.lfEscapement = font.lfOrientation = escapement;
  strcpy(font.lfFaceName, "Arial");
  return font;
}

// The watermark timing and ids of the settings record (pairing, timing, first, second).
void UseWatermarks(DriverDevmode& dm, BYTE pairing, BYTE timing, BYTE first, BYTE second) {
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
    StampDevmodeCrc(&dm);
    HDC ic = CreateICW(u"WINSPOOL", name.c_str(), nullptr, &dm.pub);
    ASSERT_TRUE(ic);
    LONG width = GetDeviceCaps(ic, HORZRES), height = GetDeviceCaps(ic, VERTRES);
    LOGFONTA device = font;
    device.lfHeight = -MulDiv(72, 600, 72);
    if (c.escapement == 450) device.lfEscapement = device.lfOrientation = ArcTanTenthDegrees(width, height);
    HFONT made = CreateFontIndirectA(&device);
    HGDIOBJ old = SelectObject(ic, made);
    SIZE extent{};
    GetTextExtentPoint32A(ic, "DRAFT", 5, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(ic, &metrics);
    SelectObject(ic, old);
    DeleteObject(made);
    DeleteDC(ic);
    int degrees = device.lfEscapement / 10;
    EXPECT_EQ(run.angle, degrees);
    // The text's top left corner (centred on the page, half the stored offset aside, the
    // text turned about it); the driver's cursor is on the baseline, the ascent below.
    int sine = SinDegrees(degrees), cosine = CosDegrees(degrees);
    LONG left = (c.x - MulDiv(extent.cy, sine, 10000) - MulDiv(extent.cx, cosine, 10000) + width) / 2;
    LONG top = (c.y - MulDiv(extent.cy, cosine, 10000) + MulDiv(extent.cx, sine, 10000) + height) / 2;
    EXPECT_NEAR(run.x, left + MulDiv(metrics.tmAscent, sine, 10000), 2);
    EXPECT_NEAR(run.y, top + MulDiv(metrics.tmAscent, cosine, 10000), 2);
  }
}

}  // namespace
}  // namespace zbtest
