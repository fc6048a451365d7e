// Opening a printer's web pages (web_access.h).
//
// The address comes from an outside library driven by a file a user chose, and the page
// path from the user's TEMP: neither may change what the browser start runs or what the
// redirect page holds. The address must be http or https and is escaped for the page's
// attribute; the interpreter is started by its full path with the page as one quoted
// argument, and a path that quoting cannot hold is refused.
#include <dialogs/web_access.h>

#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/web_support.h>
#include <ui/front/install_log.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/nls.h>
#include <win/process.h>
#include <win/registry.h>
#include <win/version.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The closing backslash lets KeyPath append the manufacturer's name directly.
constexpr char16_t kWebAccessKey[] = u"SOFTWARE\\Zembrik\\Web_Access\\";
constexpr char16_t kConfigurationValue[] = u"ConfigurationFile";
constexpr char16_t kIsSupportedValue[] = u"IsSupported";
constexpr char kWebLibrary[] = "ZBQRN4TD.DLL";
constexpr char kLanguageLibraryFile[] = "ZBQRN4DL.DLL";
constexpr UINT kNoMemoryString = 6549, kNoHtmlString = 6548, kRedirectTitleString = 6534;
// Both the byte size of the library's answers and the character size of the url they are converted
// into, so a url buffer passed to GetWebTopicUrl must hold at least 256 characters.
constexpr int kAnswerBytes = 256;
constexpr int kTitleChars = 128;
constexpr WORD kCgiOnlyBit = 0x40;  // model word 27: the model's addresses come from the CGI entry
// The one nonzero answer of PtWebGetURL that GetWebTopicUrl does not take as a failure: the url
// stays empty, or a model with the CGI bit goes on to the CGI entry.
constexpr int kNoAddress = 48;

typedef HANDLE(WINAPI* PFN_PtIniOpen2)(const char* path, int mode);
typedef int(WINAPI* PFN_PtWebGetURL)(int product, int topic, int language, char* buffer, int size, HANDLE handle);
typedef int(WINAPI* PFN_PtWebGetCGIURL)(int product, int model, int topic, int language, char* buffer, int size,
                                        HANDLE handle);
typedef void(WINAPI* PFN_PtIniClose)(HANDLE handle);

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// The manufacturer's key path; false for a name that would reach another key.
bool KeyPath(const WCHAR* manufacturer, std::u16string* path) {
  if (!manufacturer) return false;
  std::u16string name(manufacturer, Length(manufacturer));
  // A backslash separates key levels, so a name such as "A\B" would open key B below A.
  if (name.find(u'\\') != std::u16string::npos) return false;
  *path = std::u16string(kWebAccessKey) + name;
  return true;
}

// A string value into `out` (`chars` characters), ended within it: false when it is
// missing, not text, or does not fit.
bool ReadText(HKEY key, const WCHAR* name, WCHAR* out, DWORD chars) {
  // The size is in bytes. A value longer than the buffer makes the query fail, so it is refused,
  // not cut.
  DWORD type = 0, size = chars * sizeof(WCHAR);
  memset(out, 0, size);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // The registry does not guarantee a closing null, so the scan is bounded by what the value
  // really held. With 256 characters, a value of 512 bytes without a null brings end to 256 and is
  // refused, as no room is left to end it.
  DWORD held = size / sizeof(WCHAR);
  DWORD end = 0;
  while (end < held && out[end]) ++end;
  if (end == chars) {
    out[0] = 0;
    return false;
  }
  out[end] = 0;
  return true;
}

// The folder of the dialog library, with its closing backslash.
bool DialogLibraryFolder(char* folder, DWORD size) {
  DWORD n = GetModuleFileNameA(DialogLibraryModule(), folder, size);
  // GetModuleFileNameA returns the full buffer size when it had to cut the path.
  if (n == 0 || n >= size) return false;
  char* cut = strrchr(folder, '\\');
  if (!cut) return false;
  cut[1] = 0;
  return true;
}

// Naming the folder in full makes LoadLibraryA take the file from there instead of searching for
// it by name.
bool FileInDialogFolder(const char* fileName, char* path, size_t size) {
  char folder[MAX_PATH + 1];
  if (!DialogLibraryFolder(folder, sizeof folder)) return false;
  int n = snprintf(path, size, "%s%s", folder, fileName);
  // snprintf returns the length the whole text needs, so a result of `size` or more means the path
  // was cut.
  return n > 0 && size_t(n) < size;
}

bool Readable(const WCHAR* path) {
  // Opening the file is the test. It also fails for a folder, and for a file that another process
  // holds open for writing, as only reading is shared.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The default value of HKCR\<name>, ended: false when it cannot be read or is empty.
bool ClassDefault(const std::u16string& name, WCHAR* out, DWORD chars) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool read = ReadText(key, nullptr, out, chars);
  RegCloseKey(key);
  return read && out[0];
}

// The open command of the class the extension names.
bool OpenCommand(const char16_t* extension, WCHAR* command, DWORD chars) {
  // Two lookups: the default value of ".htm" names a class, say "htmlfile", and the default value
  // of "htmlfile\shell\open\command" is the command.
  WCHAR className[256];
  if (!ClassDefault(extension, className, 256)) return false;
  return ClassDefault(std::u16string(className) + u"\\shell\\open\\command", command, chars);
}

// The program of an open command: quoted up to the closing quote (none without one),
// else up to a quote, "%" or "-", without the blank or tab before it.
std::u16string ProgramOf(const WCHAR* command) {
  std::u16string text(command, Length(command));
  if (!text.empty() && text[0] == u'"') {
    // The search starts at 1 to pass the opening quote. In "C:\W\b.exe" %1 the closing quote is at
    // 11, which leaves the 10 characters of C:\W\b.exe.
    size_t close = text.find(u'"', 1);
    return close == std::u16string::npos ? std::u16string() : text.substr(1, close - 1);
  }
  // Without any of these characters `end` is npos and the whole text is kept. C:\W\b.exe -x is cut
  // before the "-", and the loop then drops the blank.
  size_t end = text.find_first_of(u"\"%-");
  std::u16string program = text.substr(0, end);
  while (!program.empty() && (program.back() == u' ' || program.back() == u'\t')) program.pop_back();
  return program;
}

// Expects a whole code point: MakeRedirectAddress joins surrogate pairs and refuses lone ones
// first. U+00E9, for example, becomes the bytes C3 A9.
void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(char(c));
  } else if (c < 0x800) {
    out->push_back(char(0xC0 | (c >> 6)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(char(0xE0 | (c >> 12)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else {
    out->push_back(char(0xF0 | (c >> 18)));
    out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  }
}

// Characters an address may hold as they are (RFC 3986: unreserved, reserved and the
// escape character itself).
bool AllowedInAddress(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr compares only the low byte, so without the range test U+012F would pass as "/". The
  // double quote is not in the list, so it is escaped and cannot close the page's attribute.
  return c < 0x80 && strchr("-._~:/?#[]@!$&'()*+,;=%", int(c)) != nullptr;
}

// Only the text is folded, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::u16string& text, const char* prefix) {
  size_t n = strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != char16_t(prefix[i])) return false;
  }
  return true;
}

// Converts an ANSI answer of the web-address library, ended within its buffer.
void AnswerToWide(char* answer, WCHAR* url) {
  // The conversion below reads up to a null, so one is forced in case the library filled the whole
  // buffer.
  answer[kAnswerBytes - 1] = 0;
  if (MultiByteToWideChar(CP_ACP, 0, answer, -1, url, kAnswerBytes) == 0) url[0] = 0;
  url[kAnswerBytes - 1] = 0;
}

// Starts the browser on the page through the command interpreter, hidden: "start" takes
// the empty title and the page as one quoted argument.
bool StartBrowser(const WCHAR* pagePath) {
  // A quote would end the argument early, and the interpreter expands "%" even between quotes.
  for (const WCHAR* p = pagePath; *p; ++p)
    if (*p == u'"' || *p == u'%' || *p < 0x20 || *p == 0x7F) return false;
  WCHAR system[MAX_PATH + 1];
  UINT n = GetSystemDirectoryW(system, MAX_PATH + 1);
  // When the buffer is too small, the return value is the size needed, which is above MAX_PATH.
  if (n == 0 || n > MAX_PATH) return false;
  std::u16string application = std::u16string(system, n);
  if (application.back() != u'\\') application += u'\\';
  application += u"cmd.exe";
  // "start" takes its first quoted argument as a window title; without the empty one, the page
  // path would be used as the title.
  std::u16string line = u"cmd.exe /c start \"\" \"" + std::u16string(pagePath, Length(pagePath)) + u"\"";
  if (line.size() > 32767) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer. Success
  // means only that the interpreter started; whether a browser opened is not known here.
  if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

void ShowWebMessage(HWND owner, int code) {
  ShowWarningBox(owner, code == kNoHtmlProgram ? kNoHtmlString : kNoMemoryString, nullptr);
}

// A missing key returns 0 and leaves `values` untouched, so callers should clear it first. -1
// means no `values`, an unusable name or a requested value that could not be read; one failed
// value does not stop the other from being read.
int ReadWebAccessKey(DWORD what, WebAccessValues* values, const WCHAR* manufacturer) {
  if (!values) return -1;
  std::u16string path;
  if (!KeyPath(manufacturer, &path)) return -1;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  int result = 0;
  if ((what & kReadConfigurationFile) &&
      !ReadText(key, kConfigurationValue, values->configurationFile, kWebPathChars))
    result = -1;
  if ((what & kReadIsSupported) && !ReadText(key, kIsSupportedValue, values->isSupported, kWebSupportedChars))
    result = -1;
  RegCloseKey(key);
  return result;
}

int WriteWebAccessKey(const WebAccessValues* values, const WCHAR* manufacturer, HANDLE printer) {
  if (!values) return -1;
  std::u16string path;
  if (!KeyPath(manufacturer, &path)) return -1;
  size_t chars = 0;
  while (chars < kWebPathChars && values->configurationFile[chars]) ++chars;
  // No null within the array means the text is not ended, and nothing is written.
  if (chars == kWebPathChars) return -1;
  HKEY key = nullptr;
  // This opens the key but does not create it, so the manufacturer's key must already exist.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) return -1;
  LONG written = RegSetValueExW(key, kConfigurationValue, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(values->configurationFile),
                                DWORD((chars + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  if (written != ERROR_SUCCESS) return -1;
  LogInstalledItem(nullptr, nullptr, printer, nullptr, nullptr, "hklm", path.c_str(), nullptr, kConfigurationValue,
                   nullptr, kLogPrinterItem);
  return 0;
}

// Returns 1 when .htm has an open command, 2 when only .html has one, 0 for neither. A nonzero
// result can come with an empty `program`, when the path is empty, too long or not readable.
int FindHtmlOpenCommand(WCHAR* program, size_t size) {
  if (!program || size == 0) return 0;
  program[0] = 0;
  WCHAR command[256];
  int result = 0;
  if (OpenCommand(u".htm", command, 256)) result = 1;
  else if (OpenCommand(u".html", command, 256)) result = 2;
  if (!result) return 0;
  std::u16string path = ProgramOf(command);
  if (!path.empty() && path.size() < size && Readable(path.c_str()))
    memcpy(program, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return result;
}

WORD GetLanguageLibraryLangId(const char* fileName) {
  char path[256];
  if (!fileName || !FileInDialogFolder(fileName, path, sizeof path)) return 0;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return 0;
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(path, handle, size, block.data())) return 0;
  void* translation = nullptr;
  UINT length = 0;
  // The block is a list of pairs, a language word and a code page word. Four bytes make one pair,
  // and the language of the first is taken.
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) || !translation ||
      length < 4)
    return 0;
  WORD language;
  memcpy(&language, translation, sizeof language);
  return language;
}

int GetWebLanguageIndex(const char* fileName) {
  struct Entry {
    WORD language;
    int index;
  };
  static constexpr Entry kIndexes[] = {
      {1036, 1}, {3084, 1}, {1031, 2}, {1040, 3},  {1034, 4},  {2058, 4},  {1030, 5},  {1044, 6},  {2068, 6},
      {1043, 7}, {2067, 7}, {1053, 8}, {1035, 9},  {1046, 10}, {2070, 10}, {1041, 12}, {2052, 13}, {1028, 14},
  };
  WORD language = GetLanguageLibraryLangId(fileName);
  for (const Entry& e : kIndexes)
    if (e.language == language) return e.index;
  // US English (1033) is not in the table: it gives 15 when the user's default language is UK
  // English (2057), else 0, as does an unreadable library.
  if (language == 1033 && GetUserDefaultLangID() == 2057) return 15;
  return 0;
}

// Word 2 gives 17 from the table, word 15 gives 10, and from 20 on the word is its own code, so 25
// gives 25.
int WebProductCode(WORD modelWord36) {
  static constexpr int kCodes[] = {10, 10, 17, 6, 3, 7, 5, 1, 0, 4, 10, 18};  // words 0 to 11
  if (modelWord36 < sizeof kCodes / sizeof kCodes[0]) return kCodes[modelWord36];
  if (modelWord36 < 20) return 10;
  return modelWord36;
}

// A nonzero result has already been shown to the user, so the caller must not report it again. 0
// can still come with an empty url, when no address was found.
int GetWebTopicUrl(SheetState* sheet, HWND owner, int topic, WORD languageId, int product, WCHAR* url,
                   const WCHAR* manufacturer) {
  url[0] = 0;
  WebAccessValues values{};
  // The result is not needed: with a missing key the cleared values leave the path empty, and the
  // library is asked with a null configuration.
  ReadWebAccessKey(kReadConfigurationFile, &values, manufacturer);
  char libraryPath[MAX_PATH + 1];
  HMODULE library = FileInDialogFolder(kWebLibrary, libraryPath, sizeof libraryPath) ? LoadLibraryA(libraryPath)
                                                                                       : nullptr;
  if (!library) {
    ShowWebMessage(owner, kWebFailure);
    return kWebFailure;
  }
  auto open = reinterpret_cast<PFN_PtIniOpen2>(reinterpret_cast<void*>(GetProcAddress(library, "PtIniOpen2")));
  auto getUrl = reinterpret_cast<PFN_PtWebGetURL>(reinterpret_cast<void*>(GetProcAddress(library, "PtWebGetURL")));
  auto getCgi =
      reinterpret_cast<PFN_PtWebGetCGIURL>(reinterpret_cast<void*>(GetProcAddress(library, "PtWebGetCGIURL")));
  auto close = reinterpret_cast<PFN_PtIniClose>(reinterpret_cast<void*>(GetProcAddress(library, "PtIniClose")));
  int code = 0;
  HANDLE configuration = nullptr;
  if (values.configurationFile[0]) {
    // The path reaches the library only when it converts whole into its 256 bytes.
    char path[kAnswerBytes];
    // `lost` is set when a character has no place in the ANSI code page; its replacement would
    // name another file. A path that does not fit makes n 0.
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, values.configurationFile, -1, path, sizeof path, nullptr, &lost);
    if (n == 0 || lost) code = kWebFailure;
    else if (open) configuration = open(path, 1);
  }
  bool cgi = (sheet->modelWord27 & kCgiOnlyBit) != 0;
  // -1 stands for "PtWebGetURL was not asked", which decides the language form passed to the CGI
  // entry below.
  int urlAnswer = -1;
  int languageIndex = 0;
  char answer[kAnswerBytes];
  // A model with the CGI bit but no open configuration skips this entry and goes straight to the
  // CGI one; other models are asked even without a configuration.
  if (code == 0 && !(cgi && !configuration) && getUrl) {
    languageIndex = GetWebLanguageIndex(kLanguageLibraryFile);
    memset(answer, 0, sizeof answer);
    urlAnswer = getUrl(product, topic, languageIndex, answer, kAnswerBytes, configuration);
    if (urlAnswer == 0) AnswerToWide(answer, url);
    else if (urlAnswer != kNoAddress) code = kWebFailure;
  }
  if (code == 0 && cgi && (!configuration || urlAnswer == kNoAddress) && getCgi) {
    // The index exists only if the first entry was asked. With a language library of 1036, the CGI
    // entry gets 1 after a first try, and otherwise the language id the caller passed.
    int language = urlAnswer != -1 ? languageIndex : languageId;
    memset(answer, 0, sizeof answer);
    if (getCgi(product, sheet->modelWord5, topic, language, answer, kAnswerBytes, configuration) == 0)
      AnswerToWide(answer, url);
    else
      code = kWebFailure;
  }
  // PtIniClose lives in the library, so the configuration must be closed before the library is
  // freed.
  if (configuration && close) close(configuration);
  FreeLibrary(library);
  if (code) ShowWebMessage(owner, code);
  return code;
}

bool MakeRedirectAddress(const WCHAR* url, std::string* out) {
  out->clear();
  if (!url) return false;
  std::u16string text(url, Length(url));
  size_t host;
  if (StartsWithNoCase(text, "http://")) host = 7;
  else if (StartsWithNoCase(text, "https://")) host = 8;
  else return false;
  if (host >= text.size() || text[host] == u'/' || text[host] == u'?' || text[host] == u'#') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as
      // %F0%9F%98%80. The increment consumes the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    // Tested before AllowedInAddress, which would let "&" through bare, while the attribute needs
    // it as an entity.
    if (c == '&') {
      *out += "&amp;";
    } else if (AllowedInAddress(c)) {
      // "%" passes too, so an escape already in the address, such as %20, is not escaped twice.
      out->push_back(char(c));
    } else {
      std::string bytes;
      AppendUtf8(&bytes, c);
      // The unsigned type keeps each byte within 0 to 255, so the escape is three characters and
      // its null fits in four.
      for (unsigned char b : bytes) {
        char escape[4];
        snprintf(escape, sizeof escape, "%%%02X", b);
        *out += escape;
      }
    }
  }
  return true;
}

bool WriteRedirectPage(const std::string& address, WCHAR* pagePath, size_t size, HANDLE printer) {
  pagePath[0] = 0;
  WCHAR temp[256];
  DWORD n = GetTempPathW(256, temp);
  if (n == 0 || n >= 256) return false;
  std::u16string base = std::u16string(temp, n) + u"ZkReDir";
  HANDLE file = INVALID_HANDLE_VALUE;
  std::u16string path;
  // Tries ZkReDir.htm, then ZkReDir1.html to ZkReDir9.html. An existing page is overwritten; the
  // next name is used only when a file cannot be opened, for instance while another program holds
  // it. The suffix is a single digit, so the count cannot go past 9.
  for (int attempt = 0; attempt <= 9 && file == INVALID_HANDLE_VALUE; ++attempt) {
    path = attempt == 0 ? base + u".htm" : base + char16_t(u'0' + attempt) + u".html";
    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  LogInstalledItem(nullptr, nullptr, printer, path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   kLogPrinterItem);
  // Cleared first, so without a language library or the string the page simply has an empty
  // heading.
  WCHAR titleW[kTitleChars + 1] = {};
  if (LanguageLibrary()) LoadStringW(LanguageLibrary(), kRedirectTitleString, titleW, kTitleChars + 1);
  // Two bytes for each character, as a double-byte code page may need, and the null.
  char title[kTitleChars * 2 + 1] = {};
  WideCharToMultiByte(CP_ACP, 0, titleW, -1, title, sizeof title, nullptr, nullptr);
  // The address goes in as it stands, so it must come from MakeRedirectAddress, which has escaped
  // it for the quoted attribute.
  std::string content = std::string("<HTML><HEAD><TITLE>Redirection HTML page</TITLE></HEAD><BODY><b>") + title +
                        "</b><meta http-equiv=\"refresh\" content=\"1; url=" + address + "\"></BODY></HTML>";
  DWORD written = 0;
  bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) && written == content.size();
  // The file was opened without sharing, so it must be closed before the browser can read it.
  CloseHandle(file);
  if (path.size() < size) memcpy(pagePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return ok && path.size() < size;
}

// Runs the whole path from button to browser: topic, HTML association, address, redirect page,
// start. A button outside the table does nothing.
void OpenWebTopic(HWND page, int buttonId, SheetState* sheet) {
  struct Topic {
    int button;
    int topic;
  };
  static constexpr Topic kTopics[] = {{6536, 1}, {6538, 6}, {6540, 7}, {6542, 3}, {6711, 8}};
  int topic = 0;
  for (const Topic& t : kTopics)
    if (t.button == buttonId) topic = t.topic;
  if (!topic || !sheet) return;
  WCHAR program[MAX_PATH + 1];
  // Only the result counts here; the program found is not used, as StartBrowser leaves the choice
  // of browser to "start".
  if (FindHtmlOpenCommand(program, MAX_PATH + 1) == 0) {
    ShowWebMessage(page, kNoHtmlProgram);
    return;
  }
  WORD language = GetLanguageLibraryLangId(kLanguageLibraryFile);
  WCHAR manufacturer[kManufacturerChars + 1];
  ReadPrinterManufacturer(sheet->printer, manufacturer);
  WCHAR url[kAnswerBytes];
  if (GetWebTopicUrl(sheet, page, topic, language, WebProductCode(sheet->modelWord36), url, manufacturer) != 0)
    return;
  std::string address;
  WCHAR pagePath[MAX_PATH + 1];
  // The order matters, as each step uses the output of the one before, and the first failure skips
  // the rest. An empty url fails the scheme test in MakeRedirectAddress, so a topic without an
  // address also ends in this message.
  if (!MakeRedirectAddress(url, &address) || !WriteRedirectPage(address, pagePath, MAX_PATH + 1, sheet->printer) ||
      !StartBrowser(pagePath))
    ShowWebMessage(page, kWebFailure);
}
