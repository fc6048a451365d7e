// Readers of the font metric parts that both driver libraries build.
#include <common/fonts/font_metrics.h>

#include <cstring>

// Finds driver information items, decodes symbol sets and sizes glyph maps, reporting a miss as
// null or 0. The functions share no state. Those given a byte count test it before reading a
// header; SymbolSetFromSelectString has none and needs a NUL-terminated string.
const FontDriverInfoItem* FindDriverInfoItem(const FontDriverInfo* info, DWORD available, WORD type) {
  if (!info || available < sizeof(FontDriverInfo)) return nullptr;
  DWORD total = info->totalSize < available ? info->totalSize : available;
  const BYTE* base = reinterpret_cast<const BYTE*>(info);
  DWORD at = sizeof(FontDriverInfo);
  while (at + sizeof(FontDriverInfoItem) <= total) {
    const auto* item = reinterpret_cast<const FontDriverInfoItem*>(base + at);
    // An item shorter than its own header would never advance the walk.
    if (item->length < sizeof(FontDriverInfoItem) || item->length > total - at) return nullptr;
    if (item->type == type) return item;
    at += item->length;
  }
  return nullptr;
}

SHORT SymbolSetFromSelectString(const char* select) {
  if (!select) return 0;
  for (const char* p = strstr(select, "\x1B("); p; p = strstr(p + 1, "\x1B(")) {
    const char* q = p + 2;
    unsigned number = 0;
    while (*q >= '0' && *q <= '9') {
      number = number * 10 + unsigned(*q - '0');
      // Stopping on a digit makes the letter test below fail, so the search moves on to the next
      // escape.
      if (number > 0xFFFF) break;
      ++q;
    }
    // "\e(8U" gives 8 * 32 + 21 = 277.
    if (*q >= 'A' && *q <= 'Z') return SHORT(number * 32 + unsigned(*q - 64));
  }
  return 0;
}

DWORD GlyphMapSize(const BYTE* map, DWORD available) {
  if (!map || available < sizeof(FontGlyphMapHeader)) return 0;
  const auto* header = reinterpret_cast<const FontGlyphMapHeader*>(map);
  if (header->segCountX2 < 2) return 0;
  // The 28-byte header and the 2-byte pad word make 30; segCountX2 = 4 gives 42.
  DWORD size = 30 + 3u * header->segCountX2;
  return size <= available ? size : 0;
}
