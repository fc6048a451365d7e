// The faces of a context and the choice of a face for a logical font. Device faces come
// from the driver's font queries (each IFIMETRICS block read within its size and handed
// back with DrvFree); engine faces from the engine's font list, whose metrics are read
// once per list.
#include "platform/gdi/context/dc.h"

#include <standin/engine.h>
#include <standin/registry_store.h>
#include <standin/system.h>

#include <cstring>
#include <mutex>

using namespace standin;

namespace standin::gdi {
namespace {

// Gathers the faces a context can use and picks the one that suits a logical font best. FacesOf
// joins the driver's faces, read once and kept in the context, with the engine's, kept for the
// whole process behind a mutex until the font list changes. MapFont scores that joined list in
// successive passes, from the asked name down to whatever face is left, and returns a copy.
// CharsetsOf and PitchOf serve both sources, so that entries from either can be compared.
constexpr ULONG kMaxDeviceFaces = 4096;
const char* const kSubstitutesKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";

// A NUL-terminated string of a block, read within its size; false when it runs past.
bool BlockString(const BYTE* block, ULONG size, ULONG offset, std::u16string& out) {
  out.clear();
  // An offset inside the header would read its fields as text, and an odd one would split UTF-16
  // units. Negative offsets in the block arrive here as huge unsigned values and fail the size
  // test.
  if (offset < sizeof(IFIMETRICS) || offset % 2 || offset >= size) return false;
  // Both bytes of a unit have to lie within the block. They are joined low byte first, so 0x41
  // 0x00 becomes the letter A.
  for (ULONG at = offset; at + 1 < size; at += 2) {
    char16_t c = char16_t(block[at] | block[at + 1] << 8);
    if (!c) return true;
    out.push_back(c);
  }
  return false;
}

// Never returns an empty list, which Realize relies on when it takes charsets[0]. The block's list
// ends at DEFAULT_CHARSET, at the end of the block or after 16 entries; without a usable list the
// single jWinCharSet stands in.
std::vector<BYTE> CharsetsOf(const BYTE* block, ULONG size, const IFIMETRICS& m) {
  std::vector<BYTE> charsets;
  if (m.dpCharSets > 0 && ULONG(m.dpCharSets) < size) {
    for (ULONG at = ULONG(m.dpCharSets); at < size && charsets.size() < 16; ++at) {
      if (block[at] == DEFAULT_CHARSET) break;
      charsets.push_back(block[at]);
    }
  }
  if (charsets.empty()) charsets.push_back(m.jWinCharSet);
  return charsets;
}

BYTE PitchOf(const IFIMETRICS& m) {
  bool fixed = m.flInfo & (FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH);
  // The pitch comes from the flags and only the family from the upper four bits. With
  // jWinPitchAndFamily 0x22 and a constant-width flag the result is 0x21.
  return BYTE((fixed ? FIXED_PITCH : VARIABLE_PITCH) | (m.jWinPitchAndFamily & 0xF0));
}

// One device face from the driver's IFIMETRICS; false when the block does not hold
// together.
bool ReadDeviceFace(const IFIMETRICS* ifi, ULONG face, FaceEntry& out) {
  ULONG size = ifi->cjThis;
  // The driver states the size itself, so it must cover the fixed structure before that is copied,
  // and stay within one megabyte.
  if (size < sizeof(IFIMETRICS) || size > 0x100000) return false;
  const BYTE* block = reinterpret_cast<const BYTE*>(ifi);
  out = FaceEntry{};
  out.device = true;
  out.iFace = face;
  memcpy(&out.metrics, ifi, sizeof(IFIMETRICS));
  if (!BlockString(block, size, ULONG(ifi->dpwszFaceName), out.name) || out.name.empty()) return false;
  std::u16string family;
  if (!BlockString(block, size, ULONG(ifi->dpwszFamilyName), family)) return false;
  // A device face is matched by its face name in both fields. The block's family name is read only
  // to find where the aliases begin.
  out.family = out.name;
  if (ifi->flInfo & FM_INFO_FAMILY_EQUIV) {
    // The family name is followed by its aliases, each with its NUL, and one more NUL.
    ULONG at = ULONG(ifi->dpwszFamilyName) + ULONG(family.size() + 1) * 2;
    std::u16string alias;
    // Stops at the empty string that closes the list, or at the first alias that runs past the
    // block; those already read are kept.
    while (BlockString(block, size, at, alias) && !alias.empty()) {
      out.aliases.push_back(alias);
      // Steps over the text and its NUL in bytes: an alias of 5 characters moves on by 12.
      at += ULONG(alias.size() + 1) * 2;
    }
  }
  out.charsets = CharsetsOf(block, size, *ifi);
  out.pitchAndFamily = PitchOf(*ifi);
  out.weight = ifi->usWinWeight ? ifi->usWinWeight : FW_NORMAL;
  out.italic = ifi->fsSelection & FM_SEL_ITALIC;
  out.scalable = !(ifi->flInfo & FM_INFO_TECH_BITMAP);
  return true;
}

std::vector<FaceEntry> ReadDeviceFaces(Dc& dc) {
  std::vector<FaceEntry> faces;
  auto query = dc.Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  auto free = dc.Fn<PFN_DrvFree>(INDEX_DrvFree);
  DHPDEV pdev = dc.Pdev();
  if (!query || !pdev) return faces;
  // The driver's queries may change the thread's last error, so the caller's value is put back at
  // the end.
  DWORD error = LastError();
  ULONG_PTR id = 0;
  // For face 0 the query returns the number of faces in place of a pointer; the faces themselves
  // count from 1.
  ULONG count = ULONG(reinterpret_cast<uintptr_t>(query(pdev, 0, 0, &id)));
  if (count > kMaxDeviceFaces) count = kMaxDeviceFaces;
  for (ULONG face = 1; face <= count; ++face) {
    id = 0;
    IFIMETRICS* ifi = query(pdev, 0, face, &id);
    if (!ifi) continue;
    FaceEntry entry;
    if (ReadDeviceFace(ifi, face, entry)) faces.push_back(std::move(entry));
    // The entry holds copies by now, so the block can go back. This runs for rejected blocks too,
    // with the id the same query gave.
    if (free) free(ifi, id);
  }
  SetLastErrorValue(error);
  return faces;
}

// Returns the replacement for a face name, or an empty string, which MapFont's byName ignores.
// MapFont asks once, so a replacement is not itself replaced.
std::u16string Substitute(const std::u16string& name) {
  if (name.empty()) return {};
  for (const auto& value : registry::Values(kSubstitutesKey)) {
    if (!SameFaceName(Utf8ToWide(value.name), name) || value.data.size() < 2) continue;
    std::u16string text(reinterpret_cast<const char16_t*>(value.data.data()), value.data.size() / 2);
    // Registry text carries its NUL within the data, and it would otherwise count as part of the
    // name.
    text = text.substr(0, text.find(u'\0'));
    return text.substr(0, text.find(u','));  // "Face,charset" names the face
  }
  return {};
}

// Counts one per 100 of weight difference and 5 for differing slant: asking for upright 700 puts
// an italic 400 face at 3 + 5 = 8. A weight of 0 means normal.
int StyleDistance(const FaceEntry& face, const LOGFONTW& lf) {
  int weight = lf.lfWeight ? int(lf.lfWeight) : FW_NORMAL;
  int d = (face.weight > weight ? face.weight - weight : weight - face.weight) / 100;
  if (bool(lf.lfItalic) != face.italic) d += 5;
  return d;
}

}  // namespace

bool SameFaceName(const std::u16string& a, const std::u16string& b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool FaceEntry::Supports(BYTE charset) const {
  for (BYTE c : charsets)
    if (c == charset) return true;
  return false;
}

const std::vector<FaceEntry>& EngineFaceEntries() {
  static std::mutex mutex;
  // Allocated once and not deleted, so the list outlives the destruction of other static objects
  // at exit.
  static auto* cached = new std::vector<FaceEntry>;
  static auto* signature = new std::u16string;
  std::lock_guard<std::mutex> lock(mutex);
  auto faces = engine::EngineFaces();
  // Names and file names together stand for the font list. When they equal the last ones, the
  // metrics need not be read again, which would realize every face.
  std::u16string now;
  for (const auto& f : faces) now += f.name + u"|" + Utf8ToWide(f.hostFile) + u"|";
  if (now == *signature && !cached->empty()) return *cached;
  cached->clear();
  *signature = now;
  for (const auto& f : faces) {
    FaceEntry entry;
    entry.name = f.name;
    entry.family = f.family.empty() ? f.name : f.family;
    entry.weight = f.bold ? FW_BOLD : FW_NORMAL;
    entry.italic = f.italic;
    entry.raster = f.raster;
    entry.scalable = !f.raster;
    // The identity transform will do, since the font is made just to read its notional metrics. It
    // must live until they are copied.
    FONTOBJ* font = engine::RealizeFont(f.name, XFORML{1, 0, 0, 1, 0, 0});
    IFIMETRICS* ifi = font ? FONTOBJ_pifi(font) : nullptr;
    if (ifi && ifi->cjThis >= sizeof(IFIMETRICS)) {
      memcpy(&entry.metrics, ifi, sizeof(IFIMETRICS));
      entry.charsets = CharsetsOf(reinterpret_cast<const BYTE*>(ifi), ifi->cjThis, *ifi);
      entry.pitchAndFamily = PitchOf(*ifi);
      // A weight in the metrics outranks the bold flag of the font list.
      if (ifi->usWinWeight) entry.weight = ifi->usWinWeight;
    } else {
      // Without metrics the face stays usable, with one character set and an em of 2048 units.
      entry.charsets = {ANSI_CHARSET};
      entry.metrics.fwdUnitsPerEm = 2048;
    }
    if (f.fixedPitch) entry.pitchAndFamily = BYTE((entry.pitchAndFamily & 0xF0) | FIXED_PITCH);
    if (font) engine::DeleteFont(font);
    cached->push_back(std::move(entry));
  }
  return *cached;
}

std::vector<FaceEntry> FacesOf(Dc& dc) {
  std::vector<FaceEntry> faces;
  if (dc.dcKind != DcKind::Memory) {
    // Read at most once per filled cache; a driver without faces leaves an empty list that also
    // counts as read.
    if (!dc.deviceFaces) dc.deviceFaces = ReadDeviceFaces(dc);
    faces = *dc.deviceFaces;
  }
  const auto& engineFaces = EngineFaceEntries();
  // Device faces must stay in front, because pick keeps the earlier of two equal scores.
  faces.insert(faces.end(), engineFaces.begin(), engineFaces.end());
  return faces;
}

FaceEntry MapFont(Dc& dc, const LOGFONTW& lf) {
  std::u16string wanted(lf.lfFaceName, WideLength(lf.lfFaceName) < 32 ? WideLength(lf.lfFaceName) : 31);
  while (!wanted.empty() && wanted.back() == u' ') wanted.pop_back();
  std::vector<FaceEntry> faces = FacesOf(dc);
  bool trueTypeOnly = lf.lfOutPrecision == OUT_TT_ONLY_PRECIS;
  auto charsetFits = [&](const FaceEntry& f) { return lf.lfCharSet == DEFAULT_CHARSET || f.Supports(lf.lfCharSet); };
  // The best face that `matches`: the font's character set first, then its style, an
  // exact face name, then the device's faces before the engine's.
  auto pick = [&](auto matches) -> const FaceEntry* {
    const FaceEntry* best = nullptr;
    int bestScore = 0;
    for (const FaceEntry& f : faces) {
      if ((trueTypeOnly && f.device) || !matches(f)) continue;
      // The character set outweighs any usual style difference, and style outweighs the exact
      // name. For "Arial" at 700, a family member "Arial" of 400 scores 3 * 10 = 30 and "Arial
      // Bold" of 700 scores 5, so the bold face wins.
      int score = (charsetFits(f) ? 0 : 100000) + StyleDistance(f, lf) * 10 + (SameFaceName(f.name, wanted) ? 0 : 5);
      if (!best || score < bestScore) best = &f, bestScore = score;
    }
    return best;
  };
  const FaceEntry* fallbackByName = nullptr;
  // Tries names and families, then aliases. A match that lacks the character set is not returned,
  // but the first such match is remembered in fallbackByName for the end of the search.
  auto byName = [&](const std::u16string& name) -> const FaceEntry* {
    if (name.empty()) return nullptr;
    const FaceEntry* f =
        pick([&](const FaceEntry& e) { return SameFaceName(e.name, name) || SameFaceName(e.family, name); });
    if (f && !fallbackByName) fallbackByName = f;
    if (f && charsetFits(*f)) return f;
    f = pick([&](const FaceEntry& e) {
      for (const auto& alias : e.aliases)
        if (SameFaceName(alias, name)) return true;
      return false;
    });
    if (f && !fallbackByName) fallbackByName = f;
    return f && charsetFits(*f) ? f : nullptr;
  };
  if (const FaceEntry* f = byName(wanted)) return *f;
  if (const FaceEntry* f = byName(Substitute(wanted))) return *f;
  std::u16string fallback = engine::ResolveFaceName(u"", lf.lfPitchAndFamily);
  auto engineNamed = [&](const FaceEntry& e) {
    return !e.device && (SameFaceName(e.name, fallback) || SameFaceName(e.family, fallback));
  };
  const FaceEntry* byPitch = pick(engineNamed);
  if (byPitch && charsetFits(*byPitch)) return *byPitch;
  // Any engine face with the character set, of the asked pitch if there is one.
  BYTE pitch = lf.lfPitchAndFamily & 0x03;
  // An asked pitch of DEFAULT_PITCH accepts every pitch; otherwise the low two bits have to be
  // equal.
  if (const FaceEntry* f = pick([&](const FaceEntry& e) {
        return !e.device && charsetFits(e) && (pitch == DEFAULT_PITCH || (e.pitchAndFamily & 0x03) == pitch);
      }))
    if (charsetFits(*f)) return *f;
  // From here on no face found has the character set, so the asked name counts first, then the
  // pitch and family, then any engine face.
  if (fallbackByName) return *fallbackByName;
  if (byPitch) return *byPitch;
  for (const FaceEntry& f : faces)
    if (!f.device) return f;
  // Reached only without engine faces. The empty entry has no name, which Realize treats as
  // failure.
  return faces.empty() ? FaceEntry{} : faces.front();
}

}  // namespace standin::gdi
