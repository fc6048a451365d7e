// The stand-in's file-open dialog: tests script what the user chooses and read what each
// dialog was asked.
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct FileDialogCall {
  std::string initialFolder;  // UTF-8
  std::vector<std::pair<std::string, std::string>> filters;  // {description, pattern}
  DWORD filterIndex = 0;
  DWORD flags = 0;
  DWORD fileChars = 0;   // nMaxFile
  DWORD titleChars = 0;  // nMaxFileTitle
  std::string chosen;    // what the dialog answered, empty when it was cancelled
};
ZB_API std::vector<FileDialogCall> RecordedFileDialogs();
ZB_API void ClearFileDialogs();
// The choices of the next dialogs, in order: a Windows path, or nothing for Cancel. A
// dialog without a scripted choice is cancelled. With OFN_FILEMUSTEXIST (or
// OFN_PATHMUSTEXIST) a path whose file (or folder) does not exist is not accepted: the
// dialog is cancelled, as a user would give up on it.
ZB_API void ScriptFileDialogChoices(const std::vector<std::optional<std::string>>& choices);

}  // namespace standin
