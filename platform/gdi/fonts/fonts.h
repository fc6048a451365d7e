// Fonts of a context: the faces it can use (the driver's device faces, read through its
// font queries, and the engine's TrueType faces), the choice of a face for a logical
// font, and realized fonts with their metrics and glyph advances in device units.
#pragma once

#include "platform/gdi/objects/objects.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace standin::gdi {

class Dc;

// A face a context can realize, with the metrics it reports in its own (notional) units.
struct FaceEntry {
  bool device = false;  // a face of the driver; else an engine TrueType face
  ULONG iFace = 0;      // the driver's face number (device faces)
  std::u16string name;  // "Courier (W1)", "Arial Bold"
  std::u16string family;
  std::vector<std::u16string> aliases;  // family aliases a device face lists
  std::vector<BYTE> charsets;
  BYTE pitchAndFamily = 0;  // as in a logical font: FIXED_PITCH or VARIABLE_PITCH, family
  USHORT weight = FW_NORMAL;
  bool italic = false;
  bool scalable = true;
  bool raster = false;  // an engine face of bitmaps only
  IFIMETRICS metrics{};
  bool Supports(BYTE charset) const;
};

// Face names compare without regard to case (ASCII letters).
bool SameFaceName(const std::u16string& a, const std::u16string& b);

// The faces of a context: its device faces first (none for a memory context), then the
// engine's faces.
std::vector<FaceEntry> FacesOf(Dc& dc);
// The engine's faces, read once per font list.
const std::vector<FaceEntry>& EngineFaceEntries();
// The face a logical font resolves to on the context: by face name among the device's and
// the engine's faces (the engine's only for OUT_TT_ONLY_PRECIS), then by the device faces'
// family aliases, then by the machine's font substitutes, then by pitch and family; a
// face that has the font's character set is preferred at each step.
FaceEntry MapFont(Dc& dc, const LOGFONTW& font);

struct RealizedFont {
  RealizedFont() = default;
  ~RealizedFont();
  RealizedFont(const RealizedFont&) = delete;
  RealizedFont& operator=(const RealizedFont&) = delete;

  FONTOBJ* object = nullptr;
  FaceEntry face;
  LOGFONTW logFont{};             // as asked
  double scaleX = 1, scaleY = 1;  // device pixels per notional unit
  double angle = 0;               // the escapement, radians counter-clockwise on the page
  // Device pixels; positions above the baseline are positive.
  double ascent = 0, descent = 0, emHeight = 0, externalLeading = 0, aveWidth = 0, maxWidth = 0;
  double underlinePosition = 0, underlineSize = 1, strikeOutPosition = 0, strikeOutSize = 1;
  LONG weight = FW_NORMAL;
  bool italic = false;
  BYTE charset = ANSI_CHARSET;
  // Device faces: the driver that answers their widths, and the face's glyph set.
  DHPDEV pdev = nullptr;
  PFN_DrvQueryAdvanceWidths advanceWidths = nullptr;
  std::vector<std::pair<std::pair<WCHAR, USHORT>, std::vector<HGLYPH>>> runs;  // {wcLow, count}, handles

  // The glyph handle of a character (a TrueType glyph index, or the device face's handle).
  HGLYPH GlyphOf(char16_t character) const;
  // The advance vectors of glyphs in 28.4 device units, along the baseline.
  bool Advances(const HGLYPH* glyphs, size_t count, std::vector<std::pair<double, double>>& out);
  // The unit vectors of the baseline and of "down" (towards the descent) on the page.
  std::pair<double, double> Baseline() const;
  std::pair<double, double> Down() const;

 private:
  std::unordered_map<HGLYPH, std::pair<double, double>> advanceCache_;
};

// The context's selected font, realized for its device and mapping (kept until either
// changes).
std::shared_ptr<RealizedFont> CurrentFont(Dc& dc);

}  // namespace standin::gdi
