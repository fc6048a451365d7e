// The component object library of the platform, as far as the system uses it: class and
// interface ids, result codes, the base interface, the persistence interfaces, and
// starting the library on a thread and creating an object of a registered class.
// Interface methods use the platform's calling convention; the slots are in the
// platform's documented order, so an object's table is what a caller expects.
#pragma once

#include <win/base.h>

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
// A system error code as a result.
inline HRESULT HRESULT_FROM_WIN32(DWORD error) {
  return error == 0 ? S_OK : HRESULT((error & 0xFFFF) | 0x80070000u);
}

// Contexts of CoCreateInstance.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4

// Models of CoInitializeEx.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
  virtual HRESULT WINAPI QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG WINAPI AddRef() = 0;
  virtual ULONG WINAPI Release() = 0;
};

struct IPersist : IUnknown {
  virtual HRESULT WINAPI GetClassID(CLSID* classId) = 0;
};

struct IPersistFile : IPersist {
  // S_OK when the object changed since it was last saved, else S_FALSE.
  virtual HRESULT WINAPI IsDirty() = 0;
  virtual HRESULT WINAPI Load(LPCOLESTR fileName, DWORD mode) = 0;
  // Writes the object to the file (the remembered one when `fileName` is null); with
  // `remember` the file becomes the object's own.
  virtual HRESULT WINAPI Save(LPCOLESTR fileName, BOOL remember) = 0;
  virtual HRESULT WINAPI SaveCompleted(LPCOLESTR fileName) = 0;
  virtual HRESULT WINAPI GetCurFile(LPOLESTR* fileName) = 0;
};

extern "C" {
// Starts the library on the calling thread: S_OK the first time, S_FALSE again in the same
// model, RPC_E_CHANGED_MODE in the other. Each success needs one CoUninitialize.
ZB_API HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD model);
// CoInitializeEx in the apartment model.
ZB_API HRESULT WINAPI CoInitialize(LPVOID reserved);
ZB_API void WINAPI CoUninitialize();
// Creates an object of a registered class and answers the interface asked for.
// CO_E_NOTINITIALIZED on a thread that has not started the library,
// REGDB_E_CLASSNOTREG for a class that is not registered for the contexts asked,
// CLASS_E_NOAGGREGATION with an outer object, E_NOINTERFACE when the object lacks the
// interface. The only registered class is the shell link (win/shell.h), an in-process
// server.
ZB_API HRESULT WINAPI CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
}
