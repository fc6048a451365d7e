/*
 * Keeps a process-wide set of live objects, whose addresses serve as their handles, and the
 * current user locale. RegisterObject adds an object, ObjectFromHandle accepts a handle only while
 * its address is in the set, and CloseObject removes and deletes it. Objects and locale have a
 * mutex each.
 */
#include <standin/kernel_object.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace standin {
namespace {
std::mutex g_objectMutex;
std::set<KernelObject*> g_objects;
std::mutex g_localeMutex;
UserLocale g_locale;
std::string g_isoCountry = "US", g_isoLanguage = "en";
}  // namespace

KernelObject::~KernelObject() = default;
DWORD KernelObject::Wait(DWORD) { return WAIT_FAILED; }

HANDLE RegisterObject(KernelObject* object) {
  std::lock_guard<std::mutex> lock(g_objectMutex);
  g_objects.insert(object);
  return object;
}

KernelObject* ObjectFromHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_objectMutex);
  auto* object = static_cast<KernelObject*>(handle);
  return g_objects.count(object) ? object : nullptr;
}

bool CloseObject(HANDLE handle) {
  KernelObject* object = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_objectMutex);
    object = static_cast<KernelObject*>(handle);
    if (!g_objects.erase(object)) return false;
  }
  // Deleted after the lock is released: a destructor that closes or looks up another object would
  // otherwise block on the same mutex.
  delete object;
  return true;
}

size_t LiveObjects(const char* kind) {
  std::lock_guard<std::mutex> lock(g_objectMutex);
  if (!kind) return g_objects.size();
  size_t n = 0;
  for (KernelObject* o : g_objects)
    if (strcmp(o->Kind(), kind) == 0) ++n;
  return n;
}

UserLocale CurrentUserLocale() {
  std::lock_guard<std::mutex> lock(g_localeMutex);
  UserLocale copy = g_locale;
  // The pointers lead into the global strings, so they hold only until the next SetUserLocale.
  copy.isoCountry = g_isoCountry.c_str();
  copy.isoLanguage = g_isoLanguage.c_str();
  return copy;
}

void SetUserLocale(const UserLocale& locale) {
  std::lock_guard<std::mutex> lock(g_localeMutex);
  g_locale = locale;
  g_isoCountry = locale.isoCountry ? locale.isoCountry : "";
  g_isoLanguage = locale.isoLanguage ? locale.isoLanguage : "";
}

}  // namespace standin
