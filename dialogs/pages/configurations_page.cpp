// The Configurations page of the document sheet: the printer's profiles (factory and
// installed defaults, the administrator's and the users' personal profiles), which the
// user makes current, creates from the current settings, renames, overwrites or deletes.
// The profiles live in the profile library; the page reaches them through the interface
// library's callback, and calls the library itself only to ask whether more profiles may
// be made and to start its wizard.
#include <common/callback_access.h>
#include <common/profile_records.h>
#include <common/settings_block.h>
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <dialogs/summary_window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/help.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messagebox.h>
#include <win/nls.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr WORD kProfileSetting = 94;

// Controls.
constexpr int kList = 6614, kApply = 6615, kNew = 6616, kRename = 6617, kSave = 6618, kDelete = 6619, kCurrentName = 6622,
              kWizard = 6623, kNameEdit = 6626, kMakeNewDefault = 6708;
constexpr int kDisabledWithoutChanges[] = {6613, 6614, 6615, 6616, 6617, 6618, 6619, 6620, 6621, 6622, 6707, 6623};

// Texts.
constexpr WORD kNoCurrentText = 6627, kFactoryName = 6628, kInstalledName = 6629, kCaption = 6630, kInvalidName = 6631,
               kOverwriteQuestion = 6636, kDeleteQuestion = 6641, kAdminLimit = 6646, kUserLimit = 6651,
               kOtherLimit = 6656, kNameExists = 6661, kFailed = 6666, kNotApplied = 6671, kApplyFirst = 6676;
constexpr WORD kNewTemplate = 5042, kRenameTemplate = 5043;

// Names are handled in 255-character buffers, but the edit control accepts only 60 typed
// characters. The typing limit does not shorten an older, longer name that is put into the box by
// the program.
constexpr int kMessageChars = 1024, kCaptionChars = 100, kNameChars = 255, kTypedNameChars = 60;
constexpr int kTableGrowth = 20;
// A COLORREF holds blue in its high byte and red in its low one, so the first is blue and the
// second red.
constexpr COLORREF kUserColour = 0xFF0000, kAdminColour = 0x0000FF;

const DWORD kHelpTable[] = {6613, 1130, 6614, 1130, 6615, 1131, 6616, 1132, 6617, 1133, 6618, 1134,
                            6619, 1135, 6620, 1136, 6621, 1137, 6622, 1137, 6623, 1138, 0,    0};
const DWORD kNameHelpTable[] = {kNameEdit, 1139, 0, 0};

// The identity of a profile: its kind and the rest of the key.
struct ProfileKey {
  DWORD kind;
  ProfileIdentity identity;
  // Compares raw bytes, which works because the structure has no padding: 4 bytes of kind and 16
  // of identity make the 20 asserted below. A key must be filled completely, or zeroed first, or
  // equal profiles compare as different.
  bool operator==(const ProfileKey& o) const { return memcmp(this, &o, sizeof o) == 0; }
};
static_assert(sizeof(ProfileKey) == 20);

// One entry of the item table; a list entry's item data is its index.
struct ProfileItem {
  // Index of the next item on whichever chain this one is on, free or in use; a negative value
  // ends the chain.
  LONG next;
  SHORT access;  // bit 1 apply, bit 2 overwrite, bit 4 rename and delete; -1 a free item
  DWORD kind;
  ProfileIdentity identity;
};
static_assert(sizeof(ProfileItem) == 28 && offsetof(ProfileItem, kind) == 8);

// The page block, a global block kept in the page's GWL_USERDATA (DWL_USER holds the
// SheetState as on every page). The item table moves when it grows: items are reached
// by index, each time through a fresh lock.
struct PageBlock {
  SheetState* sheet;
  HGLOBAL table;
  // Heads of the two chains through ProfileItem::next. Each item of the table is on exactly one of
  // them, and -1 means an empty chain.
  LONG freeHead;
  LONG usedHead;
  // Number of items the table has room for, free ones included, not the number of profiles shown.
  WORD count;
};

// Null until WM_INITDIALOG has stored the block and again after WM_DESTROY has cleared it.
PageBlock* Block(HWND page) { return reinterpret_cast<PageBlock*>(GetWindowLongW(page, GWL_USERDATA)); }

// The item table under its lock.
class Items {
 public:
  // Holds the lock for the object's lifetime. The table must not be grown while one exists in the
  // same scope, since growing may move the memory behind get(); nested instances are fine because
  // GlobalLock counts.
  explicit Items(const PageBlock* block) : handle_(block->table) {
    items_ = handle_ ? static_cast<ProfileItem*>(GlobalLock(handle_)) : nullptr;
  }
  ~Items() {
    if (items_) GlobalUnlock(handle_);
  }
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;
  ProfileItem* get() const { return items_; }

 private:
  HGLOBAL handle_;
  ProfileItem* items_;
};

// Chains items [first, block->count) onto the free list.
void ChainFree(PageBlock* block, WORD first) {
  Items items(block);
  if (!items.get()) return;
  for (WORD i = first; i < block->count; ++i) {
    // Each item points to the next and the last to the old head, so earlier free items stay
    // reachable. Growing from 20 to 40 links 20 to 21 and so on, 39 to the old head, and makes 20
    // the new head.
    items.get()[i].next = i + 1 < block->count ? LONG(i + 1) : block->freeHead;
    items.get()[i].access = -1;
  }
  if (first < block->count) block->freeHead = first;
}

bool GrowTable(PageBlock* block) {
  DWORD count = DWORD(block->count) + kTableGrowth;
  // Growing in steps of 20, the table stops at 32760 items, as 32780 would pass the limit.
  if (count > 0x7FFF) return false;
  HGLOBAL grown = block->table ? GlobalReAlloc(block->table, count * sizeof(ProfileItem), GMEM_MOVEABLE | GMEM_ZEROINIT)
                               : GlobalAlloc(GHND, count * sizeof(ProfileItem));
  // A failed reallocation leaves the old memory valid, so the block keeps its table and count
  // untouched.
  if (!grown) return false;
  block->table = grown;
  WORD first = block->count;
  block->count = WORD(count);
  // The new table and count must be in the block already, because ChainFree locks the one and runs
  // up to the other.
  ChainFree(block, first);
  return true;
}

LONG TakeItem(PageBlock* block, SHORT access, const ProfileKey& key) {
  // Growth comes before the lock below, because the table may move.
  if (block->freeHead < 0 && !GrowTable(block)) return -1;
  Items items(block);
  if (!items.get()) return -1;
  // Takes the head of the free chain and puts it at the head of the used chain. The index returned
  // stays valid when the table grows; a pointer to the item would not.
  LONG index = block->freeHead;
  ProfileItem& item = items.get()[index];
  block->freeHead = item.next;
  item.next = block->usedHead;
  block->usedHead = index;
  item.access = access;
  item.kind = key.kind;
  item.identity = key.identity;
  return index;
}

void ReleaseItem(PageBlock* block, LONG index) {
  Items items(block);
  // A negative index is ignored, so callers may pass on a failed TakeItem. An item already free is
  // ignored too: chaining it twice would make the free chain loop.
  if (!items.get() || index < 0 || index >= block->count || items.get()[index].access < 0) return;
  // Walks the links rather than the items, so the head and a middle item are unhooked by the same
  // assignment.
  for (LONG* link = &block->usedHead; *link >= 0; link = &items.get()[*link].next)
    if (*link == index) {
      *link = items.get()[index].next;
      break;
    }
  items.get()[index].next = block->freeHead;
  items.get()[index].access = -1;
  block->freeHead = index;
}

void ReleaseAll(PageBlock* block) {
  // Must be reset first, since ChainFree ends the new chain with the old head. The table keeps its
  // size. List entries made earlier now name free items, so the list box has to be emptied along
  // with this.
  block->freeHead = -1;
  block->usedHead = -1;
  ChainFree(block, 0);
}

// The item of a list entry; false for LB_ERR or data that names no item in use.
bool ItemOf(HWND page, const PageBlock* block, LRESULT entry, ProfileItem* out) {
  if (entry == LB_ERR || entry < 0) return false;
  LRESULT data = SendDlgItemMessageA(page, kList, LB_GETITEMDATA, WPARAM(entry), 0);
  // Guards the table access: the data must be an index inside the table, and the item behind it
  // must be in use. The caller gets a copy that outlives the lock.
  if (data == LB_ERR || data < 0 || data >= block->count) return false;
  Items items(block);
  if (!items.get() || items.get()[data].access < 0) return false;
  *out = items.get()[data];
  return true;
}

LRESULT SelectedEntry(HWND page) { return SendDlgItemMessageA(page, kList, LB_GETCURSEL, 0, 0); }

bool Selected(HWND page, const PageBlock* block, ProfileItem* out) { return ItemOf(page, block, SelectedEntry(page), out); }

// The entry's text, asked for its length first and cut to the 255-character buffer.
std::string EntryText(HWND page, LRESULT entry) {
  if (entry == LB_ERR || entry < 0) return "";
  LRESULT length = SendDlgItemMessageA(page, kList, LB_GETTEXTLEN, WPARAM(entry), 0);
  if (length == LB_ERR || length < 0) return "";
  // LB_GETTEXT also writes a terminating zero, hence one byte more than the length reported.
  std::string text(size_t(length) + 1, '\0');
  LRESULT got = SendDlgItemMessageA(page, kList, LB_GETTEXT, WPARAM(entry), LPARAM(text.data()));
  // A failed call, or a text longer than the length first reported, gives an empty string.
  text.resize(got > 0 && got <= length ? size_t(got) : 0);
  if (text.size() > size_t(kNameChars)) text.resize(kNameChars);
  return text;
}

ProfileKey KeyOf(const ProfileItem& item) { return {item.kind, item.identity}; }

ProfileSetting* ProfileRecord(const SheetState* sheet) {
  SettingRecordHeader* r = WorkingSetting(sheet, kProfileSetting);
  // Only the part before defaultType has to be present, as the current profile is all that is read
  // or written through this pointer.
  return r && r->size >= offsetof(ProfileSetting, defaultType) ? reinterpret_cast<ProfileSetting*>(r) : nullptr;
}

ProfileKey CurrentKey(const SheetState* sheet) {
  // Without a profile record the key stays all zero, the same value ConfirmPendingProfile uses for
  // no selection.
  ProfileKey key{};
  if (ProfileSetting* r = ProfileRecord(sheet)) {
    key.kind = r->currentType;
    memcpy(&key.identity, r->currentId, sizeof key.identity);
  }
  return key;
}

void ClearCurrentKey(SheetState* sheet) {
  if (ProfileSetting* r = ProfileRecord(sheet)) {
    // Leaves the all-zero key, which the page treats as having no current profile.
    r->currentType = 0;
    memset(r->currentId, 0, sizeof r->currentId);
  }
}

SHORT AccessOf(const SheetState* sheet, DWORD kind) {
  // The result is a sum of the access bits: 1 allows applying only, 7 is 1 + 2 + 4 and allows
  // everything. An administrator's profile gives 7 to a sheet with administrator access and 1 to
  // others.
  if (kind == kProfileBuiltIn) return 1;
  if (!(kind & kProfilePersonal)) return 0;
  if ((kind & kProfileMaskAdministrator) && !sheet->adminAccess) return 1;
  return 7;
}

std::u16string LanguageTextW(WORD id, int chars) {
  std::u16string text(size_t(chars) + 1, u'\0');
  // The size passed counts the terminator and the returned length does not. A missing string or
  // library gives an empty text, which ends the loop in ShowProfileMessage.
  int n = LanguageLibrary() ? LoadStringW(LanguageLibrary(), id, text.data(), chars + 1) : 0;
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}
std::string LanguageText(WORD id, int chars) {
  std::string text(size_t(chars) + 1, '\0');
  int n = LanguageLibrary() ? LoadStringA(LanguageLibrary(), id, text.data(), chars + 1) : 0;
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

std::u16string Wide(const std::string& text) {
  std::u16string wide(text.size() + 1, u'\0');
  // The length is given without the terminator, so none is counted in the result. One byte yields
  // at most one wide character in an ANSI code page, so the buffer is large enough.
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), wide.data(), int(wide.size()));
  wide.resize(n > 0 ? size_t(n) : 0);
  return wide;
}

// A message of the profile texts: the text id and the ids after it, appended until one is
// empty or 1024 characters are reached; a name is the argument of its %s, never the format.
int ShowProfileMessage(HWND owner, WORD textId, const std::string& name, UINT type) {
  std::u16string format;
  // Starting at 6666 the pieces are 6666, 6667 and so on. A missing or empty id must come before
  // the next message's first id, 6671 here, or its text would be appended as well.
  for (WORD id = textId; format.size() < size_t(kMessageChars); ++id) {
    std::u16string piece = LanguageTextW(id, kMessageChars);
    if (piece.empty()) break;
    format += piece;
  }
  // The limit is tested before a piece is loaded, so the last piece can run past it and is cut
  // here.
  if (format.size() > size_t(kMessageChars)) format.resize(kMessageChars);
  std::vector<WCHAR> text(kMessageChars + 1);
  std::u16string argument = Wide(name);
  FormatWarningText(format.c_str(), argument.c_str(), text.data(), text.size());
  std::u16string caption = LanguageTextW(kCaption, kCaptionChars);
  return MessageBoxW(owner, text.data(), caption.c_str(), type);
}

DWORD Operation(const SheetState* sheet, WORD op, ProfileRequest* request, void* out = nullptr) {
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  // Without a callback the caller gets an ordinary failure code and needs no separate case for it.
  return access ? access(const_cast<SheetState*>(sheet), op, request, out) : kProfileUnavailable;
}

ProfileRequest MakeRequest(const SheetState* sheet, const ProfileKey& key, const char* name) {
  ProfileRequest r{};
  r.size = kProfileRequestSize;
  r.settings = sheet->settings;
  r.kind = key.kind;
  r.identity = key.identity;
  // Only the address is kept, in 32 bits, so the caller's string must stay alive and unchanged
  // until the operation has returned.
  r.argument1 = DWORD(reinterpret_cast<uintptr_t>(name));
  return r;
}

// The profile library: from the dialog library's folder first, so another folder's copy
// is never taken, then by its name.
HMODULE LoadProfileLibrary() {
  // The caller owns the module returned and releases it with FreeLibrary; null means that neither
  // attempt loaded it.
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(DialogLibraryModule(), path, MAX_PATH);
  // A result of MAX_PATH means the path was cut off, so the folder is used only when the length is
  // below that.
  if (n > 0 && n < MAX_PATH) {
    std::string folder(path, n);
    size_t slash = folder.find_last_of("\\/");
    if (slash != std::string::npos) {
      std::string full = folder.substr(0, slash + 1) + "ZBQRN4PU.DLL";
      if (full.size() < MAX_PATH)
        if (HMODULE library = LoadLibraryA(full.c_str())) return library;
    }
  }
  return LoadLibraryA("ZBQRN4PU.DLL");
}

// Enumeration context: the page and its block.
struct EnumContext {
  // Lives on RebuildProfileList's stack and reaches EnumPersProfCallback as a 32-bit address, so
  // the enumeration has to finish inside that call.
  HWND page;
  PageBlock* block;
};

void MakeDefault(HWND page, int id) {
  HWND frame = GetParent(page);
  // Only one button may look like the default, so OK on the frame and the page's own buttons are
  // set back before the chosen one is marked.
  if (HWND ok = GetDlgItem(frame, IDOK)) SendMessageW(ok, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  for (int b : {kApply, kNew, kSave, kRename, kDelete, 6620, kWizard})
    SendDlgItemMessageW(page, b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendDlgItemMessageW(page, id, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SendMessageW(page, DM_SETDEFID, WPARAM(id), 0);
  SetFocus(GetDlgItem(page, id));
}

void EnableButton(HWND page, int id, bool on) {
  HWND button = GetDlgItem(page, id);
  // Disabling the button that has the focus would leave the keyboard without a target. The focus
  // goes to the list and OK becomes the default button first.
  if (!on && GetFocus() == button) {
    SendMessageW(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageW(GetParent(page), DM_SETDEFID, IDOK, 0);
    SetFocus(GetDlgItem(page, kList));
  }
  EnableWindow(button, on ? TRUE : FALSE);
}

void UpdateProfileButtons(HWND page, const PageBlock* block) {
  ProfileItem item{};
  bool selected = Selected(page, block, &item);
  // Apply and Save are refused for the profile that is already current, while Rename and Delete go
  // by access alone. A built-in profile, with access 1, can therefore only be applied.
  bool current = selected && KeyOf(item) == CurrentKey(block->sheet);
  bool may = block->sheet->mayChange != 0;
  EnableButton(page, kApply, may && selected && !current && (item.access & 1));
  EnableButton(page, kSave, may && selected && !current && (item.access & 2));
  EnableButton(page, kRename, may && selected && (item.access & 4));
  EnableButton(page, kDelete, may && selected && (item.access & 4));
}

// The entry of the current profile, searched from the selected entry on, wrapping.
LRESULT FindCurrent(HWND page, const PageBlock* block) {
  ProfileKey current = CurrentKey(block->sheet);
  LRESULT count = SendDlgItemMessageA(page, kList, LB_GETCOUNT, 0, 0);
  LRESULT start = SelectedEntry(page);
  if (start < 0) start = 0;
  for (LRESULT i = 0; i < count; ++i) {
    // With 5 entries and entry 3 selected the order is 3, 4, 0, 1, 2, so among equal keys the
    // selected entry wins. An empty list or LB_ERR never enters the loop, which also keeps the
    // division from seeing zero.
    LRESULT entry = (start + i) % count;
    ProfileItem item{};
    if (ItemOf(page, block, entry, &item) && KeyOf(item) == current) return entry;
  }
  return LB_ERR;
}

void ShowCurrentName(HWND page, const PageBlock* block) {
  LRESULT entry = FindCurrent(page, block);
  std::string name = entry != LB_ERR ? EntryText(page, entry) : LanguageText(kNoCurrentText, kNameChars);
  char shown[kNameChars + 1] = {};
  GetDlgItemTextA(page, kCurrentName, shown, sizeof shown);
  // The text is set only when it differs, so an unchanged name is not redrawn.
  if (name != shown) SetDlgItemTextA(page, kCurrentName, name.c_str());
}

void SelectCurrent(HWND page, const PageBlock* block) {
  LRESULT entry = FindCurrent(page, block);
  // An index of -1 removes the selection when the list does not hold the current profile.
  SendDlgItemMessageA(page, kList, LB_SETCURSEL, WPARAM(entry == LB_ERR ? -1 : entry), 0);
}

void RebuildProfileList(HWND page, PageBlock* block) {
  HWND list = GetDlgItem(page, kList);
  // Drawing is held back while the list is emptied and refilled. It must be switched on again at
  // the end, and the list invalidated, or the new entries would not show.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Entries and items go together: the list is emptied first, then the items its data pointed at
  // are freed.
  ReleaseAll(block);
  EnumContext context{page, block};
  ProfileRequest request = MakeRequest(block->sheet, {kProfileMaskBuiltIn | kProfileMaskAdministrator | kProfileMaskUser | 8, {}}, nullptr);
  ProfileEnumOut out{12, 0, nullptr, DWORD(reinterpret_cast<uintptr_t>(&context))};
  // The callback is found through the library's export table by name, so that name must match the
  // exported function below. When it is not found the list stays empty.
  out.callback = reinterpret_cast<PFN_ProfileEnumCallback>(
      reinterpret_cast<void*>(GetProcAddress(DialogLibraryModule(), "EnumPersProfCallback")));
  // EnumPersProfCallback adds the entries, taking an item of the block for each one.
  if (out.callback) Operation(block->sheet, kCbaFirstProfileOperation + 6, &request, &out);
  // The selection comes first, because the name search starts from it and the buttons depend on
  // it.
  SelectCurrent(page, block);
  ShowCurrentName(page, block);
  UpdateProfileButtons(page, block);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void RefreshSummary(SheetState* sheet) {
  for (int row = kSummaryRowPaper; row <= kSummaryRowDuplex; ++row) RefreshSummaryRow(sheet, row);
  if (sheet->summaryWindow) UpdateLayoutPreview(sheet->summaryWindow, sheet);
  RepaintSummaryPicture(sheet);
}

// The name dialog's parameter record.
struct NameDialogRecord {
  PageBlock* block;
  HWND page;
  WORD invalidText;
  WORD existsText;
  char* name;  // kNameChars + 1 bytes: the old name or empty
  // Length without the terminator: 255 here, with 256 bytes behind name.
  WORD size;
  const WCHAR* helpFile;
};

// What the name dialog keeps while it is open.
struct NameDialogState {
  // Borrowed from RunNameDialog's stack, which is valid because the dialog is modal; the state
  // itself belongs to the dialog and is deleted at WM_DESTROY.
  NameDialogRecord* record;
  std::string oldName;
  HBRUSH background;
  bool helpOpened;
};

int RunNameDialog(HWND page, PageBlock* block, WORD templateId, std::string* name) {
  std::vector<char> buffer(kNameChars + 1, '\0');
  // At most 255 of the 256 zeroed bytes are overwritten, so the buffer stays terminated.
  memcpy(buffer.data(), name->data(), std::min(name->size(), size_t(kNameChars)));
  NameDialogRecord record{block, page, kInvalidName, kNameExists, buffer.data(), WORD(kNameChars), block->sheet->helpFile};
  auto proc = reinterpret_cast<DLGPROC>(
      reinterpret_cast<void*>(GetProcAddress(DialogLibraryModule(), "DlgCfg_EnterNameDlgProc")));
  if (!proc) return IDCANCEL;
  int result = int(DialogBoxParamW(LanguageLibrary(), MAKEINTRESOURCEW(templateId), GetParent(page), proc,
                                   LPARAM(&record)));
  // Cancelling, or a dialog that could not be opened, leaves the caller's name as it was.
  if (result == IDOK) *name = std::string(buffer.data(), strnlen(buffer.data(), kNameChars));
  return result;
}

void ApplySelectedProfile(HWND page, PageBlock* block) {
  ProfileItem item{};
  LRESULT entry = SelectedEntry(page);
  bool selected = ItemOf(page, block, entry, &item);
  DWORD result = kProfileUnavailable;
  if (selected) {
    std::string name = EntryText(page, entry);
    ProfileRequest request = MakeRequest(block->sheet, KeyOf(item), name.c_str());
    // Built-in profiles have operations of their own, 26 or 27, chosen by a bit of the subtype; if
    // both bits were set, the first would win. Other kinds are applied by their key through 28.
    if (item.kind == kProfileBuiltIn)
      result = (item.identity.subtype & 1)   ? Operation(block->sheet, 26, &request)
               : (item.identity.subtype & 2) ? Operation(block->sheet, 27, &request)
                                             : kProfileUnavailable;
    else
      result = Operation(block->sheet, 28, &request);
  }
  if (result == kProfileOk) {
    // The frame is told without a comparison: a successful apply counts as a change.
    SendMessageW(GetParent(page), PSM_CHANGED, WPARAM(page), 0);
    SetFocus(GetDlgItem(page, kList));
  } else {
    ShowProfileMessage(page, kNotApplied, "", MB_OK | MB_ICONSTOP);
    if (selected) {
      // The data is read before the entry goes, since afterwards the same index names another
      // entry. Only the list entry and its item are removed; no delete operation is asked for.
      LRESULT data = SendDlgItemMessageA(page, kList, LB_GETITEMDATA, WPARAM(entry), 0);
      SendDlgItemMessageA(page, kList, LB_DELETESTRING, WPARAM(entry), 0);
      ReleaseItem(block, LONG(data));
    }
  }
  // Runs after success and failure alike, as either can change the name shown and the buttons
  // allowed.
  ShowCurrentName(page, block);
  UpdateProfileButtons(page, block);
  RefreshSummary(block->sheet);
}

void Failed(HWND page, PageBlock* block) {
  ShowProfileMessage(page, kFailed, "", MB_OK | MB_ICONSTOP);
  // The rebuild discards whatever the page believed about the list and takes it from the
  // enumeration again.
  RebuildProfileList(page, block);
  SetFocus(GetDlgItem(page, kList));
}

void CreateProfile(HWND page, PageBlock* block) {
  SheetState* sheet = block->sheet;
  DWORD kind = sheet->adminAccess ? kProfileAdministrator : kProfileUser;
  if (HMODULE library = LoadProfileLibrary()) {
    auto ask = reinterpret_cast<DWORD(WINAPI*)(MaxPerProfsRequest*)>(
        reinterpret_cast<void*>(GetProcAddress(library, "DoesMaxPerProfsExist")));
    MaxPerProfsRequest max{sizeof max, 1, sheet->printerNameA, kind, 0};
    // Only a successful query that reports the limit stops the creation. Without the library, the
    // export or an answer, the user goes on to the name dialog and operation 29 decides.
    bool reached = ask && ask(&max) == 0 && max.reached != 0;
    // The answer is already in a local, so the library is not held while the message box is open.
    FreeLibrary(library);
    if (reached) {
      ShowProfileMessage(page, (kind & 1) ? kAdminLimit : (kind & 2) ? kUserLimit : kOtherLimit, "",
                         MB_OK | MB_ICONINFORMATION);
      RebuildProfileList(page, block);
      SetFocus(GetDlgItem(page, kList));
      return;
    }
  }
  std::string name;
  if (RunNameDialog(page, block, kNewTemplate, &name) != IDOK) return;
  ProfileRequest request = MakeRequest(sheet, {kind, {}}, name.c_str());
  bool ok = Operation(sheet, 29, &request) == kProfileOk;
  if (ok) {
    // The identity is read from the request after the operation, which received it by pointer. It
    // went in as zeros, so the item depends on what the operation left there.
    LONG index = TakeItem(block, AccessOf(sheet, kind), {kind, request.identity});
    LRESULT entry = index < 0 ? LB_ERR : SendDlgItemMessageA(page, kList, LB_ADDSTRING, 0, LPARAM(name.c_str()));
    // Covers a failed TakeItem too, as the entry is then LB_ERR. The profile was created by then,
    // so the rebuild in Failed is what brings it into the list.
    if (entry < 0) {
      ReleaseItem(block, index);
      ok = false;
    } else {
      SendDlgItemMessageA(page, kList, LB_SETITEMDATA, WPARAM(entry), index);
    }
  }
  if (!ok) {
    Failed(page, block);
    return;
  }
  // Selects whichever profile the settings name as current, which is the new one only if the
  // operation made it so.
  SelectCurrent(page, block);
  ShowCurrentName(page, block);
  UpdateProfileButtons(page, block);
  // The settings block names a profile through its record, so the frame is told after each
  // successful creation.
  SendMessageW(GetParent(page), PSM_CHANGED, WPARAM(page), 0);
}

void RenameProfile(HWND page, PageBlock* block) {
  ProfileItem item{};
  LRESULT entry = SelectedEntry(page);
  if (!ItemOf(page, block, entry, &item)) return;
  std::string name = EntryText(page, entry);
  if (RunNameDialog(page, block, kRenameTemplate, &name) != IDOK) return;
  ProfileRequest request = MakeRequest(block->sheet, KeyOf(item), name.c_str());
  if (Operation(block->sheet, 33, &request) != kProfileOk) {
    Failed(page, block);
    return;
  }
  // A list box cannot change an entry's text, so the entry is deleted and added under the new
  // name. The item index is saved first and carried over, because the profile's key stays the
  // same.
  LRESULT data = SendDlgItemMessageA(page, kList, LB_GETITEMDATA, WPARAM(entry), 0);
  SendDlgItemMessageA(page, kList, LB_DELETESTRING, WPARAM(entry), 0);
  LRESULT added = SendDlgItemMessageA(page, kList, LB_ADDSTRING, 0, LPARAM(name.c_str()));
  if (added >= 0) {
    SendDlgItemMessageA(page, kList, LB_SETITEMDATA, WPARAM(added), data);
    // Deleting the entry dropped the selection, and sorting may have placed the new one elsewhere,
    // so it is selected by the returned index.
    SendDlgItemMessageA(page, kList, LB_SETCURSEL, WPARAM(added), 0);
  } else {
    // No entry refers to the item any more, so it returns to the free chain.
    ReleaseItem(block, LONG(data));
  }
  ShowCurrentName(page, block);
  UpdateProfileButtons(page, block);
}

void SaveProfile(HWND page, PageBlock* block) {
  // Remembered so that the end of the function can tell whether saving changed which profile is
  // current; only then is the frame told.
  ProfileKey before = CurrentKey(block->sheet);
  ProfileItem item{};
  LRESULT entry = SelectedEntry(page);
  if (!ItemOf(page, block, entry, &item)) return;
  std::string name = EntryText(page, entry);
  if (ShowProfileMessage(page, kOverwriteQuestion, name, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    ProfileRequest request = MakeRequest(block->sheet, KeyOf(item), name.c_str());
    if (Operation(block->sheet, 30, &request) == kProfileOk) {
      // The selection moves to the current profile, and the name and the buttons follow it.
      SelectCurrent(page, block);
      ShowCurrentName(page, block);
      UpdateProfileButtons(page, block);
    } else {
      ShowProfileMessage(page, kFailed, "", MB_OK | MB_ICONSTOP);
      RebuildProfileList(page, block);
    }
  }
  if (!(CurrentKey(block->sheet) == before)) SendMessageW(GetParent(page), PSM_CHANGED, WPARAM(page), 0);
}

void DeleteProfile(HWND page, PageBlock* block) {
  // Needed twice: to see whether the deleted profile was the current one, and to decide at the end
  // whether the frame must be told.
  ProfileKey before = CurrentKey(block->sheet);
  ProfileItem item{};
  LRESULT entry = SelectedEntry(page);
  if (!ItemOf(page, block, entry, &item)) return;
  std::string name = EntryText(page, entry);
  if (ShowProfileMessage(page, kDeleteQuestion, name, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    ProfileRequest request = MakeRequest(block->sheet, KeyOf(item), name.c_str());
    if (Operation(block->sheet, 31, &request) == kProfileOk) {
      LRESULT data = SendDlgItemMessageA(page, kList, LB_GETITEMDATA, WPARAM(entry), 0);
      SendDlgItemMessageA(page, kList, LB_DELETESTRING, WPARAM(entry), 0);
      ReleaseItem(block, LONG(data));
      LRESULT count = SendDlgItemMessageA(page, kList, LB_GETCOUNT, 0, 0);
      // The following entry moves into the freed place and is selected. Deleting entry 4 of 5
      // leaves 4 entries, so entry 3 is taken; deleting the only one gives -1, no selection.
      LRESULT next = entry < count ? entry : count - 1;
      SendDlgItemMessageA(page, kList, LB_SETCURSEL, WPARAM(next), 0);
      // The settings must not go on naming a deleted profile. Clearing the key also makes the
      // comparison below send PSM_CHANGED.
      if (KeyOf(item) == before) ClearCurrentKey(block->sheet);
      ShowCurrentName(page, block);
      UpdateProfileButtons(page, block);
    } else {
      Failed(page, block);
    }
  }
  if (!(CurrentKey(block->sheet) == before)) SendMessageW(GetParent(page), PSM_CHANGED, WPARAM(page), 0);
  ProfileItem now{};
  // A built-in profile allows no deletion, so the Delete button is disabled by now and the list
  // takes the focus.
  if (Selected(page, block, &now) && now.kind == kProfileBuiltIn) SetFocus(GetDlgItem(page, kList));
}

// Asks before leaving a selected profile that is not the current one: TRUE keeps the
// user on the page.
BOOL ConfirmPendingProfile(HWND page, PageBlock* block) {
  ProfileKey current = CurrentKey(block->sheet);
  ProfileItem item{};
  LRESULT entry = SelectedEntry(page);
  bool selected = ItemOf(page, block, entry, &item);
  // No selection counts as the all-zero key. With no current profile either, the two match and no
  // question is asked; with one, the question shows the text for no current profile.
  ProfileKey chosen = selected ? KeyOf(item) : ProfileKey{};
  if (chosen == current) return FALSE;
  std::string name = selected ? EntryText(page, entry) : LanguageText(kNoCurrentText, kNameChars);
  if (ShowProfileMessage(page, kApplyFirst, name, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  // The user stays because of a wish to apply first, so Apply becomes the default button and gets
  // the focus.
  MakeDefault(page, kApply);
  return TRUE;
}

void RunProfileWizard(HWND page, PageBlock* block) {
  SheetState* sheet = block->sheet;
  HMODULE library = LoadProfileLibrary();
  if (!library) return;
  auto wizard = reinterpret_cast<DWORD(WINAPI*)(ProfileWizardRequest*)>(
      reinterpret_cast<void*>(GetProcAddress(library, "DrvProfileWizard")));
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (wizard && access) {
    WORD size = 0;
    // The first call, without a buffer, asks for the size; the second fetches the data.
    access(sheet, kCbaGetSheetDevmode, nullptr, &size);
    std::vector<BYTE> devmode(size);
    // The size is checked again after the second call, so a larger value reported then cannot make
    // the wizard read past the buffer.
    if (size && access(sheet, kCbaGetSheetDevmode, devmode.data(), &size) == 0 && size <= devmode.size()) {
      char help[256] = {};
      // One byte less than the buffer is offered, so its last byte stays zero and the path is
      // terminated in any case.
      if (sheet->helpFile) WideCharToMultiByte(CP_ACP, 0, sheet->helpFile, -1, help, sizeof help - 1, nullptr, nullptr);
      ProfileWizardRequest request{sizeof request, 2, sheet->printerNameA, help, page, 2, devmode.data(), DWORD(size)};
      wizard(&request);
    }
  }
  // Released only after the wizard has returned, since its code lies in this library.
  FreeLibrary(library);
}

void ActivateConfigurationsPage(HWND page, PageBlock* block) {
  RebuildProfileList(page, block);
  // Loaded only to learn whether it is available, because New and the wizard work through it; it
  // is loaded again when they run.
  HMODULE library = LoadProfileLibrary();
  if (!library) {
    EnableWindow(GetDlgItem(page, kNew), FALSE);
    EnableWindow(GetDlgItem(page, kWizard), FALSE);
  } else {
    FreeLibrary(library);
    // Posted rather than sent, so New gets the default style and the focus after the frame has
    // finished the activation.
    if (SelectedEntry(page) == LB_ERR) PostMessageW(page, WM_COMMAND, kMakeNewDefault, 0);
  }
  // Comes last, because the rebuild above sets button states of its own.
  if (!block->sheet->mayChange)
    for (int id : kDisabledWithoutChanges) EnableWindow(GetDlgItem(page, id), FALSE);
}

void DrawEntry(HWND page, const PageBlock* block, const DRAWITEMSTRUCT* d) {
  // An empty list asks for drawing with item -1 when its focus changes; without the focus there is
  // nothing to draw.
  if (d->itemID == UINT(-1) && !(d->itemState & ODS_FOCUS)) return;
  ProfileItem item{};
  bool known = d->itemID != UINT(-1) && ItemOf(page, block, LRESULT(d->itemID), &item);
  // Only a user's own profile is drawn blue. Built-in and administrator profiles, and an entry
  // whose item cannot be found, take the other colour.
  COLORREF colour = known && item.kind == kProfileUser ? kUserColour : kAdminColour;
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  HBRUSH brush = selected ? CreateSolidBrush(colour) : GetSysColorBrush(COLOR_WINDOW);
  FillRect(d->hDC, &d->rcItem, brush);
  // Only the solid brush was created here; the system colour brush belongs to the system and must
  // not be deleted.
  if (selected) DeleteObject(brush);
  if (d->itemID != UINT(-1)) {
    std::string text = EntryText(page, LRESULT(d->itemID));
    HGDIOBJ font = SelectObject(d->hDC, reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(page, kList, WM_GETFONT, 0, 0)));
    SetBkMode(d->hDC, TRANSPARENT);
    SetTextColor(d->hDC, selected ? RGB(255, 255, 255) : colour);
    RECT r = d->rcItem;
    r.left += 2;
    // DT_NOPREFIX keeps an ampersand in a profile name visible instead of turning it into an
    // underline.
    DrawTextA(d->hDC, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SIZE extent{};
    GetTextExtentPoint32A(d->hDC, text.c_str(), int(text.size()), &extent);
    LRESULT width = SendDlgItemMessageA(page, kList, LB_GETHORIZONTALEXTENT, 0, 0);
    // The scroll width only grows: a text 196 pixels wide asks for 200, and shorter texts drawn
    // later leave it so.
    if (extent.cx + 4 > width) SendDlgItemMessageA(page, kList, LB_SETHORIZONTALEXTENT, WPARAM(extent.cx + 4), 0);
    // The font belongs to the list box; the device context gets its old one back before it is
    // returned.
    if (font) SelectObject(d->hDC, font);
  }
  bool focus = (d->itemState & ODS_FOCUS) != 0;
  // With nothing selected the focus frame goes to the first entry, so keyboard users still see
  // where they are.
  if (focus && (selected || (SelectedEntry(page) == LB_ERR && d->itemID == 0))) DrawFocusRect(d->hDC, &d->rcItem);
}

BOOL OnCommand(HWND page, PageBlock* block, int id, UINT code) {
  switch (id) {
    case kList:
      if (code == LBN_SELCHANGE) UpdateProfileButtons(page, block);
      return TRUE;
    case kApply: ApplySelectedProfile(page, block); return TRUE;
    case kNew: CreateProfile(page, block); return TRUE;
    case kRename: RenameProfile(page, block); return TRUE;
    case kSave: SaveProfile(page, block); return TRUE;
    case kDelete: DeleteProfile(page, block); return TRUE;
    case kWizard:
      // A TRUE answer means the user wants to apply the selected profile first, so the wizard does
      // not start.
      if (!ConfirmPendingProfile(page, block)) RunProfileWizard(page, block);
      return TRUE;
    // Not a button press: ActivateConfigurationsPage posts this id to the page.
    case kMakeNewDefault: MakeDefault(page, kNew); return TRUE;
    default: return FALSE;
  }
}

BOOL OnNotify(HWND page, PageBlock* block, const NMHDR* header, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  switch (header->code) {
    case PSN_SETACTIVE:
      ActivateConfigurationsPage(page, block);
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      // TRUE as the message result refuses the change of page; FALSE lets it go ahead. The return
      // value itself only says that the notification was handled.
      SetWindowLongW(page, DWL_MSGRESULT, ConfirmPendingProfile(page, block));
      return TRUE;
    case PSN_APPLY:
      HandlePageFrameMessage(page, WM_NOTIFY, wParam, lParam, PageRole::Configurations, &result);
      return TRUE;
    case PSN_HELP: WinHelpW(page, block->sheet->helpFile, HELP_FINDER, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

ZB_EXPORT DWORD WINAPI EnumPersProfCallback(DWORD context, const ProfileDescription* record) {
  auto* c = reinterpret_cast<EnumContext*>(uintptr_t(context));
  // Returns 0 for an entry added, 1 for a record passed over, and 3 when the table or the list
  // cannot take another one.
  if (!c || !c->block || !record) return 1;
  bool builtIn = record->kind == kProfileBuiltIn;
  std::string name;
  if (builtIn) {
    if (record->identity.subtype != kProfileFactory && record->identity.subtype != kProfileInstalled) return 1;
    // Built-in profiles are named in the dialog's language and not by the record; other kinds must
    // bring a name or are passed over.
    name = LanguageText(record->identity.subtype == kProfileFactory ? kFactoryName : kInstalledName, kNameChars);
  } else if (record->displayName) {
    name.assign(record->displayName, strnlen(record->displayName, kNameChars));
  }
  if (name.empty()) return 1;
  // The item is taken before the entry is added, so an entry never stays in the list without one;
  // if adding fails, the item goes back.
  LONG index = TakeItem(c->block, AccessOf(c->block->sheet, record->kind), {record->kind, record->identity});
  if (index < 0) return 3;
  LRESULT entry = SendDlgItemMessageA(c->page, kList, LB_ADDSTRING, 0, LPARAM(name.c_str()));
  if (entry < 0) {
    ReleaseItem(c->block, index);
    return 3;
  }
  SendDlgItemMessageA(c->page, kList, LB_SETITEMDATA, WPARAM(entry), index);
  return 0;
}

// Adds nothing and answers each record with 3, the value the callback above gives when it cannot
// add an entry.
ZB_EXPORT DWORD WINAPI EnumSpecPersProfCallback(DWORD, const ProfileDescription*) { return 3; }

ZB_EXPORT INT_PTR CALLBACK DlgCfg_EnterNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null before WM_INITDIALOG, after WM_DESTROY and when the record was refused, so each message
  // that needs the state tests it first.
  auto* state = reinterpret_cast<NameDialogState*>(GetWindowLongW(dialog, GWL_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      auto* record = reinterpret_cast<NameDialogRecord*>(lParam);
      if (!record || !record->name) return FALSE;
      // Its own background brush, deleted with the dialog: the class's brush stays.
      state = new NameDialogState{record, std::string(record->name, strnlen(record->name, record->size)),
                                  CreateSolidBrush(RGB(192, 192, 192)), false};
      // Stored before the controls are touched, because setting the edit text can send EN_CHANGE
      // back to this procedure.
      SetWindowLongW(dialog, GWL_USERDATA, LONG(reinterpret_cast<uintptr_t>(state)));
      SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | LONG(WS_EX_CONTEXTHELP));
      SendDlgItemMessageW(dialog, kNameEdit, EM_LIMITTEXT, kTypedNameChars, 0);
      if (HWND frame = GetParent(record->page)) {
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0));
        if (font)
          for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_SETFONT, WPARAM(font), FALSE);
      }
      if (!state->oldName.empty()) SetDlgItemTextA(dialog, kNameEdit, state->oldName.c_str());
      // The unchanged old name, or an empty box, is no valid answer; OK is enabled once EN_CHANGE
      // sees a different text.
      EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      return TRUE;
    }
    // For this message a dialog procedure returns the brush directly and not through
    // DWL_MSGRESULT.
    case WM_CTLCOLORDLG: return state ? INT_PTR(state->background) : FALSE;
    case WM_ERASEBKGND:
      if (!state) return FALSE;
      {
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, state->background);
      }
      // Tells the system that the background has been erased, so the class brush is not painted
      // over it.
      SetWindowLongW(dialog, DWL_MSGRESULT, 1);
      return TRUE;
    case WM_COMMAND: {
      if (!state) return FALSE;
      int id = LOWORD(wParam);
      if (id == kNameEdit && HIWORD(wParam) == EN_CHANGE) {
        char text[kNameChars + 1] = {};
        GetDlgItemTextA(dialog, kNameEdit, text, sizeof text);
        // The comparison ignores case, so changing only "draft" to "Draft" leaves OK disabled.
        EnableWindow(GetDlgItem(dialog, IDOK), text[0] && lstrcmpiA(text, state->oldName.c_str()) != 0);
        return TRUE;
      }
      if (id == IDOK) {
        NameDialogRecord* r = state->record;
        std::vector<char> text(size_t(r->size) + 1, '\0');
        GetDlgItemTextA(dialog, kNameEdit, text.data(), int(text.size()));
        std::string name(text.data());
        // Cuts spaces at both ends: two spaces, "Draft" and two more give positions 2 and 6, and
        // so five characters from 2. Text of spaces alone becomes empty and is refused below.
        size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
        name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
        WORD refusal = 0;
        if (name.empty() || name.find('"') != std::string::npos) {
          refusal = r->invalidText;
        } else {
          // Compares with the names the page's list shows, without regard to case. The profile
          // being renamed is among them, so "Draft " for "Draft" enables OK but is refused here as
          // existing.
          LRESULT count = SendDlgItemMessageA(r->page, kList, LB_GETCOUNT, 0, 0);
          for (LRESULT i = 0; i < count && !refusal; ++i)
            if (lstrcmpiA(EntryText(r->page, i).c_str(), name.c_str()) == 0) refusal = r->existsText;
        }
        if (refusal) {
          // When trimming left nothing, the message shows what was actually typed.
          ShowProfileMessage(dialog, refusal, name.empty() ? std::string(text.data()) : name, MB_OK | MB_ICONWARNING);
          SetDlgItemTextA(dialog, kNameEdit, state->oldName.c_str());
          SendDlgItemMessageW(dialog, kNameEdit, EM_SETSEL, 0, -1);
          SetFocus(GetDlgItem(dialog, kNameEdit));
          return TRUE;
        }
        // Clearing all size + 1 bytes first leaves the copied name terminated, even at full
        // length.
        memset(r->name, 0, size_t(r->size) + 1);
        memcpy(r->name, name.data(), std::min(name.size(), size_t(r->size)));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (id == IDHELP) {
        WinHelpW(dialog, state->record->helpFile, HELP_FINDER, 0);
        // Remembered so that closing the dialog shuts the help only if it was opened from here.
        state->helpOpened = true;
        return TRUE;
      }
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return state && ShowContextHelp(message, wParam, lParam, state->record->helpFile, kNameHelpTable) ? TRUE : FALSE;
    case WM_DESTROY:
      if (state) {
        if (state->helpOpened) WinHelpW(dialog, state->record->helpFile, HELP_QUIT, 0);
        DeleteObject(state->background);
        delete state;
        // Cleared because messages still arrive after WM_DESTROY and would otherwise use the
        // deleted state.
        SetWindowLongW(dialog, GWL_USERDATA, 0);
      }
      return TRUE;
    default: return FALSE;
  }
}

ZB_PAGE_PROC(CnfgDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    // GPTR gives fixed, zeroed memory, whose handle is the pointer itself; that is why the cast
    // below needs no lock.
    HGLOBAL handle = GlobalAlloc(GPTR, sizeof(PageBlock));
    if (!handle) {
      EndDialog(page, 2);
      return FALSE;
    }
    auto* block = reinterpret_cast<PageBlock*>(handle);
    // Must come first, as the sheet state read next is attached to the page by then. The block is
    // not stored in the window yet, so each failure here frees it directly.
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Configurations, &result)) {
      GlobalFree(handle);
      return FALSE;
    }
    block->sheet = PageSheetState(page);
    // Zero would name item 0, so the heads need an explicit -1 before the first GrowTable chains
    // the new items.
    block->freeHead = block->usedHead = -1;
    if (!GrowTable(block)) {
      GlobalFree(handle);
      EndDialog(page, 2);
      return FALSE;
    }
    // Stored only when complete, so other messages see either no block or a usable one.
    SetWindowLongW(page, GWL_USERDATA, LONG(reinterpret_cast<uintptr_t>(block)));
    EnsureSummaryWindow(page, block->sheet);
    return result;
  }
  PageBlock* block = Block(page);
  if (!block || !block->sheet) return FALSE;
  switch (message) {
    case WM_NOTIFY:
      return lParam ? OnNotify(page, block, reinterpret_cast<const NMHDR*>(lParam), wParam, lParam) : FALSE;
    case WM_COMMAND: return OnCommand(page, block, LOWORD(wParam), HIWORD(wParam));
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!d || d->CtlID != UINT(kList)) return FALSE;
      DrawEntry(page, block, d);
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return ShowContextHelp(message, wParam, lParam, block->sheet->helpFile, kHelpTable) ? TRUE : FALSE;
    case WM_DESTROY: {
      SheetState* sheet = block->sheet;
      // The summary window goes while the block and its sheet pointer are still valid.
      DestroySummaryWindow(sheet);
      if (block->table) GlobalFree(block->table);
      // Cleared before the block is freed, so later messages find null in Block and return early.
      SetWindowLongW(page, GWL_USERDATA, 0);
      GlobalFree(block);
      return TRUE;
    }
    default: return FALSE;
  }
}
