// Registry and RegistryValue: the install support library's access to the registry of
// the local machine. Callers name a root by its short text ("HKLM", "HKCU", "HKU",
// "HKCR", "HKCC", any case), a key path and a value name, and pass values in a
// RegistryValue with the library's own type codes. Every value operation opens and
// closes its key; keys created here get the access list of their parent. Failures are
// answered false (or empty) with one debug-log line, except for a key or value that
// does not exist.
#pragma once

#include <win/registry.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "install/lib/text/std_str.h"

struct RegistryValue {
  static constexpr int32_t kNone = 0;
  static constexpr int32_t kNumber = 1;        // REG_DWORD
  static constexpr int32_t kString = 2;        // REG_SZ
  static constexpr int32_t kExpandString = 3;  // REG_EXPAND_SZ, not expanded
  static constexpr int32_t kMultiString = 5;   // REG_MULTI_SZ, read without its text

  int32_t type = kNone;
  uint32_t number = 0;
  CStdStr string;
};

class Registry {
 public:
  Registry();
  // Closes the roots obtained through the registry connection.
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // The key a root name stands for, or null (logged) for an unknown name. "HKCR" is
  // opened anew on each call and must be closed by the caller (IsCachedRoot tells).
  HKEY getRootKey(const CStdStr& name);
  // The root of this machine behind a predefined key, through the registry connection.
  HKEY getRemoteKey(HKEY predefined);
  // Opens a key; null when it does not open (logged unless it does not exist), with the
  // system's code in `*error`.
  HKEY openKey(const CStdStr& root, const CStdStr& path, REGSAM access, LONG* error = nullptr);

  // The value exists with at least one byte of data.
  bool ValueExists(const CStdStr& root, const CStdStr& path, const CStdStr& name);
  bool DeleteValue(const CStdStr& root, const CStdStr& path, const CStdStr& name);
  // Writes a number (REG_DWORD) or a string (REG_SZ; an expandable string as
  // REG_EXPAND_SZ) into an existing key.
  bool WriteValue(const CStdStr& root, const CStdStr& path, const CStdStr& name, const RegistryValue& value);
  // Creates every missing key of the path, each new one with its parent's access list.
  bool CreateKey(const CStdStr& root, const CStdStr& path);
  // Gives the new key the access list of the parent; 0 on success, else the error.
  static LONG cloneKeyAccess(HKEY parent, HKEY newKey);
  // Reads a value. A string is taken up to its first NUL within the stored data, a
  // number from the bytes stored (fewer than four read as zero-extended).
  bool ReadValue(const CStdStr& root, const CStdStr& path, const CStdStr& name, RegistryValue& out);
  // A value as text: a number in signed decimal, a string as it is; empty otherwise.
  CStdStr ReadString(const CStdStr& root, const CStdStr& path, const CStdStr& name);

  // The names of a key's subkeys, in the registry's order; false when the key does not
  // open or a name cannot be read, with the system's code in `*error`.
  bool EnumKeys(const CStdStr& root, const CStdStr& path, std::vector<CStdStr>& names, LONG* error = nullptr);
  // A key's values with their platform type (REG_SZ, REG_DWORD, ...) and raw data, in
  // the registry's order; false as EnumKeys.
  struct RawValue {
    CStdStr name;
    DWORD type = 0;
    std::vector<BYTE> data;
  };
  bool EnumValues(const CStdStr& root, const CStdStr& path, std::vector<RawValue>& values, LONG* error = nullptr);
  // Deletes a key with every subkey below it, deepest first. A key that does not exist
  // counts as deleted; false (logged) when something could not go.
  bool DeleteKeyTree(const CStdStr& root, const CStdStr& path);

  // Whether a key that getRootKey answered is one this object keeps (else close it).
  bool IsCachedRoot(HKEY key) const;

 private:
  CStdStr machineName_;  // empty: the local machine
  HKEY localMachine_ = nullptr;
  HKEY users_ = nullptr;
};
