// Security descriptors as stored objects carry them: the self-relative form (offsets
// from the descriptor's start instead of pointers) and the access list inside it. The
// stand-in keeps access lists as they are given and enforces none of them.
#pragma once

#include <win/base.h>
#include <win/sync.h>  // SECURITY_DESCRIPTOR (absolute form), PSECURITY_DESCRIPTOR

#pragma pack(push, 4)

// An access list: this header, then `AceCount` entries, `AclSize` bytes in all.
struct ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;
  WORD AceCount;
  WORD Sbz2;
};
static_assert(sizeof(ACL) == 8);

// Every access-list entry begins with this header; `AceSize` counts the whole entry.
struct ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  WORD AceSize;
};
static_assert(sizeof(ACE_HEADER) == 4);

struct SECURITY_DESCRIPTOR_RELATIVE {
  BYTE Revision;
  BYTE Sbz1;
  WORD Control;
  DWORD Owner;  // offsets from the start of the descriptor, 0 when absent
  DWORD Group;
  DWORD Sacl;
  DWORD Dacl;
};
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20);
static_assert(offsetof(SECURITY_DESCRIPTOR_RELATIVE, Dacl) == 16);

#pragma pack(pop)

typedef DWORD SECURITY_INFORMATION;
#define OWNER_SECURITY_INFORMATION 0x1u
#define GROUP_SECURITY_INFORMATION 0x2u
#define DACL_SECURITY_INFORMATION 0x4u
#define SACL_SECURITY_INFORMATION 0x8u

#define SE_DACL_DEFAULTED 0x0008
#define SE_DACL_AUTO_INHERITED 0x0400
#define SE_DACL_PROTECTED 0x1000
#define SE_SELF_RELATIVE 0x8000

#define ACL_REVISION 2
#define ACL_REVISION_DS 4
#define ACCESS_ALLOWED_ACE_TYPE 0
#define CONTAINER_INHERIT_ACE 0x2

#define ERROR_INVALID_ACL 1336
#define ERROR_INVALID_SECURITY_DESCR 1338
