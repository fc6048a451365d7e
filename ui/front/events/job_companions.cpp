// The job-time companions of the document events. Every program starts by its full path
// as the application name, so that no other file of a searched folder or of a shorter
// blank-ended prefix runs in its place; the command lines stay as the family's programs
// read them. Names that reach a command line are checked: a printer, driver or port name
// holding a separator or a control character starts nothing, and the document name has
// them turned into blanks.
// The window header before the process header, whose show-window macros it also declares.
#include <win/window.h>

#include <ui/front/events/job_companions.h>

#include <common/devmode.h>
#include <common/escapes.h>
#include <ui/front/events/job_escapes.h>
#include <ui/front/library_module.h>
#include <ui/settings/spooler_lock.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messagebox.h>
#include <win/process.h>
#include <win/spooler.h>
#include <win/system_info.h>
#include <win/messages_text.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Starts helper programs for a job, shows manual-duplex instructions and routes a job through a
// temporary file for conversion. For the conversion, SetUpNetworkConversion points the
// application's DOCINFOW at the file and leaves the address of a record with the driver.
// RestoreOutputName later puts the application's output name back, and RunNetworkConversion passes
// the file on and frees the record, so the three must run in that order for one job. Printer facts
// come from spooler blocks read in two calls, and a missing fact usually means that nothing is
// started.
constexpr WCHAR kConversionSeparator = 0x0001;
constexpr DWORD kStateFlagDue = 0x01, kStateFlagPaperTurned = 0x02, kStateFlagSecondSide = 0x04,
                kStateFlagInstructionThree = 0x20;
constexpr BYTE kJournaledJob = 0x80;

// ---- spooler records in blocks of the size the spooler asks ----

template <class Query>
std::vector<BYTE> Record(Query query) {
  // The first call has no buffer and only asks for the size. An empty vector stands for every
  // failure, so callers need a single test, which As makes for them.
  DWORD needed = 0;
  query(nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> block(needed);
  if (!query(block.data(), needed, &needed)) return {};
  return block;
}

std::vector<BYTE> PrinterInfo2A(HANDLE printer) {
  return Record([&](BYTE* b, DWORD s, DWORD* n) { return LockedGetPrinterA(printer, 2, b, s, n); });
}
std::vector<BYTE> PrinterInfo2W(HANDLE printer) {
  return Record([&](BYTE* b, DWORD s, DWORD* n) { return RetryGetPrinterW(printer, 2, b, s, n); });
}
std::vector<BYTE> DriverInfo2A(HANDLE printer) {
  return Record([&](BYTE* b, DWORD s, DWORD* n) { return LockedGetPrinterDriverA(printer, nullptr, 2, b, s, n); });
}
std::vector<BYTE> DriverInfo2W(HANDLE printer) {
  return Record([&](BYTE* b, DWORD s, DWORD* n) { return LockedGetPrinterDriverW(printer, nullptr, 2, b, s, n); });
}
std::vector<BYTE> JobInfo1A(HANDLE printer, DWORD jobId) {
  return Record([&](BYTE* b, DWORD s, DWORD* n) { return GetJobA(printer, jobId, 1, b, s, n); });
}

// The result points into the block, as do the strings of the spooler record, so the vector has to
// outlive each use of them. A block smaller than T gives null.
template <class T>
const T* As(const std::vector<BYTE>& block) {
  return block.size() >= sizeof(T) ? reinterpret_cast<const T*>(block.data()) : nullptr;
}

// A DWORD printer-data value; 0 when missing or not four bytes long.
DWORD PrinterDword(HANDLE printer, const char* name) {
  DWORD value = 0, type = 0, needed = 0;
  if (LockedGetPrinterDataA(printer, name, &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed) !=
          ERROR_SUCCESS ||
      needed != sizeof value)
    return 0;
  return value;
}

// ---- texts ----

template <class Char>
bool HasSeparatorOrControl(const Char* text) {
  // Where char is signed, a byte such as 0xE9 becomes a very large unsigned number, so accented
  // letters are not taken for control characters. A null text counts as having neither.
  for (; text && *text; ++text)
    if (*text == Char(';') || unsigned(*text) < 0x20) return true;
  return false;
}

template <class Char>
std::basic_string<Char> Blanked(const Char* text, bool semicolon) {
  // Characters are replaced one for one, so the length stays the same: with `semicolon` set, "a;b"
  // becomes "a b". Null gives an empty text.
  std::basic_string<Char> out;
  for (; text && *text; ++text)
    out.push_back((unsigned(*text) < 0x20 || (semicolon && *text == Char(';'))) ? Char(' ') : *text);
  return out;
}

// The folder of a driver file, with its backslash; empty when there is none.
template <class Char>
std::basic_string<Char> FolderOf(const Char* path) {
  if (!path) return {};
  std::basic_string<Char> text(path);
  size_t slash = text.find_last_of(Char('\\'));
  return slash == std::basic_string<Char>::npos ? std::basic_string<Char>() : text.substr(0, slash + 1);
}

// The first entry of a port list.
std::string FirstPort(const char* ports) {
  if (!ports) return {};
  std::string list(ports);
  // "LPT1:,LPT2:" gives "LPT1:". Without a comma, find returns npos and the whole list is kept.
  return list.substr(0, list.find(','));
}

std::u16string Decimal(int value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The interface library's folder, without its last backslash; empty when unreadable.
std::u16string LibraryFolderW() {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameW(LibraryModule(), path, MAX_PATH);
  // A path that does not fit is cut and reported with the full buffer size, so a length of
  // MAX_PATH is treated as unreadable.
  if (length == 0 || length >= MAX_PATH) return {};
  std::u16string text(path, length);
  size_t cut = text.find_last_of(u"\\:");
  return cut == std::u16string::npos ? std::u16string() : text.substr(0, cut);
}

std::u16string DllRunnerPath() {
  WCHAR folder[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::u16string(folder, length) + u"\\rundll32.exe";
}

// ---- the companions ----

std::string UpperTrimmed(const char* name, bool trimTrailingBlanks) {
  // Brings machine names to one form for comparing: "\\desk01  " becomes "DESK01" when trailing
  // blanks are trimmed. A null name, or one made only of backslashes, becomes empty.
  std::string text = name ? name : "";
  size_t start = text.find_first_not_of('\\');
  text = start == std::string::npos ? std::string() : text.substr(start);
  // For a text of blanks only, find_last_not_of returns npos, and adding 1 wraps to 0, so the
  // whole text is erased.
  if (trimTrailingBlanks) text.erase(text.find_last_not_of(' ') + 1);
  for (char& c : text) c = char(toupper(static_cast<unsigned char>(c)));
  return text;
}

// A job from this computer: its machine is this computer, or the printer is a
// connection to another computer's printer.
bool JobFromThisComputer(const PRINTER_INFO_2A* printer, const JOB_INFO_1A* job) {
  char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof computer;
  if (!GetComputerNameA(computer, &size)) return false;
  std::string self = UpperTrimmed(computer, false);
  if (job->pMachineName && UpperTrimmed(job->pMachineName, true) == self) return true;
  std::string server = UpperTrimmed(printer->pServerName, false);
  // An empty server name means a local printer, which by itself does not prove that the job came
  // from here.
  return !server.empty() && server != self;
}

// Starts an ANSI program shown, not waited for.
void StartShown(const std::string& program, std::string line) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = WORD(SW_SHOW);
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // Closing the two handles does not end the program. It only gives up this process's hold on
    // it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

enum class Companion { StatusMonitor, CompanionProgram };

void StartCompanion(HANDLE printer, DWORD jobId, Companion which) {
  // Both blocks are kept in local variables because `info` and `job` point into them until the
  // command line is built.
  std::vector<BYTE> printerBlock = PrinterInfo2A(printer), jobBlock = JobInfo1A(printer, jobId);
  const auto* info = As<PRINTER_INFO_2A>(printerBlock);
  const auto* job = As<JOB_INFO_1A>(jobBlock);
  if (!info || !job || !JobFromThisComputer(info, job)) return;
  std::string port = FirstPort(info->pPortName);
  if (port.empty() || HasSeparatorOrControl(port.c_str()) || !info->pPrinterName ||
      HasSeparatorOrControl(info->pPrinterName))
    return;
  // Without the driver's folder nothing starts: a bare name would be searched for.
  std::vector<BYTE> driverBlock = DriverInfo2A(printer);
  const auto* driver = As<DRIVER_INFO_2A>(driverBlock);
  std::string folder = driver ? FolderOf(driver->pDriverPath) : std::string();
  if (folder.empty()) return;
  std::string program, line;
  if (which == Companion::StatusMonitor) {
    program = folder + "ZBQRSTAT.EXE";
    // For printer "Office" on port "LPT1:" the arguments read "Office;LPT1:;PP;". The semicolons
    // divide the fields, which is why the names were checked for them above.
    line = program + " " + info->pPrinterName + ";" + port + ";PP;";
  } else {
    if (!info->pDriverName || HasSeparatorOrControl(info->pDriverName)) return;
    program = folder + "ZBQRN7AA.EXE";
    // The document name comes from the application, so separators in it are blanked instead of
    // stopping the program. An empty name is sent as one blank to keep the later fields in place.
    std::string document = Blanked(job->pDocument, true);
    line = program + " " + info->pPrinterName + ";" + (document.empty() ? std::string(" ;") : document + ";") +
           info->pDriverName + ";" + port + ";PP;";
  }
  StartShown(program, line);
}

// ---- the network conversion ----

using ConvertEntry = void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int);

// The record the driver keeps for the job, when it answers 5018 with one.
NetworkConversionRecord* KeptRecord(HDC dc) {
  if (!EscapeSupported(dc, kEscGetClientValue)) return nullptr;
  DWORD address = 0;
  // An address of 0 also ends as a null pointer, so callers see a missing record and an
  // unsupported escape alike.
  if (SendPrivateEscape(dc, kEscGetClientValue, 0, nullptr, sizeof address, &address) <= 0) return nullptr;
  return reinterpret_cast<NetworkConversionRecord*>(uintptr_t(address));
}

// A temporary file "QEM....TMP" in `folder`; empty on failure.
std::u16string MakeTempFile(const WCHAR* folder) {
  WCHAR name[MAX_PATH + 1] = {};
  // With 0 as the unique number, GetTempFileNameW also creates the file. Whoever gives up after
  // this point has to delete it.
  if (!folder || !*folder || GetTempFileNameW(folder, u"QEM", 0, name) == 0) return {};
  return name;
}

// Frees what the record holds and the record.
void FreeRecord(NetworkConversionRecord* record) {
  // `tempFile` is the start of the one block that also holds the document and output names, so
  // those are not freed separately. `docInfo` belongs to the caller and is left alone.
  if (record->tempFile) GlobalFree(record->tempFile);
  if (record->library) FreeLibrary(record->library);
  GlobalFree(record);
}

void ShowAllocationError() {
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  HWND owner = GetForegroundWindow();
  if (owner) SetActiveWindow(owner);
  MessageBoxA(owner, text, "ENDDOCPOST -- Allocating pDevice & pDm: Error", MB_ICONINFORMATION);
}

}  // namespace

HMODULE LoadModuleFolderLibraryW(HMODULE module, const WCHAR* fileName) {
  if (!fileName) return nullptr;
  WCHAR path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::u16string folder(path, length);
  size_t cut = folder.find_last_of(u"\\:");
  folder = cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut + 1);
  // The library is loaded by full path, so the normal search order does not decide which file is
  // taken. Without a folder, or with a path too long, nothing is loaded.
  std::u16string full = folder + fileName;
  if (folder.empty() || full.size() >= MAX_PATH) return nullptr;
  return LoadLibraryW(full.c_str());
}

void SetUpNetworkConversion(HANDLE printer, HDC dc, DOCINFOW** docInfoSlot) {
  if (!docInfoSlot || !*docInfoSlot) return;
  DOCINFOW* docInfo = *docInfoSlot;
  std::vector<BYTE> printerBlock = PrinterInfo2A(printer);
  const auto* info = As<PRINTER_INFO_2A>(printerBlock);
  // From here to the last line each early return leaves `docInfo` unchanged, so the job simply
  // prints as the application asked.
  if (!info || !DriverWantsFontList(dc)) return;
  // Without both escapes the driver could not hand the record back, and the job would be
  // left in a file nobody converts.
  if (!EscapeSupported(dc, kEscSetClientValue) || !EscapeSupported(dc, kEscGetClientValue)) return;
  // The conversion's arguments are separated by U+0001.
  if (!info->pPrinterName || strchr(info->pPrinterName, 0x01)) return;
  const WCHAR* output = docInfo->lpszOutput;
  for (const WCHAR* p = output; p && *p; ++p)
    if (*p == kConversionSeparator) return;

  HMODULE library = LoadModuleFolderLibraryW(LibraryModule(), u"ZBQRN4LU.DLL");
  // The entry is looked up before the temporary file is made, so a library without it leaves no
  // file behind.
  FARPROC convert = library ? GetProcAddress(library, "ConvertDataForNetwork") : nullptr;
  if (!convert) {
    if (library) FreeLibrary(library);
    return;
  }
  WCHAR folder[MAX_PATH + 1] = {};
  DWORD folderLength = GetTempPathW(MAX_PATH, folder);
  std::u16string temp = folderLength && folderLength < MAX_PATH ? MakeTempFile(folder) : std::u16string();
  // The first three characters of a path such as "C:\Users\Temp\" are the drive's root, which
  // gives "C:\TEMP". A shorter path has no such root and is not tried.
  if (temp.empty() && folderLength >= 3 && folderLength < MAX_PATH) {
    // The drive's own TEMP folder.
    std::u16string fallback = std::u16string(folder, 3) + u"TEMP";
    // The result is not needed: the folder may exist already, and MakeTempFile shows whether it
    // can be used.
    CreateDirectoryW(fallback.c_str(), nullptr);
    fallback += u"\\";
    temp = MakeTempFile(fallback.c_str());
  }
  if (temp.empty()) {
    FreeLibrary(library);
    return;
  }

  // Control characters become blanks, so U+0001 cannot survive in the name and shift the
  // conversion's arguments. Semicolons stay, as they separate nothing here.
  std::u16string document = Blanked(docInfo->lpszDocName, false);
  std::u16string outputCopy = output ? std::u16string(output) : std::u16string();
  // Each text counts its terminator. A temporary path of 20 characters and a document name of 5,
  // with no output name, need 21 + 6 = 27.
  size_t characters = temp.size() + 1 + (docInfo->lpszDocName ? document.size() + 1 : 0) +
                      (output ? outputCopy.size() + 1 : 0);
  auto* strings = static_cast<WCHAR*>(GlobalAlloc(GPTR, characters * sizeof(WCHAR)));
  auto* record = static_cast<NetworkConversionRecord*>(GlobalAlloc(GPTR, sizeof(NetworkConversionRecord)));
  if (!strings || !record) {
    if (strings) GlobalFree(strings);
    if (record) GlobalFree(record);
    DeleteFileW(temp.c_str());
    FreeLibrary(library);
    return;
  }
  WCHAR* at = strings;
  // Copies a text with its terminator to the next free place and returns its start. The calls must
  // match the sizes summed above.
  auto place = [&](const std::u16string& text) {
    WCHAR* start = at;
    memcpy(at, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    at += text.size() + 1;
    return start;
  };
  record->size = sizeof(NetworkConversionRecord);
  record->docInfo = docInfo;
  // The application's own pointer is kept so that it can be put back, while `outputName` below is
  // a copy the conversion can still read once the application's text is gone.
  record->applicationOutput = output;
  record->tempFile = place(temp);
  record->documentName = docInfo->lpszDocName ? place(document) : nullptr;
  record->outputName = output ? place(outputCopy) : nullptr;
  record->library = library;
  record->convert = convert;

  DWORD address = DWORD(uintptr_t(record));
  // If the driver does not take the record, nothing could find it later, so the file and the
  // record are removed while `docInfo` still has its own output name.
  if (SendPrivateEscape(dc, kEscSetClientValue, sizeof address, &address, 0, nullptr) <= 0) {
    DeleteFileW(temp.c_str());
    FreeRecord(record);
    return;
  }
  docInfo->lpszOutput = record->tempFile;  // the spooler writes the job into the file
}

void RestoreOutputName(HANDLE, HDC dc) {
  // Only the pointer is put back. The record stays with the driver, because RunNetworkConversion
  // still needs its file and names.
  if (NetworkConversionRecord* record = KeptRecord(dc))
    if (record->docInfo) record->docInfo->lpszOutput = record->applicationOutput;
}

void StartStatusMonitor(HANDLE printer, DWORD jobId) { StartCompanion(printer, jobId, Companion::StatusMonitor); }

void StartCompanionProgram(HANDLE printer, DWORD jobId) {
  StartCompanion(printer, jobId, Companion::CompanionProgram);
}

void RunNetworkConversion(HANDLE printer, HDC dc) {
  NetworkConversionRecord* record = KeptRecord(dc);
  if (!record) return;
  std::vector<BYTE> printerBlock = PrinterInfo2W(printer), driverBlock = DriverInfo2W(printer);
  const auto* info = As<PRINTER_INFO_2W>(printerBlock);
  const auto* driver = As<DRIVER_INFO_2W>(driverBlock);
  std::u16string folder = driver ? FolderOf(driver->pDriverPath) : std::u16string();
  // Decides who deletes the temporary file. It turns true only when a separate process was
  // started; in every other case the file is deleted below.
  bool handedOver = false;
  if (info && info->pPrinterName && !folder.empty()) {
    // Four fields with U+0001 between them: document, printer, temporary file, output. A missing
    // document or output name leaves its field empty, but the separators stay, so the positions
    // hold.
    std::u16string arguments;
    if (record->documentName) arguments += record->documentName;
    arguments += kConversionSeparator;
    arguments += info->pPrinterName;
    arguments += kConversionSeparator;
    arguments += record->tempFile;
    arguments += kConversionSeparator;
    if (record->outputName) arguments += record->outputName;
    if (PrinterDword(printer, "ConvertInOwnProcess") == 0) {
      std::u16string line = u"rundll32.exe ZBQRN4LU.DLL,runConvert " + arguments;
      std::u16string runner = DllRunnerPath();
      // The library is named without a path on the command line, so its folder is given as the
      // current directory, without the trailing backslash.
      std::u16string current = folder.substr(0, folder.size() - 1);
      // Once started, the temporary file is the converter's.
      handedOver = !runner.empty() &&
                   RunProcess(runner.c_str(), line.c_str(), current.c_str(), WORD(SW_HIDE), 0, FALSE);
    } else if (auto convert = reinterpret_cast<ConvertEntry>(
                   reinterpret_cast<void*>(GetProcAddress(record->library, "runConvertW")))) {
      // This call runs inside the current process and `handedOver` stays false, so the file is
      // deleted once the call has returned.
      convert(nullptr, HINSTANCE(LibraryModule()), arguments.c_str(), 0);
    }
  }
  if (!handedOver) DeleteFileW(record->tempFile);
  // This also releases the conversion library, so it must come after the call into it.
  FreeRecord(record);
  SendPrivateEscape(dc, kEscSetClientValue, 0, nullptr, 0, nullptr);  // the driver forgets the record
}

int ShowManualDuplexInstructions(HANDLE printer, HDC dc) {
  auto* state = static_cast<BYTE*>(LocalAlloc(LPTR, kDeviceStateSize));
  auto* devmode = static_cast<DriverDevmode*>(LocalAlloc(LPTR, sizeof(DriverDevmode)));
  if (!state || !devmode) {
    ShowAllocationError();
    if (state) LocalFree(state);
    if (devmode) LocalFree(devmode);
    return 1;
  }
  // Both blocks start zeroed. If the driver fills in nothing, the flags read 0 and no instructions
  // are due.
  SendPrivateEscape(dc, kEscKeptDevmode, 0, nullptr, sizeof *devmode, devmode);
  SendPrivateEscape(dc, kEscDeviceState, 0, nullptr, kDeviceStateSize, state);
  DWORD flags = 0;
  memcpy(&flags, state + kStateFlags, sizeof flags);
  // Flags 0x05 (due, second side) qualify, 0x07 does not because the paper is already turned, and
  // 0x21 qualifies through instruction three alone. Each case also needs a journaled job.
  bool due = (flags & kStateFlagDue) &&
             ((flags & kStateFlagInstructionThree) ||
              ((flags & kStateFlagSecondSide) && !(flags & kStateFlagPaperTurned))) &&
             devmode->priv.pdConvertedJob == kJournaledJob;
  std::u16string folder = LibraryFolderW();
  if (due && !folder.empty()) {
    // Instruction three wins over the output bin. Otherwise bin 2 selects instruction 2 and any
    // other bin instruction 1.
    int number = (flags & kStateFlagInstructionThree) ? 3 : state[kStateOutputBin] == 2 ? 2 : 1;
    if (PrinterDword(printer, "ShowInstructionsInOwnProcess") != 0) {
      if (HMODULE dialogs = LoadModuleFolderLibraryW(LibraryModule(), u"ZBQRN4DU.DLL")) {
        using ShowEntry = void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int);
        if (auto show = reinterpret_cast<ShowEntry>(
                reinterpret_cast<void*>(GetProcAddress(dialogs, "showManualDuplexDlgW")))) {
          std::u16string arguments = Decimal(number) + u" " + folder + u"\\ZBQRN4B1.DLL";
          // The library is released right after this call, so the dialog has to be finished when
          // the call returns.
          show(nullptr, HINSTANCE(LibraryModule()), arguments.c_str(), 0);
        }
        FreeLibrary(dialogs);
      }
    } else {
      std::u16string runner = DllRunnerPath();
      std::u16string line = u"rundll32.exe " + folder + u"\\ZBQRN4DU.DLL,showManualDuplexDlg " + Decimal(number) +
                            u" ZBQRN4B1.DLL";
      // The text library is named without a path in the arguments, and the interface library's
      // folder is the current directory of the new process.
      if (!runner.empty()) RunProcess(runner.c_str(), line.c_str(), folder.c_str(), WORD(SW_HIDE), 0, FALSE);
    }
  }
  LocalFree(state);
  LocalFree(devmode);
  return 1;
}
