// Message boxes are recorded and answered from a script.
#include <gtest/gtest.h>
#include <standin/messagebox.h>
#include <win/messagebox.h>

namespace {

// Scripts one answer and raises three boxes: the first takes the scripted IDCANCEL, the other two
// find the script used up and return their first button, IDYES and IDOK.
TEST(MessageBoxTest, RecordsEachBoxAndAnswersFromTheScript) {
  standin::ClearMessageBoxes();
  standin::ScriptMessageBoxAnswers({IDCANCEL});
  EXPECT_EQ(MessageBoxA(nullptr, "Failed", "Caption", MB_ICONERROR | MB_RETRYCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", nullptr, MB_YESNO), IDYES);  // unscripted: first button
  EXPECT_EQ(MessageBoxA(nullptr, "Done", "", MB_OK), IDOK);
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Failed");
  EXPECT_EQ(boxes[0].caption, "Caption");
  EXPECT_EQ(boxes[0].type, UINT(MB_ICONERROR | MB_RETRYCANCEL));
  // The second box passed a null caption, which is recorded as "Error".
  EXPECT_EQ(boxes[1].caption, "Error");
}

}  // namespace
