// The shell's special folders as far as the system uses them: an item list for a folder
// id (the shell's CSIDL numbers), the path it stands for, and the shell's allocator,
// through which the caller frees the list. Virtual folders (the control panel, the
// printers, the recycle bin, the drives, the network) have an item list but no path.
#pragma once

#include <win/base.h>
#include <win/com.h>
#include <win/shell.h>

#pragma pack(push, 1)
struct SHITEMID {
  USHORT cb;  // the item's size, this field included; 0 ends the list
  BYTE abID[1];
};
struct _ITEMIDLIST {
  SHITEMID mkid;
};
#pragma pack(pop)
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

inline constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IMalloc : IUnknown {
  virtual void* WINAPI Alloc(ULONG size) = 0;
  virtual void* WINAPI Realloc(void* block, ULONG size) = 0;
  virtual void WINAPI Free(void* block) = 0;
  virtual ULONG WINAPI GetSize(void* block) = 0;
  virtual int WINAPI DidAlloc(void* block) = 0;
  virtual void WINAPI HeapMinimize() = 0;
};

extern "C" {
// The shell's allocator (one object for the process; Release does not end it).
ZB_API HRESULT WINAPI SHGetMalloc(IMalloc** allocator);
// A new item list for the folder, from the shell allocator; E_INVALIDARG for an id the
// shell does not know.
ZB_API HRESULT WINAPI SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);
// The folder's path (the value the registry holds for it); FALSE for a virtual folder
// or a list that is not the shell's. `path` holds MAX_PATH characters.
ZB_API BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
}
