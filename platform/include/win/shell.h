// Shell services of the platform as far as the system uses them: the shell link object
// (class CLSID_ShellLink) with its ANSI link interface, which its file-persistence
// interface writes as a shell link file (.LNK), and the change notification that tells
// the shell a folder's content changed.
#pragma once

#include <win/base.h>
#include <win/com.h>
#include <win/files.h>

inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The longest description or argument text a link takes is one character less.
#define INFOTIPSIZE 1024

struct _ITEMIDLIST;
typedef _ITEMIDLIST ITEMIDLIST;

// Texts in the active ANSI code page. Paths (the target, the working folder, the icon
// file) of MAX_PATH characters or more, and descriptions and arguments of INFOTIPSIZE
// characters or more, are refused with E_INVALIDARG, as is a null text. The stand-in
// keeps links by path only: the item-list, relative-path and resolve methods answer
// E_NOTIMPL, as do the getters the system does not use.
struct IShellLinkA : IUnknown {
  virtual HRESULT WINAPI GetPath(LPSTR file, int size, WIN32_FIND_DATAA* data, DWORD flags) = 0;
  virtual HRESULT WINAPI GetIDList(ITEMIDLIST** list) = 0;
  virtual HRESULT WINAPI SetIDList(const ITEMIDLIST* list) = 0;
  virtual HRESULT WINAPI GetDescription(LPSTR name, int size) = 0;
  virtual HRESULT WINAPI SetDescription(LPCSTR name) = 0;
  virtual HRESULT WINAPI GetWorkingDirectory(LPSTR folder, int size) = 0;
  virtual HRESULT WINAPI SetWorkingDirectory(LPCSTR folder) = 0;
  virtual HRESULT WINAPI GetArguments(LPSTR arguments, int size) = 0;
  virtual HRESULT WINAPI SetArguments(LPCSTR arguments) = 0;
  virtual HRESULT WINAPI GetHotkey(WORD* hotkey) = 0;
  virtual HRESULT WINAPI SetHotkey(WORD hotkey) = 0;
  virtual HRESULT WINAPI GetShowCmd(int* show) = 0;
  virtual HRESULT WINAPI SetShowCmd(int show) = 0;
  virtual HRESULT WINAPI GetIconLocation(LPSTR iconPath, int size, int* index) = 0;
  virtual HRESULT WINAPI SetIconLocation(LPCSTR iconPath, int index) = 0;
  virtual HRESULT WINAPI SetRelativePath(LPCSTR path, DWORD reserved) = 0;
  virtual HRESULT WINAPI Resolve(HWND window, DWORD flags) = 0;
  virtual HRESULT WINAPI SetPath(LPCSTR file) = 0;
};

// Change notification events and item forms.
#define SHCNE_UPDATEDIR 0x00001000L
#define SHCNE_UPDATEITEM 0x00002000L
#define SHCNF_IDLIST 0x0000
#define SHCNF_PATHA 0x0001
#define SHCNF_PATHW 0x0005
#define SHCNF_TYPE 0x00FF
#define SHCNF_FLUSH 0x1000

extern "C" {
// Tells the shell that something changed. The stand-in records each call (standin/shell.h).
ZB_API void WINAPI SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2);
}
