// ZBQRN4LU.DLL, the family's network conversion library. ConvertDataForNetwork only
// confirms the library. runConvertW (wide) and runConvert (the DLL runner's ANSI form)
// take the conversion's arguments, separated by U+0001: the document, the printer, the
// temporary file holding the job and the application's output name. Each call is
// journaled in C:\WINDOWS\TEMP\zbqrn4lu.txt with its arguments (U+0001 written "<01>") and
// the temporary file's size (-1 when it cannot be opened); then the file is deleted.
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>

#include <string>

#include "outside/common/journal.h"

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4lu.txt";

void Convert(const char* call, const std::u16string& arguments) {
  std::string shown;
  for (char16_t c : arguments)
    shown += c == 0x0001 ? std::string("<01>") : standin::WideToUtf8(std::u16string(1, c));
  std::u16string temp;
  size_t first = arguments.find(u'\x0001');
  size_t second = first == std::u16string::npos ? first : arguments.find(u'\x0001', first + 1);
  size_t third = second == std::u16string::npos ? second : arguments.find(u'\x0001', second + 1);
  if (third != std::u16string::npos) temp = arguments.substr(second + 1, third - second - 1);
  long long size = -1;
  HANDLE file = temp.empty() ? INVALID_HANDLE_VALUE
                             : CreateFileW(temp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    size = GetFileSize(file, nullptr);
    CloseHandle(file);
    DeleteFileW(temp.c_str());
  }
  AppendJournal(kJournal, std::string(call) + "|" + shown + "|size " + std::to_string(size));
}

}  // namespace

extern "C" {

ZB_EXPORT BOOL WINAPI ConvertDataForNetwork() {
  AppendJournal(kJournal, "ConvertDataForNetwork");
  return TRUE;
}

ZB_EXPORT void WINAPI runConvertW(HWND, HINSTANCE, LPCWSTR arguments, int) {
  Convert("runConvertW", arguments ? standin::WideFrom(arguments) : std::u16string());
}

ZB_EXPORT void WINAPI runConvert(HWND, HINSTANCE, LPCSTR arguments, int) {
  std::u16string wide;
  if (arguments) standin::DecodeCodePage(standin::ActiveCodePage(), arguments, wide);
  Convert("runConvert", wide);
}

}  // extern "C"
