// Damaged font inputs the driver reads while it enables a device: installed metrics
// files in both layouts, cartridge files, the double-byte metrics file and the printer
// data values that name them. Each damaged form is refused as its source's rule says (the
// font left out, its step ended) and nothing is read past its end (the sanitizer run).
#include <gtest/gtest.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <support/font_fixtures.h>

#include <common/fonts/device_font_table.h>
#include <common/fonts/font_files.h>
#include <common/printer_data.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "support/driver_device.h"

namespace zbtest {
namespace {

// The record at `offset` of a file's bytes (the font records are packed).
template <class T>
T& At(std::string& bytes, size_t offset) {
  // Only packed types have alignment 1, so a reference made at an odd offset stays properly
  // aligned. Plain WORD and DWORD values fail this check and go through Put and Get instead.
  static_assert(alignof(T) == 1);
  return *reinterpret_cast<T*>(&bytes[offset]);
}
template <class T>
void Put(std::string& bytes, size_t offset, T value) {
  // Overwrites bytes in place and never grows the string, so offset plus the value's size must lie
  // inside the file.
  memcpy(&bytes[offset], &value, sizeof value);
}
template <class T>
T Get(const std::string& bytes, size_t offset) {
  T value;
  memcpy(&value, &bytes[offset], sizeof value);
  return value;
}

// Each test writes its files and printer data first and creates the device afterwards, then judges
// the result by the entries in that device's font table.
class FontInputTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    std::filesystem::create_directories(standin::MapPath(std::string_view("C:\\FONTS")));
  }
  // Stores exactly value.size() bytes, so no terminating NUL reaches the store. A failed ASSERT
  // here leaves only this helper; the calling test carries on.
  void SetPrinterData(const char* name, const std::string& value) {
    ASSERT_TRUE(standin::spooler::SetData(printer_, name, REG_BINARY, value.data(), value.size()));
  }
  // The faces of the table a device builds without resident fonts.
  std::vector<std::string> Faces(const DevmodeTweak& tweak = {}) {
    // A new device for every call, so the table reflects the files and printer data as they stand
    // now. A test can therefore rewrite a file and call Faces again.
    standin::DeviceContext dc(host_, printer_);
    EXPECT_TRUE(dc.Create(Settings({}, [&](DriverDevmode& d) {
      // Set before the tweak runs, so a caller can still override it or add other model words.
      d.priv.pdModel.w[6] = 5;
      if (tweak) tweak(d);
    })));
    std::vector<std::string> faces;
    // The view reads the table held by this device, which goes away on return; the names are
    // copied into strings for that reason.
    DeviceFontTableView view = ViewDeviceFontTable(PdevOf(dc)->deviceFontTable);
    for (WORD i = 0; i < view.count; ++i) faces.push_back(EntryString(view, view.entries[i].faceName));
    return faces;
  }
  // Returns the path in the machine's own form, so calls can be joined with ";" straight into a
  // printer data value.
  std::string Install(const std::string& name, const std::string& bytes) {
    std::string path = "C:\\FONTS\\" + name;
    WriteMachineFile(path, bytes);
    return path;
  }
};

TEST_F(FontInputTest, DamagedInstalledMetricsAreRefused) {
  TestFont design;
  design.face = "Good";
  TestFont scalable = design;
  scalable.scalable = true;
  // One kerning pair gives the scalable record a pair list for the etmKernPairs case below to
  // overstate.
  scalable.kerning = {{'A', 'V', -50, 0}};
  using Patch = std::function<void(std::string&)>;
  // The font pointers refer to the locals above, which outlive the table. A patch edits a freshly
  // built record, so damage from one case does not reach the next.
  struct Case {
    const char* what;
    const TestFont* font;
    bool packed;
    Patch patch;
  };
  // Gives the offset of the face text. Cutting the record at that offset + 4 keeps the four
  // letters of "Good" and drops the NUL behind them.
  const auto packedFace = [](std::string& r) { return At<PfmHeader>(r, 0).dfFace; };
  // In the packed records the extension is addressed directly: 117 header bytes plus 96 two-byte
  // entries put it at 309. Raising dfLastChar to 255 implies a longer width table, which moves the
  // computed extension position beyond the file.
  const Case cases[] = {
      {"packed, cut inside the header", &design, true, [](std::string& r) { r.resize(100); }},
      {"packed, last character before the first", &design, true, [](std::string& r) { At<PfmHeader>(r, 0).dfLastChar = 20; }},
      {"packed, face past the end", &design, true, [](std::string& r) { At<PfmHeader>(r, 0).dfFace = DWORD(r.size()); }},
      {"packed, no face", &design, true, [](std::string& r) { At<PfmHeader>(r, 0).dfFace = 0; }},
      {"packed, face without its end", &design, true,
       [&](std::string& r) { r.resize(packedFace(r) + 4); }},
      {"packed, resolution 0", &design, true, [](std::string& r) { At<PfmHeader>(r, 0).dfVertRes = 0; }},
      {"packed, extension past the end", &design, true, [](std::string& r) { At<PfmHeader>(r, 0).dfLastChar = 255; }},
      {"packed, metrics past the end", &scalable, true,
       [](std::string& r) { At<PfmExtension>(r, 117 + 2 * 96).dfExtMetricsOffset = DWORD(r.size() - 10); }},
      {"packed, extents past the end", &scalable, true,
       [](std::string& r) { At<PfmExtension>(r, 117 + 2 * 96).dfExtentTable = DWORD(r.size() - 20); }},
      {"packed, kerning pairs past the end", &scalable, true,
       [](std::string& r) {
         // The offset stays valid here and only the count lies: the record holds one pair but
         // claims 5000, so checking where the metrics start is not enough to refuse it.
         DWORD etm = At<PfmExtension>(r, 117 + 2 * 96).dfExtMetricsOffset;
         At<EXTTEXTMETRIC>(r, etm).etmKernPairs = 5000;
       }},
      {"packed, driver information past the end", &design, true,
       [](std::string& r) { At<PfmExtension>(r, 117 + 2 * 96).dfDriverInfo = DWORD(r.size() - 2); }},
      {"aligned, no characters", &design, false, [](std::string& r) { At<AlignedFontMetrics>(r, 0).header.charCount = 0; }},
      {"aligned, extension past the end", &design, false,
       [](std::string& r) { At<AlignedFontMetrics>(r, 0).header.charCount = 60000; }},
      {"aligned, face past the end", &design, false,
       [](std::string& r) { At<AlignedFontMetrics>(r, 0).header.faceNameOffset = 0x7FFFFFFF; }},
      {"aligned, scalable widths past the end", &scalable, false,
       [](std::string& r) {
         // The aligned layout names its extension by an offset in the header, so the patch has to
         // follow that offset instead of computing a position. The widths then start four bytes
         // before the end.
         DWORD x = At<AlignedFontMetrics>(r, 0).header.extensionOffset;
         At<FontMetricsExtension>(r, x).scalableWidthsOffset = DWORD(r.size() - 4);
       }},
      {"aligned, glyph map larger than the record", &design, false,
       [](std::string& r) {
         // The map's start is inside the record, 30 bytes before the end, but segCountX2 claims
         // 0xFFFE = 65,534. A reader must check the size that follows from the count as well as
         // the offset.
         DWORD x = At<AlignedFontMetrics>(r, 0).header.extensionOffset;
         At<FontMetricsExtension>(r, x).glyphMapOffset = DWORD(r.size() - 30);
         At<FontGlyphMapHeader>(r, r.size() - 30).segCountX2 = 0xFFFE;
       }},
      {"aligned, PANOSE past the end", &design, false,
       [](std::string& r) {
         // A PANOSE is ten bytes long and only three remain after this offset, so the start is in
         // range and the end is not.
         DWORD x = At<AlignedFontMetrics>(r, 0).header.extensionOffset;
         At<FontMetricsExtension>(r, x).panoseOffset = DWORD(r.size() - 3);
       }},
  };
  for (const Case& c : cases) {
    std::string bytes = c.packed ? PackedMetrics(*c.font) : AlignedMetrics(*c.font);
    c.patch(bytes);
    // The damaged file ends the step: the good one behind it is not read.
    SetPrinterData(printer_data::kAdditionalFonts,
                   Install("BAD.PFM", bytes) + ";" + Install("GOOD.PFM", PackedMetrics(design)));
    EXPECT_TRUE(Faces().empty()) << c.what;
  }
  // The control: the same good file on its own does yield its face, so the empty lists above come
  // from the damaged file in front of it.
  SetPrinterData(printer_data::kAdditionalFonts, Install("GOOD.PFM", PackedMetrics(design)));
  EXPECT_EQ(Faces(), (std::vector<std::string>{"Good"}));
}

TEST_F(FontInputTest, OddButReadableMetricsAreBounded) {
  TestFont design;
  // Longer than the 255 characters that are read, so the same two fonts also exercise the cut of
  // the face text.
  design.face = std::string(300, 'F');
  // A driver-information item of length 0 would never advance the walk; one longer than
  // the information ends it. The font is read without them.
  std::string zeroItem = AlignedMetrics(design);
  DWORD x = At<AlignedFontMetrics>(zeroItem, 0).header.extensionOffset;
  DWORD info = At<FontMetricsExtension>(zeroItem, x).driverInfoOffset;
  // The first item begins four bytes into the driver information.
  At<FontDriverInfoItem>(zeroItem, info + 4).length = 0;
  std::string longItem = AlignedMetrics(design);
  // The offset found in the other record is reused: both come from the same design and so share
  // one layout.
  At<FontDriverInfoItem>(longItem, info + 4).length = 5000;
  // The stored value "AdditionalFonts" need not end with a NUL.
  SetPrinterData(printer_data::kAdditionalFonts, Install("Z.PFM", zeroItem) + ";" + Install("L.PFM", longItem));
  std::vector<std::string> faces = Faces();
  // Both fonts must survive; stopping here on a wrong count also keeps faces[0] from reading an
  // empty list.
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0], std::string(255, 'F'));  // the face text is read up to 255 characters
}

TEST_F(FontInputTest, DamagedCartridgeFilesEndTheirWalk) {
  TestFont one, two;
  one.face = "Cart One";
  two.face = "Cart Two";
  std::string good = CartridgeFile({PackedMetrics(one), PackedMetrics(two)});
  std::string zeroLength = CartridgeFile({PackedMetrics(one), PackedMetrics(two)});
  // The first record follows the file header directly and has its length word at byte 2. With a
  // length of 0 a walk would stay on the same record for ever.
  Put<WORD>(zeroLength, sizeof(CartridgeFileHeader) + 2, 0);
  std::string pastEnd = good;
  // Chosen near the top of the 32-bit range: adding even 0x20 wraps round to 0x10, so a bounds
  // check that adds before it compares would accept it.
  At<CartridgeFileHeader>(pastEnd, 0).firstFont = 0xFFFFFFF0;
  std::string longRecord = good;
  // Skipping the whole first record reaches the second one's length word. It now claims 65,535
  // bytes, but the first record has been read by then, so "Cart One" stays in the table.
  Put<WORD>(longRecord, sizeof(CartridgeFileHeader) + PackedMetrics(one).size() + 2, 0xFFFF);
  std::string notCartridge = good;
  Put<WORD>(notCartridge, 0, 0x1234);
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> faces;
  };
  const Case cases[] = {
      {"good", good, {"Cart One", "Cart Two"}},
      {"a record of length 0", zeroLength, {}},
      {"first font past the end", pastEnd, {}},
      {"a record past the end", longRecord, {"Cart One"}},
      {"not a cartridge file", notCartridge, {}},
  };
  for (const Case& c : cases) {
    // The cartridge bytes travel inside this record. The test never creates C:\FONTS\C.PCM, so the
    // faces can only come from the embedded copy.
    std::string records = TableRecord({{kCartridgeId, Word(1)}, {kCartridgePath, Text("C:\\FONTS\\C.PCM")},
                                       {kCartridgeBytes, c.file}});
    // The file name carries the printer's name, and each case overwrites the file of the one
    // before.
    WriteMachineFile(std::string(standin::kDriverFolder) + "\\zem" + printer_ + ".PCM", records);
    EXPECT_EQ(Faces(), c.faces) << c.what;
  }
}

TEST_F(FontInputTest, DamagedDoubleByteFileEndsItsStep) {
  TestFont design;
  design.face = "DB One";
  design.charSet = 129;
  TestFont second = design;
  second.face = "DB Two";
  std::string a = AlignedMetrics(design), b = AlignedMetrics(second);
  std::string hugeCount = DbcsMetricsFile({a, b});
  // The count is the DWORD at byte 0. At 0xFFFFFFFF, multiplying it by an entry size overflows 32
  // bits, so it has to be held against the file's length first.
  Put<DWORD>(hugeCount, 0, 0xFFFFFFFF);
  std::string offsetPastEnd = DbcsMetricsFile({a, b});
  // Offsets follow the count, the first at byte 4 and the second at byte 8. Damaging the second
  // leaves "DB One" readable.
  Put<DWORD>(offsetPastEnd, 8, 0x7FFFFFFF);
  std::string sizePastEnd = DbcsMetricsFile({a, b});
  // Follows the second offset to its record and raises the size kept four bytes in to 65,536, so
  // the record starts inside the file and ends outside it.
  Put<DWORD>(sizePastEnd, Get<DWORD>(sizePastEnd, 8) + 4, 0x10000);
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> faces;
  };
  const Case cases[] = {
      {"good", DbcsMetricsFile({a, b}), {"DB One", "DB Two"}},
      {"a count the file cannot hold", hugeCount, {}},
      {"an offset past the end", offsetPastEnd, {"DB One"}},
      {"a record past the end", sizePastEnd, {"DB One"}},
      {"cut inside the count", "\x02\x00", {}},
  };
  // Names both faces for all cases, so a missing face is due to the file and not to the selection.
  SetPrinterData(printer_data::kDbcsPfm, "DB One;DB Two");
  for (const Case& c : cases) {
    WriteMachineFile(std::string(standin::kDriverFolder) + "\\ZBQRN4F0.DFM", c.file);
    EXPECT_EQ(Faces([](DriverDevmode& d) { d.priv.pdModel.w[26] = 0x0008; }), c.faces) << c.what;
  }
  // Without the model's bit the file is not read.
  EXPECT_TRUE(Faces().empty());
}

TEST_F(FontInputTest, FontWithoutAnEmStillHasExtents) {
  TestFont design;
  design.face = "Flat";
  // A height of 0 leaves no em to divide by when the font is scaled to the requested size.
  design.pixHeight = 0;
  design.variablePitch = false;
  SetPrinterData(printer_data::kAdditionalFonts, Install("FLAT.PFM", PackedMetrics(design)));
  standin::DeviceContext dc(host_, printer_);
  ASSERT_TRUE(dc.Create(Settings({}, [](DriverDevmode& d) { d.priv.pdModel.w[6] = 5; })));
  FONTOBJ* font = dc.RealizeDeviceFace(1, 50);
  ASSERT_NE(font, nullptr);
  // Zeroed first, so the unit vectors checked below must have been written by the call.
  FD_DEVICEMETRICS m{};
  auto data = host_.Fn<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData);
  EXPECT_EQ(data(dc.Pdev(), font, QFD_MAXEXTENTS, 0, nullptr, &m, sizeof m), 124);
  // The base direction runs along +x and the side direction along -y, both of length 1, even
  // though the font has no height.
  EXPECT_FLOAT_EQ(m.pteBase.x, 1.0f);
  EXPECT_FLOAT_EQ(m.pteSide.y, -1.0f);
  standin::engine::DeleteFont(font);
}

TEST_F(FontInputTest, DamagedSummaryFilesAreNoMatchForTheDriver) {
  std::vector<BYTE> settings = Settings({}, [](DriverDevmode& d) { d.priv.pdModel.w[6] = 5; });
  DriverDevmode key;
  // The settings come as raw bytes and are copied into a typed key. The same key goes into the
  // summary record and the table's header, so that the stored table matches the device created
  // from these settings.
  memcpy(&key, settings.data(), sizeof key);
  // Header, one entry and an 8-byte string pool, all zero. "Stored" with its NUL fills seven pool
  // bytes, and the entry's faceName of 0 already points at it.
  std::string table(sizeof(DeviceFontTableHeader) + sizeof(DeviceFontEntry) + 8, '\0');
  auto* h = reinterpret_cast<DeviceFontTableHeader*>(table.data());
  h->version = 1;
  h->entryCount = 1;
  h->stringPoolSize = 8;
  h->devmode = key;
  auto* e = reinterpret_cast<DeviceFontEntry*>(&table[sizeof(DeviceFontTableHeader)]);
  // Offset 0 is a valid place in the pool, so fields left at zero would all read as "Stored";
  // absent ones need the explicit marker.
  for (DWORD* o : {&e->printerFontName, &e->selectCommand, &e->metricsFolder, &e->downloadFolder, &e->metricsFileName,
                   &e->downloadFileName, &e->panose, &e->signature, &e->widths, &e->kerningPairs, &e->glyphMap})
    *o = kAbsentOffset;
  memcpy(&table[sizeof(DeviceFontTableHeader) + sizeof(DeviceFontEntry)], "Stored", 7);
  std::string good = FontSummaryFile({{key, table}});
  std::string pastEnd = good.substr(0, good.size() - 1);
  std::string header = good;
  header[0] = 'X';
  std::string stringOutside = good;
  // Steps over the file's 28 leading bytes, the record head and the table header to the face
  // offset in the entry. The pool has 8 bytes, so valid offsets are 0 to 7 and 9 lies outside.
  Put<DWORD>(stringOutside, 28 + kFontSummaryRecordHead + sizeof(DeviceFontTableHeader) + 4, 9);
  const std::pair<const char*, std::string> files[] = {
      {"good", good},
      {"a record past the end", pastEnd},
      {"header text", header},
      {"record count 0", FontSummaryFile({{key, table}}, 0)},
      {"count past the records", FontSummaryFile({{key, table}}, 3).substr(0, 40)},
      {"a face outside the string pool", stringOutside},
  };
  for (const auto& [what, file] : files) {
    WriteMachineFile(std::string(standin::kDriverFolder) + "\\zem" + printer_ + ".PCL", file);
    standin::DeviceContext dc(host_, printer_);
    // A damaged summary must not stop the device from being enabled; it only counts as no match.
    ASSERT_TRUE(dc.Create(settings)) << what;
    DeviceFontTableView view = ViewDeviceFontTable(PdevOf(dc)->deviceFontTable);
    // No other font source is set up here, so an entry can come only from the stored table: one
    // for the good file, none for the rest. The name is compared as text, not by pointer.
    EXPECT_EQ(view.count, std::string(what) == "good" ? 1 : 0) << what;
  }
}

TEST_F(FontInputTest, SummaryPathValueThatDoesNotEndIsNotUsed) {
  // A valid summary at the default path holds the device's table, marked; the printer data
  // value names another file but lacks its NUL within 260 bytes.
  std::vector<BYTE> settings = Settings({}, [](DriverDevmode& d) { d.priv.pdModel.w[6] = 5; });
  DriverDevmode key;
  memcpy(&key, settings.data(), sizeof key);
  std::string table(sizeof(DeviceFontTableHeader) + sizeof(DeviceFontEntry) + 8, '\0');
  auto* h = reinterpret_cast<DeviceFontTableHeader*>(table.data());
  h->version = 1;
  h->entryCount = 1;
  h->stringPoolSize = 8;
  h->devmode = key;
  auto* e = reinterpret_cast<DeviceFontEntry*>(&table[sizeof(DeviceFontTableHeader)]);
  e->faceName = 0;
  for (DWORD* o : {&e->printerFontName, &e->selectCommand, &e->metricsFolder, &e->downloadFolder, &e->metricsFileName,
                   &e->downloadFileName, &e->panose, &e->signature, &e->widths, &e->kerningPairs, &e->glyphMap})
    *o = kAbsentOffset;
  // A non-null word planted in the stored entry, so that the check at the end can tell a cleared
  // field from one that was zero all along.
  e->driverBlock1 = reinterpret_cast<void*>(0x1234);
  memcpy(&table[sizeof(DeviceFontTableHeader) + sizeof(DeviceFontEntry)], "Stored", 7);
  WriteMachineFile(std::string(standin::kDriverFolder) + "\\zem" + printer_ + ".PCL", FontSummaryFile({{key, table}}));
  // 300 characters with no NUL exceed the 260 bytes allowed for the path.
  SetPrinterData(printer_data::kFontSummaryFile, std::string(300, 'C'));
  standin::DeviceContext dc(host_, printer_);
  ASSERT_TRUE(dc.Create(settings));
  DeviceFontTableView view = ViewDeviceFontTable(PdevOf(dc)->deviceFontTable);
  // One entry means the summary at the default path was loaded in spite of the unusable value.
  ASSERT_EQ(view.count, 1);
  EXPECT_STREQ(EntryString(view, view.entries[0].faceName), "Stored");
  EXPECT_EQ(view.entries[0].driverBlock1, nullptr);  // no stored word is taken for an address
  // The stored entry holds 0 here, so -1 shows that loading resets the counter instead of keeping
  // the file's value.
  EXPECT_EQ(view.entries[0].useCounter, -1);
}

}  // namespace
}  // namespace zbtest
