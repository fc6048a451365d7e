// A program that the process tests start through CreateProcessA. It writes what it was
// given to C:\WINDOWS\TEMP\probe.txt (one "key=value" line each: the command line, every
// argument, the current folder, and whether the hand-over variable is still set), then
// with the argument "wait" waits for the file C:\WINDOWS\TEMP\go, and with "exit=N" ends
// with code N.
#include <standin/process.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/process.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  std::string report = std::string("line=") + GetCommandLineA() + "\n";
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
  report += std::string("handed-over=") + (getenv(standin::kCommandLineVariable) ? "still set" : "taken") + "\n";
  HANDLE file = CreateFileA("C:\\WINDOWS\\TEMP\\probe.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, report.data(), DWORD(report.size()), &written, nullptr);
  CloseHandle(file);
  for (int i = 0; wait && i < 2000; ++i) {
    if (GetFileAttributesA("C:\\WINDOWS\\TEMP\\go") != INVALID_FILE_ATTRIBUTES) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return code;
}
