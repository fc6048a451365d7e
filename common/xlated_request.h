// XlatedRequest: the record with which the interface library asks the dialog library's
// LoadXlatedString export for a translated string. Built zero-filled on the caller's
// stack; the dialog library reads it at these offsets.
#pragma once

#include <win/base.h>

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
#pragma pack(pop)

static_assert(sizeof(XlatedRequest) == 20);
static_assert(offsetof(XlatedRequest, flag) == 4);
static_assert(offsetof(XlatedRequest, id) == 8);
static_assert(offsetof(XlatedRequest, buffer) == 12);
static_assert(offsetof(XlatedRequest, bufferSize) == 16);

typedef int(WINAPI* PFN_LoadXlatedString)(XlatedRequest* request);
