// The LZ expansion library: compressed files from the tests' encoder expanded byte for
// byte, other files copied, and the negative results for bad handles and bad sources.
#include <win/lz.h>

#include <string>

#include "support/lz_encoder.h"
#include "support/machine.h"

namespace {

// Writes a source file, lets LZCopy expand or copy it, and compares the result with the original
// bytes. Copy opens both ends through LZOpenFileA, runs LZCopy and closes both, returning the byte
// count or a negative LZERROR value. Sample supplies repeatable data, and the encoder from the
// test support turns it into compressed files. The handle test calls the library directly, because
// it needs handles that stay open or are wrong.
class LzTest : public zbtest::MachineTest {
 protected:
  // Opens the source for reading and the destination for creation and copies; the
  // result of LZCopy.
  static LONG Copy(const std::string& source, const std::string& destination) {
    OFSTRUCT in = {}, out = {};
    INT from = LZOpenFileA(const_cast<LPSTR>(source.c_str()), &in, OF_READ);
    INT to = LZOpenFileA(const_cast<LPSTR>(destination.c_str()), &out, OF_CREATE);
    EXPECT_GE(from, 0);
    EXPECT_GE(to, 0);
    LONG result = LZCopy(from, to);
    LZClose(from);
    LZClose(to);
    return result;
  }

  const std::string source_ = "C:\\WINDOWS\\TEMP\\packed.dl_";
  const std::string target_ = "C:\\WINDOWS\\TEMP\\unpacked.dll";
};

// Builds the same bytes for the same size on every run. The numbered lines give the encoder
// repeats to find, and the text is cut to the exact size.
std::string Sample(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i % 97) + " of the sample\r\n";
  text.resize(size);
  // Every 37th byte is overwritten, which breaks up long repeats. At i = 37 the value is 259,
  // stored as the byte 3.
  for (size_t i = 0; i < size; i += 37) text[i] = char(i * 7);  // bytes no repeat covers
  return text;
}

TEST_F(LzTest, ExpandsCompressedFiles) {
  // Covers an empty file, a single byte, and sizes beyond the format's 4096-byte window, where
  // positions wrap around.
  for (size_t size : {size_t(0), size_t(1), size_t(40), size_t(5000), size_t(9000)}) {
    std::string data = Sample(size);
    WriteMachineFile(source_, zbtest::LzCompress(data, 'l'));
    EXPECT_EQ(Copy(source_, target_), LONG(size)) << size;
    EXPECT_EQ(ReadMachineFile(target_), data) << size;
  }
  // Blanks at the start match the window's initial fill.
  std::string blanks(300, ' ');
  WriteMachineFile(source_, zbtest::LzCompress(blanks));
  // Stored one by one, 300 blanks would take over 300 bytes, so the small size proves that repeats
  // were used.
  EXPECT_LT(ReadMachineFile(source_).size(), 100u);
  EXPECT_EQ(Copy(source_, target_), 300);
  EXPECT_EQ(ReadMachineFile(target_), blanks);
}

TEST_F(LzTest, CopiesOtherFiles) {
  // Data without the full signature is copied as it is, even when it starts with the same four
  // letters or is empty.
  for (const std::string& data : {std::string(), std::string("SZDD but not the signature"), Sample(70000)}) {
    WriteMachineFile(source_, data);
    EXPECT_EQ(Copy(source_, target_), LONG(data.size()));
    EXPECT_EQ(ReadMachineFile(target_), data);
  }
}

TEST_F(LzTest, MalformedSources) {
  std::string data = Sample(3000);
  std::string packed = zbtest::LzCompress(data);
  std::string wrongAlgorithm = packed;
  // The byte after the eight-byte signature names the algorithm.
  wrongAlgorithm[8] = 'B';
  struct Case {
    const char* what;
    std::string bytes;
    LONG result;
    // A failing copy may already have written part of the data, so this is an upper limit.
    // Whatever was written must still be a correct beginning of the original.
    size_t written;  // at most
  } cases[] = {
      {"header cut short", packed.substr(0, 11), LZERROR_READ, 0},
      {"unknown algorithm", wrongAlgorithm, LZERROR_READ, 0},
      {"data cut short", packed.substr(0, packed.size() / 2), LZERROR_READ, data.size()},
      {"size recorded larger", zbtest::LzCompressWithSize(data, 5000), LZERROR_READ, data.size()},
      {"size recorded smaller", zbtest::LzCompressWithSize(data, 1000), 1000, 1000},
  };
  for (const Case& c : cases) {
    WriteMachineFile(source_, c.bytes);
    EXPECT_EQ(Copy(source_, target_), c.result) << c.what;
    std::string out = ReadMachineFile(target_);
    EXPECT_LE(out.size(), c.written) << c.what;
    EXPECT_EQ(out, data.substr(0, out.size())) << c.what;
  }
}

TEST_F(LzTest, Handles) {
  WriteMachineFile(source_, zbtest::LzCompress("abc"));
  OFSTRUCT info = {};
  INT packed = LZOpenFileA(const_cast<LPSTR>(source_.c_str()), &info, OF_READ);
  ASSERT_GE(packed, LZ_TABLE_BIAS);
  EXPECT_STREQ(info.szPathName, source_.c_str());
  // A second handle on a compressed source is valid for reading but not as a destination.
  INT other = LZOpenFileA(const_cast<LPSTR>(source_.c_str()), &info, OF_READ);
  EXPECT_EQ(LZCopy(packed, other), LZERROR_BADOUTHANDLE);
  // The last slot's number lies in the valid range, but nothing is open there.
  EXPECT_EQ(LZCopy(LZ_TABLE_BIAS + MAX_LZ_FILES - 1, HFILE(0x104)), LZERROR_BADINHANDLE);
  EXPECT_EQ(LZCopy(-1, HFILE(0x104)), LZERROR_BADINHANDLE);
  LZClose(other);
  LZClose(packed);
  EXPECT_EQ(LZOpenFileA(const_cast<LPSTR>("C:\\WINDOWS\\TEMP\\missing.dl_"), &info, OF_READ), LZERROR_BADINHANDLE);

  // Every slot taken: the next compressed file cannot be opened; plain handles never
  // take the slots' numbers.
  INT held[MAX_LZ_FILES];
  // Both earlier handles are closed by now, so all MAX_LZ_FILES slots are free to be filled.
  for (INT& h : held) h = LZOpenFileA(const_cast<LPSTR>(source_.c_str()), &info, OF_READ);
  EXPECT_EQ(LZOpenFileA(const_cast<LPSTR>(source_.c_str()), &info, OF_READ), LZERROR_GLOBALLOC);
  for (INT h : held) LZClose(h);
  for (int i = 0; i < 300; ++i) {
    HFILE plain = OpenFile(source_.c_str(), &info, OF_READ);
    EXPECT_TRUE(plain < LZ_TABLE_BIAS || plain >= LZ_TABLE_BIAS + MAX_LZ_FILES) << plain;
    _lclose(plain);
  }
}

}  // namespace
