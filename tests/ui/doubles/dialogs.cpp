// Test double of the dialog library ZBQRN4DU: LoadXlatedString answers "text <id>/<flag>"
// for every id but 0.
#include <common/xlated_request.h>

#include <cstdio>

ZB_EXPORT int WINAPI LoadXlatedString(XlatedRequest* request) {
  if (!request || request->recordSize != sizeof(XlatedRequest) || request->id == 0 || !request->buffer) return 0;
  int n = snprintf(request->buffer, request->bufferSize, "text %u/%u", unsigned(request->id), unsigned(request->flag));
  return n < request->bufferSize ? n : request->bufferSize - 1;
}
