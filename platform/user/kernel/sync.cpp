// Mutexes and critical sections of the user-mode kernel.
//
// A mutex is a robust, recursive pthread mutex. A named one lives in a small file of the
// system root's object folder, mapped shared by every process that opens the name, so
// that all processes of the machine contend for one object, as they do for the
// platform's named mutexes. The robust mutex gives the platform's semantics directly:
// the owner is a thread, the owner may take it again, a wait can be bounded, and when
// the owning thread or its process ends the next waiter gets it as abandoned.
//
// Whether a name "already exists" follows the handles: every process that holds a
// handle to the name keeps a shared flock on its file; a process that can take the lock
// exclusively knows that no other process has the name open. Mappings are kept for the
// life of the process, because a thread that owns a mutex lists its address with the
// kernel until it ends.
#include <standin/kernel_object.h>
#include <standin/sync.h>
#include <standin/system.h>
#include <win/sync.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <list>
#include <map>
#include <mutex>
#include <string>

using namespace standin;

namespace {

constexpr uint32_t kMutexMagic = 0x5A4D5458;  // "ZMTX"

struct MutexRecord {
  uint32_t magic;
  uint32_t reserved;
  pthread_mutex_t mutex;
};

void InitRecord(MutexRecord* record, bool shared) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  if (shared) pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutex_init(&record->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  __atomic_store_n(&record->magic, kMutexMagic, __ATOMIC_RELEASE);
}

// One name as this process sees it.
struct NamedEntry {
  MutexRecord* record = nullptr;  // mapped once, never unmapped
  int lockFd = -1;                // holds the shared flock while handles exist
  int handles = 0;
};

std::atomic<uint32_t> g_blockedWaits{0};

std::mutex g_tableMutex;
std::map<std::string, NamedEntry> g_names;  // host path of the object file -> entry

// The records of this process's unnamed mutexes: the list keeps their addresses, and the
// process's end frees them.
std::mutex g_unnamedMutex;
std::list<MutexRecord> g_unnamedRecords;

MutexRecord* NewUnnamedRecord() {
  std::lock_guard<std::mutex> lock(g_unnamedMutex);
  MutexRecord* record = &g_unnamedRecords.emplace_back();
  InitRecord(record, false);
  return record;
}

std::string ObjectFolder() { return SystemRootHost() + "/.objects"; }

// Object names are case-sensitive; the file name keeps them byte for byte.
std::string ObjectFile(const std::string& utf8Name) {
  std::string file = ObjectFolder() + "/mutex-";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : utf8Name) {
    if (isalnum(c) || c == '_' || c == '-' || c == '.') {
      file += char(c);
    } else {
      file += '%';
      file += hex[c >> 4];
      file += hex[c & 15];
    }
  }
  return file;
}

// Serialises creation and the last close of names across processes.
class NamespaceLock {
 public:
  NamespaceLock() {
    mkdir(SystemRootHost().c_str(), 0755);
    mkdir(ObjectFolder().c_str(), 0755);
    fd_ = open((ObjectFolder() + "/namespace.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~NamespaceLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class MutexObject : public KernelObject {
 public:
  MutexObject(MutexRecord* record, std::string file) : record_(record), file_(std::move(file)) {}
  ~MutexObject() override {
    if (file_.empty()) {
      // An unnamed mutex belongs to this handle alone. A thread may still own it, and the
      // kernel lists an owned robust mutex with its thread, so its memory stays until the
      // process ends (it is small), but it is never used again.
      return;
    }
    std::lock_guard<std::mutex> table(g_tableMutex);
    NamespaceLock ns;
    NamedEntry& entry = g_names[file_];
    if (--entry.handles == 0 && entry.lockFd >= 0) {
      close(entry.lockFd);
      entry.lockFd = -1;
    }
  }

  DWORD Wait(DWORD milliseconds) override {
    // A free mutex, or one this thread owns already, is taken at once.
    int rc = pthread_mutex_trylock(&record_->mutex);
    if (rc == EBUSY) rc = milliseconds == 0 ? ETIMEDOUT : WaitForOwner(milliseconds);
    switch (rc) {
      case 0: return WAIT_OBJECT_0;
      case EOWNERDEAD:
        // The owner ended while holding it: this thread owns it now, in a usable state.
        pthread_mutex_consistent(&record_->mutex);
        return WAIT_ABANDONED;
      case ETIMEDOUT: return WAIT_TIMEOUT;
      default: SetLastErrorValue(ERROR_INVALID_HANDLE); return WAIT_FAILED;
    }
  }

  bool Release() {
    if (pthread_mutex_unlock(&record_->mutex) != 0) {
      SetLastErrorValue(ERROR_NOT_OWNER);
      return false;
    }
    return true;
  }

  const char* Kind() const override { return "mutex"; }

 private:
  // Waits for another thread to let the mutex go.
  int WaitForOwner(DWORD milliseconds) {
    g_blockedWaits++;
    if (milliseconds == INFINITE) return pthread_mutex_lock(&record_->mutex);
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    int rc;
    do {
      rc = pthread_mutex_clocklock(&record_->mutex, CLOCK_MONOTONIC, &deadline);
    } while (rc == EINTR);
    return rc;
  }

  MutexRecord* record_;
  std::string file_;  // empty for an unnamed mutex
};

// Maps the object file of a name; result null on failure.
MutexRecord* MapRecord(int fd, bool mayInit) {
  struct stat st;
  if (fstat(fd, &st) != 0) return nullptr;
  if (size_t(st.st_size) < sizeof(MutexRecord) && ftruncate(fd, sizeof(MutexRecord)) != 0) return nullptr;
  void* at = mmap(nullptr, sizeof(MutexRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (at == MAP_FAILED) return nullptr;
  auto* record = static_cast<MutexRecord*>(at);
  if (__atomic_load_n(&record->magic, __ATOMIC_ACQUIRE) != kMutexMagic && mayInit) InitRecord(record, true);
  return record;
}

// Opens (and with `create`, creates) a named mutex; `existed` tells whether any process
// had the name open before.
HANDLE OpenNamed(const std::string& utf8Name, bool create, bool initialOwner) {
  std::string file = ObjectFile(utf8Name);
  MutexRecord* record = nullptr;
  bool existed = false;
  {
    std::lock_guard<std::mutex> table(g_tableMutex);
    NamespaceLock ns;
    if (!ns.ok()) {
      SetLastErrorValue(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    NamedEntry& entry = g_names[file];
    if (entry.handles > 0) {
      existed = true;
    } else {
      int fd = open(file.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC, 0666);
      if (fd < 0) {
        SetLastErrorValue(create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      existed = flock(fd, LOCK_EX | LOCK_NB) != 0;
      if (!existed && !create) {
        close(fd);
        SetLastErrorValue(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      if (!entry.record) entry.record = MapRecord(fd, true);
      if (!entry.record) {
        close(fd);
        SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      flock(fd, LOCK_SH);  // converts the exclusive lock, or joins the other holders
      entry.lockFd = fd;
    }
    entry.handles++;
    record = entry.record;
  }
  auto* object = new MutexObject(record, file);
  HANDLE handle = RegisterObject(object);
  if (create && !existed && initialOwner) object->Wait(0);
  SetLastErrorValue(existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE CreateMutexUtf8(const char* utf8Name, BOOL initialOwner) {
  if (!utf8Name || !*utf8Name) {
    auto* object = new MutexObject(NewUnnamedRecord(), std::string());
    HANDLE handle = RegisterObject(object);
    if (initialOwner) object->Wait(0);
    SetLastErrorValue(ERROR_SUCCESS);
    return handle;
  }
  if (strlen(utf8Name) > MAX_PATH) {
    SetLastErrorValue(ERROR_INVALID_NAME);
    return nullptr;
  }
  return OpenNamed(utf8Name, true, initialOwner);
}

std::string AnsiToUtf8(LPCSTR text) {
  std::u16string wide;
  if (!DecodeCodePage(ActiveCodePage(), text, wide)) return text;
  return WideToUtf8(wide);
}

struct SectionLock {
  pthread_mutex_t mutex;
};

SectionLock* LockOf(LPCRITICAL_SECTION section) { return static_cast<SectionLock*>(section->DebugInfo); }

}  // namespace

uint32_t standin::BlockedMutexWaits() { return g_blockedWaits.load(); }

extern "C" {

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
  if (!descriptor || revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  memset(descriptor, 0, sizeof(SECURITY_DESCRIPTOR));
  static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

// The machine has one user namespace and no access checks, so a descriptor only records
// what it was given.
BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  sd->Control = WORD(present ? (sd->Control | SE_DACL_PRESENT) : (sd->Control & ~SE_DACL_PRESENT));
  sd->Dacl = present ? dacl : nullptr;
  return TRUE;
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  if (!name) return CreateMutexUtf8(nullptr, initialOwner);
  return CreateMutexUtf8(AnsiToUtf8(name).c_str(), initialOwner);
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  if (!name) return CreateMutexUtf8(nullptr, initialOwner);
  return CreateMutexUtf8(WideToUtf8(WideFrom(name)).c_str(), initialOwner);
}

HANDLE WINAPI OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return OpenNamed(AnsiToUtf8(name), false, false);
}

HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  if (!name || !*name) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return OpenNamed(WideToUtf8(WideFrom(name)), false, false);
}

BOOL WINAPI ReleaseMutex(HANDLE mutex) {
  auto* object = ObjectAs<MutexObject>(mutex);
  if (!object) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return object->Release() ? TRUE : FALSE;
}

DWORD WINAPI GetCurrentThreadId() { return DWORD(syscall(SYS_gettid)); }
DWORD WINAPI GetCurrentProcessId() { return DWORD(getpid()); }

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  memset(section, 0, sizeof *section);
  auto* lock = new SectionLock;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&lock->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  section->DebugInfo = lock;
  section->LockCount = -1;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_lock(&LockOf(section)->mutex);
  section->RecursionCount++;
  section->OwningThread = reinterpret_cast<HANDLE>(ULONG_PTR(GetCurrentThreadId()));
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_trylock(&LockOf(section)->mutex) != 0) return FALSE;
  section->RecursionCount++;
  section->OwningThread = reinterpret_cast<HANDLE>(ULONG_PTR(GetCurrentThreadId()));
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (--section->RecursionCount == 0) section->OwningThread = nullptr;
  pthread_mutex_unlock(&LockOf(section)->mutex);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  SectionLock* lock = LockOf(section);
  if (!lock) return;
  pthread_mutex_destroy(&lock->mutex);
  delete lock;
  section->DebugInfo = nullptr;
}

}  // extern "C"
