// Device-font substitution and the symbol sets of character-set-1 device fonts. The
// symbol-set maps are resources of the driver (type 273), read within their size; a row
// whose map is missing is skipped by every search.
#include "driver/text/substitution.h"

#include <common/fonts/device_font_table.h>
#include <common/symbol_sets.h>

#include <cstring>

#include "driver/fonts/device_faces.h"
#include "driver/fonts/lengths.h"
#include "driver/output/spool.h"
#include "driver/services.h"
#include "driver/text/pcl5_text.h"
#include "driver/text/xl_text.h"

namespace {

// Decides whether a string set in an engine font can be printed with one of the printer's own
// fonts, and turns Unicode characters into the bytes of a symbol set. FindSubstituteDeviceFont
// filters by transform and face name, then by code range or PANOSE bytes, and lets
// CanPrintWithDeviceFont have the last word on every character. That check, EmitSymbolSetText and
// MapToSymbolSet share FindRow, so a character accepted there for a character-set-1 font is found
// again when it is written. The symbol set in force lives in pdev->currentSymbolSet, which
// EmitSymbolSetText must keep in step with what it has sent.
constexpr int kSymbolSetMapType = 273;
constexpr ULONG kMapBytes = 512;
constexpr size_t kFaceNameBytes = 80;

// A symbol-set map: 256 little-endian words, or null.
const BYTE* SymbolSetMap(const DriverPdev* pdev, DWORD mapId) {
  // A mapId of 0 marks a row without a map; the null result makes MapPosition answer -1, so
  // searches move on to the next row.
  if (!pdev->moduleHandle || !mapId) return nullptr;
  ULONG size = 0;
  auto* map = static_cast<const BYTE*>(EngFindResource(pdev->moduleHandle, int(mapId), kSymbolSetMapType, &size));
  return map && size >= kMapBytes ? map : nullptr;
}

// The byte of the map that prints the character, -1 none. 0 (unassigned) and 0xFFFF
// (prints nothing) are no characters.
int MapPosition(const BYTE* map, WCHAR ch) {
  if (!map || ch == 0 || ch == 0xFFFF) return -1;
  // The low byte comes first: bytes 0xAC, 0x20 read as 0x20AC. When a character stands twice in
  // the map, the lowest position wins.
  for (int b = 0; b < 256; ++b)
    if (WCHAR(map[2 * b] | map[2 * b + 1] << 8) == ch) return b;
  return -1;
}

// A row passes when it shares a bit with the font in both code page words; a font word of 0 puts
// no limit on that half. With first = 0x1, a mask of 0x3 passes and 0x2 fails.
bool RowAllowed(const DriverPdev* pdev, int row, ULONG fontIndex) {
  DeviceFontTableView view;
  const DeviceFontEntry* e = RunFontEntry(pdev, fontIndex, &view);
  if (!e) return false;
  DWORD first = 0, second = 0;
  EntryCodePages(view, *e, &first, &second);
  const SymbolSetRow& r = kSymbolSetTable[row];
  return ((r.codePageMask1 & first) || !first) && ((r.codePageMask2 & second) || !second);
}

// The first allowed row whose map holds the character, with its byte; -1 none.
int FindRow(const DriverPdev* pdev, WCHAR ch, ULONG fontIndex, int* byte) {
  for (int row = 0; row < kSymbolSetRows; ++row) {
    if (!RowAllowed(pdev, row, fontIndex)) continue;
    int b = MapPosition(SymbolSetMap(pdev, kSymbolSetTable[row].mapId), ch);
    if (b >= 0) {
      *byte = b;
      return row;
    }
  }
  return -1;
}

// When several rows share a map, the first one answers for it.
int RowOfMap(DWORD mapId) {
  for (int row = 0; row < kSymbolSetRows; ++row)
    if (kSymbolSetTable[row].mapId == mapId) return row;
  return -1;
}

// Both properties must agree in both directions: a regular request refuses a bold entry just as a
// bold request refuses a regular one. Weight 700 is the lowest that counts as bold.
bool StyleFits(const DeviceFontEntry& e, USHORT fsSelection) {
  bool bold = fsSelection & 0x20, italic = fsSelection & 0x01;
  return (bold ? e.dfWeight >= 700 : e.dfWeight < 700) && (italic ? e.dfItalic != 0 : e.dfItalic == 0);
}

// One character in a double-byte code page as lead * 256 + trail (or its one byte), and
// the number of bytes; 0 when it cannot be converted.
int Convert(UINT codePage, WCHAR ch, unsigned* code) {
  char out[2] = {0, 0};
  // The input length is counted in bytes, so 2 is one WCHAR. A two-byte result 0xA4, 0x40 becomes
  // 0xA440; on failure *code keeps the value the caller gave it.
  INT n = EngWideCharToMultiByte(codePage, &ch, 2, out, 2);
  if (n == 1) *code = BYTE(out[0]);
  if (n == 2) *code = unsigned(BYTE(out[0])) << 8 | BYTE(out[1]);
  return n == 1 || n == 2 ? n : 0;
}

// Reads pwszOrg unchecked, so callers test it for null first. An empty string has no matching
// character and gives false.
template <class Test>
bool AnyChar(STROBJ* text, Test test) {
  for (ULONG i = 0; i < text->cGlyphs; ++i)
    if (test(text->pwszOrg[i])) return true;
  return false;
}

bool In(unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; }

}  // namespace

const char* LookupFontSubstitute(const DriverPdev* pdev, const char* name) {
  // NUL-separated pairs ended by an empty name; the device record's copy ends with two
  // NULs, so a name without its partner ends the walk.
  const char* p = pdev->fontSubstitutes;
  // Walks two names per step: in "A\0B\0\0" the name A yields B, and the empty string after B
  // stops the loop. The result points into the device record, not to a copy.
  while (p && *p && name) {
    const char* trueType = p;
    p += strlen(p) + 1;
    if (!*p) return nullptr;
    const char* device = p;
    p += strlen(p) + 1;
    if (strcmp(trueType, name) == 0) return device;
  }
  return nullptr;
}

ULONG FindDeviceFontByName(const DriverPdev* pdev, const char* name, USHORT fsSelection) {
  if (!pdev->deviceFontTable || !name) return 0;
  DeviceFontTableView view = ViewDeviceFontTable(pdev->deviceFontTable);
  for (WORD i = 0; i < view.count; ++i) {
    const char* face = EntryString(view, view.entries[i].faceName);
    // Adding 1 keeps 0 free to mean that nothing was found.
    if (face && strcmp(face, name) == 0 && StyleFits(view.entries[i], fsSelection)) return i + 1u;
  }
  return 0;
}

ULONG FindDeviceFontByPanose(const DriverPdev* pdev, USHORT fsSelection, ULONG culture, const BYTE* panose) {
  if (!pdev->deviceFontTable || !panose || (panose[0] != 2 && panose[0] != 3) || culture != 0) return 0;
  DeviceFontTableView view = ViewDeviceFontTable(pdev->deviceFontTable);
  for (WORD i = 0; i < view.count; ++i) {
    const DeviceFontEntry& e = view.entries[i];
    const BYTE* own = EntryData(view, e.panose, kPanoseSize);
    // All ten bytes must be equal; there is no nearest match. Entries without PANOSE data are
    // passed over.
    if (own && StyleFits(e, fsSelection) && memcmp(own, panose, kPanoseSize) == 0) return i + 1u;
  }
  return 0;
}

int CanPrintWithDeviceFont(DriverPdev* pdev, ULONG fontIndex, STROBJ* text) {
  DeviceFontTableView view;
  const DeviceFontEntry* e = RunFontEntry(pdev, fontIndex, &view);
  if (!e || !text || !text->pwszOrg) return 0;
  for (ULONG i = 0; i < text->cGlyphs; ++i) {
    WCHAR ch = text->pwszOrg[i];
    int byte;
    // Three rules by character set: 1 needs an allowed symbol set holding the character,
    // double-byte sets refuse only control characters below 32, and the others take 32 to 255.
    // Double-byte code ranges are therefore tested separately, before this call.
    if (e->charSet == 1 ? FindRow(pdev, ch, fontIndex, &byte) < 0
                        : (IsDbcsCharset(e->charSet) ? ch < 32 : (ch < 32 || ch > 255)))
      return 0;
  }
  return 1;
}

// Compares with the matrix and shear that SetXlCharTransform last recorded, so the answer depends
// on the text already sent. A matrix already in force, or upright text, gives 0.
int NeedsXlItalicShear(DriverPdev* pdev, FONTOBJ* font, const XFORML& m) {
  const FLOAT* t = pdev->textXform;
  if (m.eM11 == t[0] && m.eM12 == t[1] && m.eM21 == t[2] && m.eM22 == t[3]) return 0;
  if (XlCharAngle(m) == 0) return 0;
  return (font->flFontType & FO_SIM_ITALIC) && pdev->xlState.xlShearState == 0 ? 1 : 0;
}

// Missing text answers 1, which makes the caller refuse the device font. Characters below 128 are
// accepted without conversion; one that cannot be converted counts as outside.
int HasNonBig5Char(STROBJ* text) {
  if (!text || !text->pwszOrg) return 1;
  return AnyChar(text, [](WCHAR ch) {
    unsigned c = 0;
    if (ch < 128) return false;
    if (!Convert(950, ch, &c)) return true;
    // 0xA440 lies in the first range and is accepted; 0xC740 falls between the two and is
    // reported.
    return (c & 0xFF) == 0xA0 || !(In(c, 0xA140, 0xC67E) || In(c, 0xC940, 0xF9D5));
  });
}

int HasNonGb2312Char(STROBJ* text) {
  if (!text || !text->pwszOrg) return 1;
  return AnyChar(text, [](WCHAR ch) {
    unsigned c = 0;
    if (ch < 128) return false;
    if (!Convert(936, ch, &c)) return true;
    unsigned lead = c >> 8, trail = c & 0xFF;
    bool inBlock = (In(lead, 0xA1, 0xA9) && In(trail, 0xA1, 0xFE)) || (In(lead, 0xA8, 0xFE) && In(trail, 0x40, 0xA0)) ||
                   (In(lead, 0xB0, 0xF7) && In(trail, 0xA1, 0xFE));
    // A code passes through either the 0x8140 to 0xA0FE span or one of the lead and trail blocks:
    // 0xB0A1 passes by the third block. A single-byte code has lead 0 and fits none of them.
    return !In(c, 0x8140, 0xA0FE) && !inBlock;
  });
}

int HasNonShiftJisChar(STROBJ* text) {
  if (!text || !text->pwszOrg) return 1;
  return AnyChar(text, [](WCHAR ch) {
    unsigned c = 0;
    if (ch < 128) return false;
    int n = Convert(932, ch, &c);
    if (n == 2) return !(In(c, 0x8140, 0x9FFC) || In(c, 0xE040, 0xFCFC));
    // A one-byte result is accepted only from 0xA0 to 0xDF; a failed conversion is reported as
    // outside.
    return !(n == 1 && In(c, 0xA0, 0xDF));
  });
}

// The sense is the reverse of the tests above: 1 means the text is usable, so missing text answers
// 0 to give the same refusal.
int AllJohabChars(STROBJ* text) {
  if (!text || !text->pwszOrg) return 0;
  return !AnyChar(text, [](WCHAR ch) {
    unsigned c = 0;
    if (ch < 128) return false;
    if (Convert(1361, ch, &c) != 2) return true;
    return !(In(c, 0x8441, 0xDEFE) || In(c, 0xE031, 0xF9FE));
  });
}

// A character that does not convert to two bytes is not reported here; the caller has already put
// the string through AllJohabChars.
int HasKsc5601OnlyChar(STROBJ* text) {
  if (!text || !text->pwszOrg) return 1;
  return AnyChar(text, [](WCHAR ch) {
    unsigned c = 0;
    return Convert(949, ch, &c) == 2 && In(c >> 8, 0xCA, 0xFD) && In(c & 0xFF, 0xA1, 0xFE);
  });
}

ULONG FindSubstituteDeviceFont(DriverPdev* pdev, FONTOBJ* font, STROBJ* text) {
  if (!pdev->deviceFontTable || !font || !text || !text->pwszOrg) return 0;
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  XFORML m{};
  if (!xform || XFORMOBJ_iGetXform(xform, &m) == DDI_ERROR) return 0;
  if (pdev->outputLanguage != kLanguagePclXl) {
    // Device fonts turn only by right angles and cannot be stretched.
    if (m.eM11 != 0 && m.eM12 != 0 && m.eM21 != 0 && m.eM22 != 0) return 0;
    // Two perpendicular vectors of 1000 units are transformed and their lengths compared. If they
    // become 1000 and 2000 long, the text is stretched and the engine font is kept.
    POINTL in[2] = {{1000, 0}, {0, 1000}}, out[2] = {};
    if (!XFORMOBJ_bApplyXform(xform, XF_LTOL, 2, in, out)) return 0;
    if (IntHypot(out[0].x, out[0].y) != IntHypot(out[1].x, out[1].y)) return 0;
  }
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!ifi) return 0;
  char name[kFaceNameBytes] = "";
  if (ifi->dpwszFamilyName > 0 && ULONG(ifi->dpwszFamilyName) < ifi->cjThis) {
    // The family name as the record holds it, ended inside the record.
    WCHAR family[kFaceNameBytes] = {};
    const BYTE* at = reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName;
    ULONG room = (ifi->cjThis - ULONG(ifi->dpwszFamilyName)) / 2;
    // At most 79 characters are copied, so the zero-filled array stays terminated even if the name
    // is longer or has no end inside the record. memcpy makes no demand on the alignment of the
    // offset.
    for (ULONG i = 0; i + 1 < kFaceNameBytes && i < room; ++i) {
      memcpy(&family[i], at + 2 * i, 2);
      if (!family[i]) break;
    }
    UnicodeToAnsi(name, family, int(kFaceNameBytes));
  }
  const bool dbcs = IsDbcsCharset(ifi->jWinCharSet);
  // A leading @ marks the vertical-writing variant of a double-byte face, which is not
  // substituted.
  if (dbcs && (name[0] == '@' || NeedsXlItalicShear(pdev, font, m))) return 0;
  const char* paired = LookupFontSubstitute(pdev, name);
  const char* search = paired ? paired : name;
  ULONG k = FindDeviceFontByName(pdev, search, ifi->fsSelection);
  if (dbcs) {
    // Double-byte fonts are matched by name alone; without a match they never reach the PANOSE
    // search below.
    if (!k) return 0;
    switch (ifi->jWinCharSet) {
      case 136:
        if (HasNonBig5Char(text)) return 0;
        break;
      case 134:
        if (HasNonGb2312Char(text)) return 0;
        break;
      case 128:
        if (HasNonShiftJisChar(text)) return 0;
        break;
      default:  // 129 and 130
        if (!AllJohabChars(text)) return 0;
        // The comparison uses the name searched for, after any pairing, so these two faces skip
        // the extra test however they were chosen.
        if (strcmp(search, "MD_BatangChe") && strcmp(search, "MD_DotumChe") && HasKsc5601OnlyChar(text)) return 0;
    }
  }
  if (!k) {
    const PANOSE& p = ifi->panose;
    k = FindDeviceFontByPanose(pdev, ifi->fsSelection, ifi->ulPanoseCulture, &p.bFamilyType);
    if (!k) return 0;
  }
  return CanPrintWithDeviceFont(pdev, k, text) ? k : 0;
}

void EmitSymbolSetText(DriverPdev* pdev, const WCHAR* chars, ULONG count, ULONG fontIndex) {
  for (ULONG i = 0; chars && i < count; ++i) {
    WCHAR ch = chars[i];
    int current = pdev->currentSymbolSet ? RowOfMap(pdev->currentSymbolSet) : -1;
    int byte = -1;
    // The set in force is tried before the table order, so consecutive characters it holds need no
    // new selection. A currentSymbolSet of 0 means none is in force.
    if (current >= 0 && RowAllowed(pdev, current, fontIndex))
      byte = MapPosition(SymbolSetMap(pdev, pdev->currentSymbolSet), ch);
    if (byte < 0) {
      int row = FindRow(pdev, ch, fontIndex, &byte);
      if (row < 0) continue;
      const SymbolSetRow& r = kSymbolSetTable[row];
      // The search can end on another row that uses the map already in force; the selection is
      // then not sent again.
      if (r.mapId != pdev->currentSymbolSet) {
        WriteSpool(pdev, "\x1B(", 2);
        WriteSpoolText(pdev, r.pclSymbolSet);
      }
      pdev->currentSymbolSet = WORD(r.mapId);
    }
    BYTE b = BYTE(byte);
    WriteSpool(pdev, &b, 1);
  }
}

ULONG MapToSymbolSet(DriverPdev* pdev, BYTE* out, WORD* set, const WCHAR* chars, ULONG count, ULONG fontIndex) {
  *set = 0;
  ULONG coded = 0;
  for (; chars && coded < count; ++coded) {
    int byte = -1;
    int row = FindRow(pdev, chars[coded], fontIndex, &byte);
    if (row < 0) {
      out[coded] = 0;
      continue;
    }
    WORD value = kSymbolSetTable[row].xlSymbolSet;
    if (!*set) *set = value;
    // Stops before storing a byte, so the character that needs another set starts the next call.
    // Characters in sets S, S, T give a count of 2 with set S.
    if (value != *set) break;
    out[coded] = BYTE(byte);
  }
  // A run of characters no set holds goes out in the first set.
  if (!*set && coded) *set = kSymbolSetTable[0].xlSymbolSet;
  return coded;
}
