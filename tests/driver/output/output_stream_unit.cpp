// The driver's output stream and command builders: buffering and flushing at their
// boundaries, writes of any size, failed printer writes, the deferred buffer, the
// formatter, escapes and cursor moves, and the text filter and conversions.
#include "driver/bare_pdev.h"

#include <standin/system.h>

#include <driver/output/format.h>
#include <driver/job/pjl_header.h>
#include <driver/services.h>
#include <driver/output/spool.h>

#include <gmock/gmock.h>

#include <cstring>
#include <numeric>

namespace zbtest {
namespace {

std::vector<BYTE> Pattern(size_t n, BYTE seed = 0) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = BYTE(seed + i * 7 + i / 251);
  return v;
}

class OutputStreamTest : public BarePdevTest {};

TEST_F(OutputStreamTest, WriteFlushesFirstWhenTheBufferWouldFill) {
  DriverPdev* p = pdev_.get();
  for (DWORD buffered : {65434u, 65435u}) {
    SCOPED_TRACE(buffered);
    std::vector<BYTE> before = Written();
    std::vector<BYTE> first = Pattern(buffered, 1), second = Pattern(100, 2);
    WriteSpool(p, first.data(), ULONG(first.size()));
    EXPECT_EQ(p->spoolCount, buffered);
    WriteSpool(p, second.data(), 100);
    if (buffered + 100 < 65535) {
      EXPECT_EQ(p->spoolCount, buffered + 100);  // 65534: still held
      EXPECT_EQ(Written().size(), before.size());
    } else {
      EXPECT_EQ(p->spoolCount, 100u);
      EXPECT_EQ(Written().size(), before.size() + buffered);
      EXPECT_EQ(Buffered(), second);
    }
    FlushSpool(p);
  }
}

// Callers hand more than a 16-bit count can say (pass-through data, raster rows): it all
// arrives, in order, without running past the buffers.
TEST_F(OutputStreamTest, WritesOfAnySizeArriveWhole) {
  DriverPdev* p = pdev_.get();
  std::vector<BYTE> expected;
  for (size_t n : {size_t(10), size_t(40000), size_t(65534), size_t(65535), size_t(200001), size_t(3)}) {
    std::vector<BYTE> chunk = Pattern(n, BYTE(n));
    WriteSpool(p, chunk.data(), ULONG(n));
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    EXPECT_LE(p->spoolCount, kMaxSpoolOutput);
  }
  DWORD left = p->spoolCount;
  EXPECT_EQ(FlushSpool(p), WORD(left));
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(spool_.size(), kSpoolBufferSize);
}

TEST_F(OutputStreamTest, FlushWritesInPiecesAndStopsAtAWriteThatTakesNothing) {
  DriverPdev* p = pdev_.get();
  std::vector<BYTE> data = Pattern(5000);
  WriteSpool(p, data.data(), 5000);
  standin::engine::LimitPrinterWrites(3000);  // the first 2048-byte piece fits, the second does not
  EXPECT_EQ(FlushSpool(p), 0);
  EXPECT_EQ(p->docState, 0);
  EXPECT_EQ(p->spoolCount, 0u);
  EXPECT_EQ(Written(), std::vector<BYTE>(data.begin(), data.begin() + 2048));
  // Output has ended for the document.
  standin::engine::LimitPrinterWrites(-1);
  WriteSpool(p, data.data(), 10);
  EXPECT_EQ(p->spoolCount, 0u);
  EXPECT_EQ(FlushSpool(p), 0);
  EXPECT_EQ(Written().size(), 2048u);
}

TEST_F(OutputStreamTest, FlushReportsTheBytesHandedOver) {
  DriverPdev* p = pdev_.get();
  std::vector<BYTE> data = Pattern(4097);
  WriteSpool(p, data.data(), ULONG(data.size()));
  EXPECT_EQ(FlushSpool(p), 4097);
  EXPECT_EQ(p->docState, 1);
  EXPECT_EQ(FlushSpool(p), 0);  // nothing buffered
  EXPECT_EQ(Written(), data);
}

TEST_F(OutputStreamTest, NothingIsWrittenWithoutAnOpenDocument) {
  DriverPdev* p = pdev_.get();
  p->docState = 0;
  WriteSpoolText(p, "hello");
  WriteEscape(p, '&', 'l', 'A', 2);
  EXPECT_EQ(p->spoolCount, 0u);
  FlushSpool(p);
  EXPECT_TRUE(Written().empty());
}

TEST_F(OutputStreamTest, DeferredOutputFollowsThePrimaryBuffer) {
  DriverPdev* p = pdev_.get();
  p->deferredBuffer = deferred_.data();
  p->currentSymbolSet = 277;
  WriteSpoolText(p, "page ");
  p->deferOutput = 1;
  WriteSpoolText(p, "text");
  p->deferOutput = 0;
  WriteSpoolText(p, "graphics ");
  EXPECT_EQ(p->deferredCount, 4u);
  FlushDeferredSpool(p);
  std::vector<BYTE> w = Written();
  EXPECT_EQ(std::string(w.begin(), w.end()), "page graphics text");
  EXPECT_EQ(p->deferredCount, 0u);
  EXPECT_EQ(p->currentSymbolSet, 0);

  // A deferred buffer that fills goes out behind the primary one, the new bytes too.
  p->deferOutput = 1;
  std::vector<BYTE> big = Pattern(70000);
  WriteSpoolText(p, "!");
  p->deferOutput = 0;
  WriteSpoolText(p, "<");
  p->deferOutput = 1;
  WriteSpool(p, big.data(), ULONG(big.size()));
  p->deferOutput = 0;
  FlushDeferredSpool(p);
  w = Written();
  std::vector<BYTE> expected = {'<', '!'};
  expected.insert(expected.end(), big.begin(), big.end());
  EXPECT_EQ(std::vector<BYTE>(w.begin() + 18, w.end()), expected);
}

TEST_F(OutputStreamTest, JournalWritesFillTheWholeBufferAndCountTheStream) {
  DriverPdev* p = pdev_.get();
  std::vector<BYTE> data = Pattern(140000);
  WriteJournal(p, data.data(), 65535);
  EXPECT_EQ(p->spoolCount, 65535u);  // the journal may fill the buffer
  WriteJournal(p, data.data() + 65535, ULONG(data.size() - 65535));
  FlushJournal(p);
  EXPECT_EQ(p->journalOffset, data.size());
  EXPECT_EQ(Written(), data);
}

TEST(FormatStringTest, Conversions) {
  struct Case {
    std::string got, expected;
  };
  auto f = [](const char* format, auto... args) {
    char buffer[64];
    int n = FormatString(buffer, sizeof buffer, format, args...);
    EXPECT_EQ(size_t(n), strlen(buffer));
    return std::string(buffer);
  };
  const Case cases[] = {
      {f("%x", 5), "05"},
      {f("%X", 0x123), "123"},
      {f("%x", 0), "00"},
      {f("%X", 0xFFFFFFFFu), "FFFFFFFF"},
      {f("%b", 0), "false"},
      {f("%b", 7), "true"},
      {f("%f", -0x180), "-1.5"},
      {f("%f", 0x101), "1.004"},
      {f("%f", 0x200), "2"},
      {f("%f", 0x1C0), "1.75"},
      {f("%d|%l", -42, -7), "-42|-7"},
      {f("%d", INT32_MIN), "-2147483648"},
      {f("%u", 4000000000u), "4000000000"},
      {f("%s=%c", "abc", 'Q'), "abc=Q"},
      {f("100%% %q"), "100% q"},
      {f("@PJL SET QTY = %d\n", 3), "@PJL SET QTY = 3\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  char small[4];
  EXPECT_EQ(FormatString(small, sizeof small, "%s", "abcdef"), 3);
  EXPECT_STREQ(small, "abc");
}

TEST(FormatStringTest, NumbersAndHundredths) {
  char buffer[16];
  EXPECT_EQ(ShortToDecimal(-32768, buffer), 6);
  EXPECT_STREQ(buffer, "-32768");
  EXPECT_EQ(UShortToDecimal(65535, buffer), 5);
  EXPECT_STREQ(buffer, "65535");
  EXPECT_EQ(ULongToDecimal(0, buffer), 1);
  EXPECT_STREQ(buffer, "0");
  const std::pair<ULONG, const char*> hundredths[] = {{1205, "12.05"}, {1250, "12.50"}, {1200, "12.0"}, {5, "0.05"},
                                                      {1299, "12.99"}};
  for (auto [value, text] : hundredths) {
    EXPECT_EQ(FormatHundredths(value, buffer), int(strlen(text)));
    EXPECT_STREQ(buffer, text);
  }
  EXPECT_EQ(FindCharInString("abc", 'c'), 2);
  EXPECT_EQ(FindCharInString("abc", 'z'), -1);
  // A 12-point character of 1000 of 2048 design units at 600 dpi, and at 300 dpi with
  // 1000 units per em.
  EXPECT_EQ(CharWidthInDots(1000, 2048, 1200, 600), 49);
  EXPECT_EQ(CharWidthInDots(500, 1000, 1000, 300), 21);
}

TEST(EscapeTest, BuildEscape) {
  char buffer[kEscapeBufferSize];
  EXPECT_EQ(BuildEscape(buffer, '&', 'l', 'A', 26), 6);
  EXPECT_STREQ(buffer, "\x1B&l26A");
  EXPECT_EQ(BuildEscape(buffer, '&', 'l', 'A', -1), 6);
  EXPECT_STREQ(buffer, "\x1B&l-1A");
  EXPECT_EQ(BuildEscape(buffer, '*', 'p', 'X', -32768), 10);
  EXPECT_EQ(BuildEscapeUnsigned(buffer, '*', 'b', 'W', 4294967295u), 14);
  EXPECT_STREQ(buffer, "\x1B*b4294967295W");
}

TEST_F(OutputStreamTest, FontSizeEscapes) {
  DriverPdev* p = pdev_.get();
  char buffer[kFontSizeEscapeBufferSize];
  EXPECT_EQ(BuildFontSizeEscape(p, buffer, 0x01, 1200, 600, 0, 0), 8);
  EXPECT_STREQ(buffer, "\x1B(s12.0V");
  // Pitch: 600 dots / 49 dots per character = 12.24 characters per inch.
  BuildFontSizeEscape(p, buffer, 0x00, 1200, 600, 1000, 2048);
  EXPECT_STREQ(buffer, "\x1B(s12.24H");
  // On a half-size frame the height is halved.
  p->pagesPerSheet = 2;
  p->frameHeight = 3150;
  BuildFontSizeEscape(p, buffer, 0x01, 1200, 600, 0, 0);
  EXPECT_STREQ(buffer, "\x1B(s6.0V");
}

TEST_F(OutputStreamTest, CursorMovesAreCachedAndScaledIntoTheFrame) {
  DriverPdev* p = pdev_.get();
  SetCursorX(p, -5);
  SetCursorX(p, -5);
  SetCursorY(p, 40);
  SetCursorY(p, 40);
  SetCursorX(p, 7);
  std::vector<BYTE> b = Buffered();
  EXPECT_EQ(std::string(b.begin(), b.end()), "\x1B*p0X\x1B*p-5X\x1B*p40Y\x1B*p7X");

  // Two pages per sheet: the frame is half the printable height, its top at 3000.
  FlushSpool(p);
  NupFrame frames[2] = {{0, 0, 4800, 3000}, {0, 3000, 4800, 6000}};
  p->pagesPerSheet = 2;
  p->frameHeight = 3150;
  p->frameTable = frames;
  p->currentFrame = &frames[1];
  SetCursorY(p, 100);
  SetCursorYUnscaled(p, -3);
  b = Buffered();
  EXPECT_EQ(std::string(b.begin(), b.end()), "\x1B*p3050Y\x1B*p0Y\x1B*p-3Y");
}

TEST(RectTest, Intersections) {
  RECTL a{0, 0, 10, 10}, b{5, 5, 20, 20}, out{};
  IntersectRects(&out, &a, &b);
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.right, 10);
  RECTL touching{10, 0, 20, 10};
  IntersectRects(&out, &a, &touching);
  EXPECT_EQ(out.left, 10);
  EXPECT_EQ(out.right, 10);
  RECTL apart{11, 0, 20, 10};
  IntersectRects(&out, &a, &apart);
  EXPECT_EQ(out.left | out.top | out.right | out.bottom, 0);
  IntersectRectInPlace(&a, &apart);
  EXPECT_EQ(a.left, 11);
  EXPECT_EQ(a.right, 10);
}

// The filter of PJL values, in each code-page family, and within the caller's buffer.
class FilterTest : public BarePdevTest {
 protected:
  void TearDown() override {
    standin::SetActiveCodePage(1252);
    BarePdevTest::TearDown();
  }
  static std::string Filter(UINT codePage, const std::string& text, size_t size) {
    standin::SetActiveCodePage(codePage);
    std::vector<char> buffer(size + 8, 'Z');
    memcpy(buffer.data(), text.c_str(), std::min(text.size() + 1, size));
    FilterPjlText(buffer.data(), size);
    EXPECT_EQ(buffer[size], 'Z') << "wrote past the buffer";
    return std::string(buffer.data());
  }
};

TEST_F(FilterTest, ConvertsAndMasksUnsafeBytes) {
  const struct {
    UINT codePage;
    std::string in, out;
  } cases[] = {
      {1252, "say \"hi\"\r\n\x1B" "E\tok", "say *hi****E\tok"},
      {1252, "Ren\xE9", "Ren\x82"},                            // cp850
      {1250, "\xB3\xF3" "d\xBF", "\xB3\xF3" "d\xBF"},          // ISO 8859-2: ł ó d ż
      {1251, "\xC6\xE8\xE2", "\xB6\xD8\xD2"},                  // ISO 8859-5: Ж и в
      {932, "\x8E\x52\x93\x63", "\xE5\xB1\xB1\xE7\x94\xB0"},  // UTF-8
      {949, "\xB0\xA1", "\xEA\xB0\x80"},                      // 가
      {936, "abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(Filter(c.codePage, c.in, 64), c.out);
  }
}

TEST_F(FilterTest, CutsToTheBufferWithoutSplittingACharacter) {
  // Two kanji are six bytes of UTF-8: a buffer of 5 holds one, of 7 both.
  EXPECT_EQ(Filter(932, "\x8E\x52\x93\x63", 5), "\xE5\xB1\xB1");
  EXPECT_EQ(Filter(932, "\x8E\x52\x93\x63", 7), "\xE5\xB1\xB1\xE7\x94\xB0");
  EXPECT_EQ(Filter(932, "\x8E\x52\x93\x63", 3), "");
  EXPECT_EQ(Filter(1252, "abcdef", 4), "abc");
  // A long text: the encoder stops after 252 bytes of UTF-8.
  std::string sjis;
  for (int i = 0; i < 120; ++i) sjis += "\x8E\x52";
  EXPECT_EQ(Filter(932, sjis, 256).size(), 255u);
}

TEST_F(FilterTest, TextWithoutATerminatorIsReadOnlyInsideItsSize) {
  // The buffer is exactly its size and holds no NUL, so a read past it shows under the
  // sanitizers; the text is cut to leave room for the terminator.
  for (UINT codePage : {1252u, 932u}) {
    SCOPED_TRACE(codePage);
    standin::SetActiveCodePage(codePage);
    std::vector<char> text(8, 'x');
    text.back() = '"';
    FilterPjlText(text.data(), text.size());
    EXPECT_EQ(std::string(text.data()), "xxxxxxx");
  }
}

TEST_F(FilterTest, StillMasksWhenItCannotAllocate) {
  standin::engine::FailPoolAllocationAfter(0, true);
  std::string out = Filter(1252, "a\"\nb", 16);
  standin::engine::FailPoolAllocationAfter(-1);
  EXPECT_EQ(out, "a**b");
}

TEST_F(FilterTest, AnsiConversionsStayWithinTheirBuffers) {
  standin::SetActiveCodePage(932);
  char ansi[4];
  UnicodeToAnsi(ansi, u"\u5C71\u7530", sizeof ansi);  // 4 bytes would not leave room for the NUL
  EXPECT_STREQ(ansi, "\x8E\x52");
  WCHAR wide[3];
  AnsiToUnicode(wide, "\x8E\x52\x93\x63" "x", 3);
  EXPECT_EQ(std::u16string(wide), u"\u5C71\u7530");
  WCHAR copy[4];
  CopyWideString(copy, u"abcdef", 4);
  EXPECT_EQ(std::u16string(copy), u"abc");
}

TEST_F(OutputStreamTest, PrinterInformationOfLevelTwo) {
  BYTE* info = GetPrinterInfoAlloc(printer_, 2);
  ASSERT_NE(info, nullptr);
  EngFreeMem(info);
  EXPECT_EQ(GetPrinterInfoAlloc(printer_, 7), nullptr);
  DWORD type = 0, needed = 0;
  EXPECT_NE(ReadPrinterData(printer_, const_cast<LPWSTR>(u"Missing"), &type, nullptr, 0, &needed), 0u);
}

}  // namespace
}  // namespace zbtest
