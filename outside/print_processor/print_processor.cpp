// ZBQRN4PP.DLL, the family's print processor for the driver's EMF journal, as far as
// this system needs it: the file that the install script puts in the print-processor
// folder and registers, with the entry points the spooler looks up. Playing a journal
// back is not part of this system, so every entry refuses with ERROR_NOT_SUPPORTED.
#include <win/base.h>
#include <win/kernel.h>

namespace {

constexpr DWORD kNotSupported = 50;  // ERROR_NOT_SUPPORTED

BOOL Refuse() {
  SetLastError(kNotSupported);
  return FALSE;
}

}  // namespace

ZB_EXPORT BOOL WINAPI EnumPrintProcessorDatatypesW(LPWSTR, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD needed,
                                                   LPDWORD returned) {
  if (needed) *needed = 0;
  if (returned) *returned = 0;
  return Refuse();
}
ZB_EXPORT HANDLE WINAPI OpenPrintProcessor(LPWSTR, void*) {
  SetLastError(kNotSupported);
  return nullptr;
}
ZB_EXPORT BOOL WINAPI PrintDocumentOnPrintProcessor(HANDLE, LPWSTR) { return Refuse(); }
ZB_EXPORT BOOL WINAPI ControlPrintProcessor(HANDLE, DWORD) { return Refuse(); }
ZB_EXPORT BOOL WINAPI ClosePrintProcessor(HANDLE) { return Refuse(); }
