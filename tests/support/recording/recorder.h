// The recording test driver (ZBRECDD.DLL) and the recording configuration module
// (ZBRECDA.DLL), as tests see them: the device a test sets up before it creates a
// context (hooks, surface kind, bands, device faces), every driver call with the engine
// objects it received decoded at the time of the call, and every document event with
// what it carried. Tests reach both through the modules' exports ZbRecorder and
// ZbEvents, on the same loaded copies the graphics interface uses.
#pragma once

#include <win/document_event.h>
#include <win/engine.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zbtest::recording {

inline constexpr const char* kDriverFile = "ZBRECDD.DLL";
inline constexpr const char* kConfigFile = "ZBRECDA.DLL";

struct DeviceFace {
  std::u16string name;
  std::vector<std::u16string> aliases;
  BYTE charset = ANSI_CHARSET;
  bool fixedPitch = false;
  bool bitmap = false;
  USHORT weight = FW_NORMAL;
};

struct DeviceSetup {
  FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;
  bool bitmapSurface = false;  // the surface is an engine bitmap (else a device surface)
  int bands = 1;               // above 1 the surface is marked for banding, one band tall
  LONG width = 800;
  LONG height = 1000;
  ULONG dpi = 100;
  bool mono = false;  // a two-entry palette
  std::vector<DeviceFace> faces;
  // The device's default font (empty: none).
  std::u16string defaultFace;
  // When set, DrvNextBand answers these origins in turn (the last one repeated).
  std::vector<POINTL> bandOrigins;
  bool failEnablePdev = false;
  bool failEnableSurface = false;
  bool failStartDoc = false;
  ULONG failError = 0;
  ULONG escapeResult = 1;  // what DrvEscape answers (PASSTHROUGH: its length)
  // When set, DrvEscape answers what this answers (code, input size, input, output size,
  // output), in place of the two rules above.
  std::function<ULONG(ULONG, ULONG, void*, ULONG, void*)> escapeHandler;
};

// What a brush carried: its colour, and for a realized one what DrvRealizeBrush got.
struct BrushSeen {
  bool present = false;
  ULONG solidColor = 0;
  bool realized = false;
  ULONG hatch = 0;
  ULONG patternFormat = 0;
  SIZEL patternSize{};
  std::vector<ULONG> patternColors;  // the translation of indexes 0 and 1
  std::vector<ULONG> patternPixels;  // the pattern's pixels as colours, row by row
};

struct PathBatch {
  FLONG flags = 0;
  std::vector<POINTFIX> points;
};

struct Call {
  ULONG index = 0;  // INDEX_Drv*
  // The clip: complexity, bounds and (enumerated) rectangles.
  bool hasClip = false;
  BYTE clipComplexity = 0;
  RECTL clipBounds{};
  std::vector<RECTL> clipRects;
  // Paths.
  std::vector<PathBatch> path;
  bool hasLine = false;
  LINEATTRS line{};
  std::vector<FLOAT_LONG> styles;
  XFORML xform{};
  BrushSeen stroke, fill;
  MIX mix = 0;
  FLONG fillMode = 0;
  POINTL brushOrigin{};
  // Blits.
  RECTL target{};
  POINTL sourcePoint{};
  RECTL sourceRect{};
  bool hasSource = false;
  ULONG sourceFormat = 0;
  SIZEL sourceSize{};
  std::vector<ULONG> sourceColors;  // the source rectangle's pixels through the translation
  ROP4 rop4 = 0;
  ULONG stretchMode = 0;
  // Text.
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> positions;
  std::u16string text;
  bool hasText = false;
  FLONG accel = 0;
  RECTL background{};
  bool hasOpaque = false;
  RECTL opaque{};
  std::vector<RECTL> extra;
  BrushSeen fore, back;
  ULONG fontFace = 0;
  FLONG fontType = 0;
  XFORML fontXform{};
  // Escapes and document calls.
  ULONG escape = 0;
  std::vector<BYTE> input;
  std::u16string docName;
  DWORD jobId = 0;
  FLONG flags = 0;
  POINTL bandOrigin{};
  std::vector<BYTE> devmode;  // DrvEnablePDEV's settings record
};

struct Recorder {
  DeviceSetup setup;
  // A deque: a call being recorded stays where it is while the engine calls back into
  // the driver (a brush realized in the middle of a fill).
  std::deque<Call> calls;
  int fontBlocksOut = 0;  // font-query blocks not yet handed back with DrvFree
  std::vector<const Call*> Of(ULONG index) const {
    std::vector<const Call*> out;
    for (const Call& c : calls)
      if (c.index == index) out.push_back(&c);
    return out;
  }
  // The pixels of the device behind a device surface (24 bits), for the engine's punts.
  SURFOBJ* backing = nullptr;
};

struct Event {
  int event = 0;
  HDC dc = nullptr;
  ULONG inSize = 0;
  std::vector<BYTE> devmode;  // the record the event saw (pre-events)
  BOOL informationContext = FALSE;
  std::u16string output;  // STARTDOC: the output name
  DWORD jobId = 0;        // STARTDOCPOST
  int escape = 0;         // ESCAPE
  std::vector<BYTE> escapeInput;
};

// What an action answers to keep the event's own result.
inline constexpr int kKeepResult = -1000;

struct Events {
  std::vector<Event> events;
  // A record answered at CREATEDCPRE and RESETDCPRE (in a local block the module frees at
  // the post-event), unless empty.
  std::vector<BYTE> answer;
  int preResult = DOCUMENTEVENT_SUCCESS;
  // The output name STARTDOC sets, unless empty.
  std::u16string output;
  // Runs after an event is recorded; its result, unless kKeepResult, is the event's.
  std::function<int(const Event&, ULONG inSize, PVOID in, ULONG outSize, PVOID out)> action;
  int liveBlocks = 0;  // answered records not yet freed
};

}  // namespace zbtest::recording

extern "C" {
typedef zbtest::recording::Recorder* (*PFN_ZbRecorder)();
typedef zbtest::recording::Events* (*PFN_ZbEvents)();
}
