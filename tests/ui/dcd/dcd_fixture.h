// Fixture of the driver-configuration tests: printers of the library's models with open
// handles, their current settings through GetPrinterDevmode, conversions both ways
// with the global blocks they hand over, and a reader of DCD trees by tag path.
#pragma once

#include "../ui_test.h"

#include <common/devmode.h>
#include <standin/memory.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/dcd/engine/dcd_items.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <win/memory.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zbtest {

using Bytes = std::vector<BYTE>;

// A locked movable global block holding `bytes`, as the DCD routines take them.
inline BYTE* GlobalCopy(const Bytes& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  auto* data = static_cast<BYTE*>(GlobalLock(block));
  if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
  return data;
}
// Takes a locked block handed out: its bytes, and frees it.
inline Bytes TakeGlobal(BYTE* data, DWORD length) {
  Bytes bytes;
  if (!data) return bytes;
  bytes.assign(data, data + length);
  HGLOBAL block = GlobalHandle(data);
  GlobalUnlock(block);
  GlobalFree(block);
  return bytes;
}

// An element of a DCD: its tag and payload.
struct DcdNode {
  DWORD tag = 0;
  Bytes payload;
  // The payload as elements (empty when it does not parse as elements to its end).
  std::vector<DcdNode> Children() const;
  // The `index`-th child with `tag`, or nothing.
  std::optional<DcdNode> Child(DWORD tag, size_t index = 0) const;
  // A child by path, each step a tag.
  std::optional<DcdNode> At(std::initializer_list<DWORD> path) const;
  DWORD Number() const;  // the payload as a little-endian u32 (up to four bytes)
  std::string Text() const;  // the nested string form
};
// Bytes parsed as top-level elements; nothing when they do not parse to their end.
std::optional<std::vector<DcdNode>> ParseDcd(const Bytes& bytes);
// The root element (tag 1) of a complete DCD.
DcdNode DcdRoot(const Bytes& bytes);

// Builders of DCD bytes.
Bytes DcdElement(DWORD tag, const Bytes& payload);
Bytes DcdElements(std::initializer_list<Bytes> elements);
Bytes DcdNumber(DWORD tag, DWORD value);
Bytes DcdString(DWORD tag, const std::string& text);
Bytes DcdMeasure(DWORD tag, DWORD value, DWORD numerator = 1, DWORD denominator = 1200, DWORD unit = 37);
Bytes DcdCodeRecord(DWORD tag, DWORD code);
inline Bytes DcdRootOf(std::initializer_list<Bytes> items) { return DcdElement(1, DcdElements(items)); }

class DcdTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A printer of `model` (its driver named after the model) with a handle open.
  HANDLE AddModelPrinter(const std::string& name, const std::string& model);
  // The printer's current settings (GetPrinterDevmode, no record in).
  DriverDevmode Settings(HANDLE printer);
  // ConvertDevmodeToDcd: the DCD bytes; `result` receives the routine's result.
  Bytes Export(const DriverDevmode& dm, DWORD contexts, HANDLE printer, DWORD personal = 0, WORD* result = nullptr);
  // ApplyDcdToDevmode of a copy of `dcd` in a global block.
  WORD Import(const char* printerName, const Bytes& dcd, DWORD contexts, DriverDevmode* dm, HANDLE printer,
              DWORD applyConfiguration = 1);

  // Printer data values of a printer.
  Bytes PrinterData(HANDLE printer, const char* name);
  void SetPrinterData(HANDLE printer, const char* name, const Bytes& value, DWORD type = 3 /* REG_BINARY */);

  int64_t globalBlocksAtStart_ = 0;
};

}  // namespace zbtest
