// Stand-in for the driver family's profile library ZBQRN4PU: GetDCD hands out the
// driver-configuration data of a configuration file. A configuration file holds exactly
// the bytes of one DCD (the tag stream as the interface library stores it in
// DefDrvCfgData); nothing else is in it. Each request is recorded under
// HKLM\SOFTWARE\Zembrik\ZBQRN4PU (values LastConfigFile and LastRemoteInstall), so
// that a test can see what the interface library asked for.
#include <common/dcd_records.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/registry.h>

#include <cstring>

namespace {

constexpr char kRecordKey[] = "SOFTWARE\\Zembrik\\ZBQRN4PU";
// Larger files are no configuration this library wrote.
constexpr DWORD kLargestFile = 16u << 20;

enum Result : DWORD { kOk = 0, kBadRequest = 1, kNoFile = 2, kEmptyFile = 3, kBufferTooSmall = 4, kUnreadable = 5 };

void RecordRequest(const DcdFileRequest& request) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  RegSetValueExA(key, "LastConfigFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(request.path),
                 DWORD(strlen(request.path) + 1));
  RegSetValueExA(key, "LastRemoteInstall", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&request.remoteInstall),
                 sizeof request.remoteInstall);
  RegCloseKey(key);
}

}  // namespace

// Called first without a buffer (the file's length comes back in `length`), then with a
// buffer of that length. 0 on success, non-zero when the request is malformed or the file
// is missing, empty, too large, unreadable or larger than the buffer.
ZB_EXPORT DWORD WINAPI GetDCD(DcdFileRequest* request) {
  if (!request || request->size < sizeof(DcdFileRequest) || !request->path) return kBadRequest;
  RecordRequest(*request);
  HANDLE file = CreateFileA(request->path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kNoFile;
  DWORD result = kOk;
  DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE || size > kLargestFile) {
    result = kUnreadable;
  } else if (size == 0) {
    result = kEmptyFile;
  } else if (!request->buffer) {
    request->length = size;
  } else if (request->length < size) {
    result = kBufferTooSmall;
  } else {
    DWORD read = 0;
    if (!ReadFile(file, request->buffer, size, &read, nullptr) || read != size) result = kUnreadable;
  }
  CloseHandle(file);
  return result;
}
