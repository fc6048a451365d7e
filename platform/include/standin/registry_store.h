// The registry in the machine database. Keys are full paths that begin with the name of
// their root ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), matched without regard to case.
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <vector>

namespace standin::registry {

struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Creates the key and any missing parents; `created` tells whether the key was new.
ZB_API bool CreateKey(const std::string& path, bool* created = nullptr);
ZB_API bool KeyExists(const std::string& path);
// Deletes a key that has no sub-keys, with its values.
ZB_API bool DeleteKey(const std::string& path);
ZB_API std::vector<std::string> SubKeys(const std::string& path);  // names, not paths
ZB_API bool SetValue(const std::string& path, const std::string& name, DWORD type, const void* data, size_t size);
ZB_API std::optional<Value> GetValue(const std::string& path, const std::string& name);
ZB_API bool DeleteValue(const std::string& path, const std::string& name);
ZB_API std::vector<Value> Values(const std::string& path);

// The access list (DACL) part of a key's security descriptor: the descriptor's DACL
// control bits (SE_DACL_PRESENT and the flags that go with it) and the list's bytes
// (empty with SE_DACL_PRESENT: a null list). Keys that were never given one have the
// default: present, granting everyone read access and the administrators full access.
struct KeyDacl {
  WORD control = 0;
  std::vector<BYTE> acl;
};
ZB_API KeyDacl DefaultKeyDacl();
ZB_API KeyDacl GetKeyDacl(const std::string& path);
ZB_API bool SetKeyDacl(const std::string& path, const KeyDacl& dacl);

// Convenience for seeding.
ZB_API bool SetString(const std::string& path, const std::string& name, const std::string& text);
// A text value (REG_SZ or REG_EXPAND_SZ) as UTF-8, up to its first NUL; nothing for a
// missing value or one of another type.
ZB_API std::optional<std::string> GetString(const std::string& path, const std::string& name);
ZB_API bool SetDword(const std::string& path, const std::string& name, DWORD value);

}  // namespace standin::registry
