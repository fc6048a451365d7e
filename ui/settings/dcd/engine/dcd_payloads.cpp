// The payload forms of driver-configuration elements: raw elements, numbers, strings
// (nested or flat), measures and code records, and the writer of an element with
// children. Readers take what the open element holds and never more than their buffer.
#include <ui/settings/dcd/engine/dcd_items.h>

#include <cstdint>
#include <cstring>

namespace {

// The same tag value marks both the inner container of a nested string and the text inside it.
constexpr DWORD kStringText = 1;
constexpr DWORD kStringValue = 2;
constexpr DWORD kCodeRecordSize = 12;

}  // namespace

// Gives 1 both when the element is complete and when a failed write was cancelled cleanly, so one
// lost element does not stop the export. -1 means that the stream could not begin, end or cancel.
int WriteDcdElement(TagStream** stream, DcdContext*, DWORD tag, const void* data, DWORD length) {
  if (!TagStreamBegin(stream, tag)) return -1;
  if (TagStreamWrite(stream, data, length)) return TagStreamEnd(stream) ? 1 : -1;
  return TagStreamCancel(stream) ? 1 : -1;
}

int WriteDcdNumber(TagStream** stream, DcdContext* context, DWORD tag, DWORD value) {
  return WriteDcdElement(stream, context, tag, &value, sizeof value);
}

// Builds tag { 1 { 1: text, 2: 0 } }, the nested form ReadDcdString recognises. An empty string
// writes no element and still counts as success.
int WriteDcdString(TagStream** stream, DcdContext* context, DWORD tag, const char* text, DWORD length) {
  if (length == 0) return 1;
  if (!TagStreamBegin(stream, tag)) return -1;
  if (!TagStreamBegin(stream, kStringText)) return TagStreamCancel(stream) ? 1 : -1;
  const DWORD zero = 0;
  if (WriteDcdElement(stream, context, kStringText, text, length) < 0 ||
      WriteDcdElement(stream, context, kStringValue, &zero, sizeof zero) < 0) {
    // Two levels are open at this point, so two cancels are needed, the inner one first.
    TagStreamCancel(stream);
    TagStreamCancel(stream);
    return -1;
  }
  if (!TagStreamEnd(stream)) return -1;
  return TagStreamEnd(stream) ? 1 : -1;
}

// Accepts both string forms. A payload longer than four bytes that starts with the number 1 is
// opened as nested; otherwise the bytes are the text itself. Returns the length up to the first
// NUL.
DWORD ReadDcdString(TagStream** stream, char* buffer, DWORD size, WORD* value) {
  if (!buffer || size == 0) return 0;
  memset(buffer, 0, size);
  // One byte is held back for the terminator: a buffer of 32 takes at most 31 bytes of text.
  const DWORD room = size - 1;
  DWORD length = 0;
  const BYTE* payload = nullptr;
  DWORD payloadLength = TagStreamPayload(stream, &payload);
  DWORD first = 0;
  if (payloadLength > 4) memcpy(&first, payload, sizeof first);
  if (payloadLength > 4 && first == kStringText) {
    DWORD tag = 0;
    if (TagStreamOpenNext(stream, &tag)) {
      ForEachDcdChild(stream, [&](DWORD child) {
        if (child == kStringText) {
          length = TagStreamRead(stream, buffer, room);
        } else if (child == kStringValue && value) {
          DWORD v = 0;
          // The caller's value changes only when a number was read, and keeps its low 16 bits:
          // 0x10005 arrives as 5.
          if (ReadDcdNumber(stream, &v)) *value = WORD(v);
        }
      });
      TagStreamEnd(stream);
    }
  } else {
    length = TagStreamRead(stream, buffer, room);
  }
  // A terminator that travelled with the text is not counted: the three bytes of "A4" and its NUL
  // give 2.
  if (length && buffer[length - 1] == 0) --length;
  buffer[length] = 0;
  return DWORD(strlen(buffer));
}

// A short payload is zero-extended from the low byte up: 34 12 gives 0x1234. An empty one returns
// 0 and leaves the value alone.
DWORD ReadDcdNumber(TagStream** stream, DWORD* value) {
  BYTE bytes[4] = {};
  DWORD n = TagStreamRead(stream, bytes, sizeof bytes);
  if (n && value) *value = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
  return n;
}

// The payload length is checked before reading, because ReadDcdNumber alone would accept a shorter
// payload or the first four bytes of a longer one.
bool ReadDcdExactNumber(TagStream** stream, DWORD* value) {
  const BYTE* payload = nullptr;
  if (TagStreamPayload(stream, &payload) != sizeof(DWORD)) return false;
  DWORD v = 0;
  if (ReadDcdNumber(stream, &v) != sizeof(DWORD)) return false;
  *value = v;
  return true;
}

int WriteDcdMeasure(TagStream** stream, DcdContext* context, DWORD tag, DWORD inch1200) {
  DcdMeasure m{sizeof(DcdMeasure), inch1200, 1, 1200, kDcdUnitInch1200};
  return WriteDcdElement(stream, context, tag, &m, sizeof m);
}

WORD MeasureToPrinterUnits(const DcdMeasure& m) {
  // Only 1/1200 inch and other fractions of an inch are understood; the two metric unit
  // codes carry a scale nobody writes, and yield 0 so that the entry fails its limits.
  if (m.unit != kDcdUnitInch1200) return 0;
  if (m.numerator == 1 && m.denominator == 1200) return m.value <= 0xFFFF ? WORD(m.value) : 0;
  if (m.denominator == 0) return 0;
  // For 850 hundredths of an inch this is 850 * 1 * 1200 / 100 = 10200. The division rounds down,
  // and a result above 65535 becomes 0.
  uint64_t v = uint64_t(m.value) * m.numerator * 1200 / m.denominator;
  return v <= 0xFFFF ? WORD(v) : 0;
}

int WriteDcdCode(TagStream** stream, DcdContext* context, DWORD tag, DWORD code) {
  DWORD record[3] = {kCodeRecordSize, code, 0};
  return WriteDcdElement(stream, context, tag, record, sizeof record);
}

bool ReadDcdCode(TagStream** stream, DWORD* code) {
  DWORD record[3] = {};
  DWORD n = TagStreamRead(stream, record, sizeof record);
  // The size and the code must both be present and declared; the third number may be missing.
  if (n < 8 || record[0] < 8) return false;
  *code = record[1];
  return true;
}

namespace {
struct OptionCode {
  WORD option;
  DWORD code;
};
// The codes jump from 41 to 48, so they cannot be computed from the option. Neither column holds
// 0, which leaves 0 free for "unknown" in both directions.
constexpr OptionCode kOptionCodes[] = {{1, 39}, {2, 40}, {3, 41}, {4, 48}, {5, 49}};
}  // namespace

DWORD DcdOptionCode(WORD option) {
  for (const OptionCode& c : kOptionCodes)
    if (c.option == option) return c.code;
  return 0;
}

WORD DcdOptionFromCode(DWORD code) {
  for (const OptionCode& c : kOptionCodes)
    if (c.code == code) return c.option;
  return 0;
}

DcdElementWriter::DcdElementWriter(TagStream** stream, DWORD tag) : stream_(stream) {
  open_ = TagStreamBegin(stream, tag) != 0;
}

// Cancels an element that neither Close nor Fail has finished, so an early return leaves no open
// level behind.
DcdElementWriter::~DcdElementWriter() {
  if (open_) TagStreamCancel(stream_);
}

// A child result of 0 is no error but does not count as content; only a positive one makes Close
// keep the element.
bool DcdElementWriter::Take(int result) {
  if (result > 0) wrote_ = true;
  return result >= 0;
}

int DcdElementWriter::Close() {
  if (!open_) return -1;
  // Cleared before the stream call so that the destructor does not cancel a second time. An
  // element without content is cancelled and reported as 0.
  open_ = false;
  if (wrote_) return TagStreamEnd(stream_) ? 1 : -1;
  return TagStreamCancel(stream_) ? 0 : -1;
}

int DcdElementWriter::Fail() {
  if (open_) TagStreamCancel(stream_);
  open_ = false;
  return -1;
}
