// CloseHandle and WaitForSingleObject over the kernel objects of every area.
#include <standin/kernel_object.h>
#include <standin/system.h>
#include <win/handles.h>

#include <chrono>
#include <thread>

using namespace standin;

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
  return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WINAPI Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // extern "C"
