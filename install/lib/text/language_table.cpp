// The language table, the locale names of language identifiers and the user's locale
// (see language_table.h). The two tables are kept cell for cell as they are defined,
// including their oddities ("in" without a country, "en_UK", the blank after Zulu's code).
#include "install/lib/text/language_table.h"

#include <win/nls.h>

#include <algorithm>
#include <iterator>

#include "install/lib/runtime.h"

// Every cell is text, numbers included, so a caller converts what it needs. Row order matters:
// LookupLanguage takes the first match, so "sr" answers from row 83 (code page "-1") and rows 84
// and 85 are not reached by ISO code. A language has several rows where one of its codes varies,
// as Hebrew with "he" and "iw" or Azerbaijani with Mac codes 49 and 50. A new row needs
// kLanguageRowCount raised: too many rows do not compile, but too few compile and leave null
// pointers at the end.
const char* const LanguageTable[kLanguageRowCount][kLanguageColumnCount] = {
    {"Language", "ISO Code", "Win Code", "Mac Code", "CodePage"},
    {"Afrikaans", "af", "0x36", "141", "1252"},  // 1
    {"Albanian", "sq", "0x1c", "36", "1250"},  // 2
    {"Amharic", "am", "0x5e", "85", "-1"},  // 3
    {"Arabic", "ar", "0x01", "12", "1256"},  // 4
    {"Armenian", "hy", "0x2b", "51", "0"},  // 5
    {"Assamese", "as", "0x4d", "68", "-1"},  // 6
    {"Azerbaijani", "az", "0x2c", "49", "-1"},  // 7
    {"Azerbaijani", "az", "0x2c", "50", "-1"},  // 8
    {"Basque", "eu", "0x2d", "129", "1252"},  // 9
    {"Bengali (Bangla)", "bn", "0x45", "67", "-1"},  // 10
    {"Bulgarian", "bg", "0x02", "44", "1251"},  // 11
    {"Burmese", "my", "0x55", "77", "-1"},  // 12
    {"Byelorussian (Belarusian)", "be", "0x23", "46", "1251"},  // 13
    {"Cambodian", "km", "0x53", "78", "-1"},  // 14
    {"Catalan", "ca", "0x03", "130", "1252"},  // 15
    {"Chinese (Simplified)", "zh", "0x0804", "33", "936"},  // 16
    {"Chinese (Traditional)", "zh_HK", "0x0404", "19", "950"},  // 17
    {"Chinese (Traditional)", "zh_TW", "0x0404", "19", "950"},  // 18
    {"Croatian", "hr", "0x1a", "18", "1250"},  // 19
    {"Czech", "cs", "0x05", "38", "1250"},  // 20
    {"Danish", "da", "0x06", "7", "1252"},  // 21
    {"Dutch", "nl", "0x13", "4", "1252"},  // 22
    {"English", "en", "0x09", "0", "1252"},  // 23
    {"Estonian", "et", "0x25", "27", "1257"},  // 24
    {"Faeroese", "fo", "0x38", "30", "1252"},  // 25
    {"Farsi", "fa", "0x29", "31", "1256"},  // 26
    {"Finnish", "fi", "0x0b", "13", "1252"},  // 27
    {"French", "fr", "0x0c", "1", "1252"},  // 28
    {"Frisian", "fy", "0x62", "-1", "-1"},  // 29
    {"Galician", "gl", "0x56", "140", "1252"},  // 30
    {"Gaelic (Scottish)", "gd", "0x3c", "144", "-1"},  // 31
    {"Gaelic (Scottish)", "gd", "0x043c", "144", "-1"},  // 32
    {"Georgian", "ka", "0x37", "52", "0"},  // 33
    {"German", "de", "0x07", "2", "1252"},  // 34
    {"Greek", "el", "0x08", "14", "1253"},  // 35
    {"Greek", "el", "0x08", "148", "1253"},  // 36
    {"Guarani", "gn", "0x74", "133", "-1"},  // 37
    {"Gujarati", "gu", "0x47", "69", "0"},  // 38
    {"Hausa", "ha", "0x68", "-1", "-1"},  // 39
    {"Hebrew", "he", "0x0d", "10", "1255"},  // 40
    {"Hebrew", "iw", "0x0d", "10", "1255"},  // 41
    {"Hindi", "hi", "0x39", "21", "0"},  // 42
    {"Hungarian", "hu", "0x0e", "26", "1250"},  // 43
    {"Icelandic", "is", "0x0f", "15", "1252"},  // 44
    {"Indonesian", "id", "0x21", "81", "1252"},  // 45
    {"Indonesian", "in", "0x21", "81", "1252"},  // 46
    {"Inuktitut", "iu", "0x5d", "143", "-1"},  // 47
    {"Irish", "ga", "0x3c", "35", "-1"},  // 48
    {"Irish", "ga", "0x083c", "146", "-1"},  // 49
    {"Italian", "it", "0x10", "3", "1252"},  // 50
    {"Japanese", "ja", "0x11", "11", "932"},  // 51
    {"Kannada", "kn", "0x4b", "73", "0"},  // 52
    {"Kashmiri", "ks", "0x60", "61", "-1"},  // 53
    {"Kazakh", "kk", "0x3f", "48", "1251"},  // 54
    {"Kirghiz", "ky", "0x40", "54", "1251"},  // 55
    {"Korean", "ko", "0x12", "23", "949"},  // 56
    {"Laothian", "lo", "0x54", "79", "-1"},  // 57
    {"Latin", "la", "0x76", "131", "-1"},  // 58
    {"Latvian (Lettish)", "lv", "0x26", "28", "1257"},  // 59
    {"Lithuanian", "lt", "0x27", "24", "1257"},  // 60
    {"Macedonian", "mk", "0x2f", "43", "-1"},  // 61
    {"Malay", "ms", "0x3e", "83", "1252"},  // 62
    {"Malay", "ms", "0x3e", "84", "1252"},  // 63
    {"Malayalam", "ml", "0x4c", "72", "-1"},  // 64
    {"Maltese", "mt", "0x3a", "16", "-1"},  // 65
    {"Marathi", "mr", "0x4e", "66", "0"},  // 66
    {"Mongolian", "mn", "0x50", "57", "1251"},  // 67
    {"Mongolian", "mn", "0x50", "58", "1251"},  // 68
    {"Nepali", "ne", "0x61", "64", "-1"},  // 69
    {"Norwegian", "no", "0x14", "9", "1252"},  // 70
    {"Oriya", "or", "0x48", "71", "-1"},  // 71
    {"Oromo (Afan, Galla)", "om", "0x72", "87", "-1"},  // 72
    {"Pashto (Pushto)", "ps", "0x63", "59", "-1"},  // 73
    {"Polish", "pl", "0x15", "25", "1250"},  // 74
    {"Portuguese", "pt", "0x16", "8", "1252"},  // 75
    {"Portuguese (Brazil)", "pt_BR", "0x416", "8", "1252"},  // 76
    {"Portuguese (Portugal)", "pt_PT", "0x816", "8", "1252"},  // 77
    {"Punjabi", "pa", "0x46", "70", "0"},  // 78
    {"Rhaeto-Romance", "rm", "0x17", "-1", "-1"},  // 79
    {"Romanian", "ro", "0x18", "37", "-1"},  // 80
    {"Russian", "ru", "0x19", "32", "1251"},  // 81
    {"Sanskrit", "sa", "0x4f", "65", "0"},  // 82
    {"Serbian", "sr", "0x1a", "42", "-1"},  // 83
    {"Serbian", "sr", "0x081a", "42", "1250"},  // 84
    {"Serbian", "sr", "0x0c1a", "42", "1251"},  // 85
    {"Sindhi", "sd", "0x59", "62", "-1"},  // 86
    {"Sinhalese", "si", "0x5b", "76", "-1"},  // 87
    {"Slovak", "sk", "0x1b", "39", "1250"},  // 88
    {"Slovenian", "sl", "0x24", "40", "1250"},  // 89
    {"Somali", "so", "0x77", "88", "-1"},  // 90
    {"Spanish", "es", "0x0a", "6", "1252"},  // 91
    {"Swahili (Kiswahili)", "sw", "0x41", "89", "1252"},  // 92
    {"Swedish", "sv", "0x1d", "5", "1252"},  // 93
    {"Tagalog", "tl", "0x64", "82", "-1"},  // 94
    {"Tajik", "tg", "0x28", "55", "-1"},  // 95
    {"Tamil", "ta", "0x49", "74", "0"},  // 96
    {"Tatar", "tt", "0x44", "135", "1251"},  // 97
    {"Telugu", "te", "0x4a", "75", "0"},  // 98
    {"Thai", "th", "0x1e", "22", "874"},  // 99
    {"Tibetan", "bo", "0x51", "63", "-1"},  // 100
    {"Tigrinya", "ti", "0x73", "86", "-1"},  // 101
    {"Tsonga", "ts", "0x31", "-1", "431"},  // 102
    {"Turkish", "tr", "0x1f", "17", "1254"},  // 103
    {"Turkmen", "tk", "0x42", "56", "-1"},  // 104
    {"Ukrainian", "uk", "0x22", "45", "1251"},  // 105
    {"Urdu", "ur", "0x20", "20", "1256"},  // 106
    {"Uzbek", "uz", "0x43", "47", "1254"},  // 107
    {"Vietnamese", "vi", "0x2a", "80", "1258"},  // 108
    {"Welsh", "cy", "0x52", "128", "-1"},  // 109
    {"Xhosa", "xh", "0x34", "-1", "-1"},  // 110
    {"Yiddish", "yi", "0x3d", "41", "-1"},  // 111
    {"Yiddish", "ji", "0x3d", "41", "-1"},  // 112
    {"Yoruba", "yo", "0x6a", "-1", "-1"},  // 113
    {"Zulu", "zu", "0x35 ", "-1", "-1"},  // 114
};

namespace {

// One Windows language identifier with its locale name. The name points to a string literal, so an
// entry owns nothing and the table can be built at compile time.
struct LocaleName {
  WORD languageId;
  const char* name;
};

// Ascending by identifier; identifiers not listed give "en_US".
constexpr LocaleName kLocaleNames[] = {
    {0x0401, "ar_SA"},
    {0x0402, "bg_BG"},
    {0x0403, "ca_AD"},
    {0x0404, "zh_TW"},
    {0x0405, "cs_CZ"},
    {0x0406, "da_DK"},
    {0x0407, "de_DE"},
    {0x0408, "el_GR"},
    {0x040A, "es_ES"},
    {0x040B, "fi_FI"},
    {0x040C, "fr_FR"},
    {0x040D, "he_IL"},
    {0x040E, "hu_HU"},
    {0x040F, "is_IS"},
    {0x0410, "it_IT"},
    {0x0411, "ja_JP"},
    {0x0412, "ko_KR"},
    {0x0413, "nl_NL"},
    {0x0414, "no_NO"},
    {0x0415, "pl_PL"},
    {0x0416, "pt_BR"},
    {0x0418, "ro_RO"},
    {0x0419, "ru_RU"},
    {0x041A, "hr_HR"},
    {0x041B, "sk_SK"},
    {0x041C, "sq_AL"},
    {0x041D, "sv_SE"},
    {0x041E, "th_TH"},
    {0x041F, "tr_TR"},
    {0x0421, "in"},
    {0x0422, "uk_UA"},
    {0x0423, "be_BY"},
    {0x0424, "sl_SI"},
    {0x0425, "et_EE"},
    {0x0426, "lv_LV"},
    {0x0427, "lt_LT"},
    {0x042A, "vi_VN"},
    {0x042D, "eu_ES"},
    {0x0436, "af_ZA"},
    {0x0438, "fo_FO"},
    {0x0804, "zh_CN"},
    {0x0807, "de_CH"},
    {0x0809, "en_UK"},
    {0x080A, "es_MX"},
    {0x080C, "fr_BE"},
    {0x0810, "it_CH"},
    {0x0812, "ko_KR"},
    {0x0813, "nl_BE"},
    {0x0814, "no_NO"},
    {0x0816, "pt_PT"},
    {0x081A, "sr_YU"},
    {0x081D, "sv_FI"},
    {0x0C04, "zh_HK"},
    {0x0C07, "de_AT"},
    {0x0C09, "en_AU"},
    {0x0C0A, "es_ES"},
    {0x0C0C, "fr_CA"},
    {0x0C1A, "sr_YU"},
    {0x1004, "zh_SG"},
    {0x1007, "de_LU"},
    {0x1009, "en_CA"},
    {0x100A, "es_GT"},
    {0x100C, "fr_CH"},
    {0x1407, "de_LI"},
    {0x1409, "en_NZ"},
    {0x140A, "es_CR"},
    {0x140C, "fr_LU"},
    {0x1809, "en_IE"},
    {0x180A, "es_PA"},
    {0x1C09, "en_ZA"},
    {0x1C0A, "es_DO"},
    {0x2009, "en_JM"},
    {0x200A, "es_VE"},
    {0x2409, "en_JM"},
    {0x240A, "es_CO"},
    {0x2809, "en_BZ"},
    {0x280A, "es_PE"},
    {0x2C09, "en_TT"},
    {0x2C0A, "es_AR"},
    {0x300A, "es_EC"},
    {0x340A, "es_CL"},
    {0x380A, "es_UY"},
    {0x3C0A, "es_PY"},
    {0x400A, "es_BO"},
    {0x440A, "es_SV"},
    {0x480A, "es_HN"},
    {0x4C0A, "es_NI"},
    {0x500A, "es_PR"},
};
// Pins the entry count, so that a line lost or doubled while editing the table stops the build;
// change the number together with the table.
static_assert(std::size(kLocaleNames) == 88);
// Compares each entry with its predecessor, starting at index 1. Equality fails as well as a wrong
// order, so an identifier can appear once only; two entries for 0x0407 would stop the build.
constexpr bool Ascending() {
  for (size_t i = 1; i < std::size(kLocaleNames); ++i)
    if (kLocaleNames[i - 1].languageId >= kLocaleNames[i].languageId) return false;
  return true;
}
// An entry out of order could make the binary search miss identifiers that are in the table, and
// they would then quietly come back as "en_US".
static_assert(Ascending(), "LangIdToLocaleName searches the table by halves");

// Also the answer for 0x0409, US English, which has no entry of its own.
constexpr const char* kDefaultLocaleName = "en_US";
// In characters, terminator included. The ISO names asked for are short codes of two or three
// letters, so they fit with room to spare.
constexpr int kLocaleBuffer = 20;

}  // namespace

// The low ten bits of the identifier are the primary language and the upper six the sublanguage:
// 0x0407 is primary language 0x07 with sublanguage 1. The table's Win Code column holds either
// form, as "0x07" for German and "0x416" for Brazilian Portuguese.
WORD GetUserDefaultLanguage() { return GetUserDefaultLangID(); }

// Matches the full identifier only, with no fall-back to the primary language: 0x0807 gives
// "de_CH", but a German sublanguage that is not listed gives "en_US" rather than "de_DE".
CStdStr LangIdToLocaleName(WORD languageId) {
  // Finds the first entry whose identifier is not below the one sought, in about seven comparisons
  // for 88 entries.
  auto it = std::lower_bound(std::begin(kLocaleNames), std::end(kLocaleNames), languageId,
                             [](const LocaleName& entry, WORD id) { return entry.languageId < id; });
  // The search also stops at a neighbour when the identifier is absent, so equality must be
  // tested: 0x0409 lands on 0x040A ("es_ES") and is turned down here. An identifier above 0x500A
  // gives the end of the table, which must not be read.
  if (it != std::end(kLocaleNames) && it->languageId == languageId) return it->name;
  return kDefaultLocaleName;
}

// Uses the built-in table alone, so it has an answer even when the system's locale data has none;
// GetUserISOLocale falls back on it for that reason.
CStdStr GetDefaultLocaleName() { return LangIdToLocaleName(GetUserDefaultLanguage()); }

// Asks the system for both codes instead of using kLocaleNames, so it also covers locales the
// table lacks. The two sources can differ: for 0x0809 the table says "en_UK", while the ISO
// country code for the United Kingdom is GB.
CStdStr GetUserISOLocale() {
  // A language identifier widened to an LCID has zero in the sort bits, which selects the default
  // sort order, so it is a valid locale identifier as it stands.
  LCID locale = GetUserDefaultLanguage();
  char country[kLocaleBuffer] = "";
  // GetLocaleInfoA answers the number of characters written, terminator included, so 0 can only
  // mean failure. The country is asked first because without it the whole answer comes from the
  // table.
  if (GetLocaleInfoA(locale, LOCALE_SISO3166CTRYNAME, country, kLocaleBuffer) == 0) return GetDefaultLocaleName();
  // The language code's answer is not tested; a failed call leaves the buffer empty.
  char language[kLocaleBuffer] = "";
  GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, language, kLocaleBuffer);
  CStdStr out;
  // The case is forced to the form the ISO Code column uses, as in "pt_BR": language in small
  // letters, country in capitals.
  out.Format("%s_%s", rt::MbsLwr(language), rt::MbsUpr(country));
  return out;
}

// Two passes, so that a row for the exact locale wins over the row of its language: "zh_TW" finds
// row 18 with code page "950", while "zh_SG" has no row and falls to "zh", row 16, with "936". The
// names LangIdToLocaleName gives can serve as keys.
CStdStr LookupLanguage(const CStdStr& key, int column) {
  // Checked before any row is read, because the column indexes the table directly.
  if (column < 0 || column >= kLanguageColumnCount) return CStdStr();
  // Starting at 1 keeps the heading row out, else the key "ISO Code" would match it.
  for (int row = 1; row < kLanguageRowCount; ++row)
    if (key.CompareNoCase(LanguageTable[row][kLanguageIsoCode]) == 0) return LanguageTable[row][column];
  // A key of two characters or fewer would only repeat the first pass. An empty key matches no ISO
  // code and ends in the empty answer.
  if (key.size() > 2) {
    // Only the first two characters count, whatever follows: "de_DE", "de-AT" and "deu" all become
    // "de".
    CStdStr prefix = key.Left(2);
    for (int row = 1; row < kLanguageRowCount; ++row)
      if (prefix.CompareNoCase(LanguageTable[row][kLanguageIsoCode]) == 0) return LanguageTable[row][column];
  }
  return CStdStr();
}
