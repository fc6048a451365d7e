// AppendJournal (see journal.h), through the platform's file calls so that the journal
// lands in the machine.
#include "outside/common/journal.h"

#include <win/files.h>
#include <win/handles.h>

// Appends lines to a journal and reads small text files whole, opening and closing the file within
// each call so that no handle outlives it. A line and its line feed go out in one write on an
// append-only handle, which creates the file if needed.
void AppendJournal(const char* journal, const std::string& line) {
  HANDLE file = CreateFileA(journal, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string JournalText(const char* text) { return text ? text : "(null)"; }

std::optional<std::string> ReadMachineText(const std::string& path, unsigned long limit) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string text;
  DWORD size = GetFileSize(file, nullptr);
  if (size != INVALID_FILE_SIZE && size <= limit) {
    text.resize(size);
    DWORD read = 0;
    if (!ReadFile(file, text.data(), size, &read, nullptr)) read = 0;
    // Cuts the text to the bytes that arrived, so a short or failed read leaves no trailing NULs.
    text.resize(read);
  }
  CloseHandle(file);
  return text;
}
