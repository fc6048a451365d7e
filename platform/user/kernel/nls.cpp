// The user's language and locale values, from the stand-in's user locale.
#include <standin/kernel_object.h>
#include <standin/system.h>
#include <win/nls.h>

#include <cstring>
#include <string>

using namespace standin;

namespace {

// Answers the locale calls from the record that CurrentUserLocale returns, whatever locale id the
// caller passes. GetLocaleInfoA and GetLocaleInfoW get the value as text from LocaleText, which
// knows three types and refuses others, and hand it to Copy, which measures it or fills the
// buffer.
bool LocaleText(LCTYPE type, std::string& out) {
  UserLocale locale = CurrentUserLocale();
  // The low word names the value; option bits above it are dropped and do not change the answer.
  switch (type & 0xFFFF) {
    case LOCALE_ICOUNTRY: out = std::to_string(locale.countryCode); return true;
    case LOCALE_SISO639LANGNAME: out = locale.isoLanguage; return true;
    case LOCALE_SISO3166CTRYNAME: out = locale.isoCountry; return true;
    default: return false;
  }
}

template <class Char>
int Copy(const std::basic_string<Char>& text, Char* buffer, int size) {
  int needed = int(text.size()) + 1;
  // Size 0 asks for the length with its terminator, so a two-letter language gives 3 and the
  // buffer may be null.
  if (size == 0) return needed;
  if (!buffer || size < needed) {
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(buffer, text.c_str(), size_t(needed) * sizeof(Char));
  return needed;
}

}  // namespace

extern "C" {

LANGID WINAPI GetUserDefaultLangID() { return CurrentUserLocale().languageId; }
LANGID WINAPI GetSystemDefaultLangID() { return CurrentUserLocale().languageId; }
LCID WINAPI GetUserDefaultLCID() { return CurrentUserLocale().languageId; }

int WINAPI GetLocaleInfoA(LCID, LCTYPE type, LPSTR buffer, int size) {
  std::string text;
  if (size < 0 || !LocaleText(type, text)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Copy(text, buffer, size);
}

int WINAPI GetLocaleInfoW(LCID, LCTYPE type, LPWSTR buffer, int size) {
  std::string text;
  if (size < 0 || !LocaleText(type, text)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Copy(Utf8ToWide(text), buffer, size);
}

}  // extern "C"
