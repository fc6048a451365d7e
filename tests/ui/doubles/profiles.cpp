// A profile library that misreports: GetPerProf asks for 8 bytes, then fills them and
// claims a size far above the buffer it was given.
#include <common/profile_records.h>

#include <cstring>

ZB_EXPORT DWORD WINAPI GetPerProf(GetPerProfRequest* request) {
  if (!request) return 1;
  if (request->buffer) {
    if (request->dataSize < 8) return 4;
    memset(request->buffer, 0x5A, 8);
    request->dataSize = 1u << 20;
  } else {
    request->dataSize = 8;
  }
  return 0;
}
