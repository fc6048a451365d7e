// Memory blocks of the user-mode kernel: global and local blocks (fixed, or movable
// behind a handle that is locked to reach the memory) and private heaps.
#pragma once

#include <win/base.h>

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)


#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010

extern "C" {
ZB_API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T size);
ZB_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T size, UINT flags);
ZB_API LPVOID WINAPI GlobalLock(HGLOBAL memory);
// TRUE while the block stays locked; FALSE with last error 0 when the last lock is gone.
ZB_API BOOL WINAPI GlobalUnlock(HGLOBAL memory);
ZB_API SIZE_T WINAPI GlobalSize(HGLOBAL memory);
ZB_API HGLOBAL WINAPI GlobalHandle(LPCVOID memory);
// Null on success; the handle itself when it is not a live block.
ZB_API HGLOBAL WINAPI GlobalFree(HGLOBAL memory);

ZB_API HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T size);
ZB_API HLOCAL WINAPI LocalReAlloc(HLOCAL memory, SIZE_T size, UINT flags);
ZB_API LPVOID WINAPI LocalLock(HLOCAL memory);
ZB_API BOOL WINAPI LocalUnlock(HLOCAL memory);
ZB_API SIZE_T WINAPI LocalSize(HLOCAL memory);
ZB_API HLOCAL WINAPI LocalHandle(LPCVOID memory);
ZB_API HLOCAL WINAPI LocalFree(HLOCAL memory);

ZB_API HANDLE WINAPI HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
// Frees every block still in the heap.
ZB_API BOOL WINAPI HeapDestroy(HANDLE heap);
ZB_API HANDLE WINAPI GetProcessHeap();
ZB_API LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T size);
ZB_API LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T size);
ZB_API BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
ZB_API SIZE_T WINAPI HeapSize(HANDLE heap, DWORD flags, LPCVOID memory);
}

// The machine's memory as GlobalMemoryStatus reports it (sizes in bytes).
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent in use
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
static_assert(sizeof(MEMORYSTATUS) == 32);

extern "C" ZB_API void WINAPI GlobalMemoryStatus(MEMORYSTATUS* status);
