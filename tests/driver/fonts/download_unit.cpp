// The soft-font download's bookkeeping on a bare device record: records, ids and the
// table's growth and cap, the budget with its eviction, document starts and restarts,
// the user symbol sets of outline pages, the bitmap page fonts' headers and glyphs in both
// languages, and the bold widening.
#include "driver/bare_pdev.h"

#include <gmock/gmock.h>

#include <driver/alloc.h>
#include <driver/fonts/bitmap_download.h>
#include <driver/fonts/download.h>
#include <standin/engine.h>
#include <support/job_decoder.h>

#include <cstring>
#include <string>

namespace zbtest {
namespace {

std::string Text(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class DownloadUnit : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    DriverPdev* p = pdev_.get();
    p->downloadTable = DriverAlloc(kDownloadTableSize);
    ASSERT_TRUE(p->downloadTable);
    memset(p->downloadTable, 0, kDownloadTableSize);
    Table()->freeSlots = 10;
    p->nextFontId = kSoftFontIdBase;
    p->lruHead = p->lruTail = -1;
    p->outputLanguage = kLanguagePcl5;
    p->devByte452 = 1;  // memory tracking on
    p->pageCount = 3;
    p->freeMemory = 1000000;
    p->selectedFontId = p->definedFontId = p->deferredFontId = -1;
    p->textFontRecord = -1;
    p->deviceFontTable = &fakeDeviceTable_;  // only its presence is looked at here
    p->ttOption = 2;                          // every font as bitmaps
  }
  void TearDown() override {
    for (FONTOBJ* f : fonts_) standin::engine::DeleteFont(f);
    pdev_->deviceFontTable = nullptr;
    FreeDownloadedFonts(pdev_.get());
    EXPECT_EQ(standin::engine::PoolUsage(kTagBlock).liveBlocks, 0) << "download blocks left";
    BarePdevTest::TearDown();
  }
  DownloadTable* Table() const { return static_cast<DownloadTable*>(pdev_->downloadTable); }
  DownloadedFont& At(int i) const { return Table()->records[i]; }
  FONTOBJ* Font(const char16_t* face, FLOATL sx, FLOATL sy, FLONG sims = 0) {
    FONTOBJ* f = standin::engine::RealizeFont(face, XFORML{sx, 0, 0, sy, 0, 0}, sims);
    EXPECT_TRUE(f);
    fonts_.push_back(f);
    return f;
  }
  // A record on the printer: charge, last page, selected flag, and in the LRU order.
  int OnPrinter(FONTOBJ* font, DWORD charge, WORD lastPage, DWORD selected) {
    int i = NewDownloadedFont(pdev_.get(), font, 0, 0);
    At(i).charge = charge;
    At(i).lastPage = lastPage;
    At(i).selected = selected;
    At(i).flags = kFontHeaderSent;
    GlyphMapSet(At(i).glyphMap, 7);
    CodeMapSet(At(i).codeMap, 40);
    TouchDownloadedFont(pdev_.get(), ULONG(i));
    return i;
  }
  std::string Out() const { return Text(Buffered()); }
  // The buffer as the PCL XL stream of a job.
  DecodedJob XlJob() const {
    std::string head = "\x1B%-12345X@PJL ENTER LANGUAGE = PCLXL\n) HP-PCL XL;2;0\n";
    std::vector<BYTE> bytes(head.begin(), head.end());
    std::vector<BYTE> body = Buffered();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return DecodeJob(bytes);
  }
  void ClearOut() { pdev_->spoolCount = 0; }

  int fakeDeviceTable_ = 0;
  std::vector<FONTOBJ*> fonts_;
};

TEST_F(DownloadUnit, RecordLayoutAndBitOrders) {
  EXPECT_EQ(sizeof(DownloadedFont), 16460u);
  EXPECT_EQ(kDownloadTableSize, 164604u);
  BYTE map[8192] = {};
  GlyphMapSet(map, 0);
  GlyphMapSet(map, 17);
  EXPECT_EQ(map[1], 0x80) << "glyph 0: bit 15 of word 0 (little-endian word)";
  EXPECT_EQ(map[3], 0x40) << "glyph 17: bit 14 of word 1";
  BYTE codes[32] = {};
  CodeMapSet(codes, 0);
  CodeMapSet(codes, 255);
  EXPECT_EQ(codes[0], 0x01);
  EXPECT_EQ(codes[31], 0x80);
  EXPECT_TRUE(CodeMapTest(codes, 255) && !CodeMapTest(codes, 254));
}

// Ids are index + 16,385, handed out with the slot; the table grows ten records at a time
// with the records kept; at 16,383 records no more are made.
TEST_F(DownloadUnit, IdsFollowTheSlotsTheTableGrowsAndStopsAtTheCap) {
  FONTOBJ* font = Font(u"Liberation Sans", 0.02f, 0.02f);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(NewDownloadedFont(pdev_.get(), font, 0, 0), i);
  At(9).charge = 1234;
  EXPECT_EQ(Table()->freeSlots, 0);
  EXPECT_EQ(NewDownloadedFont(pdev_.get(), font, 0, 0), 10);  // grows
  EXPECT_EQ(Table()->count, 11);
  EXPECT_EQ(Table()->freeSlots, 9);
  EXPECT_EQ(At(9).charge, 1234u);
  EXPECT_EQ(At(10).fontId, 16395);
  EXPECT_EQ(pdev_->nextFontId, 16395);
  EXPECT_EQ(At(10).nextPage, 10) << "a font's first record is its own page list";

  // A page record sits after its font in the circle and copies its identity.
  int page = AddFontPageRecord(pdev_.get(), 3);
  EXPECT_EQ(page, 11);
  EXPECT_EQ(At(3).nextPage, 11);
  EXPECT_EQ(At(11).nextPage, 3);
  EXPECT_EQ(At(11).engineUniq, font->iUniq);

  // A growth the pool refuses leaves the table as it was.
  while (Table()->freeSlots) NewDownloadedFont(pdev_.get(), font, 0, 0);
  standin::engine::FailPoolAllocationAfter(0);
  EXPECT_EQ(NewDownloadedFont(pdev_.get(), font, 0, 0), -1);
  standin::engine::FailPoolAllocationAfter(-1);
  EXPECT_EQ(Table()->count, 20);
  EXPECT_EQ(At(9).charge, 1234u);

  // The cap: ids stay at or below 32,767.
  Table()->count = WORD(kMaxDownloadedFonts);
  EXPECT_EQ(NewDownloadedFont(pdev_.get(), font, 0, 0), -1);
  EXPECT_EQ(WORD(kMaxDownloadedFonts - 1 + kFirstSoftFontId), 32767);
  Table()->count = 20;
}

// 40,000 bytes free and a 2,000-byte glyph: eviction for 52,000 takes the least recently
// selected fonts that are neither on this page nor selected in this document.
TEST_F(DownloadUnit, EvictionForTheNeedKeepsTheCurrentPageAndSelectedFonts) {
  FONTOBJ* font = Font(u"Liberation Sans", 0.02f, 0.02f);
  int old1 = OnPrinter(font, 5000, 1, 0);
  int current = OnPrinter(font, 20000, 3, 0);
  int selected = OnPrinter(font, 20000, 2, 1);
  int old2 = OnPrinter(font, 9000, 2, 0);
  int downloading = OnPrinter(font, 100, 3, 1);
  pdev_->freeMemory = 40000;
  ASSERT_TRUE(ReserveFontMemory(pdev_.get(), &At(downloading), 2000));
  EXPECT_EQ(pdev_->freeMemory, 54000u);
  for (int i : {old1, old2}) {
    EXPECT_EQ(At(i).lastPage, 0) << i;
    EXPECT_EQ(At(i).charge, 0u) << "the charge goes back once";
    EXPECT_FALSE(GlyphMapTest(At(i).glyphMap, 7));
    EXPECT_FALSE(CodeMapTest(At(i).codeMap, 40));
    EXPECT_EQ(At(i).lruNext, -1);
  }
  for (int i : {current, selected}) EXPECT_NE(At(i).lastPage, 0) << i;
  EXPECT_EQ(pdev_->lruHead, current);
  // Each eviction makes its font current to delete it; the download goes on in its own.
  EXPECT_EQ(Out(), "\x1B*c16385D\x1B*c2F\x1B*c16388D\x1B*c2F\x1B*c16389D");
  EXPECT_EQ(pdev_->definedFontId, 16389);
  EXPECT_EQ(pdev_->fontMemoryExhausted, 0);

  // Nothing more can go: the need is not met, the flag is set, nothing is charged.
  ClearOut();
  pdev_->freeMemory = 40000;
  EXPECT_FALSE(ReserveFontMemory(pdev_.get(), &At(downloading), 2000));
  EXPECT_EQ(pdev_->fontMemoryExhausted, 1);
  EXPECT_EQ(pdev_->freeMemory, 40000u);
}

TEST_F(DownloadUnit, BudgetWithoutTrackingOrWithoutADeviceFontTable) {
  FONTOBJ* font = Font(u"Liberation Sans", 0.02f, 0.02f);
  int old = OnPrinter(font, 5000, 1, 0);
  int now = OnPrinter(font, 0, 3, 1);
  // Tracking off: the memory never changes; eviction is tried only when it is low.
  pdev_->devByte452 = 0;
  pdev_->freeMemory = 60000;
  EXPECT_TRUE(ReserveFontMemory(pdev_.get(), &At(now), 2000));
  ChargeFontMemory(pdev_.get(), &At(now), 2000);
  EXPECT_EQ(pdev_->freeMemory, 60000u);
  EXPECT_EQ(At(now).charge, 2000u);
  EXPECT_FALSE(ReserveFontMemory(pdev_.get(), &At(now), 20000));
  EXPECT_EQ(At(old).lastPage, 0) << "evicted, but it gave nothing back";
  EXPECT_EQ(pdev_->freeMemory, 60000u);
  // No device-font table: a failed eviction.
  pdev_->devByte452 = 1;
  pdev_->fontMemoryExhausted = 0;
  int other = OnPrinter(font, 50000, 1, 0);
  pdev_->deviceFontTable = nullptr;
  EXPECT_FALSE(ReserveFontMemory(pdev_.get(), &At(now), 20000));
  EXPECT_EQ(pdev_->fontMemoryExhausted, 1);
  EXPECT_EQ(At(other).lastPage, 1);
}

// A TrueType data copy shared by a font's page records is freed once, when none holds it.
TEST_F(DownloadUnit, ASharedDataCopyIsFreedOnceWhenNoRecordHoldsIt) {
  FONTOBJ* font = Font(u"Liberation Sans", 0.02f, 0.02f);
  int a = OnPrinter(font, 10, 1, 0);
  At(a).trueTypeData = static_cast<BYTE*>(DriverAlloc(64));
  int b = AddFontPageRecord(pdev_.get(), ULONG(a));
  int c = OnPrinter(font, 10, 1, 0);
  At(c).trueTypeData = static_cast<BYTE*>(DriverAlloc(64));
  EXPECT_EQ(At(b).trueTypeData, At(a).trueTypeData);
  const int64_t before = standin::engine::PoolUsage(kTagBlock).liveBlocks;
  pdev_->freeMemory = 0;
  EvictDownloadedFonts(pdev_.get(), 1000000);  // a and c go; b still holds a's copy
  EXPECT_EQ(At(a).trueTypeData, nullptr);
  EXPECT_NE(At(b).trueTypeData, nullptr);
  EXPECT_EQ(standin::engine::PoolUsage(kTagBlock).liveBlocks, before - 1);
  // FreeDownloadedFonts (in TearDown) frees b's copy once and the table.
}

// Document start: nothing is on the printer; ids, charges and page lists stay.
TEST_F(DownloadUnit, ADocumentStartForgetsWhatIsOnThePrinter) {
  FONTOBJ* font = Font(u"Liberation Sans", 0.02f, 0.02f);
  int a = OnPrinter(font, 700, 2, 1);
  int b = AddFontPageRecord(pdev_.get(), ULONG(a));
  pdev_->fontDownloadState.definedPages[0] = 0xFF;
  ResetDownloadedFonts(pdev_.get());
  EXPECT_EQ(At(a).lastPage, 0);
  EXPECT_EQ(At(a).selected, 0u);
  EXPECT_EQ(At(a).charge, 700u);
  EXPECT_EQ(At(a).nextPage, b);
  EXPECT_EQ(At(a).lruNext, -1);
  EXPECT_FALSE(GlyphMapTest(At(a).glyphMap, 7));
  EXPECT_EQ(pdev_->lruHead, -1);
  EXPECT_EQ(pdev_->fontDownloadState.definedPages[0], 0);
  EXPECT_EQ(Table()->count, 2);
}

// The restart when double-byte fonts used up their share: removals only inside an open
// job (PCL5 one "\e*c0F", PCL XL a RemoveFont per font on the printer), then an empty
// table and ids from 16,385 again.
TEST_F(DownloadUnit, RestartWhenTheDoubleByteShareIsUsedUp) {
  FONTOBJ* font = Font(u"Liberation Sans", 0.02f, 0.02f);
  struct Case {
    const char* what;
    BYTE language;
    bool open, dbcs;
    DWORD charge;
    bool restarts;
    std::string out;
  } cases[] = {
      {"under the share", kLanguagePcl5, true, true, 131071, false, ""},
      {"no double-byte font", kLanguagePcl5, true, false, 900000, false, ""},
      {"PCL5 inside a job", kLanguagePcl5, true, true, 131072, true, "\x1B*c0F"},
      {"before a job header", kLanguagePcl5, false, true, 131072, true, ""},
      {"PCL XL before BeginSession", kLanguagePclXl, false, true, 131072, true, ""},
  };
  for (const Case& c : cases) {
    ClearOut();
    pdev_->outputLanguage = c.language;
    pdev_->pageFlags = c.open ? kJobHeaderWritten : 0;
    pdev_->dbcsFontMemory = 131072;  // 1 MB
    int i = OnPrinter(font, c.charge, 1, 1);
    At(i).dbcs = c.dbcs;
    RestartDownloadTable(pdev_.get());
    EXPECT_EQ(Table()->count == 0, c.restarts) << c.what;
    EXPECT_EQ(Out(), c.out) << c.what;
    if (c.restarts) {
      EXPECT_EQ(Table()->freeSlots, 10) << c.what;
      EXPECT_EQ(pdev_->nextFontId, kSoftFontIdBase);
      EXPECT_EQ(pdev_->lruHead, -1);
      EXPECT_EQ(NewDownloadedFont(pdev_.get(), font, 0, 0), 0);
      EXPECT_EQ(At(0).fontId, 16385);
    }
    FreeDownloadedFonts(pdev_.get());
    pdev_->downloadTable = DriverAlloc(kDownloadTableSize);
    memset(pdev_->downloadTable, 0, kDownloadTableSize);
    Table()->freeSlots = 10;
  }
  // PCL XL inside a job removes each font on the printer by name.
  pdev_->outputLanguage = kLanguagePclXl;
  pdev_->pageFlags = kJobHeaderWritten;
  ClearOut();
  int on = OnPrinter(font, 200000, 1, 1);
  At(on).dbcs = 1;
  OnPrinter(font, 0, 0, 0);
  RestartDownloadTable(pdev_.get());
  std::vector<BYTE> bytes = Buffered();
  std::string s = Text(bytes);
  EXPECT_NE(s.find("16385"), std::string::npos);
  EXPECT_EQ(s.find("16386"), std::string::npos) << "a font not on the printer is not removed";
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), BYTE(0x55)), 1);
  // A restart whose new table cannot be had leaves no table: downloads then fail.
  int again = OnPrinter(font, 0, 0, 0);
  At(again).dbcs = 1;
  At(again).charge = 200000;
  standin::engine::FailPoolAllocationAfter(0);
  RestartDownloadTable(pdev_.get());
  standin::engine::FailPoolAllocationAfter(-1);
  EXPECT_EQ(pdev_->downloadTable, nullptr);
  WORD code = 0;
  EXPECT_EQ(MapGlyphToDownloadedCode(pdev_.get(), font, 36, 0, &code, 0, nullptr), 0);
}

// The first glyph of page 1 of a PCL5 outline font defines symbol set 2050 once and
// selects it with "\e(64B".
TEST_F(DownloadUnit, OutlinePagesGetTheirUserSymbolSets) {
  DefineGlyphPageSymbolSet(pdev_.get(), 1);
  std::vector<BYTE> bytes = Buffered();
  const std::string head = "\x1B*c2050R\x1B(f466W";
  ASSERT_EQ(bytes.size(), head.size() + 466);
  EXPECT_EQ(Text(std::vector<BYTE>(bytes.begin(), bytes.begin() + long(head.size()))), head);
  const BYTE* d = bytes.data() + head.size();
  const BYTE want[18] = {0, 18, 0x08, 0x02, 3, 2, 0, 32, 0, 255, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(memcmp(d, want, 18), 0);
  EXPECT_EQ(d[18] << 8 | d[19], 256 + 224);
  EXPECT_EQ(d[464] << 8 | d[465], 256 + 224 + 223);
  ClearOut();
  DefineGlyphPageSymbolSet(pdev_.get(), 1);
  DefineGlyphPageSymbolSet(pdev_.get(), 288);  // past the map: no set
  EXPECT_EQ(Out(), "");

  FONTOBJ* font = Font(u"Liberation Sans", 0.02f, 0.02f);
  pdev_->textFontRecord = SHORT(NewDownloadedFont(pdev_.get(), font, 1, 0));
  pdev_->selectedFontId = 16385;
  SelectGlyphPage(pdev_.get(), font, 300);
  SelectGlyphPage(pdev_.get(), font, 447);
  EXPECT_EQ(Out(), "\x1B(64B");
  EXPECT_EQ(pdev_->selectedFontId, -1);
  // Page 16: 16 + 16 + 2049.
  ClearOut();
  SelectGlyphPage(pdev_.get(), font, 16 * 224);
  EXPECT_EQ(Out(), "\x1B(65A");
}

// Glyph to code for a bitmap font: page g / 224 + 1, code g mod 224 + 32, each page its
// own font; handles past 65,535 and glyphs the engine cannot render fail unmarked.
TEST_F(DownloadUnit, BitmapGlyphsMapToTheirPageFontsAndCodes) {
  FONTOBJ* font = Font(u"DejaVu Sans", 0.02f, 0.02f);
  struct Case {
    HGLYPH g;
    int ok;
    WORD page, code;
  } cases[] = {{0, 1, 1, 32}, {223, 1, 1, 255}, {224, 1, 2, 32}, {500, 1, 3, 84},
               {64511, 0, 0, 0}, {65535, 0, 0, 0}, {65536, 0, 0, 0}};
  for (const Case& c : cases) {
    WORD code = 0;
    EXPECT_EQ(MapGlyphToDownloadedCode(pdev_.get(), font, c.g, 0, &code, 0, nullptr), c.ok) << c.g;
    if (!c.ok) continue;
    EXPECT_EQ(code, WORD(c.g)) << "the glyph index comes back";
    bool found = false;
    for (ULONG i = 0; i < Table()->count; ++i)
      if (At(int(i)).glyphPage == c.page) found = CodeMapTest(At(int(i)).codeMap, c.code);
    EXPECT_TRUE(found) << c.g;
  }
  EXPECT_EQ(Table()->count, 5) << "pages 1, 2, 3, and 288 and 293 for the glyphs without bits, which send nothing";
}

// A 600-dpi device and an em of 50 pixels: header height 24, x-height 18, and 130,000
// bytes free needed to send it.
TEST_F(DownloadUnit, BitmapHeaderFieldsAndItsNeed) {
  FONTOBJ* font = Font(u"Liberation Sans", 50.0f / 2048, 50.0f / 2048);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  BYTE h[68];
  LONG em = 0;
  ASSERT_EQ(BuildBitmapFontHeader(pdev_.get(), font, ifi, xform, h, &em), 68u);
  EXPECT_EQ(em, 50);
  auto u16 = [&](int at) { return h[at] << 8 | h[at + 1]; };
  EXPECT_EQ(u16(0), 68);
  EXPECT_EQ(h[2], 20);
  EXPECT_EQ(h[3], 2);
  EXPECT_EQ(u16(14), 629);
  EXPECT_EQ(u16(18), 24);
  EXPECT_EQ(u16(20), 18);
  EXPECT_EQ(h[25], 254);
  EXPECT_EQ(u16(38), 255);
  EXPECT_EQ(u16(64), 600);
  EXPECT_EQ(u16(66), 600);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h + 48), 15), "Liberation Sans");

  int i = NewDownloadedFont(pdev_.get(), font, 0, 0);
  pdev_->deviceFontTable = nullptr;
  pdev_->freeMemory = 129999;
  EXPECT_EQ(SendBitmapFontHeader(pdev_.get(), font, &At(i), ifi, xform), 0);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(pdev_->fontMemoryExhausted, 1);
  pdev_->freeMemory = 130000;
  EXPECT_EQ(SendBitmapFontHeader(pdev_.get(), font, &At(i), ifi, xform), 1);
  EXPECT_EQ(At(i).charge, 64u);
  EXPECT_EQ(pdev_->freeMemory, 130000u - 64);
  EXPECT_EQ(pdev_->selectedFontId, 16385);
  std::string out = Out();
  EXPECT_EQ(out.substr(0, 15), "\x1B*c16385D\x1B)s68W");
  EXPECT_EQ(out.substr(15 + 68), "\x1B*c16385D\x1B(016385X");
  // Selected already: nothing is written.
  ClearOut();
  EXPECT_EQ(SendBitmapFontHeader(pdev_.get(), font, &At(i), ifi, xform), 1);
  EXPECT_EQ(Out(), "");
}

// A large glyph: PCL5 sends it in pieces of 16,384 data bytes (the first with the full
// descriptor); PCL XL refuses a character of 65,536 bytes or more, unmarked.
TEST_F(DownloadUnit, LargeGlyphsGoInPiecesInPcl5AndAreRefusedInPclXl) {
  FONTOBJ* font = Font(u"Liberation Sans", 1.0f, 1.0f);
  const HGLYPH w = standin::engine::GlyphOfCharacter(font, u'W');
  GLYPHDATA* d = nullptr;
  HGLYPH g = w;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &g, reinterpret_cast<PVOID*>(&d)), 1u);
  const GLYPHBITS* gb = d->gdf.pgb;
  const ULONG data = ULONG((gb->sizlBitmap.cx + 7) / 8 * gb->sizlBitmap.cy);
  ASSERT_GT(data, 65536u);
  pdev_->freeMemory = 0xF0000000;  // the header of a 2,048-pixel em needs 32 x 2048 x 2048
  int i = NewDownloadedFont(pdev_.get(), font, 0, 0);
  ASSERT_EQ(DownloadBitmapGlyph(pdev_.get(), font, w, &At(i)), 1);
  std::vector<BYTE> all = Written(), rest = Buffered();
  all.insert(all.end(), rest.begin(), rest.end());
  DecodedJob job = DecodeJob(all);
  std::vector<size_t> pieces;
  for (const PclCommand& c : job.PclCommands())
    if (c.family == '(' && c.group == 's' && c.terminator == 'W') pieces.push_back(c.data.size());
  ASSERT_EQ(pieces.size(), (data + 16383) / 16384);
  EXPECT_EQ(pieces[0], 16384u + 16);
  EXPECT_EQ(pieces[1], 16384u + 2);
  EXPECT_EQ(pieces.back(), data - 16384 * (pieces.size() - 1) + 2);
  EXPECT_EQ(At(i).charge, 64u + 16 + data);

  ClearOut();
  pdev_->outputLanguage = kLanguagePclXl;
  int x = NewDownloadedFont(pdev_.get(), font, 0, 0);
  EXPECT_EQ(DownloadBitmapGlyph(pdev_.get(), font, w, &At(x)), 0);
  EXPECT_FALSE(CodeMapTest(At(x).codeMap, w % 224 + 32));
  EXPECT_EQ(At(x).charge, 64u) << "the header only";
}

// PCL XL bitmap fonts: the 24-byte header with its resolution segment, then characters
// with their 10-byte headers, named by the page font's id.
TEST_F(DownloadUnit, PclXlBitmapFontAndCharacter) {
  pdev_->outputLanguage = kLanguagePclXl;
  FONTOBJ* font = Font(u"Liberation Sans", 0.03f, 0.03f);
  const HGLYPH a = standin::engine::GlyphOfCharacter(font, u'A');
  int i = NewDownloadedFont(pdev_.get(), font, 0, 0);
  ASSERT_EQ(DownloadBitmapGlyph(pdev_.get(), font, a, &At(i)), 1);
  DecodedJob job = XlJob();
  std::vector<XlOperation> ops = job.XlOperations();
  ASSERT_EQ(ops.size(), 6u) << job.Describe();
  EXPECT_EQ(ops[0].op, 0x4F);
  EXPECT_EQ(ops[0].Find(0xA8)->value.Text(), "16385");
  const BYTE header[24] = {0, 0, 2, 0x75, 254, 0, 1, 0, 'B', 'R', 0, 0, 0, 4, 2, 0x58, 2, 0x58, 0xFF, 0xFF, 0, 0, 0, 0};
  ASSERT_EQ(ops[1].data.size(), 24u);
  EXPECT_EQ(memcmp(ops[1].data.data(), header, 24), 0);
  EXPECT_EQ(ops[3].op, 0x52);
  EXPECT_EQ(ops[3].Find(0xA8)->value.Text(), "16385");
  EXPECT_EQ(ops[4].Find(0xA2)->value.Int(), long(a % 224 + 32));
  EXPECT_EQ(size_t(ops[4].Find(0xA3)->value.Int()), ops[4].data.size());
  EXPECT_EQ(ops[5].op, 0x54);
}

// Bold simulation of a double-byte font: a 10 x 10 glyph becomes 12 x 12 and each set
// pixel sets the 3 x 3 block down and right of it.
TEST(BitmapWidening, EachPixelBecomesAThreeByThreeBlock) {
  BYTE in[20] = {};
  in[0] = 0x80;                   // (0, 0)
  in[2 * 5 + 1] = 0x40;           // (9, 5)
  BYTE out[2 * 12];
  WidenBitmap(in, 10, 10, out);
  auto at = [&](int x, int y) { return (out[y * 2 + x / 8] >> (7 - x % 8)) & 1; };
  int set = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) set += at(x, y);
  EXPECT_EQ(set, 18);
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) {
      EXPECT_EQ(at(dx, dy), 1);
      EXPECT_EQ(at(9 + dx, 5 + dy), 1);
    }
}

}  // namespace
}  // namespace zbtest
