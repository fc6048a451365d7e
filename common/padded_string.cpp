// Fixed-field string copy shared by the interface library and the graphics driver.
#include <common/padded_string.h>

WORD CopyPaddedString(char* destination, const char* source, SHORT fieldSize) {
  SHORT copied = 0;
  while (copied < fieldSize && source[copied]) {
    destination[copied] = source[copied];
    ++copied;
  }
  for (SHORT i = copied; i < fieldSize; ++i) destination[i] = 0;
  return WORD(copied);
}
