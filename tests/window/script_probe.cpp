// A program the input-script tests start: it asks one question in a message box and
// writes to C:\WINDOWS\TEMP\script.txt the answer, whether the variable that named its
// script is still set, and the script's errors, one "key=value" line each; it ends with
// the answer as its exit code.
#include <standin/input_script.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/messagebox.h>

#include <cstdlib>
#include <string>

int main() {
  int answer = MessageBoxA(nullptr, "Go on?", "Probe", MB_OKCANCEL);
  std::string report = "answer=" + std::to_string(answer) + "\n";
  report += std::string("variable=") + (getenv(standin::kInputScriptVariable) ? "still set" : "taken") + "\n";
  for (const standin::ScriptEvent& e : standin::InputScriptErrors())
    report += "error=" + std::to_string(e.line) + " " + e.text + "\n";
  HANDLE file = CreateFileA("C:\\WINDOWS\\TEMP\\script.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, report.data(), DWORD(report.size()), &written, nullptr);
  CloseHandle(file);
  return answer;
}
