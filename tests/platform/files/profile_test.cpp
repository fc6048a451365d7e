// Profile files: reads, lists, truncation and writes that keep the file's layout.
#include "support/machine.h"

#include <standin/system.h>
#include <win/profile.h>


namespace {

// Writes an INI file as raw text, reads or changes it through the profile calls, and compares the
// returned strings or the whole file afterwards. Write and Read work on TEST.INI in the Windows
// folder, where the calls look for a name given without a path.
class ProfileTest : public zbtest::MachineTest {
 protected:
  void Write(const std::string& text) { WriteMachineFile("C:\\WINDOWS\\TEST.INI", text); }
  std::string Read() { return ReadMachineFile("C:\\WINDOWS\\TEST.INI"); }
};

TEST_F(ProfileTest, ValuesDefaultsAndLists) {
  Write("; comment\r\n[Zembrik Laser]\r\nModel = Zembrik XL 4500 \r\nQuoted=\"a b\"\r\n\r\n[Other]\r\nx=1\r\n");
  char buffer[64];
  // Section and key match in any case, and the blanks around the value are dropped, leaving 15
  // characters.
  EXPECT_EQ(GetPrivateProfileStringA("zembrik laser", "MODEL", "d", buffer, sizeof buffer, "TEST.INI"), 15u);
  EXPECT_STREQ(buffer, "Zembrik XL 4500");
  GetPrivateProfileStringA("Zembrik Laser", "Quoted", "", buffer, sizeof buffer, "TEST.INI");
  EXPECT_STREQ(buffer, "a b");
  // The default loses its trailing blanks too, which leaves 8 characters.
  EXPECT_EQ(GetPrivateProfileStringA("Zembrik Laser", "Missing", "fallback  ", buffer, sizeof buffer, "TEST.INI"), 8u);
  EXPECT_STREQ(buffer, "fallback");
  // A size of 6 holds five characters and the terminator.
  EXPECT_EQ(GetPrivateProfileStringA("Zembrik Laser", "Model", "", buffer, 6, "TEST.INI"), 5u);
  EXPECT_STREQ(buffer, "Zembr");
  GetPrivateProfileStringA("None", "Model", "Zembrik Laser", buffer, sizeof buffer, "NOFILE.INI");
  EXPECT_STREQ(buffer, "Zembrik Laser");

  char list[64];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, "TEST.INI");
  // A null section lists the section names, each with its zero: 14 + 6 = 20. The explicit length
  // keeps the zeros inside the literal.
  EXPECT_EQ(std::string(list, n), std::string("Zembrik Laser\0Other\0", 20));
  n = GetPrivateProfileStringA("Zembrik Laser", nullptr, "", list, sizeof list, "TEST.INI");
  EXPECT_EQ(std::string(list, n), std::string("Model\0Quoted\0", 13));
  n = GetPrivateProfileStringA("Zembrik Laser", nullptr, "", list, 8, "TEST.INI");
  // The count is the size less two: "Model" and its zero fill six of the eight bytes.
  EXPECT_EQ(n, 6u);  // cut, with two terminating zeros
  EXPECT_EQ(list[6], 0);
  EXPECT_EQ(list[7], 0);
  // A section without keys gives the default.
  GetPrivateProfileStringA("Empty", nullptr, "\xAD", list, sizeof list, "TEST.INI");
  EXPECT_EQ(list[0], '\xAD');
  EXPECT_EQ(GetPrivateProfileIntA("Other", "x", 9, "TEST.INI"), 1u);
  EXPECT_EQ(GetPrivateProfileIntA("Other", "y", 9, "TEST.INI"), 9u);
}

TEST_F(ProfileTest, WritesReplaceInPlaceAndDeleteKeysAndSections) {
  Write("[A]\r\nk=1\r\n\r\n[B]\r\nm=2\r\n");
  EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "3", "TEST.INI"));
  EXPECT_TRUE(WritePrivateProfileStringA("A", "new", "4", "TEST.INI"));
  EXPECT_TRUE(WritePrivateProfileStringA("C", "z", "5", "TEST.INI"));
  EXPECT_TRUE(WritePrivateProfileStringA("B", "m", nullptr, "TEST.INI"));
  // The new key follows the last key of its section, before the blank line. An unknown section is
  // added at the end, and deleting the only key keeps the header [B].
  EXPECT_EQ(Read(), "[A]\r\nk=3\r\nnew=4\r\n\r\n[B]\r\n[C]\r\nz=5\r\n");
  // A null key removes the whole section with its header.
  EXPECT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, "TEST.INI"));
  EXPECT_EQ(Read(), "[A]\r\nk=3\r\nnew=4\r\n\r\n[C]\r\nz=5\r\n");
  // A new file in the Windows folder.
  EXPECT_TRUE(WritePrivateProfileStringA("ZBQRN4DD", "ZBQRN4DA", "100", "NEW.INI"));
  char buffer[16];
  GetPrivateProfileStringA("ZBQRN4DD", "ZBQRN4DA", "", buffer, sizeof buffer, "C:\\WINDOWS\\new.ini");
  EXPECT_STREQ(buffer, "100");
}

}  // namespace
