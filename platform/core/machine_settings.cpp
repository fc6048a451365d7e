// Machine settings in the machine database (see standin/machine_settings.h).
#include <standin/database.h>
#include <standin/machine_settings.h>

namespace standin {

// Returns the fallback when no row has this name, so a setting that was never stored looks the
// same to the caller as one stored with the fallback's value.
int64_t MachineSetting(const std::string& name, int64_t fallback) {
  Statement q(Database(), "SELECT value FROM machine_settings WHERE name = ?");
  q.Bind(1, name);
  return q.Step() ? q.Int(0) : fallback;
}

void SetMachineSetting(const std::string& name, int64_t value) {
  Statement(Database(), "INSERT OR REPLACE INTO machine_settings(name, value) VALUES (?, ?)")
      .Bind(1, name)
      .Bind(2, value)
      .Run();
}

}  // namespace standin
