// Registry keys, values and access lists in the machine database. Paths are normalised
// (no doubled or trailing backslashes) so that one key has one spelling in the table.
#include <standin/database.h>
#include <standin/registry_store.h>
#include <standin/spooler_store.h>

#include <strings.h>

#include <cstring>
#include <standin/system.h>

namespace standin::registry {
namespace {

// Turns slashes into backslashes and drops leading, doubled and trailing ones:
// "/HKEY_USERS//.Default/" becomes "HKEY_USERS\.Default". Letter case is kept. A normalised path
// comes out unchanged, so the functions below can pass theirs on to one another.
std::string Normalise(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// A root has no backslash and gives an empty parent.
std::string Parent(const std::string& path) {
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The spooler's printers appear under this key, each with its printer data as the
// values of its sub-key PrinterDriverData.
constexpr const char kPrintersKey[] = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr const char kDriverDataKey[] = "\\PrinterDriverData";

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// The printer whose key (`dataKey` false) or PrinterDriverData key (`dataKey` true) the
// normalised path names; empty when it names neither or the printer does not exist.
std::string ViewedPrinter(const std::string& path, bool dataKey) {
  if (!StartsWithNoCase(path, kPrintersKey)) return {};
  // What follows the prefix is "Name" for a printer's key and "Name\PrinterDriverData" for its
  // data key.
  std::string rest = path.substr(strlen(kPrintersKey));
  size_t tail = strlen(kDriverDataKey);
  if (dataKey) {
    // A remainder no longer than the tail has no printer name in front of it.
    if (rest.size() <= tail || strcasecmp(rest.c_str() + rest.size() - tail, kDriverDataKey) != 0) return {};
    rest.resize(rest.size() - tail);
  }
  // A backslash still left means a key deeper down or of another name, which is handled as an
  // ordinary key.
  if (rest.empty() || rest.find('\\') != std::string::npos) return {};
  auto printer = spooler::FindPrinter(rest);
  return printer ? printer->name : std::string();
}

}  // namespace

// Creates the key and its missing ancestors, outermost first. `created` tells whether the key
// itself was missing; an existing key counts as success.
bool CreateKey(const std::string& rawPath, bool* created) {
  std::string path = Normalise(rawPath);
  if (path.empty()) return false;
  // These keys exist because the printer does, so no row is written for them and they are reported
  // as already there.
  if (!ViewedPrinter(path, true).empty() || !ViewedPrinter(path, false).empty()) {
    if (created) *created = false;
    return true;
  }
  bool existed = KeyExists(path);
  if (created) *created = !existed;
  if (existed) return true;
  std::string parent = Parent(path);
  // The recursion ends at the latest at the root, which KeyExists accepts without a row: for
  // "HKEY_USERS\A\B" it creates "HKEY_USERS\A" and then returns here for B.
  if (!parent.empty() && !KeyExists(parent) && !CreateKey(parent, nullptr)) return false;
  // IGNORE covers another process adding the same key after the check above.
  return Statement(Database(), "INSERT OR IGNORE INTO registry_keys(path) VALUES (?)").Bind(1, path).Run();
}

bool KeyExists(const std::string& rawPath) {
  std::string path = Normalise(rawPath);
  if (path.find('\\') == std::string::npos) return !path.empty();  // the roots always exist
  if (!ViewedPrinter(path, true).empty() || !ViewedPrinter(path, false).empty()) return true;
  Statement q(Database(), "SELECT 1 FROM registry_keys WHERE path = ?");
  q.Bind(1, path);
  return q.Step();
}

bool DeleteKey(const std::string& rawPath) {
  std::string path = Normalise(rawPath);
  // Roots cannot be deleted, nor can a key that still has sub-keys, whose rows would be left
  // without a parent.
  if (!KeyExists(path) || path.find('\\') == std::string::npos) return false;
  if (!SubKeys(path).empty()) return false;
  // Together: a key that stays keeps its values.
  WriteGroup group;
  bool ok = Statement(Database(), "DELETE FROM registry_values WHERE key = ?").Bind(1, path).Run() &&
            Statement(Database(), "DELETE FROM registry_security WHERE key = ?").Bind(1, path).Run() &&
            Statement(Database(), "DELETE FROM registry_keys WHERE path = ?").Bind(1, path).Run();
  return group.Commit(ok);
}

// Lists the direct children only, as names without the path. CreateKey stores each ancestor as a
// row of its own, so a child is found even if only something below it was asked for.
std::vector<std::string> SubKeys(const std::string& rawPath) {
  std::string path = Normalise(rawPath);
  std::vector<std::string> names;
  Statement q(Database(), "SELECT path FROM registry_keys WHERE path LIKE ? ESCAPE '!' ORDER BY path");
  std::string pattern;
  for (char c : path + "\\") {
    // Without the escape, an underscore in a key name would match any character: the key "A_B"
    // would also list the children of "AXB". The pattern for it is "A!_B\%".
    if (c == '%' || c == '_' || c == '!') pattern += '!';
    pattern += c;
  }
  q.Bind(1, pattern + "%");
  while (q.Step()) {
    // LIKE ignores the case of ASCII letters, so the stored prefix may be spelled differently, but
    // its length is the same and the cut falls right after the backslash.
    std::string child = q.Text(0).substr(path.size() + 1);
    // The pattern matches descendants at every depth; a remaining backslash marks one below a
    // child.
    if (child.find('\\') == std::string::npos) names.push_back(child);
  }
  return names;
}

bool SetValue(const std::string& rawPath, const std::string& name, DWORD type, const void* data, size_t size) {
  std::string path = Normalise(rawPath);
  // Values of a printer's data key live in the spooler's store, so they are routed there before
  // the key tables are looked at. GetValue, DeleteValue and Values do the same.
  if (std::string printer = ViewedPrinter(path, true); !printer.empty())
    return spooler::SetData(printer, name, type, data, size);
  if (!KeyExists(path)) return false;
  return Statement(Database(), "INSERT OR REPLACE INTO registry_values(key, name, type, data) VALUES (?, ?, ?, ?)")
      .Bind(1, path)
      .Bind(2, name)
      .Bind(3, int64_t(type))
      .BindBlob(4, data, size)
      .Run();
}

std::optional<Value> GetValue(const std::string& rawPath, const std::string& name) {
  if (std::string printer = ViewedPrinter(Normalise(rawPath), true); !printer.empty()) {
    auto value = spooler::GetData(printer, name);
    return value ? std::optional<Value>(Value{name, value->type, value->data}) : std::nullopt;
  }
  Statement q(Database(), "SELECT name, type, data FROM registry_values WHERE key = ? AND name = ?");
  q.Bind(1, Normalise(rawPath)).Bind(2, name);
  if (!q.Step()) return std::nullopt;
  return Value{q.Text(0), DWORD(q.Int(1)), q.Blob(2)};
}

bool DeleteValue(const std::string& rawPath, const std::string& name) {
  if (std::string printer = ViewedPrinter(Normalise(rawPath), true); !printer.empty())
    return spooler::DeleteData(printer, name);
  // Deleting no rows is not an error in SQL, so a missing value has to be detected beforehand to
  // return false.
  if (!GetValue(rawPath, name)) return false;
  return Statement(Database(), "DELETE FROM registry_values WHERE key = ? AND name = ?")
      .Bind(1, Normalise(rawPath))
      .Bind(2, name)
      .Run();
}

std::vector<Value> Values(const std::string& rawPath) {
  std::vector<Value> values;
  if (std::string printer = ViewedPrinter(Normalise(rawPath), true); !printer.empty()) {
    for (auto& [name, value] : spooler::ListData(printer)) values.push_back(Value{name, value.type, value.data});
    return values;
  }
  Statement q(Database(), "SELECT name, type, data FROM registry_values WHERE key = ? ORDER BY rowid");
  q.Bind(1, Normalise(rawPath));
  while (q.Step()) values.push_back(Value{q.Text(0), DWORD(q.Int(1)), q.Blob(2)});
  return values;
}

namespace {

constexpr WORD kDaclPresent = 0x0004;  // SE_DACL_PRESENT

// Low byte first, as the binary ACL layout requires: 0x0004 is stored as 04 00.
void PutWord(std::vector<BYTE>& out, WORD v) {
  out.push_back(BYTE(v));
  out.push_back(BYTE(v >> 8));
}
void PutDword(std::vector<BYTE>& out, DWORD v) {
  PutWord(out, WORD(v));
  PutWord(out, WORD(v >> 16));
}

// One access-allowed entry, inherited by sub-keys, for the SID with the given authority
// and sub-authorities.
void PutAllowedAce(std::vector<BYTE>& out, DWORD mask, BYTE authority, std::initializer_list<DWORD> subs) {
  out.push_back(0);    // ACCESS_ALLOWED_ACE_TYPE
  out.push_back(0x2);  // CONTAINER_INHERIT_ACE
  // The entry's size: 4 bytes of header, 4 of mask, 8 for the fixed part of the SID and 4 for each
  // sub-authority. One sub-authority gives 20, two give 24.
  PutWord(out, WORD(4 + 4 + 8 + 4 * subs.size()));
  PutDword(out, mask);
  out.push_back(1);  // SID revision
  out.push_back(BYTE(subs.size()));
  // The authority is a six-byte big-endian number, so a small value goes in the last byte after
  // five zeros.
  for (int i = 0; i < 5; ++i) out.push_back(0);
  out.push_back(authority);
  for (DWORD sub : subs) PutDword(out, sub);
}

}  // namespace

KeyDacl DefaultKeyDacl() {
  std::vector<BYTE> aces;
  PutAllowedAce(aces, 0x20019 /* KEY_READ */, 1, {0});                // Everyone
  PutAllowedAce(aces, 0xF003F /* KEY_ALL_ACCESS */, 5, {32, 544});  // Administrators
  KeyDacl dacl;
  dacl.control = kDaclPresent;
  dacl.acl = {2 /* ACL_REVISION */, 0};
  // The whole size, including the 8-byte ACL header: 8 + 20 + 24 = 52.
  PutWord(dacl.acl, WORD(8 + aces.size()));
  // The number of entries; it must match the PutAllowedAce calls above.
  PutWord(dacl.acl, 2);
  PutWord(dacl.acl, 0);
  dacl.acl.insert(dacl.acl.end(), aces.begin(), aces.end());
  return dacl;
}

KeyDacl GetKeyDacl(const std::string& rawPath) {
  Statement q(Database(), "SELECT control, dacl FROM registry_security WHERE key = ?");
  q.Bind(1, Normalise(rawPath));
  // Only access lists set through SetKeyDacl have a row; any other path gets the default.
  if (!q.Step()) return DefaultKeyDacl();
  KeyDacl dacl;
  dacl.control = WORD(q.Int(0));
  dacl.acl = q.Blob(1);
  return dacl;
}

bool SetKeyDacl(const std::string& rawPath, const KeyDacl& dacl) {
  std::string path = Normalise(rawPath);
  if (!KeyExists(path)) return false;
  return Statement(Database(), "INSERT OR REPLACE INTO registry_security(key, control, dacl) VALUES (?, ?, ?)")
      .Bind(1, path)
      .Bind(2, int64_t(dacl.control))
      .BindBlob(3, dacl.acl.data(), dacl.acl.size())
      .Run();
}

bool SetString(const std::string& path, const std::string& name, const std::string& text) {
  std::u16string wide = Utf8ToWide(text);
  // The terminator is part of the stored data, so "5.1" takes 8 bytes.
  wide.push_back(u'\0');
  // The result can be ignored, since SetValue itself fails when the key is missing.
  CreateKey(path);
  return SetValue(path, name, 1 /* REG_SZ */, wide.data(), wide.size() * 2);
}

std::optional<std::string> GetString(const std::string& path, const std::string& name) {
  auto value = GetValue(path, name);
  if (!value || (value->type != 1 /* REG_SZ */ && value->type != 2 /* REG_EXPAND_SZ */)) return std::nullopt;
  // Whole characters only: of 7 bytes, 6 are used and the odd one is dropped.
  std::u16string wide(value->data.size() / 2, u'\0');
  memcpy(wide.data(), value->data.data(), wide.size() * 2);
  // Ends at the first NUL; data without one is taken whole.
  return WideToUtf8(wide.substr(0, wide.find(u'\0')));
}

bool SetDword(const std::string& path, const std::string& name, DWORD value) {
  CreateKey(path);
  return SetValue(path, name, 4 /* REG_DWORD */, &value, sizeof value);
}

}  // namespace standin::registry
