// The tests' job decoder on hand-written jobs: PJL, PCL5 escapes with parameters and data,
// HP-GL/2, the PCL XL binding, and what it reports for malformed input.
#include <support/job_decoder.h>

#include <gmock/gmock.h>

namespace zbtest {
namespace {

using ::testing::ElementsAre;
using Kind = JobItem::Kind;

// Takes a std::string, so bytes after a NUL survive as long as the string was built with an
// explicit length.
std::vector<BYTE> B(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

TEST(JobDecoderTest, PjlThenPclWithCombinedEscapesAndData) {
  // The literal is split between \x1B and E because E is a hex digit and would otherwise become
  // part of the escape. In the combined sequence a lowercase letter ends one parameter and keeps
  // the &l prefix; the uppercase E ends the sequence.
  std::string job = std::string("\x1B%-12345X@PJL SET A = 1\r\n@PJL ENTER LANGUAGE = PCL\n") +
                    "\x1B" "E\x1B&l1o0.08c150E" + "\x1B*b3Wabc" + "\x1B&p2XHi" + "Hello\f" +
                    "\x1B(8U\x1B(s1p12.5v4148T" + "\x1B%-12345X";
  DecodedJob d = DecodeJob(B(job));
  ASSERT_TRUE(d.errors.empty()) << d.Describe();
  EXPECT_THAT(d.PjlLines(), ElementsAre("@PJL SET A = 1", "@PJL ENTER LANGUAGE = PCL"));
  EXPECT_EQ(d.PjlValue("A"), "1");
  // Each part of a combined escape is listed as a command of its own, with the prefix repeated and
  // the final letter in upper case.
  EXPECT_THAT(d.PclTexts(), ElementsAre("E", "&l1O", "&l0.08C", "&l150E", "*b3W", "&p2X", "(8U", "(s1P", "(s12.5V",
                                        "(s4148T"));
  std::vector<PclCommand> pcl = d.PclCommands();
  // The counts in *b3W and &p2X decide how many bytes belong to the command, so "Hello" after "Hi"
  // remains text.
  EXPECT_EQ(pcl[4].data, B("abc"));
  EXPECT_EQ(pcl[5].data, B("Hi"));
  EXPECT_EQ(pcl[3].Number(), 150);
  EXPECT_EQ(d.items.back().kind, Kind::kUel);
  size_t texts = 0;
  for (const JobItem& item : d.items)
    if (item.kind == Kind::kText) {
      // The form feed stays inside the text item and does not split it.
      EXPECT_EQ(item.text, "Hello\f");
      ++texts;
    }
  EXPECT_EQ(texts, 1u);
}

TEST(JobDecoderTest, HpglBetweenItsEnterAndLeaveEscapes) {
  // Three ways for a command to end: a semicolon outside quotes, the label terminator that DT sets
  // to #, and the start of the next mnemonic, as in PA10,20PD. The semicolons in the CO comment
  // and in the LB label are therefore content.
  std::string job = std::string("\x1B%1BIN;SP1;PW0.35,1;CO\"Zembrik; GL/2\";DT#;LBtext;x#PA10,20PD30,40;") +
                    "\x1B%0A\x1B*p5X";
  DecodedJob d = DecodeJob(B(job));
  ASSERT_TRUE(d.errors.empty()) << d.Describe();
  std::vector<std::string> mnemonics;
  for (const HpglCommand& c : d.HpglCommands()) mnemonics.push_back(c.mnemonic + c.parameters);
  EXPECT_THAT(mnemonics, ElementsAre("IN", "SP1", "PW0.35,1", "CO\"Zembrik; GL/2\"", "DT#", "LBtext;x#", "PA10,20",
                                     "PD30,40"));
  // The escapes that enter and leave HP-GL/2 count as PCL commands themselves.
  EXPECT_THAT(d.PclTexts(), ElementsAre("%1B", "%0A", "*p5X"));
}

TEST(JobDecoderTest, PclXlOperatorsAttributesArraysAndEmbeddedData) {
  std::string job = "@PJL ENTER LANGUAGE=PCLXL\n";
  // The length of 17 keeps the NUL before the line feed, which a plain C string would lose.
  job += std::string(") HP-PCL XL;2;0\0\n", 17);
  // Values come before their attribute id and are little-endian: 58 02 is 0x0258 = 600, and 00 00
  // C0 3F is 0x3FC00000 = 1.5. F8 introduces a one-byte id, F9 a two-byte one, so 00 01 is 0x100.
  // FA gives the data length in four bytes, FB in one.
  const BYTE stream[] = {
      0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89,  // UnitsPerMeasure 600 600
      0xC0, 0x00, 0xF8, 0x86,                    // Measure 0
      0x41,                                      // BeginSession
      0xC8, 0xC0, 0x02, 'A', '6', 0xF8, 0x25,    // MediaSize "A6"
      0xC5, 0x00, 0x00, 0xC0, 0x3F, 0xF8, 0x2B,  // a real32 1.5
      0xE3, 0xFF, 0xFF, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42,  // sint16 box
      0xC9, 0xC1, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0xF9, 0x00, 0x01,  // uint16 array, 16-bit attribute id
      0x43,                                      // BeginPage
      0xB0, 0xFA, 0x03, 0x00, 0x00, 0x00, 'x', 'y', 'z', 0xFB, 0x01, '!',  // embedded data after an operator
      0x44, 0x0A,
  };
  job.append(reinterpret_cast<const char*>(stream), sizeof stream);
  job += "\x1B%-12345X";
  DecodedJob d = DecodeJob(B(job));
  ASSERT_TRUE(d.errors.empty()) << d.Describe();
  std::vector<XlOperation> ops = d.XlOperations();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].op, 0x41);
  EXPECT_EQ(ops[0].Find(0x89)->value.numbers, (std::vector<double>{600, 600}));
  EXPECT_EQ(ops[1].op, 0x43);
  // Attributes gather until an operator takes them. The two before BeginSession must not carry
  // over, or this would be 6.
  ASSERT_EQ(ops[1].attributes.size(), 4u);
  EXPECT_EQ(ops[1].Find(0x25)->value.Text(), "A6");
  EXPECT_EQ(ops[1].Find(0x2B)->value.numbers[0], 1.5);
  EXPECT_EQ(ops[1].Find(0x42)->value.numbers, (std::vector<double>{-1, 2, 3, 4}));
  EXPECT_EQ(ops[1].Find(0x100)->value.numbers, (std::vector<double>{1, 2}));
  EXPECT_EQ(ops[2].op, 0xB0);
  // The FA and FB blocks after one operator are joined in order.
  EXPECT_EQ(ops[2].data, B("xyz!"));
  EXPECT_EQ(ops[3].op, 0x44);
  EXPECT_EQ(d.Count(Kind::kXlHeader), 1u);
  EXPECT_EQ(d.items.back().kind, Kind::kUel);
}

// The bytes come as int because values such as 0xC0 would be a narrowing error in a braced list of
// char where char is signed.
std::string Xl(char binding, std::initializer_list<int> bytes) {
  std::string s = std::string("@PJL ENTER LANGUAGE=PCLXL\n") + binding + "\n";
  for (int b : bytes) s += char(b);
  return s;
}

TEST(JobDecoderTest, ReportsMalformedInput) {
  // Each input breaks one rule: *b10W announces ten bytes and two follow; C0 01 41 reaches an
  // operator while its value still has no attribute id; C1 needs two bytes of value and gets one.
  const std::pair<const char*, std::string> cases[] = {
      {"truncated escape", "\x1B&l2"},
      {"escape data past the end", "\x1B*b10Wab"},
      {"PJL line without an end", "@PJL SET A = 1"},
      {"XL value without an attribute", Xl(')', {0xC0, 0x01, 0x41})},
      {"XL attributes without an operator", Xl(')', {0xC0, 0x01, 0xF8, 0x03})},
      {"XL truncated value", Xl(')', {0xC1, 0x01})},
      {"XL embedded data without an operator", Xl(')', {0xFB, 0x01, 'z'})},
      {"XL big-endian binding", Xl('(', {0x41})},
      {"XL unknown tag", Xl(')', {0xFE})},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Any reported error will do; neither its wording nor the number of errors is checked.
    EXPECT_FALSE(DecodeJob(B(bytes)).errors.empty());
  }
}

}  // namespace
}  // namespace zbtest
