// The device-font set-up's services in the interface library: movable global blocks, the
// library's resources, the file API, the serialized spooler access, the printer's font
// files (saved again after every build) and the system's comparison and code page.
#include <common/fonts/font_setup_services.h>

#include <common/fonts/font_files.h>
#include <ui/front/library_module.h>
#include <ui/settings/devmode/devmode_defaults.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/spooler_lock.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/nls.h>

#include <cstring>

namespace {

// The East Asian ANSI code pages of Windows: 932 Japanese, 936 Simplified Chinese, 949 Korean and
// 950 Traditional Chinese. A Western page such as 1252 gives false.
bool IsDbcsCodePage(UINT codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

}  // namespace

// GHND makes the block movable and zero-filled, so the result is a handle whose bytes are reached
// only through FontBlockLock.
FontBlock FontBlockAlloc(DWORD size) { return GlobalAlloc(GHND, size); }

// The old size is not needed here, because GlobalReAlloc knows it and zeroes the part that is
// added. On failure the result is null and the old block stays valid, still owned by the caller.
// The memory may move, so a pointer from an earlier lock must not be used afterwards.
FontBlock FontBlockResize(FontBlock block, DWORD, DWORD newSize) {
  return GlobalReAlloc(block, newSize, GMEM_MOVEABLE | GMEM_ZEROINIT);
}

void FontBlockFree(FontBlock block) { GlobalFree(block); }
BYTE* FontBlockLock(FontBlock block) { return static_cast<BYTE*>(GlobalLock(block)); }
void FontBlockUnlock(FontBlock block) { GlobalUnlock(block); }

// The bytes belong to the loaded module: the caller must not free them, and they last only while
// the module stays loaded. A missing resource gives null and a size of 0.
const BYTE* FindFontResource(const FontSetupContext& context, WORD type, WORD id, DWORD* size) {
  auto module = static_cast<HMODULE>(context.module);
  // FindResourceW takes the name before the type, the reverse of this function's own parameter
  // order.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  *size = bytes ? SizeofResource(module, found) : 0;
  return static_cast<const BYTE*>(bytes);
}

bool ReadFontFile(const FontSetupContext&, const char* path, FontFileBytes* file) {
  *file = FontFileBytes{};
  HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(handle, nullptr);
  // An empty file gets no block and so counts as a failed read. GMEM_FIXED makes the handle the
  // address itself, which is why the same value serves below as both bytes and owner.
  HGLOBAL block = size && size != INVALID_FILE_SIZE ? GlobalAlloc(GMEM_FIXED, size) : nullptr;
  DWORD read = 0;
  // A short read is a failure too, so callers never see a partly filled block.
  bool ok = block && ReadFile(handle, block, size, &read, nullptr) && read == size;
  CloseHandle(handle);
  if (!ok) {
    if (block) GlobalFree(block);
    return false;
  }
  file->bytes = static_cast<BYTE*>(block);
  file->size = size;
  file->owner = block;
  return true;
}

bool ReadDbcsMetricsFile(const FontSetupContext& context, FontFileBytes* file) {
  char path[MAX_PATH];
  DWORD folder = ModuleFolderA(LibraryModule(), path, sizeof path, MAX_PATH);
  // The file name is written straight after the folder's characters, so the room for both is
  // checked before the copy.
  if (!folder || folder + sizeof kDbcsMetricsFileName > sizeof path) return false;
  strcpy(path + folder, kDbcsMetricsFileName);
  return ReadFontFile(context, path, file);
}

// Clearing the record after the free makes a second release harmless, as does releasing one whose
// read failed.
void ReleaseFontFile(FontFileBytes* file) {
  if (file->owner) GlobalFree(file->owner);
  *file = FontFileBytes{};
}

void FontPrinterName(const FontSetupContext& context, char* name, DWORD size) {
  GetFontPrinterName(context.printer, name, size);
}

DWORD FontPrinterDataSize(const FontSetupContext& context, const char* name) {
  DWORD type = 0, needed = 0;
  // With no buffer the call only reports the size needed. Its status is ignored, since needed
  // starts at 0 and an absent value therefore reads as size 0.
  LockedGetPrinterDataA(context.printer, name, &type, nullptr, 0, &needed);
  return needed;
}

bool ReadFontPrinterData(const FontSetupContext& context, const char* name, BYTE* buffer, DWORD size) {
  DWORD type = 0, needed = 0;
  return LockedGetPrinterDataA(context.printer, name, &type, buffer, size, &needed) == ERROR_SUCCESS;
}

PrinterDataTable* OpenSoftFontTable(const FontSetupContext& context, const char* printerName) {
  return LoadSoftFontMetricsFile(printerName, context.printer);
}

PrinterDataTable* OpenCartridgeTable(const FontSetupContext& context, const char* printerName) {
  return LoadCartridgeMetricsFile(printerName, context.printer);
}

// The table's own name decides which file it goes back to. Saving also frees the table, so the
// caller must not touch it afterwards.
void CloseFontFileTable(const FontSetupContext& context, PrinterDataTable* table) {
  if (strcmp(table->tableName, kSoftFontTableName) == 0)
    SaveSoftFontMetricsFile(table, context.printer);
  else
    SaveCartridgeMetricsFile(table, context.printer);
}

// The comparison ignores case and follows the user's locale, so its order can differ from that of
// strcmp.
int CompareFontNames(const char* a, const char* b) { return lstrcmpiA(a, b); }

bool DbcsFontsAllowed() { return IsDbcsCodePage(GetACP()); }

// Under a double-byte code page the fonts keep the order of their sources.
bool AppendsDeviceFont(bool) { return IsDbcsCodePage(GetACP()); }

SHORT FontDeviceResolution(const DriverDevmode* devmode) { return ResolvePrintQuality(devmode, 0); }
