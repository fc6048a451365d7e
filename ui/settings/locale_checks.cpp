// Country and code-page tests.
#include <ui/settings/locale_checks.h>

#include <win/kernel.h>
#include <win/memory.h>
#include <win/nls.h>

#include <cstdlib>

namespace {

constexpr int kCountryUnknown = -1;  // the length query failed
constexpr int kCountryUnread = -2;   // a buffer or the second query failed

// The first query returns the length with its terminating null, so a two-digit code gives 3, and
// the buffers get 3 wide characters and 7 ANSI bytes.
int UserCountryCode() {
  int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0);
  if (length <= 0) return kCountryUnknown;
  auto* wide = static_cast<WCHAR*>(LocalAlloc(LPTR, SIZE_T(length) * sizeof(WCHAR)));
  auto* ansi = static_cast<char*>(LocalAlloc(LPTR, SIZE_T(length) * 2 + 1));
  int code = kCountryUnread;
  if (wide && ansi && GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, wide, length) > 0 &&
      WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, length * 2 + 1, nullptr, nullptr) > 0)
    code = atoi(ansi);
  if (wide) LocalFree(wide);
  if (ansi) LocalFree(ansi);
  return code;
}

}  // namespace

extern "C" int WINAPI isUSA() {
  int c = UserCountryCode();
  // The two failures part here: no length at all counts as not Letter, while a value that could
  // not be read or converted counts as Letter.
  if (c == kCountryUnknown) return 0;
  if (c == kCountryUnread) return 1;
  if (c == 1 || c == 2) return 1;
  if (c >= 50 && c <= 59 && c != 52 && c != 55) return 1;
  return c >= 500 && c <= 599 ? 1 : 0;
}

BYTE GetCountryCharset() {
  // Both failure codes are negative, so they match neither country and give 0.
  int c = UserCountryCode();
  if (c == 81) return 128;
  if (c == 82) return 129;
  return 0;
}
