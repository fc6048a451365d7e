// rundll32.exe of the simulated machine, the DLL runner: "rundll32 <library>,<entry>
// <rest>" loads the library and calls its entry as the runner does, with no owner
// window, the library's handle, the rest of the line and SW_SHOWDEFAULT: the wide form
// <entry>W first with the wide line, else <entry>A, else <entry> with the ANSI line.
// The library is the text in double quotes (a path with blanks), else the text up to the
// comma; one named without a folder is found as LoadLibrary finds it. The exit code is 0
// once the entry returned, 1 when the line, the library or the entry is missing.
// The window header before the process header, whose show-window macros it also declares.
#include <win/window.h>

#include <win/kernel.h>
#include <win/nls.h>
#include <win/process.h>

#include <string>

namespace {

using WideEntry = void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int);
using AnsiEntry = void(WINAPI*)(HWND, HINSTANCE, LPCSTR, int);

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The line after the program's own name, quoted or not.
std::u16string Arguments(const std::u16string& line) {
  size_t at = 0;
  if (!line.empty() && line[0] == u'"') {
    at = line.find(u'"', 1);
    at = at == std::u16string::npos ? line.size() : at + 1;
  } else {
    while (at < line.size() && !IsBlank(line[at])) ++at;
  }
  while (at < line.size() && IsBlank(line[at])) ++at;
  return line.substr(at);
}

std::string Narrow(const std::u16string& text) {
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string narrow(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), n, nullptr, nullptr);
  narrow.resize(size_t(n - 1));
  return narrow;
}

FARPROC Find(HMODULE module, const std::string& name) { return GetProcAddress(module, name.c_str()); }

}  // namespace

int main() {
  std::u16string arguments = Arguments(GetCommandLineW());
  std::u16string library;
  size_t comma;
  if (!arguments.empty() && arguments[0] == u'"') {
    size_t close = arguments.find(u'"', 1);
    if (close == std::u16string::npos) return 1;
    library = arguments.substr(1, close - 1);
    comma = close + 1;
    if (comma >= arguments.size() || arguments[comma] != u',') return 1;
  } else {
    comma = arguments.find(u',');
    if (comma == std::u16string::npos) return 1;
    library = arguments.substr(0, comma);
  }
  if (library.empty()) return 1;
  size_t end = comma + 1;
  while (end < arguments.size() && !IsBlank(arguments[end])) ++end;
  std::string entry = Narrow(arguments.substr(comma + 1, end - comma - 1));
  while (end < arguments.size() && IsBlank(arguments[end])) ++end;
  std::u16string rest = arguments.substr(end);
  if (entry.empty()) return 1;
  HMODULE module = LoadLibraryW(library.c_str());
  if (!module) return 1;
  int code = 0;
  if (auto wide = reinterpret_cast<WideEntry>(reinterpret_cast<void*>(Find(module, entry + "W")))) {
    wide(nullptr, HINSTANCE(module), rest.c_str(), SW_SHOWDEFAULT);
  } else if (auto ansi = reinterpret_cast<AnsiEntry>(reinterpret_cast<void*>(Find(module, entry + "A")))) {
    ansi(nullptr, HINSTANCE(module), Narrow(rest).c_str(), SW_SHOWDEFAULT);
  } else if (auto plain = reinterpret_cast<AnsiEntry>(reinterpret_cast<void*>(Find(module, entry)))) {
    plain(nullptr, HINSTANCE(module), Narrow(rest).c_str(), SW_SHOWDEFAULT);
  } else {
    code = 1;
  }
  FreeLibrary(module);
  return code;
}
