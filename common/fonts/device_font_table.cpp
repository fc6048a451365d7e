// Finding and checking the parts of a device-font table block.
#include <common/fonts/device_font_table.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// Bytes from `offset` to the end of a pool of `size`, 0 when the offset lies outside.
DWORD Remaining(DWORD offset, DWORD size) { return offset < size ? size - offset : 0; }

// The marker 0xFFFF is an ordinary value of a 32-bit offset, and a pool larger than 65535 bytes
// reaches past it, so a range test alone cannot tell an absent part from a present one. The
// readers below test both.
bool Present(DWORD offset) { return offset != kAbsentOffset; }

// An absent string passes. For a present one the search for the NUL stops at the end of the string
// pool, so a string that would run on into the data pool is refused.
bool StringInside(const DeviceFontTableView& view, DWORD offset) {
  if (!Present(offset)) return true;
  DWORD left = Remaining(offset, view.stringsSize);
  return left && memchr(view.strings + offset, 0, left) != nullptr;
}

// A present part of length 0 is refused. Comparing the length with the bytes left, rather than
// adding it to the offset, keeps a huge offset from wrapping the sum.
bool DataInside(const DeviceFontTableView& view, DWORD offset, DWORD length) {
  return !Present(offset) || (length && Remaining(offset, view.dataSize) >= length);
}

}  // namespace

// The pools follow one another without padding, so each start is the sum of the sizes before it:
// with 2 entries and 100 bytes of strings, the strings start at 1280 + 384 = 1664 and the data at
// 1764. Only the header is tested against the block size here; the counts and pool sizes are taken
// as they stand. A null or too short block gives a view with count 0.
DeviceFontTableView ViewDeviceFontTable(void* block, DWORD blockSize) {
  DeviceFontTableView view;
  if (!block || blockSize < sizeof(DeviceFontTableHeader)) return view;
  auto* bytes = static_cast<BYTE*>(block);
  view.header = static_cast<DeviceFontTableHeader*>(block);
  view.count = view.header->entryCount;
  view.entries = reinterpret_cast<DeviceFontEntry*>(bytes + sizeof(DeviceFontTableHeader));
  DWORD at = sizeof(DeviceFontTableHeader) + DWORD(view.count) * sizeof(DeviceFontEntry);
  view.strings = reinterpret_cast<const char*>(bytes + at);
  view.stringsSize = view.header->stringPoolSize;
  at += view.stringsSize;
  view.data = bytes + at;
  view.dataSize = view.header->dataPoolSize;
  at += view.dataSize;
  view.kerning = bytes + at;
  // The header holds no size for the kerning pool, so it is whatever the block has left after the
  // data pool.
  view.kerningSize = blockSize > at ? blockSize - at : 0;
  return view;
}

DeviceFontTableView ViewDeviceFontTable(void* block) {
  if (!block) return {};
  // The largest size only gets past the header test; the kerning size it yields is replaced below.
  DeviceFontTableView view = ViewDeviceFontTable(block, 0xFFFFFFFFu);
  DWORD reach = 0;
  // The pool reaches to the farthest end of one font's pairs, not to the sum of them, so the order
  // of the offsets does not matter.
  for (WORD i = 0; i < view.count; ++i) {
    const DeviceFontEntry& e = view.entries[i];
    if (Present(e.kerningPairs))
      reach = std::max<DWORD>(reach, e.kerningPairs + DWORD(e.etm.etmKernPairs) * sizeof(FontKerningRecord));
  }
  view.kerningSize = reach;
  return view;
}

bool CheckDeviceFontTable(const void* block, DWORD size) {
  if (!block || size < sizeof(DeviceFontTableHeader)) return false;
  const auto* header = static_cast<const DeviceFontTableHeader*>(block);
  if (header->version != kDeviceFontTableVersion) return false;
  // Sums in 64 bits, so that no pool size can wrap the block's arithmetic.
  uint64_t used = uint64_t(sizeof(DeviceFontTableHeader)) + uint64_t(header->entryCount) * sizeof(DeviceFontEntry) +
                  header->stringPoolSize + header->dataPoolSize;
  // This has to pass before the view is made: the view adds the same sizes in 32 bits, which
  // cannot wrap once their sum is known to fit in the block.
  if (used > size) return false;
  DeviceFontTableView view = ViewDeviceFontTable(const_cast<void*>(block), size);
  for (WORD i = 0; i < view.count; ++i) {
    const DeviceFontEntry& e = view.entries[i];
    // The face name is the one string an entry must have; the other six may be absent.
    if (!Present(e.faceName)) return false;
    for (DWORD offset : {e.faceName, e.printerFontName, e.selectCommand, e.metricsFolder, e.downloadFolder,
                         e.metricsFileName, e.downloadFileName})
      if (!StringInside(view, offset)) return false;
    if (!DataInside(view, e.panose, kPanoseSize) || !DataInside(view, e.signature, kFontSignatureSize)) return false;
    if (Present(e.glyphMap)) {
      // A map that starts past the pool is refused before its address is formed.
      DWORD left = Remaining(e.glyphMap, view.dataSize);
      if (!left || !GlyphMapSize(view.data + e.glyphMap, left)) return false;
      // With a glyph map the widths number charCount + 1, so a charCount of 255 needs 512 bytes.
      if (!DataInside(view, e.widths, 2u * (DWORD(e.charCount) + 1))) return false;
    } else if (!DataInside(view, e.widths, 2)) {
      return false;
    }
    // Dividing the bytes left counts only whole records and avoids a product. An entry with 0
    // pairs passes whatever its offset, and EntryKerning returns null for it.
    if (Present(e.kerningPairs) && Remaining(e.kerningPairs, view.kerningSize) / sizeof(FontKerningRecord) <
                                       e.etm.etmKernPairs)
      return false;
  }
  return true;
}

// The entry count is trusted here, so a block from a file must have passed CheckDeviceFontTable
// first.
void ClearDriverFields(void* block, DWORD size) {
  DeviceFontTableView view = ViewDeviceFontTable(block, size);
  for (WORD i = 0; i < view.count; ++i) {
    DeviceFontEntry& e = view.entries[i];
    e.driverBlock1 = nullptr;
    e.driverBlock2 = nullptr;
    e.usedInDocument = 0;
    e.useCounter = -1;
  }
}

const char* EntryString(const DeviceFontTableView& view, DWORD offset) {
  return Present(offset) && offset < view.stringsSize ? view.strings + offset : nullptr;
}

const BYTE* EntryData(const DeviceFontTableView& view, DWORD offset, DWORD length) {
  return Present(offset) && Remaining(offset, view.dataSize) >= length ? view.data + offset : nullptr;
}

void EntryCodePages(const DeviceFontTableView& view, const DeviceFontEntry& entry, DWORD* first, DWORD* second) {
  *first = *second = 0;
  const BYTE* signature = EntryData(view, entry.signature, kFontSignatureSize);
  if (!signature) return;
  // The words are copied because the pool gives them no alignment. They fill bytes 16 to 23, the
  // last eight of the signature.
  memcpy(first, signature + kSignatureCodePagesOffset, 4);
  memcpy(second, signature + kSignatureCodePagesOffset + 4, 4);
}

const BYTE* EntryGlyphMap(const DeviceFontTableView& view, const DeviceFontEntry& entry, DWORD* size) {
  *size = 0;
  if (!Present(entry.glyphMap) || entry.glyphMap >= view.dataSize) return nullptr;
  const BYTE* map = view.data + entry.glyphMap;
  *size = GlyphMapSize(map, Remaining(entry.glyphMap, view.dataSize));
  return *size ? map : nullptr;
}

WidthTable EntryWidths(const DeviceFontTableView& view, const DeviceFontEntry& entry) {
  WidthTable table;
  if (!Present(entry.widths)) return table;
  // Halving rounds down, so a single byte left over counts as no width and the table stays empty.
  DWORD left = Remaining(entry.widths, view.dataSize) / 2;
  // Without this cut the table would run on into the parts after the widths: with 1000 bytes left
  // and a charCount of 200, 500 words become 201.
  if (Present(entry.glyphMap) && left > DWORD(entry.charCount) + 1) left = DWORD(entry.charCount) + 1;
  if (left) {
    table.words = view.data + entry.widths;
    table.count = left;
  }
  return table;
}

BYTE* EntryKerning(const DeviceFontTableView& view, const DeviceFontEntry& entry) {
  if (!Present(entry.kerningPairs) || !entry.etm.etmKernPairs) return nullptr;
  if (Remaining(entry.kerningPairs, view.kerningSize) / sizeof(FontKerningRecord) < entry.etm.etmKernPairs)
    return nullptr;
  return view.kerning + entry.kerningPairs;
}
