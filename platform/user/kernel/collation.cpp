// String comparison in the system's order. Each character gets a primary weight (its
// base letter, digit or sign), a secondary weight (its accent) and a tertiary weight (its
// case); strings compare on the primary weights first, and only strings equal there on
// the accents, then on the case. So "Ärger" sorts between "Arbeit" and "Artig", as a
// dictionary has it, and not after "Zebra", as byte order would.
#include <standin/kernel_object.h>
#include <standin/system.h>
#include <win/nls.h>

#include <cstring>
#include <string>
#include <vector>

using namespace standin;

namespace {

// Base letters and accents of U+00C0 to U+017F; ' ' marks a sign, '*' a letter that
// stands for two (kExpansions).
constexpr char kLatinBases[] =
    "AAAAAA*CEEEEIIIIDNOOOOO OUUUUY**aaaaaa*ceeeeiiiidnooooo ouuuuy*yAaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi"
    "**JjKkkLlLlLlLlLlNnNnNn*NnOoOoOo**RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// Accent numbers, indexed like the bases. Between strings alike in base letters the higher number
// sorts later, so À (1) comes before Á (2) and Ä (5), and 0 ranks with the plain letter.
constexpr unsigned char kLatinAccents[] = {
    1,  2,  3,  4,  5,  6,  0,  7,  1,  2,  3,  5,  1,  2,  3,  5,  15, 4,  1,  2,  3,  4,  5,  0,  16, 1,  2,  3,
    5,  2,  0,  0,  1,  2,  3,  4,  5,  6,  0,  7,  1,  2,  3,  5,  1,  2,  3,  5,  15, 4,  1,  2,  3,  4,  5,  0,
    16, 1,  2,  3,  5,  2,  0,  5,  8,  8,  9,  9,  10, 10, 2,  2,  3,  3,  11, 11, 12, 12, 12, 12, 16, 16, 8,  8,
    9,  9,  11, 11, 10, 10, 12, 12, 3,  3,  9,  9,  11, 11, 7,  7,  3,  3,  16, 16, 4,  4,  8,  8,  9,  9,  10, 10,
    11, 17, 0,  0,  3,  3,  7,  7,  18, 2,  2,  7,  7,  12, 12, 11, 11, 16, 16, 2,  2,  7,  7,  12, 12, 0,  18, 18,
    8,  8,  9,  9,  13, 13, 0,  0,  2,  2,  7,  7,  12, 12, 2,  2,  3,  3,  7,  7,  12, 12, 7,  7,  12, 12, 16, 16,
    4,  4,  8,  8,  9,  9,  6,  6,  13, 13, 10, 10, 3,  3,  3,  3,  5,  2,  2,  11, 11, 12, 12, 19};
static_assert(sizeof kLatinBases - 1 == 0x180 - 0xC0 && sizeof kLatinAccents == 0x180 - 0xC0);

struct Expansion {
  char16_t code;
  const char* letters;
};
// A letter marked '*' with no entry here would add no weight and so vanish from the comparison.
constexpr Expansion kExpansions[] = {{0xC6, "AE"}, {0xE6, "ae"}, {0xDF, "ss"}, {0x132, "IJ"}, {0x133, "ij"},
                                     {0x152, "OE"}, {0x153, "oe"}, {0xDE, "TH"}, {0xFE, "th"},  {0x149, "n"}};

struct Weight {
  unsigned primary;
  unsigned char accent;
  unsigned char upper;
};

// The gaps keep the classes apart at the primary level: signs, digits, Latin letters, Greek and
// Cyrillic, then the rest. The highest sign, 0x100 + 0xF7, stays below 0x1000.
constexpr unsigned kSignWeight = 0x0100;
constexpr unsigned kDigitWeight = 0x1000;
constexpr unsigned kLatinWeight = 0x2000;
constexpr unsigned kLetterWeight = 0x3000;
constexpr unsigned kOtherWeight = 0x10000;

void AddLatin(std::vector<Weight>& out, char base, unsigned char accent) {
  bool upper = base >= 'A' && base <= 'Z';
  char lower = upper ? char(base + 32) : base;
  out.push_back({kLatinWeight + unsigned(lower - 'a'), accent, upper});
}

// Greek and Cyrillic capitals fold onto their small letters.
char16_t FoldOther(char16_t c, bool* upper) {
  *upper = true;
  if (c >= 0x391 && c <= 0x3AB) return char16_t(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 0x20);
  // These capitals lie 0x50 below their small letters, so Ё (0x401) becomes 0x451 and sorts after
  // я (0x44F).
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
  *upper = false;
  return c;
}

std::vector<Weight> Weights(std::u16string_view text) {
  std::vector<Weight> out;
  for (char16_t c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      AddLatin(out, char(c), 0);
    } else if (c >= '0' && c <= '9') {
      out.push_back({kDigitWeight + unsigned(c - '0'), 0, 0});
    } else if (c < 0x80 || (c >= 0xA0 && c < 0xC0) || c == 0xD7 || c == 0xF7) {
      // × and ÷ must be caught here, before the table look-up below: their base there is a space,
      // which has no Latin weight.
      out.push_back({kSignWeight + c, 0, 0});
    } else if (c >= 0xC0 && c < 0x180) {
      char base = kLatinBases[c - 0xC0];
      if (base == '*') {
        // ß adds two weights, so "Straße" equals "Strasse" on all three levels.
        for (const Expansion& e : kExpansions)
          if (e.code == c)
            for (const char* l = e.letters; *l; ++l) AddLatin(out, *l, 0);
      } else {
        AddLatin(out, base, kLatinAccents[c - 0xC0]);
      }
    } else if (c >= 0x370 && c < 0x530) {
      bool upper = false;
      char16_t folded = FoldOther(c, &upper);
      out.push_back({kLetterWeight + folded, 0, upper});
    } else {
      out.push_back({kOtherWeight + c, 0, 0});
    }
  }
  return out;
}

// The first difference decides; if one list is a prefix of the other, the shorter comes first.
// Lengths can differ only in the primary pass, since the later passes run after it found them
// equal.
template <class Get>
int Order(const std::vector<Weight>& a, const std::vector<Weight>& b, Get get) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned x = get(a[i]), y = get(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Accents outrank case: "Ab" comes before "äb" although its capital alone would put it later.
// Ignoring case still leaves "a" and "ä" different.
int Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  std::vector<Weight> wa = Weights(a), wb = Weights(b);
  if (int r = Order(wa, wb, [](const Weight& w) { return w.primary; })) return r;
  if (int r = Order(wa, wb, [](const Weight& w) { return unsigned(w.accent); })) return r;
  if (ignoreCase) return 0;
  return Order(wa, wb, [](const Weight& w) { return unsigned(w.upper); });
}

std::u16string Decode(LPCSTR text, int length) {
  size_t n = length < 0 ? strlen(text) : size_t(length);
  std::u16string wide;
  if (!DecodeCodePage(ActiveCodePage(), std::string_view(text, n), wide)) {
    // Bytes the code page cannot decode still compare, each as itself.
    wide.clear();
    // The cast to BYTE keeps a byte such as 0xE4 at 0x00E4; a signed char would extend to 0xFFE4.
    for (size_t i = 0; i < n; ++i) wide.push_back(char16_t(BYTE(text[i])));
  }
  return wide;
}

// The view points into the caller's text without copying. A length of zero or more is taken as
// given, so a null inside it counts as a character.
std::u16string_view Wide(LPCWSTR text, int length) {
  size_t n = 0;
  if (length < 0)
    while (text[n]) ++n;
  else
    n = size_t(length);
  return std::u16string_view(text, n);
}

int Result(int order) { return order < 0 ? CSTR_LESS_THAN : order > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL; }

// Runs before either text is read. Flags other than NORM_IGNORECASE are refused, and the callers
// then return 0, which no comparison result uses.
bool BadArguments(DWORD flags, const void* a, const void* b) {
  if (a && b && !(flags & ~DWORD(NORM_IGNORECASE))) return false;
  SetLastErrorValue(ERROR_INVALID_PARAMETER);
  return true;
}

}  // namespace

extern "C" {

int WINAPI CompareStringA(LCID, DWORD flags, LPCSTR a, int lengthA, LPCSTR b, int lengthB) {
  if (BadArguments(flags, a, b)) return 0;
  // The decoded strings are temporaries that last until this whole expression ends, so the views
  // Compare takes stay valid.
  return Result(Compare(Decode(a, lengthA), Decode(b, lengthB), flags & NORM_IGNORECASE));
}

int WINAPI CompareStringW(LCID, DWORD flags, LPCWSTR a, int lengthA, LPCWSTR b, int lengthB) {
  if (BadArguments(flags, a, b)) return 0;
  return Result(Compare(Wide(a, lengthA), Wide(b, lengthB), flags & NORM_IGNORECASE));
}

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
  // CSTR_EQUAL is 2, so results 1, 2 and 3 become -1, 0 and 1. Null is replaced by an empty string
  // and the flags are valid, so the failure value 0 cannot arise.
  return CompareStringA(LOCALE_USER_DEFAULT, 0, a ? a : "", -1, b ? b : "", -1) - CSTR_EQUAL;
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a ? a : "", -1, b ? b : "", -1) - CSTR_EQUAL;
}

}  // extern "C"
