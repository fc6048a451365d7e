// The tag stream: the bytes that writing gives, reading back, the growth of its two
// blocks, the sticky failure state, the slot limit, attaching and detaching blocks, and
// storing and loading streams as printer data, with every global block freed.
#include "ui_test.h"

#include <common/printer_data.h>
#include <standin/memory.h>
#include <standin/spooler_hooks.h>
#include <standin/spooler_store.h>
#include <ui/settings/tagstream/tag_stream.h>
#include <ui/settings/tagstream/tag_stream_memory.h>
#include <win/spooler_types.h>
#include <win/memory.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using standin::memory::Kind;

int64_t LiveGlobals() { return standin::memory::UsageOf(Kind::Global).liveBlocks; }

Bytes DataOf(const TagStream* s) { return s->data ? Bytes(s->data, s->data + s->dataLength) : Bytes(); }

DWORD BlockSize(const void* memory) { return GlobalSize(GlobalHandle(memory)); }

// A copy of `bytes` in a locked movable global block, as another component hands one.
BYTE* GlobalCopy(const Bytes& bytes, DWORD extra = 0) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size() + extra);
  auto* data = static_cast<BYTE*>(GlobalLock(block));
  if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
  return data;
}

// Each test starts and ends with the same global blocks alive: a stream frees its own.
class TagStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline_ = LiveGlobals();
    ASSERT_EQ(TagStreamCreate(&s_), 1);
  }
  void TearDown() override {
    standin::memory::FailAllocationAfter(-1);
    TagStreamDestroy(&s_);
    EXPECT_EQ(s_, nullptr);
    EXPECT_EQ(LiveGlobals(), baseline_);
  }
  TagStream* s_ = nullptr;
  int64_t baseline_ = 0;
};

TEST_F(TagStreamTest, WritingGivesTheStoredFormat) {
  EXPECT_EQ(s_->slotCount, kTagSlotStep);
  EXPECT_EQ(s_->data, nullptr);  // no data block until something is written
  ASSERT_EQ(TagStreamBegin(&s_, 0x100), 1);
  ASSERT_EQ(TagStreamWrite(&s_, "\x01\x02\x03\x04", 4), 1);
  ASSERT_EQ(TagStreamWrite(&s_, nullptr, 0), 1);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
  EXPECT_EQ(DataOf(s_), (Bytes{0x00, 0x01, 0, 0, 0x0C, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(TagStreamEnd(&s_), 0);  // nothing open
  EXPECT_EQ(TagStreamWrite(&s_, "x", 1), 0);

  // Nested: an outer element of 16 bytes around an empty one.
  ASSERT_EQ(TagStreamBegin(&s_, 1), 1);
  ASSERT_EQ(TagStreamBegin(&s_, 2), 1);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
  Bytes data = DataOf(s_);
  EXPECT_EQ(Bytes(data.begin() + 12, data.end()), (Bytes{1, 0, 0, 0, 16, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0}));
}

TEST_F(TagStreamTest, ReadingWalksTheTreeAndStaysInsideEachElement) {
  // [1: [2: "abcd"]] [3: ""]
  TagStreamBegin(&s_, 1);
  TagStreamBegin(&s_, 2);
  TagStreamWrite(&s_, "abcd", 4);
  TagStreamEnd(&s_);
  TagStreamEnd(&s_);
  TagStreamBegin(&s_, 3);
  TagStreamEnd(&s_);

  DWORD tag = 99;
  ASSERT_EQ(TagStreamOpenNext(&s_, &tag), 1);
  EXPECT_EQ(tag, 1u);
  ASSERT_EQ(TagStreamOpenNext(&s_, &tag), 1);
  EXPECT_EQ(tag, 2u);
  const BYTE* payload = nullptr;
  ASSERT_EQ(TagStreamPayload(&s_, &payload), 4u);
  EXPECT_EQ(memcmp(payload, "abcd", 4), 0);
  char buffer[16] = {};
  EXPECT_EQ(TagStreamRead(&s_, buffer, 3), 3u);
  EXPECT_EQ(TagStreamRead(&s_, buffer + 3, sizeof buffer), 1u);  // only what is left
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(TagStreamRead(&s_, buffer, sizeof buffer), 0u);
  ASSERT_EQ(TagStreamRewind(&s_), 1);
  EXPECT_EQ(TagStreamRead(&s_, buffer, 2), 2u);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
  // At the end of the parent's payload: nothing, tag 0; End moves past the parent.
  tag = 99;
  EXPECT_EQ(TagStreamOpenNext(&s_, &tag), 0);
  EXPECT_EQ(tag, 0u);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
  EXPECT_EQ(s_->readPosition, 20u);
  ASSERT_EQ(TagStreamOpenNext(&s_, &tag), 1);
  EXPECT_EQ(tag, 3u);
  EXPECT_EQ(TagStreamPayload(&s_, &payload), 0u);
  EXPECT_NE(payload, nullptr);
  EXPECT_EQ(TagStreamRead(&s_, buffer, 1), 0u);
  // An element being read cannot be cut or written into.
  EXPECT_EQ(TagStreamCancel(&s_), 0);
  EXPECT_EQ(TagStreamWrite(&s_, "x", 1), 0);
  EXPECT_EQ(s_->dataLength, 28u);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
  EXPECT_EQ(TagStreamOpenNext(&s_, &tag), 0);
  EXPECT_EQ(TagStreamPayload(&s_, &payload), 0u);
  EXPECT_EQ(payload, nullptr);
  // A rewind at the top level starts the walk again.
  ASSERT_EQ(TagStreamRewind(&s_), 1);
  EXPECT_EQ(s_->readPosition, 0u);
}

TEST_F(TagStreamTest, CancelDropsTheElementBeingWritten) {
  TagStreamBegin(&s_, 1);
  TagStreamWrite(&s_, "keep", 4);
  DWORD before = s_->dataLength;
  ASSERT_EQ(TagStreamBegin(&s_, 2), 1);
  ASSERT_EQ(TagStreamWrite(&s_, "drop this", 9), 1);
  EXPECT_EQ(TagStreamRewind(&s_), 0);  // being written
  ASSERT_EQ(TagStreamCancel(&s_), 1);
  EXPECT_EQ(s_->dataLength, before);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
  EXPECT_EQ(DataOf(s_), (Bytes{1, 0, 0, 0, 12, 0, 0, 0, 'k', 'e', 'e', 'p'}));
  EXPECT_EQ(TagStreamCancel(&s_), 0);
}

TEST_F(TagStreamTest, BlocksGrowInTheGivenSteps) {
  // Six nested elements use the six slots; the seventh adds six more.
  for (DWORD tag = 1; tag <= 6; ++tag) ASSERT_EQ(TagStreamBegin(&s_, tag), 1);
  EXPECT_EQ(s_->freeList, 0);
  TagStream* before = s_;
  ASSERT_EQ(TagStreamBegin(&s_, 7), 1);
  EXPECT_NE(s_, before);  // the control block moved, the variable followed
  EXPECT_EQ(s_->slotCount, 12);
  EXPECT_EQ(BlockSize(s_), sizeof(TagStream) + 12 * sizeof(TagSlot));
  for (int i = 0; i < 7; ++i) ASSERT_EQ(TagStreamEnd(&s_), 1);
  Bytes data = DataOf(s_);
  ASSERT_EQ(data.size(), 56u);
  EXPECT_EQ(data[4], 56);
  EXPECT_EQ(data[6 * 8 + 4], 8);

  // Data: 16,384 bytes first, then steps of 4,096, or of what one write needs.
  EXPECT_EQ(BlockSize(s_->data), kTagFirstDataBlock);
  Bytes chunk(kTagFirstDataBlock - 56 - 8, 0x5A);
  TagStreamBegin(&s_, 8);
  ASSERT_EQ(TagStreamWrite(&s_, chunk.data(), DWORD(chunk.size())), 1);
  EXPECT_EQ(BlockSize(s_->data), kTagFirstDataBlock);  // exactly full
  ASSERT_EQ(TagStreamWrite(&s_, "x", 1), 1);
  EXPECT_EQ(BlockSize(s_->data), kTagFirstDataBlock + kTagDataStep);
  Bytes large(10000, 0xA5);
  ASSERT_EQ(TagStreamWrite(&s_, large.data(), DWORD(large.size())), 1);
  EXPECT_EQ(BlockSize(s_->data), kTagFirstDataBlock + kTagDataStep + 10000);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
  data = DataOf(s_);
  EXPECT_EQ(data.size(), kTagFirstDataBlock + 1 + 10000);
  EXPECT_EQ(data.back(), 0xA5);
}

TEST_F(TagStreamTest, AFailedGrowthIsStickyAndDestroyStillFreesAll) {
  struct Case {
    const char* what;
    int elementsFirst;  // nested elements begun before the growth that fails
    WORD error;
  } cases[] = {{"the first data block", 0, kTagStreamDataFailed},
               {"more slots", 6, kTagStreamSlotsFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TagStream* s = nullptr;
    ASSERT_EQ(TagStreamCreate(&s), 1);
    for (int i = 0; i < c.elementsFirst; ++i) ASSERT_EQ(TagStreamBegin(&s, 1), 1);
    standin::memory::FailAllocationAfter(0);
    EXPECT_EQ(TagStreamBegin(&s, 2), 0);
    standin::memory::FailAllocationAfter(-1);
    EXPECT_EQ(s->error, c.error);
    DWORD tag = 5;
    const BYTE* payload = nullptr;
    char buffer[4];
    DWORD length = 9;
    Bytes other{1, 0, 0, 0, 8, 0, 0, 0};
    BYTE* block = GlobalCopy(other);
    EXPECT_EQ(TagStreamBegin(&s, 3), 0);
    EXPECT_EQ(TagStreamWrite(&s, "x", 1), 0);
    EXPECT_EQ(TagStreamEnd(&s), 0);
    EXPECT_EQ(TagStreamCancel(&s), 0);
    EXPECT_EQ(TagStreamOpenNext(&s, &tag), 0);
    EXPECT_EQ(tag, 0u);
    EXPECT_EQ(TagStreamRead(&s, buffer, sizeof buffer), 0u);
    EXPECT_EQ(TagStreamPayload(&s, &payload), 0u);
    EXPECT_EQ(TagStreamRewind(&s), 0);
    EXPECT_EQ(TagStreamAttach(&s, block, DWORD(other.size())), 0);
    EXPECT_EQ(TagStreamDetach(&s, &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(TagStreamStore(&s, "Anything", nullptr), 0);
    EXPECT_EQ(TagStreamLoad(&s, "Anything", nullptr), 0);
    FreeLockedBlock(block);
    EXPECT_EQ(TagStreamDestroy(&s), 1);
    EXPECT_EQ(s, nullptr);
  }
  // A stream that cannot be made at all.
  TagStream* none = reinterpret_cast<TagStream*>(1);
  standin::memory::FailAllocationAfter(0);
  EXPECT_EQ(TagStreamCreate(&none), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(TagStreamDestroy(&none), 0);
  EXPECT_EQ(TagStreamDestroy(nullptr), 0);
  EXPECT_EQ(TagStreamBegin(nullptr, 1), 0);
  EXPECT_EQ(TagStreamBegin(&none, 1), 0);
}

TEST_F(TagStreamTest, TheSlotLimitRefusesWithoutBreakingTheStream) {
  int depth = 0;
  while (TagStreamBegin(&s_, DWORD(depth + 1))) ++depth;
  // Slot offsets are 16-bit: 8,184 slots in steps of six keep the block below 65,535.
  EXPECT_EQ(depth, 8184);
  EXPECT_EQ(s_->error, kTagStreamUsable);
  EXPECT_EQ(TagStreamAddSlots(&s_, kTagSlotStep), 0);
  EXPECT_EQ(s_->error, kTagStreamUsable);
  // Five more fit, and then none.
  EXPECT_EQ(TagStreamAddSlots(&s_, 5), 1);
  EXPECT_EQ(s_->slotCount, 8189);
  EXPECT_EQ(BlockSize(s_), 65532u);
  EXPECT_EQ(TagStreamAddSlots(&s_, 1), 0);
  for (int i = 0; i < depth; ++i) ASSERT_EQ(TagStreamEnd(&s_), 1);
  Bytes data = DataOf(s_);
  ASSERT_EQ(data.size(), 8u * depth);
  DWORD outer;
  memcpy(&outer, data.data() + 4, 4);
  EXPECT_EQ(outer, 8u * depth);
  // The slots are free again.
  ASSERT_EQ(TagStreamBegin(&s_, 1), 1);
  ASSERT_EQ(TagStreamEnd(&s_), 1);
}

TEST_F(TagStreamTest, DetachHandsTheBlockOverAsItStands) {
  EXPECT_EQ(TagStreamDetach(&s_, nullptr), nullptr);  // no data yet
  TagStreamBegin(&s_, 1);
  TagStreamWrite(&s_, "ab", 2);
  TagStreamEnd(&s_);
  TagStreamBegin(&s_, 2);  // still open
  DWORD length = 0;
  BYTE* block = TagStreamDetach(&s_, &length);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(length, 18u);
  EXPECT_EQ(Bytes(block + 10, block + 18), (Bytes{2, 0, 0, 0, 8, 0, 0, 0}));
  EXPECT_EQ(s_->data, nullptr);
  EXPECT_EQ(s_->dataLength, 0u);
  EXPECT_EQ(s_->readPosition, 0u);
  EXPECT_EQ(s_->openList, 0);
  EXPECT_EQ(TagStreamEnd(&s_), 0);

  // Attached again, the stream owns it and reads it.
  ASSERT_EQ(TagStreamAttach(&s_, block, length), 1);
  DWORD tag = 0;
  ASSERT_EQ(TagStreamOpenNext(&s_, &tag), 1);
  EXPECT_EQ(tag, 1u);
  TagStreamEnd(&s_);
  ASSERT_EQ(TagStreamOpenNext(&s_, &tag), 1);
  EXPECT_EQ(tag, 2u);
}

TEST_F(TagStreamTest, AttachRefusesABlockItCannotOwn) {
  Bytes element{7, 0, 0, 0, 8, 0, 0, 0};
  BYTE* block = GlobalCopy(element);
  EXPECT_EQ(TagStreamAttach(&s_, block, 9), 0);  // more than the block holds
  EXPECT_EQ(TagStreamAttach(&s_, block, 0), 0);
  EXPECT_EQ(TagStreamAttach(&s_, nullptr, 8), 0);
  BYTE notGlobal[8] = {};
  EXPECT_EQ(TagStreamAttach(&s_, notGlobal, 8), 0);
  EXPECT_EQ(s_->data, nullptr);
  // A stream that has data keeps it.
  TagStreamBegin(&s_, 1);
  TagStreamEnd(&s_);
  BYTE* own = s_->data;
  EXPECT_EQ(TagStreamAttach(&s_, block, 8), 0);
  EXPECT_EQ(s_->data, own);
  EXPECT_EQ(s_->dataLength, 8u);
  FreeLockedBlock(block);  // still the caller's

  // A fixed block grows like a movable one once the stream owns it.
  TagStream* fixed = nullptr;
  ASSERT_EQ(TagStreamCreate(&fixed), 1);
  auto* data = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 8));
  memcpy(data, element.data(), 8);
  ASSERT_EQ(TagStreamAttach(&fixed, data, 8), 1);
  ASSERT_EQ(TagStreamBegin(&fixed, 8), 1);
  ASSERT_EQ(TagStreamEnd(&fixed), 1);
  EXPECT_EQ(DataOf(fixed), (Bytes{7, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0}));
  TagStreamDestroy(&fixed);
}

// Storing and loading through printer data.
class TagStreamStoreTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter("Office", "Zembrik XL 4500");
    printer_ = OpenTestPrinter("Office");
    baseline_ = LiveGlobals();
  }
  void TearDown() override {
    standin::spooler::SetDataReadHook(nullptr);
    standin::spooler::SetDataWriteHook(nullptr);
    standin::memory::FailAllocationAfter(-1);
    EXPECT_EQ(LiveGlobals(), baseline_);
    UiTest::TearDown();
  }
  Bytes Stored(const char* name) {
    auto value = standin::spooler::GetData("Office", name);
    return value ? value->data : Bytes{0xDE, 0xAD};
  }
  void Store(const char* name, const Bytes& bytes) {
    ASSERT_TRUE(standin::spooler::SetData("Office", name, REG_BINARY, bytes.data(), bytes.size()));
  }
  // A stream holding one element of `payload` bytes.
  static TagStream* Holding(const Bytes& payload) {
    TagStream* s = nullptr;
    TagStreamCreate(&s);
    TagStreamBegin(&s, 0x42);
    TagStreamWrite(&s, payload.data(), DWORD(payload.size()));
    TagStreamEnd(&s);
    return s;
  }
  HANDLE printer_ = nullptr;
  int64_t baseline_ = 0;
};

TEST_F(TagStreamStoreTest, AStreamOverSixtyFourKilobytesIsStoredAndLoadedWhole) {
  Bytes payload(100000);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = BYTE(i * 31 + 7);
  TagStream* s = Holding(payload);
  ASSERT_EQ(TagStreamStore(&s, printer_data::kDefDrvCfgData, printer_), 1);
  Bytes written = DataOf(s);
  EXPECT_EQ(Stored(printer_data::kDefDrvCfgData), written);

  TagStream* loaded = nullptr;
  TagStreamCreate(&loaded);
  ASSERT_EQ(TagStreamLoad(&loaded, printer_data::kDefDrvCfgData, printer_), 1);
  EXPECT_EQ(DataOf(loaded), written);
  // A second load appends.
  ASSERT_EQ(TagStreamLoad(&loaded, printer_data::kDefDrvCfgData, printer_), 1);
  EXPECT_EQ(loaded->dataLength, 2 * written.size());
  TagStreamDestroy(&loaded);
  TagStreamDestroy(&s);
}

TEST_F(TagStreamStoreTest, NothingToStoreOrLoadAnswersZero) {
  TagStream* s = nullptr;
  TagStreamCreate(&s);
  EXPECT_EQ(TagStreamStore(&s, "Empty", printer_), 0);  // no data
  EXPECT_EQ(Stored("Empty"), (Bytes{0xDE, 0xAD}));       // nothing written
  // A missing or empty value: 0, and the stream as it was.
  EXPECT_EQ(TagStreamLoad(&s, "Missing", printer_), 0);
  EXPECT_EQ(s->data, nullptr);
  EXPECT_EQ(Stored("Missing"), (Bytes{0xDE, 0xAD}));
  Store("Empty", {});
  EXPECT_EQ(TagStreamLoad(&s, "Empty", printer_), 0);
  EXPECT_EQ(s->data, nullptr);
  TagStreamDestroy(&s);
}

TEST_F(TagStreamStoreTest, AFailedWriteIsReported) {
  TagStream* s = Holding({1, 2, 3});
  standin::spooler::SetDataWriteHook([](const std::string&) { return DWORD(ERROR_ACCESS_DENIED); });
  EXPECT_EQ(TagStreamStore(&s, printer_data::kDefDrvCfgData, printer_), 0);
  standin::spooler::SetDataWriteHook(nullptr);
  EXPECT_EQ(TagStreamStore(&s, printer_data::kDefDrvCfgData, nullptr), 0);  // no printer
  EXPECT_EQ(TagStreamStore(&s, printer_data::kDefDrvCfgData, printer_), 1);
  TagStreamDestroy(&s);
}

TEST_F(TagStreamStoreTest, AnUnreadableValueIsResetButALackOfMemoryKeepsIt) {
  const Bytes value{9, 0, 0, 0, 10, 0, 0, 0, 'h', 'i'};
  // The read fails: the value is reset to an empty one.
  for (int failingCall : {1, 2}) {
    SCOPED_TRACE(failingCall == 1 ? "the size query fails" : "the read fails");
    Store(printer_data::kDefDrvCfgData, value);
    int calls = 0;
    standin::spooler::SetDataReadHook([&](const std::string&) {
      return ++calls == failingCall ? DWORD(ERROR_INVALID_DATA) : DWORD(ERROR_SUCCESS);
    });
    TagStream* s = nullptr;
    TagStreamCreate(&s);
    EXPECT_EQ(TagStreamLoad(&s, printer_data::kDefDrvCfgData, printer_), 0);
    standin::spooler::SetDataReadHook(nullptr);
    EXPECT_EQ(s->dataLength, 0u);
    EXPECT_EQ(s->error, kTagStreamUsable);
    auto reset = standin::spooler::GetData("Office", printer_data::kDefDrvCfgData);
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->type, DWORD(REG_BINARY));
    EXPECT_TRUE(reset->data.empty());
    TagStreamDestroy(&s);
  }

  // No memory for it: 0, the stream in error, the value as it was.
  Store(printer_data::kDefDrvCfgData, value);
  TagStream* s = nullptr;
  TagStreamCreate(&s);
  standin::memory::FailAllocationAfter(0);
  EXPECT_EQ(TagStreamLoad(&s, printer_data::kDefDrvCfgData, printer_), 0);
  standin::memory::FailAllocationAfter(-1);
  EXPECT_EQ(s->error, kTagStreamDataFailed);
  EXPECT_EQ(Stored(printer_data::kDefDrvCfgData), value);
  TagStreamDestroy(&s);
}

TEST_F(TagStreamStoreTest, AValueThatGrowsBeforeTheReadIsReadAgain) {
  Store(printer_data::kDefDrvCfgData, {1, 0, 0, 0, 8, 0, 0, 0});
  Bytes grown(30000, 0x77);
  int calls = 0;
  // Another process rewrites the value between the size query and the read.
  standin::spooler::SetDataReadHook([&](const std::string&) {
    if (++calls == 2) standin::spooler::SetData("Office", printer_data::kDefDrvCfgData, REG_BINARY, grown.data(),
                                                grown.size());
    return DWORD(ERROR_SUCCESS);
  });
  TagStream* s = nullptr;
  TagStreamCreate(&s);
  ASSERT_EQ(TagStreamLoad(&s, printer_data::kDefDrvCfgData, printer_), 1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(DataOf(s), grown);
  TagStreamDestroy(&s);

  // One that grows before every read is left alone.
  standin::spooler::SetDataReadHook([&](const std::string&) {
    grown.push_back(0x78);
    standin::spooler::SetData("Office", printer_data::kDefDrvCfgData, REG_BINARY, grown.data(), grown.size());
    return DWORD(ERROR_SUCCESS);
  });
  TagStreamCreate(&s);
  EXPECT_EQ(TagStreamLoad(&s, printer_data::kDefDrvCfgData, printer_), 0);
  standin::spooler::SetDataReadHook(nullptr);
  EXPECT_EQ(Stored(printer_data::kDefDrvCfgData), grown);
  TagStreamDestroy(&s);
}

}  // namespace
