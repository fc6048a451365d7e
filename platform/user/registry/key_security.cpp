// Registry connection and key security. The stand-in keeps each key's access list (the
// DACL part of its security descriptor) as opaque bytes in the registry store: reading
// gives it back as a self-relative descriptor, writing takes it from a self-relative or
// absolute one after checking that the list is well formed. Nothing enforces it.
#include <standin/registry_handles.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/files.h>  // ERROR_BAD_NETPATH
#include <win/registry.h>

#include <cstring>

using namespace standin;

namespace {

constexpr WORD kDaclControl = SE_DACL_PRESENT | SE_DACL_DEFAULTED | SE_DACL_AUTO_INHERITED | SE_DACL_PROTECTED;

// Whether `size` bytes at `acl` hold a well-formed access list; answers its own size.
bool AclSize(const BYTE* acl, size_t room, size_t* size) {
  if (room < sizeof(ACL)) return false;
  ACL header;
  memcpy(&header, acl, sizeof header);
  if ((header.AclRevision != ACL_REVISION && header.AclRevision != ACL_REVISION_DS) || header.AclSize < sizeof(ACL) ||
      header.AclSize > room)
    return false;
  size_t at = sizeof(ACL);
  for (WORD i = 0; i < header.AceCount; ++i) {
    if (header.AclSize - at < sizeof(ACE_HEADER)) return false;
    ACE_HEADER ace;
    memcpy(&ace, acl + at, sizeof ace);
    if (ace.AceSize < sizeof(ACE_HEADER) || ace.AceSize % 4 || ace.AceSize > header.AclSize - at) return false;
    at += ace.AceSize;
  }
  *size = header.AclSize;
  return true;
}

// The size an ACL header claims, read from a pointer of the absolute form.
size_t ClaimedAclSize(const BYTE* acl) {
  ACL header;
  memcpy(&header, acl, sizeof header);
  return header.AclSize;
}

}  // namespace

extern "C" {

LONG WINAPI RegConnectRegistryA(LPCSTR machineName, HKEY key, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (machineName && machineName[0]) return ERROR_BAD_NETPATH;
  if (key != HKEY_LOCAL_MACHINE && key != HKEY_USERS) return ERROR_INVALID_HANDLE;
  std::string path;
  KeyHandlePath(key, path);
  *result = NewKeyHandle(path);
  return ERROR_SUCCESS;
}

LONG WINAPI RegGetKeySecurity(HKEY key, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor,
                              LPDWORD size) {
  if (!size || information != DACL_SECURITY_INFORMATION) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (!KeyHandlePath(key, path)) return ERROR_INVALID_HANDLE;
  if (!registry::KeyExists(path)) return ERROR_FILE_NOT_FOUND;  // deleted under the handle
  registry::KeyDacl dacl = registry::GetKeyDacl(path);
  bool present = (dacl.control & SE_DACL_PRESENT) && !dacl.acl.empty();
  DWORD needed = DWORD(sizeof(SECURITY_DESCRIPTOR_RELATIVE) + (present ? dacl.acl.size() : 0));
  if (!descriptor || *size < needed) {
    *size = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  SECURITY_DESCRIPTOR_RELATIVE header = {};
  header.Revision = SECURITY_DESCRIPTOR_REVISION;
  header.Control = WORD(SE_SELF_RELATIVE | (dacl.control & kDaclControl));
  header.Dacl = present ? DWORD(sizeof header) : 0;
  BYTE* out = static_cast<BYTE*>(descriptor);
  memcpy(out, &header, sizeof header);
  if (present) memcpy(out + sizeof header, dacl.acl.data(), dacl.acl.size());
  *size = needed;
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetKeySecurity(HKEY key, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor) {
  if (!descriptor || information != DACL_SECURITY_INFORMATION) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (!KeyHandlePath(key, path)) return ERROR_INVALID_HANDLE;
  const BYTE* raw = static_cast<const BYTE*>(descriptor);
  if (raw[0] != SECURITY_DESCRIPTOR_REVISION) return ERROR_INVALID_SECURITY_DESCR;
  WORD control;
  memcpy(&control, raw + 2, sizeof control);
  registry::KeyDacl dacl;
  dacl.control = WORD(control & kDaclControl);
  const BYTE* acl = nullptr;
  size_t room = 0;
  if (control & SE_DACL_PRESENT) {
    if (control & SE_SELF_RELATIVE) {
      // The list lies inside the descriptor; nothing tells the descriptor's size, so the
      // list's own header bounds it.
      SECURITY_DESCRIPTOR_RELATIVE header;
      memcpy(&header, raw, sizeof header);
      if (header.Dacl) {
        if (header.Dacl < sizeof header) return ERROR_INVALID_SECURITY_DESCR;
        acl = raw + header.Dacl;
      }
    } else {
      SECURITY_DESCRIPTOR header;
      memcpy(&header, raw, sizeof header);
      acl = reinterpret_cast<const BYTE*>(header.Dacl);
    }
    if (acl) room = ClaimedAclSize(acl);
  }
  size_t aclSize = 0;
  if (acl) {
    if (!AclSize(acl, room, &aclSize)) return ERROR_INVALID_ACL;
    dacl.acl.assign(acl, acl + aclSize);
  }
  if (!registry::KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  return registry::SetKeyDacl(path, dacl) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

}  // extern "C"
