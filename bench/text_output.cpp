// PCL5 text: DrvTextOut of 80-glyph strings through the driver loaded by the engine host,
// into a PCL5 job whose printer writes are dropped: a resident face of character set 1 in
// default and individual placement, turned by 90 degrees, switching symbol sets every four
// characters (Cyrillic and Greek), clipped,
// a TrueType string printed with the device face FontSubstitutes pairs it with, and a
// TrueType string from a downloaded soft font, cold (a new document before each call:
// the font and its glyphs are sent) and warm (all on the printer).
// PCL XL text (a resident face, TrueType outline soft fonts cold and warm) and text drawn
// as glyph outlines in PCL5 and PCL XL. Banded text of a 600-dpi colour halftoned-tile
// page: runs queued and replayed after their band as bitmap soft fonts (cold: a new
// document, glyphs rendered and downloaded; warm: the next page, fonts on the printer),
// and runs drawn into the band because a later fill overlaps them. Glyphs and job bytes
// per second.
#include <benchmark/benchmark.h>

#include "bench/driver_printer_machine.h"

#include <common/devmode.h>
#include <driver/pdev.h>
#include <win/gdi_types.h>
#include <standin/database.h>
#include <standin/engine.h>
#include <standin/engine_host.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kPrinter[] = "Zembrik Laser";
constexpr int kGlyphs = 80;

struct Machine {
  Machine() {
    root = BenchRoot("text-");
    driverPath = SetUpDriverPrinterMachine(root, kPrinter);
    const std::string pair = "Arial=Univers";
    standin::spooler::SetData(kPrinter, "FontSubstitutes", 3, pair.data(), DWORD(pair.size()));
    settings = standin::MakeSettingsRecord({.language = kLanguagePcl5});
    outlineSettings = settings;
    auto* dm = reinterpret_cast<DriverDevmode*>(outlineSettings.data());
    dm->pub.dmTTOption = DMTT_DOWNLOAD_OUTLINE;
    StampDevmodeCrc(dm);
  }
  ~Machine() {
    standin::CloseDatabase();
    fs::remove_all(root);
  }
  std::string root, driverPath;
  std::vector<BYTE> settings, outlineSettings;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

enum Case {
  kDefault, kIndividual, kTurned, kSymbolSets, kClipped, kSubstituted,
  kSoftFontCold, kSoftFontWarm,    // bitmap soft fonts (the default TrueType option)
  kOutlineCold, kOutlineWarm       // TrueType outline soft fonts
};

// Times `call` (the first calls measure a call's job bytes; warm: the second, with all on
// the printer; cold: a new document before each timed call), then the counters.
template <class Call>
void TimeTextCalls(benchmark::State& state, standin::DeviceContext& dc, Call call, bool cold, bool warm) {
  auto* pdev = reinterpret_cast<DriverPdev*>(dc.Pdev());
  size_t before = dc.JobBytes().size() + pdev->spoolCount;
  call();
  size_t bytesPerCall = dc.JobBytes().size() + pdev->spoolCount - before;
  if (warm) {
    before = dc.JobBytes().size() + pdev->spoolCount;
    call();
    bytesPerCall = dc.JobBytes().size() + pdev->spoolCount - before;
  }
  standin::engine::UseNullPrinter(true);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      dc.SendPage();
      dc.EndDoc();
      dc.StartDoc(u"Text benchmark");
      dc.StartPage();
      state.ResumeTiming();
    }
    call();
  }
  standin::engine::UseNullPrinter(false);
  state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphs);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerCall));
  state.counters["job bytes per call"] = double(bytesPerCall);
}

void BM_Pcl5TextOut(benchmark::State& state) {
  Machine& m = TheMachine();
  const Case which = Case(state.range(0));
  standin::EngineHost host;
  host.Load(m.driverPath);
  standin::DeviceContext dc(host, kPrinter);
  const bool outline = which == kOutlineCold || which == kOutlineWarm;
  dc.Create(outline ? m.outlineSettings : m.settings);
  dc.StartDoc(u"Text benchmark");
  dc.StartPage();
  ULONG face = 0;
  for (const standin::EnumeratedFace& f : dc.EnumerateDeviceFaces())
    if (f.faceName == u"CG Times (W1)") face = f.face;
  FONTOBJ* font = nullptr;
  const float s = 100.0f / 2048;
  const bool soft = which == kSoftFontCold || which == kSoftFontWarm || outline;
  if (which == kSubstituted)
    font = standin::engine::RealizeFont(u"Arial", XFORML{s, 0, 0, s, 0, 0});
  else if (soft)
    font = standin::engine::RealizeFont(u"Liberation Serif", XFORML{s, 0, 0, s, 0, 0});
  else
    font = dc.RealizeDeviceFace(face, 100, which == kTurned ? 90 : 0);
  std::u16string text;
  for (int i = 0; i < kGlyphs; ++i)
    // Groups of four Cyrillic and four Greek capitals: a symbol set of each group.
    text += which != kSymbolSets ? char16_t(u'a' + i % 26)
                                 : char16_t(i % 8 < 4 ? 0x0410 + i % 32 : 0x0391 + i % 17);
  STROBJ* string = nullptr;
  if (which == kSubstituted) {
    string = standin::engine::CreateTextString(font, text, {100, 400});
  } else if (soft) {
    // Glyph-index text: no device face stands in for it.
    standin::engine::StringLayout layout;
    layout.accel = SO_GLYPHINDEX_TEXTOUT;
    for (int i = 0; i < kGlyphs; ++i) {
      layout.glyphs.push_back(standin::engine::GlyphOfCharacter(font, text[size_t(i)]));
      layout.origins.push_back(POINTL{100 + 47 * i, 400});
    }
    string = standin::engine::CreateString(font, layout);
  } else {
    standin::engine::StringLayout layout;
    layout.text = text;
    layout.accel = (which == kDefault || which == kSymbolSets) ? SO_FLAG_DEFAULT_PLACEMENT : 0;
    for (int i = 0; i < kGlyphs; ++i) {
      layout.glyphs.push_back(HGLYPH(text[size_t(i)]));
      layout.origins.push_back(which == kTurned ? POINTL{2000, 4000 - 47 * i} : POINTL{100 + 47 * i, 400});
    }
    string = standin::engine::CreateString(font, layout);
  }
  CLIPOBJ* clip = which == kClipped ? standin::engine::CreateClip(RECTL{800, 0, 3000, 1000}) : nullptr;
  BRUSHOBJ* fore = standin::engine::CreateSolidBrush(dc.SurfaceObject(), 0);
  auto textOut = host.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut);
  auto call = [&] {
    textOut(dc.SurfaceObject(), string, font, clip, nullptr, nullptr, fore, fore, nullptr, 0x0D0D);
  };
  TimeTextCalls(state, dc, call, which == kSoftFontCold || which == kOutlineCold,
                which == kSoftFontWarm || which == kOutlineWarm);
  standin::engine::DeleteBrush(fore);
  if (clip) standin::engine::DeleteClip(clip);
  standin::engine::DeleteString(string);
  standin::engine::DeleteFont(font);
  dc.SendPage();
  dc.EndDoc();
}
BENCHMARK(BM_Pcl5TextOut)
    ->ArgName("case")
    ->Arg(kDefault)
    ->Arg(kIndividual)
    ->Arg(kTurned)
    ->Arg(kSymbolSets)
    ->Arg(kClipped)
    ->Arg(kSubstituted)
    ->Arg(kSoftFontCold)
    ->Arg(kSoftFontWarm)
    ->Arg(kOutlineCold)
    ->Arg(kOutlineWarm);

enum OtherCase { kXlResident, kXlSoftCold, kXlSoftWarm, kPcl5Outlines, kXlOutlines };

std::vector<BYTE> SettingsFor(BYTE language, SHORT ttOption) {
  std::vector<BYTE> record = standin::MakeSettingsRecord({.language = language});
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  dm->pub.dmTTOption = ttOption;
  StampDevmodeCrc(dm);
  return record;
}

void BM_XlAndOutlineTextOut(benchmark::State& state) {
  Machine& m = TheMachine();
  const OtherCase which = OtherCase(state.range(0));
  const bool xl = which != kPcl5Outlines;
  const bool outlines = which == kPcl5Outlines || which == kXlOutlines;
  standin::EngineHost host;
  host.Load(m.driverPath);
  standin::DeviceContext dc(host, kPrinter);
  dc.Create(SettingsFor(xl ? kLanguagePclXl : kLanguagePcl5, outlines ? DMTT_BITMAP : DMTT_DOWNLOAD_OUTLINE));
  dc.StartDoc(u"Text benchmark");
  dc.StartPage();
  const float s = 100.0f / 2048;
  FONTOBJ* font = nullptr;
  if (which == kXlResident) {
    for (const standin::EnumeratedFace& f : dc.EnumerateDeviceFaces())
      if (f.faceName == u"CG Times (W1)") font = dc.RealizeDeviceFace(f.face, 100);
  } else {
    font = standin::engine::RealizeFont(u"Liberation Serif", XFORML{s, 0, 0, s, 0, 0});
  }
  standin::engine::StringLayout layout;
  for (int i = 0; i < kGlyphs; ++i) {
    char16_t ch = char16_t(u'a' + i % 26);
    layout.text += ch;
    layout.glyphs.push_back(which == kXlResident ? HGLYPH(ch) : standin::engine::GlyphOfCharacter(font, ch));
    layout.origins.push_back(POINTL{100 + 47 * i, 400});
  }
  layout.accel = which == kXlResident ? SO_FLAG_DEFAULT_PLACEMENT : SO_GLYPHINDEX_TEXTOUT;
  STROBJ* string = standin::engine::CreateString(font, layout);
  BRUSHOBJ* fore = standin::engine::CreateSolidBrush(dc.SurfaceObject(), 0);
  auto textOut = host.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut);
  auto call = [&] { textOut(dc.SurfaceObject(), string, font, nullptr, nullptr, nullptr, fore, fore, nullptr, 0x0D0D); };
  TimeTextCalls(state, dc, call, which == kXlSoftCold, which == kXlSoftWarm);
  standin::engine::DeleteBrush(fore);
  standin::engine::DeleteString(string);
  standin::engine::DeleteFont(font);
  dc.SendPage();
  dc.EndDoc();
}
BENCHMARK(BM_XlAndOutlineTextOut)
    ->ArgName("case")
    ->Arg(kXlResident)
    ->Arg(kXlSoftCold)
    ->Arg(kXlSoftWarm)
    ->Arg(kPcl5Outlines)
    ->Arg(kXlOutlines);

enum BandedCase { kReplayedCold, kReplayedWarm, kRasterized };

// Each page: kRuns runs of the first band, queued; each overlapped by a small fill
// drawn after it (rasterized), or replayed after the band. The rest of the page is white.
void BM_BandedText(benchmark::State& state) {
  constexpr int kRuns = 8;
  Machine& m = TheMachine();
  const BandedCase which = BandedCase(state.range(0));
  standin::EngineHost host;
  host.Load(m.driverPath);
  standin::DeviceContext dc(host, kPrinter);
  std::vector<BYTE> record = standin::MakeSettingsRecord({.resolution = 600, .language = kLanguageTiles});
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  dm->pub.dmColor = DMCOLOR_COLOR;
  dm->priv.pdImageEnhance = 1;
  dm->priv.pdRenderSelect = 0;
  StampDevmodeCrc(dm);
  dc.Create(record);
  dc.StartDoc(u"Banded text benchmark");
  const float s = 40.0f / 2048;
  FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Serif", XFORML{s, 0, 0, s, 0, 0});
  standin::engine::StringLayout layout;
  layout.accel = SO_GLYPHINDEX_TEXTOUT;
  for (int i = 0; i < kGlyphs; ++i) {
    layout.glyphs.push_back(standin::engine::GlyphOfCharacter(font, char16_t(u'a' + i % 26)));
    layout.origins.push_back(POINTL{100 + 24 * i, 60});
  }
  STROBJ* string = standin::engine::CreateString(font, layout);
  BRUSHOBJ* fore = standin::engine::CreateSolidBrush(dc.SurfaceObject(), 0x0000FF);
  BRUSHOBJ* fill = standin::engine::CreateSolidBrush(dc.SurfaceObject(), 0x00FF00);
  auto textOut = host.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut);
  auto fillPath = host.Fn<PFN_DrvFillPath>(INDEX_DrvFillPath);
  auto page = [&] {
    dc.StartPage();
    dc.SendPage([&](const POINTL& o) {
      if (o.y != 0) return;
      for (int r = 0; r < kRuns; ++r) {
        textOut(dc.SurfaceObject(), string, font, nullptr, nullptr, nullptr, fore, fore, nullptr, 0x0D0D);
        if (which != kRasterized) continue;
        PATHOBJ* box = standin::engine::CreatePath();
        standin::engine::PathAddPolygon(box, {POINTFIX{100 * 16, 40 * 16}, POINTFIX{110 * 16, 40 * 16},
                                              POINTFIX{110 * 16, 50 * 16}, POINTFIX{100 * 16, 50 * 16}});
        fillPath(dc.SurfaceObject(), box, nullptr, fill, nullptr, 0x0D0D, FP_ALTERNATEMODE);
        EngDeletePath(box);
      }
    });
  };
  auto* pdev = reinterpret_cast<DriverPdev*>(dc.Pdev());
  if (which == kReplayedWarm) page();
  const size_t before = dc.JobBytes().size() + pdev->spoolCount;
  page();
  const size_t bytesPerPage = dc.JobBytes().size() + pdev->spoolCount - before;
  standin::engine::UseNullPrinter(true);
  for (auto _ : state) {
    if (which == kReplayedCold) {
      state.PauseTiming();
      dc.EndDoc();
      dc.StartDoc(u"Banded text benchmark");
      state.ResumeTiming();
    }
    page();
  }
  standin::engine::UseNullPrinter(false);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRuns * kGlyphs);
  state.counters["job bytes per page"] = double(bytesPerPage);
  standin::engine::DeleteBrush(fore);
  standin::engine::DeleteBrush(fill);
  standin::engine::DeleteString(string);
  standin::engine::DeleteFont(font);
  dc.EndDoc();
}
BENCHMARK(BM_BandedText)->ArgName("case")->Arg(kReplayedCold)->Arg(kReplayedWarm)->Arg(kRasterized);

}  // namespace
