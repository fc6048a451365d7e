// The manual-duplex instructions: a topmost dialog that plays a loop of pictures from
// the resource library's frame tables and highlights the text of the step shown. Run in
// the printing process or, by default, by the system's DLL runner in a process of its own.
//
// The resource library is only read: it is mapped as data (no code of it runs), and a
// bare name is taken from this library's own folder, never from the search path.
#include <dialogs/job_dialogs.h>

#include <dialogs/controls/custom_controls.h>
#include <dialogs/language_library.h>
#include <win/dialog.h>
#include <win/gdi.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messages.h>
#include <win/nls.h>
#include <win/paint.h>

#include <cstring>
#include <string>

namespace {

// The text of step n is control kFirstStep + n, so step 2 is control 5260.
constexpr int kPicture = 5257, kFirstStep = 5258, kClose = 6724;
constexpr WORD kFrameType = 300;
constexpr size_t kLineLimit = 256;  // characters of a command line
constexpr UINT_PTR kTimerId = 1;

// One entry of the frame table, laid out as in the resource because the bytes are copied straight
// over an array of these. Changing a field changes how existing tables are read; the size check
// below guards against padding.
struct Frame {
  WORD bitmap, milliseconds, step;
};
static_assert(sizeof(Frame) == 6);

// State of one showing. showManualDuplexDlgW allocates it zeroed and frees it and the library
// after the modal dialog ends; the timer, frames and brushes belong to the dialog and go in
// Destroy. A count of 0 means there is nothing to animate, and `frames` must not be indexed then.
struct DuplexRecord {
  HMODULE library;
  int kind;
  UINT_PTR timer;
  Frame* frames;
  DWORD count;
  DWORD current;
  HBRUSH face, info;
};

// Null until Init has stored the record and again after Destroy, so the dialog procedure must test
// it.
DuplexRecord* RecordOf(HWND dialog) { return reinterpret_cast<DuplexRecord*>(GetWindowLongW(dialog, DWL_USER)); }

// A separator ends a token wherever it stands, so the library path can hold neither a space nor a
// comma.
bool Separator(char16_t c) { return c == u' ' || c == u',' || c == u'\n' || c == u'\t'; }

// The tokens of the line: the kind (decimal, its low 16 bits used) and the library path.
bool ParseLine(const WCHAR* line, int* kind, std::u16string* path) {
  std::u16string text(line);
  std::u16string tokens[2];
  size_t i = 0;
  for (std::u16string& token : tokens) {
    while (i < text.size() && Separator(text[i])) ++i;
    while (i < text.size() && !Separator(text[i])) token += text[i++];
  }
  // Both tokens are required; anything after the second is ignored.
  if (tokens[0].empty() || tokens[1].empty()) return false;
  DWORD value = 0;
  for (char16_t c : tokens[0]) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + DWORD(c - u'0');
    if (value > 0xFFFFFFFu) return false;
  }
  *kind = int(WORD(value));
  *path = tokens[1];
  // The kind is tested after the cut to 16 bits: 65537 counts as 1, while 65536 becomes 0 and is
  // refused.
  return *kind != 0;
}

std::string Narrow(const std::u16string& text) {
  // With a length of -1 the count includes the closing zero, which the resize below takes off
  // again: "ab" gives 3 and ends as 2 characters. An empty result tells the caller that the
  // conversion failed or the text was empty.
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string narrow(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), n, nullptr, nullptr);
  narrow.resize(size_t(n - 1));
  return narrow;
}

// A bare name is looked for beside this library only.
HMODULE LoadResourceLibrary(const std::u16string& path) {
  std::string name = Narrow(path);
  if (name.empty()) return nullptr;
  if (name.find_first_of("\\/:") == std::string::npos) {
    char own[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(DialogLibraryModule(), own, MAX_PATH);
    std::string folder(own, n);
    size_t cut = folder.find_last_of('\\');
    // A returned length of MAX_PATH means that the module path was cut, so no folder can be taken
    // from it.
    if (n == 0 || n >= MAX_PATH || cut == std::string::npos) return nullptr;
    // The cut + 1 keeps the backslash between the folder and the name.
    name = folder.substr(0, cut + 1) + name;
  }
  return LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Invalidating the text makes it ask for its colours again through WM_CTLCOLORSTATIC, where
// StepColours decides whether it is the highlighted one.
void RepaintStep(HWND dialog, const DuplexRecord* record) {
  if (HWND text = GetDlgItem(dialog, kFirstStep + record->frames[record->current].step))
    InvalidateRect(text, nullptr, TRUE);
}

void ShowFrame(HWND dialog, DuplexRecord* record) {
  const Frame& frame = record->frames[record->current];
  SendDlgItemMessageW(dialog, kPicture, WM_USER + 1, 0, LPARAM(MAKEINTRESOURCEW(frame.bitmap)));
  RepaintStep(dialog, record);
  // Setting a timer with the same id replaces the running one, so each frame gets its own
  // duration.
  record->timer = SetTimer(dialog, kTimerId, frame.milliseconds, nullptr);  // 0 waits the shortest time
}

void Init(HWND dialog, DuplexRecord* record) {
  // The record is stored first because RecordOf finds it there for every later message.
  SetWindowLongW(dialog, DWL_USER, LONG(reinterpret_cast<uintptr_t>(record)));
  record->current = 0;
  // Only kinds 1 and 2 have a frame table; kind 3 keeps a count of 0 and shows its template
  // without animation.
  if (record->kind == 1 || record->kind == 2) {
    DWORD size = CopyModuleResource(record->library, kFrameType, WORD(record->kind), nullptr, 0);
    // Whole entries only.
    DWORD count = size / sizeof(Frame);
    // A 20-byte table gives 3 frames. The buffer still takes all 20 bytes, since
    // CopyModuleResource copies nothing into a smaller one.
    if (count) {
      record->frames = static_cast<Frame*>(LocalAlloc(LPTR, size));
      if (record->frames && CopyModuleResource(record->library, kFrameType, WORD(record->kind), record->frames, size))
        record->count = count;
    }
  }
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!record->count) return;
  // The picture control gets the library before ShowFrame sends it the first bitmap id.
  SendDlgItemMessageW(dialog, kPicture, WM_USER + 2, 0, LPARAM(record->library));
  ShowFrame(dialog, record);
}

INT_PTR StepColours(HWND dialog, DuplexRecord* record, HDC dc, HWND control) {
  bool current = GetDlgCtrlID(control) == kFirstStep + record->frames[record->current].step;
  // Each brush is made at its first use and kept in the record. The system paints with the
  // returned brush after this call, so it must not be deleted here; Destroy does that.
  HBRUSH& brush = current ? record->info : record->face;
  if (!brush) brush = CreateSolidBrush(GetSysColor(current ? COLOR_INFOBK : COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(current ? COLOR_INFOTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(current ? COLOR_INFOBK : COLOR_BTNFACE));
  return INT_PTR(brush);
}

void Destroy(HWND dialog, DuplexRecord* record) {
  if (record->face) DeleteObject(record->face);
  if (record->info) DeleteObject(record->info);
  record->face = record->info = nullptr;
  if (record->frames) LocalFree(record->frames);
  record->frames = nullptr;
  record->count = 0;
  if (record->timer) KillTimer(dialog, kTimerId);
  record->timer = 0;
  // Clearing the pointer makes the dialog procedure ignore messages that arrive after this one.
  // The record itself stays allocated, because showManualDuplexDlgW still holds it.
  SetWindowLongW(dialog, DWL_USER, 0);
}

}  // namespace

ZB_EXPORT DWORD WINAPI CopyModuleResource(HMODULE module, WORD type, WORD name, void* buffer, DWORD size) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(name), MAKEINTRESOURCEW(type));
  if (!found) return 0;
  DWORD length = SizeofResource(module, found);
  if (!buffer) return length;
  // The length is returned here too, although nothing was copied, so a nonzero answer alone does
  // not prove a copy. Init passes exactly the size it asked for and so never gets here.
  if (size < length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return length;
  }
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return 0;
  memcpy(buffer, data, length);
  return length;
}

ZB_EXPORT INT_PTR CALLBACK ManualDuplexDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog, reinterpret_cast<DuplexRecord*>(lParam));
    return TRUE;
  }
  DuplexRecord* record = RecordOf(dialog);
  // Messages that come before WM_INITDIALOG find no record and get the default handling.
  if (!record) return FALSE;
  switch (message) {
    case WM_TIMER:
      if (!record->count) return FALSE;
      // The order matters: the old step is repainted while `current` still names it, then the
      // index moves and ShowFrame repaints the new step. Both repaints happen later, so the old
      // text then finds itself no longer current. With 3 frames the index runs 0, 1, 2, 0.
      RepaintStep(dialog, record);
      record->current = (record->current + 1) % record->count;
      ShowFrame(dialog, record);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // Without frames there is no current step to compare with, so the texts keep their default
      // colours.
      if (!record->count) return FALSE;
      return StepColours(dialog, record, HDC(wParam), HWND(lParam));
    // The picture control is told of the activation, and FALSE leaves the dialog's own handling in
    // place.
    case WM_ACTIVATE: SendDlgItemMessageW(dialog, kPicture, WM_ACTIVATE, wParam, lParam); return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kClose || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY: Destroy(dialog, record); return TRUE;
    default: return FALSE;
  }
}

ZB_EXPORT void WINAPI showManualDuplexDlgW(HWND owner, HINSTANCE, LPCWSTR commandLine, int) {
  if (!commandLine || !LanguageLibrary()) return;
  size_t length = 0;
  while (length <= kLineLimit && commandLine[length]) ++length;
  // The count stops at 257, so an overlong line is refused without being read to its end; 256
  // characters still pass.
  if (length > kLineLimit) return;
  int kind = 0;
  std::u16string path;
  if (!ParseLine(commandLine, &kind, &path)) return;
  HMODULE library = LoadResourceLibrary(path);
  if (!library) return;
  auto* record = static_cast<DuplexRecord*>(LocalAlloc(LPTR, sizeof(DuplexRecord)));
  if (record) {
    record->library = library;
    record->kind = kind;
    // A kind above 3 has no template, so no dialog opens and only the clean-up below runs.
    WORD templateId = kind == 1 ? 5051 : kind == 2 ? 5052 : kind == 3 ? 5053 : 0;
    if (templateId)
      DialogBoxParamW(LanguageLibrary(), MAKEINTRESOURCEW(templateId), owner, ManualDuplexDlgProc, LPARAM(record));
    LocalFree(record);
  }
  // The library is released only after the modal dialog has returned, since the dialog reads its
  // tables and pictures while it runs.
  FreeLibrary(library);
}

ZB_EXPORT void WINAPI showManualDuplexDlgA(HWND owner, HINSTANCE instance, LPCSTR commandLine, int show) {
  if (!commandLine) return;
  // At most 257 characters are converted: one more than a line may hold, so a longer
  // one is still refused.
  WCHAR wide[kLineLimit + 2] = {};
  int n = MultiByteToWideChar(CP_ACP, 0, commandLine, int(strnlen(commandLine, kLineLimit + 1)), wide,
                              int(kLineLimit + 1));
  // A failed conversion ends here. An empty line also converts to 0 characters but goes on, and
  // ParseLine refuses it for want of tokens.
  if (n <= 0 && commandLine[0]) return;
  wide[n > 0 ? n : 0] = 0;
  showManualDuplexDlgW(owner, instance, wide, show);
}
