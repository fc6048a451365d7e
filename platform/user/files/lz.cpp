// The LZ expansion library over the OpenFile handles (win/lz.h). A compressed file's
// header is read when it is opened; its data is expanded by LZCopy, which reads and
// writes in blocks and stops at the size the header records.
#include <standin/system.h>
#include <win/lz.h>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

using namespace standin;

namespace {

// Opens files packed behind a 14-byte header and unpacks them into another file. LZOpenFileA
// checks the signature and records the open handle and expanded size in a slot of g_files. LZCopy
// looks the slot up and runs Expand, or CopyPlain for a plain handle, with Input and Output
// buffering the two ends. LZClose frees the slot and closes the file under it. g_mutex guards the
// slots and is not held while data moves.
constexpr BYTE kSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kHeaderSize = 14;
constexpr size_t kWindowSize = 4096;
// Decoding starts at 4080, and matches name absolute window offsets, so another start would make
// them fetch the wrong bytes.
constexpr size_t kWindowStart = kWindowSize - 16;
constexpr BYTE kWindowFill = 0x20;

struct CompressedFile {
  bool used = false;
  HFILE file = HFILE_ERROR;
  uint32_t expandedSize = 0;
  bool malformed = false;  // the header is cut short or names another algorithm
};

std::mutex g_mutex;
std::array<CompressedFile, MAX_LZ_FILES> g_files;

// Gives null for a number outside the table or a free slot. Callers hold g_mutex while they use
// the pointer.
CompressedFile* Slot(INT handle) {
  if (handle < LZ_TABLE_BIAS || handle >= LZ_TABLE_BIAS + MAX_LZ_FILES) return nullptr;
  CompressedFile& slot = g_files[size_t(handle - LZ_TABLE_BIAS)];
  return slot.used ? &slot : nullptr;
}

// Reads the source's bytes block by block, remembering whether a read failed.
class Input {
 public:
  explicit Input(HFILE file) : file_(file) {}
  bool Next(BYTE& byte) {
    if (at_ == size_) {
      UINT got = _lread(file_, buffer_, sizeof buffer_);
      if (got == UINT(HFILE_ERROR)) {
        failed_ = true;
        return false;
      }
      size_ = got;
      at_ = 0;
      if (got == 0) return false;
    }
    byte = buffer_[at_++];
    return true;
  }
  bool Failed() const { return failed_; }

 private:
  HFILE file_;
  BYTE buffer_[16384];
  UINT size_ = 0;
  UINT at_ = 0;
  bool failed_ = false;
};

class Output {
 public:
  explicit Output(HFILE file) : file_(file) {}
  bool Put(BYTE byte) {
    buffer_.push_back(byte);
    return buffer_.size() < 16384 || Flush();
  }
  bool Flush() {
    // _lwrite with a count of 0 cuts the file at its current position, so an empty buffer must not
    // reach it.
    if (buffer_.empty()) return true;
    UINT put = _lwrite(file_, reinterpret_cast<LPCSTR>(buffer_.data()), UINT(buffer_.size()));
    bool ok = put == buffer_.size();
    written_ += ok ? LONG(put) : 0;
    buffer_.clear();
    return ok;
  }
  LONG Written() const { return written_; }

 private:
  HFILE file_;
  std::vector<BYTE> buffer_;
  LONG written_ = 0;
};

LONG CopyPlain(HFILE source, HFILE destination) {
  Output out(destination);
  Input in(source);
  BYTE byte;
  while (in.Next(byte))
    if (!out.Put(byte)) return LZERROR_WRITE;
  if (in.Failed()) return LZERROR_READ;
  if (!out.Flush()) return LZERROR_WRITE;
  return out.Written();
}

// Reads from the source's current position, which LZOpenFileA leaves just past the header.
LONG Expand(HFILE source, uint32_t expandedSize, HFILE destination) {
  std::vector<BYTE> window(kWindowSize, kWindowFill);
  size_t position = kWindowStart;
  Input in(source);
  Output out(destination);
  uint32_t produced = 0;
  auto emit = [&](BYTE byte) {
    window[position] = byte;
    position = (position + 1) % kWindowSize;
    ++produced;
    return out.Put(byte);
  };
  while (produced < expandedSize) {
    BYTE control;
    if (!in.Next(control)) return LZERROR_READ;  // ends before the recorded size
    // Flag bits are taken from the lowest up: 1 marks a literal, 0 a two-byte match. Reaching the
    // size ends the group early, leaving spare bits unused.
    for (int bit = 0; bit < 8 && produced < expandedSize; ++bit) {
      if (control & (1u << bit)) {
        BYTE literal;
        if (!in.Next(literal)) return LZERROR_READ;
        if (!emit(literal)) return LZERROR_WRITE;
        continue;
      }
      BYTE low, high;
      if (!in.Next(low) || !in.Next(high)) return LZERROR_READ;
      // The top half of high supplies offset bits 8 to 11, and its bottom half the length less 3.
      // Low 0xF0 with high 0xF3 gives offset 0xFF0 (4080) and length 6.
      size_t from = size_t(low) | (size_t(high & 0xF0) << 4);
      size_t length = size_t(high & 0x0F) + 3;
      for (size_t i = 0; i < length && produced < expandedSize; ++i) {
        // emit stores a byte before the next is fetched, so a match may overlap its own output: an
        // offset one behind position repeats the last byte.
        if (!emit(window[(from + i) % kWindowSize])) return LZERROR_WRITE;
      }
    }
  }
  if (!out.Flush()) return LZERROR_WRITE;
  return out.Written();
}

}  // namespace

extern "C" {

INT WINAPI LZOpenFileA(LPSTR fileName, OFSTRUCT* info, WORD style) {
  OFSTRUCT local;
  HFILE file = OpenFile(fileName, info ? info : &local, style);
  if (file == HFILE_ERROR) return LZERROR_BADINHANDLE;
  // For these styles OpenFile can return 0, 1 or a handle it has already closed, so there may be
  // no header to read.
  if ((style & 3) != OF_READ || (style & (OF_CREATE | OF_EXIST | OF_DELETE | OF_PARSE))) return file;

  BYTE header[kHeaderSize];
  UINT got = _lread(file, header, sizeof header);
  bool compressed = got != UINT(HFILE_ERROR) && got >= sizeof kSignature &&
                    memcmp(header, kSignature, sizeof kSignature) == 0;
  if (!compressed) {
    _llseek(file, 0, FILE_BEGIN);
    return file;
  }
  // A file that claims the format but lacks the whole header or the one algorithm is
  // opened; its expansion fails.
  bool malformed = got < kHeaderSize || header[8] != 'A';
  // The size is little-endian: bytes 10 00 01 00 in hex give 65552.
  uint32_t size = malformed ? 0
                            : uint32_t(header[10]) | uint32_t(header[11]) << 8 | uint32_t(header[12]) << 16 |
                                  uint32_t(header[13]) << 24;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (size_t i = 0; i < g_files.size(); ++i) {
    if (g_files[i].used) continue;
    g_files[i] = CompressedFile{true, file, size, malformed};
    return INT(LZ_TABLE_BIAS + i);
  }
  // With no free slot, nothing would own the handle, so it is closed here.
  _lclose(file);
  return LZERROR_GLOBALLOC;
}

LONG WINAPI LZCopy(INT source, INT destination) {
  if (destination < 0 || (destination >= LZ_TABLE_BIAS && destination < LZ_TABLE_BIAS + MAX_LZ_FILES))
    return LZERROR_BADOUTHANDLE;
  if (source < 0) return LZERROR_BADINHANDLE;
  CompressedFile compressed;
  {
    // The slot is copied out so that a long expansion does not hold up other opens and closes.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (CompressedFile* slot = Slot(source)) compressed = *slot;
  }
  if (source >= LZ_TABLE_BIAS && source < LZ_TABLE_BIAS + MAX_LZ_FILES && !compressed.used)
    return LZERROR_BADINHANDLE;
  if (!compressed.used) return CopyPlain(HFILE(source), HFILE(destination));
  if (compressed.malformed) return LZERROR_READ;
  return Expand(compressed.file, compressed.expandedSize, HFILE(destination));
}

void WINAPI LZClose(INT file) {
  HFILE plain = HFILE(file);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (CompressedFile* slot = Slot(file)) {
      plain = slot->file;
      *slot = CompressedFile{};
    }
  }
  if (plain >= 0) _lclose(plain);
}

}  // extern "C"
