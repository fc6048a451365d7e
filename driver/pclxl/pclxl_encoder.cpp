// PCL XL tokens in the little-endian binding, the palette cache of the page, and the
// brightness tables.
#include "driver/pclxl/pclxl_encoder.h"

#include <array>
#include <cstring>

#include "driver/alloc.h"
#include "driver/output/spool.h"

namespace {

// Curves through fixed points: each table is the piecewise-linear curve through its
// knots, so it maps 0 to 0 and 255 to 255 and never decreases.
struct Knot {
  // Interpolate relies on the knots rising in x, with the first at 0 and the last at 255; x is the
  // level looked up and y the level sent.
  int x, y;
};
struct Curve {
  Knot knots[4];
  int count;
};
// The index is the brightness value, and count limits the search, so the unused zero knots at the
// end of a shorter curve are not looked at.
constexpr Curve kCurves[kBrightnessTableCount] = {
    {{{0, 0}, {128, 109}, {255, 255}}, 3},            // darkest
    {{{0, 0}, {128, 118}, {255, 255}}, 3},            //
    {{{0, 0}, {255, 255}}, 2},                        // identity
    {{{0, 0}, {16, 31}, {128, 140}, {255, 255}}, 4},  //
    {{{0, 0}, {16, 47}, {128, 154}, {255, 255}}, 4},  //
    {{{0, 0}, {16, 62}, {128, 166}, {255, 255}}, 4},  //
    {{{0, 0}, {16, 77}, {128, 179}, {255, 255}}, 4},  //
    {{{0, 0}, {16, 91}, {128, 191}, {255, 255}}, 4},  //
    {{{0, 0}, {16, 107}, {128, 204}, {255, 255}}, 4},  // lightest
};

// Adding half the span before dividing rounds to the nearest level. With table 0 and x = 64 the
// segment is (0, 0) to (128, 109): (109 * 64 + 64) / 128 = 55, where the exact value is 54.5.
constexpr BYTE Interpolate(const Curve& c, int x) {
  for (int k = 1; k < c.count; ++k) {
    const Knot a = c.knots[k - 1], b = c.knots[k];
    // The first segment whose right end reaches x is taken; at a knot the formula gives exactly
    // the knot's y, so neighbouring segments meet without a step.
    if (x <= b.x) {
      int span = b.x - a.x;
      return BYTE((a.y * span + (b.y - a.y) * (x - a.x) + span / 2) / span);
    }
  }
  return 255;
}

constexpr BrightnessTableSet MakeTables() {
  BrightnessTableSet tables{};
  for (int t = 0; t < kBrightnessTableCount; ++t)
    for (int x = 0; x < 256; ++x) tables[size_t(t)][size_t(x)] = Interpolate(kCurves[t], x);
  return tables;
}

constexpr auto kTables = MakeTables();
// A changed knot or rounding rule that moves one of these levels stops the build.
static_assert(kTables[2][77] == 77 && kTables[0][128] == 109 && kTables[1][128] == 118);
static_assert(kTables[3][128] == 140 && kTables[8][128] == 204 && kTables[4][16] == 47 && kTables[8][16] == 107);

constexpr size_t kMaxPaletteEntries = 256;

// A small token under construction, written with one WriteSpool.
struct Token {
  // Nothing checks this bound. The longest tokens built here, the boxes and the real pair, take 11
  // bytes: a tag, eight value bytes and two for the attribute.
  BYTE bytes[16];
  ULONG n = 0;
  Token& U8(BYTE v) {
    bytes[n++] = v;
    return *this;
  }
  // Low byte first, as the binding requires: 0x1234 goes out as 34 12. U32 and F32 build on this
  // order.
  Token& U16(WORD v) { return U8(BYTE(v)).U8(BYTE(v >> 8)); }
  Token& U32(DWORD v) { return U16(WORD(v)).U16(WORD(v >> 16)); }
  // The float's bit pattern is copied, not converted to an integer, and then written like any
  // 32-bit value.
  Token& F32(FLOAT v) {
    DWORD bits;
    memcpy(&bits, &v, 4);
    return U32(bits);
  }
  // In PCL XL the attribute identifier follows its value, so this comes last in a chain.
  Token& Attr(BYTE attr) { return U8(xl::kAttrUByte).U8(attr); }
  void Write(DriverPdev* p) const { WriteSpool(p, bytes, n); }
};

// Type tag and element count of an array.
void ArrayHeader(DriverPdev* p, BYTE tag, WORD count) {
  Token t;
  t.U8(tag);
  // The count is itself a tagged value: 200 elements give C0 C8 after the array tag, 300 give C1
  // 2C 01.
  if (count < 256)
    t.U8(xl::kUByte).U8(BYTE(count));
  else
    t.U8(xl::kUInt16).U16(count);
  t.Write(p);
}

// Closes an array once its elements are written; header, elements and trailer must follow one
// another with no other output between them.
void AttrTrailer(DriverPdev* p, BYTE attr) { Token().Attr(attr).Write(p); }

}  // namespace

const BrightnessTableSet BrightnessTables = kTables;

const BYTE* BrightnessTable(BYTE brightness) { return BrightnessTables[brightness > 8 ? 4 : brightness].data(); }

void XlOperator(DriverPdev* p, BYTE op) { Token().U8(op).Write(p); }

void XlAttrUByte(DriverPdev* p, BYTE attr, BYTE v) { Token().U8(xl::kUByte).U8(v).Attr(attr).Write(p); }
void XlAttrUInt16(DriverPdev* p, BYTE attr, WORD v) { Token().U8(xl::kUInt16).U16(v).Attr(attr).Write(p); }
// The cast to WORD keeps the two's complement bits, so -1 is written as FF FF under the signed
// tag.
void XlAttrSInt16(DriverPdev* p, BYTE attr, SHORT v) { Token().U8(xl::kSInt16).U16(WORD(v)).Attr(attr).Write(p); }
void XlAttrReal32(DriverPdev* p, BYTE attr, FLOAT v) { Token().U8(xl::kReal32).F32(v).Attr(attr).Write(p); }

void XlAttrUInt16XY(DriverPdev* p, BYTE attr, WORD x, WORD y) {
  Token().U8(xl::kUInt16XY).U16(x).U16(y).Attr(attr).Write(p);
}
void XlAttrSInt16XY(DriverPdev* p, BYTE attr, SHORT x, SHORT y) {
  Token().U8(xl::kSInt16XY).U16(WORD(x)).U16(WORD(y)).Attr(attr).Write(p);
}
void XlAttrReal32XY(DriverPdev* p, BYTE attr, FLOAT x, FLOAT y) {
  Token().U8(xl::kReal32XY).F32(x).F32(y).Attr(attr).Write(p);
}
void XlAttrUInt16Box(DriverPdev* p, BYTE attr, WORD x1, WORD y1, WORD x2, WORD y2) {
  Token().U8(xl::kUInt16Box).U16(x1).U16(y1).U16(x2).U16(y2).Attr(attr).Write(p);
}
void XlAttrSInt16Box(DriverPdev* p, BYTE attr, SHORT x1, SHORT y1, SHORT x2, SHORT y2) {
  Token().U8(xl::kSInt16Box).U16(WORD(x1)).U16(WORD(y1)).U16(WORD(x2)).U16(WORD(y2)).Attr(attr).Write(p);
}

void XlAttrUByteArray(DriverPdev* p, BYTE attr, const BYTE* bytes, WORD n) {
  ArrayHeader(p, xl::kUByteArray, n);
  WriteSpool(p, bytes, n);
  AttrTrailer(p, attr);
}

namespace {
// Writes n 16-bit elements through a bounded staging buffer.
template <class Get>
void WriteWords(DriverPdev* p, WORD n, Get get) {
  // The size must stay even: used grows by two per element, so the buffer fills exactly after 256
  // elements and the equality test below cannot be stepped over.
  BYTE staging[512];
  ULONG used = 0;
  for (WORD i = 0; i < n; ++i) {
    WORD v = get(i);
    staging[used++] = BYTE(v);
    staging[used++] = BYTE(v >> 8);
    if (used == sizeof staging) {
      WriteSpool(p, staging, used);
      used = 0;
    }
  }
  // Sends the rest, which is empty when n is a multiple of 256.
  WriteSpool(p, staging, used);
}
}  // namespace

void XlAttrUInt16Array(DriverPdev* p, BYTE attr, const DWORD* values, WORD n) {
  ArrayHeader(p, xl::kUInt16Array, n);
  WriteWords(p, n, [&](WORD i) { return WORD(values[i]); });
  AttrTrailer(p, attr);
}

void XlAttrUInt16ArrayFromWords(DriverPdev* p, BYTE attr, const WORD* words, WORD n) {
  ArrayHeader(p, xl::kUInt16Array, n);
  WriteWords(p, n, [&](WORD i) { return words[i]; });
  AttrTrailer(p, attr);
}

void XlAttrSInt16Array(DriverPdev* p, BYTE attr, const SHORT* words, WORD n) {
  ArrayHeader(p, xl::kSInt16Array, n);
  WriteWords(p, n, [&](WORD i) { return WORD(words[i]); });
  AttrTrailer(p, attr);
}

void XlAttrRgbPalette(DriverPdev* p, BYTE attr, const DWORD* entries, WORD n) {
  // Keeps the stack buffer from overflowing; the array header uses the reduced n too, so the
  // announced count matches the bytes sent.
  if (n > kMaxPaletteEntries) n = kMaxPaletteEntries;
  BYTE data[3 * kMaxPaletteEntries];
  for (WORD i = 0; i < n; ++i) {
    data[3 * i] = BYTE(entries[i]);
    data[3 * i + 1] = BYTE(entries[i] >> 8);
    data[3 * i + 2] = BYTE(entries[i] >> 16);
  }
  // The count is in bytes, not entries: 256 colours announce 768, which still fits a WORD.
  ArrayHeader(p, xl::kUByteArray, WORD(3 * n));
  WriteSpool(p, data, 3u * n);
  AttrTrailer(p, attr);
}

void XlAttrGrayPalette(DriverPdev* p, BYTE attr, const DWORD* entries, WORD n) {
  if (n > kMaxPaletteEntries) n = kMaxPaletteEntries;
  const BYTE* table = BrightnessTable(p->brightness);
  BYTE data[kMaxPaletteEntries];
  for (WORD i = 0; i < n; ++i) {
    DWORD c = entries[i];
    // The weights 5, 9 and 2 add up to 16, so the shift keeps the level within 0 to 255: white
    // gives 4080 >> 4 = 255, pure red 1275 >> 4 = 79.
    unsigned level = (5u * BYTE(c) + 9u * BYTE(c >> 8) + 2u * BYTE(c >> 16)) >> 4;
    data[i] = table[level];
  }
  ArrayHeader(p, xl::kUByteArray, n);
  WriteSpool(p, data, n);
  AttrTrailer(p, attr);
}

// The four length bytes end the token; ImageBlocks in xl_image.cpp depends on that when it patches
// the length afterwards.
void XlEmbeddedData(DriverPdev* p, DWORD length) { Token().U8(xl::kEmbeddedData).U32(length).Write(p); }

void XlRawPoint(DriverPdev* p, SHORT x, SHORT y) { Token().U16(WORD(x)).U16(WORD(y)).Write(p); }

bool XlPaletteMatchesCache(const DriverPdev* p, BYTE colorSpace, ULONG n, const DWORD* entries) {
  // Space and count must agree before colours are compared, so a direct colour space, cached with
  // count 0, does not match an indexed one.
  if (p->xlColorSpace != colorSpace || p->xlPaletteCount != n) return false;
  if (n > kMaxPaletteEntries || (n && !p->xlPaletteCache)) return false;
  const auto* cached = static_cast<const DWORD*>(p->xlPaletteCache);
  // Only the three colour bytes count; a difference in the top byte does not cause the palette to
  // be sent again.
  for (ULONG i = 0; i < n; ++i)
    if ((cached[i] ^ entries[i]) & 0x00FFFFFF) return false;
  return true;
}

// Call this after the matching SetColorSpace has been written, since later calls skip output on
// the strength of it. With n = 0 entries may be null, as for the direct colours of XlImage.
void XlCachePalette(DriverPdev* p, BYTE colorSpace, ULONG n, const DWORD* entries) {
  if (n > kMaxPaletteEntries) n = kMaxPaletteEntries;
  p->xlColorSpace = colorSpace;
  p->xlPaletteCount = WORD(n);
  // Without cache memory the count stays 0, so a later test for a non-empty palette fails and the
  // palette is sent again.
  if (!p->xlPaletteCache)
    p->xlPaletteCount = 0;
  else if (n)
    memcpy(p->xlPaletteCache, entries, n * sizeof(DWORD));
}

// A translation without a table is passed on as no colours at all, and the padding below then
// fills the n entries.
void XlSetPalette(DriverPdev* p, XLATEOBJ* xlate, ULONG n) {
  bool table = xlate && xlate->pulXlate;
  XlSetPaletteEntries(p, table ? xlate->pulXlate : nullptr, table ? xlate->cEntries : 0, n);
}

void XlSetPaletteEntries(DriverPdev* p, const DWORD* given, ULONG have, ULONG n) {
  if (n == 0 || n > kMaxPaletteEntries) return;
  BYTE space = p->colorJob ? xl::kRgb : xl::kGray;
  const DWORD* entries = nullptr;
  DWORD* temporary = nullptr;
  // A table of exactly n colours is used in place. Any other length goes through a copy: 16 wanted
  // from 256 takes the first 16, 16 wanted from 2 pads 14 with zero.
  if (given && have == n) {
    entries = given;
  } else {
    temporary = static_cast<DWORD*>(DriverAlloc(n * sizeof(DWORD)));
    // Out of memory: neither the printer's colour space nor the cache has been touched yet.
    if (!temporary) return;
    if (!given) have = 0;
    for (ULONG i = 0; i < n; ++i) temporary[i] = i < have ? given[i] : 0;
    entries = temporary;
  }
  if (!XlPaletteMatchesCache(p, space, n, entries)) {
    XlAttrUByte(p, xl::kColorSpace, space);
    XlAttrUByte(p, xl::kPaletteDepth, xl::k8Bit);
    if (space == xl::kGray)
      XlAttrGrayPalette(p, xl::kPaletteData, entries, WORD(n));
    else
      XlAttrRgbPalette(p, xl::kPaletteData, entries, WORD(n));
    // The operator consumes the attributes before it, so it must come after them; the cache is
    // updated only then.
    XlOperator(p, xl::kSetColorSpace);
    XlCachePalette(p, space, n, entries);
  }
  // temporary is null when the caller's own table was used, so that table is not freed here.
  DriverFree(temporary);
}
