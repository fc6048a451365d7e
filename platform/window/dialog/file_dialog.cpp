// The file-open dialog (win/commdlg.h, standin/file_dialog.h): answered from the choices
// a test scripted, each call recorded.
#include <standin/file_dialog.h>
#include <standin/system.h>
#include <win/commdlg.h>
#include <win/files.h>
#include <win/kernel.h>

#include <cstring>

#include <deque>
#include <mutex>

namespace standin {
namespace {

// Stands in for the user of a file-open dialog. A test queues choices, GetOpenFileNameW takes the
// front one, checks it against the caller's flags and buffers, fills the caller's record, and
// appends what it was asked and answered to the list of calls. The lock guards both lists and is
// held just for taking a choice and for storing a call, not during the file checks between them.
std::mutex g_lock;
std::vector<FileDialogCall> g_calls;
// A choice without a value is a cancelled dialog, and so is an empty queue.
std::deque<std::optional<std::string>> g_choices;

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

std::string Narrow(const WCHAR* text) { return text ? WideToUtf8(std::u16string_view(text, Length(text))) : ""; }

// The filter's pairs: texts ended by NUL, the list by an empty text.
std::vector<std::pair<std::string, std::string>> Filters(const WCHAR* filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!filter) return pairs;
  while (*filter) {
    std::string description = Narrow(filter);
    filter += Length(filter) + 1;
    std::string pattern = Narrow(filter);
    // A description without a pattern leaves the pointer on the list's final NUL; stepping over it
    // would read past the filter. The pair is kept with an empty pattern and the loop ends.
    if (*filter) filter += Length(filter) + 1;
    pairs.emplace_back(description, pattern);
  }
  return pairs;
}

// With folderOnly the last part of the path is cut off and the rest must be a directory; a bare
// name has no folder to check and passes. Otherwise the path must exist and not be a directory.
bool Exists(const std::u16string& path, bool folderOnly) {
  std::u16string target = path;
  if (folderOnly) {
    size_t cut = target.find_last_of(u'\\');
    if (cut == std::u16string::npos) return true;
    target.resize(cut);
  }
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return folderOnly ? (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::vector<FileDialogCall> RecordedFileDialogs() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_calls;
}

void ClearFileDialogs() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.clear();
  g_choices.clear();
}

void ScriptFileDialogChoices(const std::vector<std::optional<std::string>>& choices) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_choices.assign(choices.begin(), choices.end());
}

}  // namespace standin

BOOL WINAPI GetOpenFileNameW(OPENFILENAMEW* record) {
  using namespace standin;
  // A record of another size is refused before a choice is taken, and the call is not recorded.
  if (!record || (record->lStructSize != sizeof(OPENFILENAMEW) &&
                  record->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FileDialogCall call;
  call.initialFolder = Narrow(record->lpstrInitialDir);
  call.filters = Filters(record->lpstrFilter);
  call.filterIndex = record->nFilterIndex;
  call.flags = record->Flags;
  call.fileChars = record->nMaxFile;
  call.titleChars = record->nMaxFileTitle;
  std::optional<std::string> choice;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_choices.empty()) {
      choice = g_choices.front();
      g_choices.pop_front();
    }
  }
  std::u16string path = choice ? Utf8ToWide(*choice) : std::u16string();
  // A choice that fails a check becomes a cancel. It is used up all the same, and the call is
  // recorded without a chosen file.
  if (choice && (record->Flags & OFN_FILEMUSTEXIST) && !Exists(path, false)) choice.reset();
  if (choice && (record->Flags & OFN_PATHMUSTEXIST) && !Exists(path, true)) choice.reset();
  // The choice must fit the caller's buffers with its terminator.
  size_t name = path.find_last_of(u'\\');
  std::u16string title = name == std::u16string::npos ? path : path.substr(name + 1);
  if (choice && (!record->lpstrFile || path.size() + 1 > record->nMaxFile)) choice.reset();
  if (choice && record->lpstrFileTitle && title.size() + 1 > record->nMaxFileTitle) choice.reset();
  if (choice) {
    memcpy(record->lpstrFile, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    if (record->lpstrFileTitle) memcpy(record->lpstrFileTitle, title.c_str(), (title.size() + 1) * sizeof(WCHAR));
    // Both offsets count characters from the start of the path: C:\data\a.txt gives 8 for the name
    // and 10 for the extension. A name without a dot gives 0 for the extension.
    record->nFileOffset = WORD(name == std::u16string::npos ? 0 : name + 1);
    size_t dot = title.find_last_of(u'.');
    record->nFileExtension = WORD(dot == std::u16string::npos ? 0 : record->nFileOffset + dot + 1);
    call.chosen = *choice;
  }
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(call);
  }
  return choice ? TRUE : FALSE;
}
