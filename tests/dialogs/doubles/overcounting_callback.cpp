// A stand-in for the interface library's CallBackAccess whose paper list answers more
// papers than the room it was given, as happens when a form is added between the count
// and the list: every operation goes to the real library, and operation 34 with a buffer
// reports three papers more than it wrote; the macro and watermark lists (0, 17) answer
// a thousand entries more than their blocks hold.
#include <common/callback_access.h>
#include <win/kernel.h>

ZB_EXPORT DWORD WINAPI CallBackAccess(SheetState* sheet, WORD operation, void* in, void* out) {
  auto real = reinterpret_cast<PFN_CallBackAccess>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ZBQRN4DA.DLL"), "CallBackAccess")));
  if (!real) return 0;
  DWORD result = real(sheet, operation, in, out);
  if (operation == kCbaListPaperSizes && out && in) static_cast<PaperEnumRequest*>(in)->count += 3;
  if ((operation == kCbaListMacros || operation == kCbaListWatermarks) && out) *static_cast<WORD*>(out) += 1000;
  return result;
}
