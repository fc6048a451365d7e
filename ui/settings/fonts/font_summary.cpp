// Looking up, storing and moving the records of the font summary file. The file is opened
// without locks of its own; a read that fails ends a walk as if the file ended there.
#include <ui/settings/fonts/font_summary.h>

#include <common/fonts/device_font_setup.h>
#include <common/fonts/font_files.h>
#include <common/printer_data.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/install_log.h>
#include <ui/front/module_folder.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/spooler_lock.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/registry.h>

#include <cstring>

namespace {

// The most bytes MoveFileBlock carries per round; its stack buffer holds two such pieces.
constexpr DWORD kMovePiece = 5120;
constexpr WORD kFirstTextLine = 13;
constexpr WORD kLastTextLine = 21;
constexpr WORD kTextLineSize = 64;
// OF_CREATE empties a file that already exists, so opening with this style discards the old
// records.
constexpr UINT kCreateReadWrite = OF_CREATE | OF_READWRITE;

// An open summary file, closed at the end of the scope.
class SummaryFile {
 public:
  SummaryFile(const char* path, UINT style) : file_(OpenModuleFolderFile(path, style)) {}
  ~SummaryFile() { Close(); }
  // The source is left with HFILE_ERROR, so its destructor does not close the handle that has
  // changed owner.
  SummaryFile(SummaryFile&& other) noexcept : file_(other.file_) { other.file_ = HFILE_ERROR; }
  SummaryFile& operator=(SummaryFile&& other) noexcept {
    if (this != &other) {
      Close();
      file_ = other.file_;
      other.file_ = HFILE_ERROR;
    }
    return *this;
  }
  void Close() {
    if (IsOpen()) _lclose(file_);
    file_ = HFILE_ERROR;
  }
  bool IsOpen() const { return file_ > 0; }
  HFILE handle() const { return file_; }
  // Every access seeks first, so callers need not track the file position. A transfer shorter than
  // asked counts as a failure.
  bool ReadAt(DWORD offset, void* buffer, DWORD size) const {
    return IsOpen() && _llseek(file_, LONG(offset), FILE_BEGIN) == LONG(offset) &&
           _lread(file_, buffer, size) == size;
  }
  bool WriteAt(DWORD offset, const void* bytes, DWORD size) const {
    return IsOpen() && _llseek(file_, LONG(offset), FILE_BEGIN) == LONG(offset) &&
           _lwrite(file_, static_cast<const char*>(bytes), size) == size;
  }
  // The file's size, 0 when it cannot be had.
  DWORD Size() const {
    // This leaves the position at the end of the file, which does not disturb ReadAt or WriteAt
    // because both seek for themselves.
    LONG end = IsOpen() ? _llseek(file_, 0, FILE_END) : -1;
    return end > 0 ? DWORD(end) : 0;
  }

 private:
  HFILE file_;
};

bool ReadHeader(const SummaryFile& file, FontSummaryFileHeader* header) {
  return file.ReadAt(0, header, sizeof *header) && IsFontSummaryHeader(*header);
}

// The key and table size of the record at `offset`.
struct RecordHead {
  DriverDevmode key;
  DWORD size;
};
// The struct is read and written as raw bytes, so its size is part of the file format and padding
// must not change it.
static_assert(sizeof(RecordHead) == kFontSummaryRecordHead);

// Creates the file with an empty header and the dialog library's text lines; false when
// it cannot be written.
bool CreateSummary(const char* path, const DriverDevmode* devmode, HANDLE printer, SummaryFile* file,
                   FontSummaryFileHeader* header) {
  // The old handle must go first: in the assignment below the new file is opened before the move
  // assignment would close the old one.
  file->Close();
  *file = SummaryFile(path, kCreateReadWrite);
  if (!file->IsOpen()) return false;
  *header = MakeFontSummaryHeader();
  // Room for nine lines of 64 bytes, 576 in all, the most the loop below can add.
  char lines[(kLastTextLine - kFirstTextLine + 1) * kTextLineSize];
  DWORD length = 0;
  if (HMODULE dialogs = LoadDialogLibrary(LOBYTE(devmode->priv.pdModel.w[38]))) {
    for (WORD id = kFirstTextLine; id <= kLastTextLine; ++id) {
      char line[kTextLineSize] = {};
      int n = CallLoadXlatedString(dialogs, 0, id, line, kTextLineSize);
      // The first line that cannot be loaded ends the text; those already gathered are kept.
      if (n <= 0) break;
      size_t text = strnlen(line, kTextLineSize);
      // The lines are packed one after another without terminators.
      memcpy(lines + length, line, text);
      length += DWORD(text);
    }
    FreeLibrary(dialogs);
  }
  // Records begin right after the text, so readers must start from firstRecord and not from the
  // header's size.
  header->firstRecord = sizeof *header + length;
  if (!file->WriteAt(0, header, sizeof *header) || (length && !file->WriteAt(sizeof *header, lines, length)))
    return false;
  LogInstalledItem(nullptr, nullptr, printer, nullptr, path, nullptr, nullptr, nullptr, nullptr, nullptr, kLogPrinterItem);
  LockedSetPrinterDataA(printer, printer_data::kFontSummaryFile, REG_BINARY, reinterpret_cast<const BYTE*>(path),
                        DWORD(strlen(path) + 1));
  return true;
}

}  // namespace

// Moves a block towards the start of the file by rotating it with the bytes before it, so nothing
// is lost and the file keeps its length. With destination 100, source 300 and length 50, the block
// lands at 100 and the old bytes 100 to 299 end up at 150 to 349. A move towards the end is
// refused.
bool MoveFileBlock(HFILE file, DWORD destination, DWORD source, DWORD length) {
  if (destination >= source) return destination == source;
  auto read = [&](DWORD offset, BYTE* buffer, DWORD size) {
    return _llseek(file, LONG(offset), FILE_BEGIN) == LONG(offset) && _lread(file, buffer, size) == size;
  };
  auto write = [&](DWORD offset, const BYTE* bytes, DWORD size) {
    return _llseek(file, LONG(offset), FILE_BEGIN) == LONG(offset) &&
           _lwrite(file, reinterpret_cast<const char*>(bytes), size) == size;
  };
  static_assert(2 * kMovePiece == 10240);
  BYTE buffer[2 * kMovePiece];
  BYTE* piece = buffer;
  BYTE* between = buffer + kMovePiece;
  while (length) {
    DWORD n = length < kMovePiece ? length : kMovePiece;
    if (!read(source, piece, n)) return false;
    // The bytes between move up by the piece, the last ones first.
    for (DWORD end = source; end > destination;) {
      DWORD step = end - destination < n ? end - destination : n;
      if (!read(end - step, between, step) || !write(end - step + n, between, step)) return false;
      end -= step;
    }
    if (!write(destination, piece, n)) return false;
    destination += n;
    source += n;
    length -= n;
  }
  return true;
}

// On a hit the caller owns the returned movable block, and *work has been freed and set to null.
// On a miss the result is null and *work stays with the caller, ready for building the table.
FontBlock FindFontSummaryRecord(const DriverDevmode* devmode, FontBlock* work, HANDLE printer, DWORD* size) {
  *size = 0;
  *work = GlobalAlloc(GHND, kFontSetupWorkBlockSize);
  char path[kFontFilePathSize];
  if (!devmode || !GetFontSummaryFilePath(printer, path, sizeof path)) return nullptr;
  SummaryFile file(path, OF_READ);
  FontSummaryFileHeader header;
  if (!ReadHeader(file, &header)) return nullptr;
  DWORD fileSize = file.Size();
  HGLOBAL found = nullptr;
  DWORD at = header.firstRecord, index = 0, foundSize = 0;
  for (; index < header.recordCount; ++index) {
    RecordHead head;
    // A table size larger than the whole file marks a damaged record, and without a sound size the
    // next record cannot be located.
    if (!file.ReadAt(at, &head, sizeof head) || head.size > fileSize) break;
    if (MatchFontSummaryKey(head.key, *devmode, SummaryKeyRule::kLibrary)) {
      // A movable block of size 0 could not be locked, hence at least one byte.
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, head.size ? head.size : 1);
      void* bytes = block ? GlobalLock(block) : nullptr;
      // A matching record whose table fails the check is dropped, and the walk goes on to later
      // records.
      bool usable = bytes && file.ReadAt(at + sizeof head, bytes, head.size) && CheckDeviceFontTable(bytes, head.size);
      if (bytes) GlobalUnlock(block);
      if (usable) {
        found = block;
        foundSize = head.size;
        break;
      }
      if (block) GlobalFree(block);
    }
    // Stops before the next offset would wrap past 32 bits and send the walk back into earlier
    // records.
    if (head.size > 0xFFFFFFFFu - at - sizeof head) break;
    at += sizeof head + head.size;
  }
  file.Close();
  if (!found) return nullptr;
  // The record found moves to the front, which keeps the file ordered by latest use;
  // StoreFontSummaryRecord relies on this when it drops records from the end. The result of the
  // move is ignored, because the table is already in memory.
  if (index > 0) {
    SummaryFile writable(path, OF_READWRITE);
    if (writable.IsOpen()) MoveFileBlock(writable.handle(), header.firstRecord, at, sizeof(RecordHead) + foundSize);
  }
  GlobalFree(*work);
  *work = nullptr;
  *size = foundSize;
  return found;
}

void StoreFontSummaryRecord(const void* table, DWORD size, const DriverDevmode* devmode, HMODULE,
                            HANDLE printer) {
  char path[kFontFilePathSize];
  if (!table || !devmode || !GetFontSummaryFilePath(printer, path, sizeof path)) return;
  FontSummaryFileHeader header;
  SummaryFile file(path, OF_READ);
  bool valid = ReadHeader(file, &header);
  file.Close();
  if (valid) {
    file = SummaryFile(path, OF_READWRITE);
    // The header is read again through the new handle, since the file was closed in between.
    valid = ReadHeader(file, &header);
  }
  // A missing or invalid file is started afresh, with a record count of 0.
  if (!valid && !CreateSummary(path, devmode, printer, &file, &header)) return;

  // The older records that end within the budget stay.
  DWORD budget = size <= kFontSummaryBudget ? kFontSummaryBudget - size : 0;
  DWORD at = header.firstRecord;
  WORD kept = 0;
  while (kept < header.recordCount) {
    RecordHead head;
    if (!file.ReadAt(at, &head, sizeof head)) break;
    uint64_t end = uint64_t(at) + sizeof head + head.size;
    // With a budget of 1000 and records ending at 600, 900 and 1100, the first two stay; one
    // ending at exactly 1000 would go too. The sum is 64-bit so that a huge size cannot wrap and
    // pass.
    if (end >= budget) break;
    at = DWORD(end);
    ++kept;
  }
  RecordHead head;
  memcpy(&head.key, devmode, sizeof head.key);
  head.size = size;
  // The new record is written over the first dropped one, directly after those kept.
  if (!file.WriteAt(at, &head, sizeof head) || !file.WriteAt(at + sizeof head, table, size)) return;
  // A write of zero bytes cuts the file at the current position, which the table's write has just
  // left at its end.
  _lwrite(file.handle(), nullptr, 0);  // the file ends with the new record
  header.recordCount = WORD(kept + 1);
  file.WriteAt(0, &header, sizeof header);
  // The newest record goes to the front; with none kept it is already there.
  if (kept) MoveFileBlock(file.handle(), header.firstRecord, at, sizeof head + size);
}

// The result tells whether a table was found or could be built and locked, not whether it reached
// the file, since storing reports nothing.
WORD UpdateFontSummaryFile(const DriverDevmode* devmode, HMODULE module, HANDLE printer) {
  FontBlock work = nullptr;
  DWORD size = 0;
  if (FontBlock found = FindFontSummaryRecord(devmode, &work, printer, &size)) {
    // Only the record's presence matters here, so the copy is released at once.
    GlobalFree(found);
    return 1;
  }
  FontSetupContext context;
  context.module = module;
  context.printer = printer;
  FontBlock table = CreateDeviceFontTable(devmode, work, context, &size);
  if (!table) return 0;
  const void* bytes = GlobalLock(table);
  if (bytes) StoreFontSummaryRecord(bytes, size, devmode, module, printer);
  GlobalUnlock(table);
  GlobalFree(table);
  return bytes ? 1 : 0;
}
