// Font enumeration of a context: its device faces (DEVICE_FONTTYPE, with RASTER_FONTTYPE
// when they are bitmaps) and the engine's TrueType faces (TRUETYPE_FONTTYPE) and bitmap
// faces (RASTER_FONTTYPE), by family
// or by face, once per character set where the caller asks for every set. Metrics are
// the faces' own, in their notional units.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/system.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

using namespace standin;
using namespace standin::gdi;

namespace {

// Walks the faces available to a context, filters them by name and character set, and reports each
// distinct match to a callback as a pair of font records. The exports differ only in their filters
// and record format: they pass through EnumerateFor, which checks the context and callback, into
// Enumerate, which drops duplicates and has Describe fill the records. The script table gives a
// character set its display name and signature bit. The records are locals of that loop, so a
// callback must copy what it wants to keep, and its zero answer ends the walk.
struct ScriptName {
  BYTE charset;
  const char16_t* name;
  DWORD codePageBit;  // the fsCsb bit of the character set
};
// The character sets are distinct, so the order of rows does not affect lookups. OEM has no
// signature bit here and adds nothing to the mask.
constexpr ScriptName kScripts[] = {
    {ANSI_CHARSET, u"Western", 1u << 0},
    {EASTEUROPE_CHARSET, u"Central European", 1u << 1},
    {RUSSIAN_CHARSET, u"Cyrillic", 1u << 2},
    {GREEK_CHARSET, u"Greek", 1u << 3},
    {TURKISH_CHARSET, u"Turkish", 1u << 4},
    {HEBREW_CHARSET, u"Hebrew", 1u << 5},
    {ARABIC_CHARSET, u"Arabic", 1u << 6},
    {BALTIC_CHARSET, u"Baltic", 1u << 7},
    {VIETNAMESE_CHARSET, u"Vietnamese", 1u << 8},
    {THAI_CHARSET, u"Thai", 1u << 16},
    {SHIFTJIS_CHARSET, u"Japanese", 1u << 17},
    {GB2312_CHARSET, u"CHINESE_GB2312", 1u << 18},
    {HANGUL_CHARSET, u"Hangul", 1u << 19},
    {CHINESEBIG5_CHARSET, u"CHINESE_BIG5", 1u << 20},
    {JOHAB_CHARSET, u"Johab", 1u << 21},
    {SYMBOL_CHARSET, u"Symbol", 1u << 31},
    {OEM_CHARSET, u"OEM/DOS", 0},
};

// Gives null for a set outside the table; Describe then leaves the script name empty and sets no
// signature bit.
const ScriptName* ScriptOf(BYTE charset) {
  for (const auto& s : kScripts)
    if (s.charset == charset) return &s;
  return nullptr;
}

// Folds ASCII letters only, so names differing in the case of other letters remain distinct keys.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The capacity includes the terminator and must be at least 1, or the subtraction wraps. A 40-unit
// name in a 32-unit field keeps 31.
void CopyName(WCHAR* to, size_t capacity, const std::u16string& from) {
  size_t n = std::min(from.size(), capacity - 1);
  memcpy(to, from.data(), n * 2);
  to[n] = 0;
}

// Bitmap faces are recognised by a different field on each side: device faces by not being
// scalable, engine faces by their raster flag.
DWORD TypeOf(const FaceEntry& face) {
  if (!face.device) return face.raster ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE;
  return DEVICE_FONTTYPE | (face.scalable ? 0 : RASTER_FONTTYPE);
}

void Describe(const FaceEntry& face, BYTE charset, ENUMLOGFONTEXW& elf, NEWTEXTMETRICEXW& ntm) {
  // Both records are cleared first, so fields not set below read as zero.
  elf = ENUMLOGFONTEXW{};
  ntm = NEWTEXTMETRICEXW{};
  const IFIMETRICS& m = face.metrics;
  LOGFONTW& lf = elf.elfLogFont;
  lf.lfHeight = LONG(m.fwdWinAscender) + LONG(m.fwdWinDescender);
  lf.lfWidth = m.fwdAveCharWidth;
  lf.lfWeight = face.weight;
  lf.lfItalic = face.italic ? 1 : 0;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = face.device ? OUT_DEVICE_PRECIS : OUT_STROKE_PRECIS;
  lf.lfClipPrecision = 2;  // stroke clipping
  lf.lfQuality = 1;        // draft
  lf.lfPitchAndFamily = face.pitchAndFamily;
  CopyName(lf.lfFaceName, LF_FACESIZE, face.family);
  CopyName(elf.elfFullName, LF_FULLFACESIZE, face.name);
  // The style comes from weight and slant, not from the face's own style name. FW_SEMIBOLD (600)
  // and above counts as bold, so 500 is still Regular; the ntmFlags below use the same limit and
  // must stay in step.
  std::u16string style =
      face.weight >= FW_SEMIBOLD ? (face.italic ? u"Bold Italic" : u"Bold") : (face.italic ? u"Italic" : u"Regular");
  CopyName(elf.elfStyle, LF_FACESIZE, style);
  const ScriptName* script = ScriptOf(charset);
  CopyName(elf.elfScript, LF_FACESIZE, script ? script->name : u"");

  NEWTEXTMETRICW& tm = ntm.ntmTm;
  tm.tmAscent = m.fwdWinAscender;
  // Accepts a descender stored with either sign and reports it as positive, so the height is a
  // plain sum.
  tm.tmDescent = m.fwdWinDescender < 0 ? -m.fwdWinDescender : m.fwdWinDescender;
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the cell beyond the em: 1900 plus 500 over an em of 2048 leaves 352. A cell
  // smaller than the em gives 0, not a negative value.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - m.fwdUnitsPerEm);
  tm.tmExternalLeading = m.fwdMacLineGap > 0 ? m.fwdMacLineGap : 0;
  tm.tmAveCharWidth = m.fwdAveCharWidth;
  tm.tmMaxCharWidth = m.fwdMaxCharInc;
  tm.tmWeight = face.weight;
  tm.tmDigitizedAspectX = m.ptlAspect.x ? m.ptlAspect.x : 300;
  tm.tmDigitizedAspectY = m.ptlAspect.y ? m.ptlAspect.y : 300;
  tm.tmFirstChar = m.wcFirstChar;
  tm.tmLastChar = m.wcLastChar;
  tm.tmDefaultChar = m.wcDefaultChar;
  tm.tmBreakChar = m.wcBreakChar ? m.wcBreakChar : u' ';
  tm.tmItalic = face.italic ? 255 : 0;
  bool variable = (face.pitchAndFamily & 0x03) != FIXED_PITCH;
  // As in the text metrics, TMPF_FIXED_PITCH marks variable pitch. An engine bitmap face gets
  // neither the device nor the TrueType bit.
  tm.tmPitchAndFamily = BYTE((face.pitchAndFamily & 0xF0) | (variable ? TMPF_FIXED_PITCH : 0) |
                             (face.scalable ? TMPF_VECTOR : 0) | (face.device ? TMPF_DEVICE : face.raster ? 0 : TMPF_TRUETYPE));
  tm.tmCharSet = charset;
  tm.ntmFlags = (face.italic ? NTM_ITALIC : 0) | (face.weight >= FW_SEMIBOLD ? NTM_BOLD : 0) |
                (!face.italic && face.weight < FW_SEMIBOLD ? NTM_REGULAR : 0);
  tm.ntmSizeEM = UINT(m.fwdUnitsPerEm);
  tm.ntmCellHeight = UINT(tm.tmHeight);
  tm.ntmAvgWidth = UINT(m.fwdAveCharWidth);
  // Collects the sets the face lists, not just the one this record is for: Western and Greek give
  // bits 0 and 3, a mask of 9.
  for (BYTE c : face.charsets)
    if (const ScriptName* s = ScriptOf(c)) ntm.ntmFontSig.fsCsb[0] |= s->codePageBit;
}

// Calls `each` with the faces to report, in order; stops when it answers 0 and returns
// its last answer.
template <class Each>
int Enumerate(Dc& dc, const std::u16string& name, BYTE charset, bool byFamily, bool everySet, Each each) {
  // The list is a local copy, so a callback that calls back into the library does not disturb this
  // loop.
  std::vector<FaceEntry> faces = FacesOf(dc);
  std::set<std::pair<std::u16string, BYTE>> reported;
  // Stays 1 when nothing matches, so an empty enumeration is not mistaken for one the callback
  // stopped.
  int result = 1;
  for (const FaceEntry& face : faces) {
    bool named = !name.empty();
    // A name may match the family or the full face name, so asking for a family also reaches its
    // bold and italic faces.
    if (named && !SameFaceName(face.family, name) && !SameFaceName(face.name, name)) continue;
    std::vector<BYTE> sets;
    // DEFAULT_CHARSET acts as no filter. Another value skips faces lacking that set and reports
    // the rest under it alone.
    if (charset != DEFAULT_CHARSET) {
      if (!face.Supports(charset)) continue;
      sets.push_back(charset);
    } else if (everySet) {
      sets = face.charsets;
    } else {
      sets.push_back(face.charsets[0]);
    }
    for (BYTE set : sets) {
      // Without a name, one face per family (and set); with one, every face of it.
      std::u16string key = named ? face.name : (byFamily ? face.family : face.name);
      // Folding the case makes spellings that differ only in capitals count as one entry; the
      // first face met is the one reported. With no name and grouping by family, a regular and a
      // bold face yield one record per set; with the family name given, they yield two.
      for (char16_t& c : key) c = Lower(c);
      if (!reported.insert({key, set}).second) continue;
      ENUMLOGFONTEXW elf;
      NEWTEXTMETRICEXW ntm;
      Describe(face, set, elf, ntm);
      result = each(elf, ntm, TypeOf(face));
      if (result == 0) return 0;
    }
  }
  return result;
}

// A null name becomes an empty one, which Enumerate treats as no name filter.
std::u16string NameOf(LPCWSTR name) { return name ? WideFrom(name).substr(0, LF_FACESIZE - 1) : std::u16string(); }

// The ANSI forms of an enumerated font's records, in the active code page.
void Narrow(const LOGFONTW& wide, const NEWTEXTMETRICW& w, LOGFONTA& lf, TEXTMETRICA& tm) {
  lf = LOGFONTA{};
  // Covers the numeric and byte fields ahead of the name, which are laid out alike in both forms.
  // The cleared record supplies the name's terminator.
  memcpy(&lf, &wide, offsetof(LOGFONTA, lfFaceName));
  std::string face;
  EncodeCodePage(ActiveCodePage(), std::u16string_view(wide.lfFaceName, WideLength(wide.lfFaceName)), face);
  memcpy(lf.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
  tm = TEXTMETRICA{};
  // Copies the LONG fields, which match up to the first character field; from there the widths
  // differ and fields are set one by one.
  memcpy(&tm, &w, offsetof(TEXTMETRICW, tmFirstChar));
  // Clamps instead of cutting to the low byte, so 0xFFFC becomes 0xFF and not 0xFC.
  tm.tmFirstChar = BYTE(std::min<WCHAR>(w.tmFirstChar, 0xFF));
  tm.tmLastChar = BYTE(std::min<WCHAR>(w.tmLastChar, 0xFF));
  tm.tmDefaultChar = BYTE(std::min<WCHAR>(w.tmDefaultChar, 0xFF));
  tm.tmBreakChar = BYTE(std::min<WCHAR>(w.tmBreakChar, 0xFF));
  tm.tmItalic = w.tmItalic;
  tm.tmUnderlined = w.tmUnderlined;
  tm.tmStruckOut = w.tmStruckOut;
  tm.tmPitchAndFamily = w.tmPitchAndFamily;
  tm.tmCharSet = w.tmCharSet;
}

// An enumeration of a context for a caller's callback (none: an invalid parameter).
template <class Each>
int EnumerateFor(HDC handle, bool hasCallback, const std::u16string& name, BYTE charset, bool byFamily, bool everySet,
                 Each each) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  // Tested here because the adapters passed in call the callback without checking it.
  if (!hasCallback) return Refuse();
  return Enumerate(*dc, name, charset, byFamily, everySet, each);
}

// The wide forms hand the records themselves (a NEWTEXTMETRICEXW begins with its
// TEXTMETRICW part).
int EnumerateWide(HDC handle, const std::u16string& name, BYTE charset, bool byFamily, bool everySet,
                  FONTENUMPROCW callback, LPARAM parameter) {
  return EnumerateFor(handle, callback != nullptr, name, charset, byFamily, everySet,
                      [&](ENUMLOGFONTEXW& elf, NEWTEXTMETRICEXW& ntm, DWORD type) {
                        // The LOGFONTW is the first member of the extended record, so the callback
                        // can cast its pointer back to reach the full, style and script names.
                        return callback(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&ntm), type, parameter);
                      });
}

}  // namespace

extern "C" {

// Only the name and character set of the request act as filters. DEFAULT_CHARSET here reports a
// face once for each set it supports, unlike the older calls below.
ZB_API int WINAPI EnumFontFamiliesExW(HDC handle, LOGFONTW* font, FONTENUMPROCW callback, LPARAM parameter, DWORD) {
  if (!font || !Readable(font, sizeof *font)) return Refuse();
  std::u16string name(font->lfFaceName, std::min<size_t>(WideLength(font->lfFaceName), LF_FACESIZE - 1));
  return EnumerateWide(handle, name, font->lfCharSet, true, true, callback, parameter);
}

// Reports a face under the first set in its list only.
ZB_API int WINAPI EnumFontFamiliesW(HDC handle, LPCWSTR family, FONTENUMPROCW callback, LPARAM parameter) {
  return EnumerateWide(handle, NameOf(family), DEFAULT_CHARSET, true, false, callback, parameter);
}

// Groups by face name rather than family, so without a name the bold and regular faces of a family
// are both reported.
ZB_API int WINAPI EnumFontsW(HDC handle, LPCWSTR face, FONTENUMPROCW callback, LPARAM parameter) {
  return EnumerateWide(handle, NameOf(face), DEFAULT_CHARSET, false, false, callback, parameter);
}

ZB_API int WINAPI EnumFontsA(HDC handle, LPCSTR face, FONTENUMPROCA callback, LPARAM parameter) {
  std::u16string name;
  // Reads at most 31 bytes of the name, and a null name leaves the filter empty.
  if (face) DecodeCodePage(ActiveCodePage(), std::string_view(face, strnlen(face, LF_FACESIZE - 1)), name);
  return EnumerateFor(handle, callback != nullptr, name, DEFAULT_CHARSET, false, false,
                      [&](ENUMLOGFONTEXW& elf, NEWTEXTMETRICEXW& ntm, DWORD type) {
                        LOGFONTA lf;
                        TEXTMETRICA tm;
                        // Only the basic metrics have an ANSI form here; the signature and the
                        // full, style and script names are not passed on.
                        Narrow(elf.elfLogFont, ntm.ntmTm, lf, tm);
                        return callback(&lf, &tm, type, parameter);
                      });
}

}  // extern "C"
