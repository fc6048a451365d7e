// What the custom paper size and paper association dialogs share (paper_dialogs.h).
#include <dialogs/custom/paper_dialogs.h>

#include <dialogs/dialog_messages.h>
#include <dialogs/page_frame.h>
#include <dialogs/setting_records.h>
#include <dialogs/summary_rows.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstring>
#include <strings.h>

namespace paper_dialogs {

namespace {

// ReadSizeText tests the two limits below after each digit, so its 64-bit sums can't overflow
// however long the text is.
constexpr long long kAccumulatedLimit = 214748364;
// The scale grows tenfold with each fraction digit: 1000 passes and 10000 does not, so a fourth
// fraction digit is refused.
constexpr long long kDivisorLimit = 3276;
constexpr long long kResultLimit = 32767;

// A list block handed out by the interface library: locked, found again by its address.
class HandedBlock {
 public:
  // Takes over the block. The size comes from the handle and bounds every read of the contents.
  // For a null pointer, or an address without a handle, data() is null and the size is 0.
  explicit HandedBlock(void* data) : data_(static_cast<const BYTE*>(data)) {
    if (data_) handle_ = GlobalHandle(data_);
    if (handle_) size_ = GlobalSize(handle_);
  }
  ~HandedBlock() {
    if (!handle_) return;
    GlobalUnlock(handle_);
    GlobalFree(handle_);
  }
  // A copy would unlock and free the same block a second time.
  HandedBlock(const HandedBlock&) = delete;
  HandedBlock& operator=(const HandedBlock&) = delete;
  const BYTE* data() const { return handle_ ? data_ : nullptr; }
  size_t size() const { return size_; }

 private:
  const BYTE* data_;
  HGLOBAL handle_ = nullptr;
  size_t size_ = 0;
};

// A name cut to `limit` bytes on a whole character.
std::string CutName(const char* text, size_t length, size_t limit) {
  size_t n = 0;
  while (n < length) {
    // A lead byte and the byte after it count as one step. With a limit of 63 and a two-byte
    // character starting at byte 62, the cut falls at 62. A lead byte at the very end counts as a
    // single byte.
    size_t step = IsLeadByte(BYTE(text[n])) && n + 1 < length ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return std::string(text, n);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Collects the digits as a whole number, with scale as the power of ten of the fraction, then
// brings scale to divisor. With divisor 10, "8.27" gives 827 and 100, then (827 + 5) / 10 = 83,
// and "11" gives 11 and 1, then 110. The value is written only on success.
bool ReadSizeText(const char* text, int divisor, int* value) {
  long long accumulated = 0, scale = 1;
  bool point = false;
  for (const char* p = text; *p; ++p) {
    // A second point fails this test, falls through to the digit check and refuses the text.
    if (*p == '.' && !point) {
      point = true;
      continue;
    }
    if (*p < '0' || *p > '9') return false;
    accumulated = accumulated * 10 + (*p - '0');
    if (point) scale *= 10;
    if (accumulated > kAccumulatedLimit || scale > kDivisorLimit) return false;
  }
  // To the shown units: the dropped digits go one by one, the last of them rounding.
  while (scale > divisor) {
    // Only the last division rounds. With divisor 10, "8.249" goes 8249, 824, then 829 / 10 = 82,
    // so the 9 has no say.
    if (scale / 10 == divisor) accumulated += 5;
    accumulated /= 10;
    scale /= 10;
  }
  while (scale < divisor) {
    accumulated *= 10;
    scale *= 10;
    if (accumulated > kAccumulatedLimit || scale > kDivisorLimit) return false;
  }
  long long result = divisor * accumulated / scale;
  if (result > kResultLimit) return false;
  *value = int(result);
  return true;
}

// Only spaces and tabs count as blanks. For a text made of nothing else the two ends meet and it
// becomes empty.
void TrimBlanks(std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  text = text.substr(first, last - first);
}

bool CheckPaperName(SheetState* sheet, std::string& name, const char* ownName) {
  TrimBlanks(name);
  if (name.empty()) return false;
  // The cast to BYTE matters where char is signed: a byte such as 0xE9 would otherwise be negative
  // and refused as a control character.
  for (char c : name)
    if (c == ',' || BYTE(c) < 0x20) return false;
  // An edited paper or form may be in the model's list itself, so its unchanged name is accepted
  // before that list is searched. A null ownName means there is no such name.
  const bool own = ownName && name == ownName;
  if (own) return true;
  for (const ListedRecord& paper : ListModelPapers(sheet))
    if (paper.name == name) return false;
  return true;
}

std::vector<ListedRecord> ListModelPapers(SheetState* sheet, WORD standardOnly) {
  std::vector<ListedRecord> papers;
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (!access) return papers;
  WORD language = 1;
  setting_records::CurrentOf(sheet, setting_records::kLanguage, &language);
  PaperEnumRequest request{sizeof(PaperEnumRequest), language, 0, standardOnly};
  // With no buffer and a count of 0, this call only brings back the number of papers.
  access(sheet, kCbaListPaperSizes, &request, nullptr);
  const WORD capacity = request.count;
  if (capacity == 0) return papers;
  // One block holds all the ids first and then the names in slots of fixed width.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(capacity) * (sizeof(WORD) + kPaperEnumNameChars));
  auto* buffer = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (buffer) {
    // A form added between the two calls may make the count larger than the room.
    request = PaperEnumRequest{sizeof(PaperEnumRequest), language, capacity, standardOnly};
    access(sheet, kCbaListPaperSizes, &request, buffer);
    const WORD listed = request.count < capacity ? request.count : capacity;
    // The names start after the room for capacity ids, not after the ids listed. With a capacity
    // of 10 that is byte 20, even if the second call returns fewer.
    const char* names = reinterpret_cast<const char*>(buffer + capacity * sizeof(WORD));
    for (WORD i = 0; i < listed; ++i) {
      WORD id;
      memcpy(&id, buffer + i * sizeof(WORD), sizeof id);
      const char* listedName = names + size_t(i) * kPaperEnumNameChars;
      papers.push_back({id, std::string(listedName, strnlen(listedName, kPaperEnumNameChars))});
    }
    GlobalUnlock(block);
  }
  // Also frees a block that was allocated but couldn't be locked.
  if (block) GlobalFree(block);
  return papers;
}

bool PageListHasOther(HWND page, const std::string& name, WORD id) {
  auto count = SendDlgItemMessageA(page, kPageList, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = SendDlgItemMessageA(page, kPageList, LB_GETTEXTLEN, WPARAM(i), 0);
    // The length test spares copying the text of entries that can't match.
    if (length < 0 || size_t(length) != name.size()) continue;
    std::string text(size_t(length) + 1, '\0');
    SendDlgItemMessageA(page, kPageList, LB_GETTEXT, WPARAM(i), LPARAM(text.data()));
    if (strcasecmp(text.c_str(), name.c_str()) != 0) continue;
    // A match with the caller's own id isn't a clash, so the search goes on to later entries.
    if (WORD(SendDlgItemMessageA(page, kPageList, LB_GETITEMDATA, WPARAM(i), 0)) != id) return true;
  }
  return false;
}

bool SelectedPageId(HWND page, WORD* id) {
  LRESULT item = SendDlgItemMessageA(page, kPageList, LB_GETCURSEL, 0, 0);
  if (item < 0) return false;
  *id = WORD(SendDlgItemMessageA(page, kPageList, LB_GETITEMDATA, WPARAM(item), 0));
  return true;
}

WORD LowestFreePageId(HWND page, WORD first, WORD last) {
  auto count = SendDlgItemMessageA(page, kPageList, LB_GETCOUNT, 0, 0);
  for (WORD id = first; id <= last; ++id) {
    bool used = false;
    for (LRESULT i = 0; i < count && !used; ++i)
      used = WORD(SendDlgItemMessageA(page, kPageList, LB_GETITEMDATA, WPARAM(i), 0)) == id;
    if (!used) return id;
  }
  // One past the range tells the caller that no id is free, so the result has to be compared with
  // last before use.
  return WORD(last + 1);
}

void TakePageTitle(HWND dialog, HWND page) {
  WCHAR title[65] = {};
  // An empty or missing label leaves the dialog's own title in place.
  if (GetDlgItemTextW(page, kPageTitleLabel, title, 65) > 0) SetWindowTextW(dialog, title);
}

void RefuseField(HWND dialog, int labelId, int field) {
  WCHAR label[kLabelChars + 1];
  LabelWithoutMnemonics(dialog, labelId, label, kLabelChars + 1);
  ShowWarningBox(dialog, kRefusedValueString, label);
  SetFocus(GetDlgItem(dialog, field));
}

std::vector<ListedRecord> ListStored(SheetState* sheet, WORD operation, size_t nameLimit) {
  std::vector<ListedRecord> records;
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (!access) return records;
  void* first = nullptr;
  void* second = nullptr;
  // Holds the addresses of the two pointers, so the call can hand its blocks back through them.
  ListRequest request{&first, &second};
  WORD count = 0;
  access(sheet, operation, &request, &count);
  // Macros come as names first and types second; the others as ids first.
  const bool macros = operation == kCbaListMacros;
  // Both blocks get their owner before the first return that follows, so each way out frees them.
  HandedBlock words(macros ? second : first), names(macros ? first : second);
  if (!names.data()) return records;
  const char* text = reinterpret_cast<const char*>(names.data());
  size_t at = 0;
  for (WORD i = 0; i < count; ++i) {
    if (at >= names.size()) break;
    size_t length = strnlen(text + at, names.size() - at);
    // Text that runs to the end of the block without a NUL is dropped, and the records read so far
    // are kept.
    if (at + length >= names.size()) break;  // a name without its end
    WORD id = 0;
    // An id that lies outside its block, or a missing block, leaves 0, and the name is still
    // listed.
    if (words.data() && (size_t(i) + 1) * sizeof(WORD) <= words.size())
      memcpy(&id, words.data() + size_t(i) * sizeof(WORD), sizeof id);
    records.push_back({id, CutName(text + at, length, nameLimit)});
    // The names lie end to end: after "AB" at 0 the next one starts at 3. The step uses the full
    // length, not that of the cut name.
    at += length + 1;
  }
  return records;
}

}  // namespace paper_dialogs
