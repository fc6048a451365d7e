// The machine's shared state: one SQLite database in the system root holding the
// registry (with the keys' access lists), the spooler (printers, printer data, drivers,
// forms, ports, jobs) and the machine's own settings.
// Every process of the system opens the same file, so a write of one is seen by all,
// and each write is committed before the call that made it returns.
#pragma once

#include <win/base.h>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// One prepared statement; binds and steps with the database's lock held by SQLite.
class ZB_API Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  Statement& BindBlob(int index, const void* data, size_t size);
  // One step: true while a row is available.
  bool Step();
  // Runs the statement to its end; false on an error.
  bool Run();
  int64_t Int(int column) const;
  std::string Text(int column) const;
  std::vector<BYTE> Blob(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// The database of the current system root, opened on first use in this process; null
// when it cannot be opened (DatabaseError says why), and a statement on a null database
// fails like any other, so the calls that need the machine report the failure.
ZB_API sqlite3* Database();
// Why the last attempt to open the database failed; empty after a successful open.
ZB_API std::string DatabaseError();
// Closes this process's connection (the next use reopens, possibly another root).
ZB_API void CloseDatabase();
// Runs statements that take no parameters; aborts on a schema error, does nothing
// without a database.
ZB_API void Execute(std::string_view sql);

// Makes the writes of one store call that takes several statements one transaction (a
// savepoint, so that it nests), so that a process killed between them leaves all or
// none: rolled back unless Commit is called.
class ZB_API WriteGroup {
 public:
  WriteGroup();
  ~WriteGroup();
  WriteGroup(const WriteGroup&) = delete;
  WriteGroup& operator=(const WriteGroup&) = delete;
  // Commits when `ok`, else rolls back; answers `ok` when the commit went through.
  bool Commit(bool ok);

 private:
  bool open_ = false;
};

}  // namespace standin
