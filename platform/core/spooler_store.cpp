// Printers, printer data, drivers and jobs in the machine database. A job's data lives
// in a spool file in the spool folder, as the real spooler keeps it; the job row names
// the file and says whether the job is complete.
#include <standin/database.h>
#include <standin/devmode_forms.h>
#include <standin/machine_settings.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/gdi_types.h>
#include <win/spooler_types.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace standin::spooler {
namespace {

// Stores printers, their data values, drivers and print jobs, and packs printers into the level-2
// records that Windows callers read. A job runs from StartJob through AppendJob to EndJob; its
// bytes can be read back with JobData, and DeleteJob drops both file and row. Functions that
// change something look it up first, because the SQL alone would succeed without a matching row.
// Open printers live in process memory, in a mutex-guarded set that decides which handles are
// valid. Packing runs over a whole record even when the buffer is too small, so one pass also
// gives the size needed.
constexpr uint32_t kPrinterMagic = 0x50524E54;  // "PRNT"
std::mutex g_handleMutex;
// Owns the OpenPrinter objects: Open adds them and Close deletes them. Read and change it only
// with g_handleMutex held.
std::set<OpenPrinter*> g_handles;

// Ends each name with a newline, so {"a.dll", "b.dll"} is stored as "a.dll\nb.dll\n". SplitFiles
// undoes this, which holds as long as no name contains a newline.
std::string JoinFiles(const std::vector<std::string>& files) {
  std::string out;
  for (const std::string& f : files) out += f + '\n';
  return out;
}

std::vector<std::string> SplitFiles(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Empty pieces are dropped, so an empty name does not survive the round trip. With "a\nbc\n"
    // the pieces start at 0 and 2, and start then reaches 5, the size, which ends the loop.
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The indexes are positions in kPrinterColumns. A new column has to be added there, here and in
// the bindings of AddPrinter, in the same order.
Printer ReadPrinter(Statement& q) {
  Printer p;
  p.name = q.Text(0);
  p.server = q.Text(1);
  p.share = q.Text(2);
  p.port = q.Text(3);
  p.driver = q.Text(4);
  p.comment = q.Text(5);
  p.location = q.Text(6);
  p.printProcessor = q.Text(7);
  p.datatype = q.Text(8);
  // Attributes are stored as a 64-bit integer, so a set top bit does not turn the stored number
  // negative; the cast brings back the 32 bits.
  p.attributes = DWORD(q.Int(9));
  p.devmode = q.Blob(10);
  return p;
}

constexpr const char* kPrinterColumns =
    "name, server, share, port, driver, comment, location, print_processor, datatype, attributes, devmode";

}  // namespace

// Writes the whole row, replacing one that conflicts with it, so fields left empty in p overwrite
// what was stored. Callers that change one field should start from the record FindPrinter returns.
bool AddPrinter(const Printer& p) {
  return Statement(Database(), std::string("INSERT OR REPLACE INTO printers(") + kPrinterColumns +
                                   ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, p.name)
      .Bind(2, p.server)
      .Bind(3, p.share)
      .Bind(4, p.port)
      .Bind(5, p.driver)
      .Bind(6, p.comment)
      .Bind(7, p.location)
      .Bind(8, p.printProcessor)
      .Bind(9, p.datatype)
      .Bind(10, int64_t(p.attributes))
      .BindBlob(11, p.devmode.data(), p.devmode.size())
      .Run();
}

bool UpdatePrinter(const Printer& p) {
  // The check turns AddPrinter's insert-or-replace into an update. It looks up the new name, so
  // this cannot rename a printer.
  if (!FindPrinter(p.name)) return false;
  return AddPrinter(p);
}

bool DeletePrinter(const std::string& name) {
  if (!FindPrinter(name)) return false;
  // Together: a printer is never left without the data it had.
  WriteGroup group;
  // The second delete runs only if the first one succeeded, and the joint outcome goes to Commit,
  // whose answer is the result. Jobs of the printer are not touched.
  bool ok = Statement(Database(), "DELETE FROM printer_data WHERE printer = ?").Bind(1, name).Run() &&
            Statement(Database(), "DELETE FROM printers WHERE name = ?").Bind(1, name).Run();
  return group.Commit(ok);
}

// Also serves as the existence check for updating, deleting, setting data, starting a job and
// opening a handle.
std::optional<Printer> FindPrinter(const std::string& name) {
  Statement q(Database(), std::string("SELECT ") + kPrinterColumns + " FROM printers WHERE name = ?");
  q.Bind(1, name);
  if (!q.Step()) return std::nullopt;
  return ReadPrinter(q);
}

std::vector<Printer> ListPrinters() {
  std::vector<Printer> out;
  Statement q(Database(), std::string("SELECT ") + kPrinterColumns + " FROM printers ORDER BY rowid");
  while (q.Step()) out.push_back(ReadPrinter(q));
  return out;
}

// The column list is written out here and must keep the order of kDriverColumns, which ReadDriver
// reads by position. The dependent files share one text column through JoinFiles.
bool AddDriver(const Driver& d) {
  return Statement(Database(),
                   "INSERT OR REPLACE INTO drivers(name, environment, version, driver_path, data_file, config_file, "
                   "help_file, dependent_files, monitor, datatype) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, d.name)
      .Bind(2, d.environment)
      .Bind(3, int64_t(d.version))
      .Bind(4, d.driverPath)
      .Bind(5, d.dataFile)
      .Bind(6, d.configFile)
      .Bind(7, d.helpFile)
      .Bind(8, JoinFiles(d.dependentFiles))
      .Bind(9, d.monitor)
      .Bind(10, d.datatype)
      .Run();
}

namespace {

constexpr const char* kDriverColumns =
    "name, environment, version, driver_path, data_file, config_file, help_file, dependent_files, monitor, datatype";
constexpr const char* kDriverFaultSetting = "spooler.driver_enumeration_fault";

Driver ReadDriver(Statement& q) {
  Driver d;
  d.name = q.Text(0);
  d.environment = q.Text(1);
  d.version = DWORD(q.Int(2));
  d.driverPath = q.Text(3);
  d.dataFile = q.Text(4);
  d.configFile = q.Text(5);
  d.helpFile = q.Text(6);
  d.dependentFiles = SplitFiles(q.Text(7));
  d.monitor = q.Text(8);
  d.datatype = q.Text(9);
  return d;
}

}  // namespace

// Both parts must match. An empty environment is compared like any other value here, whereas
// ListDrivers takes it to mean no filter.
std::optional<Driver> FindDriver(const std::string& name, const std::string& environment) {
  Statement q(Database(), std::string("SELECT ") + kDriverColumns + " FROM drivers WHERE name = ? AND environment = ?");
  q.Bind(1, name).Bind(2, environment);
  if (!q.Step()) return std::nullopt;
  return ReadDriver(q);
}

std::vector<Driver> ListDrivers(const std::string& environment) {
  std::vector<Driver> out;
  Statement q(Database(), std::string("SELECT ") + kDriverColumns +
                              " FROM drivers WHERE ? = '' OR environment = ? ORDER BY rowid");
  // Bound twice because the query tests the value once for being empty and once against the
  // column.
  q.Bind(1, environment).Bind(2, environment);
  while (q.Step()) out.push_back(ReadDriver(q));
  return out;
}

// Only stores the code as a machine setting. ListDrivers does not look at it, so whoever
// enumerates drivers has to ask DriverEnumerationFault for it.
void FailDriverEnumeration(DWORD error) { SetMachineSetting(kDriverFaultSetting, error); }

DWORD DriverEnumerationFault() { return DWORD(MachineSetting(kDriverFaultSetting)); }

bool SetData(const std::string& printer, const std::string& value, DWORD type, const void* data, size_t size) {
  // Values are refused for an unknown printer, so no data is stored under a name without a printer
  // row.
  if (!FindPrinter(printer)) return false;
  return Statement(Database(), "INSERT OR REPLACE INTO printer_data(printer, name, type, data) VALUES (?, ?, ?, ?)")
      .Bind(1, printer)
      .Bind(2, value)
      .Bind(3, int64_t(type))
      .BindBlob(4, data, size)
      .Run();
}

// No result means that there is no such value, or no such printer; a value that exists but holds
// no bytes comes back with empty data.
std::optional<DataValue> GetData(const std::string& printer, const std::string& value) {
  Statement q(Database(), "SELECT type, data FROM printer_data WHERE printer = ? AND name = ?");
  q.Bind(1, printer).Bind(2, value);
  if (!q.Step()) return std::nullopt;
  return DataValue{DWORD(q.Int(0)), q.Blob(1)};
}

std::vector<std::pair<std::string, DataValue>> ListData(const std::string& printer) {
  std::vector<std::pair<std::string, DataValue>> values;
  Statement q(Database(), "SELECT name, type, data FROM printer_data WHERE printer = ? ORDER BY rowid");
  q.Bind(1, printer);
  while (q.Step()) values.emplace_back(q.Text(0), DataValue{DWORD(q.Int(1)), q.Blob(2)});
  return values;
}

bool DeleteData(const std::string& printer, const std::string& value) {
  // Tells a missing value from a deleted one, since the DELETE reports success either way.
  if (!GetData(printer, value)) return false;
  return Statement(Database(), "DELETE FROM printer_data WHERE printer = ? AND name = ?")
      .Bind(1, printer)
      .Bind(2, value)
      .Run();
}

std::optional<Job> StartJob(const std::string& printer, const std::string& document, const std::string& datatype,
                            const std::string& outputFile) {
  if (!FindPrinter(printer)) return std::nullopt;
  // Checked before the insert, so a path without a host form, such as a network name, fails
  // without leaving a job row behind.
  if (!outputFile.empty() && MapPath(std::string_view(outputFile)).empty()) return std::nullopt;
  // The spool file name is left empty for now because the default name is built from the id, which
  // exists only after the insert.
  if (!Statement(Database(), "INSERT INTO jobs(printer, document, datatype, spool_file) VALUES (?, ?, ?, '')")
           .Bind(1, printer)
           .Bind(2, document)
           .Bind(3, datatype)
           .Run())
    return std::nullopt;
  // This is the id of the connection's latest insert, so no other insert on it may come between
  // the statement above and this call.
  DWORD id = DWORD(sqlite3_last_insert_rowid(Database()));
  std::string spool = outputFile;
  if (spool.empty()) {
    char file[32];
    // Job 7 gets 00007.SPL and job 123456 gets 123456.SPL: five digits are a minimum, not a limit.
    // The longest 32-bit id needs 15 bytes with its ending and terminator, well within the buffer.
    snprintf(file, sizeof file, "%05u.SPL", unsigned(id));
    spool = std::string(kSpoolFolder) + "\\" + file;
  }
  // Creates the file empty, so a job that gets no data still has one. An output file that already
  // exists is truncated here.
  FILE* f = fopen(MapPath(std::string_view(spool)).c_str(), "wb");
  if (!f) {
    // Takes the row back, so a job whose file could not be created does not show up in ListJobs.
    Statement(Database(), "DELETE FROM jobs WHERE id = ?").Bind(1, int64_t(id)).Run();
    return std::nullopt;
  }
  fclose(f);
  Statement(Database(), "UPDATE jobs SET spool_file = ? WHERE id = ?").Bind(1, spool).Bind(2, int64_t(id)).Run();
  // Reads the row back, so the caller gets the job as stored, including the spool file name set by
  // the update.
  return FindJob(id);
}

// The file is opened in append mode and closed again on each call, so pieces land in call order
// and no stream has to be kept between calls. Once EndJob has run, further data is refused.
bool AppendJob(DWORD jobId, const void* data, size_t size) {
  auto job = FindJob(jobId);
  if (!job || job->complete) return false;
  FILE* f = fopen(MapPath(std::string_view(job->spoolFile)).c_str(), "ab");
  if (!f) return false;
  bool ok = fwrite(data, 1, size, f) == size;
  // fclose stands first so that it runs even after a short write. It also flushes, and a full disk
  // may show up only there, so its result counts too.
  return fclose(f) == 0 && ok;
}

// Marks the job complete, which closes it to AppendJob. Ending a job twice is not an error, since
// the update simply sets the same value again.
bool EndJob(DWORD jobId) {
  if (!FindJob(jobId)) return false;
  return Statement(Database(), "UPDATE jobs SET complete = 1 WHERE id = ?").Bind(1, int64_t(jobId)).Run();
}

bool DeleteJob(DWORD jobId) {
  auto job = FindJob(jobId);
  if (!job) return false;
  std::string host = MapPath(std::string_view(job->spoolFile));
  // A spool file that is already gone does not stop the row from being deleted. If the job was
  // started with an output file of the caller's, that file is what gets removed.
  if (!host.empty()) remove(host.c_str());
  return Statement(Database(), "DELETE FROM jobs WHERE id = ?").Bind(1, int64_t(jobId)).Run();
}

// Errors are kept in a table of their own beside the job, and a later error replaces the earlier
// one. The job itself is not changed, so it is not marked complete by this.
bool FailJob(DWORD jobId, DWORD error) {
  if (!FindJob(jobId)) return false;
  return Statement(Database(), "INSERT OR REPLACE INTO job_errors(id, error) VALUES (?, ?)")
      .Bind(1, int64_t(jobId))
      .Bind(2, int64_t(error))
      .Run();
}

// Returns 0 both for a job without an error and for an unknown job; use FindJob to tell them
// apart.
DWORD JobError(DWORD jobId) {
  Statement q(Database(), "SELECT error FROM job_errors WHERE id = ?");
  q.Bind(1, int64_t(jobId));
  return q.Step() ? DWORD(q.Int(0)) : 0;
}

bool SetJobMachine(DWORD jobId, const std::string& machine) {
  if (!FindJob(jobId)) return false;
  return Statement(Database(), "INSERT OR REPLACE INTO job_machines(id, machine) VALUES (?, ?)")
      .Bind(1, int64_t(jobId))
      .Bind(2, machine)
      .Run();
}

// No result means that no machine was recorded; a recorded empty name comes back as an empty
// string.
std::optional<std::string> JobMachine(DWORD jobId) {
  Statement q(Database(), "SELECT machine FROM job_machines WHERE id = ?");
  q.Bind(1, int64_t(jobId));
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

std::optional<Job> FindJob(DWORD jobId) {
  Statement q(Database(), "SELECT id, printer, document, datatype, spool_file, complete FROM jobs WHERE id = ?");
  q.Bind(1, int64_t(jobId));
  if (!q.Step()) return std::nullopt;
  // Job is filled by position, so its fields, this column list and the one in ListJobs have to
  // stay in step.
  return Job{DWORD(q.Int(0)), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Int(5) != 0};
}

std::vector<Job> ListJobs(const std::string& printer) {
  std::vector<Job> out;
  Statement q(Database(),
              "SELECT id, printer, document, datatype, spool_file, complete FROM jobs WHERE printer = ? ORDER BY id");
  q.Bind(1, printer);
  while (q.Step()) out.push_back(Job{DWORD(q.Int(0)), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Int(5) != 0});
  return out;
}

// Works on unfinished jobs too and then gives what has been appended so far. An unknown job, an
// unreadable file and an empty one all give an empty vector.
std::vector<BYTE> JobData(DWORD jobId) {
  std::vector<BYTE> out;
  auto job = FindJob(jobId);
  if (!job) return out;
  FILE* f = fopen(MapPath(std::string_view(job->spoolFile)).c_str(), "rb");
  if (!f) return out;
  BYTE buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
  fclose(f);
  return out;
}

HANDLE Open(const std::string& printer, DWORD access) {
  auto found = FindPrinter(printer);
  if (!found) return nullptr;
  // Keeps the name as it is stored in the database, not as the caller wrote it. The access value
  // is recorded without being checked.
  auto* handle = new OpenPrinter{kPrinterMagic, found->name, access, 0};
  std::lock_guard<std::mutex> lock(g_handleMutex);
  g_handles.insert(handle);
  return handle;
}

// The pointer is only compared with the set and not followed, so a null, stale or foreign handle
// gives null instead of a bad read. The result stays usable until Close is called for it.
OpenPrinter* FromHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handleMutex);
  auto* p = static_cast<OpenPrinter*>(handle);
  return g_handles.count(p) ? p : nullptr;
}

bool Close(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handleMutex);
  auto* p = static_cast<OpenPrinter*>(handle);
  // erase returns 0 for a handle that is not in the set, so closing one twice returns false and
  // the object is deleted once.
  if (!g_handles.erase(p)) return false;
  delete p;
  return true;
}

}  // namespace standin::spooler

namespace standin::spooler {
namespace {

// Packs NUL-terminated strings (and the settings record) behind a level-2 record.
template <class Char>
struct Packer {
  // May be null when the caller only asks for the size; Take then counts without writing.
  BYTE* base;
  DWORD size;
  // Bytes laid out so far, counted on past size when the buffer is too small, so that it ends as
  // the total needed.
  DWORD used;
  // Once false it stays false, even if a later piece has length zero.
  bool fits = true;

  void* Take(DWORD bytes) {
    // Rounds up to a multiple of four, so 13 becomes 16. Every piece starts aligned, which the
    // wide strings and the settings record need.
    DWORD aligned = (used + 3) & ~3u;
    if (aligned + bytes > size || !base) {
      fits = false;
      // Counting goes on after a failure. With size 100, used 90 and 12 bytes asked for, the piece
      // would sit at 92 and end at 104, so used becomes 104 and later pieces add to that.
      used = aligned + bytes;
      return nullptr;
    }
    used = aligned + bytes;
    return base + aligned;
  }
  Char* Text(const std::basic_string<Char>& text) {
    // The terminator is counted in, so the five characters of "LPT1:" take 12 bytes as wide text
    // and 6 as ANSI.
    auto* dst = static_cast<Char*>(Take(DWORD((text.size() + 1) * sizeof(Char))));
    if (dst) {
      memcpy(dst, text.c_str(), (text.size() + 1) * sizeof(Char));
    }
    return dst;
  }
};

std::string Ansi(const std::string& utf8) {
  std::string out;
  // Text the active code page cannot take is passed on as its UTF-8 bytes instead of being lost.
  if (!EncodeCodePage(ActiveCodePage(), Utf8ToWide(utf8), out)) out = utf8;
  return out;
}

template <class Info, class Char, class Convert, class Settings>
void Fill(const Printer& p, Packer<Char>& packer, Info& info, Convert convert, Settings settings) {
  // Members not set below, such as the security descriptor, stay null or zero.
  info = Info{};
  // A printer without a server gets a null pointer, while the other empty texts below get a
  // pointer to an empty string.
  info.pServerName = p.server.empty() ? nullptr : packer.Text(convert(p.server));
  info.pPrinterName = packer.Text(convert(p.name));
  info.pShareName = packer.Text(convert(p.share));
  info.pPortName = packer.Text(convert(p.port));
  info.pDriverName = packer.Text(convert(p.driver));
  info.pComment = packer.Text(convert(p.comment));
  info.pLocation = packer.Text(convert(p.location));
  // The converter decides the form of the settings record. An empty result leaves pDevMode null.
  std::vector<BYTE> record = settings(p.devmode);
  if (!record.empty()) {
    void* dm = packer.Take(DWORD(record.size()));
    if (dm) memcpy(dm, record.data(), record.size());
    // The record types differ in their pDevMode type, so the cast takes it from the member and one
    // template serves both.
    info.pDevMode = static_cast<decltype(info.pDevMode)>(dm);
  }
  info.pSepFile = packer.Text(convert(std::string()));
  info.pPrintProcessor = packer.Text(convert(p.printProcessor));
  info.pDatatype = packer.Text(convert(p.datatype));
  info.pParameters = packer.Text(convert(std::string()));
  info.Attributes = p.attributes;
}

// The records side by side at the start of the buffer, their strings behind them.
template <class Info, class Char, class Convert, class Settings>
bool Pack(const Printer* printers, size_t count, BYTE* buffer, DWORD size, DWORD* needed, Convert convert,
          Settings settings) {
  DWORD records = DWORD(count * sizeof(Info));
  // Starting used at the end of the record array puts the first string right behind the last
  // record.
  Packer<Char> packer{buffer, size, records};
  if (size < records) packer.fits = false;
  // Records are built outside the buffer, because a null or short buffer cannot hold them while
  // their strings are being measured. Their pointers already refer to places in the caller's
  // buffer.
  std::vector<Info> infos(count);
  for (size_t i = 0; i < count; ++i) Fill(printers[i], packer, infos[i], convert, settings);
  // Set on success and on failure alike, so a caller can ask with a null buffer, allocate this
  // many bytes and call again.
  if (needed) *needed = packer.used;
  if (!packer.fits || (!buffer && count)) return false;
  // Reached only when everything fitted, so a record with missing strings is not handed out. After
  // a failure the buffer may hold some strings but no records.
  if (count) memcpy(buffer, infos.data(), records);
  return true;
}

// The stored record as the wide functions hand it out: as it stands.
std::vector<BYTE> WideSettings(const std::vector<BYTE>& stored) { return stored; }

// The stored (wide) record as an ANSI caller reads it; none when the stored record is
// too short for its own sizes.
std::vector<BYTE> AnsiSettings(const std::vector<BYTE>& stored) {
  // dmSize and dmDriverExtra lie before dmFields, so this many bytes must be present before the
  // two can be read.
  if (stored.size() < offsetof(DEVMODEW, dmFields)) return {};
  const auto* record = reinterpret_cast<const DEVMODEW*>(stored.data());
  // The public part and the driver's private part must both lie within the stored bytes: sizes of
  // 220 and 100 need at least 320. Without this, the conversion would read past the end of the
  // vector.
  if (size_t(record->dmSize) + record->dmDriverExtra > stored.size()) return {};
  return AnsiDevmode(record);
}

}  // namespace

bool PackPrinterInfo2W(const Printer& printer, BYTE* buffer, DWORD size, DWORD* needed) {
  return Pack<PRINTER_INFO_2W, char16_t>(
      &printer, 1, buffer, size, needed, [](const std::string& s) { return Utf8ToWide(s); }, WideSettings);
}

bool PackPrinterInfo2A(const Printer& printer, BYTE* buffer, DWORD size, DWORD* needed) {
  return Pack<PRINTER_INFO_2A, char>(&printer, 1, buffer, size, needed, Ansi, AnsiSettings);
}

// The form for enumeration. An empty list needs 0 bytes and succeeds even with a null buffer.
bool PackPrinterInfo2A(const std::vector<Printer>& printers, BYTE* buffer, DWORD size, DWORD* needed) {
  return Pack<PRINTER_INFO_2A, char>(printers.data(), printers.size(), buffer, size, needed, Ansi, AnsiSettings);
}

}  // namespace standin::spooler
