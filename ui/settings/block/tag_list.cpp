// ConvertTagListToDevmode: a settings block that comes from outside the sheet (the block
// a journal carries) turned back into a settings record for a named printer. The block
// is checked whole before anything of it is used; its header's sheet address means
// nothing here and is never followed.
#include <ui/settings/block/settings_exports.h>

#include <ui/front/library_module.h>
#include <ui/settings/block/block_walk.h>
#include <ui/settings/block/settings_block.h>
#include <ui/settings/devmode/devmode_defaults.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/spooler_lock.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstdlib>

namespace {

// Stored in pdConvertedJob as the last write to the finished record, after the defaults and the
// block's records, so neither of them can overwrite it.
constexpr BYTE kConvertedFromBlock = 0x80;

// Full access is tried first. The second attempt passes no defaults, so a user without
// administrative rights on the printer can still get a handle. The caller closes the handle.
HANDLE OpenNamedPrinter(LPCWSTR name) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(const_cast<LPWSTR>(name), &printer, &full)) return printer;
  if (OpenPrinterW(const_cast<LPWSTR>(name), &printer, nullptr)) return printer;
  return nullptr;
}

PRINTER_INFO_2W* ReadPrinterInfo(HANDLE printer) {
  DWORD needed = 0;
  // The size query has to fail with ERROR_INSUFFICIENT_BUFFER and a nonzero size. Any other
  // outcome leaves nothing to allocate.
  if (RetryGetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !needed)
    return nullptr;
  // The strings of the result lie in this same allocation, so it must stay alive as long as the
  // driver or printer name is in use. The caller frees it with LocalFree.
  auto* info = static_cast<PRINTER_INFO_2W*>(LocalAlloc(LPTR, needed));
  if (info && !RetryGetPrinterW(printer, 2, reinterpret_cast<BYTE*>(info), needed, &needed)) {
    LocalFree(info);
    info = nullptr;
  }
  return info;
}

// The four paper formats of the record, at its print quality.
void FillPaperFormats(DriverDevmode* dm, const char* printerName, HANDLE printer) {
  DEVMODEW& pub = dm->pub;
  PrivateDevmode& pd = dm->priv;
  WORD dpi = WORD(pub.dmPrintQuality);
  SHORT other = pub.dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  GetPaperFormat(printerName, printer, &pd.pdPageFormat, dm, pub.dmPaperSize, pub.dmOrientation,
                 pd.pdAlternateFormat, dpi, 0);
  GetPaperFormat(printerName, printer, &pd.pdPageFormatRotated, dm, pub.dmPaperSize, other, pd.pdAlternateFormat,
                 dpi, 0);
  // The third format is built from what the first one resolved to, so the first call must come
  // earlier. The sign carries the alternate flag: -2 becomes orientation 2 with flag 1, and 2
  // becomes orientation 2 with flag 0.
  SHORT resolvedOrientation = pd.pdPageFormat.resolvedOrientation;
  GetPaperFormat(printerName, printer, &pd.pdPageFormat3, dm, SHORT(pd.pdPageFormat.resolvedPaperId),
                 SHORT(std::abs(resolvedOrientation)), resolvedOrientation < 0 ? 1 : 0, dpi, 1);
  GetPaperFormat(printerName, printer, &pd.pdOutputPageFormat, dm, SHORT(pd.pdOutputPaperSize), pub.dmOrientation,
                 pd.pdAlternateFormat, dpi, 0);
}

}  // namespace

extern "C" LONG WINAPI ConvertTagListToDevmode(LPVOID, LPCWSTR printerName, const SettingsBlockHeader* block,
                                               DriverDevmode* out) {
  // Tested before the other arguments, so a caller can ask for the record size with everything
  // null.
  if (!out) return LONG(kDevmodeTotalSize);
  // The checked size also bounds the later walk over the records in ApplySettingRecords. Zero ends
  // the call before a printer is opened.
  DWORD size = CheckOutsideBlock(block);
  if (!size || !printerName) return 0;
  HANDLE printer = OpenNamedPrinter(printerName);
  if (!printer) return 0;
  PRINTER_INFO_2W* info = ReadPrinterInfo(printer);
  if (!info) {
    ClosePrinter(printer);
    return 0;
  }

  // One byte less than the array is offered to the conversion, so the last byte stays zero.
  char name[64] = {};
  if (info->pPrinterName)
    WideCharToMultiByte(CP_ACP, 0, info->pPrinterName, -1, name, sizeof name - 1, nullptr, nullptr);
  SetDevmodeNames(out, info->pDriverName, name);
  // The order matters: the defaults fill the record, the block's settings then replace some of
  // them, and the paper formats come last because they read the final paper size, orientation and
  // print quality.
  FillDefaultDevmode(LibraryModule(), out, printer, printerName);
  ApplySettingRecords(block, size, out);
  FillPaperFormats(out, out->priv.pdPrinterName, printer);
  out->priv.pdConvertedJob = kConvertedFromBlock;

  LocalFree(info);
  ClosePrinter(printer);
  return 1;
}
