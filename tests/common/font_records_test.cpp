// The font records both driver libraries read: the resident font items and lists as the
// modules carry them, the double-byte metrics file, the readers of selection strings and
// driver information, and the checks a stored device-font table passes before use.
#include <gtest/gtest.h>
#include <standin/resources.h>
#include <support/font_fixtures.h>
#include <support/machine.h>

#include <common/fonts/device_font_table.h>
#include <common/fonts/font_metrics.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace zbtest {
namespace {

// The first half of these tests reads font data as it is shipped: an Item pairs a bare pointer
// with a size for one resource of a library module, and its methods follow offsets counted from
// the item's start. The tests keep the module's shared pointer in scope while they use its Items,
// since an Item owns nothing. The second half feeds hand-built strings and byte records to the
// parsing and checking functions, spoiling one field at a time to see the refusal.
struct Item {
  const BYTE* bytes = nullptr;
  uint32_t size = 0;
  const AlignedFontMetrics& Record() const { return *reinterpret_cast<const AlignedFontMetrics*>(bytes); }
  // Copied out with memcpy because the extension sits at whatever offset the header gives, with no
  // alignment promised. The offset is not checked against size.
  FontMetricsExtension Extension() const {
    FontMetricsExtension x;
    memcpy(&x, bytes + Record().header.extensionOffset, sizeof x);
    return x;
  }
  // Reads up to the first NUL, so the offset must lead to a terminated string inside the item.
  std::string Text(DWORD offset) const { return reinterpret_cast<const char*>(bytes + offset); }
};

class FontResourcesTest : public ::testing::Test {
 protected:
  static std::shared_ptr<const standin::ResourceImage> Module(const char* name) {
    return standin::ResourceImage::ForFile(BinDir() + "/" + name);
  }
  // A resource the module lacks leaves bytes null, so callers assert on bytes before they use
  // Record or Extension.
  static Item Find(const std::shared_ptr<const standin::ResourceImage>& module, uint32_t type, uint32_t id) {
    Item item;
    item.bytes = module->Find(type, id, &item.size);
    return item;
  }
};

TEST_F(FontResourcesTest, AlbertusExtraBoldAndSymbolItems) {
  auto dd = Module("ZBQRN4DD.DLL");
  Item albertus = Find(dd, kFontMetricsResourceType, 2);
  ASSERT_NE(albertus.bytes, nullptr);
  const FontHeaderPart& h = albertus.Record().header;
  EXPECT_EQ(albertus.Record().version, kAlignedFontVersion);
  // The record's own size field has to cover the whole resource, strings and extension included.
  EXPECT_EQ(albertus.Record().size, albertus.size);
  // The low bit of dfPitchAndFamily is set for a variable-pitch font.
  EXPECT_EQ(h.dfPitchAndFamily & 1, 1);
  EXPECT_EQ(h.charCount, 304);
  EXPECT_EQ(h.firstChar, 32);
  EXPECT_EQ(h.extensionOffset, 736u);
  EXPECT_EQ(albertus.Text(h.faceNameOffset), "Albertus Xb");
  EXPECT_EQ(albertus.Text(h.deviceNameOffset), "Zembrik PCL");
  FontMetricsExtension x = albertus.Extension();
  // An offset of 0 would make the driver information start at the item's own header, so it is
  // ruled out first.
  ASSERT_NE(x.driverInfoOffset, 0u);
  // The walk is given only the bytes left between this offset and the item's end, which keeps it
  // from running into the data behind the item.
  const auto* info = reinterpret_cast<const FontDriverInfo*>(albertus.bytes + x.driverInfoOffset);
  const auto* memory = reinterpret_cast<const DriverInfoMemory*>(
      FindDriverInfoItem(info, albertus.size - x.driverInfoOffset, kDriverInfoMemory));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(albertus.Text(memory->selectOffset), "\x1B(#SYMSET\x1B(s1p0s4b4362T\x1B(s#HEIGHTV");
  // A glyph map takes 30 bytes plus 3 for each unit of its doubled segment count, so 64 stands for
  // 32 segments and the map is 222 bytes long.
  EXPECT_EQ(GlyphMapSize(albertus.bytes + x.glyphMapOffset, albertus.size - x.glyphMapOffset), 30u + 3 * 64);

  Item symbol = Find(dd, kFontMetricsResourceType, 42);
  ASSERT_NE(symbol.bytes, nullptr);
  FontMetricsExtension sx = symbol.Extension();
  // This item has no glyph map, which is written as offset 0.
  EXPECT_EQ(sx.glyphMapOffset, 0u);
  EXPECT_EQ(symbol.Record().header.charCount, 256);
  const auto* sinfo = reinterpret_cast<const FontDriverInfo*>(symbol.bytes + sx.driverInfoOffset);
  const auto* name = reinterpret_cast<const DriverInfoName*>(
      FindDriverInfoItem(sinfo, symbol.size - sx.driverInfoOffset, kDriverInfoName));
  ASSERT_NE(name, nullptr);
  // A symbol set is its number times 32 plus the letter's place in the alphabet: 19M gives 19 * 32
  // + 13 = 621.
  EXPECT_EQ(name->symbolSet, 621);
}

TEST_F(FontResourcesTest, BothLibrariesCarryTheSameItemsAndTheirLists) {
  auto dd = Module("ZBQRN4DD.DLL"), da = Module("ZBQRN4DA.DLL");
  // Indexed by id - 1 and known for the first 11 items only; later ids get just the checks common
  // to them all.
  const uint32_t expectedCounts[] = {220, 304, 304, 304, 304, 304, 304, 471, 471, 471, 471};
  for (uint32_t id = 1; id <= kFontMetricsItemCount; ++id) {
    Item a = Find(dd, kFontMetricsResourceType, id), b = Find(da, kFontMetricsResourceType, id);
    ASSERT_NE(a.bytes, nullptr) << id;
    // Must stop the test on a difference, because the memcmp below reads a.size bytes from both
    // items.
    ASSERT_EQ(a.size, b.size) << id;
    EXPECT_EQ(memcmp(a.bytes, b.bytes, a.size), 0) << id;
    EXPECT_EQ(a.Record().header.firstChar, 32) << id;
    if (id <= 11) {
      EXPECT_EQ(a.Record().header.charCount, expectedCounts[id - 1]) << id;
    }
  }
  EXPECT_EQ(Find(dd, kFontMetricsResourceType, 60).bytes, nullptr);
  // Entries in each list without its end mark. List 1 has 51 entries and so takes 2 * 52 = 104
  // bytes; list 6 is empty and consists of the 2-byte end mark alone.
  const size_t listSizes[] = {51, 46, 26, 12, 47, 0};
  for (uint32_t id = 1; id <= 6; ++id) {
    Item list = Find(da, kDeviceFontListType, id);
    ASSERT_NE(list.bytes, nullptr) << id;
    ASSERT_EQ(list.size, 2 * (listSizes[id - 1] + 1)) << id;
    WORD end;
    memcpy(&end, list.bytes + list.size - 2, 2);
    EXPECT_EQ(end, kDeviceFontListEnd);
    Item driverList = Find(dd, kDeviceFontListType, id);
    // The driver library carries only the first four lists, the interface library all six.
    EXPECT_EQ(driverList.bytes != nullptr, id <= 4) << id;
  }
}

TEST(DbcsMetricsFile, HoldsTwoFontsForEachCodePage) {
  std::ifstream in(BinDir() + "/ZBQRN4F0.DFM", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string file = all.str();
  // The file starts with a count, then one offset per font, counted from the start of the file;
  // the records lie at those offsets.
  ASSERT_GE(file.size(), 4u);
  DWORD count;
  memcpy(&count, file.data(), 4);
  ASSERT_EQ(count, 6u);
  const std::pair<const char*, BYTE> fonts[] = {{"MD_BatangChe", 129}, {"MD_DotumChe", 129}, {"MD_SongGB", 134},
                                                {"MD_HeiGB", 134},       {"MD_MingB5", 136},   {"MD_KaiB5", 136}};
  for (DWORD i = 0; i < count; ++i) {
    DWORD offset;
    memcpy(&offset, file.data() + 4 + 4 * i, 4);
    ASSERT_LT(offset + sizeof(AlignedFontMetrics), file.size());
    AlignedFontMetrics r;
    // Copied because a record inside the string need not be aligned for its type.
    memcpy(&r, file.data() + offset, sizeof r);
    EXPECT_EQ(r.version, kAlignedFontVersion);
    EXPECT_LE(offset + r.size, file.size());
    EXPECT_STREQ(file.data() + offset + r.header.faceNameOffset, fonts[i].first);
    // 129 is the Hangul character set, 134 GB2312 and 136 Big5.
    EXPECT_EQ(r.header.dfCharSet, fonts[i].second);
    // A clear low bit means fixed pitch, unlike the Albertus item above.
    EXPECT_EQ(r.header.dfPitchAndFamily & 1, 0);
  }
}

TEST(SymbolSetFromSelectString, FirstSetWithALetter) {
  struct Case {
    const char* select;
    SHORT value;
  };
  // With number * 32 + letter, U alone is 21, 8U is 256 + 21 = 277 and 10U is 320 + 21 = 341. The
  // #SYMSET placeholder has no number and is passed over for a later set, and a lower-case letter
  // does not count as one.
  for (Case c : {Case{"\x1B(19M\x1B(s1p0s0b16686T", 621}, {"\x1B(#SYMSET\x1B(s1p0s0b4101T", 0}, {"\x1B(U", 21},
                 {"x\x1B(8U", 277}, {"\x1B(9l", 0}, {"\x1B(", 0}, {"", 0}, {"\x1B(#SYMSET\x1B(10U", 341}}) {
    EXPECT_EQ(SymbolSetFromSelectString(c.select), c.value) << c.select + 1;
  }
  EXPECT_EQ(SymbolSetFromSelectString(nullptr), 0);
}

TEST(FindDriverInfoItem, WalksByLengthWithinTheRecord) {
  // The first word is the total size of 22 bytes: 4 for the opening words, an item of kind 2 with
  // 8 bytes, then one of kind 3 with 10. Each item opens with its kind and its length in bytes, so
  // the second starts at byte 12, which is words + 6. The closing 0 lies outside the total.
  WORD words[] = {4 + 8 + 10, 2, 2, 8, 900, WORD(-200), 3, 10, 0, 0, 33, 0};
  auto* info = reinterpret_cast<const FontDriverInfo*>(words);
  EXPECT_EQ(FindDriverInfoItem(info, sizeof words, kDriverInfoExtent), reinterpret_cast<const void*>(words + 2));
  EXPECT_EQ(FindDriverInfoItem(info, sizeof words, kDriverInfoName), reinterpret_cast<const void*>(words + 6));
  EXPECT_EQ(FindDriverInfoItem(info, sizeof words, kDriverInfoMemory), nullptr);
  // With 10 bytes at hand the first item, which ends at byte 12, is already cut off, so the second
  // is not reached.
  EXPECT_EQ(FindDriverInfoItem(info, 10, kDriverInfoName), nullptr);  // past the bytes at hand
  words[3] = 0;                                                       // an item of length 0 ends the walk
  EXPECT_EQ(FindDriverInfoItem(info, sizeof words, kDriverInfoName), nullptr);
  // Shorter than the 4 bytes of an item's own kind and length words.
  words[3] = 3;
  EXPECT_EQ(FindDriverInfoItem(info, sizeof words, kDriverInfoName), nullptr);
  words[3] = 400;  // past the total size
  EXPECT_EQ(FindDriverInfoItem(info, sizeof words, kDriverInfoName), nullptr);
}

TEST(CheckDeviceFontTable, EveryOffsetAndSizeInsideItsPool) {
  // One entry with all its parts: strings "Face", data PANOSE, signature, a glyph map of
  // two segments and its three widths, two kerning records.
  std::string strings = std::string("Face\0T\0", 7);
  // The pool starts with 10 PANOSE bytes and a 24-byte signature, which puts the glyph map at 34.
  std::string data(10 + 24, '\1');
  std::string map(30 + 3 * 4, '\0');
  // Byte 18 holds twice the segment count: 4 for two segments, making the map 30 + 12 = 42 bytes.
  map[18] = 4;
  data += map + std::string(6, '\0');
  std::string kerning(16, '\0');
  std::string table(sizeof(DeviceFontTableHeader) + sizeof(DeviceFontEntry), '\0');
  auto header = [&]() -> DeviceFontTableHeader& { return *reinterpret_cast<DeviceFontTableHeader*>(table.data()); };
  auto entry = [&]() -> DeviceFontEntry& {
    return *reinterpret_cast<DeviceFontEntry*>(&table[sizeof(DeviceFontTableHeader)]);
  };
  header().version = 1;
  header().entryCount = 1;
  header().stringPoolSize = DWORD(strings.size());
  header().dataPoolSize = DWORD(data.size());
  // Valid only until the pools are appended below, since growing the string may move its bytes.
  DeviceFontEntry& e = entry();
  // Absence needs its own mark because 0 is a valid offset, as faceName and panose show.
  for (DWORD* o : {&e.printerFontName, &e.metricsFolder, &e.downloadFolder, &e.metricsFileName, &e.downloadFileName})
    *o = kAbsentOffset;
  e.faceName = 0;
  e.selectCommand = 5;
  e.panose = 0;
  e.signature = 10;
  e.glyphMap = 34;
  e.widths = 34 + 42;
  e.charCount = 2;
  e.kerningPairs = 0;
  e.etm.etmKernPairs = 2;
  table += strings + data + kerning;
  // The intact table has to pass, or the refusals below would prove nothing about the damage.
  ASSERT_TRUE(CheckDeviceFontTable(table.data(), DWORD(table.size())));
  using Damage = std::function<void(std::string&)>;
  // Works on the copy it is handed, not on the intact table.
  auto field = [](std::string& t) -> DeviceFontEntry& {
    return *reinterpret_cast<DeviceFontEntry*>(&t[sizeof(DeviceFontTableHeader)]);
  };
  // The data pool is 34 + 42 + 6 = 82 bytes. A signature at 60 would end at 84, and charCount 4
  // asks for 5 widths, ending at 76 + 10 = 86. Three kerning records need 24 bytes where 16 are
  // left. A face at 7 is the first offset outside the 7-byte string pool, and a pool of 6 cuts the
  // NUL off "T".
  const std::pair<const char*, Damage> damages[] = {
      {"version", [](std::string& t) { t[0] = 2; }},
      {"entry count", [](std::string& t) { reinterpret_cast<DeviceFontTableHeader*>(t.data())->entryCount = 40; }},
      {"pool sizes", [](std::string& t) { reinterpret_cast<DeviceFontTableHeader*>(t.data())->dataPoolSize = 0xFFFFFFF0; }},
      {"no face", [&](std::string& t) { field(t).faceName = kAbsentOffset; }},
      {"face outside the pool", [&](std::string& t) { field(t).faceName = 7; }},
      {"string without its NUL", [&](std::string& t) {
         reinterpret_cast<DeviceFontTableHeader*>(t.data())->stringPoolSize = 6;
         field(t).selectCommand = 5;
       }},
      {"signature past the pool", [&](std::string& t) { field(t).signature = 60; }},
      {"glyph map past the pool", [&](std::string& t) { field(t).glyphMap = 50; }},
      {"widths past the pool", [&](std::string& t) { field(t).charCount = 4; }},
      {"kerning past the pool", [&](std::string& t) { field(t).etm.etmKernPairs = 3; }},
  };
  for (const auto& [what, damage] : damages) {
    // A fresh copy each time, so that damages do not add up.
    std::string damaged = table;
    damage(damaged);
    EXPECT_FALSE(CheckDeviceFontTable(damaged.data(), DWORD(damaged.size()))) << what;
  }
  // The pools and kerning records alone take 7 + 82 + 16 = 105 bytes, so 100 cannot hold the
  // table.
  EXPECT_FALSE(CheckDeviceFontTable(table.data(), 100));
}

}  // namespace
}  // namespace zbtest
