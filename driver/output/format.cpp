// The driver's formatter and number-to-text routines. Everything writes through a bounded
// sink, so no conversion can run past the caller's buffer.
#include "driver/output/format.h"

#include <cstring>

namespace {

// A bounded output: keeps at most size - 1 characters and the terminator.
struct Sink {
  char* buffer;
  size_t size;
  // Counts only the characters kept, so after a cut the formatter returns the stored length, not
  // the length the full text would have had.
  size_t length = 0;

  void Put(char c) {
    // Written as length + 1 because size - 1 would wrap for a size of 0.
    if (length + 1 < size) buffer[length++] = c;
  }
  void Put(const char* text) {
    while (*text) Put(*text++);
  }
  void Finish() {
    if (size) buffer[length] = '\0';
  }
};

void PutUnsigned(Sink& out, ULONG value) {
  char digits[12];
  ULongToDecimal(value, digits);
  out.Put(digits);
}

void PutHex(Sink& out, ULONG value) {
  static const char kDigits[] = "0123456789ABCDEF";
  char digits[8];
  int n = 0;
  do {
    digits[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value);
  // Pads to two digits only: 0x5 gives 05, while 0xABC stays ABC.
  if (n < 2) digits[n++] = '0';
  while (n) out.Put(digits[--n]);
}

// A signed 24.8 fixed-point value: the integer part, then up to three decimals of the
// fraction rounded to thousandths, trailing zeros dropped.
void PutFixed(Sink& out, LONG value) {
  ULONG magnitude = ULONG(value);
  if (value < 0) {
    out.Put('-');
    // Negating as unsigned also gives the right magnitude for the lowest LONG, which has no
    // positive counterpart.
    magnitude = 0u - magnitude;
  }
  PutUnsigned(out, magnitude >> 8);
  ULONG fraction = magnitude & 0xFF;
  if (!fraction) return;
  out.Put('.');
  // Scales to hundred-thousandths, then rounds to thousandths: 128 gives 500 and prints .5, 1
  // gives 4 and prints .004. The largest fraction, 255, gives 996, so no carry into the integer
  // part can arise.
  ULONG t = (fraction * 100000 / 256 + 50) / 100;
  for (ULONG unit = 100; unit; unit /= 10) {
    out.Put(char('0' + (t / unit) % 10));
    t %= unit;
    if (!t) break;
  }
}

}  // namespace

int FormatStringV(char* buffer, size_t size, const char* format, va_list args) {
  // A null buffer counts as size 0, so nothing is stored and the result is 0.
  Sink out{buffer, buffer ? size : 0};
  for (const char* f = format; f && *f; ++f) {
    if (*f != '%') {
      out.Put(*f);
      continue;
    }
    char conversion = *++f;
    // A lone '%' at the end of the format is dropped.
    if (!conversion) break;
    switch (conversion) {
      case 'd':
      // 'l' is a whole conversion, not a length prefix: "%ld" would print the number and then a
      // 'd'.
      case 'l': {
        LONG v = va_arg(args, LONG);
        if (v < 0) out.Put('-');
        PutUnsigned(out, v < 0 ? 0u - ULONG(v) : ULONG(v));
        break;
      }
      case 'u': PutUnsigned(out, va_arg(args, ULONG)); break;
      case 'x':
      case 'X': PutHex(out, va_arg(args, ULONG)); break;
      case 's': {
        const char* s = va_arg(args, const char*);
        out.Put(s ? s : "");
        break;
      }
      case 'c': out.Put(char(va_arg(args, int))); break;
      case 'b': out.Put(va_arg(args, int) ? "true" : "false"); break;
      case 'f': PutFixed(out, va_arg(args, LONG)); break;
      // Takes no argument from the list.
      default: out.Put(conversion); break;
    }
  }
  out.Finish();
  return int(out.length);
}

int FormatString(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringV(buffer, size, format, args);
  va_end(args);
  return n;
}

void ReverseString(char* text, int length) {
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    char c = text[i];
    text[i] = text[j];
    text[j] = c;
  }
}

int ULongToDecimal(ULONG value, char* buffer) {
  int n = 0;
  // The body runs at least once, so 0 yields "0". Digits come out lowest first and are reversed
  // below.
  do {
    buffer[n++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  buffer[n] = '\0';
  ReverseString(buffer, n);
  return n;
}

int UShortToDecimal(WORD value, char* buffer) { return ULongToDecimal(value, buffer); }

int ShortToDecimal(SHORT value, char* buffer) {
  if (value >= 0) return ULongToDecimal(ULONG(value), buffer);
  buffer[0] = '-';
  // Widened before negation so that -32768 becomes 32768.
  return 1 + ULongToDecimal(ULONG(-LONG(value)), buffer + 1);
}

int FormatHundredths(ULONG value, char* buffer) {
  int n = ULongToDecimal(value / 100, buffer);
  buffer[n++] = '.';
  ULONG rest = value % 100;
  // Without this zero, 1205 would read 12.5 instead of 12.05.
  if (rest >= 1 && rest <= 9) buffer[n++] = '0';
  return n + ULongToDecimal(rest, buffer + n);
}

LONG CharWidthInDots(LONG averageWidth, LONG emUnits, LONG height, LONG resolution) {
  if (emUnits == 2048) {
    // Works in hundredths of a dot and rounds the em height to whole dots before scaling: height
    // 1000 at 300 gives 4166, then 4200; an average width of 1024 makes that 2100, so 21 dots.
    LONG v = height * resolution / 72;
    v = (v % 100 < 50) ? v - v % 100 : v - v % 100 + 100;
    v = v * averageWidth / 2048;
    return v / 100 + (v % 100 > 49 ? 1 : 0);
  }
  // Avoids dividing by zero; BuildFontSizeEscape turns a width of 0 into a pitch of 0.
  if (emUnits == 0) return 0;
  double width = double(averageWidth) * resolution * (height / 100.0) / (emUnits * 72.309) + 0.5;
  return LONG(width);
}

int FindCharInString(const char* text, char character) {
  const char* found = text ? strchr(text, character) : nullptr;
  // strchr finds the terminator when asked for NUL, so that case is turned into -1 here.
  return (found && character) ? int(found - text) : -1;
}
