#include "dcd_fixture.h"

#include <standin/spooler_store.h>
#include <ui/settings/spooler_lock.h>
#include <win/spooler.h>

namespace zbtest {

namespace {
DWORD Get32(const BYTE* at) {
  DWORD v;
  memcpy(&v, at, 4);
  return v;
}
void Put32(Bytes& bytes, DWORD v) {
  BYTE b[4];
  memcpy(b, &v, 4);
  bytes.insert(bytes.end(), b, b + 4);
}
}  // namespace

std::optional<std::vector<DcdNode>> ParseDcd(const Bytes& bytes) {
  std::vector<DcdNode> nodes;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return std::nullopt;
    DWORD tag = Get32(&bytes[at]), length = Get32(&bytes[at + 4]);
    if (length < 8 || length > bytes.size() - at) return std::nullopt;
    nodes.push_back({tag, Bytes(bytes.begin() + at + 8, bytes.begin() + at + length)});
    at += length;
  }
  return nodes;
}

std::vector<DcdNode> DcdNode::Children() const {
  auto parsed = ParseDcd(payload);
  return parsed ? *parsed : std::vector<DcdNode>{};
}

std::optional<DcdNode> DcdNode::Child(DWORD wanted, size_t index) const {
  for (const DcdNode& n : Children())
    if (n.tag == wanted && index-- == 0) return n;
  return std::nullopt;
}

std::optional<DcdNode> DcdNode::At(std::initializer_list<DWORD> path) const {
  std::optional<DcdNode> node = *this;
  for (DWORD tag : path) {
    if (!node) return node;
    node = node->Child(tag);
  }
  return node;
}

DWORD DcdNode::Number() const {
  BYTE b[4] = {};
  memcpy(b, payload.data(), payload.size() < 4 ? payload.size() : 4);
  return Get32(b);
}

std::string DcdNode::Text() const {
  auto text = At({1, 1});
  return text ? std::string(text->payload.begin(), text->payload.end()) : std::string();
}

DcdNode DcdRoot(const Bytes& bytes) {
  auto nodes = ParseDcd(bytes);
  EXPECT_TRUE(nodes && nodes->size() == 1 && (*nodes)[0].tag == 1) << "not one root element";
  return nodes && !nodes->empty() ? (*nodes)[0] : DcdNode{};
}

Bytes DcdElement(DWORD tag, const Bytes& payload) {
  Bytes bytes;
  Put32(bytes, tag);
  Put32(bytes, DWORD(payload.size() + 8));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

Bytes DcdElements(std::initializer_list<Bytes> elements) {
  Bytes all;
  for (const Bytes& e : elements) all.insert(all.end(), e.begin(), e.end());
  return all;
}

Bytes DcdNumber(DWORD tag, DWORD value) {
  Bytes payload;
  Put32(payload, value);
  return DcdElement(tag, payload);
}

Bytes DcdString(DWORD tag, const std::string& text) {
  return DcdElement(tag, DcdElement(1, DcdElements({DcdElement(1, Bytes(text.begin(), text.end())), DcdNumber(2, 0)})));
}

Bytes DcdMeasure(DWORD tag, DWORD value, DWORD numerator, DWORD denominator, DWORD unit) {
  Bytes payload;
  for (DWORD v : {DWORD(20), value, numerator, denominator, unit}) Put32(payload, v);
  return DcdElement(tag, payload);
}

Bytes DcdCodeRecord(DWORD tag, DWORD code) {
  Bytes payload;
  for (DWORD v : {DWORD(12), code, DWORD(0)}) Put32(payload, v);
  return DcdElement(tag, payload);
}

void DcdTest::SetUp() {
  UiTest::SetUp();
  InstallDialogLibraries();
  globalBlocksAtStart_ = standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks;
}

void DcdTest::TearDown() {
  EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, globalBlocksAtStart_)
      << "global blocks left behind";
  UiTest::TearDown();
}

HANDLE DcdTest::AddModelPrinter(const std::string& name, const std::string& model) {
  AddUiPrinter(name, model);
  return OpenTestPrinter(name);
}

DriverDevmode DcdTest::Settings(HANDLE printer) {
  DriverDevmode dm;
  memset(&dm, 0, sizeof dm);
  EXPECT_FALSE(GetPrinterDevmode(printer, &dm, nullptr, DM_OUT_BUFFER) & 0x8000);
  return dm;
}

Bytes DcdTest::Export(const DriverDevmode& dm, DWORD contexts, HANDLE printer, DWORD personal, WORD* result) {
  BYTE* dcd = nullptr;
  DWORD length = 0;
  WORD r = ConvertDevmodeToDcd(&dm, contexts, &dcd, &length, printer, personal);
  if (result) *result = r;
  return TakeGlobal(dcd, length);
}

WORD DcdTest::Import(const char* printerName, const Bytes& dcd, DWORD contexts, DriverDevmode* dm, HANDLE printer,
                     DWORD applyConfiguration) {
  return ApplyDcdToDevmode(printerName, GlobalCopy(dcd), DWORD(dcd.size()), contexts, dm, printer, applyConfiguration);
}

Bytes DcdTest::PrinterData(HANDLE printer, const char* name) {
  DWORD type = 0, needed = 0;
  if (GetPrinterDataA(printer, const_cast<LPSTR>(name), &type, nullptr, 0, &needed) != ERROR_MORE_DATA &&
      needed == 0)
    return {};
  Bytes value(needed);
  if (GetPrinterDataA(printer, const_cast<LPSTR>(name), &type, value.data(), needed, &needed) != ERROR_SUCCESS)
    return {};
  value.resize(needed);
  return value;
}

void DcdTest::SetPrinterData(HANDLE printer, const char* name, const Bytes& value, DWORD type) {
  EXPECT_EQ(SetPrinterDataA(printer, const_cast<LPSTR>(name), type, const_cast<BYTE*>(value.data()),
                            DWORD(value.size())),
            DWORD(ERROR_SUCCESS));
}

}  // namespace zbtest
