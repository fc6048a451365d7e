// The component object library: the per-thread start of the library with its model, the
// table of registered classes, and the count of live objects (standin/shell.h).
#include <standin/shell.h>
#include <win/com.h>

#include <atomic>

#include "platform/shell/objects.h"

namespace {

// Keeps a start count and a threading model for each thread, and creates objects from a fixed
// table of classes. CoCreateInstance needs a start count above zero on the calling thread; it then
// finds a table row, runs its create function and asks the new object for the wanted interface.
// ObjectCount instances feed one counter shared by all threads, which LiveObjects reads.
struct Apartment {
  int starts = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment t_apartment;

std::atomic<int> g_liveObjects{0};

struct RegisteredClass {
  const CLSID* id;
  DWORD contexts;
  IUnknown* (*create)();
};
const RegisteredClass kClasses[] = {
    {&CLSID_ShellLink, CLSCTX_INPROC_SERVER, standin::shell::CreateShellLink},
};

}  // namespace

namespace standin::shell {

ObjectCount::ObjectCount() { ++g_liveObjects; }
ObjectCount::~ObjectCount() { --g_liveObjects; }

int LiveObjects() { return g_liveObjects.load(); }

}  // namespace standin::shell

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD model) {
  // Only the apartment bit is compared, so a difference in other bits is no mode change.
  model &= COINIT_APARTMENTTHREADED;
  if (t_apartment.starts == 0) {
    t_apartment.model = model;
  } else if (t_apartment.model != model) {
    return RPC_E_CHANGED_MODE;
  }
  // Repeated starts return S_FALSE but still count, so each successful start needs its own
  // CoUninitialize.
  return t_apartment.starts++ == 0 ? S_OK : S_FALSE;
}

HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize() {
  if (t_apartment.starts > 0) --t_apartment.starts;
}

HRESULT WINAPI CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (t_apartment.starts == 0) return CO_E_NOTINITIALIZED;
  for (const RegisteredClass& c : kClasses) {
    if (!(*c.id == classId) || !(context & c.contexts)) continue;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* created = c.create();
    if (!created) return E_OUTOFMEMORY;
    HRESULT result = created->QueryInterface(iid, object);
    // Drops the creation reference: the caller's reference from QueryInterface remains, or the
    // object dies if the interface was refused.
    created->Release();
    return result;
  }
  return REGDB_E_CLASSNOTREG;
}

}  // extern "C"
