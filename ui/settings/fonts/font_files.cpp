// The soft-font and cartridge metrics files of a printer: paths, loading with the move of
// the old printer-data list, saving, the record edits, the listing and the requests of the
// configuration code.
#include <ui/settings/fonts/font_files.h>

#include <common/printer_data.h>
#include <common/table_memory.h>
#include <ui/front/install_log.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tables/printer_data_table.h>
#include <ui/settings/tables/table_access.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using table_access::FieldText;
using table_access::IsEmpty;
using table_access::SameText;

namespace {

// Keeps a printer's installed soft fonts and cartridges as records in two files, whose paths come
// from the printer's name and its driver's folder. A change opens the printer by name, loads the
// whole file into a table, edits the table and writes it back through a temporary file. Loading
// soft fonts also moves records from the old printer-data list, so even a plain listing may write.
// A loaded table belongs to the caller and ends in a save, which frees it, or in FreeTableHandle.
// Listing and searching go through the soft fonts first, then the cartridges.
constexpr DWORD kWordListStep = 1024;
constexpr DWORD kNameListStep = 4096;
// These values appear in the source list and in requests. Zero is kept free: it ends the source
// list, and in a delete or find request it stands for both files.
constexpr WORD kSourceSoftFont = 1;
constexpr WORD kSourceCartridge = 2;

enum class FontFile { kSoftFonts, kCartridges };

const char* Extension(FontFile file) { return file == FontFile::kSoftFonts ? kSoftFontExtension : kCartridgeExtension; }
const char* TableName(FontFile file) { return file == FontFile::kSoftFonts ? kSoftFontTableName : kCartridgeTableName; }

// A spooler information record of the printer in a global block; null when it cannot be read.
template <class Read>
HGLOBAL ReadInformation(Read read) {
  DWORD needed = 0;
  // The size request must fail with ERROR_INSUFFICIENT_BUFFER; a success or another error gives
  // null. The block is fixed memory, so its handle serves as the pointer, and the caller frees it
  // with GlobalFree.
  if (read(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !needed) return nullptr;
  HGLOBAL block = GlobalAlloc(GPTR, needed);
  if (block && !read(static_cast<BYTE*>(block), needed, &needed)) {
    GlobalFree(block);
    block = nullptr;
  }
  return block;
}

bool PrinterFontFilePath(HANDLE printer, const char* extension, char* path, size_t size, WCHAR* wideName,
                         size_t nameSize) {
  if (!path || !size) return false;
  // Stays an empty string when the printer's name cannot be read, and FontFileName then decides
  // whether a file name can be made.
  char name[kFontPrinterNameSize + 1] = {};
  GetFontPrinterName(printer, name, sizeof name);
  if (wideName && nameSize) {
    wideName[0] = 0;
    // A failed conversion leaves an empty name, and the last element is set to zero in any case,
    // so the caller gets a terminated string.
    int n = MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, int(nameSize));
    if (n <= 0) wideName[0] = 0;
    wideName[nameSize - 1] = 0;
  }
  char file[kFontFilePathSize];
  if (!FontFileName(name, extension, file, sizeof file)) return false;
  char folder[kFontFilePathSize] = {};
  // Without a printer, or when its driver cannot be read, the folder stays empty and FontFilePath
  // gets just the file name; the result is still true.
  HGLOBAL driver = printer ? ReadInformation([&](BYTE* b, DWORD s, DWORD* n) {
    return LockedGetPrinterDriverA(printer, nullptr, 2, b, s, n);
  })
                           : nullptr;
  if (driver) {
    const char* driverPath = static_cast<const DRIVER_INFO_2A*>(driver)->pDriverPath;
    const char* cut = driverPath ? strrchr(driverPath, '\\') : nullptr;
    // Keeps the folder with its backslash: for "C:\drv\a.dll" the cut is at index 6 and 7 bytes
    // are copied. The test leaves room for the zero, and a folder that is too long counts as none.
    if (cut && size_t(cut - driverPath) + 1 < sizeof folder) memcpy(folder, driverPath, size_t(cut - driverPath) + 1);
    GlobalFree(driver);
  }
  FontFilePath(folder, file, path, size);
  return true;
}

bool FilePath(FontFile file, HANDLE printer, char* path, size_t size) {
  return PrinterFontFilePath(printer, Extension(file), path, size, nullptr, 0);
}

HANDLE OpenByName(const char* printerName) {
  if (IsEmpty(printerName)) return nullptr;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // Full access is tried first, since edits may also change printer data; a user without that
  // right still gets a handle with default access. The caller closes it with ClosePrinter.
  if (OpenPrinterA(const_cast<LPSTR>(printerName), &printer, &defaults)) return printer;
  return OpenPrinterA(const_cast<LPSTR>(printerName), &printer, nullptr) ? printer : nullptr;
}

HANDLE OpenForReading(const char* path) {
  // Shares reading, writing and deleting, so holding the file open here does not shut out other
  // users of it.
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The size of a file, or -1 when it cannot be opened.
int64_t FileSize(const char* path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return -1;
  DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  // An empty file gives 0 and one that cannot be opened gives -1. AddRecord accepts both and then
  // stores the record without a copy of the file.
  return size == INVALID_FILE_SIZE ? -1 : int64_t(size);
}

// Reads the whole file into the table; false when it cannot be read.
bool ReadIntoTable(HANDLE file, DWORD size, PrinterDataTable* table) {
  if (!TableBlockAlloc(table, size)) return false;
  DWORD read = 0;
  // A short read counts as a failure, because a table cut off in the middle would hold a broken
  // record. Just the block is freed; the table handle stays usable and empty.
  if (!ReadFile(file, table->base, size, &read, nullptr) || read != size) {
    TableBlockFree(table);
    return false;
  }
  // Must follow the read, as it takes over the bytes that now lie in the block.
  TableFinishLoad(table, size);
  return true;
}

// Null means that no table handle could be made. Trouble with the path or the file gives an empty
// table instead, so callers can go on to add records.
PrinterDataTable* LoadFile(FontFile kind, const char* printerName, HANDLE printer) {
  PrinterDataTable* table = CreateTableHandle(printerName, TableName(kind));
  if (!table) return nullptr;
  char path[kFontFilePathSize];
  if (!FilePath(kind, printer, path, sizeof path)) return table;
  HANDLE file = OpenForReading(path);
  DWORD size = file == INVALID_HANDLE_VALUE ? 0 : GetFileSize(file, nullptr);
  // A file of fewer than 4 bytes holds no usable table and is treated like a missing one. An empty
  // table is saved as 0 bytes, so it takes this way at its next load.
  if (file == INVALID_HANDLE_VALUE || size == INVALID_FILE_SIZE || size < 4) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // Puts an empty file in place. The old handle is closed before this, since the file is opened
    // anew for writing.
    HANDLE created = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      CloseHandle(created);
      // Enters the new file in the installation log under this printer.
      LogInstalledItem(nullptr, nullptr, printer, nullptr, path, nullptr, nullptr, nullptr, nullptr, nullptr,
                       kLogPrinterItem);
    }
    return table;
  }
  bool read = ReadIntoTable(file, size, table);
  CloseHandle(file);
  if (!read) DeleteFileA(path);
  return table;
}

// Writes the table's bytes beside the file and puts them in its place only once they are
// written whole; true when the file holds them.
bool WriteFontFile(FontFile kind, PrinterDataTable* table, HANDLE printer) {
  // The temporary name is the path with one more character, which the 4 extra bytes cover.
  char path[kFontFilePathSize], temporary[kFontFilePathSize + 4];
  if (!FilePath(kind, printer, path, sizeof path)) return false;
  strcpy(temporary, path);
  strcat(temporary, "~");
  // Opened without sharing, so nobody can read the temporary file while it is half written.
  HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // An empty table needs no write: the file just created with 0 bytes is already whole.
  bool whole =
      !table->size || (WriteFile(file, table->base, table->size, &written, nullptr) && written == table->size);
  CloseHandle(file);
  if (whole && MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) return true;
  // Reached when the write or the move failed. The temporary file goes, and the file under the
  // real name is left as it was.
  DeleteFileA(temporary);
  return false;
}

void SaveFile(FontFile kind, PrinterDataTable* table, HANDLE printer) {
  if (!table) return;
  WriteFontFile(kind, table, printer);
  // The table is freed whether or not the write succeeded, so the caller must not use it after a
  // save.
  FreeTableHandle(table);
}

// The record's text field `key`, or an empty view.
std::string_view Text(PrinterDataTable* table, WORD key) {
  std::string_view text;
  table_access::ReadText(table, key, &text);
  return text;
}

// Adds the record of an installed file to a loaded table: the record of the same path goes
// first; the new one takes the lowest free id and a copy of the file when it can be read.
WORD AddRecord(FontFile kind, PrinterDataTable* table, const char* path, const char* secondName, WORD fontKind) {
  if (!table || IsEmpty(path)) return 0;
  int64_t size = FileSize(path);
  // A file over the limit refuses the record. A missing file has size -1, passes this test and is
  // recorded by its path.
  if (size > int64_t(kInstalledMetricsMaximum)) return 0;
  const bool soft = kind == FontFile::kSoftFonts;
  const WORD pathKey = soft ? kSoftFontPath : kCartridgePath;

  HGLOBAL bytes = nullptr;
  DWORD length = 0;
  if (size > 0) {
    HANDLE file = OpenForReading(path);
    bytes = file != INVALID_HANDLE_VALUE ? GlobalAlloc(GMEM_FIXED, DWORD(size)) : nullptr;
    // If the file cannot be read in full, the copy is given up but the record is still added
    // without it.
    if (bytes && (!ReadFile(file, bytes, DWORD(size), &length, nullptr) || length != DWORD(size))) {
      GlobalFree(bytes);
      bytes = nullptr;
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  // The whole record must fit its length word; one that does not is refused before the
  // record it would replace goes.
  auto field = [](size_t data) { return uint64_t(data) + kTableFieldOverhead; };
  // Adds up the id word, the path with its zero and the optional fields, each with its overhead. A
  // path of 20 characters counts 21 bytes plus kTableFieldOverhead. The sum is 64-bit, so large
  // parts cannot wrap it below the limit.
  uint64_t recordLength = kTableRecordMinimum + field(2) + field(strlen(path) + 1) +
                          (soft && !IsEmpty(secondName) ? field(strlen(secondName) + 1) : 0) +
                          (fontKind ? field(2) : 0) + (bytes ? field(length) : 0);
  if (recordLength > kTableRecordMaximum) {
    if (bytes) GlobalFree(bytes);
    return 0;
  }
  for (WORD more = TableFirstRecord(table); more;) {
    if (SameText(Text(table, pathKey), path)) {
      // Deleted before the ids are collected, so the id of the replaced record is free again. With
      // ids 1, 2 and 3, replacing record 2 lets the new one take 2. The search stops at the first
      // record of that path.
      TableDeleteRecord(table);
      break;
    }
    more = TableNextRecord(table);
  }
  RecordIdBitmap ids;
  BuildRecordIdBitmap(table, &ids);
  WORD id = LowestFreeRecordId(&ids);
  table_access::RecordBuilder record;
  record.Word(kSoftFontId, id);
  record.Text(pathKey, path);
  if (soft) {
    if (!IsEmpty(secondName)) record.Text(kSoftFontSecondName, secondName);
    if (fontKind) record.Word(kSoftFontKind, fontKind);
    if (bytes) record.Bytes(kSoftFontBytes, bytes, length);
  } else {
    if (fontKind) record.Word(kCartridgeKind, fontKind);
    if (bytes) record.Bytes(kCartridgeBytes, bytes, length);
  }
  // An id of 0 means that none is free, and nothing is added. The builder was given the copied
  // bytes, so they are released after this call.
  WORD added = id ? record.AppendTo(table) : 0;
  if (bytes) GlobalFree(bytes);
  return added;
}

// Whether the current record matches a given path and second name (each ignored when
// not given) and a non-zero font kind.
bool Matches(FontFile kind, PrinterDataTable* table, const char* path, const char* secondName, WORD fontKind) {
  const WORD pathKey = kind == FontFile::kSoftFonts ? kSoftFontPath : kCartridgePath;
  if (!IsEmpty(path) && !SameText(Text(table, pathKey), path)) return false;
  if (!IsEmpty(secondName)) {
    // Cartridge records have no second name, so a search that asks for one cannot match here.
    if (kind == FontFile::kCartridges) return false;
    std::string_view second;
    if (!table_access::ReadText(table, kSoftFontSecondName, &second) || !SameText(second, secondName)) return false;
  }
  if (fontKind) {
    WORD stored = 0;
    // The word `stored` starts at 0 and this branch runs for a non-zero kind, so a record whose
    // kind is 0 is not taken for a match.
    TableGetWordField(table, kind == FontFile::kSoftFonts ? kSoftFontKind : kCartridgeKind, &stored);
    if (stored != fontKind) return false;
  }
  return true;
}

// Loads the printer's table, runs `edit` on it and saves it.
template <class Edit>
WORD EditFile(FontFile kind, const char* printerName, Edit edit) {
  // The handle is opened and closed here, so the edit functions need just the printer's name.
  HANDLE printer = OpenByName(printerName);
  if (!printer) return 0;
  // For soft fonts the load includes the move of old printer-data records, so `edit` sees these as
  // well.
  PrinterDataTable* table = kind == FontFile::kSoftFonts ? LoadSoftFontMetricsFile(printerName, printer)
                                                         : LoadCartridgeMetricsFile(printerName, printer);
  WORD result = table ? edit(table) : 0;
  // Saves even when the edit returned 0, and the save also frees the table. The result is that of
  // the edit and does not tell whether the file was written.
  if (table) (kind == FontFile::kSoftFonts ? SaveSoftFontMetricsFile : SaveCartridgeMetricsFile)(table, printer);
  ClosePrinter(printer);
  return result;
}

WORD DeleteFirstMatch(FontFile kind, PrinterDataTable* table, const char* path, const char* secondName) {
  // Returns right after the deletion, so the walk does not go on from a changed position. When
  // neither a path nor a second name is given, the first record matches.
  for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table))
    if (Matches(kind, table, path, secondName, 0)) {
      TableDeleteRecord(table);
      return 1;
    }
  return 0;
}

void DeleteFontFile(const char* printerName, const char* extension) {
  HANDLE printer = OpenByName(printerName);
  if (!printer) return;
  char path[kFontFilePathSize];
  // The path is worked out from the open printer, so the file has to be deleted while the printer
  // still exists.
  if (PrinterFontFilePath(printer, extension, path, sizeof path, nullptr, 0)) DeleteFileA(path);
  ClosePrinter(printer);
}

// A list handed out as a locked movable block that grows in its initial step.
class GrowingList {
 public:
  explicit GrowingList(DWORD step) : step_(step) {}
  // Frees a block that was not taken, so a listing that stops halfway leaks nothing.
  ~GrowingList() {
    if (block_) {
      GlobalUnlock(block_);
      GlobalFree(block_);
    }
  }
  bool Append(const void* bytes, DWORD length) {
    if (!Reserve(length)) return false;
    if (length) memcpy(data_ + used_, bytes, length);  // an absent text is an empty view without data
    used_ += length;
    return true;
  }
  // Hands the block out, locked.
  template <class T>
  T* Take() {
    // The receiver now owns a locked block and gets its address alone; GlobalHandle finds the
    // handle needed to unlock and free it. Clearing block_ keeps the destructor away from it.
    T* list = reinterpret_cast<T*>(data_);
    block_ = nullptr;
    return list;
  }

 private:
  bool Reserve(DWORD length) {
    // Growth goes in whole steps: with a step of 4096, 4000 bytes used and 200 more to come, the
    // size rises to 8192.
    if (block_ && used_ + length <= size_) return true;
    DWORD size = size_;
    while (size < used_ + length) size += step_;
    HGLOBAL grown;
    if (!block_) {
      grown = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, size);
    } else {
      // A locked movable block cannot be moved, which growing may require, so it is unlocked for
      // the call.
      GlobalUnlock(block_);
      grown = GlobalReAlloc(block_, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
      // When growing fails the old block is still valid. Locking it again keeps its contents
      // reachable and matches the unlock in the destructor.
      if (!grown) data_ = static_cast<BYTE*>(GlobalLock(block_));
    }
    if (!grown) return false;
    block_ = grown;
    size_ = size;
    // The block may have moved, so the address has to be fetched again; pointers taken before an
    // append are no longer good.
    data_ = static_cast<BYTE*>(GlobalLock(block_));
    return data_ != nullptr;
  }

  DWORD step_;
  HGLOBAL block_ = nullptr;
  BYTE* data_ = nullptr;
  DWORD size_ = 0;
  DWORD used_ = 0;
};

bool AppendWord(GrowingList& list, WORD value) { return list.Append(&value, sizeof value); }
bool AppendName(GrowingList& list, std::string_view name) {
  static const char kNul = 0;
  // The view need not be terminated, so the zero is appended separately. The names thus lie one
  // after another, each closed by its own zero.
  return list.Append(name.data(), DWORD(name.size())) && list.Append(&kNul, 1);
}

// Copies at most 260 bytes of a text, terminated, into a caller's buffer.
void CopyOut(char* buffer, std::string_view text) { table_access::CopyIntoField(buffer, kFontFilePathSize, text); }

}  // namespace

void GetFontPrinterName(HANDLE printer, char* name, size_t size) {
  if (!name || !size) return;
  // Set first, so that each later way out leaves an empty name rather than old bytes.
  name[0] = 0;
  HGLOBAL info = printer ? ReadInformation([&](BYTE* b, DWORD s, DWORD* n) {
    return LockedGetPrinterA(printer, 2, b, s, n);
  })
                         : nullptr;
  if (!info) return;
  const char* printerName = static_cast<const PRINTER_INFO_2A*>(info)->pPrinterName;
  // The name is cut at the smaller of the two sizes. PrinterFontFilePath passes a buffer one byte
  // larger than the constant, so there the constant decides.
  size_t limit = size < kFontPrinterNameSize ? size : kFontPrinterNameSize;
  // The name points into the information block, so it is copied before the block is freed.
  if (printerName) table_access::CopyIntoField(name, limit, printerName);
  GlobalFree(info);
}

bool GetSoftFontMetricsFilePath(HANDLE printer, char* path, size_t size) {
  return FilePath(FontFile::kSoftFonts, printer, path, size);
}
bool GetCartridgeMetricsFilePath(HANDLE printer, char* path, size_t size) {
  return FilePath(FontFile::kCartridges, printer, path, size);
}
// Also returns the printer's name in wide characters, which the two functions above do not ask
// for.
bool GetFontSummaryFilePath(HANDLE printer, char* path, size_t size, WCHAR* printerName, size_t nameSize) {
  return PrinterFontFilePath(printer, kFontSummaryExtension, path, size, printerName, nameSize);
}

void MigrateSoftFontTable(const char* printerName, HANDLE printer, PrinterDataTable* softFonts) {
  PrinterDataTable* old = OpenPrinterDataTable(printerName, printer_data::kSoftFont);
  // Without an old list there is nothing to move, and the font file is left alone.
  if (!old) return;
  // The records go into the loaded table, not through AddSoftFontRecord, whose own load
  // would move the same records again.
  std::vector<bool> moved;
  for (WORD more = TableFirstRecord(old); more; more = TableNextRecord(old)) {
    // The texts are copied into strings because AddRecord needs them terminated.
    std::string path(Text(old, kSoftFontPath)), second(Text(old, kSoftFontSecondName));
    WORD kind = 0;
    TableGetWordField(old, kSoftFontKind, &kind);
    // One flag for each old record, in walking order; the second pass relies on that order. A
    // record without a path gets 0 from AddRecord and so stays in the printer data.
    moved.push_back(AddRecord(FontFile::kSoftFonts, softFonts, path.c_str(), second.c_str(), kind) != 0);
  }
  // A record leaves the printer data only once the file holds it; one that could not be
  // moved stays there.
  bool any = std::find(moved.begin(), moved.end(), true) != moved.end();
  // When no record moved, the file is not rewritten. When writing fails, the old list stays whole
  // and the next load tries again; AddRecord replaces by path, so that does not double records.
  if (any && WriteFontFile(FontFile::kSoftFonts, softFonts, printer)) {
    size_t index = 0;
    for (WORD more = TableFirstRecord(old); more && index < moved.size(); ++index) {
      if (moved[index]) {
        TableDeleteRecord(old);
        // After a deletion the position is already on the following record, so it is tested
        // instead of advanced; advancing would skip one. With flags 1, 0, 1 the first record is
        // deleted, the second stepped over and the third deleted.
        more = TableOnRecord(old);
      } else {
        more = TableNextRecord(old);
      }
    }
  }
  ClosePrinterDataTable(old);
}

PrinterDataTable* LoadSoftFontMetricsFile(const char* printerName, HANDLE printer) {
  PrinterDataTable* table = LoadFile(FontFile::kSoftFonts, printerName, printer);
  // The old list is found by the printer's name, so without a name the table holds just what the
  // file had.
  if (table && !IsEmpty(printerName)) MigrateSoftFontTable(printerName, printer, table);
  // Adding records during the move changes the current position, so it is set back to the first
  // record for the caller.
  if (table) TableFirstRecord(table);
  return table;
}

PrinterDataTable* LoadCartridgeMetricsFile(const char* printerName, HANDLE printer) {
  return LoadFile(FontFile::kCartridges, printerName, printer);
}

void SaveSoftFontMetricsFile(PrinterDataTable* table, HANDLE printer) { SaveFile(FontFile::kSoftFonts, table, printer); }
void SaveCartridgeMetricsFile(PrinterDataTable* table, HANDLE printer) {
  SaveFile(FontFile::kCartridges, table, printer);
}

WORD GetSoftFontFields(PrinterDataTable* table, const BYTE** path, const BYTE** secondName, const BYTE** kind,
                       const BYTE** bytes) {
  // The slots stand in the order in which AddRecord writes the fields. The first one, the id, is
  // not handed out.
  const BYTE** const slots[] = {nullptr, path, secondName, kind, bytes};
  return table_access::GetFieldAddresses(table, slots, 5);
}

WORD GetCartridgeMetricsFields(PrinterDataTable* table, const BYTE** path, const BYTE** kind, const BYTE** bytes) {
  // One slot fewer than for a soft font, as there is no second name between the path and the kind.
  const BYTE** const slots[] = {nullptr, path, kind, bytes};
  return table_access::GetFieldAddresses(table, slots, 4);
}

WORD AddSoftFontRecord(const char* printerName, const char* path, const char* secondName, WORD kind) {
  // Tested before the printer is opened, so a file that is too large does not cause a load and a
  // rewrite. A file that cannot be opened gives -1 and passes.
  if (IsEmpty(path) || FileSize(path) > int64_t(kInstalledMetricsMaximum)) return 0;
  return EditFile(FontFile::kSoftFonts, printerName, [&](PrinterDataTable* table) {
    return AddRecord(FontFile::kSoftFonts, table, path, secondName, kind);
  });
}

WORD AddCartridgeMetricsRecord(const char* printerName, const char* path, WORD kind) {
  if (IsEmpty(path) || FileSize(path) > int64_t(kInstalledMetricsMaximum)) return 0;
  return EditFile(FontFile::kCartridges, printerName, [&](PrinterDataTable* table) {
    return AddRecord(FontFile::kCartridges, table, path, nullptr, kind);
  });
}

WORD DeleteSoftFontRecord(const char* printerName, const char* path, const char* secondName) {
  // The path and the second name each narrow the search when given, and one record at most is
  // deleted per call.
  return EditFile(FontFile::kSoftFonts, printerName, [&](PrinterDataTable* table) {
    return DeleteFirstMatch(FontFile::kSoftFonts, table, path, secondName);
  });
}

WORD DeleteCartridgeMetricsRecord(const char* printerName, const char* path) {
  return EditFile(FontFile::kCartridges, printerName, [&](PrinterDataTable* table) {
    return DeleteFirstMatch(FontFile::kCartridges, table, path, nullptr);
  });
}

void ClearSoftFontRecords(const char* printerName) {
  // Old printer-data records are moved into the table by the load and so are cleared too, which
  // deleting the file would not do. The file itself remains, with an empty table.
  EditFile(FontFile::kSoftFonts, printerName, [](PrinterDataTable* table) {
    TableClear(table);
    return WORD(1);
  });
}

void ClearCartridgeMetricsRecords(const char* printerName) {
  EditFile(FontFile::kCartridges, printerName, [](PrinterDataTable* table) {
    TableClear(table);
    return WORD(1);
  });
}

// Removes the file without loading it, so records still waiting in the old printer-data list are
// not touched.
void DeleteSoftFontMetricsFile(const char* printerName) { DeleteFontFile(printerName, kSoftFontExtension); }
void DeleteCartridgeMetricsFile(const char* printerName) { DeleteFontFile(printerName, kCartridgeExtension); }
void DeleteFontSummaryFile(const char* printerName) { DeleteFontFile(printerName, kFontSummaryExtension); }

WORD ListInstalledFontFiles(const char* printerName, HANDLE printer, InstalledFontLists* lists) {
  if (!lists) return 0;
  // Each list owns its block until the end, so a failure at any point releases what has been
  // gathered so far.
  GrowingList sources(kWordListStep), fontKinds(kWordListStep), paths(kNameListStep), seconds(kNameListStep);
  bool ok = true;
  WORD count = 0;
  for (FontFile kind : {FontFile::kSoftFonts, FontFile::kCartridges}) {
    PrinterDataTable* table = kind == FontFile::kSoftFonts ? LoadSoftFontMetricsFile(printerName, printer)
                                                           : LoadCartridgeMetricsFile(printerName, printer);
    bool soft = kind == FontFile::kSoftFonts;
    for (WORD more = table ? TableFirstRecord(table) : 0; more && ok; more = TableNextRecord(table)) {
      WORD fontKind = 0;
      TableGetWordField(table, soft ? kSoftFontKind : kCartridgeKind, &fontKind);
      // A list the caller did not ask for is skipped, and the others get one entry for each
      // record, so equal positions belong together. Sources are 1 or 2 and cannot be mistaken for
      // the 0 that ends their list.
      ok = (!lists->sources || AppendWord(sources, soft ? kSourceSoftFont : kSourceCartridge)) &&
           (!lists->fontKinds || AppendWord(fontKinds, fontKind)) &&
           (!lists->paths || AppendName(paths, Text(table, soft ? kSoftFontPath : kCartridgePath))) &&
           (!lists->secondNames || AppendName(seconds, soft ? Text(table, kSoftFontSecondName) : ""));
      ++count;
    }
    FreeTableHandle(table);
  }
  // The end marks: a 0 word, an empty name.
  ok = ok && (!lists->sources || AppendWord(sources, 0)) && (!lists->fontKinds || AppendWord(fontKinds, 0)) &&
       (!lists->paths || AppendName(paths, "")) && (!lists->secondNames || AppendName(seconds, ""));
  // On failure, or with no record at all, the caller's pointers are left unset and the result is
  // 0.
  if (!ok || !count) return 0;
  // Handed over at the very end, so the caller receives the requested lists complete or none of
  // them.
  if (lists->sources) *lists->sources = sources.Take<WORD>();
  if (lists->fontKinds) *lists->fontKinds = fontKinds.Take<WORD>();
  if (lists->paths) *lists->paths = paths.Take<char>();
  if (lists->secondNames) *lists->secondNames = seconds.Take<char>();
  return count;
}

WORD ManageInstalledFontFile(const char* printerName, HANDLE printer, InstalledFontRequest* request) {
  if (!request) return 0;
  // Adding needs an exact source of 1 or 2, while deleting and finding also accept 0 for both
  // files.
  SHORT source = request->sourceKind;
  switch (request->operation) {
    case kInstalledFontAdd:
      if (source == kSourceSoftFont)
        return AddSoftFontRecord(printerName, request->path, request->secondName, request->fontKind) ? 1 : 0;
      if (source == kSourceCartridge) return AddCartridgeMetricsRecord(printerName, request->path, request->fontKind) ? 1 : 0;
      return 0;
    case kInstalledFontDelete: {
      // 1 once a deletion ran, whether or not it found its record.
      WORD result = 0;
      if (source == 0 || source == kSourceSoftFont) {
        DeleteSoftFontRecord(printerName, request->path, request->secondName);
        result = 1;
      }
      if (source == 0 || source == kSourceCartridge) {
        // With source 0 the same path is deleted from both files. The second name narrows the
        // soft-font deletion but plays no part here.
        DeleteCartridgeMetricsRecord(printerName, request->path);
        result = 1;
      }
      return result;
    }
    case kInstalledFontFind: {
      // Empty buffers are the outputs asked for.
      const char* path = IsEmpty(request->path) ? nullptr : request->path;
      const char* second = IsEmpty(request->secondName) ? nullptr : request->secondName;
      // Kept apart because the request's own field is overwritten with the kind of the record
      // found. Zero means that any kind will do.
      WORD kind = request->fontKind;
      for (FontFile file : {FontFile::kSoftFonts, FontFile::kCartridges}) {
        bool soft = file == FontFile::kSoftFonts;
        // With source 0 both files are searched, soft fonts first, so a soft font wins over a
        // cartridge that matches as well.
        if (source != 0 && source != (soft ? kSourceSoftFont : kSourceCartridge)) continue;
        PrinterDataTable* table =
            soft ? LoadSoftFontMetricsFile(printerName, printer) : LoadCartridgeMetricsFile(printerName, printer);
        bool found = false, filled = true;
        for (WORD more = table ? TableFirstRecord(table) : 0; more; more = TableNextRecord(table)) {
          // The first record that matches is used, and the walk ends there.
          if (!Matches(file, table, path, second, kind)) continue;
          found = true;
          std::string_view text;
          if (!path && request->path)
            filled &= table_access::ReadText(table, soft ? kSoftFontPath : kCartridgePath, &text) &&
                      (CopyOut(request->path, text), true);
          // A cartridge has no second name: it reads as an empty one, as in the listing.
          if (!second && request->secondName) {
            if (!soft)
              CopyOut(request->secondName, "");
            else if (table_access::ReadText(table, kSoftFontSecondName, &text))
              CopyOut(request->secondName, text);
            else
              filled = false;
          }
          if (!kind) {
            WORD stored = 0;
            filled &= TableGetWordField(table, soft ? kSoftFontKind : kCartridgeKind, &stored) != 0;
            request->fontKind = stored;
          }
          break;
        }
        // Freed after the texts have been copied into the request, since they were read from this
        // table.
        FreeTableHandle(table);
        if (found) {
          // The source is filled in when the caller left it open, and that happens even if a
          // requested field was missing.
          if (source == 0) request->sourceKind = soft ? kSourceSoftFont : kSourceCartridge;
          // A match ends the search even when one of its fields could not be read. The result is
          // then 0, though parts of the request may already be filled.
          return filled ? 1 : 0;
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}
