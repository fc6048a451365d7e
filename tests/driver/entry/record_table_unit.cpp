// The graphics driver's build of the record tables, over engine pool memory: the walk
// and the field lookup read the same bytes as the interface library's build, damaged
// tables end the walk without a read past the data, edits copy into new pool blocks, and
// every block goes back to the pool. Also the id bitmap that both builds share.
#include "support/record_table_samples.h"

#include <gtest/gtest.h>
#include <standin/engine.h>

#include <common/record_table.h>
#include <driver/alloc.h>

#include <cstring>
#include <memory>

namespace zbtest {
namespace {

using standin::engine::PoolUsage;

int64_t LiveDriverBlocks() { return PoolUsage(kTagBlock).liveBlocks; }

std::vector<WORD> Ids(PrinterDataTable* table) {
  std::vector<WORD> ids;
  for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
    WORD id = 0;
    TableGetWordField(table, 1, &id);
    ids.push_back(id);
  }
  return ids;
}

class DriverRecordTableTest : public ::testing::Test {
 protected:
  void SetUp() override { before_ = LiveDriverBlocks(); }
  void TearDown() override {
    standin::engine::FailPoolAllocationAfter(-1);
    EXPECT_EQ(LiveDriverBlocks(), before_);
  }
  int64_t before_ = 0;
};

TEST_F(DriverRecordTableTest, ReadsTheStoredFormatFromPoolMemory) {
  PrinterDataTable* table = CreateTableHandle("Office", "SoftFont");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(LiveDriverBlocks(), before_ + 2);  // the handle and the name copy
  ASSERT_EQ(TableLoadBytes(table, kExampleRecord.data(), DWORD(kExampleRecord.size())), 1);
  EXPECT_EQ(LiveDriverBlocks(), before_ + 3);
  EXPECT_EQ(table->block, table->base);
  ASSERT_EQ(TableFirstRecord(table), 1);
  const BYTE* text = nullptr;
  WORD length = 0;
  ASSERT_EQ(TableGetFieldData(table, 2, &text, &length), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length), std::string("A", 2));
  EXPECT_EQ(AdvanceTable(table), 0);
  EXPECT_EQ(TableGetField(table, 2, &text), 0);
  EXPECT_EQ(text, nullptr);
  FreeTableHandle(table);
}

TEST_F(DriverRecordTableTest, EditsGiveTheSameBytesAsTheInterfaceLibrary) {
  PrinterDataTable* table = CreateTableHandle(nullptr, "SoftFont");
  WORD five = 5, six = 6;
  TableFieldDesc first[] = {{1, 2, &five}, {2, 2, "A"}};
  TableFieldDesc second[] = {{1, 2, &six}, {3, 4, "xyz"}};
  ASSERT_EQ(TableAddRecord(table, 2, first), 1);
  ASSERT_EQ(TableAddRecord(table, 2, second), 1);
  EXPECT_EQ(Ids(table), (std::vector<WORD>{5, 6}));
  EXPECT_EQ(std::vector<BYTE>(table->base, table->base + 21), kExampleRecord);

  // A pool that is out of blocks: the add is refused and nothing moves.
  BYTE* base = table->base;
  standin::engine::FailPoolAllocationAfter(0);
  EXPECT_EQ(TableAddRecord(table, 2, first), 0);
  EXPECT_EQ(table->base, base);
  EXPECT_EQ(table->size, 21u + 23);

  TableFirstRecord(table);
  TableDeleteRecord(table);
  EXPECT_EQ(Ids(table), (std::vector<WORD>{6}));
  TableFirstRecord(table);
  TableDeleteRecord(table);
  EXPECT_EQ(table->size, 0u);
  EXPECT_EQ(table->base, nullptr);
  FreeTableHandle(table);
}

TEST_F(DriverRecordTableTest, ADamagedTableEndsTheWalkWithoutAReadPastItsBytes) {
  for (const DamagedTable& damaged : kDamagedTables) {
    SCOPED_TRACE(damaged.what);
    std::vector<BYTE> bytes = WithTail(damaged.tail);

    // Loaded: the table is the good record.
    PrinterDataTable* table = CreateTableHandle(nullptr, "SoftFont");
    ASSERT_EQ(TableLoadBytes(table, bytes.data(), DWORD(bytes.size())), 1);
    EXPECT_EQ(table->size, kExampleRecord.size());
    EXPECT_EQ(Ids(table), (std::vector<WORD>{5}));
    FreeTableHandle(table);

    // A handle laid straight over the stored bytes (an exact-size copy, so that a read
    // past them is caught): the walk stops at the damage on its own.
    auto exact = std::make_unique<BYTE[]>(bytes.size());
    memcpy(exact.get(), bytes.data(), bytes.size());
    PrinterDataTable raw{};
    raw.base = exact.get();
    raw.current = raw.base;
    raw.size = DWORD(bytes.size());
    EXPECT_EQ(Ids(&raw), (std::vector<WORD>{5}));
    EXPECT_EQ(raw.current, raw.base + raw.size);
    const BYTE* data = raw.base;
    EXPECT_EQ(TableGetField(&raw, 1, &data), 0);
    EXPECT_EQ(data, nullptr);
    // Standing on the damage itself, nothing is read or deleted.
    raw.current = raw.base + kExampleRecord.size();
    EXPECT_EQ(TableGetField(&raw, 1, &data), 0);
    TableDeleteRecord(&raw);
    EXPECT_EQ(raw.size, bytes.size());
    EXPECT_EQ(TableNextRecord(&raw), 0);
    EXPECT_EQ(raw.current, raw.base + raw.size);

    // Damage from the first byte: no record at all.
    raw.base = exact.get() + kExampleRecord.size();
    raw.size = DWORD(damaged.tail.size());
    EXPECT_EQ(TableFirstRecord(&raw), 0);
    EXPECT_EQ(raw.current, raw.base + raw.size);
    EXPECT_EQ(TableWellFormedLength(raw.base, raw.size), 0u);
  }
}

TEST_F(DriverRecordTableTest, AHandleThatCannotBeHadIsNull) {
  standin::engine::FailPoolAllocationAfter(0);
  EXPECT_EQ(CreateTableHandle("Office", "SoftFont"), nullptr);
  standin::engine::FailPoolAllocationAfter(1);  // the handle, not the name copy
  EXPECT_EQ(CreateTableHandle("Office", "SoftFont"), nullptr);
  PrinterDataTable* table = CreateTableHandle("Office", "SoftFont");
  standin::engine::FailPoolAllocationAfter(0);
  EXPECT_EQ(TableLoadBytes(table, kExampleRecord.data(), DWORD(kExampleRecord.size())), 0);
  EXPECT_EQ(table->size, 0u);
  EXPECT_EQ(TableFirstRecord(table), 0);
  FreeTableHandle(table);
}

// The id bitmap: lowest free id, and the macro rule of the highest group that has room.
TEST(RecordIdBitmapTest, FreeIdsFollowTheScanOrder) {
  auto bitmap = std::make_unique<RecordIdBitmap>();
  ResetRecordIdBitmap(bitmap.get());
  EXPECT_TRUE(RecordIdUsed(bitmap.get(), 0));
  EXPECT_EQ(LowestFreeRecordId(bitmap.get()), 1);
  EXPECT_EQ(HighestGroupFreeRecordId(bitmap.get()), 32752);
  for (WORD id : {1, 2, 4}) MarkRecordId(bitmap.get(), id);
  MarkRecordId(bitmap.get(), 0);
  MarkRecordId(bitmap.get(), 40000);  // outside the range: not entered
  EXPECT_EQ(LowestFreeRecordId(bitmap.get()), 3);
  MarkRecordId(bitmap.get(), 32752);
  MarkRecordId(bitmap.get(), 32753);
  EXPECT_EQ(HighestGroupFreeRecordId(bitmap.get()), 32754);
  for (int id = 32754; id <= 32767; ++id) MarkRecordId(bitmap.get(), WORD(id));
  EXPECT_EQ(HighestGroupFreeRecordId(bitmap.get()), 32736);
  for (int id = 1; id <= 32767; ++id) MarkRecordId(bitmap.get(), WORD(id));
  EXPECT_EQ(LowestFreeRecordId(bitmap.get()), 0);
  EXPECT_EQ(HighestGroupFreeRecordId(bitmap.get()), 0);
}

TEST_F(DriverRecordTableTest, TheBitmapIsBuiltUpToTheFirstRecordWithoutAnId) {
  PrinterDataTable* table = CreateTableHandle(nullptr, "SoftFont");
  for (WORD id : {1, 2, 4}) {
    TableFieldDesc field[] = {{1, 2, &id}};
    TableAddRecord(table, 1, field);
  }
  TableFieldDesc noId[] = {{2, 2, "A"}};
  TableAddRecord(table, 1, noId);
  WORD three = 3;
  TableFieldDesc after[] = {{1, 2, &three}};
  TableAddRecord(table, 1, after);
  auto bitmap = std::make_unique<RecordIdBitmap>();
  BuildRecordIdBitmap(table, bitmap.get());
  EXPECT_EQ(LowestFreeRecordId(bitmap.get()), 3);
  FreeTableHandle(table);
}

}  // namespace
}  // namespace zbtest
