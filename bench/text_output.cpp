// PCL5 text: DrvTextOut of 80-glyph strings through the driver loaded by the engine host,
// into a PCL5 job whose printer writes are dropped: a resident face of character set 1 in
// default and individual placement, turned by 90 degrees, switching symbol sets every four
// characters (Cyrillic and Greek), clipped,
// a TrueType string printed with the device face FontSubstitutes pairs it with, and a
// TrueType string from a downloaded soft font, cold (a new document before each call:
// the font and its glyphs are sent) and warm (all on the printer).
// Glyphs and job bytes per second.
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
  auto* pdev = reinterpret_cast<DriverPdev*>(dc.Pdev());
  auto call = [&] {
    textOut(dc.SurfaceObject(), string, font, clip, nullptr, nullptr, fore, fore, nullptr, 0x0D0D);
  };
  // The bytes of one call, from a job that keeps them.
  size_t before = dc.JobBytes().size() + pdev->spoolCount;
  call();
  size_t bytesPerCall = dc.JobBytes().size() + pdev->spoolCount - before;
  if (which == kSoftFontWarm || which == kOutlineWarm) {
    before = dc.JobBytes().size() + pdev->spoolCount;
    call();
    bytesPerCall = dc.JobBytes().size() + pdev->spoolCount - before;
  }
  standin::engine::UseNullPrinter(true);
  for (auto _ : state) {
    if (which == kSoftFontCold || which == kOutlineCold) {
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

}  // namespace
