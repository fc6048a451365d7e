// Registry (see registry.h).
#include "registry.h"

#include <win/kernel.h>

#include <vector>

#include "debug_log.h"
#include "os_info.h"
#include "runtime.h"

namespace {

// A key of the caller's that closes itself, unless it is a root the Registry keeps.
class OpenKey {
 public:
  OpenKey(Registry& registry, HKEY key) : registry_(registry), key_(key) {}
  ~OpenKey() {
    // Asks the registry object, which must therefore outlive this holder. Closing a kept root here
    // would leave the Registry with a dead handle for its later calls.
    if (key_ && !registry_.IsCachedRoot(key_)) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  Registry& registry_;
  HKEY key_;
};

// These are fixed handles of the system and were not opened by this code, so OpenKey must leave
// them alone.
bool IsPredefined(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
         key == HKEY_CURRENT_CONFIG;
}

}  // namespace

Registry::Registry() = default;

Registry::~Registry() {
  // Only the two connected roots are owned here; HKCU and HKCC are handed out as predefined
  // handles.
  if (localMachine_) RegCloseKey(localMachine_);
  if (users_) RegCloseKey(users_);
}

bool Registry::IsCachedRoot(HKEY key) const {
  // Compares with the roots held at this moment. The key opened for "HKCR" matches none of them,
  // which is how OpenKey knows to close it.
  return key == localMachine_ || key == users_ || IsPredefined(key);
}

HKEY Registry::getRemoteKey(HKEY predefined) {
  HKEY key = nullptr;
  // A null machine name connects to the local machine.
  LONG rc = RegConnectRegistryA(machineName_.empty() ? nullptr : machineName_.c_str(), predefined, &key);
  if (rc != ERROR_SUCCESS) {
    GetDebugLog() << "Registry::getRemoteKey: could not access computer " << machineName_ << " (error " << rc << ")"
                  << std::endl;
    return nullptr;
  }
  return key;
}

HKEY Registry::getRootKey(const CStdStr& name) {
  if (rt::MbsICmp(name.c_str(), "HKLM") == 0) {
    // Connected on first use and kept until the destructor. A failed connection leaves the member
    // null, so the next call tries again.
    if (!localMachine_) localMachine_ = getRemoteKey(HKEY_LOCAL_MACHINE);
    return localMachine_;
  }
  if (rt::MbsICmp(name.c_str(), "HKCU") == 0) return HKEY_CURRENT_USER;
  if (rt::MbsICmp(name.c_str(), "HKU") == 0) {
    if (!users_) users_ = getRemoteKey(HKEY_USERS);
    return users_;
  }
  if (rt::MbsICmp(name.c_str(), "HKCR") == 0) {
    if (!localMachine_) localMachine_ = getRemoteKey(HKEY_LOCAL_MACHINE);
    if (!localMachine_) return nullptr;
    HKEY classes = nullptr;
    // "HKCR" means the machine-wide classes here, not the system's merged view with the user's
    // own. Full access is requested even when the caller only wants to read, so the account needs
    // those rights on this key.
    if (RegOpenKeyExA(localMachine_, "Software\\Classes", 0, KEY_ALL_ACCESS, &classes) != ERROR_SUCCESS)
      return nullptr;
    return classes;
  }
  if (rt::MbsICmp(name.c_str(), "HKCC") == 0) return HKEY_CURRENT_CONFIG;
  GetDebugLog() << "Registry::getRootKey: invalid root key " << name << std::endl;
  return nullptr;
}

HKEY Registry::openKey(const CStdStr& root, const CStdStr& path, REGSAM access, LONG* error) {
  // Closes an "HKCR" root on return; the key opened below it stays valid without its parent.
  OpenKey rootKey(*this, getRootKey(root));
  // Set in advance so that a root that cannot be had also reports a code; the result of the open
  // replaces it.
  if (error) *error = ERROR_INVALID_HANDLE;
  if (!rootKey) return nullptr;
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(rootKey.get(), path.c_str(), 0, access, &key);
  if (error) *error = rc;
  if (rc != ERROR_SUCCESS) {
    // A missing key is an ordinary answer for callers that only probe, so it is not logged.
    if (rc != ERROR_FILE_NOT_FOUND)
      GetDebugLog() << "Registry::openKey: could not open key " << path << " (error code " << rc << ")" << std::endl;
    return nullptr;
  }
  return key;
}

bool Registry::ValueExists(const CStdStr& root, const CStdStr& path, const CStdStr& name) {
  OpenKey key(*this, openKey(root, path, KEY_READ));
  if (!key) return false;
  DWORD size = 0;
  // Without a data buffer the call reports only the size. An empty string stored with its
  // terminator has one byte and so counts as existing.
  return RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0;
}

bool Registry::DeleteValue(const CStdStr& root, const CStdStr& path, const CStdStr& name) {
  OpenKey key(*this, openKey(root, path, KEY_ALL_ACCESS));
  if (!key) return false;
  LONG rc = RegDeleteValueA(key.get(), name.c_str());
  if (rc != ERROR_SUCCESS) {
    GetDebugLog() << "Registry::DeleteValue: RegDeleteValue returned error code" << rc << std::endl;
    return false;
  }
  return true;
}

bool Registry::WriteValue(const CStdStr& root, const CStdStr& path, const CStdStr& name, const RegistryValue& value) {
  OpenKey key(*this, openKey(root, path, KEY_ALL_ACCESS));
  if (!key) return false;
  LONG rc;
  if (value.type == RegistryValue::kNumber) {
    DWORD number = value.number;
    rc = RegSetValueExA(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  } else if (value.type == RegistryValue::kString || value.type == RegistryValue::kExpandString) {
    // The size includes the terminating NUL, as the registry expects for strings: "abc" is stored
    // as 4 bytes.
    rc = RegSetValueExA(key.get(), name.c_str(), 0, value.type == RegistryValue::kString ? REG_SZ : REG_EXPAND_SZ,
                        reinterpret_cast<const BYTE*>(value.string.c_str()), DWORD(value.string.size() + 1));
  } else {
    rc = ERROR_INVALID_PARAMETER;  // a type the library does not write
  }
  if (rc != ERROR_SUCCESS) {
    GetDebugLog() << "Registry::WriteValue: RegSetValueEx returned with code " << rc << std::endl;
    return false;
  }
  return true;
}

// Walks the path one part at a time, opening each key or creating it, and holds only the root and
// the current key open. Parts are separated by single backslashes and the path must not begin with
// one, because an empty part ends the walk.
bool Registry::CreateKey(const CStdStr& root, const CStdStr& path) {
  HKEY rootKey = getRootKey(root);
  if (!rootKey) return false;
  OpenKey rootHolder(*this, rootKey);  // closes an "HKCR" key at the end
  HKEY current = rootKey;
  auto closeCurrent = [&] {
    // The root belongs to rootHolder; closing it here as well would close an "HKCR" key twice.
    if (current != rootKey) RegCloseKey(current);
  };
  CStdStr rest = path;
  for (;;) {
    size_t cut = rest.find('\\');
    CStdStr part = cut == CStdStr::npos ? rest : rest.Left(int(cut));
    // "Software\Vendor\App" gives the part "Software" and the rest "Vendor\App". After "App" the
    // rest is empty, and the next round finishes.
    rest = cut == CStdStr::npos ? CStdStr() : rest.Mid(int(cut + 1));
    if (part.empty()) {
      closeCurrent();
      return true;
    }
    HKEY next = nullptr;
    // The next key of the path is made under this one, which read rights alone do not allow.
    LONG rc = RegOpenKeyExA(current, part.c_str(), 0, KEY_READ | KEY_CREATE_SUB_KEY, &next);
    if (rc != ERROR_SUCCESS) {
      DWORD disposition = 0;
      // Tried after any failed open, not just for a missing key, so the code reported below is
      // that of the creation.
      rc = RegCreateKeyExA(current, part.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &next, &disposition);
      // Only a key that was really created takes over the access list; one that already existed
      // keeps its own. A failed copy is logged by cloneKeyAccess but does not stop the walk.
      if (rc == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY) cloneKeyAccess(current, next);
    }
    // Must follow the copy above, which reads the parent through this handle, and precede the
    // error return, which would otherwise leak it.
    closeCurrent();
    if (rc != ERROR_SUCCESS) {
      GetDebugLog() << "Registry::CreateKey: RegCreteKeyEx of " << part << " failed with code " << rc << std::endl;
      return false;
    }
    current = next;
  }
}

LONG Registry::cloneKeyAccess(HKEY parent, HKEY newKey) {
  // The 9x family has no key security, so there is nothing to copy and this counts as success.
  if (OSInfo().Is9x()) return 0;
  DWORD size = 0;
  // Called without a buffer to learn the size, so "insufficient buffer" is the expected answer and
  // any other code is a failure.
  LONG rc = RegGetKeySecurity(parent, DACL_SECURITY_INFORMATION, nullptr, &size);
  if (rc != ERROR_INSUFFICIENT_BUFFER) {
    GetDebugLog() << "Registry::cloneKeyAccess: ruh roh, something went wrong; error " << rc << std::endl;
    return rc;
  }
  if (size == 0) {
    GetDebugLog() << "Registry::cloneKeyAccess: size is an unbelievable value..." << std::endl;
    return 1;
  }
  std::vector<BYTE> descriptor(size);
  rc = RegGetKeySecurity(parent, DACL_SECURITY_INFORMATION, descriptor.data(), &size);
  if (rc != ERROR_SUCCESS) {
    GetDebugLog() << "Registry::cloneKeyAccess: RegGetKeySecurity returned " << rc << std::endl;
    return rc;
  }
  // Only the access list is replaced. The new key's handle needs the right to change it, which
  // KEY_ALL_ACCESS in CreateKey includes.
  rc = RegSetKeySecurity(newKey, DACL_SECURITY_INFORMATION, descriptor.data());
  if (rc != ERROR_SUCCESS) {
    GetDebugLog() << "Registry::cloneKeyAccess: RegSetKeySecurity returned " << rc << std::endl;
    return rc;
  }
  return 0;
}

bool Registry::ReadValue(const CStdStr& root, const CStdStr& path, const CStdStr& name, RegistryValue& out) {
  OpenKey key(*this, openKey(root, path, KEY_READ));
  if (!key) return false;
  DWORD size = 0;
  // The first query only measures. A missing value and one with no data both answer false, without
  // a log line.
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0)
    return false;
  std::vector<BYTE> data(size, 0);
  DWORD type = 0;
  LONG rc = RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, data.data(), &size);
  if (rc != ERROR_SUCCESS) {
    GetDebugLog() << "Registry::ReadValue: could not query value " << name << " (return code " << rc << ")"
                  << std::endl;
    return false;
  }
  data.resize(size);  // the value may have shrunk between the two reads
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      // Up to the first NUL, and never past the data: a string may be stored without one.
      size_t length = 0;
      while (length < data.size() && data[length]) ++length;
      out.string.assign(reinterpret_cast<const char*>(data.data()), length);
      out.type = type == REG_SZ ? RegistryValue::kString : RegistryValue::kExpandString;
      return true;
    }
    case REG_DWORD: {
      uint32_t number = 0;
      // The lowest byte comes first: the bytes 0x10 0x27 give 0x2710, which is 10000. Bytes past
      // the fourth are ignored.
      for (size_t i = 0; i < data.size() && i < 4; ++i) number |= uint32_t(data[i]) << (8 * i);
      out.number = number;
      out.type = RegistryValue::kNumber;
      return true;
    }
    case REG_MULTI_SZ:
      // Only the type is reported, so ReadString answers empty text for such a value.
      out.type = RegistryValue::kMultiString;
      return true;
    default:
      out.type = RegistryValue::kNone;
      GetDebugLog() << "Registry::ReadValue: registry entry " << name << " had unsupported data type " << type
                    << std::endl;
      return false;
  }
}

CStdStr Registry::ReadString(const CStdStr& root, const CStdStr& path, const CStdStr& name) {
  RegistryValue value;
  // Empty text can mean a missing value, a failed read or a stored empty string; callers who must
  // tell them apart need ReadValue.
  if (!ReadValue(root, path, name, value)) return CStdStr();
  if (value.type == RegistryValue::kNumber) {
    CStdStr text;
    // The cast makes large numbers negative: 0xFFFFFFFF becomes "-1".
    text.Format("%d", int32_t(value.number));
    return text;
  }
  if (value.type == RegistryValue::kString || value.type == RegistryValue::kExpandString) return value.string;
  return CStdStr();
}

bool Registry::EnumKeys(const CStdStr& root, const CStdStr& path, std::vector<CStdStr>& names, LONG* error) {
  OpenKey key(*this, openKey(root, path, KEY_READ, error));
  if (!key) return false;
  for (DWORD index = 0;; ++index) {
    char name[256];
    // Set again on each round because the call replaces it with the length of the name. Key names
    // have at most 255 characters, so 256 leaves room for the NUL.
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(key.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) {
      if (error) *error = rc;
      GetDebugLog() << "Registry::EnumKeys: RegEnumKeyEx of " << path << " failed with code " << rc << std::endl;
      return false;
    }
    // Names are added to whatever the caller's list already holds, and those gathered before a
    // failure stay in it.
    names.emplace_back(name, size);
  }
  return true;
}

bool Registry::EnumValues(const CStdStr& root, const CStdStr& path, std::vector<RawValue>& values, LONG* error) {
  OpenKey key(*this, openKey(root, path, KEY_READ, error));
  if (!key) return false;
  for (DWORD index = 0;; ++index) {
    // Value names can reach 16383 characters, far more than key names; the last place is for the
    // NUL.
    char name[16384];
    DWORD nameSize = sizeof name;
    DWORD type = 0;
    DWORD dataSize = 0;
    // Fetches the name, type and data size only; the data follows in a second query by name once
    // the buffer has been sized.
    LONG rc = RegEnumValueA(key.get(), index, name, &nameSize, nullptr, &type, nullptr, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) {
      if (error) *error = rc;
      GetDebugLog() << "Registry::EnumValues: RegEnumValue of " << path << " failed with code " << rc << std::endl;
      return false;
    }
    RawValue value;
    value.name.assign(name, nameSize);
    value.data.resize(dataSize);
    if (dataSize) {
      rc = RegQueryValueExA(key.get(), value.name.c_str(), nullptr, &type, value.data.data(), &dataSize);
      if (rc != ERROR_SUCCESS) {
        if (error) *error = rc;
        GetDebugLog() << "Registry::EnumValues: could not query value " << value.name << " (return code " << rc
                      << ")" << std::endl;
        return false;
      }
      // The second query reports the bytes it really delivered, which can be fewer than were
      // announced.
      value.data.resize(dataSize);
    }
    value.type = type;
    values.push_back(std::move(value));
  }
  return true;
}

bool Registry::DeleteKeyTree(const CStdStr& root, const CStdStr& path) {
  if (path.empty()) return false;  // never a whole root
  std::vector<CStdStr> children;
  {
    // The inner block closes the probe before any deletion starts.
    OpenKey probe(*this, openKey(root, path, KEY_READ));
    if (!probe) return true;
  }
  // All names are collected before the first deletion, since removing keys during the enumeration
  // would shift the indexes and skip some.
  if (!EnumKeys(root, path, children)) return false;
  bool ok = true;
  // The recursive call stands before "&& ok" so that the remaining children are still tried after
  // one has failed.
  for (const CStdStr& child : children) ok = DeleteKeyTree(root, path + "\\" + child) && ok;
  // The NT family refuses to delete a key that still has subkeys, so there is no point in trying
  // this one.
  if (!ok) return false;
  OpenKey rootKey(*this, getRootKey(root));
  if (!rootKey) return false;
  LONG rc = RegDeleteKeyA(rootKey.get(), path.c_str());
  // A key that vanished in the meantime is as good as deleted.
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
    GetDebugLog() << "Registry::DeleteKeyTree: RegDeleteKey of " << path << " failed with code " << rc << std::endl;
    return false;
  }
  return true;
}
