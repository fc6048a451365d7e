// Checksum and acceptance test of the settings record.
#include <common/devmode.h>

#include <array>
#include <initializer_list>

namespace {

// Each entry is the remainder of its index after eight shifts. Bits above 15 pile up in the wider
// register but are never tested, and the WORD cast drops them: index 1 reaches 0x8000 after seven
// shifts, then 0x11021, stored as 0x1021.
constexpr std::array<WORD, 256> MakeCrcTable() {
  std::array<WORD, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = i << 8;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1);
    table[i] = WORD(r);
  }
  return table;
}

constexpr std::array<WORD, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[128] == 0x9188 && kCrcTable[255] == 0x1EF0);

}  // namespace

// Since bytes enter at the low end and no zero bytes are appended, the single byte 0x01 gives
// 0x0001, not 0x1021. Zero length gives 0.
WORD DevmodeCrc16(const BYTE* bytes, WORD length) {
  WORD r = 0;
  for (WORD i = 0; i < length; ++i) r = WORD(((r << 8) | bytes[i]) ^ kCrcTable[r >> 8]);
  return r;
}

int DevmodeCrcMatches(const DriverDevmode* devmode) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
  return devmode->priv.pdPublicCrc == DevmodeCrc16(bytes + kDevmodeCrcOffset, kDevmodeCrcLength) ? 1 : 0;
}

// The checksum field lies at 1224, outside the covered bytes, so storing it does not change its
// own input.
void StampDevmodeCrc(DriverDevmode* devmode) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
  devmode->priv.pdPublicCrc = DevmodeCrc16(bytes + kDevmodeCrcOffset, kDevmodeCrcLength);
}

// The checksum is not tested here; a record with a stale one still passes.
bool IsFullDriverDevmode(const DriverDevmode* dm) {
  return dm && dm->pub.dmSpecVersion == kDevmodeSpecVersion && dm->pub.dmSize == kDevmodePublicSize &&
         dm->pub.dmDriverExtra == kDevmodePrivateSize && dm->priv.pdVersion == kPrivateDevmodeVersion &&
         dm->priv.pdSignature1 == kDevmodeSignature && dm->priv.pdSignature2 == kDevmodeSignature &&
         dm->priv.pdSignature3 == kDevmodeSignature;
}

bool IsStoredDriverDevmode(const void* data, size_t size) {
  // The size is compared before any field is read, so a short buffer is never overrun.
  return data && size == kDevmodeTotalSize && IsFullDriverDevmode(static_cast<const DriverDevmode*>(data));
}

SHORT ResolvePrintQuality(const DriverDevmode* dm, SHORT quality) {
  // The substituted value may itself be symbolic or 0; 0 is then returned unchanged.
  if (quality == 0) quality = dm->pub.dmPrintQuality;
  if (quality >= 0) return quality;
  const WORD* slots = dm->priv.pdResolutions;
  auto firstOf = [slots](std::initializer_list<int> order) {
    for (int i : order)
      if (slots[i]) return SHORT(slots[i]);
    return SHORT(slots[0]);
  };
  switch (quality) {
    // With slots 1200, 600, 300, 0, 0, draft skips empty slot 3 and gives 300.
    case DMRES_DRAFT: return firstOf({3, 2, 1});
    case DMRES_LOW: return firstOf({2, 1});
    case DMRES_MEDIUM: return firstOf({1});
    default: return SHORT(slots[0]);
  }
}
