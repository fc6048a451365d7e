// The language table, locale names, the user's locale and the text conversions in the
// active code page.
#include "install/lib/text/language_table.h"
#include "install/lib/text/text_convert.h"

#include <standin/kernel_object.h>
#include <standin/system.h>

#include <cstring>
#include <memory>

#include "install/install_test.h"

namespace {

// Pins the contents and lookups of the language table, the names made from language ids, and the
// conversions between ANSI and UTF-16 text. A key is tried whole and then by its first two
// letters, without regard to case, so zh_TW finds its own row while zh_CN ends at "zh". The later
// tests change the system's locale and code page and therefore run on the InstallTest fixture,
// which the plain table tests do not need.
TEST(LanguageTableTest, LookupsSearchTheIsoCodesThenTheirFirstTwoLetters) {
  struct Case {
    const char* key;
    int column;
    const char* cell;
  } cases[] = {
      {"zh_TW", kLanguageWinCode, "0x0404"},
      {"ZH_tw", kLanguageWinCode, "0x0404"},
      {"zh_HK", kLanguageName, "Chinese (Traditional)"},
      {"zh_CN", kLanguageWinCode, "0x0804"},  // falls back to "zh"
      {"pt_BR", kLanguageWinCode, "0x416"},
      {"pt_PT", kLanguageWinCode, "0x816"},
      {"en_US", kLanguageWinCode, "0x09"},
      {"az", kLanguageMacCode, "49"},  // the first of the two rows
      {"gd", kLanguageWinCode, "0x3c"},
      {"ISO Code", kLanguageName, "Icelandic"},  // never the header row; "IS" matches
      {"iw", kLanguageName, "Hebrew"},
      {"ji", kLanguageCodePage, "-1"},
      {"ts", kLanguageCodePage, "431"},
      {"th", kLanguageCodePage, "874"},
      {"hy", kLanguageCodePage, "0"},
      {"zu", kLanguageWinCode, "0x35 "},
      {"sr", kLanguageCodePage, "-1"},
      {"af", kLanguageIsoCode, "af"},
      {"xx", kLanguageWinCode, ""},
      {"x", kLanguageWinCode, ""},
      {"xyz", kLanguageWinCode, ""},
      {"", kLanguageWinCode, ""},
      {"de", 5, ""},
      {"de", -1, ""},
  };
  // Unknown or short keys and columns outside 0 to 4 give an empty string. Cells come back exactly
  // as stored, such as "0x35 " with its blank.
  for (const Case& c : cases) EXPECT_EQ(LookupLanguage(c.key, c.column), c.cell) << c.key << " column " << c.column;
}

TEST(LanguageTableTest, TheTableHasItsHeaderAndEveryCell) {
  EXPECT_STREQ(LanguageTable[0][0], "Language");
  EXPECT_STREQ(LanguageTable[0][4], "CodePage");
  EXPECT_STREQ(LanguageTable[1][0], "Afrikaans");
  EXPECT_STREQ(LanguageTable[kLanguageRowCount - 1][0], "Zulu");
  // No cell may be null or empty, the header's included; thus an empty answer from LookupLanguage
  // can only mean that nothing was found.
  for (int row = 0; row < kLanguageRowCount; ++row)
    for (int column = 0; column < kLanguageColumnCount; ++column)
      EXPECT_TRUE(LanguageTable[row][column] && *LanguageTable[row][column]) << row << "," << column;
}

TEST(LanguageTableTest, LocaleNamesKeepTheirOwnSpellings) {
  struct Case {
    WORD id;
    const char* name;
  } cases[] = {
      {0x0409, "en_US"}, {0x0421, "in"},    {0x0809, "en_UK"}, {0x0403, "ca_AD"}, {0x2009, "en_JM"},
      {0x2409, "en_JM"}, {0x040A, "es_ES"}, {0x0C0A, "es_ES"}, {0x0414, "no_NO"}, {0x0814, "no_NO"},
      {0x081A, "sr_YU"}, {0x0C1A, "sr_YU"}, {0x0412, "ko_KR"}, {0x0812, "ko_KR"}, {0x0401, "ar_SA"},
      {0x500A, "es_PR"}, {0x0411, "ja_JP"}, {0x0000, "en_US"}, {0x0422, "uk_UA"}, {0xFFFF, "en_US"},
  };
  // Several ids may share a name, as 0x2009 and 0x2409 do with en_JM, so a name cannot be turned
  // back into its id. 0x0000 and the unknown 0xFFFF both give en_US.
  for (const Case& c : cases) EXPECT_EQ(LangIdToLocaleName(c.id), c.name) << std::hex << c.id;
}

class UserLocaleTest : public zbtest::InstallTest {};

TEST_F(UserLocaleTest, TheUsersLocaleComesFromTheSystem) {
  standin::UserLocale german;
  german.languageId = 0x0407;
  german.countryCode = 49;
  german.isoLanguage = "DE";  // cased the wrong way round, to show the conversion
  german.isoCountry = "de";
  standin::SetUserLocale(german);
  EXPECT_EQ(GetUserDefaultLanguage(), 0x0407);
  EXPECT_EQ(GetDefaultLocaleName(), "de_DE");
  EXPECT_EQ(GetUserISOLocale(), "de_DE");

  // No country from the system (here: one that does not fit the buffer): the table's name.
  german.isoCountry = "A-COUNTRY-NAME-TOO-LONG";
  standin::SetUserLocale(german);
  EXPECT_EQ(GetUserISOLocale(), "de_DE");
  // The language is still "DE" here, yet the answer is zh_HK: without a usable country the whole
  // name comes from the id, not just its second half.
  german.languageId = 0x0C04;
  standin::SetUserLocale(german);
  EXPECT_EQ(GetUserISOLocale(), "zh_HK");
  standin::SetUserLocale(standin::UserLocale());
  EXPECT_EQ(GetUserISOLocale(), "en_US");
}

TEST_F(UserLocaleTest, ConversionsUseTheActiveCodePage) {
  // The allocating conversions return arrays that the caller owns and must release with delete[],
  // hence the array form of unique_ptr.
  std::unique_ptr<char[]> ansi(WideToAnsi(u"caf\u00e9"));
  ASSERT_TRUE(ansi);
  EXPECT_STREQ(ansi.get(), "caf\xE9");
  std::unique_ptr<WCHAR[]> wide(AnsiToWide("caf\xE9"));
  ASSERT_TRUE(wide);
  EXPECT_EQ(std::u16string(wide.get()), u"caf\u00e9");

  std::unique_ptr<char[]> empty(WideToAnsi(u""));
  ASSERT_TRUE(empty);  // an allocated terminator, not none
  EXPECT_EQ(empty[0], '\0');
  // Null gives null from the allocating functions, but an empty string from WideToStr and
  // AnsiToStr below.
  EXPECT_FALSE(std::unique_ptr<char[]>(WideToAnsi(nullptr)));
  EXPECT_FALSE(std::unique_ptr<WCHAR[]>(AnsiToWide(nullptr)));
  EXPECT_EQ(WideToStr(u"\u65e5"), "?");  // code page 1252 lacks it
  EXPECT_EQ(WideToStr(nullptr), "");
  EXPECT_EQ(AnsiToStr(nullptr), "");
  EXPECT_EQ(AnsiToStr("x"), "x");

  std::unique_ptr<char[]> copy(AllocCString(CStdStr("a\xE9")));
  EXPECT_STREQ(copy.get(), "a\xE9");
  std::unique_ptr<WCHAR[]> wideCopy(AllocWideString(CStdStr("a\xE9")));
  EXPECT_EQ(std::u16string(wideCopy.get()), u"a\u00e9");

  // The same character was "?" under 1252 and now takes two bytes, so a result depends on the code
  // page at the time of the call, and its length in bytes is not the number of characters.
  standin::SetActiveCodePage(932);
  EXPECT_EQ(WideToStr(u"\u65e5"), "\x93\xFA");
  wide.reset(AnsiToWide("\x93\xFA"));
  EXPECT_EQ(std::u16string(wide.get()), u"\u65e5");
  EXPECT_FALSE(std::unique_ptr<WCHAR[]>(AnsiToWide("\x93")));  // a lead byte without its trail byte
}

}  // namespace
