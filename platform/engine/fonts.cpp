// Engine fonts: the font list of the registry's Fonts key over the files of the machine's
// Fonts folder, name resolution through FontSubstitutes and by pitch and family, realized
// fonts with their notional-to-device transforms, IFIMETRICS from the font's tables,
// glyph bitmaps and outlines from FreeType, and device faces that carry the driver's own
// metrics and glyph set.
#include "fonts.h"

#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/mman.h>
#include <unistd.h>

namespace standin::engine::internal {

// A font file of the list; its bytes are read on first use and shared by its faces.
struct FaceData {
  // Host path of the font file. LoadList compares it to find an existing FaceData, so two list
  // entries that name the same file share one copy of the bytes.
  std::string host;
  ReadOnlyBlock file;  // the whole file (a collection whole), read-only
  bool loaded = false;
  // Reads the file once and keeps the result. An empty or unreadable file leaves loaded false, so
  // the next call tries again. RealizeFont calls this with g_fontMutex held, which keeps two
  // threads from filling the block together.
  bool Load() {
    if (!loaded) {
      std::ifstream in(host, std::ios::binary);
      std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      loaded = !bytes.empty() && file.Assign(bytes.data(), bytes.size());
    }
    return loaded;
  }
};

// Unmaps with the rounded length kept in mapped_, not the byte count in size_.
ReadOnlyBlock::~ReadOnlyBlock() {
  if (block_) munmap(block_, mapped_);
}

bool ReadOnlyBlock::Assign(const BYTE* bytes, size_t size) {
  // The old mapping goes first and the fields are cleared, so a failed mmap leaves an empty block
  // rather than a dangling pointer. Pointers from an earlier data() call end here.
  if (block_) munmap(block_, mapped_);
  block_ = nullptr, size_ = mapped_ = 0;
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages, with at least one page for an empty input: with 4096-byte pages,
  // 5000 bytes map 8192 and 0 bytes map 4096.
  size_t mapped = (std::max<size_t>(size, 1) + page - 1) / page * page;
  void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  memcpy(block, bytes, size);
  // The pages must be writable for the copy and become read-only only afterwards. The blocks are
  // handed to drivers, so a driver that writes into font data or metrics faults instead of
  // changing what others see.
  mprotect(block, mapped, PROT_READ);
  block_ = block, size_ = size, mapped_ = mapped;
  return true;
}

namespace {

// Guards the font list, the FreeType library and the realized faces. It is not recursive: the
// helpers in this namespace expect the caller to hold it, and the public functions take it
// themselves, so none of them may be called with it held.
std::mutex g_fontMutex;
FT_Library g_library = nullptr;
// Atomic because NewFont also runs without g_fontMutex, from RealizeDeviceFont.
std::atomic<ULONG> g_fontUniq{1};

// The list as read for one system root. faces and data run in parallel: the entry at position i of
// data holds the file of the face at position i, and that face's iFace is i + 1.
struct FontList {
  std::string root;
  std::vector<FaceInfo> faces;
  std::vector<std::shared_ptr<FaceData>> data;  // loaded on first use
  std::vector<std::pair<std::u16string, std::u16string>> substitutes;
};
FontList g_list;
// Messages already printed. It lies outside FontList, so reading the list again does not repeat
// them.
std::set<std::string> g_logged;

// Created on first use without a lock of its own; the callers hold g_fontMutex.
FT_Library Library() {
  if (!g_library) FT_Init_FreeType(&g_library);
  return g_library;
}

// Folds A to Z only. Other letters compare by exact code unit, so names that differ in the case of
// an accented letter do not match.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return s;
}

// The key is the entry together with the reason, so one entry can be reported once for each
// different reason.
void LogOnce(const std::string& entry, const char* why) {
  if (g_logged.insert(entry + why).second) fprintf(stderr, "engine: font entry \"%s\" left out: %s\n", entry.c_str(), why);
}

// Big-endian, as font files store their numbers. There is no bounds check: the caller must have
// read at least at + 4 bytes.
uint32_t Be32(const std::vector<BYTE>& f, size_t at) {
  return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
}
uint16_t Be16(const std::vector<BYTE>& f, size_t at) { return uint16_t(f[at] << 8 | f[at + 1]); }

// Every table of the face's directory lies inside the file; only the directories are
// read. False also for a file that cannot be read or a face beyond its collection.
bool TablesInside(const std::string& host, ULONG index) {
  // Opened at the end so that tellg gives the file size, against which the offsets below are
  // checked.
  std::ifstream in(host, std::ios::binary | std::ios::ate);
  if (!in) return false;
  uint64_t total = uint64_t(std::streamoff(in.tellg()));
  // Reads n bytes at an absolute offset, and refuses a range past the end of the file before it
  // resizes the buffer, so a forged count cannot ask for more memory than the file has bytes. The
  // 64-bit offset keeps the sum from wrapping.
  auto read = [&](uint64_t at, size_t n, std::vector<BYTE>& out) {
    if (at + n > total) return false;
    out.resize(n);
    in.seekg(std::streamoff(at));
    return bool(in.read(reinterpret_cast<char*>(out.data()), std::streamsize(n)));
  };
  std::vector<BYTE> b;
  if (!read(0, 12, b)) return false;
  uint64_t directory = 0;
  if (Be32(b, 0) == 0x74746366) {  // "ttcf"
    uint32_t count = Be32(b, 8);
    // The offsets of a collection's faces follow its 12-byte header, four bytes each: face 2 has
    // its offset at 12 + 4 * 2 = 20.
    if (index >= count || !read(12 + 4 * uint64_t(index), 4, b)) return false;
    directory = Be32(b, 0);
    if (!read(directory, 12, b)) return false;
  } else if (index) {
    // A file that is not a collection holds a single face, so only index 0 is valid.
    return false;
  }
  // In both cases b now holds the 12-byte header of the chosen face, whose table count is at byte
  // 4. The 16-byte table records follow it, with offset at byte 8 and length at byte 12 of each.
  size_t tables = Be16(b, 4);
  if (!read(directory + 12, 16 * tables, b)) return false;
  for (size_t i = 0; i < tables; ++i) {
    uint64_t offset = Be32(b, 16 * i + 8), length = Be32(b, 16 * i + 12);
    if (offset + length > total) return false;
  }
  return true;
}

// Takes a style suffix off a face name only if it agrees with the style flags of the font file.
// "Arial Bold Italic" with both flags set gives "Arial"; "Foo Bold" from a face without the bold
// flag keeps its whole name as its family. The comparison is case-sensitive.
std::u16string StripStyle(const std::u16string& name, bool bold, bool italic) {
  static const char16_t* const kSuffixes[] = {u" Bold Italic", u" Bold Oblique", u" Bold", u" Italic",
                                              u" Oblique", u" Regular"};
  // The combined suffixes come first. The text must also be longer than the suffix, so the family
  // name never ends up empty.
  for (const char16_t* suffix : kSuffixes) {
    std::u16string s(suffix);
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
      bool sBold = s.find(u"Bold") != std::u16string::npos, sItalic = s.find(u"Italic") != std::u16string::npos ||
                                                                       s.find(u"Oblique") != std::u16string::npos;
      if (sBold == bold && sItalic == italic) return name.substr(0, name.size() - s.size());
      if (s == u" Regular" && !bold && !italic) return name.substr(0, name.size() - s.size());
    }
  }
  return name;
}

// A registry string is kept as UTF-16 with its terminating NUL.
std::string ValueText(const registry::Value& v) {
  std::u16string wide;
  // Low byte first; an odd byte at the end is ignored, and the text stops at the first NUL.
  for (size_t i = 0; i + 1 < v.data.size(); i += 2) {
    char16_t c = char16_t(v.data[i] | v.data[i + 1] << 8);
    if (!c) break;
    wide.push_back(c);
  }
  return WideToUtf8(wide);
}

void LoadList() {
  std::string root = SystemRootHost();
  // The list is kept until the system root changes. A list without faces does not count as loaded,
  // so it is read again on the next call.
  if (g_list.root == root && !g_list.faces.empty()) return;
  g_list = FontList{};
  g_list.root = root;
  std::string folder = MapPath(std::string_view(kFontsFolder));
  static ULONG uniq = 0x100;  // never reused, even after the list is read again
  for (const registry::Value& v : registry::Values(kFontsKey)) {
    std::string entry = v.name;
    std::string file = ValueText(v);
    std::string names = entry;
    const std::string rasterMark = " (Raster)";
    // Tested on the full entry name, because the next step cuts the bracketed part off.
    const bool raster = names.size() > rasterMark.size() &&
                        names.compare(names.size() - rasterMark.size(), rasterMark.size(), rasterMark) == 0;
    size_t paren = names.rfind(" (");
    // Cuts the trailing note: "Arial (TrueType)" becomes "Arial".
    if (paren != std::string::npos && names.back() == ')') names = names.substr(0, paren);
    // A value with a drive colon or a backslash is a path of its own and goes through MapPath; a
    // bare file name is looked up in the Fonts folder.
    std::string host = file.find(':') != std::string::npos || file.find('\\') != std::string::npos
                           ? MapPath(std::string_view(file))
                           : folder + "/" + file;
    std::shared_ptr<FaceData> shared;
    for (auto& d : g_list.data)
      if (d->host == host) shared = d;
    // Only the path is recorded here. The bytes are read when a font from the file is first
    // realized, so listing many fonts stays cheap in memory.
    if (!shared) {
      shared = std::make_shared<FaceData>();
      shared->host = host;
    }
    if (host.empty() || access(host.c_str(), R_OK) != 0) {
      LogOnce(entry, "the file cannot be read");
      continue;
    }
    ULONG index = 0;
    size_t start = 0;
    // One entry can name several faces of a collection, joined by " & ". "A & B & C" gives A index
    // 0, B index 1 and C index 2. After the last name, start is set past the end of the string,
    // which ends the loop.
    while (start <= names.size()) {
      size_t amp = names.find(" & ", start);
      std::string name = names.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
      start = amp == std::string::npos ? names.size() + 1 : amp + 3;
      FT_Face face = nullptr;
      // The directory check runs first, so FreeType is not asked to open a file whose tables reach
      // past its end.
      if (!TablesInside(host, index) || FT_New_Face(Library(), host.c_str(), FT_Long(index), &face)) {
        LogOnce(entry, index ? "a face beyond the collection or a malformed file" : "a malformed file");
        // A face that is left out still uses up its index; otherwise the names after it would be
        // paired with the wrong faces of the collection.
        ++index;
        continue;
      }
      FaceInfo info;
      info.name = Utf8ToWide(name);
      info.bold = face->style_flags & FT_STYLE_FLAG_BOLD;
      info.italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
      info.fixedPitch = FT_IS_FIXED_WIDTH(face);
      info.raster = raster;
      info.family = StripStyle(info.name, info.bold, info.italic);
      info.hostFile = host;
      info.faceIndex = index;
      // One-based, and taken before the push_back below, so iFace - 1 is the position in both
      // faces and data. RealizeFont relies on this.
      info.iFace = ULONG(g_list.faces.size() + 1);
      info.iTTUniq = ++uniq;
      // The face was opened only for its style flags and pitch. RealizeFont opens its own from
      // memory.
      FT_Done_Face(face);
      g_list.faces.push_back(info);
      // Pushed together with the face, even if the same file is already there, to keep the two
      // vectors in step.
      g_list.data.push_back(shared);
      ++index;
    }
  }
  for (const registry::Value& v : registry::Values(kFontSubstitutesKey)) {
    g_list.substitutes.push_back({Utf8ToWide(v.name), Utf8ToWide(ValueText(v))});
  }
}

// The result points into g_list.faces, so it holds only while g_fontMutex is held and the list is
// not read again.
const FaceInfo* FindFace(const std::u16string& name) {
  for (const FaceInfo& f : g_list.faces)
    if (Lower(f.name) == Lower(name)) return &f;
  return nullptr;
}

bool HasFamily(const std::u16string& family) {
  for (const FaceInfo& f : g_list.faces)
    if (Lower(f.family) == Lower(family)) return true;
  return false;
}

// Turns a requested name into one to look up: first a listed face or family, then a substitute
// whose target is listed, then a default by pitch and family. The defaults are returned without
// checking that they are installed, so the caller must still expect ChooseFace to find nothing.
std::u16string Resolve(const std::u16string& requested, BYTE pitchAndFamily) {
  if (FindFace(requested) || HasFamily(requested)) return requested;
  for (auto& s : g_list.substitutes)
    if (Lower(s.first) == Lower(requested) && (FindFace(s.second) || HasFamily(s.second))) return s.second;
  BYTE family = pitchAndFamily & 0xF0;
  // The low two bits hold the pitch and the high four the family. Fixed pitch is tested first, so
  // a fixed-pitch roman request gives Courier New.
  if ((pitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN) return u"Courier New";
  if (family == FF_ROMAN) return u"Times New Roman";
  return u"Arial";
}

// The face of a family that fits the asked weight and slant best.
const FaceInfo* ChooseFace(const std::u16string& name, bool bold, bool italic) {
  // A full face name that differs from its family, such as "Arial Bold", is taken whatever weight
  // and slant are asked. A name that is also the family name is taken at once only if its style
  // matches; otherwise the family is scored.
  if (const FaceInfo* exact = FindFace(name))
    if (Lower(exact->family) != Lower(name) || (exact->bold == bold && exact->italic == italic)) return exact;
  const FaceInfo* best = nullptr;
  int bestScore = 99;
  for (const FaceInfo& f : g_list.faces) {
    if (Lower(f.family) != Lower(name)) continue;
    // Lower is better. A style the face lacks costs 2 for bold or 1 for italic, since it can be
    // simulated; an unwanted one costs 4 more, since it cannot be removed. Asked for bold italic,
    // Regular scores 3, Italic 2 and Bold 1, so Bold wins and only the slant is simulated. On a
    // tie the earlier face in the list stays.
    int score = (f.bold != bold ? 2 : 0) + (f.italic != italic ? 1 : 0) + (f.bold && !bold ? 4 : 0) +
                (f.italic && !italic ? 4 : 0);
    if (score < bestScore) best = &f, bestScore = score;
  }
  return best ? best : FindFace(name);
}

// Appends the text as little-endian UTF-16 with its terminating NUL.
void PutWide(std::vector<BYTE>& block, const std::u16string& text) {
  for (char16_t c : text) block.push_back(BYTE(c)), block.push_back(BYTE(c >> 8));
  block.push_back(0), block.push_back(0);
}

// Maps a bit of the OS/2 table's code page range to a character set. DEFAULT_CHARSET means that
// the bit has none, and BuildIfi skips it.
BYTE CharsetOfBit(int bit) {
  static const std::pair<int, BYTE> kBits[] = {{0, ANSI_CHARSET},      {1, EASTEUROPE_CHARSET}, {2, RUSSIAN_CHARSET},
                                               {3, GREEK_CHARSET},     {4, TURKISH_CHARSET},    {5, HEBREW_CHARSET},
                                               {6, ARABIC_CHARSET},    {7, BALTIC_CHARSET},     {8, VIETNAMESE_CHARSET},
                                               {16, THAI_CHARSET},     {17, SHIFTJIS_CHARSET},  {18, GB2312_CHARSET},
                                               {19, HANGUL_CHARSET},   {20, CHINESEBIG5_CHARSET}, {21, JOHAB_CHARSET},
                                               {31, SYMBOL_CHARSET}};
  for (auto& b : kBits)
    if (b.first == bit) return b.second;
  return DEFAULT_CHARSET;
}

bool IsSymbolFont(FT_Face face) {
  bool unicode = false, symbol = false;
  for (int i = 0; i < face->num_charmaps; ++i) {
    // Platform 3 is Windows; its encoding 1 is Unicode and 0 is symbol. A face that has both
    // counts as a Unicode font.
    if (face->charmaps[i]->platform_id != 3) continue;
    if (face->charmaps[i]->encoding_id == 1) unicode = true;
    if (face->charmaps[i]->encoding_id == 0) symbol = true;
  }
  return symbol && !unicode;
}

// IFIMETRICS of an engine face from its tables, followed by its names, its simulations
// and its character sets.
std::vector<BYTE> BuildIfi(FT_Face face, const FaceInfo& info) {
  // Each of these tables may be absent and its pointer null, so the fields below fall back to
  // FreeType's own face values or to constants.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  IFIMETRICS m{};
  std::vector<BYTE> tail;
  std::u16string style = info.bold ? (info.italic ? u"Bold Italic" : u"Bold") : (info.italic ? u"Italic" : u"Regular");
  // Offsets count from the start of the IFIMETRICS. Each is taken just before its text is
  // appended, so the tail's size at that moment is where the text begins; the order of these pairs
  // matters.
  m.dpwszFamilyName = PTRDIFF(sizeof m + tail.size());
  PutWide(tail, info.family);
  m.dpwszStyleName = PTRDIFF(sizeof m + tail.size());
  PutWide(tail, style);
  m.dpwszFaceName = PTRDIFF(sizeof m + tail.size());
  PutWide(tail, info.name);
  m.dpwszUniqueName = PTRDIFF(sizeof m + tail.size());
  PutWide(tail, info.name);
  while (tail.size() % 4) tail.push_back(0);
  bool symbol = IsSymbolFont(face);
  bool fixed = FT_IS_FIXED_WIDTH(face);
  m.usWinWeight = USHORT(os2 ? os2->usWeightClass : (info.bold ? FW_BOLD : FW_NORMAL));
  m.fwdUnitsPerEm = FWORD(face->units_per_EM);
  m.fwdAveCharWidth = FWORD(os2 ? os2->xAvgCharWidth : face->max_advance_width / 2);
  m.fwdMaxCharInc = FWORD(hhea ? hhea->advance_Width_Max : face->max_advance_width);
  // Simulations the face offers: bold for a face that is not bold, italic for one that
  // is not italic, and both together.
  FONTSIM sim{};
  FONTDIFF diffs[3]{};
  size_t simAt = sizeof m + tail.size();
  std::vector<BYTE> simBlock(sizeof sim + sizeof diffs, 0);
  // Fills slot k and returns its offset, which counts from the FONTSIM and not from the
  // IFIMETRICS. An offset that stays zero means that the simulation is not offered.
  auto diff = [&](int k, bool bold, bool italic) {
    FONTDIFF& d = diffs[k];
    d.usWinWeight = USHORT(bold ? FW_BOLD : m.usWinWeight);
    d.bWeight = BYTE(d.usWinWeight / 10);
    d.fsSelection = FSHORT((bold ? FM_SEL_BOLD : 0) | (italic ? FM_SEL_ITALIC : 0));
    // Simulated bold widens the advances by a fiftieth of the em: 2048 / 50 gives 40 units.
    d.fwdAveCharWidth = FWORD(bold ? m.fwdAveCharWidth + face->units_per_EM / 50 : m.fwdAveCharWidth);
    d.fwdMaxCharInc = FWORD(bold ? m.fwdMaxCharInc + face->units_per_EM / 50 : m.fwdMaxCharInc);
    d.ptlCaret = italic ? POINTL{2, 5} : POINTL{0, 1};
    return PTRDIFF(sizeof sim + k * sizeof(FONTDIFF));
  };
  if (!info.bold) sim.dpBold = diff(0, true, info.italic);
  if (!info.italic) sim.dpItalic = diff(1, info.bold, true);
  if (!info.bold || !info.italic) sim.dpBoldItalic = diff(2, true, true);
  // Copied only now, after diff has filled both the offsets and the records.
  memcpy(simBlock.data(), &sim, sizeof sim);
  memcpy(simBlock.data() + sizeof sim, diffs, sizeof diffs);
  m.dpFontSim = PTRDIFF(simAt);
  tail.insert(tail.end(), simBlock.begin(), simBlock.end());
  // Character sets, ended by DEFAULT_CHARSET.
  std::vector<BYTE> sets;
  if (symbol) {
    sets.push_back(SYMBOL_CHARSET);
  } else if (os2) {
    // Stops at 15 sets so that the resize to 16 below leaves at least one DEFAULT_CHARSET as the
    // end mark.
    for (int bit = 0; bit < 32 && sets.size() < 15; ++bit)
      if (os2->ulCodePageRange1 >> bit & 1) {
        BYTE cs = CharsetOfBit(bit);
        if (cs != DEFAULT_CHARSET) sets.push_back(cs);
      }
  }
  if (sets.empty()) sets.push_back(ANSI_CHARSET);
  // The first set found becomes the font's main one, so a font that covers Latin 1 (bit 0) reports
  // ANSI_CHARSET even if it covers others too.
  m.jWinCharSet = sets[0];
  sets.resize(16, DEFAULT_CHARSET);
  m.dpCharSets = PTRDIFF(sizeof m + tail.size());
  tail.insert(tail.end(), sets.begin(), sets.end());
  BYTE family = fixed ? FF_MODERN : FF_SWISS;
  // PANOSE family 2 is Latin text, and its serif styles 2 to 10 mean a serifed face, reported as
  // roman unless it is fixed-pitch. Family 3, script, overrides either choice.
  if (os2 && os2->panose[0] == 2 && os2->panose[1] >= 2 && os2->panose[1] <= 10 && !fixed) family = FF_ROMAN;
  if (os2 && os2->panose[0] == 3) family = FF_SCRIPT;
  m.jWinPitchAndFamily = BYTE(family | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
  m.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_1BPP | FM_INFO_RETURNS_OUTLINES |
             FM_INFO_RETURNS_BITMAPS | FM_INFO_RIGHT_HANDED |
             (fixed ? FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH : 0);
  m.fsSelection = USHORT(os2 ? (os2->fsSelection & 0x7F) : ((info.bold ? FM_SEL_BOLD : 0) | (info.italic ? FM_SEL_ITALIC : 0)));
  m.fsType = USHORT(os2 ? os2->fsType : 0);
  m.fwdLowestPPEm = FWORD(head ? head->Lowest_Rec_PPEM : 8);
  m.fwdWinAscender = FWORD(os2 ? os2->usWinAscent : face->ascender);
  // FreeType's descender is negative below the baseline while this field counts downward as a
  // positive number, hence the sign change in the fallback.
  m.fwdWinDescender = FWORD(os2 ? os2->usWinDescent : -face->descender);
  m.fwdMacAscender = FWORD(hhea ? hhea->Ascender : face->ascender);
  m.fwdMacDescender = FWORD(hhea ? hhea->Descender : face->descender);
  m.fwdMacLineGap = FWORD(hhea ? hhea->Line_Gap : 0);
  m.fwdTypoAscender = FWORD(os2 ? os2->sTypoAscender : face->ascender);
  m.fwdTypoDescender = FWORD(os2 ? os2->sTypoDescender : face->descender);
  m.fwdTypoLineGap = FWORD(os2 ? os2->sTypoLineGap : 0);
  if (os2) {
    // The OS/2 table has these two heights, and the default and break characters used further
    // down, only from version 2 on.
    m.fwdCapHeight = FWORD(os2->version >= 2 ? os2->sCapHeight : 0);
    m.fwdXHeight = FWORD(os2->version >= 2 ? os2->sxHeight : 0);
    m.fwdSubscriptXSize = FWORD(os2->ySubscriptXSize);
    m.fwdSubscriptYSize = FWORD(os2->ySubscriptYSize);
    m.fwdSubscriptXOffset = FWORD(os2->ySubscriptXOffset);
    m.fwdSubscriptYOffset = FWORD(os2->ySubscriptYOffset);
    m.fwdSuperscriptXSize = FWORD(os2->ySuperscriptXSize);
    m.fwdSuperscriptYSize = FWORD(os2->ySuperscriptYSize);
    m.fwdSuperscriptXOffset = FWORD(os2->ySuperscriptXOffset);
    m.fwdSuperscriptYOffset = FWORD(os2->ySuperscriptYOffset);
    m.fwdStrikeoutSize = FWORD(os2->yStrikeoutSize);
    m.fwdStrikeoutPosition = FWORD(os2->yStrikeoutPosition);
    memcpy(&m.panose, os2->panose, sizeof m.panose);
    memcpy(m.achVendId, os2->achVendID, 4);
  }
  if (post) {
    m.fwdUnderscoreSize = FWORD(post->underlineThickness);
    m.fwdUnderscorePosition = FWORD(post->underlinePosition);
    // From 16.16 degrees to tenths of a degree: -12 degrees is stored as -786432 and becomes -120.
    m.lItalicAngle = LONG(post->italicAngle / 65536.0 * 10);
  }
  m.chFirstChar = 0x1E;
  m.chLastChar = 0xFF;
  m.chDefaultChar = 0x1F;
  m.chBreakChar = 0x20;
  m.wcFirstChar = WCHAR(os2 ? os2->usFirstCharIndex : 0x20);
  m.wcLastChar = WCHAR(os2 ? os2->usLastCharIndex : 0xFFFF);
  m.wcDefaultChar = WCHAR(os2 && os2->version >= 2 ? os2->usDefaultChar : 0);
  m.wcBreakChar = WCHAR(os2 && os2->version >= 2 && os2->usBreakChar ? os2->usBreakChar : 0x20);
  m.ptlBaseline = POINTL{1, 0};
  m.ptlAspect = POINTL{1, 1};
  m.ptlCaret = hhea ? POINTL{hhea->caret_Slope_Run, hhea->caret_Slope_Rise} : POINTL{0, 1};
  // In font units y runs upward, so top takes yMax and bottom yMin.
  if (head) m.rclFontBox = RECTL{head->xMin, head->yMax, head->xMax, head->yMin};
  // The size can be set only once the tail is complete, and must be set before the record is
  // copied into the block.
  m.cjThis = ULONG(sizeof m + tail.size());
  std::vector<BYTE> block(sizeof m);
  memcpy(block.data(), &m, sizeof m);
  block.insert(block.end(), tail.begin(), tail.end());
  return block;
}

// To FreeType's 16.16 format: 0.5 becomes 32768.
FT_Fixed Fixed(double v) { return FT_Fixed(std::lround(v * 65536.0)); }

// Sets the face's size and transform for the font's notional-to-device matrix: the size
// is the em height in pixels, the rest of the matrix goes to FreeType (y up there).
void ApplyTransform(FT_Face face, const XFORML& m, FLONG simulations) {
  double upem = face->units_per_EM ? face->units_per_EM : 2048;
  // The length of the matrix's vertical vector times the em gives the em height in pixels even for
  // rotated text. With 2048 units and a scale of 0.01 it is 20.48 pixels, k is 0.01 and the matrix
  // left for FreeType is the identity.
  double emY = std::hypot(double(m.eM21), double(m.eM22)) * upem;
  // A 64th of a pixel is the smallest step of FreeType's size. The floor also keeps k above zero
  // for the divisions below when the matrix is flat.
  if (emY < 1.0 / 64) emY = 1.0 / 64;
  double k = emY / upem;
  // At 72 dpi a point is a pixel, so the size in 26.6 points is the pixel height times 64.
  FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(emY * 64)), 72, 72);
  FT_Matrix f;
  f.xx = Fixed(m.eM11 / k);
  // Both y axes are turned over on the way to FreeType, which changes the sign of the two mixed
  // terms and leaves the diagonal as it is.
  f.xy = Fixed(-m.eM21 / k);
  f.yx = Fixed(-m.eM12 / k);
  f.yy = Fixed(m.eM22 / k);
  FT_Set_Transform(face, &f, nullptr);
  (void)simulations;
}

// From 26.6 to 28.4, rounding halves away from zero, alike for both signs: 6 becomes 2 and -6
// becomes -2. A plain shift would pull negative values downward.
inline FIX ToFix(FT_Pos v26) { return FIX(v26 >= 0 ? (v26 + 2) >> 2 : -((-v26 + 2) >> 2)); }

// State for the FreeType outline callbacks. last keeps the current point in unrounded 26.6 units,
// so that ConicTo does not compute from coordinates already rounded to 28.4.
struct OutlineBuilder {
  PATHOBJ* path;
  bool open = false;
  FT_Vector last{};
  POINTFIX P(const FT_Vector* v) const { return POINTFIX{ToFix(v->x), ToFix(-v->y)}; }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* b = static_cast<OutlineBuilder*>(user);
  // FreeType reports no end of a contour, so each new one closes the one before; GlyphFor closes
  // the last.
  if (b->open) PathCloseFigure(b->path);
  PathMoveTo(b->path, b->P(to));
  b->open = true;
  b->last = *to;
  // Zero tells FT_Outline_Decompose to go on; any other value would stop it.
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* b = static_cast<OutlineBuilder*>(user);
  POINTFIX p = b->P(to);
  PathLineTo(b->path, &p, 1);
  b->last = *to;
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* b = static_cast<OutlineBuilder*>(user);
  // A quadratic arc as the cubic with control points two thirds of the way to its own.
  FT_Vector c1{b->last.x + 2 * (control->x - b->last.x) / 3, b->last.y + 2 * (control->y - b->last.y) / 3};
  // In numbers: from 0 to 192 with the control point at 96, the cubic gets 64 and 128.
  FT_Vector c2{to->x + 2 * (control->x - to->x) / 3, to->y + 2 * (control->y - to->y) / 3};
  POINTFIX pts[3] = {b->P(&c1), b->P(&c2), b->P(to)};
  PathBezierTo(b->path, pts, 3);
  b->last = *to;
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* b = static_cast<OutlineBuilder*>(user);
  POINTFIX pts[3] = {b->P(c1), b->P(c2), b->P(to)};
  PathBezierTo(b->path, pts, 3);
  b->last = *to;
  return 0;
}


// A driver's IFIMETRICS holds together: its size covers the record, and every offset and
// string lies inside it.
bool SoundIfi(const IFIMETRICS* m) {
  // The upper limit refuses an implausible size before it is used as the bound for the checks
  // below.
  if (!m || m->cjThis < sizeof(IFIMETRICS) || m->cjThis > (1u << 20)) return false;
  // A negative offset is refused before the conversion to unsigned, and the sum is done in 64 bits
  // so that it cannot wrap.
  auto inside = [&](PTRDIFF at, size_t size) { return at >= 0 && uint64_t(at) + size <= m->cjThis; };
  for (PTRDIFF at : {m->dpwszFamilyName, m->dpwszStyleName, m->dpwszFaceName, m->dpwszUniqueName}) {
    // The strings are UTF-16, so an odd offset is refused. The scan below needs a whole NUL pair
    // before the record's end, so later readers can stop at the terminator.
    if (!inside(at, 2) || (at & 1)) return false;
    const BYTE* p = reinterpret_cast<const BYTE*>(m) + at;
    bool ended = false;
    for (size_t i = 0; at + PTRDIFF(i) + 1 < PTRDIFF(m->cjThis); i += 2)
      if (!p[i] && !p[i + 1]) {
        ended = true;
        break;
      }
    if (!ended) return false;
  }
  if (m->dpFontSim && !inside(m->dpFontSim, sizeof(FONTSIM))) return false;
  if (m->dpFontSim) {
    const auto* sim = reinterpret_cast<const FONTSIM*>(reinterpret_cast<const BYTE*>(m) + m->dpFontSim);
    // These offsets count from the FONTSIM, as in BuildIfi; zero means the simulation is not
    // offered.
    for (PTRDIFF d : {sim->dpBold, sim->dpItalic, sim->dpBoldItalic})
      if (d && !inside(m->dpFontSim + d, sizeof(FONTDIFF))) return false;
  }
  if (m->dpCharSets && !inside(m->dpCharSets, 1)) return false;
  return true;
}

bool SoundGlyphSet(const FD_GLYPHSET* g) {
  if (!g || g->cjThis < offsetof(FD_GLYPHSET, awcrun) || g->cjThis > (16u << 20)) return false;
  // Checked before the loop reads any run. The 64-bit product keeps a huge cRuns from wrapping to
  // a small size.
  if (uint64_t(offsetof(FD_GLYPHSET, awcrun)) + uint64_t(g->cRuns) * sizeof(WCRUN) > g->cjThis) return false;
  const BYTE* begin = reinterpret_cast<const BYTE*>(g);
  for (ULONG i = 0; i < g->cRuns; ++i) {
    const WCRUN& r = g->awcrun[i];
    if (!r.phg) continue;
    const BYTE* p = reinterpret_cast<const BYTE*>(r.phg);
    // A run's handle table must lie in the same block as the glyph set. A run without a table is
    // skipped above.
    if (p < begin || uint64_t(p - begin) + uint64_t(r.cGlyphs) * sizeof(HGLYPH) > g->cjThis) return false;
  }
  return true;
}

// The font is registered here, so whoever discards it must call UnregisterObject before the
// delete, as DeleteFont and RealizeFont's failure path do.
EngineFont* NewFont() {
  auto* f = new EngineFont;
  f->fo.iUniq = g_fontUniq++;
  RegisterObject(f);
  return f;
}

}  // namespace

// Gives null for a pointer that is not a live engine font; the functions below that take a FONTOBJ
// go through this check.
EngineFont* FontOf(FONTOBJ* font) { return FindObject<EngineFont>(font, kFontMagic); }

// Builds the bitmap or the outline of a glyph on first request and keeps it in the font. Later
// calls return the same GLYPHDATA, so the pointer is good until DeleteFont. The two modes are
// cached separately and can both exist for one glyph.
GLYPHDATA* GlyphFor(EngineFont* f, HGLYPH hg, ULONG mode) {
  if (!f || f->device || !f->ftFace || (mode != FO_GLYPHBITS && mode != FO_PATHOBJ)) return nullptr;
  if (f->raster && mode == FO_PATHOBJ) return nullptr;  // a raster face has no outlines
  // A FreeType face has a single glyph slot that each load overwrites, so the lock stays held
  // until the results are copied out.
  std::lock_guard<std::mutex> lock(g_fontMutex);
  auto* face = static_cast<FT_Face>(f->ftFace);
  // Refused before the lookup below, which would otherwise add an entry to the cache for a glyph
  // that does not exist.
  if (hg >= ULONG(face->num_glyphs)) return nullptr;
  Glyph& g = f->glyphs[hg];
  if (mode == FO_GLYPHBITS) {
    if (g.haveBits) return &g.bitsData;
    // Remembers a bitmap over the limit, so it is not rendered again at each request.
    if (g.bitsRefused) return nullptr;
    if (FT_Load_Glyph(face, hg, FT_LOAD_TARGET_MONO)) return nullptr;
    // The simulations must come after the load and before the rendering, because they work on what
    // is in the slot.
    if (f->fo.flFontType & FO_SIM_ITALIC) FT_GlyphSlot_Oblique(face->glyph);
    if (f->fo.flFontType & FO_SIM_BOLD) FT_GlyphSlot_Embolden(face->glyph);
    FT_GlyphSlot slot = face->glyph;
    // Copied before rendering; the bearings and ink extents below come from this copy.
    const FT_Glyph_Metrics metrics = slot->metrics;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) return nullptr;
    const FT_Bitmap& bm = slot->bitmap;
    // Rows are padded to whole bytes: a width of 13 takes 2 bytes. The 64-bit product cannot wrap
    // before it is compared with the limit.
    uint64_t rowBytes = (uint64_t(bm.width) + 7) / 8, size = rowBytes * bm.rows;
    if (size > kGlyphBitmapLimit) {
      g.bitsRefused = true;
      return nullptr;
    }
    // Zero-filled, because the grey branch below only sets bits. At least 4 bytes of pixels are
    // kept, even for a glyph without any.
    g.bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(size_t(size), 4), 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(g.bits.data());
    if (bm.width && bm.rows) {
      // bitmap_top counts upward from the baseline to the top row; the origin's y counts downward,
      // hence the minus.
      gb->ptlOrigin = POINTL{slot->bitmap_left, -slot->bitmap_top};
      gb->sizlBitmap = SIZEL{LONG(bm.width), LONG(bm.rows)};
      bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
      for (unsigned y = 0; y < bm.rows; ++y) {
        // FreeType's rows are pitch bytes apart and the record's rowBytes apart, so the rows are
        // copied one at a time.
        const BYTE* in = bm.buffer + int64_t(y) * bm.pitch;
        BYTE* out = gb->aj + y * rowBytes;
        if (mono) {
          memcpy(out, in, size_t(rowBytes));
        } else {
          // Grey pixels of 128 and more become set bits, leftmost pixel in the highest bit: x = 10
          // sets 0x20 in byte 1.
          for (unsigned x = 0; x < bm.width; ++x)
            if (in[x] >= 128) out[x / 8] |= BYTE(0x80 >> (x % 8));
        }
      }
    }
    bool ink = false;
    for (uint64_t i = 0; i < size && !ink; ++i) ink = gb->aj[i] != 0;
    if (!ink) gb->ptlOrigin = POINTL{0, 0}, gb->sizlBitmap = SIZEL{0, 0};  // an inkless glyph: 0 x 0
    GLYPHDATA& d = g.bitsData;
    d.gdf.pgb = gb;
    d.hg = hg;
    FIX ax = ToFix(slot->advance.x), ay = ToFix(-slot->advance.y);
    // The advance width is the length of the advance vector, so that rotated text has one too: ax
    // = 48 and ay = 64 give 80, which is 5 pixels in 28.4.
    d.fxD = (ay == 0) ? std::abs(ax) : FIX(std::lround(std::hypot(double(ax), double(ay))));
    d.fxA = ToFix(metrics.horiBearingX);
    d.fxAB = ToFix(metrics.horiBearingX + metrics.width);
    d.fxInkTop = ToFix(metrics.horiBearingY);
    d.fxInkBottom = ToFix(metrics.horiBearingY - metrics.height);
    d.rclInk = RECTL{gb->ptlOrigin.x, gb->ptlOrigin.y, gb->ptlOrigin.x + gb->sizlBitmap.cx,
                     gb->ptlOrigin.y + gb->sizlBitmap.cy};
    d.ptqD.x.HighPart = ax;
    d.ptqD.y.HighPart = ay;
    g.haveBits = true;
    return &d;
  }
  if (g.path) return &g.pathData;
  // Outlines are loaded without hinting or embedded bitmaps, so their advances can differ from
  // those of the hinted bitmap mode.
  if (FT_Load_Glyph(face, hg, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) return nullptr;
  if (f->fo.flFontType & FO_SIM_ITALIC) FT_GlyphSlot_Oblique(face->glyph);
  if (f->fo.flFontType & FO_SIM_BOLD) FT_GlyphSlot_Embolden(face->glyph);
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  // Marked as owned elsewhere: the font keeps the path, and DeleteFont frees it.
  EnginePath* path = NewPath(true);
  OutlineBuilder builder{&path->po};
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  FT_Outline_Decompose(&slot->outline, &funcs, &builder);
  if (builder.open) PathCloseFigure(&path->po);
  // A path that is set is also the sign that pathData is cached; the lock held here keeps others
  // from seeing it before the fields below are filled.
  g.path = path;
  GLYPHDATA& d = g.pathData;
  d.gdf.ppo = &path->po;
  d.hg = hg;
  FIX ax = ToFix(slot->advance.x), ay = ToFix(-slot->advance.y);
  d.fxD = (ay == 0) ? std::abs(ax) : FIX(std::lround(std::hypot(double(ax), double(ay))));
  d.fxA = ToFix(slot->metrics.horiBearingX);
  d.fxAB = ToFix(slot->metrics.horiBearingX + slot->metrics.width);
  d.fxInkTop = ToFix(slot->metrics.horiBearingY);
  d.fxInkBottom = ToFix(slot->metrics.horiBearingY - slot->metrics.height);
  d.ptqD.x.HighPart = ax;
  d.ptqD.y.HighPart = ay;
  return &d;
}

}  // namespace standin::engine::internal

using namespace standin::engine::internal;

namespace standin::engine {

// Returns a copy, so the caller can use it without the lock while the list is read again.
std::vector<FaceInfo> EngineFaces() {
  std::lock_guard<std::mutex> lock(g_fontMutex);
  LoadList();
  return g_list.faces;
}

void ReloadFontList() {
  std::lock_guard<std::mutex> lock(g_fontMutex);
  // Emptying the list first defeats the early return in LoadList. Fonts already realized keep
  // their file bytes through their own shared pointer.
  g_list = FontList{};
  LoadList();
}

std::u16string ResolveFaceName(const std::u16string& requested, BYTE pitchAndFamily) {
  std::lock_guard<std::mutex> lock(g_fontMutex);
  LoadList();
  return Resolve(requested, pitchAndFamily);
}

FONTOBJ* RealizeFont(const std::u16string& requested, const XFORML& m, FLONG simulations) {
  if (!FiniteMatrix(m)) return nullptr;
  std::lock_guard<std::mutex> lock(g_fontMutex);
  LoadList();
  // Without pitch or family to go by, an unknown name falls back to Arial. A name the LOGFONTW
  // overload has already resolved to a listed one comes back unchanged.
  std::u16string name = Resolve(requested, 0);
  // The flags say which style is wanted, not what must be simulated; that is settled once the face
  // is chosen.
  bool bold = simulations & FO_SIM_BOLD, italic = simulations & FO_SIM_ITALIC;
  const FaceInfo* info = ChooseFace(name, bold, italic);
  if (!info) return nullptr;
  size_t index = size_t(info->iFace - 1);
  auto data = g_list.data[index];
  FT_Face face = nullptr;
  // FreeType does not copy the bytes of a memory face, so they must outlive it. The font holds
  // them through f->face, and DeleteFont closes the face before the font lets go.
  if (!data->Load() || FT_New_Memory_Face(Library(), data->file.data(), FT_Long(data->file.size()), FT_Long(info->faceIndex), &face))
    return nullptr;
  EngineFont* f = NewFont();
  f->face = data;
  f->ftFace = face;
  f->xform = m;
  f->xo = CreateXform(m);
  // Simulates only what the chosen face lacks: bold italic met by a bold face leaves just
  // FO_SIM_ITALIC.
  FLONG sims = (bold && !info->bold ? FLONG(FO_SIM_BOLD) : 0u) | (italic && !info->italic ? FLONG(FO_SIM_ITALIC) : 0u);
  f->fo.iFace = info->iFace;
  f->raster = info->raster;
  f->fo.flFontType = (info->raster ? FO_TYPE_RASTER : FO_TYPE_TRUETYPE) | sims;
  // Raster fonts report 0 here and in iFile; TrueType fonts report the unique number of their list
  // entry in both.
  f->fo.iTTUniq = info->raster ? 0 : info->iTTUniq;
  f->fo.iFile = f->fo.iTTUniq;
  std::vector<BYTE> ifi = BuildIfi(face, *info);
  // Undoes the steps above by hand, since nothing has been handed to the caller yet. The shared
  // file bytes stay with the list.
  if (!f->ifi.Assign(ifi.data(), ifi.size())) {
    FT_Done_Face(face);
    DeleteXform(f->xo);
    UnregisterObject(f);
    delete f;
    return nullptr;
  }
  // The widest advance in device units: the font's value times the length of the matrix's
  // horizontal vector, so 2000 units at a scale of 0.01 give 20, rotated or not.
  f->fo.cxMax = ULONG(std::lround(reinterpret_cast<IFIMETRICS*>(f->ifi.data())->fwdMaxCharInc *
                                  std::hypot(double(m.eM11), double(m.eM12))));
  // The size and transform stay on the face, and GlyphFor relies on them for each glyph it loads.
  ApplyTransform(face, m, sims);
  return &f->fo;
}

FONTOBJ* RealizeFont(const LOGFONTW& lf) {
  // The search stops at 32 characters, so a name that fills the field without a NUL is still read
  // within bounds.
  std::u16string face(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + 32, u'\0'));
  LONG height = lf.lfHeight;
  // Used when no face can be opened to measure; cell and avg also stay when the font has no OS/2
  // table.
  double upem = 2048, cell = 2048 * 1.15, avg = 1000;
  {
    // The lock covers only this block, because the RealizeFont call at the end takes the same
    // mutex and would deadlock.
    std::lock_guard<std::mutex> lock(g_fontMutex);
    LoadList();
    std::u16string name = Resolve(face, lf.lfPitchAndFamily);
    face = name;
    if (const FaceInfo* info = ChooseFace(name, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic)) {
      FT_Face ft = nullptr;
      auto data = g_list.data[info->iFace - 1];
      if (data->Load() && !FT_New_Memory_Face(Library(), data->file.data(), FT_Long(data->file.size()), FT_Long(info->faceIndex), &ft)) {
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        upem = ft->units_per_EM;
        if (os2) cell = double(os2->usWinAscent) + os2->usWinDescent, avg = os2->xAvgCharWidth;
        FT_Done_Face(ft);
      }
    }
  }
  // A negative height is the em height, a positive one the cell height, and zero means 16 pixels.
  // With 2048 units per em and a cell of 2560, a height of 40 gives an em of 32.
  double em = height < 0 ? -height : height > 0 ? height * upem / cell : 16;
  // A given width is the wanted average character width: 10 over an average of 1000 units gives
  // 0.01. Zero keeps the proportions of the font.
  double sy = em / upem, sx = lf.lfWidth ? double(lf.lfWidth) / avg : sy;
  // lfEscapement is in tenths of a degree: 900 is a quarter turn.
  double angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
  double c = std::cos(angle), s = std::sin(angle);
  // The cosine of 90 degrees comes out as a tiny number instead of zero; clearing it keeps
  // right-angle matrices exact.
  if (std::fabs(c) < 1e-9) c = 0;
  if (std::fabs(s) < 1e-9) s = 0;
  // Device y runs downward, so a counterclockwise turn needs a negative eM12. At 90 degrees the
  // matrix is 0, -sx, sy, 0, and text runs up the page.
  XFORML m{FLOATL(sx * c), FLOATL(-sx * s), FLOATL(sy * s), FLOATL(sy * c), 0, 0};
  FLONG sims = (lf.lfWeight >= FW_SEMIBOLD ? FLONG(FO_SIM_BOLD) : 0u) | (lf.lfItalic ? FLONG(FO_SIM_ITALIC) : 0u);
  return RealizeFont(face, m, sims);
}

FONTOBJ* RealizeDeviceFont(HDEV device, ULONG face, const XFORML& m) {
  auto query = reinterpret_cast<PFN_DrvQueryFont>(reinterpret_cast<void*>(DriverFunction(device, INDEX_DrvQueryFont)));
  auto tree =
      reinterpret_cast<PFN_DrvQueryFontTree>(reinterpret_cast<void*>(DriverFunction(device, INDEX_DrvQueryFontTree)));
  auto release = reinterpret_cast<PFN_DrvFree>(reinterpret_cast<void*>(DriverFunction(device, INDEX_DrvFree)));
  Device* d = DeviceOf(device);
  // The driver must supply DrvQueryFont; DrvQueryFontTree and DrvFree are optional.
  if (!query || !d || !FiniteMatrix(m)) return nullptr;
  ULONG_PTR id = 0;
  IFIMETRICS* ifi = query(d->pdev, 0, face, &id);
  // The driver's record is checked before any of it is used, and handed back if it does not hold
  // together.
  if (!SoundIfi(ifi)) {
    if (ifi && release) release(ifi, id);
    return nullptr;
  }
  FD_GLYPHSET* set = tree ? static_cast<FD_GLYPHSET*>(tree(d->pdev, 0, face, QFT_GLYPHSET, &id)) : nullptr;
  if (set && !SoundGlyphSet(set)) {
    if (release) release(ifi, id), release(set, id);
    return nullptr;
  }
  // A device font has no FreeType face, so GlyphFor and GlyphOfCharacter give nothing for it.
  EngineFont* f = NewFont();
  f->device = true;
  f->hdev = device;
  // The driver's own records are kept by pointer, not copied, so they must stay valid until
  // DeleteFont returns them through DrvFree.
  f->driverIfi = ifi;
  f->driverGlyphSet = set;
  f->xform = m;
  f->xo = CreateXform(m);
  f->fo.iFace = face;
  f->fo.flFontType = FO_TYPE_DEVICE;
  f->fo.cxMax = ULONG(std::lround(ifi->fwdMaxCharInc * std::hypot(double(m.eM11), double(m.eM12))));
  return &f->fo;
}

void DeleteFont(FONTOBJ* font) {
  EngineFont* f = FontOf(font);
  if (!f) return;
  // The cached outlines belong to the font and are freed here; their GLYPHDATA pointers end with
  // it.
  for (auto& g : f->glyphs) FreePath(g.second.path);
  if (f->ftFace) {
    // Closing a face changes the shared FreeType library, so it needs the lock, which is released
    // again before the driver is called below.
    std::lock_guard<std::mutex> lock(g_fontMutex);
    FT_Done_Face(static_cast<FT_Face>(f->ftFace));
  }
  if (f->device) {
    auto release = reinterpret_cast<PFN_DrvFree>(reinterpret_cast<void*>(DriverFunction(f->hdev, INDEX_DrvFree)));
    if (release) {
      release(f->driverIfi, 0);
      if (f->driverGlyphSet) release(f->driverGlyphSet, 0);
    }
  }
  DeleteXform(f->xo);
  // Taken off the live-object table before the memory goes, so a later call with this pointer is
  // refused by FontOf rather than read from freed memory.
  UnregisterObject(f);
  delete f;
}

HGLYPH GlyphOfCharacter(FONTOBJ* font, char16_t character) {
  EngineFont* f = FontOf(font);
  if (!f || !f->ftFace) return 0;
  std::lock_guard<std::mutex> lock(g_fontMutex);
  auto* face = static_cast<FT_Face>(f->ftFace);
  FT_UInt g = FT_Get_Char_Index(face, character);
  // Symbol fonts keep their characters in the private range from 0xF000: 'A', 0x41, is looked up
  // again as 0xF041. A result of 0 is the missing glyph.
  if (!g && character < 0x100 && IsSymbolFont(face)) g = FT_Get_Char_Index(face, 0xF000 | character);
  return g;
}

}  // namespace standin::engine

extern "C" ZB_API IFIMETRICS* WINAPI FONTOBJ_pifi(FONTOBJ* font) {
  EngineFont* f = FontOf(font);
  if (!f) return nullptr;
  // The metrics belong to the font and are not to be freed by the caller; those of an engine font
  // are in read-only memory.
  return f->device ? f->driverIfi : reinterpret_cast<IFIMETRICS*>(f->ifi.data());
}

extern "C" ZB_API XFORMOBJ* WINAPI FONTOBJ_pxoGetXform(FONTOBJ* font) {
  EngineFont* f = FontOf(font);
  return f ? f->xo : nullptr;
}

extern "C" ZB_API FD_GLYPHSET* WINAPI FONTOBJ_pfdg(FONTOBJ* font) {
  EngineFont* f = FontOf(font);
  // Null for an engine font, and also for a device font whose driver gave no glyph set.
  return f && f->device ? f->driverGlyphSet : nullptr;
}

extern "C" ZB_API ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* glyphs, PVOID* out) {
  // Serves a single glyph at a time; any other count gives 0 and leaves the output untouched. The
  // pointer stored on success leads into the font's cache.
  if (count != 1 || !glyphs || !out) return 0;
  GLYPHDATA* d = GlyphFor(FontOf(font), glyphs[0], mode);
  if (!d) return 0;
  *out = d;
  return 1;
}

extern "C" ZB_API PVOID WINAPI FONTOBJ_pvTrueTypeFontFile(FONTOBJ* font, ULONG* size) {
  EngineFont* f = FontOf(font);
  // Device and raster fonts have no TrueType file to give; the size is then set to 0 along with
  // the null result.
  if (!f || f->device || !f->face || f->raster) {
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = ULONG(f->face->file.size());
  // The whole file, so for a collection it holds all its faces and not just this one. The bytes
  // are read-only, shared with other fonts of the same file, and held at least as long as this
  // font lives.
  return f->face->file.data();
}
