// A tag stream kept as a REG_BINARY printer data value, written and read through the
// serialized printer-data calls. A value that cannot be read is reset to an empty value,
// as the other binary values of the driver are; a value that another process rewrote
// between the size query and the read is read again at its new size, and one that no
// memory can hold is left as it is.
#include <ui/settings/tagstream/tag_stream.h>

#include <ui/settings/spooler_lock.h>
#include <ui/settings/tagstream/tag_stream_memory.h>
#include <win/spooler_types.h>

namespace {

constexpr int kReadAttempts = 3;

void ResetValue(HANDLE printer, const char* valueName) {
  LockedSetPrinterDataA(printer, valueName, REG_BINARY, nullptr, 0);
}

}  // namespace

WORD TagStreamStore(TagStream** stream, const char* valueName, HANDLE printer) {
  TagStream* s = TagStreamUsable(stream);
  if (!s || !valueName || !s->data || s->dataLength == 0) return 0;
  return LockedSetPrinterDataA(printer, valueName, REG_BINARY, s->data, s->dataLength) == ERROR_SUCCESS ? 1 : 0;
}

WORD TagStreamLoad(TagStream** stream, const char* valueName, HANDLE printer) {
  if (!TagStreamUsable(stream) || !valueName) return 0;
  DWORD type = 0, needed = 0;
  DWORD rc = LockedGetPrinterDataA(printer, valueName, &type, nullptr, 0, &needed);
  for (int attempt = 0;; ++attempt) {
    if (rc == ERROR_FILE_NOT_FOUND || (rc == ERROR_SUCCESS && needed == 0)) return 0;  // missing or empty
    if (rc != ERROR_MORE_DATA || needed == 0) break;                                  // cannot be read
    if (attempt == kReadAttempts) return 0;  // grew at every attempt: busy, not damaged
    if (!TagStreamReserve(stream, needed)) return 0;
    TagStream* s = *stream;
    DWORD size = needed;
    rc = LockedGetPrinterDataA(printer, valueName, &type, s->data + s->dataLength, size, &needed);
    if (rc == ERROR_SUCCESS && needed <= size) {
      s->dataLength += needed;
      return needed ? 1 : 0;
    }
    if (rc == ERROR_SUCCESS || (rc == ERROR_MORE_DATA && needed <= size)) break;  // sizes that contradict
    // Else it grew meanwhile, or went: the next round reads it at its new size or stops.
  }
  ResetValue(printer, valueName);
  return 0;
}
