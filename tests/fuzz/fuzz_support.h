// Shared set-up of the fuzz targets. Each target is one program over one simulated
// machine, made once per process in a fresh system root: the family's files installed in
// its driver folder and a printer of the family that uses them. The modules a target
// drives are loaded once and held for the whole run, so that none is unloaded while the
// fuzzer still reads its coverage counters.
//
// A target defines SetUp (after the machine exists), Seeds (the valid inputs its corpus
// starts from) and LLVMFuzzerTestOneInput. With ZB_FUZZ_SEEDS=<folder> set, the program
// writes its seeds there and ends.
#pragma once

#include <win/base.h>
#include <win/kernel.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace zbfuzz {

// Defined by each target.
void SetUp();
std::vector<std::string> Seeds();

// The folder of the built deliverables.
std::string BinDir();
// Stops the run with a message when a promise does not hold (the fuzzer records the input).
[[noreturn]] void Fail(const char* what);

// Copies a built file into the driver folder; its Windows path.
std::string InstallDriverFile(const std::string& fileName);
// Adds a driver of `driverName` (the graphics driver, with the interface library as its
// configuration file) and a printer of `printerName` that uses it.
void AddPrinter(const std::string& printerName, const std::string& driverName);
// Loads a module once and keeps it loaded; null when it cannot be loaded.
HMODULE HoldModule(const std::string& windowsPath);
// The interface library of the driver folder, held; the run stops when it does not load.
HMODULE HoldInterfaceLibrary();
// An export of a module by name; the run stops when it is missing.
template <class F>
F Export(HMODULE module, const char* name) {
  auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!f) Fail(name);
  return f;
}
// A caller's settings record: the bytes in a buffer that holds at least the size fields
// and as many bytes as they declare (zeros past the input).
std::vector<BYTE> CallerRecord(std::string_view bytes);
// Files of the machine by Windows path.
void WriteMachineFile(const std::string& windowsPath, std::string_view bytes);
std::string ReadMachineFile(const std::string& windowsPath);
void RemoveMachineFile(const std::string& windowsPath);
// The printer's handle, opened with full access once and kept.
HANDLE Printer(const std::string& printerName);

// Stops the run (Fail) when a promise does not hold.
inline void Check(bool promise, const char* what) {
  if (!promise) Fail(what);
}

// Reads an input as a sequence of values; past the end every value is zero.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <class T>
  T Take() {
    T value{};
    size_t n = std::min(sizeof(T), size_ - position_);
    if (n) memcpy(&value, data_ + position_, n);
    position_ += n;
    return value;
  }
  // Up to `count` bytes.
  std::string_view Bytes(size_t count) {
    size_t n = std::min(count, size_ - position_);
    std::string_view bytes(reinterpret_cast<const char*>(data_) + position_, n);
    position_ += n;
    return bytes;
  }
  std::string_view Rest() { return Bytes(size_ - position_); }
  size_t Left() const { return size_ - position_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Builds a seed from values in the order Input takes them.
class SeedWriter {
 public:
  template <class T>
  SeedWriter& Put(const T& value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  SeedWriter& Append(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
  }
  std::string Done() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace zbfuzz

namespace zbfuzz {
// Deletes the printer with all its data and adds it again, so that each input starts
// from the same machine.
void ResetPrinter(const std::string& printerName, const std::string& driverName);
// Unlocks and frees a locked movable block the interface library handed out (null allowed).
void FreeHandedOut(const void* lockedBlock);
// Deletes every job of the printer with its data, so that jobs do not pile up in the
// machine database over a run.
void RemoveJobs(const std::string& printerName);
}  // namespace zbfuzz
