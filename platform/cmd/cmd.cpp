// cmd.exe of the simulated machine: the command interpreter, as small as the system
// needs. "cmd [switches] /C <line>" takes the line with the interpreter's rule for quotes,
// then runs it: "exit [/B] [n]", a batch file (.BAT, .CMD) whose lines are command lines
// in turn, or a program, started and waited for. The exit code is the last command's.
// "start" journals the document it would open. A name without folder is looked for in the current, system and Windows folders, with
// the extensions .COM, .EXE, .BAT and .CMD tried behind a name that has none.
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/process.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The host keeps only the low 8 bits of an exit code.
constexpr DWORD kNotRecognized = 9009;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && (IsBlank(text[end - 1]) || text[end - 1] == '\r')) --end;
  return text.substr(start, end - start);
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
  size_t n = strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

bool IsFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Folder(UINT(WINAPI* query)(LPSTR, UINT)) {
  char buffer[MAX_PATH] = "";
  return query(buffer, MAX_PATH) ? buffer : "";
}

std::string CurrentFolder() {
  char buffer[MAX_PATH] = "";
  return GetCurrentDirectoryA(MAX_PATH, buffer) ? buffer : "";
}

// The file a command name stands for; empty when there is none.
std::string FindCommand(const std::string& name) {
  if (name.empty()) return {};
  size_t separator = name.find_last_of("\\/:");
  bool hasFolder = separator != std::string::npos;
  bool hasExtension = name.find('.', hasFolder ? separator : 0) != std::string::npos;
  std::vector<std::string> folders;
  if (hasFolder)
    folders.push_back("");
  else
    folders = {CurrentFolder() + "\\", Folder(GetSystemDirectoryA) + "\\", Folder(GetWindowsDirectoryA) + "\\"};
  std::vector<std::string> extensions = {""};
  if (!hasExtension) extensions = {".COM", ".EXE", ".BAT", ".CMD"};
  for (const std::string& folder : folders)
    for (const std::string& extension : extensions)
      if (IsFile(folder + name + extension)) return folder + name + extension;
  return {};
}

// The first field of a command line, quotes honoured and removed, and where it ends.
std::string FirstField(const std::string& line, size_t* end) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string field;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else if (IsBlank(line[i]) && !quoted) {
      break;
    } else {
      field += line[i];
    }
  }
  if (end) *end = i;
  return field;
}

// The line behind /C as the interpreter takes it: the quotes stay when, without /S, the
// line holds exactly two, with a blank and none of &<>()@^| between them, around the name
// of an existing file; else a leading quote and the last quote of the line go.
std::string TakeQuotes(const std::string& line, bool stripAlways) {
  size_t first = line.find('"');
  size_t count = 0;
  for (char c : line) count += c == '"';
  if (!stripAlways && count == 2) {
    size_t second = line.find('"', first + 1);
    std::string inside = line.substr(first + 1, second - first - 1);
    bool blank = inside.find_first_of(" \t") != std::string::npos;
    bool special = inside.find_first_of("&<>()@^|") != std::string::npos;
    if (blank && !special && !FindCommand(inside).empty()) return line;
  }
  if (line.empty() || line[0] != '"') return line;
  size_t last = line.rfind('"');
  if (last == 0) return line.substr(1);
  return line.substr(1, last - 1) + line.substr(last + 1);
}

DWORD Run(const std::string& line, const std::vector<std::string>& arguments, bool* ended);

// %0 to %9 become the batch file's arguments, %% a percent sign.
std::string ExpandArguments(const std::string& line, const std::vector<std::string>& arguments) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '%' && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
      size_t n = size_t(line[++i] - '0');
      if (n < arguments.size()) out += arguments[n];
    } else if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

bool ReadFileText(const std::string& path, std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
  CloseHandle(file);
  return true;
}

// Runs a batch file's lines, `line` (the command line that named it) giving %0 to %9 as
// its fields without their quotes; an "exit" line or a line that runs another batch file
// without "call" ends it.
DWORD RunBatch(const std::string& path, const std::string& line, bool* ended) {
  std::string text;
  if (!ReadFileText(path, text)) {
    fprintf(stderr, "The batch file cannot be found.\n");
    return 1;
  }
  std::vector<std::string> arguments;
  for (size_t at = 0; at < line.size();) {
    size_t end = 0;
    std::string rest = line.substr(at);
    if (Trim(rest).empty()) break;
    arguments.push_back(FirstField(rest, &end));
    at += end;
  }
  DWORD level = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string command = Trim(text.substr(start, end - start));
    start = end + 1;
    if (!command.empty() && command[0] == '@') command = Trim(command.substr(1));
    if (command.empty() || command.rfind("::", 0) == 0) continue;
    std::string word = FirstField(command, nullptr);
    if (strcasecmp(word.c_str(), "rem") == 0 || strcasecmp(word.c_str(), "echo") == 0) continue;
    bool call = strcasecmp(word.c_str(), "call") == 0;
    if (call) command = Trim(command.substr(command.find_first_of(" \t") == std::string::npos
                                                ? command.size()
                                                : command.find_first_of(" \t")));
    bool batchEnded = false;
    level = Run(ExpandArguments(command, arguments), arguments, &batchEnded);
    if (batchEnded && !call) break;
  }
  *ended = true;
  return level;
}

// "start [\"title\"] [/option]... <target> [arguments]": the machine has no programs to
// open documents with, so the target is journalled (the temporary folder's cmd.txt,
// "start|<target>") and nothing is opened.
DWORD Start(const std::string& rest) {
  std::string text = Trim(rest);
  size_t end = 0;
  if (!text.empty() && text[0] == '"') {
    FirstField(text, &end);  // the window title
    text = Trim(text.substr(end));
  }
  while (!text.empty() && text[0] == '/') {
    FirstField(text, &end);
    text = Trim(text.substr(end));
  }
  std::string target = FirstField(text, &end);
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, MAX_PATH);
  std::string journal = std::string(folder) + "\\TEMP\\cmd.txt";
  HANDLE file = CreateFileA(journal.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    SetFilePointer(file, 0, nullptr, FILE_END);
    std::string line = "start|" + target + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(file);
  }
  return 0;
}

// Runs one command line; `ended` says the line ended the batch file it came from.
DWORD Run(const std::string& text, const std::vector<std::string>& arguments, bool* ended) {
  std::string line = Trim(text);
  if (line.empty()) return 0;
  size_t end = 0;
  std::string name = FirstField(line, &end);
  if (strcasecmp(name.c_str(), "exit") == 0) {
    std::string rest = Trim(line.substr(end));
    if (strncasecmp(rest.c_str(), "/b", 2) == 0) rest = Trim(rest.substr(2));
    *ended = true;
    return rest.empty() ? 0 : DWORD(strtoul(rest.c_str(), nullptr, 10));
  }
  if (strcasecmp(name.c_str(), "start") == 0) return Start(line.substr(end));
  std::string program = FindCommand(name);
  if (program.empty()) {
    fprintf(stderr, "'%s' is not recognized as an internal or external command,\noperable program or batch file.\n",
            name.c_str());
    return kNotRecognized;
  }
  if (EndsWithNoCase(program, ".BAT") || EndsWithNoCase(program, ".CMD"))
    return RunBatch(program, line, ended);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    fprintf(stderr, "'%s' could not be started (error %u).\n", name.c_str(), unsigned(GetLastError()));
    return kNotRecognized;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

}  // namespace

int main() {
  std::string line = GetCommandLineA();
  size_t at = 0;
  FirstField(line, &at);  // the interpreter's own name
  bool stripAlways = false;
  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at + 1 >= line.size() || line[at] != '/') return 0;  // no /C: nothing to run here
    char option = char(toupper(static_cast<unsigned char>(line[at + 1])));
    if (option == 'C' || option == 'K') {
      at += 2;
      break;
    }
    if (option == 'S') stripAlways = true;
    while (at < line.size() && !IsBlank(line[at])) ++at;
  }
  while (at < line.size() && IsBlank(line[at])) ++at;
  bool ended = false;
  return int(Run(TakeQuotes(line.substr(at), stripAlways), {}, &ended));
}
