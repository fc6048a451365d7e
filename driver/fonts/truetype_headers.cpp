// TrueType soft-font headers and characters on the wire, for PCL5 and PCL XL. Every
// multi-byte value a font carries is big-endian whatever the language's own byte order.
#include "driver/fonts/truetype_headers.h"

#include "driver/fonts/download.h"

#include "driver/output/format.h"
#include "driver/output/spool.h"
#include "driver/pclxl/pclxl_encoder.h"

#include <cstring>

namespace {

using xl::kBeginFontHeader, xl::kCharDataSize, xl::kEndFontHeader, xl::kFontFormat, xl::kFontHeaderLength,
    xl::kReadChar, xl::kReadFontHeader;

void Put16(BYTE* p, WORD v) { p[0] = BYTE(v >> 8), p[1] = BYTE(v); }
void Put32(BYTE* p, DWORD v) { Put16(p, WORD(v >> 16)), Put16(p + 2, WORD(v)); }
// Rounds up to a multiple of four, so 5 gives 8 and 8 stays 8. The size sums and the senders all
// rely on this one rule.
ULONG Padded(ULONG n) { return (n + 3) & ~3u; }

// Padding takes at most three of these bytes and the reserved header byte takes one, so four are
// enough.
constexpr BYTE kZeros[4] = {};

// Writes and adds to a running byte sum.
void Emit(DriverPdev* pdev, const BYTE* bytes, ULONG n, BYTE* sum) {
  WriteSpool(pdev, bytes, n);
  // The PCL XL sender passes a null sum because its font header ends without a checksum.
  if (sum)
    for (ULONG i = 0; i < n; ++i) *sum = BYTE(*sum + bytes[i]);
}

// A table's bytes in pieces of at most `piece`, then its padding.
void EmitTable(DriverPdev* pdev, const BYTE* table, ULONG length, ULONG piece, BYTE* sum) {
  // A table of 70000 bytes with a piece of 32767 goes out as 32767, 32767 and 4466 bytes. An empty
  // table writes nothing here.
  for (ULONG at = 0; at < length; at += piece) Emit(pdev, table + at, length - at < piece ? length - at : piece, sum);
  Emit(pdev, kZeros, Padded(length) - length, sum);
}

// A segment head: signature and a 16- or 32-bit size.
void EmitSegmentHead(DriverPdev* pdev, char a, char b, DWORD size, bool wide, BYTE* sum) {
  BYTE head[6] = {BYTE(a), BYTE(b)};
  // The size counts only the data behind the head. The narrow form keeps the low 16 bits, so a
  // format-15 segment must not exceed 65535 bytes.
  if (wide) {
    Put32(head + 2, size);
  } else {
    Put16(head + 2, WORD(size));
  }
  Emit(pdev, head, wide ? 6 : 4, sum);
}

// Tables must leave in the order of gt.table, because BuildGtSegment computed the directory
// offsets in that order. The gdir entry has no bytes to send.
void EmitGtData(DriverPdev* pdev, const TrueTypeView& tt, const GtSegment& gt, ULONG piece, BYTE* sum) {
  Emit(pdev, gt.directory, gt.directoryLength, sum);
  for (WORD i = 0; i < gt.count; ++i)
    if (gt.table[i] >= 0) EmitTable(pdev, tt.Table(gt.table[i]), tt.Length(gt.table[i]), piece, sum);
}

const BYTE* Os2(const TrueTypeView& tt) { return tt.Table(kTtOs2); }

}  // namespace

namespace {
// The entries stand in tag order, with -1 where "gdir" sorts between "fpgm" and "head". The list
// must not outgrow kGtMaxEntries, and its length is repeated as `listed` in both functions below.
constexpr int kGtAll[] = {kTtCvt, kTtFpgm, -1, kTtHead, kTtHhea, kTtHmtx, kTtMaxp, kTtPrep};
// hhea and hmtx are left out here: the class-1 characters of these fonts carry their own advance
// and side bearing.
constexpr int kGtXlDbcs[] = {kTtCvt, kTtFpgm, -1, kTtHead, kTtMaxp, kTtPrep};
}  // namespace

// Must count exactly what BuildGtSegment lays out. For the double-byte set with cvt of 10 bytes,
// head of 54, maxp of 32 and no fpgm or prep, it is 12 + (16 + 12) + 16 + (16 + 56) + (16 + 32) =
// 176.
uint64_t GtSegmentSize(const TrueTypeView& tt, bool xlDbcs) {
  const int* list = xlDbcs ? kGtXlDbcs : kGtAll;
  int listed = xlDbcs ? 6 : 8;
  uint64_t size = 12;
  // The test for -1 comes first so that gdir never reaches tt.Length; it always counts as an entry
  // of 16 bytes without data.
  for (int i = 0; i < listed; ++i)
    if (list[i] < 0 || tt.Length(list[i])) size += 16 + (list[i] < 0 ? 0 : Padded(tt.Length(list[i])));
  return size;
}

void BuildGtSegment(const TrueTypeView& tt, bool xlDbcs, GtSegment* gt) {
  *gt = GtSegment{};
  const int* list = xlDbcs ? kGtXlDbcs : kGtAll;
  int listed = xlDbcs ? 6 : 8;
  for (int i = 0; i < listed; ++i)
    if (list[i] < 0 || tt.Length(list[i])) gt->table[gt->count++] = list[i];
  // The sfnt search fields need the largest power of two not above the count. Six entries give
  // power 4 and selector 2, hence 64, 2 and 32 in the directory. gdir keeps the count at one or
  // more, so the last field cannot go negative.
  WORD power = 1, selector = 0;
  while (power * 2 <= gt->count) power *= 2, ++selector;
  BYTE* d = gt->directory;
  Put32(d, 0x00010000);
  Put16(d + 4, gt->count);
  Put16(d + 6, WORD(power * 16));
  Put16(d + 8, selector);
  Put16(d + 10, WORD((gt->count - power) * 16));
  gt->directoryLength = 12 + 16u * gt->count;
  // Offsets count from the start of the directory, so the first table follows it directly: with
  // eight entries, at 12 + 128 = 140.
  uint64_t at = gt->directoryLength;
  for (WORD i = 0; i < gt->count; ++i) {
    BYTE* e = d + 12 + 16 * i;
    int t = gt->table[i];
    // Only the tag is written for gdir; its checksum, offset and length stay zero from the reset
    // of *gt.
    if (t < 0) {
      Put32(e, MakeTag("gdir"));
      continue;
    }
    ULONG length = tt.Length(t);
    Put32(e, TrueTypeTag(t));
    Put32(e + 4, TableChecksum(tt.Table(t), length));
    Put32(e + 8, DWORD(at));
    // The directory records the true length, while the next offset moves on by the padded one: a
    // table of 54 bytes pushes its successor 56 bytes further.
    Put32(e + 12, length);
    at += Padded(length);
  }
  gt->size = at;
}

// Reads the weight class at offset 4 and the PANOSE bytes at 33 and 34, so os2 must hold at least
// 35 bytes; the table index demands 78.
void StrokeAndSerifFromOs2(const BYTE* os2, BYTE* strokeWeight, BYTE* serifStyle) {
  static constexpr signed char kByClass[10] = {0, -7, -6, -3, -1, 0, 1, 3, 4, 7};
  static constexpr signed char kByPanose[12] = {0, 0, -6, -4, -2, 0, 1, 2, 3, 4, 5, 7};
  WORD weightClass = Be16(os2 + 4);
  BYTE panoseWeight = os2[34], panoseSerif = os2[33];
  signed char weight = 0;
  // A class outside 1 to 9 leaves the choice to the PANOSE weight: class 400 with PANOSE weight 8
  // gives 3. If neither is in range the weight stays 0. Negative weights are stored in two's
  // complement, so -3 becomes 253.
  if (weightClass >= 1 && weightClass <= 9) {
    weight = kByClass[weightClass];
  } else if (panoseWeight < 12) {
    weight = kByPanose[panoseWeight];
  }
  *strokeWeight = BYTE(weight);
  // The switch picks the low part, then 64 is added for PANOSE serif 11 and 13 and 128 for the
  // others. Serif 3 gives 6 + 128 = 134, serif 11 gives 64, and an unlisted 0 gives 128.
  BYTE serif = 0;
  switch (panoseSerif) {
    case 2: case 8: case 15: serif = 7; break;
    case 3: serif = 6; break;
    case 4: case 5: case 6: serif = 5; break;
    case 7: serif = 2; break;
    case 9: serif = 4; break;
    case 10: serif = 3; break;
    case 12: serif = 1; break;
    case 14: serif = 8; break;
    default: break;
  }
  *serifStyle = BYTE(serif + ((panoseSerif == 11 || panoseSerif == 13) ? 64 : 128));
}

// head, OS/2 and post must be present, as the table index guarantees; PCLT and the IFI metrics may
// be missing and have fallbacks. The segment built here in `gt` is the one to pass to the writer
// with the returned size.
uint64_t FillPclTrueTypeHeader(BYTE* h, BYTE* cc, GtSegment* gt, const TrueTypeView& tt, FONTOBJ* font, bool format16,
                                WORD fontId) {
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  const BYTE* head = tt.Table(kTtHead);
  const BYTE* os2 = Os2(tt);
  // The table index drops a PCLT shorter than 54 bytes, so a non-null pointer covers the reads
  // below, up to offset 52.
  const BYTE* pclt = tt.Table(kTtPclt);
  const BYTE* post = tt.Table(kTtPost);
  // Fields that are not set below go out as zero.
  memset(h, 0, kPclTrueTypeHeaderSize);
  bool fixed = ifi && (ifi->jWinPitchAndFamily & 1);
  Put16(h, 72);
  h[2] = format16 ? 16 : 15;
  h[3] = format16 ? 3 : 11;
  h[4] = pclt ? pclt[13] : 3;
  // The extents of the head table's bounding box are differences of signed values: xMin -200 and
  // xMax 1800 give a width of 2000.
  Put16(h + 8, WORD(SHORT(Be16(head + 40)) - SHORT(Be16(head + 36))));
  Put16(h + 10, WORD(SHORT(Be16(head + 42)) - SHORT(Be16(head + 38))));
  // 0 stands for fixed pitch and 1 for proportional. Format 16 asks the engine's pitch flag,
  // format 15 the post table's fixed-pitch field.
  h[13] = format16 ? (fixed ? 0 : 1) : (Be32(post + 12) ? 0 : 1);
  Put16(h + 14, 56);
  WORD pitch = 0;
  // A fixed font uses its average width, another one the advance of its break character. When the
  // character map lacks that character, or there are no metrics, the pitch stays 0.
  if (fixed) {
    pitch = WORD(ifi->fwdAveCharWidth);
  } else if (ifi) {
    HGLYPH breakGlyph = 0;
    SHORT lsb = 0;
    if (CmapGlyphIndex(tt, ifi->wcBreakChar, &breakGlyph)) GlyphMetrics(tt, breakGlyph, &pitch, &lsb);
  }
  Put16(h + 16, pitch);
  if (pclt) {
    h[20] = pclt[10], h[21] = pclt[11];
  } else {
    h[20] = 0x04, h[21] = 0x00;
  }
  h[22] = pclt ? pclt[51] : 0;
  h[23] = pclt ? pclt[12] : 224;
  BYTE weight = 0, serif = 0;
  StrokeAndSerifFromOs2(os2, &weight, &serif);
  h[24] = pclt ? pclt[50] : weight;
  // The typeface goes low byte first, unlike the Put16 fields: font id 0x0102 puts 2 in h[25] and
  // 1 in h[26]. The PCLT bytes are swapped for the same reason.
  if (format16) {
    h[25] = BYTE(fontId), h[26] = BYTE(fontId >> 8);
  } else {
    h[25] = pclt ? pclt[15] : 254;
    h[26] = pclt ? pclt[14] : 0;
  }
  // Covers a PCLT typeface or font id of zero: the header never goes out with both bytes zero.
  if (!h[25] && !h[26]) h[25] = 254;
  h[27] = pclt ? pclt[52] : serif;
  h[28] = 2;
  WORD upem = tt.UnitsPerEm();
  Put16(h + 32, WORD(upem + Be16(os2 + 74)));
  Put16(h + 34, Be16(os2 + 2));
  Put16(h + 38, tt.NumGlyphs());
  if (pclt) {
    h[42] = pclt[16], h[43] = pclt[17];
    memcpy(h + 44, pclt + 4, 4);
  } else {
    Put16(h + 42, Be16(os2 + 70));
  }
  // The name field has a fixed width of 16 bytes, filled with spaces and without a terminator.
  memset(h + 48, ' ', 16);
  // dpwszFaceName is a byte offset into the metrics block. The loop checks each character against
  // cjThis, so a name without a terminator stops at the end of the block.
  if (ifi && ifi->dpwszFaceName > 0 && ULONG(ifi->dpwszFaceName) < ifi->cjThis) {
    const auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    WCHAR face[16];
    ULONG chars = 0;
    while (chars < 16 && ULONG(ifi->dpwszFaceName) + 2 * (chars + 1) <= ifi->cjThis && name[chars])
      face[chars] = name[chars], ++chars;
    char ansi[16];
    ULONG written = 0;
    // The limit of 16 is in bytes, so a name that needs two bytes per character is cut to the
    // field. Nothing written leaves the spaces.
    EngUnicodeToMultiByteN(ansi, 16, &written, face, chars * 2);
    memcpy(h + 48, ansi, written);
  }
  Put16(h + 64, upem);
  // Both values scale with the em: 2048 units give -409 here and 102 in the next field.
  Put16(h + 66, WORD(-SHORT(upem / 5)));
  Put16(h + 68, WORD(upem / 20));
  h[70] = 1;
  static constexpr BYTE kComplement[kCharacterComplementSize] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
  memcpy(cc, kComplement, sizeof kComplement);
  BuildGtSegment(tt, false, gt);
  // Header, CC, (CE,) PA, GT head and data, null segment, reserved byte and checksum.
  if (format16) return 72 + 14 + 14 + 16 + 6 + gt->size + 6 + 2;
  // Narrow heads take 4 bytes, so CC is 4 + 8 and PA is 4 + 10; wide heads take 6 and format 16
  // adds a CE of 6 + 8. A segment added to WriteTrueTypeHeader must be counted here too, or the
  // announced length no longer matches the bytes sent.
  return 72 + 12 + 14 + 4 + gt->size + 4 + 2;
}

uint64_t BuildXlTrueTypeHeader(BYTE* h, GtSegment* gt, const TrueTypeView& tt, bool dbcs) {
  memset(h, 0, kXlTrueTypeHeaderSize);
  Put16(h + 2, 629);
  h[4] = 1;
  Put16(h + 6, tt.NumGlyphs());
  BuildGtSegment(tt, dbcs, gt);
  // The GT head and the null segment take 6 bytes each: a segment of 176 bytes makes a header of 8
  // + 6 + 176 + 6 = 196.
  return kXlTrueTypeHeaderSize + 6 + gt->size + 6;
}

namespace {

// Format 15 takes 16-bit segment sizes and table writes of at most 32,767 bytes; format
// 16 takes 32-bit sizes, the CE segment and table pieces of 32,768.
void WriteTrueTypeHeader(DriverPdev* pdev, const BYTE* header, const BYTE* cc, const TrueTypeView& tt,
                         const GtSegment& gt, WORD fontId, ULONG size, bool format16) {
  // `size` must be the count FillPclTrueTypeHeader returned for the same format, since the printer
  // takes that many bytes as font data.
  WriteSpoolFormat(pdev, "\x1B*c%dD\x1B)s%dW", int(fontId), int(size));
  // The checksum leaves out the first 64 bytes, so they bypass Emit; summing starts with the last
  // 8 bytes of the header.
  WriteSpool(pdev, header, 64);
  BYTE sum = 0;
  Emit(pdev, header + 64, 8, &sum);
  EmitSegmentHead(pdev, 'C', 'C', kCharacterComplementSize, format16, &sum);
  Emit(pdev, cc, kCharacterComplementSize, &sum);
  if (format16) {
    static constexpr BYTE kCe[8] = {0, 0, 0, 2, 0xFF, 0xFF, 0, 0};
    EmitSegmentHead(pdev, 'C', 'E', sizeof kCe, true, &sum);
    Emit(pdev, kCe, sizeof kCe, &sum);
  }
  EmitSegmentHead(pdev, 'P', 'A', 10, format16, &sum);
  // The ten PANOSE bytes start at offset 32 of OS/2.
  Emit(pdev, Os2(tt) + 32, 10, &sum);
  EmitSegmentHead(pdev, 'G', 'T', DWORD(gt.size), format16, &sum);
  EmitGtData(pdev, tt, gt, format16 ? 32768 : 32767, &sum);
  EmitSegmentHead(pdev, char(0xFF), char(0xFF), 0, format16, &sum);  // the null segment
  Emit(pdev, kZeros, 1, &sum);                                         // reserved
  // The negated sum brings the summed bytes and this one to 0 modulo 256: a sum of 0xC5 gives
  // 0x3B.
  BYTE check = BYTE(-sum);
  WriteSpool(pdev, &check, 1);
}

}  // namespace

void WriteTrueTypeHeader15(DriverPdev* pdev, const BYTE* header, const BYTE* cc, const TrueTypeView& tt,
                           const GtSegment& gt, WORD fontId, ULONG size) {
  WriteTrueTypeHeader(pdev, header, cc, tt, gt, fontId, size, false);
}

void WriteTrueTypeHeader16(DriverPdev* pdev, const BYTE* header, const BYTE* cc, const TrueTypeView& tt,
                           const GtSegment& gt, WORD fontId, ULONG size) {
  WriteTrueTypeHeader(pdev, header, cc, tt, gt, fontId, size, true);
}

namespace {

// Leaves the font header open; the caller sends its blocks and then EndFontHeader.
void BeginXlFontHeader(DriverPdev* pdev, WORD fontId) {
  XlSoftFontName(pdev, fontId);
  XlAttrUByte(pdev, kFontFormat, 0);
  XlOperator(pdev, kBeginFontHeader);
}

// The block length is a 16-bit attribute, so n must not exceed 65535. Callers pass the small fixed
// parts and the directory.
void XlHeaderBlock(DriverPdev* pdev, const BYTE* bytes, ULONG n) {
  XlAttrUInt16(pdev, kFontHeaderLength, WORD(n));
  XlOperator(pdev, kReadFontHeader);
  XlEmbeddedData(pdev, n);
  WriteSpool(pdev, bytes, n);
}

}  // namespace

// The whole header travels as one block whose length is announced first, so `size` must match the
// bytes written below. DownloadXlTrueTypeFont refuses a single-byte font whose header exceeds
// 65535 bytes.
void SendXlTrueTypeHeader(DriverPdev* pdev, const BYTE* header, const TrueTypeView& tt, const GtSegment& gt,
                          WORD fontId, ULONG size) {
  BeginXlFontHeader(pdev, fontId);
  XlAttrUInt16(pdev, kFontHeaderLength, WORD(size));
  XlOperator(pdev, kReadFontHeader);
  XlEmbeddedData(pdev, size);
  WriteSpool(pdev, header, kXlTrueTypeHeaderSize);
  EmitSegmentHead(pdev, 'G', 'T', DWORD(gt.size), true, nullptr);
  EmitGtData(pdev, tt, gt, 32768, nullptr);
  static constexpr BYTE kNull[6] = {0xFF, 0xFF, 0, 0, 0, 0};
  WriteSpool(pdev, kNull, sizeof kNull);
  XlOperator(pdev, kEndFontHeader);
}

// Each part gets its own block, so only the single block has to fit 16 bits and not the whole
// header.
void SendXlDbcsTrueTypeHeader(DriverPdev* pdev, const BYTE* header, const TrueTypeView& tt, const GtSegment& gt,
                              WORD fontId) {
  BeginXlFontHeader(pdev, fontId);
  XlHeaderBlock(pdev, header, kXlTrueTypeHeaderSize);
  BYTE head[6] = {'G', 'T'};
  Put32(head + 2, DWORD(gt.size));
  XlHeaderBlock(pdev, head, 6);
  XlHeaderBlock(pdev, gt.directory, gt.directoryLength);
  for (WORD i = 0; i < gt.count; ++i) {
    if (gt.table[i] < 0) continue;
    const BYTE* table = tt.Table(gt.table[i]);
    ULONG length = tt.Length(gt.table[i]);
    for (ULONG at = 0; at < length; at += 32768) {
      ULONG n = length - at < 32768 ? length - at : 32768;
      // Only a table's last block carries the padding: 40001 bytes go as 32768 and then 7233 + 3.
      // As 32768 is itself a multiple of four, data and padding together never exceed it.
      ULONG pad = at + n == length ? Padded(length) - length : 0;
      XlAttrUInt16(pdev, kFontHeaderLength, WORD(n + pad));
      XlOperator(pdev, kReadFontHeader);
      XlEmbeddedData(pdev, n + pad);
      WriteSpool(pdev, table + at, n);
      WriteSpool(pdev, kZeros, pad);
    }
  }
  static constexpr BYTE kNull[6] = {0xFF, 0xFF, 0, 0, 0, 0};
  XlHeaderBlock(pdev, kNull, sizeof kNull);
  XlOperator(pdev, kEndFontHeader);
}

void SendTrueTypeChar(DriverPdev* pdev, WORD code, HGLYPH glyph, const BYTE* data, ULONG length) {
  WriteSpoolFormat(pdev, "\x1B*c%uE", unsigned(code));
  BYTE head[8] = {15, 0, 2, 15};
  // The size field counts itself, the glyph index and the data, which is why DownloadTrueTypeGlyph
  // refuses lengths above 65531.
  Put16(head + 4, WORD(length + 4));
  Put16(head + 6, WORD(glyph));
  // The checksum covers the size, the glyph index and the glyph data, but not the first two head
  // bytes, the descriptor bytes or the short heads of later pieces.
  BYTE sum = BYTE(head[4] + head[5] + head[6] + head[7]);
  ULONG at = 0;
  bool first = true;
  do {
    // The piece limits keep each announced count within 32767: 8 + 32757 + 2 for a first piece
    // that is also the last, 2 + 32763 + 2 for a later one. A glyph of 40000 bytes is announced as
    // 32765 and then 2 + 7243 + 2 = 7247.
    ULONG room = first ? kFirstCharPiece : kNextCharPiece;
    ULONG n = length - at < room ? length - at : room;
    // An empty glyph, such as a part without outline, is last at once and still gets its head and
    // trailer.
    bool last = at + n == length;
    ULONG headBytes = first ? 8 : 2;
    WriteSpoolFormat(pdev, "\x1B(s%dW", int(headBytes + n + (last ? 2 : 0)));
    if (!first) head[1] = 1;
    WriteSpool(pdev, head, headBytes);
    Emit(pdev, data + at, n, &sum);
    at += n;
    first = false;
    if (last) {
      BYTE trailer[2] = {0, BYTE(-sum)};
      WriteSpool(pdev, trailer, 2);
      break;
    }
  } while (true);
}

void SendXlCharData(DriverPdev* pdev, HGLYPH glyph, const BYTE* data, ULONG length, bool class1, SHORT leftSideBearing,
                    WORD advance) {
  // The size inside the head leaves out the first two bytes, while CharDataSize counts everything:
  // 100 glyph bytes give 104 and 106 in class 0, 108 and 110 in class 1. The caller must have
  // opened the character and given its code.
  BYTE head[10] = {1, BYTE(class1 ? 1 : 0)};
  ULONG headBytes = class1 ? 10 : 6;
  if (class1) {
    Put16(head + 2, WORD(length + 8));
    Put16(head + 4, WORD(leftSideBearing));
    Put16(head + 6, advance);
    Put16(head + 8, WORD(glyph));
  } else {
    Put16(head + 2, WORD(length + 4));
    Put16(head + 4, WORD(glyph));
  }
  XlAttrUInt16(pdev, kCharDataSize, WORD(length + headBytes));
  XlOperator(pdev, kReadChar);
  XlEmbeddedData(pdev, length + headBytes);
  WriteSpool(pdev, head, headBytes);
  WriteSpool(pdev, data, length);
}
