// The install-time configuration. Translated texts of the dialog library are formats
// with %s placeholders only; they are filled by substitution, never handed to a printf
// formatter, and every text is cut to its buffer.
#include <ui/settings/dcd/dcd_install.h>

#include <common/dcd_records.h>
#include <common/printer_data.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/library_module.h>
#include <ui/front/module_folder.h>
#include <ui/settings/dcd/engine/dcd_items.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/printer_config.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tagstream/tag_stream_memory.h>
#include <ui/settings/user_presence.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messagebox.h>
#include <win/openfile.h>
#include <win/registry.h>
#include <win/spooler_types.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Finds the configuration file set up for a printer, applies it to the settings being built and
// records that it did. ApplyPendingDcd drives this: it tries the registry registration first, then
// the names kept in printer data, and both routes go through ApplyDcdFile, which gets the data
// from the profile library and hands it to ApplyDcdToDevmode. Whether a user can answer decides if
// boxes appear and when a registration is consumed. The registry key is deleted last, and only
// after its texts were copied into printer data.
constexpr char kRegistrationKey[] = "SOFTWARE\\Zembrik\\DrvCfg\\";
constexpr char kRemoteInstall[] = "DCDRemoteConfigInstall";
constexpr char kProfileLibrary[] = "ZBQRN4PU.DLL";
constexpr DWORD kPathLimit = 260;
constexpr DWORD kConfigNameSize = 256;

// Strings of the dialog library (its driver string ids).
constexpr WORD kInstallWarningFormat = 1;  // two %s: file and name
constexpr WORD kFailureCaption = 2;
constexpr WORD kFailureTextFirst = 3;      // 3, 4, 5 ... joined; one %s: the printer name
constexpr WORD kProfileWarning = 23;
constexpr DWORD kFailureBufferSize = 4096;
constexpr DWORD kWarningBufferSize = 128;
constexpr DWORD kProfileWarningSize = 112;
constexpr DWORD kInstallFormatSize = 128;

constexpr DWORD kProfileMarkerType = 4;
constexpr DWORD kProfileMarkerId = 2;

// The name field may be full and unterminated, so at most 32 characters are taken. A printer
// called Office gives SOFTWARE\Zembrik\DrvCfg\Office.
std::string RegistrationKey(const DriverDevmode* dm) {
  return std::string(kRegistrationKey) + std::string(dm->priv.pdPrinterName, strnlen(dm->priv.pdPrinterName, 32));
}

std::string PrinterNameOf(const DriverDevmode* dm) {
  return std::string(dm->priv.pdPrinterName, strnlen(dm->priv.pdPrinterName, 32));
}

// `format` with each "%s" replaced by the next of `texts` and "%%" by "%".
std::string Substitute(const std::string& format, std::initializer_list<const char*> texts) {
  // Inserted texts are not scanned again, so a "%s" inside a printer name stays as it is. With one
  // text "a.dcd", the format "%s: 100%% %s" becomes "a.dcd: 100% ": a placeholder without a text
  // vanishes. A lone or final "%" is copied.
  std::string out;
  auto next = texts.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next != texts.end()) out += *next++;
      ++i;
    } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string LoadTranslated(HMODULE dialogs, WORD id, DWORD size) {
  std::string text(size, '\0');
  int n = CallLoadXlatedString(dialogs, 0, id, text.data(), WORD(size));
  // The loader's count only tells success from failure; the length comes from the terminator,
  // searched within the buffer. A failed load gives an empty string.
  text.resize(n > 0 ? strnlen(text.data(), size) : 0);
  return text;
}

// A string value of the registration that fits `buffer` (`size` bytes) with its
// terminator; false otherwise.
bool ReadRegistrationString(HKEY key, const char* name, DWORD reported, char* buffer, DWORD size) {
  // The size comes from ValueSize, where 0 stands for a missing value. A value that is too long is
  // refused rather than cut.
  if (reported == 0 || reported > size) return false;
  memset(buffer, 0, size);
  // Only the reported size is offered to the query, so a value that has grown since then fails
  // instead of being read in part.
  DWORD type = 0, length = reported;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &length) != ERROR_SUCCESS ||
      length > size)
    return false;
  // For a buffer of 256 bytes, a value of 256 bytes must end in zero itself, while one of 255
  // without a terminator gets it at index 255.
  if (length == size && buffer[size - 1] != 0) return false;  // no room for the terminator
  if (length < size) buffer[length] = 0;
  return true;
}

DWORD ValueSize(HKEY key, const char* name) {
  // With no data pointer the query returns just the size, including any terminator stored with the
  // value.
  DWORD type = 0, size = 0;
  return RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS ? size : 0;
}

// The failure box of a registered configuration; true when the user asks to retry.
bool AskRetry(const DriverDevmode* dm) {
  std::string printer = PrinterNameOf(dm);
  HMODULE dialogs = LoadDialogLibrary(BYTE(dm->priv.pdModel.w[kMwColorDevice]));
  std::string format;
  // The parts are joined until an id yields no text or the buffer is full, each load being offered
  // just the space left. The test on id stops the loop should the WORD wrap to 0.
  for (WORD id = kFailureTextFirst; id && format.size() + 1 < kFailureBufferSize; ++id) {
    std::string part = LoadTranslated(dialogs, id, DWORD(kFailureBufferSize - format.size()));
    if (part.empty()) break;
    format += part;
  }
  std::string text, caption;
  // Format, filled text and caption share one budget of 4096. A format of 1000 and a name of 20
  // leave 3095, so the text is filled in. A format of 3000 leaves 1095, too little, so it is shown
  // unfilled with the printer name as caption.
  size_t rest = kFailureBufferSize - (format.size() + 1);
  if (format.size() + printer.size() + 1 <= rest) {
    text = Substitute(format, {printer.c_str()});
    caption = LoadTranslated(dialogs, kFailureCaption, DWORD(rest - (text.size() + 1)));
  } else {
    text = format;
    caption = printer;
  }
  if (dialogs) FreeLibrary(dialogs);
  return MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR | MB_RETRYCANCEL) == IDRETRY;
}

// The profile library's absence: string 23, then " (ZBQRN4PU.DLL)" and the code, in 128
// bytes; the translated text gives way to the suffix. False when no box could be shown.
bool WarnProfileLibrary(const char* caption, const DriverDevmode* dm, DWORD code) {
  HMODULE dialogs = LoadDialogLibrary(BYTE(dm->priv.pdModel.w[kMwColorDevice]));
  if (!dialogs) return false;
  std::string text = LoadTranslated(dialogs, kProfileWarning, kProfileWarningSize);
  FreeLibrary(dialogs);
  char suffix[48];
  snprintf(suffix, sizeof suffix, " (%s)1[0x%04X]", kProfileLibrary, unsigned(code));
  // With code 3 the suffix is " (ZBQRN4PU.DLL)1[0x0003]", 24 characters, which leaves 103 of the
  // 127 usable ones for the translated text.
  size_t room = kWarningBufferSize - 1 - strlen(suffix);
  if (text.size() > room) text.resize(room);
  text += suffix;
  MessageBoxA(nullptr, text.c_str(), caption ? caption : "", MB_ICONWARNING | MB_OK);
  return true;
}

void WarnInstallFile(const DriverDevmode* dm, const char* file, const char* name) {
  HMODULE dialogs = LoadDialogLibrary(BYTE(dm->priv.pdModel.w[kMwColorDevice]));
  std::string format = LoadTranslated(dialogs, kInstallWarningFormat, kInstallFormatSize);
  if (dialogs) FreeLibrary(dialogs);
  std::string text = Substitute(format, {file, name});
  MessageBoxA(nullptr, text.c_str(), PrinterNameOf(dm).c_str(), MB_ICONWARNING | MB_OK);
}

// Printer data text, terminated within `size` bytes; false when missing or empty.
bool ReadPrinterText(HANDLE printer, const char* name, char* buffer, DWORD size) {
  // The buffer is cleared and its last byte is withheld from the read, so the text ends in zero
  // even when the stored value has no terminator.
  memset(buffer, 0, size);
  DWORD type = 0, needed = 0;
  if (LockedGetPrinterDataA(printer, name, &type, reinterpret_cast<BYTE*>(buffer), size - 1, &needed) !=
      ERROR_SUCCESS)
    return false;
  return buffer[0] != 0;
}

bool FileExists(const std::string& path) {
  OFSTRUCT info{};
  // OF_EXIST opens and closes the file again, so no handle is left to release; failure is reported
  // as a negative value.
  return OpenFile(path.c_str(), &info, OF_EXIST) > 0;
}

// `folder` joined with a contained relative text; empty when the folder cannot be had
// or the text is refused.
std::string JoinConfigPath(UINT(WINAPI* folderOf)(LPSTR, UINT), const char* text) {
  // The text is checked before any folder is asked for, so a refused text never becomes part of a
  // path.
  if (!IsContainedConfigPath(text)) return {};
  char folder[MAX_PATH] = {};
  UINT n = folderOf(folder, sizeof folder);
  // A count as large as the buffer means the folder did not fit and the buffer holds no usable
  // path.
  if (n == 0 || n >= sizeof folder) return {};
  std::string path(folder);
  // A root folder already ends in a backslash, so a separator is added only where it is missing.
  if (path.back() != '\\') path += '\\';
  path += text;
  return path;
}

// The configuration set up for the printer in printer data, when there is one: applies
// it and warns (where a user can see it) when it applies nothing.
bool ApplyPrinterDataConfiguration(DriverDevmode* dm, HANDLE printer, DWORD remote) {
  DWORD flag = 0, type = 0, needed = 0;
  char name[kConfigNameSize];
  // The flag only has to be readable; its content is not looked at. Without the flag or a name
  // there is no configuration here, and no warning is given.
  if (LockedGetPrinterDataA(printer, printer_data::kPwConfigFlag, &type, reinterpret_cast<BYTE*>(&flag),
                            sizeof flag, &needed) != ERROR_SUCCESS ||
      !ReadPrinterText(printer, printer_data::kPwConfigName, name, sizeof name))
    return false;
  // ReadPrinterText keeps one byte for itself, which leaves 261: enough for 260 characters and
  // their stored terminator.
  char text[kPathLimit + 2];
  bool hasText = ReadPrinterText(printer, printer_data::kPwConfigFile, text, sizeof text);
  std::string path;
  if (hasText) {
    std::string system = JoinConfigPath(GetSystemDirectoryA, text);
    std::string windows = JoinConfigPath(GetWindowsDirectoryA, text);
    // The system folder wins when the file exists in both places.
    if (!system.empty() && FileExists(system)) path = system;
    else if (!windows.empty() && FileExists(windows)) path = windows;
  }
  std::string printerName = PrinterNameOf(dm);
  // A file that was not found counts as applying nothing, so the warning below still appears, with
  // the text from printer data in place of a path.
  int applied = path.empty() ? 0
                             : ApplyDcdFile(printerName.c_str(), path.c_str(), name, remote, kDcdAll, dm, printer);
  if (applied) return true;
  if (UserCanAnswer()) WarnInstallFile(dm, path.empty() ? (hasText ? text : "") : path.c_str(), name);
  return false;
}

// The marks of an applied install-time configuration: the profile marker, the installed
// options as they now stand, and the document defaults as a DCD.
void RecordInstalledConfiguration(DriverDevmode* dm, HANDLE printer) {
  // The marker has to be set after the import, because ApplyDcdToDevmode clears it whenever it
  // applied something.
  dm->priv.pdProfileType = kProfileMarkerType;
  memset(dm->priv.pdProfileId, 0, sizeof dm->priv.pdProfileId);
  dm->priv.pdProfileId[0] = kProfileMarkerId;
  PrinterConfigRecord config{};
  // ReadPrinterConfig returns 0 on success; otherwise the stored default configuration is left as
  // it was.
  if (ReadPrinterConfig(printer, &config) == 0)
    LockedSetPrinterDataA(printer, printer_data::kCurrentDefaultConfig, REG_BINARY,
                          reinterpret_cast<const BYTE*>(&config), sizeof config);
  BYTE* dcd = nullptr;
  DWORD length = 0;
  // Only the document context is converted, so installed options stay out of this value. The block
  // returned is owned here and freed after the write.
  if (ConvertDevmodeToDcd(dm, kDcdDocument, &dcd, &length, printer, 0) == kDcdConverted && length)
    LockedSetPrinterDataA(printer, printer_data::kDcdInstalledDocDefaults, REG_BINARY, dcd, length);
  if (dcd) FreeLockedBlock(dcd);
}

}  // namespace

bool IsContainedConfigPath(const char* text) {
  if (!text || !*text) return false;
  // The scan stops one character past the limit, which is enough to tell 260 from too long.
  size_t n = strnlen(text, kPathLimit + 1);
  if (n > kPathLimit) return false;
  if (text[0] == '\\' || text[0] == '/' || strchr(text, ':')) return false;
  // No part of the path may be "..".
  for (const char* part = text; *part;) {
    // Only a whole part equal to ".." is refused: "a\..\b" fails, "a..b\c" passes. Either slash
    // ends a part, and an empty part between two slashes is accepted.
    size_t length = strcspn(part, "\\/");
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    part += length;
    // Stepping over the separator keeps the loop moving; without it the next part would have
    // length 0 for ever.
    if (*part) ++part;
  }
  return true;
}

// The printer handle is not used; the name inside dm selects the key. On a result of 1 the file
// buffer may already have been written, so callers must go by the result and not by the buffers.
WORD ReadDrvCfgRegistration(HANDLE, const DriverDevmode* dm, char* file, char* description, DWORD* remoteInstall,
                            DWORD* fileLength, DWORD* descriptionLength) {
  if (!dm || !file || !description) return 1;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RegistrationKey(dm).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  WORD result = 1;
  DWORD fileSize = ValueSize(key, printer_data::kDcdConfigFile);
  DWORD descriptionSize = ValueSize(key, printer_data::kDcdShortDesc);
  if (fileSize && descriptionSize &&
      ReadRegistrationString(key, printer_data::kDcdConfigFile, fileSize, file, kDcdFileBufferSize) &&
      ReadRegistrationString(key, printer_data::kDcdShortDesc, descriptionSize, description,
                             kDcdDescriptionBufferSize)) {
    DWORD remote = 0, type = 0, size = sizeof remote;
    // The remote flag is optional: a missing value, or one that is not exactly the size of a
    // DWORD, counts as 0 and does not fail the registration.
    if (RegQueryValueExA(key, kRemoteInstall, nullptr, &type, reinterpret_cast<BYTE*>(&remote), &size) !=
            ERROR_SUCCESS ||
        size != sizeof remote)
      remote = 0;
    // The lengths are counted from the terminated buffers, since the registry sizes may include
    // the terminator. An empty string therefore reports 0.
    if (fileLength) *fileLength = DWORD(strlen(file));
    if (descriptionLength) *descriptionLength = DWORD(strlen(description));
    if (remoteInstall) *remoteInstall = remote;
    result = 0;
  }
  RegCloseKey(key);
  return result;
}

DWORD StoreDrvCfgRegistration(HANDLE printer, const char* file, const char* description) {
  // Both lengths include the terminator, as REG_SZ data expects.
  LockedSetPrinterDataA(printer, printer_data::kDcdConfigFile, REG_SZ, reinterpret_cast<const BYTE*>(file),
                        DWORD(strlen(file) + 1));
  return LockedSetPrinterDataA(printer, printer_data::kDcdShortDesc, REG_SZ,
                               reinterpret_cast<const BYTE*>(description), DWORD(strlen(description) + 1));
}

void DeleteDrvCfgRegistration(HANDLE, const DriverDevmode* dm) {
  // Deleting the key removes the file, description and remote flag together.
  if (dm) RegDeleteKeyA(HKEY_LOCAL_MACHINE, RegistrationKey(dm).c_str());
}

int ApplyDcdFile(const char* caption, const char* path, const char* description, DWORD remoteInstall,
                 DWORD contexts, DriverDevmode* devmode, HANDLE printer) {
  HMODULE library = LoadModuleFolderLibrary(LibraryModule(), kProfileLibrary);
  auto getDcd = library ? reinterpret_cast<PFN_GetDCD>(reinterpret_cast<void*>(GetProcAddress(library, "GetDCD")))
                        : nullptr;
  if (!getDcd) {
    // The code shown in the warning tells the cases apart: 0 when the library did not load, 3 when
    // it loaded without a GetDCD.
    DWORD code = library ? 3 : 0;
    if (library) FreeLibrary(library);
    return UserCanAnswer() && WarnProfileLibrary(caption, devmode, code) ? -1 : 0;
  }
  // GetDCD is called twice: first with no buffer to learn the length, then with a block of that
  // length to fill. A length of 0 ends the attempt.
  DcdFileRequest request{sizeof(DcdFileRequest), 1, path, description, nullptr, 0, remoteInstall};
  BYTE* block = nullptr;
  DWORD length = 0;
  if (getDcd(&request) == 0 && request.length != 0) {
    length = request.length;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, length);
    block = handle ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr;
    if (!block && handle) GlobalFree(handle);
    if (block) {
      request.buffer = block;
      request.length = length;
      if (getDcd(&request) != 0) {
        FreeLockedBlock(block);
        block = nullptr;
      }
    }
  }
  // The data lies in a block allocated here, so the library can be unloaded before the data is
  // applied. ApplyDcdToDevmode then takes the block over.
  FreeLibrary(library);
  if (!block) return 0;
  return ApplyDcdToDevmode(caption, block, length, contexts, devmode, printer, 1);
}

WORD ApplyPendingDcd(DriverDevmode* dm, HANDLE printer) {
  if (!dm) return 0;
  char file[kDcdFileBufferSize] = {};
  char description[kDcdDescriptionBufferSize] = {};
  DWORD remote = 0, fileLength = 0, descriptionLength = 0;
  bool registered =
      ReadDrvCfgRegistration(printer, dm, file, description, &remote, &fileLength, &descriptionLength) == 0;
  const bool interactive = UserCanAnswer();
  bool copied = false;
  // Where nobody can be asked, a registration is consumed only once it applied.
  if (registered && interactive) copied = StoreDrvCfgRegistration(printer, file, description) == ERROR_SUCCESS;

  bool applied = false;
  std::string printerName = PrinterNameOf(dm);
  // A registration with an empty file name or description is not attempted, and the search moves
  // on to printer data.
  if (registered && fileLength && descriptionLength) {
    for (;;) {
      // Each retry loads the library and reads the file afresh, so a file put right meanwhile is
      // picked up. A result of -1 also ends the loop, without the retry box.
      if (ApplyDcdFile(printerName.c_str(), file, description, remote, kDcdAll, dm, printer) != 0) {
        applied = true;
        break;
      }
      if (!interactive || !AskRetry(dm)) break;
    }
  }
  // At this point applied speaks for the registration alone. This test must stay ahead of the
  // printer data attempt, or a success there would consume a registration that failed.
  if (registered && !interactive && applied)
    copied = StoreDrvCfgRegistration(printer, file, description) == ERROR_SUCCESS;

  if (!applied) applied = ApplyPrinterDataConfiguration(dm, printer, registered ? remote : 0);
  if (applied) RecordInstalledConfiguration(dm, printer);
  // The key is deleted only when copying reported success. With no user and a failed import,
  // copied is still false and the key stays.
  if (copied) DeleteDrvCfgRegistration(printer, dm);
  return applied ? 1 : 0;
}
