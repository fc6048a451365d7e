// A decoder of printer jobs for the tests: it reads back what the driver wrote (the
// Universal Exit Language, PJL lines, PCL5 escape sequences with their parameters and
// data, HP-GL/2 commands, and the PCL XL stream in its little-endian binding with
// attributes, operators and embedded data, and PCL raster graphics rebuilt as rows) so
// that tests assert on commands and pixels instead of comparing opaque bytes. Malformed input is reported in `errors`, never guessed at.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zbtest {

// One PCL command: a two-character escape (ESC E: family 'E', no terminator), or one
// parameter of a parameterized escape (ESC & l 2 6 A: family '&', group 'l', value "26",
// terminator 'A'). A combined escape (ESC & l 1 o 2 A) gives one command per parameter;
// terminators are upper-case. Commands that carry data (W, and & p X) hold it in `data`.
struct PclCommand {
  char family = 0;
  char group = 0;
  std::string value;
  char terminator = 0;
  std::vector<BYTE> data;

  // "&l26A", "*p-5X", "%-12345X", "E".
  std::string Text() const;
  long Number() const;
};

struct HpglCommand {
  std::string mnemonic;  // upper-case: "IN", "CO", "PW", ...
  std::string parameters;
};

// A PCL XL value: the data-type tag, the numbers of a scalar, xy pair, box or numeric
// array, and the bytes of a ubyte array.
struct XlValue {
  BYTE type = 0;
  std::vector<double> numbers;
  std::vector<BYTE> bytes;

  long Int(size_t index = 0) const;
  std::string Text() const;
};

struct XlAttribute {
  WORD id = 0;
  XlValue value;
};

// An operator with the attributes before it and the embedded data after it.
struct XlOperation {
  BYTE op = 0;
  std::vector<XlAttribute> attributes;
  std::vector<BYTE> data;

  const XlAttribute* Find(WORD id) const;
};

struct JobItem {
  enum class Kind { kUel, kPjl, kPcl, kText, kHpgl, kXlHeader, kXl };
  Kind kind = Kind::kText;
  size_t offset = 0;
  std::string text;  // PJL line without its line end, text bytes, or the XL stream header
  PclCommand pcl;
  HpglCommand hpgl;
  XlOperation xl;

  std::string Describe() const;
};

// One PCL raster graphic, rebuilt as rows: where it starts (the cursor when it began, in
// dots), the print direction it was sent in, its pixel depth (1, 2, 4 or 24 bits, from the
// palette in force), the declared size, the scaled size when the printer scales it, and its
// rows decoded from whichever compression methods carried them.
struct RasterGraphic {
  size_t offset = 0;
  int page = 0;  // form feeds before it
  long x = 0, y = 0;
  int direction = 0;  // 0, 90, 180 or 270
  int bitsPerPixel = 1;
  long width = 0;          // *r#S, 0 when not declared
  long declaredRows = 0;   // *r#T
  long scaledWidth = 0;    // dots, when the printer scales the graphic (*r3A)
  long scaledHeight = 0;
  std::vector<int> methods;  // the compression methods its data came in, in order
  std::vector<std::vector<BYTE>> rows;

  // The pixel value at column i of row j: a bit, a level, or 0x00RRGGBB at 24 bits.
  uint32_t Pixel(size_t j, long i) const;
  long RowPixels() const;
};

// A page rebuilt from its raster graphics. Ink images (1, 2 and 4 bits) start at 0 and
// take each graphic's non-zero pixels; colour images start white and take each pixel
// ANDed, as the bands are. `writes` counts the non-zero pixels each position took.
struct PageImage {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> writes;
  long outside = 0;  // non-zero pixels that fell outside the image

  PageImage(long w, long h, uint32_t background = 0);
  uint32_t At(long x, long y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct DecodedJob {
  std::vector<JobItem> items;
  std::vector<std::string> errors;
  std::vector<RasterGraphic> rasters;

  std::vector<std::string> PjlLines() const;
  std::vector<PclCommand> PclCommands() const;
  // Text() of every PCL command, in order.
  std::vector<std::string> PclTexts() const;
  std::vector<HpglCommand> HpglCommands() const;
  std::vector<XlOperation> XlOperations() const;
  size_t Count(JobItem::Kind kind) const;
  // The value of the last "@PJL SET <name> = <value>" line, if any.
  std::optional<std::string> PjlValue(const std::string& name) const;
  // One item per line, for failure messages.
  std::string Describe() const;
};

DecodedJob DecodeJob(const std::vector<BYTE>& bytes);

// The PCL5 font in force: the last "\e(s" attributes of a font selection, or the soft
// font selected by id ("\e(<id>X").
struct PclFont {
  std::string spacing, height, pitch, style, weight, typeface;
  long softFont = -1;
  // "4101T 12.0V", "4099T 10.0H", "id 7".
  std::string Describe() const;
};

// One character the PCL5 text of a job prints: the cursor of the last explicit move
// before it (dots; -1 for a coordinate not yet set) and how many characters came between
// that move and this one, the print direction, the symbol set ("19U") and font in force,
// its code (one byte, or two under a double-byte text parsing method: "\e&t38P" for a
// first byte of 0x80 and above, "\e&t21P" for every code) and, in the Windows symbol sets,
// the Unicode character it stands for (0 otherwise).
struct PrintedChar {
  size_t item = 0;  // index of its text item
  long x = -1, y = -1;
  size_t sinceMove = 0;
  int direction = 0;
  std::string symbolSet;
  PclFont font;
  std::vector<BYTE> code;
  int parsing = 0;
  char16_t character = 0;
};
// Every character printed as PCL5 text (HP-GL/2 and raster data aside).
std::vector<PrintedChar> PrintedText(const DecodedJob& job);
// Their characters as a string (codes of no known symbol set as '?').
std::u16string PrintedString(const std::vector<PrintedChar>& chars);
// Rebuilds the raster graphics of a decoded job (DecodeJob does this too), adding what it
// finds malformed to `errors`.
void DecodeRasters(DecodedJob& job);
// The raster graphics of one page (0-based) painted into an image of the given size.
PageImage RenderRasterPage(const DecodedJob& job, int page, long width, long height, bool colour);

}  // namespace zbtest
