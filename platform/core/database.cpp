// One connection per process to the machine database, in write-ahead mode with a busy
// timeout, so that several processes of the system can share it safely.
#include <standin/database.h>
#include <standin/system.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace standin {
namespace {

// Opens the process's single SQLite connection on first use and gives it to Statement, Execute and
// WriteGroup, which all obtain or receive it from Database. The mutex guards the connection
// pointer and the last open error. When opening fails, Database returns null: statements then fail
// at each step, Execute does nothing, and a later call tries to open again. SQL that SQLite
// rejects in Statement or Execute ends the process instead.
std::recursive_mutex g_dbMutex;
sqlite3* g_db = nullptr;
std::string g_dbError;  // why the last open failed

// Runs at each successful open, so every statement must tolerate existing tables; a column added
// here does not reach a table that already exists. NOCASE makes names that differ only in ASCII
// case one row: "LPT1:" and "lpt1:" are the same port.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS registry_keys (path TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS registry_values (
  key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL, data BLOB, PRIMARY KEY (key, name));
CREATE TABLE IF NOT EXISTS registry_security (
  key TEXT PRIMARY KEY COLLATE NOCASE, control INTEGER NOT NULL, dacl BLOB);
CREATE TABLE IF NOT EXISTS machine_settings (name TEXT PRIMARY KEY COLLATE NOCASE, value INTEGER);
CREATE TABLE IF NOT EXISTS printers (
  name TEXT PRIMARY KEY COLLATE NOCASE, server TEXT, share TEXT, port TEXT, driver TEXT,
  comment TEXT, location TEXT, print_processor TEXT, datatype TEXT, attributes INTEGER,
  devmode BLOB);
CREATE TABLE IF NOT EXISTS printer_data (
  printer TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL, data BLOB, PRIMARY KEY (printer, name));
CREATE TABLE IF NOT EXISTS drivers (
  name TEXT NOT NULL COLLATE NOCASE, environment TEXT NOT NULL COLLATE NOCASE, version INTEGER,
  driver_path TEXT, data_file TEXT, config_file TEXT, help_file TEXT, dependent_files TEXT,
  monitor TEXT, datatype TEXT, PRIMARY KEY (name, environment));
CREATE TABLE IF NOT EXISTS forms (
  name TEXT PRIMARY KEY COLLATE NOCASE, flags INTEGER, width INTEGER, height INTEGER,
  left_edge INTEGER, top_edge INTEGER, right_edge INTEGER, bottom_edge INTEGER, ordinal INTEGER);
CREATE TABLE IF NOT EXISTS ports (name TEXT PRIMARY KEY COLLATE NOCASE, monitor TEXT);
CREATE TABLE IF NOT EXISTS print_processors (
  name TEXT NOT NULL COLLATE NOCASE, environment TEXT NOT NULL COLLATE NOCASE, file TEXT,
  PRIMARY KEY (name, environment));
CREATE TABLE IF NOT EXISTS monitors (name TEXT PRIMARY KEY COLLATE NOCASE, file TEXT);
CREATE TABLE IF NOT EXISTS document_properties_calls (
  id INTEGER PRIMARY KEY AUTOINCREMENT, printer TEXT, device TEXT, mode INTEGER);
CREATE TABLE IF NOT EXISTS jobs (
  id INTEGER PRIMARY KEY AUTOINCREMENT, printer TEXT COLLATE NOCASE, document TEXT,
  datatype TEXT, spool_file TEXT, complete INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS job_errors (id INTEGER PRIMARY KEY, error INTEGER);
CREATE TABLE IF NOT EXISTS job_machines (id INTEGER PRIMARY KEY, machine TEXT);
CREATE TABLE IF NOT EXISTS program_starts (
  id INTEGER PRIMARY KEY AUTOINCREMENT, starter INTEGER, call TEXT, application TEXT,
  command_line TEXT, folder TEXT, start_flags INTEGER, show INTEGER, creation_flags INTEGER,
  program TEXT, error INTEGER, exit_code INTEGER);
)sql";

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // Without a database every step fails, as the caller's own failure.
  if (!db) {
    rc_ = SQLITE_CANTOPEN;
    return;
  }
  // The length is passed explicitly, so the view needs no terminating zero. Only the first
  // statement in the text is compiled, as the tail pointer is null.
  rc_ = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt_, nullptr);
  if (rc_ != SQLITE_OK) {
    fprintf(stderr, "standin: bad statement (%s): %.*s\n", sqlite3_errmsg(db), int(sql.size()), sql.data());
    abort();
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::string_view text) {
  // Parameters count from 1, unlike the columns read below, which count from 0. SQLITE_TRANSIENT
  // makes SQLite copy the text, so the caller's buffer may go away before the step.
  sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::BindBlob(int index, const void* data, size_t size) {
  // A zero-length blob is stored as an empty blob, not as NULL: empty values exist.
  static const char kEmpty = 0;
  // SQLite binds NULL for a null pointer whatever the size, and an empty buffer may have one, so
  // an empty value passes the address of kEmpty.
  sqlite3_bind_blob(stmt_, index, size ? data : &kEmpty, int(size), SQLITE_TRANSIENT);
  return *this;
}

// False means either the end of the rows or an error; rc_ keeps the difference, which Run uses.
bool Statement::Step() {
  if (!stmt_) return false;
  rc_ = sqlite3_step(stmt_);
  return rc_ == SQLITE_ROW;
}

bool Statement::Run() {
  // Rows are stepped over and dropped; only reaching SQLITE_DONE counts as success. Without a
  // database rc_ is still SQLITE_CANTOPEN, so the result is false.
  while (Step()) {
  }
  return rc_ == SQLITE_DONE;
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
  // The text is fetched before its size, because the fetch may convert the value and the byte
  // count must describe the converted form. The copy is needed since SQLite's pointer lasts only
  // until the next step.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt_, column)))
              : std::string();
}

std::vector<BYTE> Statement::Blob(int column) const {
  const BYTE* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
  int size = sqlite3_column_bytes(stmt_, column);
  // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both give an
  // empty vector; IsNull tells them apart.
  return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
}

// Ask this before reading the column as another type, since a conversion leaves the reported type
// undefined.
bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

sqlite3* Database() {
  std::lock_guard<std::recursive_mutex> lock(g_dbMutex);
  if (g_db) return g_db;
  std::string path = SystemRootHost() + "/system.db";
  std::string folder = SystemRootHost();
  std::string partial;
  // Makes each parent folder in turn: "/a/b" gives "/a" and then "/a/b", the last one at i ==
  // size. Results are ignored because folders may already exist; a real failure shows when the
  // file is opened.
  for (size_t i = 0; i <= folder.size(); ++i) {
    if ((i == folder.size() || folder[i] == '/') && !partial.empty()) mkdir(partial.c_str(), 0755);
    if (i < folder.size()) partial += folder[i];
  }
  sqlite3* db = nullptr;
  // SQLITE_OPEN_FULLMUTEX lets threads share the connection, which they go on using after
  // g_dbMutex is released.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  char* error = nullptr;
  if (rc == SQLITE_OK) {
    // Set before the statements below, as switching the journal mode and creating tables can also
    // meet another process's lock. The wait is at most 10 seconds.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &error);
  }
  if (rc != SQLITE_OK) {
    // The next use tries again; until then every call that needs the machine fails.
    g_dbError = path + ": " + (error ? error : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_free(error);
    sqlite3_close(db);
    return nullptr;
  }
  g_dbError.clear();
  // Stored only once the schema is in place, so no caller gets a connection without its tables.
  g_db = db;
  return g_db;
}

std::string DatabaseError() {
  std::lock_guard<std::recursive_mutex> lock(g_dbMutex);
  return g_dbError;
}

// Statements must be destroyed first, since sqlite3_close refuses a connection that still has
// them. A later Database call opens a new one.
void CloseDatabase() {
  std::lock_guard<std::recursive_mutex> lock(g_dbMutex);
  if (g_db) sqlite3_close(g_db);
  g_db = nullptr;
}

void Execute(std::string_view sql) {
  sqlite3* db = Database();
  if (!db) return;
  std::string text(sql);
  char* error = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    fprintf(stderr, "standin: %s\n", error ? error : "?");
    abort();
  }
}

WriteGroup::WriteGroup() {
  sqlite3* db = Database();
  // A savepoint, unlike BEGIN, can be nested. All groups share one name and SQLite picks the
  // newest match, so inner groups must end before outer ones.
  open_ = db && sqlite3_exec(db, "SAVEPOINT zb_write_group", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Undoes the group's writes unless Commit has already run, for example on an early return.
WriteGroup::~WriteGroup() { Commit(false); }

bool WriteGroup::Commit(bool ok) {
  if (!open_) return ok;
  open_ = false;
  sqlite3* db = Database();
  // Releasing the outermost savepoint is the real commit and can fail, in which case the writes
  // are rolled back below. Releasing an inner one only hands its writes to the outer group.
  if (ok && sqlite3_exec(db, "RELEASE zb_write_group", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  // ROLLBACK TO undoes the writes but leaves the savepoint open, so it must be released as well.
  sqlite3_exec(db, "ROLLBACK TO zb_write_group; RELEASE zb_write_group", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace standin
