// Stand-in for the driver family's profile library ZBQRN4PU: GetDCD hands out the
// driver-configuration data of a configuration file. A configuration file holds exactly
// the bytes of one DCD (the tag stream as the interface library stores it in
// DefDrvCfgData); nothing else is in it. Each call is journalled ("GetDCD|file|
// description|remote-install flag|buffer or -") in the temporary folder's
// zbqrn4pu.txt, so that tests and the main job see what the interface library asked.
#include "outside/common/journal.h"

#include <common/dcd_records.h>
#include <win/files.h>
#include <win/handles.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4pu.txt";
// Larger files are no configuration this library wrote.
constexpr DWORD kLargestFile = 16u << 20;

enum Result : DWORD { kOk = 0, kBadRequest = 1, kNoFile = 2, kEmptyFile = 3, kBufferTooSmall = 4, kUnreadable = 5 };

void RecordRequest(const DcdFileRequest& request) {
  AppendJournal(kJournal, "GetDCD|" + JournalText(request.path) + "|" + JournalText(request.description) + "|" +
                              std::to_string(request.remoteInstall) + "|" + (request.buffer ? "buffer" : "-"));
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
