// The device-font set-up as the interface library builds it: the resident fonts of each
// model's list, "AdditionalFonts", installed soft fonts and cartridges, the double-byte
// metrics file, scaling, sorting, the statuses and the limits; the entries field by field.
#include "ui_test.h"

#include <common/fonts/device_font_setup.h>
#include <common/printer_data.h>
#include <standin/memory.h>
#include <standin/settings_record.h>
#include <standin/system.h>
#include <support/font_fixtures.h>
#include <ui/settings/fonts/font_files.h>
#include <win/files.h>
#include <win/nls.h>
#include <win/spooler.h>

#include <cstring>
#include <string>
#include <vector>

namespace zbtest {
namespace {

constexpr char kPrinter[] = "Office";
constexpr char kFolder[] = "C:\\FONTS";

// A built table, copied out of its block.
struct Table {
  SHORT status = 0;
  // Stays empty unless the build returned kFontSetupOk, because Build copies the block only in
  // that case.
  std::vector<BYTE> bytes;
  // The view is made anew on each call and points into bytes. References taken from it, such as
  // those Entry returns, hold only while this Table lives and bytes is unchanged.
  DeviceFontTableView View() { return ViewDeviceFontTable(bytes.data(), DWORD(bytes.size())); }
  const DeviceFontEntry& Entry(WORD i) { return View().entries[i]; }
  // A null from EntryString becomes "" here, since a std::string must not be built from a null
  // pointer. An absent face and an empty one therefore look the same.
  std::string Face(WORD i) {
    const char* face = EntryString(View(), Entry(i).faceName);
    return face ? face : "";
  }
  std::vector<std::string> Faces() {
    std::vector<std::string> faces;
    for (WORD i = 0; i < View().count; ++i) faces.push_back(Face(i));
    return faces;
  }
  // Unlike Face, this marks an absent string with its own text, so a test can tell it from a
  // string that is present but empty.
  std::string String(DWORD offset) {
    const char* s = EntryString(View(), offset);
    return s ? s : "<absent>";
  }
};

// Gives each test a fresh printer, a font folder and a count of live global blocks. Tests put
// fonts in place through printer data or record files, call Build and read the copied table.
class DeviceFontSetupTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter(kPrinter, "Zembrik XL 4500");
    printer_ = OpenTestPrinter(kPrinter);
    CreateDirectoryA(kFolder, nullptr);
    // Counted last, so blocks taken while the printer and folder are set up belong to the baseline
    // and only those left over from the test body show as a difference.
    globalBefore_ = standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks;
  }
  void TearDown() override {
    // Every block of a build is freed, whatever the build's outcome.
    EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, globalBefore_);
    UiTest::TearDown();
  }

  // The fontList argument is a zero-based index, while the messages and comments of the tests
  // number the lists from 1: Devmode(0) selects list 1 and Devmode(6) list 7.
  static DriverDevmode Devmode(WORD fontList = 0, SHORT resolution = 600) {
    standin::SettingsRecordOptions options;
    options.resolution = resolution;
    std::vector<BYTE> bytes = standin::MakeSettingsRecord(options);
    DriverDevmode dm;
    // Copied rather than cast, so the caller gets its own record, free of the vector's lifetime.
    // The settings record must hold at least sizeof dm bytes.
    memcpy(&dm, bytes.data(), sizeof dm);
    dm.priv.pdModel.w[6] = fontList;
    return dm;
  }

  // Runs one build and copies the result out, so tests need not hold a locked block. The module
  // comes from library_, which lets a test swap in another one before calling.
  Table Build(const DriverDevmode& dm) {
    FontSetupContext context;
    context.module = library_;
    context.printer = printer_;
    // Starts with room for the header alone. The handle is passed by address, so after the call
    // table must be read again and not assumed to be the block allocated here.
    FontBlock table = FontBlockAlloc(sizeof(DeviceFontTableHeader));
    // Never freed here: the builder takes over the work block on success and on failure alike.
    // Freeing it here as well would release it twice, and the block count in TearDown shows if the
    // builder kept it.
    FontBlock work = FontBlockAlloc(kFontSetupWorkBlockSize);
    DWORD size = 0;
    Table out;
    out.status = BuildDeviceFontTable(&table, &size, work, &dm, context);
    const BYTE* bytes = FontBlockLock(table);
    // Only the size reported by the builder is copied, which may be less than the block's own.
    // After a failure nothing is copied, so no test can read a partial table.
    if (out.status == kFontSetupOk) out.bytes.assign(bytes, bytes + size);
    FontBlockUnlock(table);
    FontBlockFree(table);
    return out;
  }

  // Stores exactly value.size() bytes, without a closing NUL, so the reader has to stop at the
  // data's length. A failed ASSERT here leaves just this helper; the calling test goes on.
  void SetPrinterData(const char* name, const std::string& value) {
    ASSERT_EQ(SetPrinterDataA(printer_, const_cast<LPSTR>(name), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<char*>(value.data())), DWORD(value.size())),
              DWORD(ERROR_SUCCESS));
  }
  // Writes a metrics file into the machine and returns its path.
  std::string Install(const std::string& name, const std::string& bytes) {
    std::string path = std::string(kFolder) + "\\" + name;
    WriteMachineFile(path, bytes);
    return path;
  }

  HANDLE printer_ = nullptr;
  int64_t globalBefore_ = 0;
};

// Fixes the number of fonts in each list and their order for a build with no added fonts.
TEST_F(DeviceFontSetupTest, EachListGivesItsResidentFonts) {
  struct Case {
    WORD list;  // model word 6
    size_t fonts;
  };
  // List index 5 is empty. Other tests build with Devmode(5) for that reason: whatever then
  // appears in the table comes from the fonts they added.
  for (Case c : {Case{0, 51}, {1, 46}, {2, 26}, {3, 12}, {4, 47}, {5, 0}}) {
    Table t = Build(Devmode(c.list));
    EXPECT_EQ(t.status, kFontSetupOk) << c.list;
    EXPECT_EQ(t.View().count, c.fonts) << "list " << c.list + 1;
    // Starts at 1 to compare neighbours, so tables of no fonts or one font pass without a
    // comparison. Equal faces are allowed next to each other.
    for (WORD i = 1; i < t.View().count; ++i)
      EXPECT_LE(lstrcmpiA(t.Face(WORD(i - 1)).c_str(), t.Face(i).c_str()), 0) << "list " << c.list + 1;
  }
  // A model word past the lists names no list: no resident fonts, and the build goes on.
  EXPECT_EQ(Build(Devmode(40)).View().count, 0);
}

// Checks three kinds of resident font: a scalable one with a glyph map, a symbol font without a
// map and a fixed-pitch bitmap font, since each fills a different set of fields.
TEST_F(DeviceFontSetupTest, EntriesOfResidentFontsFieldByField) {
  Table t = Build(Devmode(0));
  ASSERT_EQ(t.status, kFontSetupOk);
  const DeviceFontTableHeader& h = *t.View().header;
  EXPECT_EQ(h.version, 1);
  EXPECT_EQ(h.reserved16, -1);
  EXPECT_EQ(h.reserved20, 1u);
  // Pins the place of the devmode in the header at byte 24, as the table is one flat block read by
  // offset.
  EXPECT_EQ(memcmp(&h.devmode, t.bytes.data() + 24, sizeof h.devmode), 0);
  EXPECT_TRUE(CheckDeviceFontTable(t.bytes.data(), DWORD(t.bytes.size())));

  // Matches the face and the resource id together, so a font that shares its face with another
  // style is not picked by mistake. The pointer returned leads into t.bytes.
  auto find = [&](const char* face, SHORT resource) -> const DeviceFontEntry* {
    for (WORD i = 0; i < t.View().count; ++i)
      if (t.Face(i) == face && t.Entry(i).resourceId == resource) return &t.Entry(i);
    return nullptr;
  };
  const DeviceFontEntry* albertus = find("Albertus Xb", 2);
  ASSERT_NE(albertus, nullptr);
  EXPECT_EQ(albertus->recordId, -1);
  // The words #SYMSET and #HEIGHT stay in the stored command as placeholders; the build does not
  // put values in their place.
  EXPECT_EQ(t.String(albertus->selectCommand), "\x1B(#SYMSET\x1B(s1p0s4b4362T\x1B(s#HEIGHTV");
  EXPECT_EQ(t.String(albertus->printerFontName), "AlbertusXb");
  // A resident font comes from no file, so its folders and file names must be marked absent rather
  // than stored as empty strings.
  for (DWORD offset : {albertus->metricsFolder, albertus->downloadFolder, albertus->metricsFileName,
                       albertus->downloadFileName})
    EXPECT_EQ(offset, kAbsentOffset);
  EXPECT_EQ(albertus->scalable, 1u);
  EXPECT_EQ(albertus->masterUnits, 8782);
  EXPECT_EQ(albertus->sourceResolution, 300);
  EXPECT_EQ(albertus->dfVertRes, 600);  // a scalable font takes the device's resolution
  EXPECT_EQ(albertus->useCounter, -1);
  EXPECT_EQ(albertus->fontKind, 2);
  EXPECT_EQ(albertus->printerMemory, 0u);
  EXPECT_EQ(albertus->reserved82, -1);
  EXPECT_EQ(albertus->reserved84, -1);
  EXPECT_EQ(albertus->charSet, 1);
  EXPECT_EQ(albertus->charCount, 304);
  EXPECT_EQ(albertus->firstChar, 32);
  EXPECT_EQ(albertus->dfWeight, 800);
  // In this Windows field a set low bit means variable pitch, the reverse of what the name
  // TMPF_FIXED_PITCH suggests.
  EXPECT_EQ(albertus->dfPitchAndFamily & 1, 1);
  EXPECT_EQ(albertus->symbolSet, 0);
  EXPECT_EQ(albertus->etm.etmMasterUnits, 8782);
  EXPECT_EQ(albertus->etm.etmKernPairs, 40);
  DWORD mapSize = 0;
  EXPECT_NE(EntryGlyphMap(t.View(), *albertus, &mapSize), nullptr);
  EXPECT_EQ(mapSize, 30u + 3 * 64);
  // One width more than the 304 characters counted above.
  EXPECT_EQ(EntryWidths(t.View(), *albertus).count, 305u);
  EXPECT_NE(EntryKerning(t.View(), *albertus), nullptr);
  DWORD first = 0, second = 0;
  EntryCodePages(t.View(), *albertus, &first, &second);
  EXPECT_EQ(first, 0x93u);

  const DeviceFontEntry* symbol = find("Symbol", 42);
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->symbolSet, 621);
  // Character set 2 is SYMBOL_CHARSET. The entry has no glyph map, so character codes index its
  // widths directly.
  EXPECT_EQ(symbol->charSet, 2);
  EXPECT_EQ(symbol->glyphMap, kAbsentOffset);
  // Widths of a font without a glyph map are indexed by code from 0.
  WidthTable widths = EntryWidths(t.View(), *symbol);
  EXPECT_EQ(widths.At(0), 0);
  EXPECT_GT(widths.At('A'), 0);

  const DeviceFontEntry* courier = find("Courier", 8);
  ASSERT_NE(courier, nullptr);
  EXPECT_EQ(courier->scalable, 0u);
  EXPECT_EQ(courier->widths, kAbsentOffset);  // fixed pitch, not scalable
  EXPECT_EQ(courier->dfAvgWidth, 60);         // 30 dots at 300 dpi, doubled
  EXPECT_EQ(courier->dfPixHeight, 100);
  EXPECT_EQ(courier->sourceResolution, 300);
}

// With this n-up code the eight fonts that are not scalable drop out of list 1, which leaves 51 -
// 8 = 43. The three bitmap faces must vanish entirely.
TEST_F(DeviceFontSetupTest, NupListsOnlyScalableResidentFonts) {
  DriverDevmode dm = Devmode(0);
  dm.priv.pdNupCode = 3;
  Table t = Build(dm);
  ASSERT_EQ(t.status, kFontSetupOk);
  EXPECT_EQ(t.View().count, 51 - 8);
  for (const std::string& face : t.Faces()) {
    EXPECT_NE(face, "Line Printer");
    EXPECT_NE(face, "Courier");
    EXPECT_NE(face, "Letter Gothic");
  }
}

TEST_F(DeviceFontSetupTest, AdditionalFontsUpToTheFirstEmptyName) {
  TestFont a;
  a.face = "Extra One";
  TestFont b;
  b.face = "Extra Two";
  // One file has the packed layout and the other the aligned one, so the same list passes through
  // both readers.
  std::string one = Install("ONE.PFM", PackedMetrics(a)), two = Install("TWO.PFM", AlignedMetrics(b));
  struct Case {
    std::string value;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {one + ";" + two, {"Extra One", "Extra Two"}},
      {one + ";;" + two, {"Extra One"}},
      {two + ";C:\\FONTS\\MISSING.PFM;" + one, {"Extra Two"}},  // the first failure ends the step
      {one, {"Extra One"}},                                     // stored without a final NUL
  };
  for (const Case& c : cases) {
    // Replaces the value of the case before, so fonts do not add up from one pass to the next.
    SetPrinterData(printer_data::kAdditionalFonts, c.value);
    Table t = Build(Devmode(5));
    // A missing file or an empty name ends the list but does not fail the build; the fonts read
    // before it stay in the table.
    ASSERT_EQ(t.status, kFontSetupOk) << c.value;
    EXPECT_EQ(t.Faces(), c.added) << c.value;
    for (WORD i = 0; i < t.View().count; ++i) {
      // These fonts have neither a resource id nor a metrics file name in their entries, although
      // they were read from files. They count as kind 2, like the resident ones.
      EXPECT_EQ(t.Entry(i).resourceId, -1);
      EXPECT_EQ(t.Entry(i).fontKind, 2);
      EXPECT_EQ(t.Entry(i).metricsFileName, kAbsentOffset);
    }
  }
}

// Puts two soft fonts and one cartridge into their record files and checks which values come from
// the metrics, which from the record and which from defaults.
TEST_F(DeviceFontSetupTest, SoftFontsAndCartridgesWithTheirRecords) {
  TestFont soft;
  soft.face = "  Soft Face";  // leading blanks are skipped
  soft.printerMemory = 123456;
  TestFont estimated;
  estimated.face = "Estimated";
  // Leaves out the part of the metrics that holds the font kind and memory size, so the build has
  // to fall back on kind 1 and an estimate.
  estimated.driverInfo = false;
  TestFont cart;
  cart.face = "Cartridge Face";
  std::string path = Install("SOFT.PFM", PackedMetrics(soft));
  std::string plain = Install("EST.PFM", PackedMetrics(estimated));
  std::string cartridge = Install("CART.PCM", CartridgeFile({PackedMetrics(cart)}));
  ASSERT_TRUE(AddSoftFontRecord(kPrinter, path.c_str(), "C:\\DL\\SOFT.SFP", 1));
  ASSERT_TRUE(AddSoftFontRecord(kPrinter, plain.c_str(), nullptr, 0));
  ASSERT_TRUE(AddCartridgeMetricsRecord(kPrinter, cartridge.c_str(), 3));

  Table t = Build(Devmode(5));
  ASSERT_EQ(t.status, kFontSetupOk);
  ASSERT_EQ(t.Faces(), (std::vector<std::string>{"Cartridge Face", "Estimated", "Soft Face"}));
  const DeviceFontEntry& c = t.Entry(0);
  // The cartridge record has id 1 although two soft fonts were added before it, and the first soft
  // font below has id 1 too. The two record files number separately, so an id means something only
  // together with the font kind.
  EXPECT_EQ(c.recordId, 1);
  EXPECT_EQ(c.fontKind, 3);
  EXPECT_EQ(c.printerMemory, 0u);
  const DeviceFontEntry& e = t.Entry(1);
  EXPECT_EQ(e.fontKind, 1);  // no kind stored: a downloadable soft font
  // The height of 50 and width of 25 are those before scaling: (25 + 7) / 8 = 4 bytes a row, 50 *
  // 4 + 63 = 263 bytes a glyph, and 95 glyphs make 24985.
  EXPECT_EQ(e.printerMemory, DWORD(95 * (50 * ((25 + 7) / 8) + 63)));  // the glyph-memory estimate
  const DeviceFontEntry& s = t.Entry(2);
  EXPECT_EQ(s.recordId, 1);
  EXPECT_EQ(s.fontKind, 1);
  EXPECT_EQ(s.printerMemory, 123456u);
  // A path is split at its last backslash, and the folder and the file name are stored as separate
  // strings.
  EXPECT_EQ(t.String(s.metricsFolder), "C:\\FONTS");
  EXPECT_EQ(t.String(s.metricsFileName), "SOFT.PFM");
  EXPECT_EQ(t.String(s.downloadFolder), "C:\\DL");
  EXPECT_EQ(t.String(s.downloadFileName), "SOFT.SFP");
  // Packed records: widths by code from 0, no PANOSE or signature bytes but zeros.
  EXPECT_EQ(s.charCount, 32);    // dfFirstChar
  EXPECT_EQ(s.firstChar, 32);    // dfDefaultChar
  WidthTable widths = EntryWidths(t.View(), s);
  EXPECT_EQ(widths.At(31), 0);
  EXPECT_EQ(widths.At(32), 50);  // 25 at 300 dpi, scaled to 600
  // Both start at 1, so the zero checked below must have been written by the call.
  DWORD first = 1, second = 1;
  EntryCodePages(t.View(), s, &first, &second);
  EXPECT_EQ(first, 0u);
}

// Doubles a 300 dpi font for a 600 dpi device, once from each record layout. Code 33 has width 20
// in the design and 40 in the table.
TEST_F(DeviceFontSetupTest, BitmapFontOfAnotherResolutionIsScaled) {
  TestFont design;
  design.face = "Scaled";
  design.widths = {10, 20, 30};
  design.lastChar = 34;
  for (auto make : {PackedMetrics, AlignedMetrics}) {
    SetPrinterData(printer_data::kAdditionalFonts, Install("S.PFM", make(design)));
    Table t = Build(Devmode(5, 600));
    ASSERT_EQ(t.View().count, 1);
    const DeviceFontEntry& e = t.Entry(0);
    EXPECT_EQ(e.sourceResolution, 300);
    EXPECT_EQ(e.dfVertRes, 600);
    EXPECT_EQ(e.dfHorizRes, 600);
    EXPECT_EQ(e.dfAscent, 76);
    EXPECT_EQ(e.dfPixHeight, 100);
    // The average and maximum are scaled from the record's own fields and not worked out from the
    // widths, whose doubled mean would be 40 and whose doubled maximum would be 60.
    EXPECT_EQ(e.dfAvgWidth, 50);
    EXPECT_EQ(e.dfMaxWidth, 80);
    WidthTable widths = EntryWidths(t.View(), e);
    EXPECT_EQ(widths.At(33), 40);
    EXPECT_EQ(widths.At(34), 60);
  }
}

// The match ignores case but needs the whole name: "symbol" counts, while "Symbols" and a face
// with a suffix keep the character set of their metrics.
TEST_F(DeviceFontSetupTest, SymbolFacesGetTheSymbolCharacterSet) {
  struct Case {
    const char* face;
    BYTE charSet;
  };
  for (Case c : {Case{"symbol", 2}, {"ZAPFDINGBATS", 2}, {"Itc Zapf Dingbats", 2}, {"ITC Zapf Dingbats (DS)", 0},
                 {"Symbols", 0}}) {
    TestFont design;
    design.face = c.face;
    SetPrinterData(printer_data::kAdditionalFonts, Install("F.PFM", PackedMetrics(design)));
    Table t = Build(Devmode(5));
    ASSERT_EQ(t.View().count, 1) << c.face;
    EXPECT_EQ(t.Entry(0).charSet, c.charSet) << c.face;
  }
}

TEST_F(DeviceFontSetupTest, SortOrders) {
  // The library sorts in the system's order, an accented letter beside its base letter
  // (byte order would put it after "Zeta"). "Arial" equals the pooled "arial" and stays
  // behind it. Under a double-byte code page every font keeps its source order.
  std::vector<std::string> faces = {"arial", "Zeta", "Ärger", "Arial", "Alpha"};
  std::string value;
  for (size_t i = 0; i < faces.size(); ++i) {
    TestFont design;
    design.face = faces[i];
    // The literal in this source is longer than one byte for the accented letter. The metrics need
    // the single ANSI byte 0xC4, so the face is given in that form.
    if (faces[i] == "Ärger") design.face = "\xC4rger";
    // Each path is followed by a semicolon, so the value ends in an empty name, which simply
    // closes the list.
    value += Install("F" + std::to_string(i) + ".PFM", PackedMetrics(design)) + ";";
  }
  SetPrinterData(printer_data::kAdditionalFonts, value);
  Table sorted = Build(Devmode(5));
  // The face "Arial" comes out as "arial" because the string pool ignores case and hands back the
  // string stored first.
  EXPECT_EQ(sorted.Faces(), (std::vector<std::string>{"Alpha", "\xC4rger", "arial", "arial", "Zeta"}));
  standin::SetActiveCodePage(932);
  Table kept = Build(Devmode(5));
  EXPECT_EQ(kept.Faces(), (std::vector<std::string>{"arial", "Zeta", "\xC4rger", "arial", "Alpha"}));
}

TEST_F(DeviceFontSetupTest, DoubleByteFontsOnDoubleByteSystems) {
  DriverDevmode dm = Devmode(3);
  // This value differs from the 0x0470 used at the end in bit 0x0008 alone, and that is the bit
  // the step asks for.
  dm.priv.pdModel.w[26] = 0x0478;
  // The step needs the code page, the model bit and a non-empty "DBCSpfm".
  EXPECT_EQ(Build(dm).View().count, 12);
  standin::SetActiveCodePage(949);
  EXPECT_EQ(Build(dm).View().count, 12);
  SetPrinterData(printer_data::kDbcsPfm, "MD_BatangChe;MD_DotumChe");
  Table t = Build(dm);
  // Twelve resident fonts and six from the metrics file. The setting names just two faces, yet all
  // six come in, so its content does not filter them.
  ASSERT_EQ(t.View().count, 18);
  EXPECT_EQ(t.Face(12), "MD_BatangChe");  // source order under a double-byte code page, the file's last
  EXPECT_EQ(t.Face(17), "MD_KaiB5");
  const DeviceFontEntry& e = t.Entry(12);
  // Character set 129 is HANGUL_CHARSET, which goes with code page 949.
  EXPECT_EQ(e.charSet, 129);
  EXPECT_EQ(e.fontKind, 2);
  EXPECT_EQ(e.resourceId, -1);
  EXPECT_EQ(e.recordId, -1);
  EXPECT_EQ(e.dfPitchAndFamily & 1, 0);
  dm.priv.pdModel.w[26] = 0x0470;
  EXPECT_EQ(Build(dm).View().count, 12);
}

TEST_F(DeviceFontSetupTest, ListEntryWithoutAUsableItemFailsTheBuild) {
  // A test module holds the family's 59 items, a list 7 naming index 59 (no item 60) and
  // a list 8 naming a damaged item; no partial table comes out of either.
  InstallDouble("FONTITEMS.DLL", standin::kDriverFolder, "FONTITEMS.DLL");
  HMODULE items = LoadLibraryA((std::string(standin::kDriverFolder) + "\\FONTITEMS.DLL").c_str());
  ASSERT_NE(items, nullptr);
  HMODULE saved = library_;
  // Build takes its module from library_, so the double is swapped in here and the saved handle
  // put back before the fixture is torn down.
  library_ = items;
  // A control: list 1 of the test module builds in full, so the two failures below come from their
  // lists and not from the module.
  EXPECT_EQ(Build(Devmode(0)).View().count, 51);
  EXPECT_EQ(Build(Devmode(6)).status, kFontSetupNoItem);
  EXPECT_EQ(Build(Devmode(7)).status, kFontSetupNoItem);
  library_ = saved;
  FontSetupContext context;
  context.module = items;
  context.printer = printer_;
  DWORD size = 0;
  DriverDevmode dm = Devmode(6);
  // The outer call must return null with a size of 0 when the build fails. It also owns the work
  // block, as no handle to it is kept here.
  EXPECT_EQ(CreateDeviceFontTable(&dm, FontBlockAlloc(kFontSetupWorkBlockSize), context, &size), nullptr);
  EXPECT_EQ(size, 0u);
  FreeLibrary(items);
}

TEST_F(DeviceFontSetupTest, AttemptsAreCappedForTheWholeBuild) {
  // 51 resident fonts take 52 attempts; the soft fonts get attempts 52 to 450.
  std::string table;
  TestFont design;
  for (int i = 0; i < 420; ++i) {
    // Counting from 1000 keeps every number at four digits, and the faces all differ.
    design.face = "Soft " + std::to_string(1000 + i);
    // The records are written straight into the soft-font file. The metrics are read from the
    // record's own bytes, so the paths named here need no files behind them.
    table += TableRecord({{kSoftFontId, Word(WORD(i + 1))},
                          {kSoftFontPath, Text("C:\\FONTS\\S" + std::to_string(i) + ".PFM")},
                          {kSoftFontBytes, PackedMetrics(design)}});
  }
  char path[260];
  ASSERT_TRUE(GetSoftFontMetricsFilePath(printer_, path, sizeof path));
  WriteMachineFile(path, table);
  Table t = Build(Devmode(0));
  ASSERT_EQ(t.status, kFontSetupOk);
  // Attempts 52 to 450 make 399 soft fonts. The other 21 of the 420 are left out without any
  // change in the status.
  EXPECT_EQ(t.View().count, 51 + 399);
}

TEST_F(DeviceFontSetupTest, StringPoolLimitRefusesTheFontsThatDoNotFit) {
  std::string table;
  TestFont design;
  for (int i = 0; i < 120; ++i) {
    // Long faces fill the pool quickly, and the number at the end keeps them distinct so that no
    // two share a pooled string. 120 faces of at least 242 bytes with their NUL come to more than
    // 29,000 bytes, well over the limit of 20480.
    design.face = std::string(240, char('A' + i % 26)) + std::to_string(i);
    table += TableRecord({{kSoftFontId, Word(WORD(i + 1))},
                          {kSoftFontPath, Text("C:\\FONTS\\L" + std::to_string(i) + ".PFM")},
                          {kSoftFontBytes, PackedMetrics(design)}});
  }
  char path[260];
  ASSERT_TRUE(GetSoftFontMetricsFilePath(printer_, path, sizeof path));
  WriteMachineFile(path, table);
  Table t = Build(Devmode(5));
  ASSERT_EQ(t.status, kFontSetupOk);
  // The bounds are loose because folders and file names take pool space beside the faces, so the
  // exact count depends on more than the face length.
  EXPECT_LT(t.View().count, 120);
  EXPECT_GT(t.View().count, 50);
  EXPECT_LE(t.View().header->stringPoolSize, 20480u + 2048u);
}

}  // namespace
}  // namespace zbtest
