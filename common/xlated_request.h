// XlatedRequest: the records with which the interface library asks the dialog library's
// exports for translated strings (LoadXlatedString, 20 bytes) and resources
// (LoadXlatedResource and GetSizeofXlatedResource, 16 bytes). Built zero-filled on the
// caller's stack; the dialog library reads them at these offsets.
#pragma once

#include <win/base.h>

#include <cstddef>

#pragma pack(push, 1)
struct XlatedRequest {
  WORD recordSize;   // 0: 20
  WORD reserved2;    // 2
  DWORD flag;        // 4: non-zero, `id` is a string id of the language library; 0, a driver id
  WORD id;           // 8
  WORD reserved10;   // 10
  char* buffer;      // 12: ANSI buffer of the caller
  WORD bufferSize;   // 16: in characters
  WORD reserved18;   // 18
};

// The resource form.
struct XlatedResourceRequest {
  WORD recordSize;  // 0: 16
  WORD reserved2;   // 2
  DWORD flag;       // 4: non-zero, `id` is a resource id of the language library; 0, a driver id
  WORD id;          // 8
  WORD reserved10;  // 10
  DWORD type;       // 12: the integer resource type (2, a bitmap)
};
#pragma pack(pop)

static_assert(sizeof(XlatedRequest) == 20);
static_assert(offsetof(XlatedRequest, flag) == 4);
static_assert(offsetof(XlatedRequest, id) == 8);
static_assert(offsetof(XlatedRequest, buffer) == 12);
static_assert(offsetof(XlatedRequest, bufferSize) == 16);
static_assert(sizeof(XlatedResourceRequest) == 16);
static_assert(offsetof(XlatedResourceRequest, flag) == 4 && offsetof(XlatedResourceRequest, id) == 8 &&
              offsetof(XlatedResourceRequest, type) == 12);

typedef int(WINAPI* PFN_LoadXlatedString)(XlatedRequest* request);
// The loaded resource (the caller locks it), or null.
typedef HGLOBAL(WINAPI* PFN_LoadXlatedResource)(XlatedResourceRequest* request);
// The resource's size in bytes, or 0.
typedef DWORD(WINAPI* PFN_GetSizeofXlatedResource)(XlatedResourceRequest* request);
