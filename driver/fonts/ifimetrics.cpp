// The IFIMETRICS of a device face: the fixed record, then the face name (with the
// symbol set's suffix) and its family aliases, the empty style name, the simulations and,
// for a symbol-set face, its character sets. Lengths are in the font's own units: master
// units for a scalable font, dots at the device's resolution for a bitmap font.
#include "driver/fonts/ifimetrics.h"

#include <common/symbol_sets.h>

#include <cstring>

#include "driver/alloc.h"
#include "driver/fonts/glyph_maps.h"
#include "driver/services.h"

namespace {

constexpr ULONG kBaseFlags = FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_1BPP;
constexpr ULONG kSimHeaderSize = sizeof(FONTSIM);
constexpr ULONG kSimSize = kSimHeaderSize + sizeof(FONTDIFF);        // bold only
constexpr ULONG kXlSimSize = kSimHeaderSize + 3 * sizeof(FONTDIFF);  // bold, italic, bold italic
constexpr ULONG kCharSetBlockSize = 24;
constexpr size_t kFaceTextMaximum = 255;
// sizeof " ()" also counts a terminator, so a face cut to 255 characters plus its bracketed suffix
// fits the buffer and the strcat calls stay inside it.
constexpr size_t kFaceNameMaximum = kFaceTextMaximum + sizeof " ()" + sizeof(SymbolSetRow::faceSuffix);

static_assert(kSimSize == 32 && kXlSimSize == 72);

// Widths are scaled in whole numbers and cut, not rounded: at 102 percent an average of 50 becomes
// 51, while 45 stays 45.
FONTDIFF Simulation(USHORT weight, USHORT selection, LONG average, LONG maximum, LONG percent, POINTL caret) {
  FONTDIFF d{};
  d.usWinWeight = weight;
  d.fsSelection = selection;
  d.fwdAveCharWidth = FWORD(average * percent / 100);
  d.fwdMaxCharInc = FWORD(maximum * percent / 100);
  d.ptlCaret = caret;
  return d;
}

}  // namespace

// Measures the variable parts first, allocates one zeroed block for them all, then fills it
// through offsets counted from its start. A field not set here therefore reads as 0, and the block
// holds no pointers into the face or the device.
IFIMETRICS* BuildDeviceFontIfi(const DriverPdev* pdev, const DeviceFace& face) {
  const DeviceFontEntry& e = *face.entry;
  const EXTTEXTMETRIC& x = e.etm;
  const bool scalable = e.scalable != 0;
  const bool variable = e.dfPitchAndFamily & 1;
  const bool xl = pdev->outputLanguage == kLanguagePclXl;
  const bool symbolSetFace = face.row != kNoSymbolSetRow;
  const SymbolSetRow* row = symbolSetFace ? &kSymbolSetTable[face.row] : nullptr;

  // The name: the face, with " (suffix)" for a row that has one.
  const char* entryFace = EntryString(face.view, e.faceName);
  if (!entryFace) entryFace = "";
  char name[kFaceNameMaximum] = {};
  strncat(name, entryFace, kFaceTextMaximum);
  if (row && row->faceSuffix[0]) {
    strcat(name, " (");
    strcat(name, row->faceSuffix);
    strcat(name, ")");
  }
  WCHAR wideName[kFaceNameMaximum];
  AnsiToUnicode(wideName, name, int(kFaceNameMaximum));
  ULONG nameChars = 0;
  while (wideName[nameChars]) ++nameChars;
  // The count now includes the terminator, so the aliases start right after it.
  ++nameChars;
  // The first call only counts, the second writes into the space reserved by that count; both must
  // get the same face name, without the suffix.
  ULONG aliasChars = FamilyAliases(entryFace, nullptr);

  // The layout. The simulations start on a 4-byte boundary, as the engine reads them.
  const ULONG nameAt = sizeof(IFIMETRICS);
  const ULONG emptyAt = nameAt + 2 * (nameChars + aliasChars);
  // Two bytes go to the empty name's terminator, then the offset is rounded up to a multiple of 4:
  // an emptyAt of 204 or 206 gives 208 either way.
  const ULONG simAt = (emptyAt + 2 + 3) & ~3u;
  // A scalable PCL XL face reserves all three slots, even when its weight or slant leaves some
  // unused.
  const ULONG simSize = xl && scalable ? kXlSimSize : kSimSize;
  const ULONG charSetsAt = symbolSetFace ? simAt + simSize : 0;
  const ULONG size = simAt + simSize + (symbolSetFace ? kCharSetBlockSize : 0);
  auto* block = static_cast<BYTE*>(DriverAlloc(size));
  if (!block) return nullptr;
  // The zero fill also supplies the empty style name, whose two bytes are not written later.
  memset(block, 0, size);
  auto* m = reinterpret_cast<IFIMETRICS*>(block);

  memcpy(block + nameAt, wideName, 2 * nameChars);
  if (aliasChars) FamilyAliases(entryFace, reinterpret_cast<WCHAR*>(block + nameAt + 2 * nameChars));
  m->cjThis = size;
  m->dpwszFamilyName = m->dpwszFaceName = PTRDIFF(nameAt);
  m->dpwszStyleName = m->dpwszUniqueName = PTRDIFF(emptyAt);
  m->dpFontSim = PTRDIFF(simAt);
  m->dpCharSets = PTRDIFF(charSetsAt);
  m->jWinCharSet = row ? row->charSet : e.charSet;
  // Turns the pitch bit into the Windows pitch values, 1 for fixed and 2 for variable: 0x10
  // becomes 0x11 and 0x11 becomes 0x12.
  m->jWinPitchAndFamily = BYTE(e.dfPitchAndFamily + 1);
  m->usWinWeight = USHORT(e.dfWeight);

  ULONG flags = kBaseFlags | (aliasChars ? ULONG(FM_INFO_FAMILY_EQUIV) : 0u);
  if (scalable)
    flags |= xl ? FM_INFO_ARB_XFORMS | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE
                : FM_INFO_ISOTROPIC_SCALING_ONLY | FM_INFO_90DEGREE_ROTATIONS | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE;
  else
    flags |= FM_INFO_TECH_BITMAP;
  if (!variable) flags |= FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH;
  // Double-byte characters are twice as wide as the others, so constant width must be cleared,
  // whatever the pitch bit added above.
  if (IsDbcsCharset(e.charSet)) flags = (flags & ~ULONG(FM_INFO_CONSTANT_WIDTH)) | FM_INFO_DBCS_FIXED_PITCH |
                                        FM_INFO_OPTICALLY_FIXED_PITCH;
  m->flInfo = flags;
  m->fsSelection = USHORT((e.dfItalic ? FM_SEL_ITALIC : 0) | (e.dfWeight >= 700 ? FM_SEL_BOLD : 0));

  const FWORD maxInc = FWORD(variable ? e.dfMaxWidth : e.dfAvgWidth);
  m->fwdUnitsPerEm = FWORD(scalable ? x.etmMasterUnits : e.dfPixHeight);
  m->fwdLowestPPEm = FWORD(scalable ? x.etmMinScale : e.dfPoints);
  m->fwdWinAscender = m->fwdMacAscender = m->fwdTypoAscender = FWORD(scalable ? e.maxAscent : e.dfAscent);
  // The Windows descender is a positive distance, the other two are negative below the baseline: a
  // bitmap font of height 50 and ascent 40 gets 10 here and -10 there.
  m->fwdWinDescender = FWORD(scalable ? -e.maxDescent : e.dfPixHeight - e.dfAscent);
  m->fwdMacDescender = m->fwdTypoDescender = FWORD(scalable ? e.maxDescent : e.dfAscent - e.dfPixHeight);
  m->fwdMacLineGap = m->fwdTypoLineGap = FWORD(e.dfExternalLeading);
  m->fwdAveCharWidth = FWORD(e.dfAvgWidth);
  m->fwdMaxCharInc = maxInc;
  if (scalable) {
    m->fwdCapHeight = x.etmCapHeight;
    m->fwdXHeight = x.etmXHeight;
    m->fwdSubscriptYSize = x.etmSubScriptSize;
    m->fwdSubscriptYOffset = x.etmSubScript;
    m->fwdSuperscriptYSize = x.etmSuperScriptSize;
    m->fwdSuperscriptYOffset = x.etmSuperScript;
    m->fwdUnderscoreSize = x.etmUnderlineWidth;
    // Negative positions lie below the baseline, so the underline's offset changes sign and the
    // strikeout's does not.
    m->fwdUnderscorePosition = FWORD(-x.etmUnderlineOffset);
    m->fwdStrikeoutSize = x.etmStrikeOutWidth;
    m->fwdStrikeoutPosition = x.etmStrikeOutOffset;
  }
  m->chFirstChar = 0;
  m->chLastChar = 255;
  m->chDefaultChar = 0;
  m->chBreakChar = 32;
  GlyphMap map;
  map.bytes = EntryGlyphMap(face.view, e, &map.size);
  // Only a face with character set 1 and a glyph map reports its own range; the others get the
  // fixed one.
  if (e.charSet == 1 && map.bytes) {
    m->wcFirstChar = m->wcDefaultChar = GlyphMapFirstChar(map);
    m->wcLastChar = GlyphMapLastChar(map);
  } else {
    m->wcFirstChar = 0;
    m->wcLastChar = 0x2122;
    m->wcDefaultChar = 0x2022;
  }
  m->wcBreakChar = 32;
  m->ptlBaseline = {1, 0};
  m->ptlAspect = scalable ? POINTL{300, 300} : POINTL{e.dfHorizRes, e.dfVertRes};
  m->ptlCaret = e.dfItalic ? POINTL{2, 5} : POINTL{0, 1};
  // Left, top, right, bottom with y upwards; it reads the ascender and descender, so they must be
  // set before it.
  m->rclFontBox = {0, m->fwdWinAscender, maxInc, m->fwdTypoDescender};
  memcpy(m->achVendId, "Unkn", 4);
  if (scalable) {
    m->cKerningPairs = x.etmKernPairs;
    if (const BYTE* panose = EntryData(face.view, e.panose, kPanoseSize)) memcpy(&m->panose, panose, kPanoseSize);
  }

  // Simulations: bold for a face lighter than bold; on PCL XL italic and bold italic for an
  // upright scalable face.
  FONTSIM sim{};
  const LONG average = e.dfAvgWidth, maximum = maxInc;
  if (e.dfWeight < 700) {
    // Offsets in FONTSIM count from the FONTSIM itself, hence simAt is added for the copy. A
    // simulation whose offset stays 0 is not offered.
    sim.dpBold = kSimHeaderSize;
    FONTDIFF bold = Simulation(700, FM_SEL_BOLD, average, maximum, 102, {0, 1});
    memcpy(block + simAt + sim.dpBold, &bold, sizeof bold);
  }
  if (xl && scalable && !e.dfItalic) {
    // The slots are fixed at 12, 32 and 52, so italic keeps its place when a bold face leaves the
    // first slot empty.
    sim.dpItalic = kSimHeaderSize + sizeof(FONTDIFF);
    sim.dpBoldItalic = kSimHeaderSize + 2 * sizeof(FONTDIFF);
    FONTDIFF italic = Simulation(400, FM_SEL_ITALIC, average, maximum, 130, {2, 5});
    FONTDIFF boldItalic = Simulation(700, FM_SEL_ITALIC | FM_SEL_BOLD, average, maximum, 130, {2, 5});
    memcpy(block + simAt + sim.dpItalic, &italic, sizeof italic);
    memcpy(block + simAt + sim.dpBoldItalic, &boldItalic, sizeof boldItalic);
  }
  // Copied last, once the offsets above are settled.
  memcpy(block + simAt, &sim, sizeof sim);

  // The character sets of a symbol-set face: its row's, then the end of the list, then
  // the row's code-page masks.
  if (row) {
    BYTE* sets = block + charSetsAt;
    sets[0] = row->charSet;
    // Value 1, DEFAULT_CHARSET, ends the list; 16 list bytes and two 4-byte masks make up the 24
    // reserved.
    memset(sets + 1, 1, 15);
    memcpy(sets + 16, &row->codePageMask1, 4);
    memcpy(sets + 20, &row->codePageMask2, 4);
  }
  return m;
}
