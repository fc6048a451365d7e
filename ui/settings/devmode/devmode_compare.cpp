// The settings comparison over the record's fixed layout: public fields by name, private
// bytes by offset range, four names without regard to case.
#include <ui/settings/devmode/devmode_compare.h>

#include <cstring>

namespace {

struct Range {
  size_t first, last;  // inclusive offsets in the whole record
};

// Private bytes, words and double words that are settings (the tray table 606 to 649 and
// the words at 816, 1084 and 1096 among them).
constexpr Range kSettingRanges[] = {
    {225, 227},   {229, 234},   {236, 237},   {448, 450},   {458, 458},   {466, 467},   {603, 605},
    {606, 649},   {650, 674},   {816, 819},   {1077, 1083}, {1084, 1087}, {1088, 1091}, {1094, 1094},
    {1096, 1097}, {1124, 1124}, {1226, 1249},
};

struct Name {
  size_t offset, width;
};
constexpr Name kSettingNames[] = {{468, 64}, {532, 64}, {824, 25}, {849, 5}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameName(const BYTE* a, const BYTE* b, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    char x = Lower(char(a[i])), y = Lower(char(b[i]));
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

}  // namespace

int DevmodeSettingsEqual(const DriverDevmode* a, const DriverDevmode* b) {
  if (!a || !b) return 0;
  const DEVMODEW& p = a->pub;
  const DEVMODEW& q = b->pub;
  if (p.dmOrientation != q.dmOrientation || p.dmPaperSize != q.dmPaperSize || p.dmCopies != q.dmCopies ||
      p.dmDefaultSource != q.dmDefaultSource || p.dmPrintQuality != q.dmPrintQuality || p.dmColor != q.dmColor ||
      p.dmDuplex != q.dmDuplex || p.dmTTOption != q.dmTTOption || p.dmCollate != q.dmCollate ||
      p.dmICMMethod != q.dmICMMethod || p.dmICMIntent != q.dmICMIntent || p.dmDitherType != q.dmDitherType)
    return 0;
  const BYTE* x = reinterpret_cast<const BYTE*>(a);
  const BYTE* y = reinterpret_cast<const BYTE*>(b);
  for (const Range& r : kSettingRanges)
    if (memcmp(x + r.first, y + r.first, r.last - r.first + 1) != 0) return 0;
  for (const Name& n : kSettingNames)
    if (!SameName(x + n.offset, y + n.offset, n.width)) return 0;
  return 1;
}
