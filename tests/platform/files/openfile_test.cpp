// OpenFile and the _l* functions.
#include "support/machine.h"

#include <standin/system.h>
#include <win/kernel.h>
#include <win/openfile.h>

#include <cstring>

namespace {

// Takes one file through OpenFile and the _l* calls, from creation to deletion, with each step
// relying on the content and pointer the last one left. Failures come back as HFILE_ERROR.
class OpenFileTest : public zbtest::MachineTest {};

TEST_F(OpenFileTest, CreateWriteSeekReadAndTruncate) {
  OFSTRUCT info;
  HFILE file = OpenFile("C:\\WINDOWS\\TEMP\\fonts.dat", &info, OF_CREATE | OF_READWRITE);
  ASSERT_GT(file, 0);
  EXPECT_LT(file, 0x8000);  // callers keep it in 16 bits
  EXPECT_STREQ(info.szPathName, "C:\\WINDOWS\\TEMP\\fonts.dat");
  EXPECT_EQ(_lwrite(file, "abcdef", 6), 6u);
  EXPECT_EQ(_llseek(file, 2, FILE_BEGIN), 2);
  char buffer[8] = {};
  // Eight bytes are asked for, but from offset 2 only four of the six remain.
  EXPECT_EQ(_lread(file, buffer, 8), 4u);
  EXPECT_STREQ(buffer, "cdef");
  EXPECT_EQ(_llseek(file, 3, FILE_BEGIN), 3);
  // A write of zero bytes sets the end of the file at the pointer, here 3.
  EXPECT_EQ(_lwrite(file, "", 0), 0u);  // cuts the file here
  EXPECT_EQ(_llseek(file, 0, FILE_END), 3);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(_lclose(file), HFILE_ERROR);

  // OF_EXIST only tests for the file, so there is no handle to close.
  EXPECT_GT(OpenFile("C:\\WINDOWS\\TEMP\\FONTS.DAT", &info, OF_EXIST), 0);
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\TEMP\\missing.dat", &info, OF_READ), HFILE_ERROR);
  EXPECT_EQ(info.nErrCode, WORD(ERROR_FILE_NOT_FOUND));
  HFILE again = _lopen("C:\\WINDOWS\\TEMP\\fonts.dat", OF_READ);
  ASSERT_GT(again, 0);
  EXPECT_EQ(_lread(again, buffer, 8), 3u);
  _lclose(again);
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\TEMP\\fonts.dat", &info, OF_DELETE), 1);
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\TEMP\\fonts.dat", &info, OF_EXIST), HFILE_ERROR);
}

}  // namespace
