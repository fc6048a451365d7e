// The install support library's knowledge of languages: the table of languages with
// their ISO, Windows, Mac and code-page codes, the locale names of Windows language
// identifiers, and the user's language and locale as the install script's strings are
// chosen by them.
#pragma once

#include <win/base.h>

#include "install/lib/text/std_str.h"

// Columns of LanguageTable.
enum LanguageColumn : int {
  kLanguageName = 0,
  kLanguageIsoCode = 1,
  kLanguageWinCode = 2,  // "0x" and hex digits: a primary language or a full identifier
  kLanguageMacCode = 3,  // decimal, "-1" for none
  kLanguageCodePage = 4,  // decimal, "-1" for none
};
inline constexpr int kLanguageColumnCount = 5;
// Row 0 holds the column names; look-ups search the rows after it.
inline constexpr int kLanguageRowCount = 115;
extern const char* const LanguageTable[kLanguageRowCount][kLanguageColumnCount];

// The user's default language identifier, from the system.
WORD GetUserDefaultLanguage();
// The locale name ("de_DE") of a language identifier; "en_US" for one not in the table.
CStdStr LangIdToLocaleName(WORD languageId);
CStdStr GetDefaultLocaleName();
// language_COUNTRY of the user's locale ("en_US"); GetDefaultLocaleName when the system
// gives no country.
CStdStr GetUserISOLocale();
// The cell in `column` of the first row whose ISO code equals the key without regard to
// case or, failing that for a key longer than two characters, equals its first two
// characters. Empty when nothing matches or the column is not 0 to 4.
CStdStr LookupLanguage(const CStdStr& key, int column);
