// Text of the journal path. Language 4 gets glyph images in glyph sets and glyph-index
// text records; the languages played back through this driver get font objects and
// character strings for device fonts and the families the interface library listed, and
// filled glyph outlines for any other font.
#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/fonts/device_faces.h"
#include "driver/fonts/device_fonts.h"
#include "driver/fonts/lengths.h"
#include "driver/journal/journal.h"
#include "driver/text/glyph_clip.h"
#include "driver/text/text_run.h"

#include <cmath>
#include <cstring>

using namespace journal;

namespace {

// Windows error code for lack of memory. OutlineText compares the last error with it to tell a
// memory failure from a brush that cannot be selected.
constexpr ULONG kNoMemory = 8;

// Sets the last error and hands back FALSE, so a caller can report and leave in one return
// statement.
BOOL Fail(ULONG error) {
  EngSetLastError(error);
  return FALSE;
}

// An iSolidColor of 0xFFFFFFFF marks a brush that is not one solid colour. Such a brush and a null
// brush both give 0, so text records carry a plain 24-bit colour in each case.
DWORD SolidOf(BRUSHOBJ* brush) {
  if (!brush) return 0;
  if (brush->iSolidColor != 0xFFFFFFFF) return brush->iSolidColor & 0xFFFFFF;
  return 0;
}

// The string's glyphs with their positions, in a block of the allocation list.
GLYPHPOS* CollectGlyphs(DriverPdev* p, STROBJ* text, ULONG* count) {
  *count = 0;
  // At least one element is allocated, so a null result means failed memory and never an empty
  // string. The caller releases the block with Free.
  ULONG n = text->cGlyphs;
  auto* out = static_cast<GLYPHPOS*>(AllocationListAlloc(p->allocList, (n ? n : 1) * sizeof(GLYPHPOS)));
  if (!out) return nullptr;
  // A non-null pgp means the engine has the whole glyph array at hand. Otherwise the glyphs arrive
  // in batches and must be enumerated from the start.
  if (text->pgp) {
    memcpy(out, text->pgp, n * sizeof(GLYPHPOS));
    *count = n;
    return out;
  }
  STROBJ_vEnumStart(text);
  ULONG have = 0;
  BOOL more;
  do {
    ULONG got = 0;
    GLYPHPOS* batch = nullptr;
    more = STROBJ_bEnum(text, &got, &batch);
    // The bound on have keeps the copy inside the block even if the batches deliver more than
    // cGlyphs entries. The count returned is what really arrived.
    for (ULONG i = 0; i < got && have < n; ++i) out[have++] = batch[i];
  } while (more);
  *count = have;
  return out;
}

void Free(DriverPdev* p, void* block) {
  if (block) AllocationListFree(p->allocList, block);
}

// The text angle of a font transform in tenths of a degree.
LONG TextAngle(const XFORML& m) {
  FLOATL m11 = m.eM11, m12 = m.eM12, m21 = m.eM21, m22 = m.eM22;
  // Exact quarter turns are answered here without the table. The y axis points down, so a baseline
  // running up the page has a negative m12 and counts as 90 degrees.
  if (m12 == 0 && m21 == 0) {
    if (m11 > 0 && m22 > 0) return 0;
    if (m11 < 0 && m22 < 0) return 1800;
  }
  if (m11 == 0 && m22 == 0) {
    if (m12 < 0 && m21 > 0) return 900;
    if (m12 > 0 && m21 < 0) return 2700;
  }
  static const float kTangents[90] = {
      0.0000000f, 0.0174551f, 0.0349208f, 0.0524078f, 0.0699268f, 0.0874887f, 0.1051042f, 0.1227846f, 0.1405408f,
      0.1583844f, 0.1763270f, 0.1943803f, 0.2125566f, 0.2308682f, 0.2493280f, 0.2679492f, 0.2867454f, 0.3057307f,
      0.3249197f, 0.3443276f, 0.3639702f, 0.3838640f, 0.4040262f, 0.4244748f, 0.4452287f, 0.4663077f, 0.4877326f,
      0.5095254f, 0.5317094f, 0.5543091f, 0.5773503f, 0.6008606f, 0.6248694f, 0.6494076f, 0.6745085f, 0.7002075f,
      0.7265425f, 0.7535541f, 0.7812856f, 0.8097840f, 0.8390996f, 0.8692867f, 0.9004040f, 0.9325151f, 0.9656888f,
      1.0000000f, 1.0355303f, 1.0723687f, 1.1106125f, 1.1503684f, 1.1917536f, 1.2348972f, 1.2799416f, 1.3270448f,
      1.3763819f, 1.4281480f, 1.4825610f, 1.5398650f, 1.6003345f, 1.6642795f, 1.7320508f, 1.8040478f, 1.8807265f,
      1.9626105f, 2.0503038f, 2.1445069f, 2.2460368f, 2.3558524f, 2.4750869f, 2.6050891f, 2.7474774f, 2.9042109f,
      3.0776835f, 3.2708526f, 3.4874144f, 3.7320508f, 4.0107809f, 4.3314759f, 4.7046301f, 5.1445540f, 5.6712818f,
      6.3137515f, 7.1153697f, 8.1443464f, 9.5143645f, 11.4300523f, 14.3006662f, 19.0811367f, 28.6362533f,
      57.2899616f};
  // m11 = 0 is an infinite ratio: no tangent exceeds it.
  LONG a = 900;
  if (m11 != 0) {
    // The search takes the first tangent above the ratio, so an angle between two entries goes up
    // to the next whole degree. For m11 = 2 and m12 = -1 the ratio is 0.5; entry 26 is 0.4877 and
    // entry 27 is 0.5095, which gives 270. A ratio beyond the last entry keeps 900.
    float ratio = std::fabs(m12 / m11);
    for (int i = 0; i < 90; ++i)
      if (kTangents[i] > ratio) {
        a = i * 10;
        break;
      }
  }
  // The table knows just the first quadrant, so the signs of m11 and m12 move the result into the
  // right one. With a = 270, both negative gives 1530, m11 alone negative with m12 positive gives
  // 2070, and both positive gives 3330.
  if (m11 < 0 && m12 < 0) return 1800 - a;
  if (m11 < 0 && m12 > 0) return a + 1800;
  if (m11 > 0 && m12 > 0) return 3600 - a;
  return a;
}

// Rounds both components to whole units first, so the length is computed from integers.
LONG Length(FLOATL x, FLOATL y) { return IntHypot(LONG(std::lround(x)), LONG(std::lround(y))); }

void CopyName(WCHAR* field, size_t chars, const IFIMETRICS* ifi, PTRDIFF offset) {
  // Clearing the whole field ends a shorter name with zeros and leaves an absent name empty.
  memset(field, 0, chars * sizeof(WCHAR));
  // The offset counts bytes from the start of the metrics. Zero means no name, and an offset at or
  // past cjThis, or a negative one turned unsigned, is rejected before it is read.
  if (!offset || ULONG(offset) >= ifi->cjThis) return;
  const auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + offset);
  // Characters left before the end of the metrics block. It stops the copy when a name has no
  // terminator inside the block.
  size_t limit = (ifi->cjThis - ULONG(offset)) / sizeof(WCHAR);
  for (size_t i = 0; i < chars && i < limit && name[i]; ++i) field[i] = name[i];
}

// Turns the font's metrics and its transform into the logical font stored in the create record.
// Sizes come from transforming design units, so the result is in device units.
void BuildFont(const IFIMETRICS* ifi, const XFORML& m, FLONG fontType, EXTLOGFONTW* f) {
  memset(f, 0, sizeof *f);
  LOGFONTW& lf = f->elfLogFont;
  FLOATL em = ifi->fwdUnitsPerEm;
  // A negative height asks for the em height rather than the cell height. With 2048 units per em
  // and eM22 = 0.05, the product 102.4 rounds to 102 and the height becomes -102.
  lf.lfHeight = -Length(m.eM21 * em, m.eM22 * em);
  LONG tall = Length(m.eM21 * 1000, m.eM22 * 1000), wide = Length(m.eM11 * 1000, m.eM12 * 1000);
  FLOATL average = ifi->fwdAveCharWidth;
  // Equal scales on both axes leave the width at 0, which lets the font keep its natural
  // proportions. If eM11 is 0.04 and eM22 is 0.05, the lengths are 40 and 50, so a width is given:
  // an average of 1000 units yields 40.
  lf.lfWidth = tall == wide ? 0 : Length(m.eM11 * average, m.eM12 * average);
  lf.lfEscapement = lf.lfOrientation = TextAngle(m);
  LONG weight = ifi->usWinWeight;
  // Simulated bold is expressed as a heavier weight, limited to 900: 400 becomes 700, while 700
  // would reach 1000 and is held at 900.
  if (fontType & FO_SIM_BOLD) weight = weight + 300 > 900 ? 900 : weight + 300;
  lf.lfWeight = weight;
  lf.lfItalic = (ifi->fsSelection & FM_SEL_ITALIC) || (fontType & FO_SIM_ITALIC) ? 1 : 0;
  lf.lfUnderline = (ifi->fsSelection & FM_SEL_UNDERSCORE) ? 1 : 0;
  lf.lfStrikeOut = (ifi->fsSelection & FM_SEL_STRIKEOUT) ? 1 : 0;
  lf.lfCharSet = ifi->jWinCharSet;
  lf.lfPitchAndFamily = ifi->jWinPitchAndFamily;
  lf.lfOutPrecision = 3;
  lf.lfClipPrecision = 2;
  lf.lfQuality = 1;
  CopyName(lf.lfFaceName, 32, ifi, ifi->dpwszFamilyName);
  CopyName(f->elfFullName, 64, ifi, ifi->dpwszUniqueName);
  CopyName(f->elfStyle, 32, ifi, ifi->dpwszStyleName);
  memcpy(f->elfVendorId, ifi->achVendId, 4);
  f->elfCulture = ifi->ulPanoseCulture;
  f->elfPanose = ifi->panose;
}

// Compares the family name with a table of fixed slots, 32 characters wide. Without a table or a
// usable name offset the answer is false, which sends a TrueType font to OutlineText.
bool FamilyListed(const DriverPdev* p, const IFIMETRICS* ifi) {
  if (!p->fontFamilyList || !ifi->dpwszFamilyName || ULONG(ifi->dpwszFamilyName) >= ifi->cjThis) return false;
  const auto* family = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
  size_t limit = (ifi->cjThis - ULONG(ifi->dpwszFamilyName)) / sizeof(WCHAR);
  // Folds the letters a to z alone; accented letters and other scripts must match exactly.
  auto fold = [](WCHAR c) { return WCHAR(c >= u'a' && c <= u'z' ? c - 32 : c); };
  const auto* names = static_cast<const WCHAR*>(p->fontFamilyList);
  for (WORD k = 0; k < p->fontFamilyCount; ++k) {
    const WCHAR* name = names + size_t(k) * 32;
    size_t i = 0;
    for (; i < 32 && i < limit; ++i) {
      if (fold(name[i]) != fold(family[i])) break;
      // The characters are already known to be equal here, so a zero means both names end
      // together.
      if (!name[i]) return true;
    }
    // A name that fills all 32 characters has no terminator in its slot. It matches if the family
    // name also ends there, by its own terminator or by the end of the metrics.
    if (i == 32 && (i >= limit || !family[i])) return true;
  }
  return false;
}

void ExtraRectangles(DriverPdev* p, SURFOBJ* surface, CLIPOBJ* clip, RECTL* extra, BRUSHOBJ* brush, POINTL* origin) {
  // The array has no count and ends at a rectangle whose four fields are all zero. Rectangles are
  // filled with the brush through the pattern copy operation 0xF0F0.
  if (!extra || !brush) return;
  for (RECTL* r = extra; r->left || r->top || r->right || r->bottom; ++r)
    JournalBitBlt(p, surface, nullptr, nullptr, clip, nullptr, r, nullptr, nullptr, brush, origin, 0xF0F0);
}

// One EXTTEXTOUTW of the character form for glyphs [first, last) of the string.
BOOL CharacterRecord(DriverPdev* p, STROBJ* text, const GLYPHPOS* glyphs, ULONG count, ULONG first, ULONG last,
                     RECTL* opaque, const XFORML& m) {
  // The range is half open. An empty one succeeds without writing a record, the opaque rectangle
  // included.
  ULONG n = last - first;
  if (!n) return TRUE;
  // A 76-byte header, then 2 bytes of character and 4 bytes of advance per glyph. Three glyphs
  // take 94 bytes, with the characters at offset 76 and the advances at 82.
  ULONG size = 76 + 6 * n;
  auto* record = static_cast<BYTE*>(AllocationListAlloc(p->allocList, size));
  if (!record) return Fail(kNoMemory);
  ExtTextOutRecord r{};
  r.type = kExtTextOutW;
  r.size = size;
  // In a fixed-pitch string the first position is the reference and the others follow from
  // ulCharInc. Starting at glyph 3 with an increment of 20 and a first x of 100 gives 160.
  if (text->ulCharInc) {
    r.x = LONG(first) * LONG(text->ulCharInc) + glyphs[0].ptl.x;
    r.y = glyphs[0].ptl.y;
  } else {
    r.x = glyphs[first].ptl.x;
    r.y = glyphs[first].ptl.y;
  }
  r.count = n;
  r.stringOffset = 76;
  // Without the original string, or when that string already holds glyph indexes, the record
  // carries glyph handles as indexes and option 0x10 says so.
  bool indexes = !text->pwszOrg || (text->flAccel & SO_GLYPHINDEX_TEXTOUT);
  r.options = (opaque ? 2 : 0) | (indexes ? 0x10 : 0);
  if (opaque) r.rect = *opaque;
  r.arrayOffset = 76 + 2 * n;
  memcpy(record, &r, sizeof r);
  auto* chars = reinterpret_cast<WCHAR*>(record + 76);
  for (ULONG i = 0; i < n; ++i) chars[i] = indexes ? WCHAR(glyphs[first + i].hg) : text->pwszOrg[first + i];
  auto* advances = reinterpret_cast<LONG*>(record + 76 + 2 * n);
  for (ULONG i = 0; i < n; ++i) {
    ULONG g = first + i;
    LONG advance = 0;
    // The last glyph of the range keeps an advance of 0, since no following glyph in the record
    // depends on it.
    if (i + 1 < n && g + 1 < count) {
      if (text->ulCharInc) {
        advance = LONG(text->ulCharInc);
      } else {
        LONG dx = glyphs[g + 1].ptl.x - glyphs[g].ptl.x, dy = glyphs[g + 1].ptl.y - glyphs[g].ptl.y;
        // The advance is the distance to the next glyph, so it also works on a rotated baseline.
        // On a baseline running right, a step from x = 100 to x = 90 measures 10 and is then
        // negated to -10.
        advance = IntHypot(dx, dy);
        // A step against the baseline's direction is a negative advance.
        if (double(dx) * m.eM11 + double(dy) * m.eM12 < 0) advance = -advance;
      }
    }
    // Copied bytewise because the array may start off a 4-byte boundary: with three characters it
    // begins at offset 82.
    memcpy(&advances[i], &advance, 4);
  }
  JournalWriteCounted(p, record, size);
  Free(p, record);
  return TRUE;
}

// Writes a glyph's bitmap the first time its set needs it. A glyph without a bitmap is left
// unmarked, so the next string using it asks the font again.
void GlyphImage(DriverPdev* p, FONTOBJ* font, GlyphSetEntry* set, HGLYPH glyph) {
  if (IsGlyphSent(set, glyph)) return;
  GLYPHDATA* data = nullptr;
  HGLYPH h = glyph;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
      !data->gdf.pgb)
    return;
  const GLYPHBITS* bits = data->gdf.pgb;
  // Rows of the one-bit image are padded to whole bytes. A glyph 13 pixels wide and 20 high has 2
  // bytes a row and 40 bytes in all, making a record of 80 bytes.
  ULONG row = (ULONG(bits->sizlBitmap.cx) + 7) / 8;
  ULONG m = row * ULONG(bits->sizlBitmap.cy);
  GlyphImageRecord r{kGlyphImage, 40 + m, set->handle, glyph, bits->ptlOrigin.x, bits->ptlOrigin.y,
                     ULONG(bits->sizlBitmap.cx), ULONG(bits->sizlBitmap.cy), 40, m};
  // The header and the bits are written separately, so the full record size is counted once
  // beforehand.
  JournalCount(p, r.size);
  JournalWrite(p, &r, sizeof r);
  JournalWrite(p, bits->aj, m);
  MarkGlyphSent(set, glyph);
}

BOOL GlyphText(DriverPdev* p, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
               RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  JournalSetBkMode(p, 1);
  JournalSetRop2(p, mix & 0xFF);
  JournalSetBkColor(p, SolidOf(back));
  JournalSetTextColor(p, SolidOf(fore));
  EngSetLastError(0);
  if (!JournalSelectClip(p, clip)) return FALSE;
  ULONG count = 0;
  GLYPHPOS* glyphs = CollectGlyphs(p, text, &count);
  if (!glyphs) return Fail(kNoMemory);
  // Sets are keyed by the font's iUniq, so later strings in the same realized font reuse the
  // handle and the images already written. A new set needs its create record before images can
  // name the handle.
  GlyphSetEntry* set = FindGlyphSet(p, font->iUniq);
  if (!set) {
    set = AddGlyphSet(p, font->iUniq);
    CreateFontRecord r{};
    r.type = kExtCreateFontIndirectW;
    r.size = sizeof r;
    r.handle = NextJournalHandle(p);
    if (set) set->handle = r.handle;
    JournalWriteCounted(p, &r, sizeof r);
    if (!set) {
      Free(p, glyphs);
      return Fail(kNoMemory);
    }
  }
  // The images go out before the text record that refers to them by index.
  for (ULONG i = 0; i < count; ++i) GlyphImage(p, font, set, glyphs[i].hg);
  JournalRecord1(p, kSelectObject, set->handle);
  // Each glyph takes a 2-byte index and an 8-byte position after the 76-byte header. Four glyphs
  // make 116 bytes, with the positions starting at offset 84.
  ULONG size = 76 + 10 * count;
  auto* record = static_cast<BYTE*>(AllocationListAlloc(p->allocList, size));
  if (!record) {
    Free(p, glyphs);
    return Fail(kNoMemory);
  }
  ExtTextOutRecord r{};
  r.type = kExtTextOutW;
  r.size = size;
  r.count = count;
  r.stringOffset = 76;
  r.options = opaque ? 2 : 0;
  if (opaque) r.rect = *opaque;
  r.arrayOffset = 76 + 2 * count;
  auto* indexes = reinterpret_cast<WORD*>(record + 76);
  auto* positions = reinterpret_cast<POINTL*>(record + 76 + 2 * count);
  for (ULONG i = 0; i < count; ++i) {
    indexes[i] = WORD(glyphs[i].hg);
    memcpy(&positions[i], &glyphs[i].ptl, sizeof(POINTL));
  }
  LONG x = count ? glyphs[0].ptl.x : 0, y = count ? glyphs[0].ptl.y : 0;
  // Simulated bold repeats the record 16 times over a 4 by 4 grid of reference points. Copy 6, for
  // instance, lies at x + 2 and y + 1. The header alone changes; indexes and positions stay in the
  // buffer.
  int copies = (font->flFontType & FO_SIM_BOLD) ? 16 : 1;
  for (int k = 0; k < copies; ++k) {
    r.x = x + k % 4;
    r.y = y + k / 4;
    memcpy(record, &r, sizeof r);
    JournalWriteCounted(p, record, size);
  }
  Free(p, record);
  Free(p, glyphs);
  ExtraRectangles(p, surface, clip, extra, fore, origin);
  return TRUE;
}

BOOL OutlineText(DriverPdev* p, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                 RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  EngSetLastError(0);
  if (!JournalSelectClip(p, clip)) return FALSE;
  JournalSetBkMode(p, 1);
  JournalSetRop2(p, mix & 0xFF);
  // The opaque rectangle is painted before the outlines, otherwise it would cover them.
  if (opaque && back)
    JournalBitBlt(p, surface, nullptr, nullptr, clip, nullptr, opaque, nullptr, nullptr, back, origin, 0xF0F0);
  if (!FONTOBJ_pxoGetXform(font)) return Fail(ERROR_INVALID_PARAMETER);
  EngSetLastError(0);
  // A brush that cannot be selected for a reason other than memory ends the call as a success with
  // no glyphs drawn.
  if (!JournalSelectBrush(p, fore)) return EngGetLastError() == kNoMemory ? FALSE : TRUE;
  // Glyph outlines are filled in winding mode. This follows the clip selection because recording a
  // complex clip switches the mode to 1.
  JournalSetPolyFillMode(p, 2);
  ULONG count = 0;
  GLYPHPOS* glyphs = CollectGlyphs(p, text, &count);
  if (!glyphs) return Fail(kNoMemory);
  for (ULONG i = 0; i < count; ++i) {
    GLYPHDATA* data = nullptr;
    HGLYPH h = glyphs[i].hg;
    if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &h, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
        !data->gdf.ppo) {
      Free(p, glyphs);
      return Fail(kNoMemory);
    }
    // Outlines are relative to the glyph's origin, so its position goes in as the offset. Every
    // glyph becomes a separate path with its own fill record.
    if (!JournalWritePath(p, data->gdf.ppo, &glyphs[i].ptl)) {
      Free(p, glyphs);
      return FALSE;
    }
    JournalBounds(p, kFillPath);
  }
  Free(p, glyphs);
  ExtraRectangles(p, surface, clip, extra, fore, origin);
  return TRUE;
}

BOOL FontText(DriverPdev* p, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, const IFIMETRICS* ifi, CLIPOBJ* clip,
              RECTL* extra, RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
  XFORML m{};
  if (!xo || XFORMOBJ_iGetXform(xo, &m) == DDI_ERROR) return Fail(ERROR_INVALID_PARAMETER);
  // Font objects are keyed by iUniq and a negative result means none exists yet. The create record
  // is then written once, before the select record that uses its handle.
  LONG found = FindFontObject(p, font->iUniq);
  DWORD handle;
  if (found >= 0) {
    handle = DWORD(found);
  } else {
    handle = AddFontObject(p, font->iUniq);
    CreateFontRecord r{};
    r.type = kExtCreateFontIndirectW;
    r.size = sizeof r;
    r.handle = handle;
    BuildFont(ifi, m, font->flFontType, &r.font);
    JournalWriteCounted(p, &r, sizeof r);
  }
  JournalRecord1(p, kSelectObject, handle);
  JournalSetBkMode(p, 1);
  JournalSetRop2(p, mix & 0xFF);
  JournalSetBkColor(p, SolidOf(back));
  JournalSetTextColor(p, SolidOf(fore));
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  EngSetLastError(0);
  // From language 2 on, the clip itself is recorded and the whole string is sent. Lower values
  // take the branch that resets the clip and picks the glyphs to send.
  if (p->enableLanguage >= 2) {
    if (!JournalSelectClip(p, clip)) return FALSE;
    glyphs = CollectGlyphs(p, text, &count);
    if (!glyphs) return Fail(kNoMemory);
    BOOL ok = CharacterRecord(p, text, glyphs, count, 0, count, opaque, m);
    Free(p, glyphs);
    if (!ok) return FALSE;
  } else {
    if (!JournalSelectClip(p, nullptr)) return FALSE;
    if (font->flFontType & FO_TYPE_DEVICE) {
      DeviceFace face;
      // The face is looked up as a check; a device font the tables do not know fails the call
      // before any text is recorded.
      if (!FindDeviceFace(p, font->iFace, &face)) return Fail(ERROR_INVALID_PARAMETER);
    }
    glyphs = CollectGlyphs(p, text, &count);
    if (!glyphs) return Fail(kNoMemory);
    // The clip is reset for these languages, so only the glyphs inside it are recorded,
    // chosen as the PCL5 text output chooses them (by the run's direction, kept where the
    // font selection keeps it). The opaque rectangle is clipped on a copy; the extra
    // rectangles are clipped when they are drawn.
    const FLOAT kept[6] = {m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy};
    memcpy(p->textXform, kept, sizeof kept);
    TextRunInfo run{};
    run.accel = text->flAccel;
    run.deviceFont = (font->flFontType & FO_TYPE_DEVICE) != 0;
    if (run.deviceFont) run.fontIndex = FaceToDeviceFontIndex(p, font->iFace, DeviceFontCount(p->deviceFontTable));
    run.simulatedBold = font->flFontType & FO_SIM_BOLD;
    // ComputeTextBounds receives this copy, so the caller's rectangle stays as it was.
    RECTL opaqueCopy = opaque ? *opaque : RECTL{};
    ULONG first = 1, last = count;  // 1-based, inclusive
    ComputeTextBounds(p, clip, text, font, nullptr, opaque ? &opaqueCopy : nullptr, &first, &last, &run);
    // A first of zero or a reversed range means there is no glyph to record, and the call still
    // succeeds.
    if (!first || last < first) {
      Free(p, glyphs);
      return TRUE;
    }
    // Converts the 1-based inclusive range to a half-open one: first = 3 and last = 7 become
    // glyphs 2 to 6, five in all.
    BOOL ok = CharacterRecord(p, text, glyphs, count, first - 1, last, opaque ? &opaqueCopy : nullptr, m);
    Free(p, glyphs);
    if (!ok) return FALSE;
  }
  ExtraRectangles(p, surface, clip, extra, fore, origin);
  return TRUE;
}

}  // namespace

// Chooses one of the three text forms and marks the page as holding text once that form succeeds.
// The page is started before the arguments are checked, and the metrics are required for all three
// forms.
BOOL JournalTextOut(DriverPdev* p, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                    RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  JournalImplicitPage(p);
  if (!text || !font || !surface) return Fail(ERROR_INVALID_PARAMETER);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!ifi) return Fail(ERROR_INVALID_PARAMETER);
  BOOL ok;
  // Language 4 is tested first, so its fonts go to glyph sets whatever their type or family. After
  // that, unlisted TrueType fonts become outlines and the rest use font objects.
  if (JournalLanguage4(p))
    ok = GlyphText(p, surface, text, font, clip, extra, opaque, fore, back, origin, mix);
  else if ((font->flFontType & FO_TYPE_TRUETYPE) && !FamilyListed(p, ifi))  // a raster face has no outlines
    ok = OutlineText(p, surface, text, font, clip, extra, opaque, fore, back, origin, mix);
  else
    ok = FontText(p, surface, text, font, ifi, clip, extra, opaque, fore, back, origin, mix);
  if (!ok) return FALSE;
  JournalPageFlags(p) |= kPageText;
  return TRUE;
}
