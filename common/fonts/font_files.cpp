// Names, headers and keys of the font files.
#include <common/fonts/font_files.h>

#include <cstring>
#include <initializer_list>

namespace {

// Only the letters A to Z are folded, whatever the locale; other characters must be equal as they
// are.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

template <class Char>
bool SameTextIgnoringCase(const Char* a, const Char* b, size_t width) {
  // The fields have a fixed width and may fill it without a NUL, so the width bounds the loop. A
  // shared NUL ends it early, and leftover bytes behind that NUL do not count. Texts of different
  // lengths differ at the shorter one's NUL.
  for (size_t i = 0; i < width; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    if (!a[i]) return true;
  }
  return true;
}

}  // namespace

FontSummaryFileHeader MakeFontSummaryHeader() {
  FontSummaryFileHeader header{};
  // The copy leaves out the NUL; the 18th byte is already 0 because the header starts zeroed.
  memcpy(header.text, kFontSummaryVersionText, kFontSummaryTextLength);
  header.devmodeSize = WORD(kDevmodeTotalSize);
  header.firstRecord = sizeof header;
  return header;
}

// The record count and first-record offset are not compared, since they vary from file to file.
bool IsFontSummaryHeader(const FontSummaryFileHeader& header) {
  FontSummaryFileHeader expected = MakeFontSummaryHeader();
  return SameTextIgnoringCase(header.text, expected.text, sizeof header.text) &&
         header.devmodeSize == kDevmodeTotalSize;
}

bool MatchFontSummaryKey(const DriverDevmode& a, const DriverDevmode& b, SummaryKeyRule rule) {
  const DEVMODEW &x = a.pub, &y = b.pub;
  if (!SameTextIgnoringCase(x.dmDeviceName, y.dmDeviceName, 32)) return false;
  if (x.dmSpecVersion != y.dmSpecVersion || x.dmDriverVersion != y.dmDriverVersion || x.dmSize != y.dmSize ||
      x.dmDriverExtra != y.dmDriverExtra || x.dmPrintQuality != y.dmPrintQuality)
    return false;
  // The n-up codes need only agree on being zero or not: 2 and 4 match, 0 and 2 do not.
  if (a.priv.pdVersion != b.priv.pdVersion || (a.priv.pdNupCode == 0) != (b.priv.pdNupCode == 0)) return false;
  if (!SameTextIgnoringCase(a.priv.pdModel.name, b.priv.pdModel.name, sizeof a.priv.pdModel.name)) return false;
  for (int word : {6, 9, 26})
    if (a.priv.pdModel.w[word] != b.priv.pdModel.w[word]) return false;
  if (rule == SummaryKeyRule::kDriver) return x.dmFields == y.dmFields;
  return (x.dmFields & DM_PRINTQUALITY) && (y.dmFields & DM_PRINTQUALITY);
}

DWORD FindFontSummaryTable(const BYTE* file, DWORD fileSize, const DriverDevmode& key, SummaryKeyRule rule,
                           DWORD* size) {
  *size = 0;
  FontSummaryFileHeader header;
  if (!file || fileSize < sizeof header) return 0;
  memcpy(&header, file, sizeof header);
  if (!IsFontSummaryHeader(header)) return 0;
  // The offset comes from the file, so it is kept in 64 bits, where adding record and table sizes
  // to it cannot wrap.
  uint64_t at = header.firstRecord;
  for (WORD i = 0; i < header.recordCount; ++i) {
    // A record that does not fit ends the whole search, because the place of the next one depends
    // on its size.
    if (at + kFontSummaryRecordHead > fileSize) return 0;
    DriverDevmode stored;
    DWORD tableSize;
    memcpy(&stored, file + at, sizeof stored);
    memcpy(&tableSize, file + at + sizeof stored, sizeof tableSize);
    uint64_t table = at + kFontSummaryRecordHead;
    if (table + tableSize > fileSize) return 0;
    // When the key matches but the table is refused, the walk goes on, so a later record with the
    // same key can still be found.
    if (MatchFontSummaryKey(stored, key, rule) && CheckDeviceFontTable(file + table, tableSize)) {
      *size = tableSize;
      // A found table lies at least one record head into the file, so its offset is never 0 and
      // cannot be confused with failure.
      return DWORD(table);
    }
    // A first record at 28 with a table of 5000 bytes has that table at 28 + 1260 = 1288, and the
    // next record at 6288.
    at = table + tableSize;
  }
  return 0;
}

// The printer name \\srv\Laser with .PFM gives zemLaser.PFM, which needs 13 bytes with its NUL. A
// name that ends in a separator has an empty last component and is treated like a missing one.
// When the result is false, `name` has not been written.
bool FontFileName(const char* printerName, const char* extension, char* name, size_t size) {
  const char* last = printerName;
  for (const char* p = printerName; p && *p; ++p)
    if (*p == '\\' || *p == '/') last = p + 1;
  const char* prefix = last && *last ? "zem" : "ZFS_NONE";
  if (!last || !*last) last = "";
  size_t need = strlen(prefix) + strlen(last) + strlen(extension) + 1;
  if (need > size) return false;
  strcpy(name, prefix);
  strcat(name, last);
  strcat(name, extension);
  return true;
}

void FontFilePath(const char* folder, const char* name, char* path, size_t size) {
  size_t folderLength = folder ? strlen(folder) : 0;
  size_t limit = size < kFontFilePathSize ? size : kFontFilePathSize;
  // The strict comparison leaves room for the NUL, so the joined path has at most 259 characters.
  if (folderLength && folderLength + strlen(name) < limit) {
    memcpy(path, folder, folderLength);
    strcpy(path + folderLength, name);
  } else {
    path[0] = 0;
    // A bare name that is too long is cut to fit, with no sign to the caller; `size` must be at
    // least 1.
    strncat(path, name, size - 1);
  }
}
