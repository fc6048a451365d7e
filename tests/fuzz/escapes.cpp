// Escapes an application sends the printer: a sequence of escapes, each with a code and
// an input and an output buffer of any size, each buffer exactly as large as the call
// says, so that any read or write past one is caught. They reach the loaded driver on
// an information context or a printer context (before a document, in a document, or on
// a page) of each output language, on the printer-language path and on the journal
// path, through ExtEscape of the user-mode graphics or handed to DrvEscape directly as
// the engine does. A refusal is an answer; a crash, overrun or leak is not, nor the held
// job's PIN leaving the driver with the kept settings record.
#include "fuzz_support.h"

#include <common/devmode.h>
#include <common/escapes.h>
#include <common/journal_format.h>
#include <common/settings_block.h>
#include <driver/alloc.h>
#include <standin/engine.h>
#include <standin/gdi.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/gdi.h>

#include <memory>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char16_t* kPrinterWide = u"Office";
constexpr const char* kDriver = "Zembrik Laser";
constexpr char kPin[] = "7Q3Z";
constexpr int kMaxEscapes = 8;
constexpr size_t kMaxBuffer = 70000;  // past the 65,535 bytes some escapes take at most

// The output languages, each rendered (the printer-language path) or journaled, and a
// journaled job of a model that duplexes by hand, whose escapes add its pages.
struct Setup {
  BYTE language;
  BYTE renderSelect;  // 0 renders, 1 journals
  bool manualDuplex = false;
};
constexpr Setup kSetups[] = {{kLanguagePcl5, 0},    {kLanguagePclXl, 0}, {kLanguageRaster, 0},
                             {kLanguageTiles, 0},   {kLanguageJournal, 1}, {kLanguagePcl5, 1},
                             {kLanguagePclXl, 1},   {kLanguageRaster, 1},  {kLanguagePcl5, 1, true}};
constexpr int kSetupCount = int(std::size(kSetups));

enum Context : BYTE { kInformation, kPrinterContext, kInDocument, kOnPage, kContextCount };

// Codes the escapes code answers; an index past them takes a code from the input.
constexpr ULONG kCodes[] = {kEscQueryEscSupport, kEscSetCopyCount, kEscPassThrough, kEscGetTechnology,
                            5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5010, 5011, 5012, 5013, 5014,
                            5015, 5016, 5017, 5018, 5019, 5020, 5021, 16376, 16377, 16378, 16379, 16380, 16381, 16382,
                            16383, kEscBitmapPage, kEscInstructionPage, kEscManualDuplexInfo};
constexpr BYTE kCodeCount = BYTE(std::size(kCodes));

// Flags of one escape.
constexpr BYTE kDirect = 0x01;      // DrvEscape as the engine calls it, not ExtEscape
constexpr BYTE kEmptyBuffers = 0x02;  // buffers of size 0 given as addresses, not null

std::vector<BYTE> g_settings[kSetupCount];

std::vector<BYTE> Settings(const Setup& setup) {
  standin::SettingsRecordOptions options;
  options.driverName = kDriver;
  options.printerName = kPrinter;
  options.language = setup.language;
  std::vector<BYTE> record = standin::MakeSettingsRecord(options);
  auto* dm = reinterpret_cast<DriverDevmode*>(record.data());
  dm->priv.pdRenderSelect = setup.renderSelect;
  if (setup.language == kLanguageTiles) dm->pub.dmColor = DMCOLOR_COLOR;
  memcpy(dm->priv.pdHoldPin, kPin, sizeof kPin);
  if (setup.manualDuplex) {
    dm->priv.pdModel.w[28] |= 0x1800;
    dm->priv.pdDuplexCaps = 0;
    dm->pub.dmDuplex = DMDUP_VERTICAL;
    dm->priv.pdByte1089 = 1;  // with the instruction page
  }
  StampDevmodeCrc(dm);
  return record;
}

// A buffer of exactly `size` bytes on the heap; null for size 0 unless `address`.
struct Buffer {
  std::unique_ptr<BYTE[]> bytes;
  size_t size = 0;
  Buffer(size_t n, bool address) : size(n) {
    if (n || address) bytes.reset(new BYTE[n]);
  }
  BYTE* data() const { return bytes.get(); }
};

void CheckReply(ULONG code, const Buffer& out) {
  // The kept settings record leaves without the held job's PIN.
  constexpr size_t kPinAt = offsetof(DriverDevmode, priv.pdHoldPin);
  if (code == kEscKeptDevmode && out.size >= kPinAt + sizeof kPin - 1)
    for (size_t i = 0; i < sizeof kPin - 1; ++i)
      zbfuzz::Check(out.data()[kPinAt + i] == 0, "the kept settings record left with the PIN");
}

void SendEscape(HDC dc, bool printerContext, zbfuzz::Input& input) {
  BYTE which = input.Take<BYTE>();
  ULONG code = which < kCodeCount ? kCodes[which] : input.Take<ULONG>();
  size_t inSize = input.Take<DWORD>() % kMaxBuffer, outSize = input.Take<DWORD>() % kMaxBuffer;
  BYTE flags = input.Take<BYTE>();
  Buffer in(inSize, flags & kEmptyBuffers), out(outSize, flags & kEmptyBuffers);
  std::string_view bytes = input.Bytes(inSize);
  if (inSize) {
    memset(in.data(), 0, inSize);
    memcpy(in.data(), bytes.data(), bytes.size());
  }
  if (outSize) memset(out.data(), 0xEE, outSize);
  if ((flags & kDirect) && printerContext) {
    standin::gdi::DeviceOf(dc)->Escape(code, in.data(), ULONG(inSize), out.data(), ULONG(outSize));
  } else {
    ExtEscape(dc, int(code), int(inSize), reinterpret_cast<LPCSTR>(in.data()), int(outSize),
              reinterpret_cast<LPSTR>(out.data()));
  }
  CheckReply(code, out);
}

int64_t DriverBlocks() {
  return standin::engine::PoolUsage(kTagBlock).liveBlocks + standin::engine::PoolUsage(kTagList).liveBlocks;
}

// Escapes of a seed, in the order Input takes them.
struct SeedEscape {
  BYTE which;  // an index of kCodes
  std::string in;
  WORD outSize;
  BYTE flags = 0;
};

std::string SeedOf(BYTE setup, BYTE context, const std::vector<SeedEscape>& escapes) {
  zbfuzz::SeedWriter seed;
  seed.Put(setup).Put(context).Put(BYTE(escapes.size()));
  for (const SeedEscape& e : escapes)
    seed.Put(e.which).Put(DWORD(e.in.size())).Put(DWORD(e.outSize)).Put(e.flags).Append(e.in);
  return seed.Done();
}

BYTE Index(ULONG code) {
  for (BYTE i = 0; i < kCodeCount; ++i)
    if (kCodes[i] == code) return i;
  zbfuzz::Fail("a seed's code is not in the table");
}

template <class T>
std::string Bytes(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A page-start record with one-value tags and the terminator.
std::string PageRecord(DWORD page, std::initializer_list<std::pair<DWORD, DWORD>> tags) {
  std::string list;
  for (auto [tag, value] : tags) list += Bytes(journal::TagValue{tag, 12, value});
  list += Bytes(journal::TagValue{journal::kTagEnd, 12, 0});
  journal::PageStartRecord head{journal::kPageStart, DWORD(20 + list.size()), page, DWORD(list.size()), 20};
  return Bytes(head) + list;
}

// A packed 1-bit bitmap of 16 x 8 pixels.
std::string PackedBitmap() {
  journal::BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 16;
  h.biHeight = 8;
  h.biPlanes = 1;
  h.biBitCount = 1;
  return Bytes(h) + std::string(8, '\0') + std::string(8 * 4, '\x5A');
}

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  // The user-mode graphics and the spooler load and free these as they go; held, their
  // coverage counters stay mapped.
  HoldInterfaceLibrary();
  Check(HoldModule(std::string(standin::kDriverFolder) + "\\ZBQRN4DD.DLL") != nullptr, "the driver cannot be loaded");
  standin::engine::UseNullPrinter(true);
  for (int i = 0; i < kSetupCount; ++i) g_settings[i] = Settings(kSetups[i]);
  // The driver loads what it keeps for its life with its first devices.
  for (BYTE setup = 0; setup < kSetupCount; ++setup) {
    const BYTE warmUp[] = {setup, kOnPage, 0};
    LLVMFuzzerTestOneInput(warmUp, sizeof warmUp);
  }
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  const std::string record(g_settings[0].begin(), g_settings[0].end());
  const std::string u32Zero(4, '\0'), copies("\3\0", 2), passthrough("\5\0hello", 7);
  const std::string tagsA = PageRecord(1, {{1, 1}, {4, 0}, {6, 7}, {7, 600}, {11, 0}});
  const std::string tagsB = PageRecord(2, {{1, 2}, {5, 3}, {8, 1}, {22, 1}, {28, 0}});
  // The block's header, then the record that ends it.
  std::string block = Bytes(SettingsBlockHeader{}) + std::string(8, '\0');
  reinterpret_cast<SettingsBlockHeader*>(block.data())->h.size = sizeof(SettingsBlockHeader);
  reinterpret_cast<SettingsBlockHeader*>(block.data())->h.id = 65;
  const std::vector<SeedEscape> queries = {
      {Index(kEscQueryEscSupport), Bytes(DWORD(kEscPassThrough)), 0},
      {Index(kEscGetTechnology), "", 16},
      {Index(kEscDevmodeVersion), "", 4},
      {Index(kEscDeviceState), "", 2080},
      {Index(kEscKeptDevmode), "", 1256},
      {Index(kEscWantsFontFamilies), "", 4},
      {Index(kEscSetClientValue), Bytes(DWORD(42)), 0},
      {Index(kEscGetClientValue), "", 4, kDirect},
  };
  const std::vector<SeedEscape> processorQueries = {
      {Index(kEscPageRectFirst), record, sizeof(PageRectInfo)},
      {Index(kEscCompareDevmodes), u32Zero + record + record, 4},
      {Index(kEscCopyFirstDevmode), u32Zero + record, 4 + 1256},
      {Index(kEscRotatePageTags), u32Zero + tagsA, WORD(4 + tagsA.size())},
      {Index(kEscPageTagsEqual), u32Zero + tagsA + tagsA, 4},
      {Index(kEscMergePageTags), u32Zero + tagsA + tagsB, WORD(4 + tagsA.size())},
  };
  const std::vector<SeedEscape> onPage = {
      {Index(kEscSettingsBlock), block, 0},
      {Index(kEscFontFamilies), std::string(64, 'A'), 0},
      {Index(kEscSetCopyCount), copies, 4},
      {Index(kEscPassThrough), passthrough, 0},
      {Index(kEscPageWatermarkStart), "", sizeof(WatermarkPageInfo)},
      {Index(kEscPageWatermarkEnd), "", sizeof(WatermarkPageInfo), kDirect},
      {Index(kEscKeptDevmode), record, 0},
      {Index(kEscWriteSettingsBlock), "", 0},
  };
  const std::vector<SeedEscape> duplexPages = {
      {Index(kEscBitmapPage), PackedBitmap(), 0},
      {Index(kEscBitmapPage), PackedBitmap(), 0},
      {Index(kEscManualDuplexInfo), "", sizeof(ManualDuplexPageInfo)},
      {Index(kEscInstructionPage), PackedBitmap(), 0},
  };
  const std::vector<SeedEscape> manualDuplex = {
      {Index(kEscDuplexMode), Bytes(DWORD(1)), 0},
      {Index(kEscBitmapPage), PackedBitmap(), 0},
      {Index(kEscBitmapPage), PackedBitmap(), 0, kDirect},
      {Index(kEscManualDuplexInfo), "", sizeof(ManualDuplexPageInfo)},
      {Index(kEscInstructionPage), PackedBitmap(), 0},
      {Index(kEscSkipPages), std::string(1, '\0'), 0},
  };
  for (BYTE setup = 0; setup < kSetupCount; ++setup) {
    seeds.push_back(SeedOf(setup, kInformation, queries));
    seeds.push_back(SeedOf(setup, kPrinterContext, processorQueries));
    seeds.push_back(SeedOf(setup, kOnPage, onPage));
    seeds.push_back(SeedOf(setup, kInDocument, manualDuplex));
  }
  seeds.push_back(SeedOf(kSetupCount - 1, kOnPage, duplexPages));
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  const std::vector<BYTE>& settings = g_settings[input.Take<BYTE>() % kSetupCount];
  BYTE context = input.Take<BYTE>() % kContextCount;
  int escapes = input.Take<BYTE>() % (kMaxEscapes + 1);
  int64_t blocks = DriverBlocks();
  const auto* dm = reinterpret_cast<const DEVMODEW*>(settings.data());
  HDC dc = context == kInformation ? CreateICW(u"WINSPOOL", kPrinterWide, nullptr, dm)
                                   : CreateDCW(u"WINSPOOL", kPrinterWide, nullptr, dm);
  Check(dc != nullptr, "the context cannot be made");
  DOCINFOW info{sizeof(DOCINFOW), u"fuzz", nullptr, nullptr, 0};
  bool document = context >= kInDocument && StartDocW(dc, &info) > 0;
  bool page = document && context == kOnPage && StartPage(dc) > 0;
  for (int i = 0; i < escapes; ++i) SendEscape(dc, context != kInformation, input);
  if (page) EndPage(dc);
  if (document) EndDoc(dc);
  DeleteDC(dc);
  RemoveJobs(kPrinter);
  Check(DriverBlocks() == blocks, "the driver kept pool memory after its context was deleted");
  return 0;
}
