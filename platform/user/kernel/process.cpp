// Processes: CreateProcessA over posix_spawn, waitable process handles with their exit
// codes, and the command line, current folder and startup information that a started
// program takes over from its starter (standin/process.h).
#include <standin/database.h>
#include <standin/kernel_object.h>
#include <standin/process.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/process.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Starts host programs for CreateProcessA, CreateProcessW and WinExec and follows them until they
// end. Each call fills a StartRequest; Start finds the program, spawns it and gives out two
// handles that share one ProcessState. The command line, folder and startup numbers travel in
// environment variables, which the started program reads and removes during its static
// initialisation. Start records its attempts in the program_starts table, failed ones too, and
// Poll adds the exit code once it sees the end. Where both locks are needed, g_childrenMutex is
// taken before a state's own mutex.
extern char** environ;

using namespace standin;

namespace {

// ---- what this process took over from its starter ----

std::string g_inheritedCommandLine;
// Kept apart from the text because an inherited line may be empty and must still win over the
// host's arguments.
bool g_hasInheritedCommandLine = false;
std::string g_inheritedWideLine;  // UTF-8
bool g_hasInheritedWideLine = false;
STARTUPINFOA EmptyStartupInfo() {
  STARTUPINFOA info = {};
  info.cb = sizeof info;
  return info;
}
// Initialisers in one file run in the order of definition, so placed later this one could wipe the
// numbers already taken over.
STARTUPINFOA g_startupInfo = EmptyStartupInfo();  // before g_takeInheritedState below

// The numbers of a startup record, as they travel to the started program.
std::string StartupText(const STARTUPINFOA* info) {
  // Without a record the text is empty, ChildEnvironment leaves the variable out, and the started
  // program keeps its empty startup record.
  if (!info) return {};
  // Nine numbers of at most 10 digits with 8 blanks and the terminator need 99 bytes, so nothing
  // is cut off.
  char text[160];
  snprintf(text, sizeof text, "%u %u %u %u %u %u %u %u %u", unsigned(info->dwFlags), unsigned(info->wShowWindow),
           unsigned(info->dwX), unsigned(info->dwY), unsigned(info->dwXSize), unsigned(info->dwYSize),
           unsigned(info->dwXCountChars), unsigned(info->dwYCountChars), unsigned(info->dwFillAttribute));
  return text;
}

// Reads the numbers in the order StartupText writes them, so the two must change together. "1 5 0
// 0 0 0 0 0 0" gives dwFlags 1 and wShowWindow 5. A text with fewer than nine numbers is ignored
// as a whole and g_startupInfo stays as it was.
void TakeStartupText(const char* text) {
  unsigned v[9] = {};
  if (sscanf(text, "%u %u %u %u %u %u %u %u %u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]) != 9)
    return;
  g_startupInfo.dwFlags = v[0];
  g_startupInfo.wShowWindow = WORD(v[1]);
  g_startupInfo.dwX = v[2];
  g_startupInfo.dwY = v[3];
  g_startupInfo.dwXSize = v[4];
  g_startupInfo.dwYSize = v[5];
  g_startupInfo.dwXCountChars = v[6];
  g_startupInfo.dwYCountChars = v[7];
  g_startupInfo.dwFillAttribute = v[8];
}

// The global object below runs this constructor before main. Each variable is removed once read,
// so that the program does not find it in its own environment or pass it on to programs started by
// other means.
struct TakeInheritedState {
  TakeInheritedState() {
    if (const char* line = getenv(kCommandLineVariable)) {
      g_inheritedCommandLine = line;
      g_hasInheritedCommandLine = true;
      unsetenv(kCommandLineVariable);
    }
    if (const char* line = getenv(kWideCommandLineVariable)) {
      g_inheritedWideLine = line;
      g_hasInheritedWideLine = true;
      unsetenv(kWideCommandLineVariable);
    }
    if (const char* folder = getenv(kCurrentFolderVariable)) {
      if (*folder) SetCurrentFolder(folder);
      unsetenv(kCurrentFolderVariable);
    }
    if (const char* startup = getenv(kStartupInfoVariable)) {
      TakeStartupText(startup);
      unsetenv(kStartupInfoVariable);
    }
  }
} g_takeInheritedState;

// The host's arguments of this process as one line, as a starter would have written it.
std::string CommandLineFromArguments() {
  // The host keeps the arguments here one after another, each ended by a NUL, which is where the
  // loop cuts.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    std::string argument = all.substr(start, end - start);
    if (!line.empty()) line += ' ';
    // Quotes keep an argument whole when the line is split again: the arguments a, b c and an
    // empty one become a "b c" "".
    if (argument.empty() || argument.find_first_of(" \t") != std::string::npos)
      line += '"' + argument + '"';
    else
      line += argument;
    start = end + 1;
  }
  return line;
}

// ---- process handles ----

struct ProcessState {
  // Guards ended and exitCode, which both handles and PollChildren may reach from different
  // threads. Start sets pid and record before it shares the state, and they do not change
  // afterwards.
  std::mutex mutex;
  pid_t pid = 0;
  bool ended = false;
  // GetExitCodeProcess hands this value out as long as Poll has not seen the end.
  DWORD exitCode = STILL_ACTIVE;
  int64_t record = 0;  // its row among the recorded starts
};

// The programs this process started that have not been seen to end, kept past their
// handles so that their exit codes are still recorded.
std::mutex g_childrenMutex;
// Entries leave only through PollChildren, so a child whose end was seen through a handle stays
// listed until the next such call.
std::vector<std::shared_ptr<ProcessState>> g_children;

// A record of 0 means that the start could not be written, so there is no row to update.
void RecordExit(int64_t record, DWORD code) {
  if (record)
    Statement(Database(), "UPDATE program_starts SET exit_code = ? WHERE id = ?")
        .Bind(1, int64_t(code))
        .Bind(2, record)
        .Run();
}

// An exit with 3 gives 3, while death by signal 11 gives 0xC000000B. Ordinary exit codes reach at
// most 255 here, so the two ranges cannot be confused.
DWORD ExitCodeOf(int status) {
  if (WIFEXITED(status)) return DWORD(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 0xC0000000u + DWORD(WTERMSIG(status));
  return 0xC0000000u;
}

// Reaps the process when it has ended; true once it has.
bool Poll(ProcessState& state) {
  // Copied out under the lock so that the database is written after the lock is released.
  int64_t record = 0;
  DWORD code = 0;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // A child can be reaped only once, and its pid may be reused afterwards, so waitpid must not
    // be asked again. This return also keeps the exit code from being recorded twice.
    if (state.ended) return true;
    int status = 0;
    pid_t result = waitpid(state.pid, &status, WNOHANG);
    if (result == state.pid) {
      state.ended = true;
      state.exitCode = ExitCodeOf(status);
    } else if (result < 0 && errno == ECHILD) {
      state.ended = true;  // reaped elsewhere; its code is lost
      state.exitCode = 0xC0000000u;
    }
    // Taken while the child runs, and also when waitpid fails for another reason such as an
    // interruption; the next poll then tries again.
    if (!state.ended) return false;
    record = state.record;
    code = state.exitCode;
  }
  RecordExit(record, code);
  return true;
}

// Polls every child still running; true when none is left.
bool PollChildren() {
  std::lock_guard<std::mutex> lock(g_childrenMutex);
  // Compacts the list in place, with running marking the next slot to fill. If A has ended, B runs
  // and C has ended, B moves into the first slot and the erase below cuts off the other two.
  auto running = g_children.begin();
  for (auto& child : g_children)
    if (!Poll(*child)) *running++ = child;
  g_children.erase(running, g_children.end());
  return g_children.empty();
}

// A process handle, or the handle of its (only) thread; both wait for the process.
class ProcessObject : public KernelObject {
 public:
  ProcessObject(std::shared_ptr<ProcessState> state, bool thread) : state_(std::move(state)), thread_(thread) {}
  // A last look that records a child which has already ended. It does not wait; a child still
  // running is left to PollChildren.
  ~ProcessObject() override { Poll(*state_); }

  // Polls with pauses that double from 200 microseconds to 12.8 milliseconds, so short programs
  // are noticed quickly and long ones cost little. A time of 0 polls once and returns. For
  // INFINITE the deadline is computed but not looked at.
  DWORD Wait(DWORD milliseconds) override {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto pause = std::chrono::microseconds(200);
    while (!Poll(*state_)) {
      if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(pause);
      if (pause < std::chrono::milliseconds(10)) pause *= 2;
    }
    return WAIT_OBJECT_0;
  }
  // Both handles have the same class, so GetExitCodeProcess uses this text to tell the process
  // handle from the thread handle.
  const char* Kind() const override { return thread_ ? "thread" : "process"; }

  ProcessState& State() { return *state_; }

 private:
  std::shared_ptr<ProcessState> state_;
  bool thread_;
};

// ---- starting ----

bool IsRegularFile(const std::string& hostPath) {
  struct stat st;
  return !hostPath.empty() && stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& hostPath) {
  struct stat st;
  return !hostPath.empty() && stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names the command line may start with, in the order they are tried: the text in
// double quotes; unquoted, every text that ends at a blank or tab, the shortest first,
// and the whole line.
std::vector<std::string> ProgramCandidates(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  // A blank line offers no name, which Start reports as a file that was not found.
  if (start == std::string::npos) return {};
  if (line[start] == '"') {
    size_t end = line.find('"', start + 1);
    // Without a closing quote the name runs to the end of the line. Nothing else is tried for a
    // quoted name.
    return {line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1)};
  }
  // The line C:\My App\run.exe /x gives C:\My, then C:\My App\run.exe, then the whole line. Start
  // takes the first that FindProgram finds, so an existing C:\My.EXE would win.
  std::vector<std::string> names;
  // In a run of blanks only the first one ends a name; the others would repeat it with blanks at
  // its end. The character before is there to test because the line has a non-blank at start.
  for (size_t at = line.find_first_of(" \t", start); at != std::string::npos; at = line.find_first_of(" \t", at + 1))
    if (line[at - 1] != ' ' && line[at - 1] != '\t') names.push_back(line.substr(start, at - start));
  size_t last = line.find_last_not_of(" \t");
  names.push_back(line.substr(start, last + 1 - start));
  return names;
}

std::string FolderOfThisProgram() {
  char self[4096];
  // readlink writes no terminator, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = 0;
  std::string windows = ToWindowsPath(self);
  size_t slash = windows.rfind('\\');
  return slash == std::string::npos ? std::string() : windows.substr(0, slash);
}

// Host path of the program to start, empty when there is none.
std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  std::vector<std::string> candidates;
  size_t lastSeparator = name.find_last_of("\\/:");
  // Searching from the last separator keeps a dot in a folder name from counting as an extension:
  // C:\v1.2\tool is tried as it stands and then as C:\v1.2\tool.EXE.
  bool hasExtension = name.find('.', lastSeparator == std::string::npos ? 0 : lastSeparator) != std::string::npos;
  auto addWithExtension = [&](const std::string& path) {
    candidates.push_back(path);
    if (!hasExtension) candidates.push_back(path + ".EXE");
  };
  // A name with a separator or drive colon is tried only as given; just a bare name goes through
  // the folders.
  if (lastSeparator != std::string::npos) {
    addWithExtension(name);
  } else {
    // The order decides which of several programs with the same name starts. In each folder the
    // name as given comes before the one with .EXE.
    for (const std::string& folder :
         {FolderOfThisProgram(), CurrentFolder(), std::string(kSystemFolder), std::string(kWindowsFolder)})
      if (!folder.empty()) addWithExtension(folder + "\\" + name);
  }
  for (const std::string& candidate : candidates) {
    std::string host = MapPath(std::string_view(candidate));
    if (IsRegularFile(host)) return host;
  }
  return {};
}

// The arguments a C program of the platform would see: blanks separate, double quotes
// group, a backslash escapes a double quote.
std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> arguments;
  std::string current;
  // inArgument is kept apart from current so that "" still counts as an argument although it adds
  // no text. An unclosed quote lets the last argument run to the end of the line.
  bool inArgument = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Only a backslash right before a quote is special, so C:\a\b passes unchanged, while c\"d
    // becomes c"d.
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      current += '"';
      inArgument = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

bool IsStandinVariable(const char* entry) {
  for (const char* name :
       {kCommandLineVariable, kWideCommandLineVariable, kCurrentFolderVariable, kStartupInfoVariable, kSystemRootVariable}) {
    size_t length = strlen(name);
    // The test for the equals sign keeps a longer name that merely begins with one of these from
    // matching.
    if (strncmp(entry, name, length) == 0 && entry[length] == '=') return true;
  }
  return false;
}

std::vector<std::string> ChildEnvironment(const char* block, const std::string& commandLine,
                                          const std::string& currentFolder, const std::string& startup) {
  std::vector<std::string> entries;
  if (block) {
    // A given block replaces this process's environment instead of adding to it. Its entries each
    // end with a NUL and an empty entry ends the list, so A=1, NUL, B=2, NUL, NUL holds two.
    for (const char* entry = block; *entry; entry += strlen(entry) + 1)
      if (!IsStandinVariable(entry)) entries.emplace_back(entry);
  } else {
    for (char** entry = environ; *entry; ++entry)
      if (!IsStandinVariable(*entry)) entries.emplace_back(*entry);
  }
  entries.push_back(std::string(kSystemRootVariable) + "=" + SystemRootHost());
  entries.push_back(std::string(kCommandLineVariable) + "=" + commandLine);
  entries.push_back(std::string(kCurrentFolderVariable) + "=" + currentFolder);
  if (!startup.empty()) entries.push_back(std::string(kStartupInfoVariable) + "=" + startup);
  return entries;
}

DWORD ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

// The pointers lead into the strings of texts, which must neither change nor go away while they
// are used. The null at the end is how the spawned program's lists are closed.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

namespace standin {

std::string ProcessCommandLine() {
  static std::once_flag once;
  static std::string line;
  std::call_once(once, [] { line = g_hasInheritedCommandLine ? g_inheritedCommandLine : CommandLineFromArguments(); });
  return line;
}

}  // namespace standin

namespace {

// One start as the three calls ask it, texts in UTF-8.
struct StartRequest {
  const char* call;
  // An absent text differs from an empty one: it decides how Start finds the program and is stored
  // as NULL in the table.
  std::optional<std::string> application;
  std::optional<std::string> commandLine;
  std::optional<std::string> folder;
  std::string ansiLine;                  // what the program's GetCommandLineA answers
  std::optional<std::string> wideLine;   // what its GetCommandLineW answers, when started wide
  // Still the caller's memory, read only while Start builds the new environment.
  const char* environment = nullptr;
  std::string startup;                   // the startup information's numbers
  // Flags and show value are also part of startup; they are repeated here for their own columns in
  // the table.
  DWORD startFlags = 0;
  DWORD show = 0;
  DWORD creationFlags = 0;
};

std::string AnsiToUtf8(const char* text) {
  std::u16string wide;
  DecodeCodePage(ActiveCodePage(), text, wide);
  return WideToUtf8(wide);
}

// A parameter left unbound is NULL in SQLite, which lets ListProgramStarts tell a missing text
// from an empty one.
void BindOptional(Statement& statement, int index, const std::optional<std::string>& text) {
  if (text) statement.Bind(index, *text);
}

int64_t RecordStart(const StartRequest& request, const std::string& program, DWORD error) {
  Statement insert(Database(),
                   "INSERT INTO program_starts(starter, call, application, command_line, folder, start_flags, show, "
                   "creation_flags, program, error) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, int64_t(getpid())).Bind(2, request.call);
  BindOptional(insert, 3, request.application);
  BindOptional(insert, 4, request.commandLine);
  BindOptional(insert, 5, request.folder);
  insert.Bind(6, int64_t(request.startFlags))
      .Bind(7, int64_t(request.show))
      .Bind(8, int64_t(request.creationFlags))
      .Bind(9, program)
      .Bind(10, int64_t(error));
  // The 0 reaches ProcessState::record, where it turns off the later update with the exit code.
  if (!insert.Run()) return 0;
  return sqlite3_last_insert_rowid(Database());
}

BOOL Fail(const StartRequest& request, DWORD error) {
  // Recorded before the last error is set, so that nothing done while writing the row can replace
  // the error the caller reads.
  RecordStart(request, {}, error);
  SetLastErrorValue(error);
  return FALSE;
}

BOOL Start(const StartRequest& request, PROCESS_INFORMATION* processInformation) {
  // One of the two texts must be present, which the entry points check before they build a
  // request.
  const std::string& line = request.commandLine ? *request.commandLine : *request.application;
  std::string program;
  // A given application name alone decides the program, and the command line then only supplies
  // the arguments. Otherwise the line's candidates are tried until one is found.
  if (request.application) {
    program = FindProgram(*request.application);
  } else {
    for (const std::string& name : ProgramCandidates(line))
      if (!(program = FindProgram(name)).empty()) break;
  }
  if (program.empty()) return Fail(request, ERROR_FILE_NOT_FOUND);
  std::string folder = CurrentFolder();
  // The folder must exist. It reaches the started program through its environment variable; the
  // host's working directory is not changed for the spawn.
  if (request.folder) {
    std::string host = MapPath(std::string_view(*request.folder));
    if (!IsFolder(host)) return Fail(request, ERROR_DIRECTORY);
    folder = ToWindowsPath(host);
  }
  // Whether a file runs on the platform is a matter of its content, not of a mode bit.
  struct stat st;
  if (stat(program.c_str(), &st) == 0 && !(st.st_mode & S_IXUSR)) chmod(program.c_str(), st.st_mode | S_IXUSR);

  std::vector<std::string> arguments = SplitArguments(line);
  // A line of nothing but blanks beside an application name yields no arguments, yet the program
  // expects its own name as the first.
  if (arguments.empty()) arguments.push_back(program);
  std::vector<std::string> variables = ChildEnvironment(request.environment, request.ansiLine, folder, request.startup);
  if (request.wideLine) variables.push_back(std::string(kWideCommandLineVariable) + "=" + *request.wideLine);
  // Taken after the last entry is added, since a growing vector may move its strings and leave the
  // pointers behind.
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(variables);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so errno is not consulted.
  int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (error != 0) return Fail(request, ErrorOfErrno(error));
  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  // Set before the state joins g_children, because from then on another thread may poll it and
  // needs the row for the exit code.
  state->record = RecordStart(request, ToWindowsPath(program), 0);
  {
    std::lock_guard<std::mutex> lock(g_childrenMutex);
    g_children.push_back(state);
  }
  // Both objects share the state, so either handle can be closed first without disturbing the
  // other.
  processInformation->hProcess = RegisterObject(new ProcessObject(state, false));
  processInformation->hThread = RegisterObject(new ProcessObject(state, true));
  processInformation->dwProcessId = DWORD(pid);
  // On Linux the first thread of a process has the process's id as its own.
  processInformation->dwThreadId = DWORD(pid);
  return TRUE;
}

}  // namespace

namespace standin {

std::vector<ProgramStart> ListProgramStarts() {
  std::vector<ProgramStart> starts;
  Statement q(Database(),
              "SELECT id, starter, call, application, command_line, folder, start_flags, show, creation_flags, "
              "program, error, exit_code FROM program_starts ORDER BY id");
  auto optional = [&](int column) { return q.IsNull(column) ? std::nullopt : std::optional<std::string>(q.Text(column)); };
  while (q.Step()) {
    ProgramStart start;
    start.id = q.Int(0);
    start.starter = DWORD(q.Int(1));
    start.call = q.Text(2);
    start.application = optional(3);
    start.commandLine = optional(4);
    start.folder = optional(5);
    start.startFlags = DWORD(q.Int(6));
    start.show = DWORD(q.Int(7));
    start.creationFlags = DWORD(q.Int(8));
    start.program = q.Text(9);
    start.error = DWORD(q.Int(10));
    // The column is NULL for a failed start and for a program whose end Poll has not yet recorded.
    if (!q.IsNull(11)) start.exitCode = DWORD(q.Int(11));
    starts.push_back(start);
  }
  return starts;
}

void ClearProgramStarts() { Execute("DELETE FROM program_starts"); }

// Polls at least once, so a time of 0 tells whether programs are still running now. True also when
// none was started. INFINITE has no special meaning here, unlike in ProcessObject::Wait.
bool WaitForStartedPrograms(DWORD milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!PollChildren()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace standin

namespace {

StartRequest AnsiRequest(const char* call, LPCSTR applicationName, LPSTR commandLine, LPCSTR currentDirectory,
                         DWORD creationFlags, LPVOID environment, const STARTUPINFOA* startupInfo) {
  StartRequest request;
  request.call = call;
  if (applicationName) request.application = AnsiToUtf8(applicationName);
  if (commandLine) request.commandLine = AnsiToUtf8(commandLine);
  if (currentDirectory) request.folder = AnsiToUtf8(currentDirectory);
  // Kept in the caller's own bytes, not in UTF-8, because the started program's GetCommandLineA
  // returns it without conversion. wideLine stays unset, so its GetCommandLineW decodes this line
  // instead.
  request.ansiLine = commandLine ? commandLine : applicationName;
  request.environment = static_cast<const char*>(environment);
  request.startup = StartupText(startupInfo);
  if (startupInfo) {
    request.startFlags = startupInfo->dwFlags;
    request.show = startupInfo->wShowWindow;
  }
  request.creationFlags = creationFlags;
  return request;
}

}  // namespace

extern "C" {

BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                           STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation) {
  // Refused before Start is reached, so such a call leaves no row in program_starts.
  if ((!applicationName && !commandLine) || !processInformation) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Start(AnsiRequest("CreateProcessA", applicationName, commandLine, currentDirectory, creationFlags, environment,
                           startupInfo),
               processInformation);
}

BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                           STARTUPINFOW* startupInfo, PROCESS_INFORMATION* processInformation) {
  if ((!applicationName && !commandLine) || !processInformation) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  StartRequest request;
  request.call = "CreateProcessW";
  if (applicationName) request.application = WideToUtf8(WideFrom(applicationName));
  if (commandLine) request.commandLine = WideToUtf8(WideFrom(commandLine));
  if (currentDirectory) request.folder = WideToUtf8(WideFrom(currentDirectory));
  // The started program gets both forms: the wide line keeps characters that the active code page
  // cannot express, and ansiLine is its encoded counterpart for GetCommandLineA.
  request.wideLine = commandLine ? *request.commandLine : *request.application;
  EncodeCodePage(ActiveCodePage(), Utf8ToWide(*request.wideLine), request.ansiLine);
  request.environment = static_cast<const char*>(environment);
  if (startupInfo) {
    // The numbers are copied into the ANSI record so that StartupText serves both calls. The texts
    // of a startup record do not travel.
    STARTUPINFOA numbers = {};
    numbers.dwFlags = startupInfo->dwFlags;
    numbers.wShowWindow = startupInfo->wShowWindow;
    numbers.dwX = startupInfo->dwX;
    numbers.dwY = startupInfo->dwY;
    numbers.dwXSize = startupInfo->dwXSize;
    numbers.dwYSize = startupInfo->dwYSize;
    numbers.dwXCountChars = startupInfo->dwXCountChars;
    numbers.dwYCountChars = startupInfo->dwYCountChars;
    numbers.dwFillAttribute = startupInfo->dwFillAttribute;
    request.startup = StartupText(&numbers);
    request.startFlags = startupInfo->dwFlags;
    request.show = startupInfo->wShowWindow;
  }
  request.creationFlags = creationFlags;
  return Start(request, processInformation);
}

UINT WINAPI WinExec(LPCSTR commandLine, UINT show) {
  if (!commandLine) return ERROR_FILE_NOT_FOUND;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = WORD(show);
  // AnsiRequest takes a writable line, as CreateProcessA does, so the constant text is copied
  // first.
  std::string line = commandLine;
  PROCESS_INFORMATION process = {};
  if (!Start(AnsiRequest("WinExec", nullptr, line.data(), nullptr, 0, nullptr, &startup), &process)) {
    // WinExec reports failure as a small number instead of FALSE. A bad executable gets its older
    // code, a missing file or path keeps its own, and other errors such as denied access become 0.
    DWORD error = LastError();
    if (error == ERROR_BAD_EXE_FORMAT) return ERROR_BAD_FORMAT;
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? error : 0;
  }
  // Closing the handles does not lose the program: g_children still holds its state, so
  // PollChildren can record the exit code later.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Callers of WinExec take values above 31 as success.
  return 33;
}

BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto* object = ObjectAs<ProcessObject>(process);
  // A thread handle or a null exitCode gives ERROR_INVALID_PARAMETER; a handle that is no
  // ProcessObject gives ERROR_INVALID_HANDLE.
  if (!object || object->Kind() != std::string_view("process") || !exitCode) {
    SetLastErrorValue(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Polled first so that an ended program shows its code without a wait before it. This must come
  // before the lock below, since Poll takes the same mutex, which is not recursive.
  Poll(object->State());
  std::lock_guard<std::mutex> lock(object->State().mutex);
  *exitCode = object->State().exitCode;
  return TRUE;
}

// Gives the numbers taken over from the starter; without any, only cb is filled in.
void WINAPI GetStartupInfoA(STARTUPINFOA* startupInfo) {
  if (startupInfo) *startupInfo = g_startupInfo;
}

LPSTR WINAPI GetCommandLineA() {
  static std::once_flag once;
  static std::string line;
  std::call_once(once, [] { line = ProcessCommandLine(); });
  // The static string keeps its address, so callers may hold on to the pointer; what they write
  // through it shows in later calls.
  return line.data();
}

LPWSTR WINAPI GetCommandLineW() {
  static std::once_flag once;
  static std::u16string line;
  std::call_once(once, [] {
    // The wide line is preferred because decoding the ANSI one cannot bring back characters lost
    // in the code page. It is absent after CreateProcessA, WinExec or a start from the host.
    if (g_hasInheritedWideLine)
      line = Utf8ToWide(g_inheritedWideLine);
    else
      DecodeCodePage(ActiveCodePage(), ProcessCommandLine(), line);
  });
  return line.data();
}

}  // extern "C"
