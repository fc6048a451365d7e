// Registry functions over standin::registry. A key handle carries the key's full path
// ("HKEY_LOCAL_MACHINE\SOFTWARE\...") and the rights it was opened with, of which only the
// right to create sub-keys is checked; values are stored as the wide functions see them
// (text as UTF-16LE with its terminator), and the ANSI functions convert text values.
#include <standin/kernel_object.h>
#include <standin/registry_handles.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/registry.h>

#include <cstring>
#include <string>

using namespace standin;

namespace {

// Implements the registry calls as thin A and W entry points over shared helpers that work on
// UTF-8 paths and names. A handle is either a predefined root, recognised by its number, or a
// KeyObject made by NewHandle; KeyPath turns both into a store path, and the store is then
// addressed by that path alone. Handles therefore hold no key data, and a key deleted through one
// handle is gone for the others too. Text is converted only at the edges, when an ANSI caller
// reads or writes it.
class KeyObject : public KernelObject {
 public:
  KeyObject(std::string path, REGSAM access) : path(std::move(path)), access(access) {}
  const char* Kind() const override { return "key"; }
  std::string path;
  REGSAM access;
};

// Null means the handle is no predefined root and has to be looked up as an object.
const char* RootName(HKEY key) {
  switch (ULONG_PTR(key)) {
    // This root is an alias into the local machine tree, so a class key reached through either
    // root is the same stored key.
    case 0x80000000u: return "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";  // the machine's classes
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

// The predefined roots are open with every right.
REGSAM KeyAccess(HKEY key) {
  if (RootName(key)) return KEY_ALL_ACCESS;
  auto* object = ObjectAs<KeyObject>(key);
  // An unknown handle has no rights. Create calls KeyPath first, so there a zero can only come
  // from a handle opened without rights.
  return object ? object->access : 0;
}

// Roots are tried first because no KeyObject stands behind them. On failure `path` is left as it
// was.
bool KeyPath(HKEY key, std::string& path) {
  if (const char* root = RootName(key)) {
    path = root;
    return true;
  }
  auto* object = ObjectAs<KeyObject>(key);
  if (!object) return false;
  path = object->path;
  return true;
}

// Leading backslashes are dropped, so "\Run" under "HKEY_CURRENT_USER" gives
// "HKEY_CURRENT_USER\Run". An empty `sub` gives the base itself, which is how opening with a null
// sub-key yields a second handle to the same key.
std::string Join(const std::string& base, const std::string& sub) {
  std::string trimmed = sub;
  while (!trimmed.empty() && trimmed.front() == '\\') trimmed.erase(0, 1);
  return trimmed.empty() ? base : base + "\\" + trimmed;
}

// Null becomes the empty name: the key itself for a sub-key, the unnamed value for a value name.
// Text that does not decode is passed on byte for byte.
std::string FromAnsi(LPCSTR text) {
  if (!text) return {};
  std::u16string wide;
  if (!DecodeCodePage(ActiveCodePage(), text, wide)) return text;
  return WideToUtf8(wide);
}

std::string FromWide(LPCWSTR text) { return text ? WideToUtf8(WideFrom(text)) : std::string(); }

// Only these types are converted for ANSI callers; data of other types passes through unchanged.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Each call registers a new object, so two handles to one path can carry different rights, and
// each has to be closed with RegCloseKey.
HKEY NewHandle(const std::string& path, REGSAM access) {
  return static_cast<HKEY>(RegisterObject(new KeyObject(path, access)));
}

// The result is cleared before the other checks, so a later failure leaves a null handle. The
// requested access is recorded in the handle, not checked against the key.
LONG Open(HKEY key, const std::string& sub, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base;
  if (!KeyPath(key, base)) return ERROR_INVALID_HANDLE;
  std::string path = Join(base, sub);
  if (!registry::KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(path, access);
  return ERROR_SUCCESS;
}

// The right tested is that of the parent handle, while `access` only goes into the new one. The
// disposition is written only once the store has accepted the key.
LONG Create(HKEY key, const std::string& sub, REGSAM access, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base;
  if (!KeyPath(key, base)) return ERROR_INVALID_HANDLE;
  // As on the real system, also when the key is there already.
  if (!(KeyAccess(key) & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
  std::string path = Join(base, sub);
  bool created = false;
  if (!registry::CreateKey(path, &created)) return ERROR_ACCESS_DENIED;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(path, access);
  return ERROR_SUCCESS;
}

// Copies `bytes` out with the size protocol of RegQueryValueEx.
LONG CopyOut(const std::string& bytes, LPBYTE data, LPDWORD size) {
  // Without a size pointer, a null buffer is fine: the caller wants only the type or to know that
  // the value exists.
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  // The caller's room is saved before the full size overwrites it. With 8 bytes of room for a
  // 14-byte value, the size becomes 14 and nothing is copied.
  DWORD room = *size;
  *size = DWORD(bytes.size());
  if (!data) return ERROR_SUCCESS;
  if (room < bytes.size()) return ERROR_MORE_DATA;
  if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

// The type is written before the data is copied, so a caller gets it even with ERROR_MORE_DATA.
// For ANSI callers the size reported is that of the converted text.
LONG Query(HKEY key, const std::string& name, LPDWORD type, LPBYTE data, LPDWORD size, bool ansi) {
  std::string path;
  if (!KeyPath(key, path)) return ERROR_INVALID_HANDLE;
  auto value = registry::GetValue(path, name);
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  std::string bytes(value->data.begin(), value->data.end());
  if (ansi && IsText(value->type)) {
    // Rounding down keeps the copy inside `bytes` when the stored size is odd. "ZBHOST" with its
    // terminator is 14 stored bytes and 7 units.
    std::u16string wide(bytes.size() / 2, u'\0');
    memcpy(wide.data(), bytes.data(), wide.size() * 2);
    std::string converted;
    if (EncodeCodePage(ActiveCodePage(), wide, converted)) bytes = converted;
  }
  return CopyOut(bytes, data, size);
}

LONG Set(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size, bool ansi) {
  std::string path;
  if (!KeyPath(key, path)) return ERROR_INVALID_HANDLE;
  // Null data is accepted only with size 0, which also keeps the empty literal below from being
  // read past its end.
  if (size && !data) return ERROR_INVALID_PARAMETER;
  std::string bytes(data ? reinterpret_cast<const char*>(data) : "", size);
  if (ansi && IsText(type)) {
    // The stored form is wide and keeps its terminator, as the wide functions store it.
    std::u16string wide;
    if (!DecodeCodePage(ActiveCodePage(), bytes, wide)) return ERROR_INVALID_PARAMETER;
    // ANSI "ABC" passed with size 3 gains a terminator here and is stored as 8 bytes; empty text
    // is stored as 2. Wide callers' bytes are stored exactly as given.
    if (wide.empty() || wide.back() != u'\0') wide.push_back(u'\0');
    bytes.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  }
  return registry::SetValue(path, name, type, bytes.data(), bytes.size()) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG DeleteValue(HKEY key, const std::string& name) {
  std::string path;
  if (!KeyPath(key, path)) return ERROR_INVALID_HANDLE;
  return registry::DeleteValue(path, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Copies a name into a character buffer with the protocol of the enumerations.
LONG CopyName(const std::string& utf8, LPSTR name, LPDWORD nameSize) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  std::string ansi;
  if (!EncodeCodePage(ActiveCodePage(), Utf8ToWide(utf8), ansi)) ansi = utf8;
  // The room must include the terminator, but the length reported on success does not: a
  // 6-character name needs 7 and reports 6. On failure the caller's size stays unchanged, so it
  // does not tell the room needed.
  if (*nameSize <= ansi.size()) return ERROR_MORE_DATA;
  memcpy(name, ansi.c_str(), ansi.size() + 1);
  *nameSize = DWORD(ansi.size());
  return ERROR_SUCCESS;
}

}  // namespace

namespace standin {

bool KeyHandlePath(HKEY key, std::string& path) { return KeyPath(key, path); }
// Full rights let the new handle pass the sub-key check in Create. Whether the path exists is not
// tested here.
HKEY NewKeyHandle(const std::string& path) { return NewHandle(path, KEY_ALL_ACCESS); }

}  // namespace standin

extern "C" {

LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return Open(key, FromAnsi(subKey), access, result);
}

LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return Open(key, FromWide(subKey), access, result);
}

// The class, options and security attributes are ignored.
LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, SECURITY_ATTRIBUTES*,
                            PHKEY result, LPDWORD disposition) {
  return Create(key, FromAnsi(subKey), access, result, disposition);
}

LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, SECURITY_ATTRIBUTES*,
                            PHKEY result, LPDWORD disposition) {
  return Create(key, FromWide(subKey), access, result, disposition);
}

LONG WINAPI RegCloseKey(HKEY key) {
  if (RootName(key)) return ERROR_SUCCESS;
  // The kind is checked before closing, so a handle that is not a key is refused instead of being
  // closed.
  if (!ObjectAs<KeyObject>(key)) return ERROR_INVALID_HANDLE;
  CloseObject(key);
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return Query(key, FromAnsi(name), type, data, size, true);
}

LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return Query(key, FromWide(name), type, data, size, false);
}

LONG WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return Set(key, FromAnsi(name), type, data, size, true);
}

LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return Set(key, FromWide(name), type, data, size, false);
}

LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR name) { return DeleteValue(key, FromAnsi(name)); }
LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name) { return DeleteValue(key, FromWide(name)); }

LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  std::string base;
  if (!KeyPath(key, base)) return ERROR_INVALID_HANDLE;
  std::string sub = FromAnsi(subKey);
  // Join would turn an empty name into the handle's own key, which must not be deleted this way.
  if (sub.empty()) return ERROR_INVALID_PARAMETER;
  std::string path = Join(base, sub);
  if (!registry::KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  // A key with sub-keys is refused, so a tree has to be deleted from its leaves upwards.
  if (!registry::SubKeys(path).empty()) return ERROR_ACCESS_DENIED;
  return registry::DeleteKey(path) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass,
                          LPDWORD classSize, void*) {
  std::string path;
  if (!KeyPath(key, path)) return ERROR_INVALID_HANDLE;
  // The list is fetched anew on each call, so adding or deleting sub-keys during an enumeration
  // can move names to other indexes.
  auto names = registry::SubKeys(path);
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  // No class is kept for a key, so the answer is an empty string, written only if there is room
  // for its terminator.
  if (keyClass && classSize && *classSize) keyClass[0] = 0;
  if (classSize) *classSize = 0;
  return CopyName(names[index], name, nameSize);
}

LONG WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                          LPDWORD dataSize) {
  std::string path;
  if (!KeyPath(key, path)) return ERROR_INVALID_HANDLE;
  auto values = registry::Values(path);
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  // The name goes first, and a failure here leaves type and data untouched. Success replaces the
  // caller's room with the name's length, so a retry after ERROR_MORE_DATA for the data must set
  // the name size again.
  LONG rc = CopyName(values[index].name, name, nameSize);
  if (rc != ERROR_SUCCESS) return rc;
  if (!data && !dataSize) {
    if (type) *type = values[index].type;
    return ERROR_SUCCESS;
  }
  // The value is looked up again by name, which gives the data the same conversion and size rules
  // as RegQueryValueExA. A data buffer without a size pointer is refused there.
  return Query(key, values[index].name, type, data, dataSize, true);
}

}  // extern "C"
