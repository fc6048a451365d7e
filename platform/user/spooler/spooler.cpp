// Spooler functions over standin::spooler: printer handles, printer information at
// levels 2, 4 and 5, the printer's driver at levels 2 and 3, printer data, and the
// enumerations of printers (level 2) and installed drivers (levels 2, 3 and 6). Records
// are laid out in the caller's buffer with their strings packed behind them, and the
// size protocol is the platform's: GetPrinter and GetPrinterDriver fail with
// ERROR_INSUFFICIENT_BUFFER and report the size, the printer-data read answers
// ERROR_MORE_DATA. The printer keeps its settings record in the wide form: the ANSI
// functions hand out and take ANSI records (standin/devmode_forms.h). Tests may hook the
// printer-data calls (standin/spooler_hooks.h). A plain user of a printer
// (standin/spooler_setup.h) opens it for use only: a request to administer it and every
// printer-data write are refused with ERROR_ACCESS_DENIED.
#include <standin/devmode_forms.h>
#include <standin/spooler_hooks.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler.h>
#include <win/spooler_install.h>
#include <win/system_info.h>

#include <strings.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace standin;

namespace {

// Text in the form of one side of the interface.
struct Wide {
  using Char = char16_t;
  static std::u16string From(const std::string& utf8) { return Utf8ToWide(utf8); }
  static std::string ToUtf8(const char16_t* text) { return WideToUtf8(WideFrom(text)); }
  // A caller's settings record as stored, dmSize + dmDriverExtra bytes; empty when too
  // short to carry its fields mask.
  static std::vector<BYTE> Settings(const DEVMODEW* in) {
    if (in->dmSize < offsetof(DEVMODEW, dmFields)) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(in);
    // The driver's private bytes follow the public part directly, so one range takes both: dmSize
    // 220 and dmDriverExtra 100 give 320 bytes. The copy is independent of the caller's memory.
    return std::vector<BYTE>(bytes, bytes + in->dmSize + in->dmDriverExtra);
  }
};
struct Ansi {
  using Char = char;
  static std::string From(const std::string& utf8) {
    std::string out;
    // Text the active code page cannot hold goes out as UTF-8 bytes, so a record can still be
    // filled.
    if (!EncodeCodePage(ActiveCodePage(), Utf8ToWide(utf8), out)) out = utf8;
    return out;
  }
  static std::string ToUtf8(const char* text) {
    std::u16string wide;
    // Undecodable text is taken byte for byte; unlike the forms functions, this conversion has no
    // way to report a failure.
    if (!DecodeCodePage(ActiveCodePage(), text, wide)) return text;
    return WideToUtf8(wide);
  }
  // The result is in the wide form, whatever the caller's side. SetPrinterAt treats an empty one
  // as a bad record.
  static std::vector<BYTE> Settings(const void* in) { return WideDevmode(static_cast<const DEVMODEA*>(in)); }
};

// Places a record and its strings in a caller's buffer; measures when it does not fit.
template <class Side>
class Packer {
 public:
  using Char = typename Side::Char;
  // The start of the buffer is kept free for recordSize bytes and strings go behind it. The record
  // itself comes last, in Finish, because its pointers are known once the strings are placed.
  Packer(BYTE* buffer, DWORD size, DWORD recordSize) : base_(buffer), size_(size), used_(recordSize) {
    // A null buffer fits just when there are no records, which lets an enumeration of nothing
    // succeed without a buffer.
    fits_ = (buffer || recordSize == 0) && size >= recordSize;
  }
  // Returns the place of the copy in the caller's buffer, or null once something did not fit. That
  // null may go into the record, since Finish then refuses to copy it.
  Char* Text(const std::string& utf8) {
    auto text = Side::From(utf8);
    return static_cast<Char*>(Bytes(text.c_str(), DWORD((text.size() + 1) * sizeof(Char))));
  }
  // A list of names, each ended by a zero, the list by one more.
  Char* List(const std::vector<std::string>& names) {
    // Built as one string so that the list is placed in one piece: "a" and "b" become a, zero, b,
    // zero, zero, 5 characters. An empty list is a single zero.
    std::basic_string<Char> all;
    for (const std::string& n : names) {
      all += Side::From(n);
      all.push_back(Char(0));
    }
    all.push_back(Char(0));
    return static_cast<Char*>(Bytes(all.data(), DWORD(all.size() * sizeof(Char))));
  }
  void* Bytes(const void* data, DWORD bytes) {
    // Each piece starts at a multiple of 4. With 19 bytes used, (19 + 3) & ~3 gives 20, so one
    // byte is skipped.
    DWORD at = (used_ + 3) & ~3u;
    // Counted before the test for room and even after a failure, so one run through the strings
    // yields the full size needed.
    used_ = at + bytes;
    if (!fits_ || used_ > size_) {
      fits_ = false;
      return nullptr;
    }
    memcpy(base_ + at, data, bytes);
    return base_ + at;
  }
  // Copies the record (or the records side by side) to the start of the buffer.
  bool Finish(const void* record, DWORD recordSize, LPDWORD needed) {
    // Call this after the last string; the size is complete only then. It is reported on success
    // as well as on failure.
    if (needed) *needed = used_;
    if (!fits_) {
      SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    // With no records there may be no buffer either, so memcpy is left out.
    if (recordSize) memcpy(base_, record, recordSize);
    return true;
  }

 private:
  BYTE* base_;
  DWORD size_;
  // Bytes taken so far, records and padding included. It may run past size_, and is then the size
  // to ask for.
  DWORD used_;
  // Once false it stays false, and nothing more is written.
  bool fits_;
};

// An open handle holds the printer's name, not its record, so the record is looked up on each call
// and shows later changes. The caller gets a copy: changes to it count only after UpdatePrinter.
// Failure leaves the last error set, so callers just return.
std::optional<spooler::Printer> PrinterOf(HANDLE handle) {
  spooler::OpenPrinter* open = spooler::FromHandle(handle);
  if (!open) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  auto printer = spooler::FindPrinter(open->printer);
  if (!printer) SetLastErrorValue(ERROR_INVALID_PRINTER_NAME);
  return printer;
}

// The printer name without a server part ("\\server\name" names a printer "name" of
// this machine, the only one there is).
std::string LocalName(const std::string& name) {
  if (name.rfind("\\\\", 0) == 0) {
    // The search starts behind the two leading backslashes. In "\\srv\Laser" it stops at index 5
    // and leaves "Laser"; "\\srv" has no third backslash and is returned whole.
    size_t cut = name.find('\\', 2);
    if (cut != std::string::npos) return name.substr(cut + 1);
  }
  return name;
}

// Takes an optional job off the name, opens the printer, then checks the access asked for. The
// caller's handle is cleared early and set at the very end, so a failed open leaves it null.
BOOL Open(std::string name, PHANDLE printer, DWORD access) {
  if (!printer) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  // "<printer>, Job <n>" opens the job for reading.
  DWORD readJob = 0;
  // Searched from the end, so a printer name may itself contain the same words. In "Laser, Job 12"
  // the comma is at 5 and the number starts at 5 + 6 = 11.
  if (size_t comma = name.rfind(", Job "); comma != std::string::npos) {
    std::string number = name.substr(comma + 6);
    char* end = nullptr;
    unsigned long id = strtoul(number.c_str(), &end, 10);
    // The number must be nonzero and run to the end of the text: "12x", "0" and nothing at all are
    // refused.
    auto job = id && end && !*end ? spooler::FindJob(DWORD(id)) : std::nullopt;
    // The job must belong to the printer named before the comma, in upper or lower case.
    if (!job || strcasecmp(job->printer.c_str(), name.substr(0, comma).c_str()) != 0) {
      SetLastErrorValue(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    readJob = job->id;
    name = name.substr(0, comma);
  }
  // A connection is kept under its full name; any other "\\server\name" is this
  // machine's printer "name".
  HANDLE handle = name.empty() ? nullptr : spooler::Open(name, access);
  if (!handle && !name.empty()) handle = spooler::Open(LocalName(name), access);
  if (!handle) {
    SetLastErrorValue(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // A plain user of the printer may use it but not administer it.
  if ((access & PRINTER_ACCESS_ADMINISTER) && spooler::IsPlainUser(spooler::FromHandle(handle)->printer)) {
    // The handle is already open at this point and the caller will not get it, so it has to be
    // closed here.
    spooler::Close(handle);
    SetLastErrorValue(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Zero marks a handle opened without a job, which ReadPrinter refuses.
  spooler::FromHandle(handle)->readJob = readJob;
  *printer = handle;
  return TRUE;
}

// Levels 4 and 5 are laid out here with a Packer, level 2 by the store's own functions. The order
// of the Text calls sets the order of the strings in the buffer.
template <class Side, class Info4, class Info5>
BOOL GetPrinterAt(HANDLE handle, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto printer = PrinterOf(handle);
  if (!printer) return FALSE;
  switch (level) {
    case 2: {
      bool ok = std::is_same_v<Side, Wide> ? spooler::PackPrinterInfo2W(*printer, buffer, size, needed)
                                           : spooler::PackPrinterInfo2A(*printer, buffer, size, needed);
      // The Packer sets this error itself for the other levels; for level 2 it is set here.
      if (!ok) SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
      return ok ? TRUE : FALSE;
    }
    case 4: {
      Packer<Side> packer(buffer, size, sizeof(Info4));
      Info4 info{};
      info.pPrinterName = packer.Text(printer->name);
      // A printer of this machine has no server, and gets a null pointer instead of an empty
      // string.
      info.pServerName = printer->server.empty() ? nullptr : packer.Text(printer->server);
      info.Attributes = printer->attributes;
      return packer.Finish(&info, sizeof info, needed) ? TRUE : FALSE;
    }
    case 5: {
      Packer<Side> packer(buffer, size, sizeof(Info5));
      Info5 info{};
      info.pPrinterName = packer.Text(printer->name);
      info.pPortName = packer.Text(printer->port);
      info.Attributes = printer->attributes;
      // The two timeouts are the same for every printer: 15 and 45 seconds, in milliseconds.
      info.DeviceNotSelectedTimeout = 15000;
      info.TransmissionRetryTimeout = 45000;
      return packer.Finish(&info, sizeof info, needed) ? TRUE : FALSE;
    }
    default: SetLastErrorValue(ERROR_INVALID_LEVEL); return FALSE;
  }
}

// Changes a copy of the printer and stores it at the end, so a call refused halfway leaves the
// stored printer as it was. The name in the caller's record is not read: a printer cannot be
// renamed this way.
template <class Side, class Info2>
BOOL SetPrinterAt(HANDLE handle, DWORD level, LPBYTE data) {
  auto printer = PrinterOf(handle);
  if (!printer) return FALSE;
  if (level != 2) {
    SetLastErrorValue(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!data) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* info = reinterpret_cast<const Info2*>(data);
  // A null pointer keeps the present value, while an empty string replaces it with nothing.
  auto text = [](const typename Side::Char* s, const std::string& keep) {
    return s ? Side::ToUtf8(s) : keep;
  };
  printer->port = text(info->pPortName, printer->port);
  printer->driver = text(info->pDriverName, printer->driver);
  printer->comment = text(info->pComment, printer->comment);
  printer->location = text(info->pLocation, printer->location);
  printer->share = text(info->pShareName, printer->share);
  // A print processor must be installed before a printer can be switched to it.
  if (info->pPrintProcessor) {
    std::string processor = Side::ToUtf8(info->pPrintProcessor);
    // The printer's present processor may be named again without being looked up, so a record read
    // with GetPrinter can be handed back as it is.
    if (strcasecmp(processor.c_str(), printer->printProcessor.c_str()) != 0 &&
        !spooler::FindPrintProcessor(processor, "")) {
      SetLastErrorValue(ERROR_UNKNOWN_PRINTPROCESSOR);
      return FALSE;
    }
  }
  printer->printProcessor = text(info->pPrintProcessor, printer->printProcessor);
  printer->datatype = text(info->pDatatype, printer->datatype);
  // Attributes have no value that means "keep": a caller that wants to change something else must
  // pass the present ones.
  printer->attributes = info->Attributes;
  // The printer keeps its record in the wide form; an ANSI one is converted.
  if (info->pDevMode) {
    std::vector<BYTE> record = Side::Settings(info->pDevMode);
    if (record.empty()) {
      SetLastErrorValue(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    printer->devmode = std::move(record);
  }
  if (!spooler::UpdatePrinter(*printer)) {
    SetLastErrorValue(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  return TRUE;
}

// A driver's record at level 2, 3 or 6 (each level's record begins with the one below).
template <class Side, class Info>
void FillDriver(const spooler::Driver& driver, DWORD level, Packer<Side>& packer, Info& info) {
  // The Text calls run even when the buffer is too small, because they also do the measuring. Info
  // may be larger than the level asked for; the fields beyond that level stay zero and the callers
  // do not copy them.
  info.cVersion = driver.version;
  info.pName = packer.Text(driver.name);
  info.pEnvironment = packer.Text(driver.environment);
  info.pDriverPath = packer.Text(driver.driverPath);
  info.pDataFile = packer.Text(driver.dataFile);
  info.pConfigFile = packer.Text(driver.configFile);
  // Stopping here keeps the strings of higher levels out of the size reported for level 2.
  if (level < 3) return;
  info.pHelpFile = packer.Text(driver.helpFile);
  info.pDependentFiles = packer.List(driver.dependentFiles);
  // An absent monitor or data type is a null pointer, while the paths above are given even when
  // empty.
  info.pMonitorName = driver.monitor.empty() ? nullptr : packer.Text(driver.monitor);
  info.pDefaultDataType = driver.datatype.empty() ? nullptr : packer.Text(driver.datatype);
  // Settled at compile time, since the level 3 records have no such field and the line would not
  // compile for them.
  if constexpr (std::is_same_v<Info, DRIVER_INFO_6A>) {
    // The store keeps no previous names, date, version or maker's texts.
    if (level == 6) info.pszzPreviousNames = packer.List({});
  }
}
// These layouts are what allows a larger record to be filled and its first bytes copied out as a
// record of a lower level.
static_assert(offsetof(DRIVER_INFO_3A, pConfigFile) + sizeof(void*) == sizeof(DRIVER_INFO_2A));
static_assert(offsetof(DRIVER_INFO_6A, pDefaultDataType) + sizeof(void*) == sizeof(DRIVER_INFO_3A));

// One level 3 record serves both levels: FillDriver stops early for level 2, and Finish copies
// just the first recordSize bytes.
template <class Side, class Info2, class Info3>
BOOL GetDriverAt(HANDLE handle, const std::string& environment, DWORD level, LPBYTE buffer, DWORD size,
                 LPDWORD needed) {
  auto printer = PrinterOf(handle);
  if (!printer) return FALSE;
  if (level != 2 && level != 3) {
    SetLastErrorValue(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // The environment is part of the lookup, so a driver installed for another one is reported as
  // unknown. No environment means 32-bit Windows NT.
  auto driver = spooler::FindDriver(printer->driver, environment.empty() ? "Windows NT x86" : environment);
  if (!driver) {
    SetLastErrorValue(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  DWORD recordSize = level == 2 ? sizeof(Info2) : sizeof(Info3);
  Packer<Side> packer(buffer, size, recordSize);
  Info3 info{};
  FillDriver(*driver, level, packer, info);
  static_assert(offsetof(Info3, pConfigFile) + sizeof(void*) == sizeof(Info2));
  return packer.Finish(&info, recordSize, needed) ? TRUE : FALSE;
}

// The handle decides which jobs can be asked for, and the job's own record supplies the names.
// Fields not set below, such as the page counts, stay zero from the initialiser.
template <class Side, class Info>
BOOL GetJobAt(HANDLE handle, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto printer = PrinterOf(handle);
  if (!printer) return FALSE;
  if (level != 1) {
    SetLastErrorValue(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto job = spooler::FindJob(jobId);
  // A job of another printer is treated like one that does not exist.
  if (!job || strcasecmp(job->printer.c_str(), printer->name.c_str()) != 0) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string machine;
  // A machine name kept for the job comes first; otherwise this computer's name is used with two
  // backslashes before it, as in "\\PC1".
  if (auto named = spooler::JobMachine(jobId)) {
    machine = *named;
  } else {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
    // The length goes in as the room in the array, ending zero included.
    DWORD length = sizeof name;
    GetComputerNameA(name, &length);
    machine = std::string("\\\\") + name;
  }
  char user[256] = "";
  DWORD userLength = sizeof user;
  GetUserNameA(user, &userLength);
  Packer<Side> packer(buffer, size, sizeof(Info));
  Info info{};
  info.JobId = job->id;
  info.pPrinterName = packer.Text(job->printer);
  info.pMachineName = packer.Text(machine);
  info.pUserName = packer.Text(user);
  // A job without a document name gets a null pointer.
  info.pDocument = job->document.empty() ? nullptr : packer.Text(job->document);
  info.pDatatype = packer.Text(job->datatype);
  // Priority and position are fixed at 1; they do not reflect the other jobs of the printer.
  info.Priority = 1;
  info.Position = 1;
  return packer.Finish(&info, sizeof info, needed) ? TRUE : FALSE;
}

// The result of an enumeration that failed before anything was laid out.
BOOL FailEnumeration(DWORD error, LPDWORD needed, LPDWORD returned) {
  if (needed) *needed = 0;
  if (returned) *returned = 0;
  SetLastErrorValue(error);
  return FALSE;
}

// Only this machine is enumerated.
bool IsThisMachine(LPSTR name) { return !name || !*name; }

// The word "all" passes too, though it is no environment: EnumPrinterDriversA turns it into a
// search without a filter. Case does not matter.
bool IsKnownEnvironment(const std::string& environment) {
  for (const char* known : {"Windows NT x86", "Windows 4.0", "Windows x64", "Windows IA64", "all"})
    if (strcasecmp(environment.c_str(), known) == 0) return true;
  return false;
}

// Guards both hooks below. Hold it for reading or replacing them, not while a hook runs.
std::mutex g_hookMutex;
spooler::DataCallHook g_readHook;
spooler::DataCallHook g_writeHook;

// The hook's answer for a call on `name`, 0 when there is no hook.
DWORD RunHook(const spooler::DataCallHook& slot, const std::string& name) {
  spooler::DataCallHook hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // The hook is copied under the lock and called after its release. It may therefore set or
    // clear hooks itself, which would deadlock if the lock were still held.
    hook = slot;
  }
  // A nonzero answer becomes the result of the printer-data call, which then does nothing else.
  return hook ? hook(name) : ERROR_SUCCESS;
}

// Values of these types are stored as UTF-16 and converted for ANSI callers; other types pass
// through byte for byte.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The result is the error code itself, not a BOOL with a last error. The two public functions
// differ in how they read the name and in the ansi flag.
DWORD GetData(HANDLE handle, const std::string& name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed,
              bool ansi) {
  // The hook comes before the handle check, so its error is returned even for a handle that is not
  // open.
  if (DWORD hooked = RunHook(g_readHook, name)) return hooked;
  spooler::OpenPrinter* open = spooler::FromHandle(handle);
  if (!open) return ERROR_INVALID_HANDLE;
  auto value = spooler::GetData(open->printer, name);
  if (!value) return ERROR_FILE_NOT_FOUND;
  std::string bytes(value->data.begin(), value->data.end());
  if (ansi && IsText(value->type)) {
    // Two bytes make one character, and an odd byte at the end is dropped: 5 bytes give 2
    // characters. The length counts, not a zero, so the inner zeros of a multi-string are kept.
    std::u16string wide(bytes.size() / 2, u'\0');
    memcpy(wide.data(), bytes.data(), wide.size() * 2);
    std::string converted;
    if (EncodeCodePage(ActiveCodePage(), wide, converted)) bytes = converted;
  }
  if (type) *type = value->type;
  // Type and size are given before the test for room, so a caller told ERROR_MORE_DATA knows what
  // to allocate. For ANSI text the size is the one after conversion.
  if (needed) *needed = DWORD(bytes.size());
  // An empty value needs no buffer and succeeds with a null one.
  if (bytes.size() > size || (!data && !bytes.empty())) return ERROR_MORE_DATA;
  if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

// The hook is asked first, then the handle, the user's rights and the arguments are checked, in
// that order; the first failure is the answer.
DWORD SetData(HANDLE handle, const std::string& name, DWORD type, LPBYTE data, DWORD size, bool ansi) {
  if (DWORD hooked = RunHook(g_writeHook, name)) return hooked;
  spooler::OpenPrinter* open = spooler::FromHandle(handle);
  if (!open) return ERROR_INVALID_HANDLE;
  if (spooler::IsPlainUser(open->printer)) return ERROR_ACCESS_DENIED;
  // Null data is accepted when the size is 0 and stores an empty value.
  if (name.empty() || (size && !data)) return ERROR_INVALID_PARAMETER;
  std::string bytes(data ? reinterpret_cast<const char*>(data) : "", size);
  if (ansi && IsText(type)) {
    std::u16string wide;
    if (!DecodeCodePage(ActiveCodePage(), bytes, wide)) return ERROR_INVALID_PARAMETER;
    // The stored size is that of the wide text: "Hi" with its zero comes in as 3 ANSI bytes and is
    // kept as 6.
    bytes.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  }
  return spooler::SetData(open->printer, name, type, bytes.data(), bytes.size()) ? ERROR_SUCCESS
                                                                                   : ERROR_INVALID_PRINTER_NAME;
}

}  // namespace

namespace standin::spooler {

// An empty hook removes the present one. A call that has already copied the old hook still runs
// it.
void SetDataReadHook(DataCallHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_readHook = std::move(hook);
}

void SetDataWriteHook(DataCallHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_writeHook = std::move(hook);
}

}  // namespace standin::spooler

extern "C" {

// Without defaults the printer is opened for use. Of the defaults only the access is read; their
// data type and settings record have no effect.
BOOL WINAPI OpenPrinterA(LPSTR printerName, PHANDLE printer, PRINTER_DEFAULTSA* defaults) {
  return Open(printerName ? Ansi::ToUtf8(printerName) : std::string(), printer,
              defaults ? defaults->DesiredAccess : PRINTER_ACCESS_USE);
}

BOOL WINAPI OpenPrinterW(LPWSTR printerName, PHANDLE printer, PRINTER_DEFAULTSW* defaults) {
  return Open(printerName ? Wide::ToUtf8(printerName) : std::string(), printer,
              defaults ? defaults->DesiredAccess : PRINTER_ACCESS_USE);
}

BOOL WINAPI GetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetJobAt<Ansi, JOB_INFO_1A>(printer, jobId, level, buffer, size, needed);
}

BOOL WINAPI GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetJobAt<Wide, JOB_INFO_1W>(printer, jobId, level, buffer, size, needed);
}

// Reads on from where the last call on this handle stopped. The position is kept in the open
// handle, so two handles on one job read independently.
BOOL WINAPI ReadPrinter(HANDLE printer, LPVOID buffer, DWORD size, LPDWORD read) {
  spooler::OpenPrinter* open = spooler::FromHandle(printer);
  // The handle must come from a name with ", Job <n>"; an ordinary printer handle has no job to
  // read.
  if (!open || !open->readJob) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!read || (size && !buffer)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<BYTE> data = spooler::JobData(open->readJob);
  // The end of the data is a success with 0 bytes read. Of 10 bytes read 4 at a time, the calls
  // give 4, 4, 2 and then 0.
  size_t n = open->readOffset < data.size() ? data.size() - open->readOffset : 0;
  if (n > size) n = size;
  if (n) memcpy(buffer, data.data() + open->readOffset, n);
  open->readOffset += n;
  *read = DWORD(n);
  return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE printer) {
  if (!spooler::Close(printer)) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinterAt<Ansi, PRINTER_INFO_4A, PRINTER_INFO_5A>(printer, level, buffer, size, needed);
}

BOOL WINAPI GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinterAt<Wide, PRINTER_INFO_4W, PRINTER_INFO_5W>(printer, level, buffer, size, needed);
}

// The last argument, the command, is ignored: a call that passes one is still handled as a change
// of settings.
BOOL WINAPI SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD) {
  return SetPrinterAt<Ansi, PRINTER_INFO_2A>(printer, level, info);
}

BOOL WINAPI SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD) {
  return SetPrinterAt<Wide, PRINTER_INFO_2W>(printer, level, info);
}

BOOL WINAPI GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                              LPDWORD needed) {
  // A null environment becomes an empty string, for which GetDriverAt puts in its default.
  return GetDriverAt<Ansi, DRIVER_INFO_2A, DRIVER_INFO_3A>(
      printer, environment ? Ansi::ToUtf8(environment) : std::string(), level, buffer, size, needed);
}

BOOL WINAPI GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                              LPDWORD needed) {
  return GetDriverAt<Wide, DRIVER_INFO_2W, DRIVER_INFO_3W>(
      printer, environment ? Wide::ToUtf8(environment) : std::string(), level, buffer, size, needed);
}

DWORD WINAPI GetPrinterDataA(HANDLE printer, LPSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                             LPDWORD needed) {
  if (!valueName) return ERROR_INVALID_PARAMETER;
  return GetData(printer, Ansi::ToUtf8(valueName), type, data, size, needed, true);
}

DWORD WINAPI GetPrinterDataW(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                             LPDWORD needed) {
  if (!valueName) return ERROR_INVALID_PARAMETER;
  return GetData(printer, Wide::ToUtf8(valueName), type, data, size, needed, false);
}

DWORD WINAPI SetPrinterDataA(HANDLE printer, LPSTR valueName, DWORD type, LPBYTE data, DWORD size) {
  if (!valueName) return ERROR_INVALID_PARAMETER;
  return SetData(printer, Ansi::ToUtf8(valueName), type, data, size, true);
}

DWORD WINAPI SetPrinterDataW(HANDLE printer, LPWSTR valueName, DWORD type, LPBYTE data, DWORD size) {
  if (!valueName) return ERROR_INVALID_PARAMETER;
  return SetData(printer, Wide::ToUtf8(valueName), type, data, size, false);
}

// Arguments are checked before the printers are listed, and a refused one sets size and count to
// zero where the caller gave room for them.
BOOL WINAPI EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                          LPDWORD returned) {
  if (!needed || !returned) return FailEnumeration(ERROR_INVALID_PARAMETER, needed, returned);
  if (!IsThisMachine(name)) return FailEnumeration(ERROR_INVALID_NAME, needed, returned);
  if (level != 2) return FailEnumeration(ERROR_INVALID_LEVEL, needed, returned);
  std::vector<spooler::Printer> all = spooler::ListPrinters(), chosen;
  // Local printers come first and connections after them, whatever their order in the store. Flags
  // that ask for neither give an empty list, not an error.
  for (bool connections : {false, true}) {
    if (!(flags & (connections ? PRINTER_ENUM_CONNECTIONS : PRINTER_ENUM_LOCAL))) continue;
    for (const spooler::Printer& printer : all)
      if (printer.server.empty() != connections) chosen.push_back(printer);
  }
  *returned = 0;
  if (!spooler::PackPrinterInfo2A(chosen, buffer, size, needed)) {
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *returned = DWORD(chosen.size());
  return TRUE;
}

// Checks the arguments, lets a preset fault end the call, then packs the drivers' strings while
// their records gather in an array that is copied over last.
BOOL WINAPI EnumPrinterDriversA(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed, LPDWORD returned) {
  if (!needed || !returned) return FailEnumeration(ERROR_INVALID_PARAMETER, needed, returned);
  if (!IsThisMachine(name)) return FailEnumeration(ERROR_INVALID_NAME, needed, returned);
  if (level != 2 && level != 3 && level != 6) return FailEnumeration(ERROR_INVALID_LEVEL, needed, returned);
  std::string wanted = environment && *environment ? Ansi::ToUtf8(environment) : "Windows NT x86";
  if (!IsKnownEnvironment(wanted)) return FailEnumeration(ERROR_INVALID_ENVIRONMENT, needed, returned);
  if (DWORD fault = spooler::DriverEnumerationFault()) return FailEnumeration(fault, needed, returned);

  // An empty environment lists the drivers of all of them.
  std::vector<spooler::Driver> drivers = spooler::ListDrivers(strcasecmp(wanted.c_str(), "all") == 0 ? "" : wanted);
  DWORD recordSize = level == 2 ? sizeof(DRIVER_INFO_2A) : level == 3 ? sizeof(DRIVER_INFO_3A) : sizeof(DRIVER_INFO_6A);
  // Room for all records is set aside at once, so the strings start behind the last one. Where
  // pointers have 4 bytes, two level 2 records of 24 bytes put the first string at 48.
  Packer<Ansi> packer(buffer, size, DWORD(drivers.size()) * recordSize);
  std::vector<BYTE> records(drivers.size() * recordSize);
  for (size_t i = 0; i < drivers.size(); ++i) {
    DRIVER_INFO_6A info{};
    FillDriver(drivers[i], level, packer, info);
    // Just the first recordSize bytes are kept, so the records stand side by side at the spacing
    // of the level asked for.
    memcpy(records.data() + i * recordSize, &info, recordSize);
  }
  *returned = 0;
  // A failure leaves the count at zero, with the full size in needed and the last error set by the
  // packer.
  if (!packer.Finish(records.data(), DWORD(records.size()), needed)) return FALSE;
  *returned = DWORD(drivers.size());
  return TRUE;
}

}  // extern "C"
