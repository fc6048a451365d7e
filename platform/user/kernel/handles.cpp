// CloseHandle and WaitForSingleObject over the kernel objects of every area.
#include <standin/kernel_object.h>
#include <standin/system.h>
#include <win/handles.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace standin;

namespace {

// Turns handles into kernel objects to close or wait on them, and provides the tick count and
// Sleep. While recording is on, Sleep returns without pausing and appends its duration to a
// mutex-guarded list, which TakeRecordedSleeps empties.
std::atomic<bool> g_recordSleeps{false};
std::mutex& SleepMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<DWORD>& RecordedSleepList() {
  static std::vector<DWORD> list;
  return list;
}
bool RecordingSleeps() { return g_recordSleeps.load(); }

}  // namespace

namespace standin {

// Switching does not clear the list; durations recorded earlier stay until taken.
void RecordSleeps(bool on) { g_recordSleeps = on; }

std::vector<DWORD> TakeRecordedSleeps() {
  std::lock_guard<std::mutex> lock(SleepMutex());
  std::vector<DWORD> taken;
  taken.swap(RecordedSleepList());
  return taken;
}

}  // namespace standin

extern "C" {

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (!CloseObject(handle)) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  KernelObject* object = ObjectFromHandle(handle);
  if (!object) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->Wait(milliseconds);
}

DWORD WINAPI GetTickCount() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned subtraction
  // of two readings still gives the elapsed time across one wrap.
  return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WINAPI Sleep(DWORD milliseconds) {
  if (RecordingSleeps()) {
    std::lock_guard<std::mutex> lock(SleepMutex());
    RecordedSleepList().push_back(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // extern "C"
