// Serialized spooler access: the mutex names, waiting, the time-out that still makes
// the call, and calls of two processes or threads at once.
#include "support/mutex_process.h"
#include "ui_test.h"

#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <standin/kernel_object.h>
#include <standin/memory.h>
#include <standin/spooler_store.h>
#include <standin/sync.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/spooler_lock.h>
#include <win/handles.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Checks that the Locked and Retry spooler wrappers serialize access through named mutexes, yet
// still make the call when the wait runs out. Tests create contention from another thread, a
// second process or the calling thread itself, then judge the wrapper by its return value, the
// elapsed time and the count of blocked waits. The fixture supplies the "Office" printer and an
// open handle to it. Mutex names are spelled out here as literals, so they have to match what
// FormatSpoolerMutexName produces, or a test would hold a mutex that the wrapper never asks for.
long long MillisecondsSince(Clock::time_point start) {
  // The cast truncates, so 189.9 ms counts as 189 and falls short of a bound of 190.
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(SpoolerMutexNames, OneMutexPerFunctionAndLevel) {
  struct Case {
    SpoolerFunction function;
    DWORD level;
    const char* name;
  } cases[] = {
      {SpoolerFunction::GetPrinter, 2, "ZemGetPrinterMutex_2"},
      {SpoolerFunction::GetPrinter, 5, "ZemGetPrinterMutex_5"},
      {SpoolerFunction::SetPrinter, 2, "ZemSetPrinterMutex_2"},
      {SpoolerFunction::GetPrinterDriver, 3, "ZemGetPrinterDriverMutex_3"},
      {SpoolerFunction::GetPrinterData, 0, "ZemGetPrinterDataMutex"},
      {SpoolerFunction::SetPrinterData, 7, "ZemSetPrinterDataMutex"},
  };
  // The printer and driver functions append the level to the name, while the two data functions
  // ignore it: SetPrinterData with level 7 still gives a name without a suffix.
  for (const Case& c : cases) {
    char name[64];
    FormatSpoolerMutexName(name, sizeof name, c.function, c.level);
    EXPECT_STREQ(name, c.name);
  }
  SECURITY_ATTRIBUTES* sa = GetSpoolerMutexAttributes();
  // 12 is the 32-bit layout: a 4-byte length, a 4-byte descriptor pointer and a 4-byte BOOL.
  EXPECT_EQ(sa->nLength, 12u);
  EXPECT_TRUE(sa->bInheritHandle);
  EXPECT_EQ(sa, GetSpoolerMutexAttributes());  // one per process
}

class SpoolerLockTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter("Office", "Zembrik XL 4500");
    printer_ = OpenTestPrinter("Office");
  }
  // Holds a named mutex on a thread of its own until told to stop.
  struct Holder {
    // Both flags are polled across threads, hence atomic. The plain mutex handle is written before
    // owned is set, so it is valid once the constructor returns.
    std::atomic<bool> owned{false}, stop{false};
    HANDLE mutex = nullptr;
    std::thread thread;
    // Returns only after the worker owns the mutex, so contention is certain from the next
    // statement on. The wait has no limit: if something else keeps the mutex, construction hangs.
    Holder(const char* name, bool abandon = false) {
      thread = std::thread([this, name, abandon] {
        // Created unowned, so ownership comes from the wait below even when the named mutex
        // already exists.
        mutex = CreateMutexA(nullptr, FALSE, name);
        WaitForSingleObject(mutex, INFINITE);
        owned = true;
        if (abandon) return;  // ends owning it
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ReleaseMutex(mutex);
      });
      while (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Holder() {
      stop = true;
      // Joining comes before closing because the worker still needs the handle for ReleaseMutex.
      thread.join();
      CloseHandle(mutex);  // the process's handle outlives the thread that opened it
    }
  };
  HANDLE printer_ = nullptr;
};

TEST_F(SpoolerLockTest, EachCallReleasesAndClosesItsMutex) {
  BYTE data[4] = {1, 2, 3, 4};
  EXPECT_EQ(LockedSetPrinterDataA(printer_, "PrinterConfig", REG_BINARY, data, 4), DWORD(ERROR_SUCCESS));
  DWORD needed = 0;
  // A size query with no buffer fails, which also covers release and close on the failure path.
  EXPECT_FALSE(LockedGetPrinterW(printer_, 2, nullptr, 0, &needed));
  EXPECT_EQ(standin::LiveObjects("mutex"), 0u);
  // Nobody owns them afterwards.
  for (const char* name : {"ZemSetPrinterDataMutex", "ZemGetPrinterMutex_2"}) {
    HANDLE m = CreateMutexA(nullptr, FALSE, name);
    DWORD wait = WAIT_FAILED;
    // A mutex can be taken again by the thread that owns it, so a wait on the test thread would
    // succeed even if the wrapper had left it owned. A fresh thread gets WAIT_OBJECT_0 only when
    // it is free, and has to release it itself, as ownership is per thread.
    std::thread([&] {
      wait = WaitForSingleObject(m, 0);
      ReleaseMutex(m);
    }).join();
    EXPECT_EQ(wait, WAIT_OBJECT_0) << name;
    CloseHandle(m);
  }
}

TEST_F(SpoolerLockTest, ATimedOutCallIsMadeWithTheSpoolersOwnResult) {
  Holder holder("ZemGetPrinterMutex_2");
  const uint32_t blocked = standin::BlockedMutexWaits();
  auto start = Clock::now();
  DWORD needed = 0;
  EXPECT_FALSE(LockedGetPrinterW(printer_, 2, nullptr, 0, &needed));
  // Only a lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(MillisecondsSince(start), 190);
  EXPECT_EQ(standin::BlockedMutexWaits(), blocked + 1);
  // The caller's two-step pattern sees the size query as the spooler answered it.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  // The holder lives until the end of the test, so this read too is made while the mutex is owned
  // elsewhere.
  EXPECT_TRUE(RetryGetPrinterW(printer_, 2, buffer.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName), u"Office");
  // Other levels have mutexes of their own and do not wait.
  EXPECT_FALSE(LockedGetPrinterA(printer_, 5, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(SpoolerLockTest, ASecondProcessHoldingTheReadMutexDelaysTheRead) {
  standin::spooler::SetData("Office", "SWEnable", REG_BINARY, "\x01", 1);
  zbtest::MutexProcess other(root_, "ZemGetPrinterDataMutex", "hold");
  // Ownership has to be confirmed before the clock starts; otherwise the read could find the mutex
  // free and return without delay.
  ASSERT_TRUE(other.WaitOwned());
  auto start = Clock::now();
  BYTE value = 0;
  DWORD type = 0, needed = 0;
  EXPECT_EQ(LockedGetPrinterDataA(printer_, "SWEnable", &type, &value, 1, &needed), DWORD(ERROR_SUCCESS));
  EXPECT_GE(MillisecondsSince(start), 190);
  EXPECT_EQ(value, 1);
  // A write takes the other mutex and is made under it.
  EXPECT_EQ(LockedSetPrinterDataA(printer_, "SWEnable", REG_BINARY, &value, 1), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(other.Finish(), 0);
}

TEST_F(SpoolerLockTest, ANestedCallOnTheOwningThreadDoesNotWait) {
  HANDLE mine = CreateMutexA(nullptr, FALSE, "ZemGetPrinterDataMutex");
  ASSERT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
  DWORD type = 0, needed = 0;
  // Sampled after the test's own wait, so the difference covers the nested call alone.
  const uint32_t blocked = standin::BlockedMutexWaits();
  EXPECT_EQ(LockedGetPrinterDataA(printer_, "Missing", &type, nullptr, 0, &needed), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(standin::BlockedMutexWaits(), blocked);  // it took the mutex its thread owns at once
  // The thread still owns it once: the nested call released only its own hold.
  DWORD other = WAIT_FAILED;
  // Ownership is counted: the wait above makes it 1, the nested call raises it to 2 and drops it
  // back to 1. Another thread therefore still times out.
  std::thread([&] { other = WaitForSingleObject(mine, 0); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mine));
  CloseHandle(mine);
}

TEST_F(SpoolerLockTest, AnAbandonedMutexIsUsedAndLeftFree) {
  { Holder abandoned("ZemSetPrinterDataMutex", true); }
  BYTE value = 7;
  EXPECT_EQ(LockedSetPrinterDataA(printer_, "SWEnable", REG_BINARY, &value, 1), DWORD(ERROR_SUCCESS));
  HANDLE m = CreateMutexA(nullptr, FALSE, "ZemSetPrinterDataMutex");
  DWORD wait = WAIT_FAILED;
  std::thread([&] {
    wait = WaitForSingleObject(m, 0);
    ReleaseMutex(m);
  }).join();
  EXPECT_EQ(wait, WAIT_OBJECT_0);
  CloseHandle(m);
}

TEST_F(SpoolerLockTest, TheLibraryFreesItsMutexDescriptorWhenItUnloads) {
  using GetPaperFormatFn = WORD(WINAPI*)(LPCSTR, HANDLE, PaperFormat*, const DriverDevmode*, SHORT, SHORT, SHORT,
                                         WORD, WORD);
  auto getPaperFormat = Export<GetPaperFormatFn>("GetPaperFormat");
  ASSERT_NE(getPaperFormat, nullptr);
  // Taken once the library is loaded but before its first spooler call, so the one extra block
  // seen after the call is the descriptor, which stays allocated between calls.
  const int64_t before = standin::memory::UsageOf(standin::memory::Kind::Local).liveBlocks;
  // A user paper's size is read from the printer's paper table, under the read mutex.
  DriverDevmode devmode{};
  PaperFormat format{};
  getPaperFormat("Office", nullptr, &format, &devmode, 512, DMORIENT_PORTRAIT, 0, 600, 0);
  EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Local).liveBlocks, before + 1);
  FreeLibrary(library_);
  // Cleared so that the fixture keeps no handle to a module already freed.
  library_ = nullptr;
  EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Local).liveBlocks, before);
}

// The writer uses the set mutex and the reader the get mutex, so the two loops do not exclude each
// other.
TEST_F(SpoolerLockTest, AReaderAndAWriterOfDifferentValuesRunTogether) {
  // The 21 bytes leave out the terminating null; the reader's zero-filled 32-byte buffer supplies
  // it for strcmp.
  standin::spooler::SetData("Office", "ALIAS", REG_BINARY, "REPORT!GraphicMode=2;", 21);
  std::atomic<int> readFailures{0}, writeFailures{0};
  std::thread writer([&] {
    HANDLE p = nullptr;
    OpenPrinterA(const_cast<LPSTR>("Office"), &p, nullptr);
    for (DWORD i = 0; i < 40; ++i)
      if (LockedSetPrinterDataA(p, "PrinterConfig", REG_BINARY, reinterpret_cast<BYTE*>(&i), 4) != 0) ++writeFailures;
    ClosePrinter(p);
  });
  std::thread reader([&] {
    HANDLE p = nullptr;
    OpenPrinterA(const_cast<LPSTR>("Office"), &p, nullptr);
    for (int i = 0; i < 40; ++i) {
      char text[32] = {};
      DWORD type = 0, needed = 0;
      // The text is compared only after a successful read, so one bad round counts as one failure.
      if (LockedGetPrinterDataA(p, "ALIAS", &type, reinterpret_cast<BYTE*>(text), sizeof text, &needed) != 0 ||
          strcmp(text, "REPORT!GraphicMode=2;") != 0)
        ++readFailures;
    }
    ClosePrinter(p);
  });
  // Both joins come before the counters and the final value are read. The writer stores 0 to 39 in
  // order, so 39 has to be what remains.
  writer.join();
  reader.join();
  EXPECT_EQ(readFailures, 0);
  EXPECT_EQ(writeFailures, 0);
  DWORD last = 0, type = 0, needed = 0;
  EXPECT_EQ(LockedGetPrinterDataA(printer_, "PrinterConfig", &type, reinterpret_cast<BYTE*>(&last), 4, &needed), 0u);
  EXPECT_EQ(last, 39u);
}

}  // namespace
