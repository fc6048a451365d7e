// minizip's file functions over the platform's file handles (see zip_file_io.h).
#include "install/lib/zip/zip_file_io.h"

#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>

namespace {

// The stream minizip carries: the handle and whether a call on it failed.
struct Stream {
  HANDLE handle;
  bool failed;
};

voidpf ZCALLBACK Open(voidpf, const void* name, int mode) {
  // The filter keeps only the read and write bits, so a mode that also asks for writing does not
  // compare equal and gets no stream.
  if (!name || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  HANDLE handle = CreateFileA(static_cast<const char*>(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return new Stream{handle, false};
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<Stream*>(stream);
  DWORD got = 0;
  // A failed read can return 0 bytes, as the end of the file does; the flag, which Error reports,
  // tells the two apart.
  if (!ReadFile(s->handle, buffer, DWORD(size), &got, nullptr)) s->failed = true;
  return got;
}

uLong ZCALLBACK Write(voidpf, voidpf stream, const void*, uLong) {
  static_cast<Stream*>(stream)->failed = true;
  return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
  auto* s = static_cast<Stream*>(stream);
  LONG high = 0;
  DWORD low = SetFilePointer(s->handle, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
    s->failed = true;
    return ZPOS64_T(-1);
  }
  return (ZPOS64_T(DWORD(high)) << 32) | low;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<Stream*>(stream);
  DWORD method = origin == ZLIB_FILEFUNC_SEEK_CUR   ? FILE_CURRENT
                 : origin == ZLIB_FILEFUNC_SEEK_END ? FILE_END
                 : origin == ZLIB_FILEFUNC_SEEK_SET ? FILE_BEGIN
                                                    : DWORD(-1);
  // An unknown origin is turned away before the file position moves.
  if (method == DWORD(-1)) return -1;
  LONG high = LONG(offset >> 32);
  // 0xFFFFFFFF is both the failure value and a valid low half: seeking to 0x1FFFFFFFF returns it
  // with high 1. Clearing the last error first keeps a stale code from turning that success into a
  // failure.
  SetLastError(ERROR_SUCCESS);
  DWORD low = SetFilePointer(s->handle, LONG(DWORD(offset)), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  return 0;
}

int ZCALLBACK Close(voidpf, voidpf stream) {
  auto* s = static_cast<Stream*>(stream);
  BOOL ok = CloseHandle(s->handle);
  // The stream made by Open is freed even when closing the handle fails, so it must not be used
  // after this call.
  delete s;
  return ok ? 0 : -1;
}

// Read, Write and Tell set the flag and nothing clears it, so one failure is reported until the
// stream is closed; a failed Seek shows only in its return value.
int ZCALLBACK Error(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->failed ? 1 : 0; }

}  // namespace

void FillPlatformFileFunctions(zlib_filefunc64_def& functions) {
  functions.zopen64_file = Open;
  functions.zread_file = Read;
  functions.zwrite_file = Write;
  functions.ztell64_file = Tell;
  functions.zseek64_file = Seek;
  functions.zclose_file = Close;
  functions.zerror_file = Error;
  // No shared state is needed: the callbacks ignore this pointer and work on their own Stream.
  functions.opaque = nullptr;
}
