// Rectangles, ANSI text conversion and the engine's printer information for the driver.
#include "services.h"

#include <cstring>

#include "alloc.h"

void IntersectRectInPlace(RECTL* a, const RECTL* b) {
  if (b->left > a->left) a->left = b->left;
  if (b->top > a->top) a->top = b->top;
  if (b->right < a->right) a->right = b->right;
  if (b->bottom < a->bottom) a->bottom = b->bottom;
}

void IntersectRects(RECTL* out, const RECTL* a, const RECTL* b) {
  // Worked on in a copy, so `out` may be the same rectangle as `a` or `b`. The strict tests below
  // keep touching edges: 0 to 10 against 10 to 20 leaves left and right both 10, not zeroes.
  RECTL r = *a;
  IntersectRectInPlace(&r, b);
  *out = (r.left > r.right || r.top > r.bottom) ? RECTL{0, 0, 0, 0} : r;
}

void AnsiToUnicode(WCHAR* destination, const char* source, int n) {
  ULONG sourceBytes = ULONG(strlen(source) + 1);
  // Without a limit the destination must hold the source length plus its NUL.
  if (n <= 0) n = int(sourceBytes);
  ULONG written = 0;
  EngMultiByteToUnicodeN(destination, ULONG(n - 1) * 2, &written, const_cast<char*>(source), sourceBytes);
  // `written` counts bytes, two to a wide character; the limit passed above leaves room for this
  // NUL.
  destination[written / 2] = u'\0';
  destination[n - 1] = u'\0';
}

void UnicodeToAnsi(char* destination, const WCHAR* source, int n) {
  if (n <= 0) return;
  size_t length = 0;
  while (source[length]) ++length;
  ULONG written = 0;
  // The limit of n - 1 bytes keeps `written` a valid index for the NUL.
  EngUnicodeToMultiByteN(destination, ULONG(n - 1), &written, const_cast<WCHAR*>(source), ULONG(length + 1) * 2);
  destination[written] = '\0';
  destination[n - 1] = '\0';
}

void CopyWideString(WCHAR* destination, const WCHAR* source, int n) {
  int i = 0;
  // A null source copies nothing and leaves the destination all zero.
  for (; i < n - 1 && source && source[i]; ++i) destination[i] = source[i];
  for (; i < n; ++i) destination[i] = u'\0';
}

BOOL GetPrinterInfo(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  return EngGetPrinter(printer, level, buffer, size, needed);
}

BYTE* GetPrinterInfoAlloc(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  // The probe without a buffer has to fail for want of room; success, another error or a size of 0
  // gives no block.
  if (GetPrinterInfo(printer, level, nullptr, 0, &needed) || EngGetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      !needed)
    return nullptr;
  auto* block = static_cast<BYTE*>(DriverAlloc(needed));
  if (!block) return nullptr;
  if (!GetPrinterInfo(printer, level, block, needed, &needed)) {
    DriverFree(block);
    return nullptr;
  }
  return block;
}

DWORD ReadPrinterData(HANDLE printer, LPWSTR name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed) {
  return EngGetPrinterData(printer, name, type, buffer, size, needed);
}
