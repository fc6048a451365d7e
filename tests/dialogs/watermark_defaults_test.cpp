// The fields a new watermark starts with, under the system's code pages.
#include <common/callback_access.h>
#include <dialogs/watermark_dialogs.h>
#include <standin/system.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WatermarkDefaultsTest, TheFaceFollowsTheDoubleByteCodePage) {
  struct Case {
    UINT codePage;
    const char* face;
    BYTE charset, pitch;
  };
  // The double-byte face names are spelled as raw bytes of their own code page, so the comparison
  // doesn't depend on how this source is encoded.
  for (Case c : {Case{1252, "Arial", 0, 0x22}, {1250, "Arial", 0, 0x22}, {936, "\xCB\xCE\xCC\xE5", 134, 0x31},
                 {949, "\xB9\xD9\xC5\xC1\xC3\xBC", 129, 0x31}, {950, "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9", 136, 0x32},
                 {932, "", 0, 0}}) {
    standin::SetActiveCodePage(c.codePage);
    WatermarkDefinition w;
    // The fill makes a field that DefaultWatermark leaves unwritten show up, even one whose
    // expected value is 0.
    memset(&w, 0xCC, sizeof w);
    DefaultWatermark(&w);
    EXPECT_STREQ(w.font.lfFaceName, c.face) << c.codePage;
    EXPECT_EQ(w.font.lfCharSet, c.charset) << c.codePage;
    EXPECT_EQ(w.font.lfPitchAndFamily, c.pitch) << c.codePage;
    // Twentieths of a point: 72 * 20 = 1440.
    EXPECT_EQ(w.font.lfHeight, 1440);
    EXPECT_EQ(w.font.lfEscapement, 450);
    EXPECT_EQ(w.font.lfWeight, 400);
    EXPECT_EQ(w.font.lfItalic, 0);
    EXPECT_EQ(w.colour, 0u);
    EXPECT_EQ(w.intensity, 4);
    EXPECT_EQ(w.text[0], 0);
  }
  // The loop leaves 932 active, and the setting would outlast this test.
  standin::SetActiveCodePage(1252);
}

}  // namespace
