// The maker-name test.
#include <common/maker_name.h>

#include <cstring>
#include <strings.h>

namespace {
constexpr char kMakerName[] = "Zembrik";
constexpr size_t kMakerLength = sizeof kMakerName - 1;
}  // namespace

int HasMakerNamePrefix(char* text) {
  if (!text || strnlen(text, kMakerLength) < kMakerLength) return 0;
  // strcasecmp compares whole strings, so "ZEMBRIK X" matches only once cut here; shorter text has
  // already returned unchanged.
  text[kMakerLength] = 0;
  return strcasecmp(text, kMakerName) == 0 ? 1 : 0;
}
