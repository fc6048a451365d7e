// Kernel objects of the simulated system (files, mutexes, find handles, processes, ...).
// Every user-mode handle that CloseHandle or WaitForSingleObject accepts is the address
// of a registered KernelObject; each area derives its own kind and registers it, so that
// the generic calls live in one place and a stale or foreign handle is refused.
#pragma once

#include <win/base.h>

namespace standin {

class ZB_API KernelObject {
 public:
  virtual ~KernelObject();
  // WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED; objects that cannot be
  // waited for answer WAIT_FAILED.
  virtual DWORD Wait(DWORD milliseconds);
  // Short name of the kind, for diagnostics ("file", "mutex", ...).
  virtual const char* Kind() const = 0;
};

// Registers an object and returns its handle.
ZB_API HANDLE RegisterObject(KernelObject* object);
// The object behind a handle, or null when the handle is not a live object.
ZB_API KernelObject* ObjectFromHandle(HANDLE handle);
template <class T>
T* ObjectAs(HANDLE handle) {
  return dynamic_cast<T*>(ObjectFromHandle(handle));
}
// Unregisters and deletes the object; false for a handle that is not a live object.
ZB_API bool CloseObject(HANDLE handle);
ZB_API size_t LiveObjects(const char* kind = nullptr);

// Locale of the simulated user, settable by tests: the language id, the country code
// (as LOCALE_ICOUNTRY gives it) and the ISO names.
struct UserLocale {
  WORD languageId = 0x0409;
  int countryCode = 1;
  const char* isoCountry = "US";
  const char* isoLanguage = "en";
};
ZB_API UserLocale CurrentUserLocale();
ZB_API void SetUserLocale(const UserLocale& locale);

}  // namespace standin
