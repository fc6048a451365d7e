// Named mutexes: one object per name for every process of the machine, owned by a
// thread, recursive, with timed waits and abandonment; and critical sections.
#include "support/machine.h"
#include "support/mutex_process.h"

#include <standin/kernel_object.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/sync.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using zbtest::MutexProcess;

// Checks who may take a mutex or critical section and what the others get meanwhile. The rival is
// either a helper process working on the same machine root or a short-lived thread, joined before
// its result is read. Ownership belongs to a thread, so a check made on the owning thread itself
// would succeed by recursion and prove nothing about exclusion.
class SyncTest : public zbtest::MachineTest {};

TEST_F(SyncTest, TwoProcessesContendForOneName) {
  MutexProcess helper(root_, "ZemTestMutex", "hold");
  // The helper has to own the mutex first; otherwise the TRUE below would make this thread the
  // owner.
  ASSERT_TRUE(helper.WaitOwned());

  HANDLE mutex = CreateMutexA(nullptr, TRUE, "ZemTestMutex");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));  // and the initial ownership is ignored
  EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));

  // Exit code 0 means that the helper released the mutex before it ended.
  EXPECT_EQ(helper.Finish(), 0);
  EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(SyncTest, AProcessThatEndsOwningTheMutexAbandonsIt) {
  MutexProcess helper(root_, "ZemAbandoned", "abandon");
  ASSERT_TRUE(helper.WaitOwned());
  // Opened while the helper still runs, so the abandonment is seen through a handle that existed
  // before it.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "ZemAbandoned");
  ASSERT_NE(mutex, nullptr);
  // 3 is the helper's exit without ReleaseMutex.
  EXPECT_EQ(helper.Finish(), 3);
  EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
  // The waiter owns it now, and it works as before.
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Abandonment is reported to one waiter; the next wait is an ordinary success.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST_F(SyncTest, TheOwningThreadMayTakeItAgain) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"ZemRecursive");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  // A second handle of the same name in the same process is the same object.
  HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, "ZemRecursive");
  ASSERT_NE(other, nullptr);
  DWORD otherThread = WAIT_FAILED;
  // The wait runs on another thread because this one owns the mutex and would be let in again.
  std::thread([&] { otherThread = WaitForSingleObject(other, 30); }).join();
  EXPECT_EQ(otherThread, WAIT_TIMEOUT);

  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(other));  // the thread owns the object, whichever handle
  // Two waits were matched by two releases, so a third finds no owner.
  EXPECT_FALSE(ReleaseMutex(mutex));
  std::thread([&] {
    otherThread = WaitForSingleObject(other, 1000);
    ReleaseMutex(other);
  }).join();
  EXPECT_EQ(otherThread, WAIT_OBJECT_0);
  CloseHandle(other);
  CloseHandle(mutex);
  EXPECT_EQ(standin::LiveObjects("mutex"), 0u);
}

TEST_F(SyncTest, AThreadThatEndsOwningTheMutexAbandonsIt) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);  // unnamed: this process only
  ASSERT_NE(mutex, nullptr);
  // The thread ends without a release, and join() makes sure it is gone before the next wait.
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
  EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST_F(SyncTest, NamesAreCaseSensitiveAndOpenNeedsAnExistingName) {
  HANDLE a = CreateMutexA(nullptr, TRUE, "ZemName");
  HANDLE b = CreateMutexA(nullptr, FALSE, "zemname");
  // A shared name would have given ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  DWORD wait = WAIT_FAILED;
  // Needs its own thread: this one owns "ZemName" and could take it again even if both names meant
  // one object.
  std::thread([&] { wait = WaitForSingleObject(b, 0); ReleaseMutex(b); }).join();
  EXPECT_EQ(wait, WAIT_OBJECT_0);  // a different object from the owned "ZemName"
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "ZemMissing"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  ReleaseMutex(a);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(SyncTest, CriticalSectionsAreRecursiveAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  EXPECT_EQ(section.RecursionCount, 2);
  BOOL entered = TRUE;
  std::thread([&] { entered = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(entered);
  // One leave for the enter and one for the successful try; after a single one the section would
  // still be held.
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread([&] {
    entered = TryEnterCriticalSection(&section);
    if (entered) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(entered);
  DeleteCriticalSection(&section);
}

}  // namespace
