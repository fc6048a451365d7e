// The texts of the summary window's rows. Each row reads its settings from the working
// block through bounded walks; the paper names and custom paper-type names come from
// the interface library, whose answers are taken within the sizes asked for.
#include <dialogs/summary_rows.h>

#include <common/callback_access.h>
#include <dialogs/language_library.h>
#include <dialogs/name_tables.h>
#include <dialogs/page_frame.h>
#include <dialogs/setting_records.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstdio>
#include <cstring>

namespace sr = setting_records;

const SummaryRow kSummaryRowTable[kSummaryRows] = {
    {6610, 0, 0},       {6611, 6687, 5234}, {6612, 6688, 5235},
    {6689, 6681, 5236}, {6690, 6682, 5237}, {6691, 6683, 5238},
};

namespace {

constexpr WORD kCollateOff = 6121, kCollateOn = 6122;
constexpr WORD kLongEdge = 5239, kShortEdge = 5240, kOneSided = 6141;
constexpr WORD kLastPaperType = 6159, kAlternateLastPaperType = 6752;
constexpr WORD kResolutionNone = 5;  // the resolution record's "no entry matches"
constexpr size_t kResolutionEntries = 5;
constexpr WORD kTypeSelectsTrays = 0x0008;

bool LoadName(WORD id, char (&text)[kSummaryTextChars]) {
  // Id 0 stands for "no name". Like a missing language library or a missing string, it gives
  // false, and the row has no text.
  if (id == 0 || !LanguageLibrary()) return false;
  return LoadStringA(LanguageLibrary(), id, text, int(sizeof text)) > 0;
}

// Copies at most capacity - 1 bytes of `source` (read within `sourceSize`), ending on a
// whole character.
void CopyWhole(char* target, size_t capacity, const char* source, size_t sourceSize) {
  size_t n = 0;
  while (n < sourceSize && source[n] != 0) {
    // A lead byte counts as two only if its second byte is there. With a capacity of 4 and "ab"
    // followed by a two-byte character, the copy stops after "ab", as 2 + 2 exceeds the 3 bytes
    // available.
    size_t step = IsLeadByte(BYTE(source[n])) && n + 1 < sourceSize && source[n + 1] != 0 ? 2 : 1;
    if (n + step > capacity - 1) break;
    n += step;
  }
  memcpy(target, source, n);
  target[n] = 0;
}

bool PaperRow(const SheetState* sheet, char (&text)[kSummaryTextChars]) {
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  WORD paper = 0;
  if (!access || !sr::CurrentOf(sheet, sr::kPaper, &paper)) return false;
  // Language 1 stays in force when the model has no language setting, because CurrentOf then
  // leaves the value alone.
  WORD language = 1;
  sr::CurrentOf(sheet, sr::kLanguage, &language);
  PaperEnumRequest request{sizeof(PaperEnumRequest), language, 0, 0};
  // The first of two calls: with a capacity of 0 and no buffer it only asks for the number of
  // papers.
  access(const_cast<SheetState*>(sheet), kCbaListPaperSizes, &request, nullptr);
  const WORD capacity = request.count;
  if (capacity == 0) return false;
  const size_t entry = sizeof(WORD) + kPaperEnumNameChars;
  // One block holds all the ids first and then all the names. For a count of 3 the names start at
  // byte 6.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, capacity * entry);
  auto* buffer = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  bool found = false;
  if (buffer) {
    request = PaperEnumRequest{sizeof(PaperEnumRequest), language, capacity, 0};
    access(const_cast<SheetState*>(sheet), kCbaListPaperSizes, &request, buffer);
    // A form added since the count may make the answer larger than the room asked for.
    WORD listed = request.count < capacity ? request.count : capacity;
    for (WORD i = 0; i < listed && !found; ++i) {
      WORD id;
      memcpy(&id, buffer + i * sizeof(WORD), sizeof id);
      // The names start after `capacity` ids, the room asked for, even if fewer entries were
      // listed.
      const char* name = reinterpret_cast<const char*>(buffer + capacity * sizeof(WORD) + i * kPaperEnumNameChars);
      // A name without a terminator within its slot is passed over like a wrong id.
      if (id != paper || memchr(name, 0, kPaperEnumNameChars) == nullptr) continue;
      CopyWhole(text, sizeof text, name, kPaperEnumNameChars);
      found = true;
    }
    GlobalUnlock(block);
  }
  if (block) GlobalFree(block);
  return found;
}

bool PaperTypeRow(const SheetState* sheet, char (&text)[kSummaryTextChars]) {
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (!access) return false;
  WORD handling = 0, byType = 0;
  // On a model where the type can select the tray, the row is shown only when the by-type choice
  // is 1; a model without that choice counts as not 1.
  if (sr::CurrentOf(sheet, sr::kPaperHandling, &handling) && (handling & kTypeSelectsTrays) &&
      (!sr::ByTypeValue(sheet, &byType) || byType != 1))
    return false;
  WORD source = 0;
  const SettingRecordHeader* trays = sr::Working(sheet, sr::kTrayTypes);
  if (!trays || !sr::CurrentOf(sheet, sr::kSource, &source)) return false;
  const TrayGroup* tray = sr::FindTray(trays, source);
  if (!tray) return false;
  const ListChoice* type = nullptr;
  // The tray's current value is looked up in its own type list, since the list entry also holds
  // the name index needed below. A value not in the list gives no row.
  for (size_t i = 0; const ListChoice* t = sr::TrayType(tray, i); ++i)
    if (t->value == tray->current) {
      type = t;
      break;
    }
  if (!type) return false;
  CustomNameRequest request;
  // Clearing the request keeps its text empty unless the callback fills it, which the test below
  // relies on.
  memset(&request, 0, sizeof request);
  strcpy(request.table, "PType");
  request.id = type->value;
  WORD stored = 0;
  access(const_cast<SheetState*>(sheet), kCbaGetCustomName, &request, &stored);
  // A custom name takes precedence over the built-in one; without it the name comes from the
  // language library.
  if (stored == 1 && request.text[0] != 0) {
    CopyWhole(text, sizeof text, request.text, sizeof request.text);
    return true;
  }
  WORD deviceClass = sheet->deviceClass;
  bool alternate = (deviceClass >= 37 && deviceClass <= 43) || (deviceClass >= 53 && deviceClass <= 59);
  return LoadName(PaperTypeNameId(type->stringId, alternate), text);
}

bool ResolutionRow(const SheetState* sheet, char (&text)[kSummaryTextChars]) {
  const SettingRecordHeader* record = sr::Working(sheet, sr::kResolution);
  if (!record) return false;
  WORD current = sr::Current(record);
  // 5 is the record's "none of the entries": the row has nothing to show.
  if (current == kResolutionNone) return false;
  const BYTE* chosen = nullptr;
  // The current value has two forms. From 0 to 4 it is an index into the entries; above 5 it is a
  // resolution such as 600, and the entry must match both it and the enhancement word at offset
  // 10, which reads as 0 in a short record.
  if (current < kResolutionEntries) {
    chosen = sr::EntryAt(record, 14, sizeof(ResolutionChoice), current);
  } else {
    WORD enhancement = 0;
    sr::WordAt(record, 10, &enhancement);
    for (size_t i = 0; i < kResolutionEntries && !chosen; ++i) {
      const BYTE* e = sr::EntryAt(record, 14, sizeof(ResolutionChoice), i);
      if (!e) break;
      ResolutionChoice c;
      // Copied out, not read in place, so the entry's address in the record needs no alignment.
      memcpy(&c, e, sizeof c);
      if (c.dpi == current && c.imageEnhance == enhancement) chosen = e;
    }
  }
  if (!chosen) return false;
  ResolutionChoice c;
  memcpy(&c, chosen, sizeof c);
  return LoadName(name_tables::ResolutionName(c.optionId), text);
}

bool CopiesRow(const SheetState* sheet, char (&text)[kSummaryTextChars]) {
  const SettingRecordHeader* record = sr::Working(sheet, sr::kCopies);
  if (!record) return false;
  // The word is read as signed, so 0xFFFF would show as -1.
  snprintf(text, sizeof text, "%d", int(SHORT(sr::Current(record))));
  return true;
}

bool CollateRow(const SheetState* sheet, char (&text)[kSummaryTextChars]) {
  WORD value = 0;
  return sr::CurrentOf(sheet, sr::kCollate, &value) && LoadName(value ? kCollateOn : kCollateOff, text);
}

bool DuplexRow(const SheetState* sheet, char (&text)[kSummaryTextChars]) {
  WORD value = 0;
  if (!sr::CurrentOf(sheet, sr::kDuplex, &value)) return false;
  // Every value other than 2 and 3 shows as one-sided.
  return LoadName(value == 2 ? kLongEdge : value == 3 ? kShortEdge : kOneSided, text);
}

}  // namespace

WORD PaperTypeNameId(WORD nameIndex, bool alternateLastType) {
  WORD id = name_tables::PaperTypeName(nameIndex);
  return id == kLastPaperType && alternateLastType ? kAlternateLastPaperType : id;
}

bool SummaryRowText(const SheetState* sheet, int row, char (&text)[kSummaryTextChars]) {
  // Cleared first, so a row that gives up before writing leaves an empty text and not the previous
  // row's.
  text[0] = 0;
  switch (row) {
    case 1: return PaperRow(sheet, text);
    case 2: return PaperTypeRow(sheet, text);
    case 3: return ResolutionRow(sheet, text);
    case 4: return CopiesRow(sheet, text);
    case 5: return CollateRow(sheet, text);
    case 6: return DuplexRow(sheet, text);
    default: return false;
  }
}

bool IsLeadByte(BYTE byte) {
  // The four double-byte code pages for Japanese, Chinese and Korean. In 932 the bytes 0xA0 to
  // 0xDF are single characters, hence the two ranges. Under any other code page every byte is a
  // whole character.
  switch (GetACP()) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
  }
}

void ShortenToWidth(HDC dc, int width, char* text, size_t capacity) {
  static constexpr char kEllipsis[] = "...";
  constexpr size_t kEllipsisChars = sizeof kEllipsis - 1;
  if (!dc || !text || capacity <= kEllipsisChars) return;
  size_t length = strnlen(text, capacity - 1);
  text[length] = 0;
  SIZE extent{};
  // A text that fits, or that cannot be measured, is left as it is.
  if (!GetTextExtentPoint32A(dc, text, int(length), &extent) || extent.cx <= width) return;
  // The ends of the whole characters, so only whole ones are taken away.
  size_t ends[kSummaryTextChars * 2];
  size_t count = 0;
  for (size_t at = 0; at < length && count < sizeof ends / sizeof ends[0];) {
    // A lead byte in the last position has no second byte and counts as one, so no end lies past
    // the text.
    at += IsLeadByte(BYTE(text[at])) && at + 1 < length ? 2 : 1;
    ends[count++] = at;
  }
  char trial[kSummaryTextChars * 2 + kEllipsisChars + 1];
  size_t keep = 0;
  // Tries the longest beginning first and drops one whole character each time. For "abcde" the
  // trials are "abcd...", "abc..." and so on down to "..." alone.
  for (size_t n = count; n-- > 0;) {
    size_t bytes = n == 0 ? 0 : ends[n - 1];
    // A beginning that has no room for the dots in the caller's buffer or in `trial` is skipped,
    // and a shorter one is tried.
    if (bytes + kEllipsisChars > capacity - 1 || bytes + kEllipsisChars >= sizeof trial) continue;
    memcpy(trial, text, bytes);
    memcpy(trial + bytes, kEllipsis, kEllipsisChars + 1);
    if (GetTextExtentPoint32A(dc, trial, int(bytes + kEllipsisChars), &extent) && extent.cx <= width) {
      keep = bytes;
      break;
    }
  }
  // If no trial fits the width, `keep` is still 0 and the text becomes the dots alone. The
  // capacity test at the top guarantees room for them.
  memcpy(text + keep, kEllipsis, kEllipsisChars + 1);
}

bool CustomTableName(SheetState* sheet, const char* table, WORD id, char (&text)[kPageNameChars]) {
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (!access || id == 0) return false;
  CustomNameRequest request;
  memset(&request, 0, sizeof request);
  // The table name is copied without a bound, so callers must pass one that fits the request's
  // field with its terminator.
  strcpy(request.table, table);
  request.id = id;
  WORD found = 0;
  access(sheet, kCbaGetCustomName, &request, &found);
  // The terminator is set before the scan below, which has no other bound and also looks one byte
  // ahead.
  request.text[sizeof request.text - 1] = 0;
  if (found != 1 || request.text[0] == 0) return false;
  size_t n = 0;
  while (request.text[n] != 0) {
    size_t step = IsLeadByte(BYTE(request.text[n])) && request.text[n + 1] != 0 ? 2 : 1;
    if (n + step > sizeof text - 1) break;
    n += step;
  }
  memcpy(text, request.text, n);
  text[n] = 0;
  return true;
}

bool AlternateLastPaperType(const SheetState* sheet) {
  WORD c = sheet->deviceClass;
  auto in = [c](WORD low, WORD high) { return c >= low && c <= high; };
  // Class 17 counts only together with model word 33; the other classes count by themselves.
  return c == 28 || c == 29 || in(37, 43) || in(53, 59) || (c == 17 && sheet->modelWord36 == 33);
}
