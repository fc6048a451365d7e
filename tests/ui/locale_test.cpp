// The country and code-page tests, isUSA through the library's export.
#include "ui_test.h"

#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <standin/kernel_object.h>
#include <standin/memory.h>
#include <standin/system.h>
#include <ui/settings/locale_checks.h>

namespace {

// Sets a country code or an active code page in the simulated system, then checks what the library
// derives from it: the yes-or-no answer of isUSA, the charset of the country, and the double-byte
// code page, which is 0 for a page such as 1252. The setting has to come before the call, since
// the answer depends on it.
class LocaleTest : public zbtest::UiTest {
 protected:
  void SetCountry(int code) {
    standin::UserLocale locale;
    locale.countryCode = code;
    standin::SetUserLocale(locale);
  }
};

TEST_F(LocaleTest, IsUsaFollowsTheCountryTable) {
  auto isUsa = Export<int(WINAPI*)()>("isUSA");
  ASSERT_NE(isUsa, nullptr);
  const struct {
    int country, expected;
  } cases[] = {{1, 1},   {2, 1},   {49, 0},  {50, 1},  {51, 1},  {52, 0},  {55, 0},  {58, 1},
               {59, 1},  {60, 0},  {81, 0},  {500, 1}, {599, 1}, {600, 0}, {44, 0},  {3, 0}};
  for (auto c : cases) {
    SetCountry(c.country);
    EXPECT_EQ(isUsa(), c.expected) << c.country;
  }
  // A buffer that cannot be had counts as the United States.
  SetCountry(44);
  // Country 44 gives 0 in the table above, so the 1 expected here can come only from the failed
  // allocation.
  standin::memory::FailAllocationAfter(0);
  EXPECT_EQ(isUsa(), 1);
  standin::memory::FailAllocationAfter(-1);
  EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Local).liveBlocks, 0);
}

TEST_F(LocaleTest, CountryCharsetAndDoubleByteCodePage) {
  SetCountry(81);
  EXPECT_EQ(GetCountryCharset(), 128);
  SetCountry(82);
  EXPECT_EQ(GetCountryCharset(), 129);
  SetCountry(1);
  EXPECT_EQ(GetCountryCharset(), 0);
  for (UINT cp : {932u, 936u, 949u, 950u}) {
    standin::SetActiveCodePage(cp);
    EXPECT_EQ(GetDbcsCodePage(), cp);
  }
  standin::SetActiveCodePage(1252);
  EXPECT_EQ(GetDbcsCodePage(), 0u);
}

}  // namespace
