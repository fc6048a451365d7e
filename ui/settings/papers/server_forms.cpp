// The spooler's user forms within the model's custom-paper limits. The forms are read
// with the spooler's two-step enumeration into one fixed block; a form qualifies when it
// is a user form (flags 0) and both its sides lie within the limits, inclusive.
#include <ui/settings/papers/server_forms.h>

#include <ui/front/library_module.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_list.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstring>
#include <string>

namespace {

// Spooler form sizes are in micrometres.
LONG ToMicrometres(WORD inch1200) { return MulDiv(inch1200, 25400, 1200); }
// MulDiv rounds to the nearest unit and returns -1 on overflow, which the clamp turns into 0;
// 210000 micrometres give 9921.
WORD ToInch1200(LONG micrometres) {
  int v = MulDiv(micrometres, 1200, 25400);
  return WORD(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}
WORD NonNegative(int v) { return WORD(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// Converts a wide name to the ANSI code page, cut at a whole character so that it fits
// in `size` bytes with its NUL.
void WideToAnsiCut(const WCHAR* text, char* out, int size) {
  out[0] = 0;
  if (!text) return;
  int length = 0;
  while (text[length] && length < size - 1) ++length;
  // A UTF-16 unit may need more than one byte, and the conversion returns 0 when the buffer is too
  // small, so the text is shortened by one unit until it fits. With size 64, 63 units of two bytes
  // each would need 126 bytes, and the loop stops at 31 units, 62 bytes.
  for (; length > 0; --length) {
    int n = WideCharToMultiByte(CP_ACP, 0, text, length, out, size - 1, nullptr, nullptr);
    if (n > 0) {
      out[n] = 0;
      return;
    }
  }
}

}  // namespace

bool ReadServerFormLimits(const DriverDevmode* dm, ServerFormLimits* limits) {
  *limits = {0, 0, 0, 0};
  PaperLimits entry;
  // A read of any other size counts as a failure, so `entry` is used only when it was filled
  // completely.
  if (!dm || LoadModelTable(LibraryModule(), kPaperLimitsType, dm->priv.pdModel.w[kMwPaperLimits], &entry,
                            sizeof entry) != sizeof entry)
    return false;
  limits->minWidth = ToMicrometres(entry.minWidth);
  limits->maxWidth = ToMicrometres(entry.maxWidth);
  limits->minHeight = ToMicrometres(entry.minLength);
  limits->maxHeight = ToMicrometres(entry.maxLength);
  return true;
}

// Enumerates once and keeps pointers to just the forms that qualify, in the spooler's order. A
// failure returns early with count_ still 0, so callers see an empty set and no error; whatever
// was allocated by then is freed by the destructor.
ServerForms::ServerForms(HANDLE printer, const DriverDevmode* devmode) {
  ServerFormLimits limits;
  if (!ReadServerFormLimits(devmode, &limits)) return;
  DWORD needed = 0, returned = 0;
  // The sizing call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER; if it
  // succeeds, there is nothing to fetch.
  if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed == 0)
    return;
  block_ = GlobalAlloc(GMEM_FIXED, needed);
  if (!block_) return;
  auto* forms = static_cast<FORM_INFO_1W*>(GlobalLock(block_));
  if (!EnumFormsW(printer, 1, reinterpret_cast<BYTE*>(forms), needed, &needed, &returned) || returned == 0) return;
  if (returned > needed / sizeof(FORM_INFO_1W)) returned = needed / sizeof(FORM_INFO_1W);
  qualifying_ = static_cast<const FORM_INFO_1W**>(LocalAlloc(LMEM_FIXED, returned * sizeof(FORM_INFO_1W*)));
  if (!qualifying_) return;
  for (DWORD i = 0; i < returned; ++i) {
    const FORM_INFO_1W& f = forms[i];
    if (f.Flags != FORM_USER) continue;
    if (f.Size.cx < limits.minWidth || f.Size.cx > limits.maxWidth) continue;
    if (f.Size.cy < limits.minHeight || f.Size.cy > limits.maxHeight) continue;
    // At most 64639 forms are kept, so the highest id is 896 + 64638 = 65534.
    if (count_ == 0xFFFF - kFirstSpoolerForm) break;  // ids stay within 16 bits
    // The pointer leads into block_, which also holds the form's name, so neither may be used once
    // the object is gone.
    qualifying_[count_++] = &f;
  }
}

ServerForms::~ServerForms() {
  if (qualifying_) LocalFree(qualifying_);
  if (block_) GlobalFree(block_);
}

const FORM_INFO_1W* ServerForms::At(WORD index) const { return index < count_ ? qualifying_[index] : nullptr; }

const FORM_INFO_1W* ServerForms::ById(WORD paperId) const {
  // The check comes before the subtraction, which would otherwise wrap to a large index; id 898
  // gives index 2.
  return paperId < kFirstSpoolerForm ? nullptr : At(WORD(paperId - kFirstSpoolerForm));
}

WORD ListServerForms(HANDLE printer, const DriverDevmode* devmode, WORD** ids, PaperSizeEntry** sizes, char** names) {
  // The slots are cleared before anything can fail, so each early return below leaves them null.
  if (ids) *ids = nullptr;
  if (sizes) *sizes = nullptr;
  if (names) *names = nullptr;
  ServerForms forms(printer, devmode);
  if (forms.Count() == 0) return 0;
  PaperListBlock idList(PaperListBlock::Kind::Ids, ids != nullptr);
  PaperListBlock nameList(PaperListBlock::Kind::Names, names != nullptr);
  PaperListBlock sizeList(PaperListBlock::Kind::Sizes, sizes != nullptr);
  // A list that is not wanted starts successfully; if a wanted one fails, the destructors free
  // those already started.
  if (!idList.Start() || !nameList.Start() || !sizeList.Start()) return 0;
  WORD count = 0;
  std::string name;
  for (; count < forms.Count(); ++count) {
    const FORM_INFO_1W* form = forms.At(count);
    name.clear();
    if (names && form->pName) {
      // With length -1 the count includes the NUL, so 1 means an empty name, and the last resize
      // drops the NUL again.
      int n = WideCharToMultiByte(CP_ACP, 0, form->pName, -1, nullptr, 0, nullptr, nullptr);
      if (n > 1) {
        name.resize(size_t(n));
        n = WideCharToMultiByte(CP_ACP, 0, form->pName, -1, name.data(), n, nullptr, nullptr);
        name.resize(n > 0 ? size_t(n - 1) : 0);
      }
    }
    // All three reservations come before the first append, so a failed one leaves the lists with
    // the same number of entries.
    if (!idList.Reserve(sizeof(WORD)) || !nameList.Reserve(DWORD(name.size() + 1)) ||
        !sizeList.Reserve(sizeof(PaperSizeEntry)))
      break;
    idList.PutId(WORD(kFirstSpoolerForm + count));
    nameList.PutName(name.data(), DWORD(name.size()));
    // Micrometres become tenths of a millimetre with the remainder dropped: 210000 gives 2100.
    sizeList.PutSize({INT(form->Size.cx / 100), INT(form->Size.cy / 100)});
  }
  if (count == 0) return 0;
  if (ids) *ids = static_cast<WORD*>(idList.Release());
  if (names) *names = static_cast<char*>(nameList.Release());
  if (sizes) *sizes = static_cast<PaperSizeEntry*>(sizeList.Release());
  return count;
}

WORD GetServerFormGeometry(HANDLE printer, const DriverDevmode* devmode, WORD paperId, WORD* id, WORD* flags,
                           WORD* width, WORD* height, WORD setIndex, PaperVariantMargins variants[4]) {
  if (paperId < kFirstSpoolerForm) return 0;
  ServerForms forms(printer, devmode);
  const FORM_INFO_1W* form = forms.ById(paperId);
  if (!form) return 0;
  int w = ToInch1200(form->Size.cx), h = ToInch1200(form->Size.cy);
  if (id) *id = kSpoolerFormBase;
  if (flags) *flags = 0;
  if (width) *width = WORD(w);
  if (height) *height = WORD(h);
  if (!variants) return 1;
  // The borders come from the set's custom entry; a set without one lends those of its
  // first paper, so that a form never prints to the edge of the sheet.
  PaperSet set;
  const PaperSetEntry* entry = nullptr;
  if (LoadPaperSet(setIndex, &set)) {
    entry = FindPaperSetEntry(set, kCustomMaskBit);
    if (!entry && set.count > 0) entry = &set.entries[0];
  }
  for (int v = 0; v < 4; ++v) {
    PaperGeometryRow row;
    if (!entry || !LoadEntryRow(*entry, v, &row)) {
      // Without a usable row the area is the whole form with zero margins, its sides swapped for
      // the odd, landscape variants.
      variants[v] = {WORD(v & 1 ? h : w), WORD(v & 1 ? w : h), 0, 0};
      continue;
    }
    bool landscape = v & 1;
    int across = landscape ? h : w, down = landscape ? w : h;
    // The form keeps the row's unprintable part. With a row width of 10200 and a printable width
    // of 9600, 600 units are lost, so a form 9921 across gets 9321. A form narrower than that loss
    // is clamped to 0.
    variants[v].printableWidth = NonNegative(row.printableWidth + across - row.width);
    variants[v].printableHeight = NonNegative(row.printableHeight + down - row.height);
    variants[v].leftMargin = row.leftMargin;
    variants[v].topMargin = row.topMargin;
  }
  return 1;
}

WORD GetServerForm(HANDLE printer, const DriverDevmode* devmode, WORD paperId, FORM_INFO_1W* out) {
  if (!out) return 0;
  ServerForms forms(printer, devmode);
  const FORM_INFO_1W* form = forms.ById(paperId);
  if (!form) return 0;
  size_t length = 0;
  while (form->pName && form->pName[length]) ++length;
  auto* name = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (length + 1) * sizeof(WCHAR)));
  if (!name) return 0;
  if (length) memcpy(name, form->pName, length * sizeof(WCHAR));
  name[length] = 0;
  *out = *form;
  // The copied pointer leads into the block that `forms` frees on return, so it must be replaced
  // by the receiver's own copy.
  out->pName = name;
  return 1;
}

WORD ListServerFormsInto(HANDLE printer, const DriverDevmode* devmode, WORD* ids, char (*names)[64],
                         WORD capacity) {
  ServerForms forms(printer, devmode);
  WORD n = 0;
  for (; n < forms.Count() && n < capacity; ++n) {
    if (ids) ids[n] = WORD(kFirstSpoolerForm + n);
    if (names) WideToAnsiCut(forms.At(n)->pName, names[n], 64);
  }
  if (n < capacity) {
    if (ids) ids[n] = 0;
    if (names) names[n][0] = 0;
  }
  return n;
}
