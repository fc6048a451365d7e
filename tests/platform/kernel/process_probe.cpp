// A program that the process and launcher tests start. It writes what it was given to
// C:\WINDOWS\TEMP\probe.txt (one "key=value" line each: the command line, the wide one
// in UTF-8, its own file,
// every argument, the current folder, the startup information's flags, show-window value
// and position, and whether the hand-over variable is still set), then with the argument
// "wait" waits for the file C:\WINDOWS\TEMP\go and writes C:\WINDOWS\TEMP\probe.done,
// and with "exit=N" ends with code N.
#include <standin/process.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/process.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  std::string report = std::string("line=") + GetCommandLineA() + "\n";
  report += "wide=" + standin::WideToUtf8(GetCommandLineW()) + "\n";
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  report += std::string("self=") + self + "\n";
  int code = 0;
  bool wait = false;
  for (int i = 0; i < argc; ++i) {
    report += std::string("arg=") + argv[i] + "\n";
    if (strncmp(argv[i], "exit=", 5) == 0) code = atoi(argv[i] + 5);
    if (strcmp(argv[i], "wait") == 0) wait = true;
  }
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, folder);
  report += std::string("cwd=") + folder + "\n";
  STARTUPINFOA startup = {};
  GetStartupInfoA(&startup);
  char numbers[96];
  snprintf(numbers, sizeof numbers, "startup=flags %u show %u at %u,%u\n", unsigned(startup.dwFlags),
           unsigned(startup.wShowWindow), unsigned(startup.dwX), unsigned(startup.dwY));
  report += numbers;
  report += std::string("handed-over=") + (getenv(standin::kCommandLineVariable) ? "still set" : "taken") + "\n";
  auto writeFile = [](const std::string& name, const std::string& text) {
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
  };
  writeFile("C:\\WINDOWS\\TEMP\\probe.txt", report);
  if (wait) {
    for (int i = 0; i < 2000; ++i) {
      if (GetFileAttributesA("C:\\WINDOWS\\TEMP\\go") != INVALID_FILE_ATTRIBUTES) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    writeFile("C:\\WINDOWS\\TEMP\\probe.done", "done");
  }
  return code;
}
