// rundll32.exe of the simulated machine, the DLL runner: "rundll32 <library>,<entry>
// <rest>" loads the library and calls its entry as the runner does, with no owner
// window, the library's handle, the rest of the line and SW_SHOWDEFAULT: the wide form
// <entry>W first, else <entry>A, else <entry> with the ANSI line. A library named without
// a folder is found as LoadLibrary finds it. The exit code is 0 once the entry returned,
// 1 when the line, the library or the entry is missing.
// The window header before the process header, whose show-window macros it also declares.
#include <win/window.h>

#include <win/kernel.h>
#include <win/nls.h>
#include <win/process.h>

#include <string>

namespace {

using WideEntry = void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int);
using AnsiEntry = void(WINAPI*)(HWND, HINSTANCE, LPCSTR, int);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line after the program's own name, quoted or not.
std::string Arguments(const std::string& line) {
  size_t at = 0;
  if (!line.empty() && line[0] == '"') {
    at = line.find('"', 1);
    at = at == std::string::npos ? line.size() : at + 1;
  } else {
    while (at < line.size() && !IsBlank(line[at])) ++at;
  }
  while (at < line.size() && IsBlank(line[at])) ++at;
  return line.substr(at);
}

std::u16string Widen(const std::string& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(size_t(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(size_t(n - 1));
  return wide;
}

}  // namespace

int main() {
  std::string arguments = Arguments(GetCommandLineA());
  size_t comma = arguments.find(',');
  if (comma == std::string::npos || comma == 0) return 1;
  std::string library = arguments.substr(0, comma);
  size_t end = comma + 1;
  while (end < arguments.size() && !IsBlank(arguments[end])) ++end;
  std::string entry = arguments.substr(comma + 1, end - comma - 1);
  while (end < arguments.size() && IsBlank(arguments[end])) ++end;
  std::string rest = arguments.substr(end);
  if (entry.empty()) return 1;
  HMODULE module = LoadLibraryA(library.c_str());
  if (!module) return 1;
  int code = 0;
  if (auto wide = reinterpret_cast<WideEntry>(reinterpret_cast<void*>(GetProcAddress(module, (entry + "W").c_str())))) {
    std::u16string line = Widen(rest);
    wide(nullptr, HINSTANCE(module), line.c_str(), SW_SHOWDEFAULT);
  } else if (auto ansi =
                 reinterpret_cast<AnsiEntry>(reinterpret_cast<void*>(GetProcAddress(module, (entry + "A").c_str())))) {
    ansi(nullptr, HINSTANCE(module), rest.c_str(), SW_SHOWDEFAULT);
  } else if (auto plain = reinterpret_cast<AnsiEntry>(reinterpret_cast<void*>(GetProcAddress(module, entry.c_str())))) {
    plain(nullptr, HINSTANCE(module), rest.c_str(), SW_SHOWDEFAULT);
  } else {
    code = 1;
  }
  FreeLibrary(module);
  return code;
}
