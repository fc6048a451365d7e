// The shell's change notification as a recorder: every call of every process of the
// machine becomes a row of the machine database, which tests read (standin/shell.h).
#include <standin/database.h>
#include <standin/shell.h>
#include <standin/system.h>
#include <win/shell.h>

namespace standin::shell {
namespace {

void EnsureTable() {
  Execute(
      "CREATE TABLE IF NOT EXISTS shell_notifications (id INTEGER PRIMARY KEY AUTOINCREMENT, event INTEGER, "
      "flags INTEGER, item1 TEXT, item2 TEXT)");
}

std::string ItemText(UINT flags, LPCVOID item) {
  if (!item) return {};
  switch (flags & SHCNF_TYPE) {
    case SHCNF_PATHA: {
      std::u16string wide;
      const char* ansi = static_cast<const char*>(item);
      return DecodeCodePage(ActiveCodePage(), ansi, wide) ? WideToUtf8(wide) : std::string(ansi);
    }
    case SHCNF_PATHW:
      return WideToUtf8(WideFrom(static_cast<const WCHAR*>(item)));
    default:
      return {};  // item lists are not kept
  }
}

}  // namespace

std::vector<Notification> Notifications() {
  EnsureTable();
  std::vector<Notification> out;
  Statement q(Database(), "SELECT event, flags, item1, item2 FROM shell_notifications ORDER BY id");
  while (q.Step()) out.push_back(Notification{LONG(q.Int(0)), UINT(q.Int(1)), q.Text(2), q.Text(3)});
  return out;
}

void ClearNotifications() {
  EnsureTable();
  Execute("DELETE FROM shell_notifications");
}

}  // namespace standin::shell

extern "C" {

void WINAPI SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2) {
  using namespace standin::shell;
  EnsureTable();
  standin::Statement(standin::Database(),
                     "INSERT INTO shell_notifications(event, flags, item1, item2) VALUES (?, ?, ?, ?)")
      .Bind(1, int64_t(event))
      .Bind(2, int64_t(flags))
      .Bind(3, ItemText(flags, item1))
      .Bind(4, ItemText(flags, item2))
      .Run();
}

}  // extern "C"
