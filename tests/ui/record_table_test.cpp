// Record tables in printer data: the stored format byte for byte, the walk, adds and
// deletes written back and read again, clearing, two handles on one table, damaged
// stored values, the record-length limit, and memory that runs out.
#include "support/record_table_samples.h"
#include "ui_test.h"

#include <win/memory.h>
#include <win/spooler_types.h>

#include <standin/memory.h>
#include <standin/spooler_store.h>
#include <ui/settings/tables/printer_data_table.h>

#include <cstring>

namespace {

using standin::memory::Kind;
using standin::memory::UsageOf;
using zbtest::kExampleRecord;

constexpr char kPrinter[] = "Office";
constexpr char kTable[] = "Ptype";

class RecordTableTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter(kPrinter, "Zembrik XL 4500");
    // The spooler lock keeps one block for the life of the process; take it first.
    ClearNamedTable(kPrinter, "Warmup");
    globalBefore_ = UsageOf(Kind::Global).liveBlocks;
    localBefore_ = UsageOf(Kind::Local).liveBlocks;
  }
  void TearDown() override {
    standin::memory::FailAllocationAfter(-1);
    // Every table's blocks, handle and name copy are gone.
    EXPECT_EQ(UsageOf(Kind::Global).liveBlocks, globalBefore_);
    EXPECT_EQ(UsageOf(Kind::Local).liveBlocks, localBefore_);
    UiTest::TearDown();
  }

  std::optional<std::vector<BYTE>> Stored(const char* name = kTable) {
    auto value = standin::spooler::GetData(kPrinter, name);
    if (!value) return std::nullopt;
    EXPECT_EQ(value->type, DWORD(REG_BINARY));
    return value->data;
  }
  void Store(const std::vector<BYTE>& bytes, const char* name = kTable) {
    standin::spooler::SetData(kPrinter, name, REG_BINARY, bytes.data(), bytes.size());
  }
  // Appends {1: id, 2: text}.
  static WORD AddNamed(PrinterDataTable* table, WORD id, const char* text) {
    TableFieldDesc fields[] = {{1, 2, &id}, {2, WORD(strlen(text) + 1), text}};
    return TableAddRecord(table, 2, fields);
  }
  // The ids of the records, walking from the first.
  static std::vector<WORD> Ids(PrinterDataTable* table) {
    std::vector<WORD> ids;
    for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
      WORD id = 0;
      EXPECT_EQ(TableGetWordField(table, 1, &id), 1);
      ids.push_back(id);
    }
    return ids;
  }
  std::vector<WORD> StoredIds() {
    PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
    std::vector<WORD> ids = Ids(table);
    ClosePrinterDataTable(table);
    return ids;
  }

  int64_t globalBefore_ = 0, localBefore_ = 0;
};

TEST_F(RecordTableTest, TheExampleRecordIsStoredByteForByte) {
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
  ASSERT_NE(table, nullptr);
  WORD five = 5;
  TableFieldDesc fields[] = {{1, 2, &five}, {2, 2, "A"}};
  ASSERT_EQ(TableAddRecord(table, 2, fields), 1);
  EXPECT_EQ(table->current, table->base);  // the cursor stands on the new record
  EXPECT_EQ(table->size, 21u);
  ClosePrinterDataTable(table);
  EXPECT_EQ(Stored(), kExampleRecord);

  // And it reads back.
  table = OpenPrinterDataTable(kPrinter, kTable);
  ASSERT_EQ(TableFirstRecord(table), 1);
  const BYTE* data = nullptr;
  WORD length = 0;
  ASSERT_EQ(TableGetFieldData(table, 2, &data, &length), 1);
  EXPECT_EQ(length, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "A");
  EXPECT_EQ(data, table->base + 13);
  WORD id = 0;
  EXPECT_EQ(TableGetWordField(table, 1, &id), 1);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(TableNextRecord(table), 0);
  EXPECT_EQ(table->current, table->base + table->size);
  ClosePrinterDataTable(table);
}

TEST_F(RecordTableTest, AMissingValueOpensEmptyAndIsNotWrittenBack) {
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->printerName, kPrinter);
  EXPECT_STREQ(table->tableName, kTable);
  EXPECT_EQ(table->size, 0u);
  EXPECT_EQ(table->block, nullptr);
  EXPECT_EQ(TableFirstRecord(table), 0);
  const BYTE* data = table->base + 1;  // any non-null value
  EXPECT_EQ(TableGetField(table, 1, &data), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(TableNextRecord(table), 0);
  TableDeleteRecord(table);
  TableClear(table);  // clearing an empty table is no change
  EXPECT_EQ(table->modified, 0u);
  ClosePrinterDataTable(table);
  EXPECT_FALSE(Stored());
}

TEST_F(RecordTableTest, EveryOperationAcceptsANullHandle) {
  const BYTE* data = nullptr;
  EXPECT_EQ(TableFirstRecord(nullptr), 0);
  EXPECT_EQ(TableNextRecord(nullptr), 0);
  EXPECT_EQ(TableGetField(nullptr, 1, &data), 0);
  EXPECT_EQ(TableAddRecord(nullptr, 1, nullptr), 0);
  EXPECT_EQ(RewindTable(nullptr), 0);
  EXPECT_EQ(AdvanceTable(nullptr), 0);
  TableDeleteRecord(nullptr);
  TableClear(nullptr);
  DeleteCurrentTableRecord(nullptr);
  ClosePrinterDataTable(nullptr);
  // A name the handle cannot hold gives no handle rather than another value's table.
  EXPECT_EQ(OpenPrinterDataTable(kPrinter, "A table name of thirty-two chars"), nullptr);
  PrinterDataTable* longest = OpenPrinterDataTable(kPrinter, "A table name of thirty-one char");
  EXPECT_NE(longest, nullptr);
  ClosePrinterDataTable(longest);
}

TEST_F(RecordTableTest, DeletesAreWrittenBackAndLeaveTheCursorOnTheNextRecord) {
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
  AddNamed(table, 1, "one");
  AddNamed(table, 2, "two");
  AddNamed(table, 3, "three");
  ClosePrinterDataTable(table);
  EXPECT_EQ(StoredIds(), (std::vector<WORD>{1, 2, 3}));

  // The middle one: the cursor then stands on the third.
  table = OpenPrinterDataTable(kPrinter, kTable);
  ASSERT_EQ(TableFirstRecord(table), 1);
  ASSERT_EQ(TableNextRecord(table), 1);
  TableDeleteRecord(table);
  WORD id = 0;
  EXPECT_EQ(TableGetWordField(table, 1, &id), 1);
  EXPECT_EQ(id, 3);
  ClosePrinterDataTable(table);
  EXPECT_EQ(StoredIds(), (std::vector<WORD>{1, 3}));
  EXPECT_EQ(Stored()->size(), 23u + 25u);  // {1, "one"} and {3, "three"}

  // The last one: the cursor stands past the end, where no field is found.
  table = OpenPrinterDataTable(kPrinter, kTable);
  TableFirstRecord(table);
  TableNextRecord(table);
  DeleteCurrentTableRecord(table);
  EXPECT_EQ(table->current, table->base + table->size);
  const BYTE* data;
  EXPECT_EQ(TableGetField(table, 1, &data), 0);
  ClosePrinterDataTable(table);
  EXPECT_EQ(StoredIds(), (std::vector<WORD>{1}));

  // The only one: an empty value of length 0 is written.
  table = OpenPrinterDataTable(kPrinter, kTable);
  TableFirstRecord(table);
  TableDeleteRecord(table);
  EXPECT_EQ(table->size, 0u);
  EXPECT_EQ(table->block, nullptr);
  EXPECT_EQ(table->current, nullptr);
  ClosePrinterDataTable(table);
  ASSERT_TRUE(Stored());
  EXPECT_TRUE(Stored()->empty());
}

TEST_F(RecordTableTest, ClearingWritesAnEmptyValueOnlyWhenThereWasSomething) {
  Store(kExampleRecord);
  ClearNamedTable(kPrinter, kTable);
  ASSERT_TRUE(Stored());
  EXPECT_TRUE(Stored()->empty());

  // An empty table is not changed by clearing: the value is not written at all.
  standin::spooler::DeleteData(kPrinter, kTable);
  ClearNamedTable(kPrinter, kTable);
  EXPECT_FALSE(Stored());

  // Adding after a clear starts a new block of exactly the record.
  Store(kExampleRecord);
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
  TableClear(table);
  AddNamed(table, 9, "nine");
  ClosePrinterDataTable(table);
  EXPECT_EQ(StoredIds(), (std::vector<WORD>{9}));
  EXPECT_EQ(Stored()->size(), 7u + 7 + 10);
}

TEST_F(RecordTableTest, OfTwoHandlesOnOneTableTheLastCloseWins) {
  AddNamed(nullptr, 0, "");  // a null handle changes nothing
  PrinterDataTable* first = OpenPrinterDataTable(kPrinter, kTable);
  PrinterDataTable* second = OpenPrinterDataTable(kPrinter, kTable);
  AddNamed(first, 1, "first");
  AddNamed(second, 2, "second");
  ClosePrinterDataTable(second);
  EXPECT_EQ(StoredIds(), (std::vector<WORD>{2}));
  ClosePrinterDataTable(first);
  EXPECT_EQ(StoredIds(), (std::vector<WORD>{1}));
}

TEST_F(RecordTableTest, FieldLookupFindsTheFirstOfAKeyAndEmptyData) {
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
  WORD a = 0x1111, b = 0x2222;
  TableFieldDesc fields[] = {{4, 0, nullptr}, {7, 2, &a}, {7, 2, &b}, {0x8001, 2, &a}};
  ASSERT_EQ(TableAddRecord(table, 4, fields), 1);
  const BYTE* data = nullptr;
  WORD length = 99;
  ASSERT_EQ(TableGetFieldData(table, 4, &data, &length), 1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(data, table->base + 2 + 4);  // just behind its header
  EXPECT_EQ(table->base[4], 5);          // its step
  WORD value = 0;
  EXPECT_EQ(TableGetWordField(table, 7, &value), 1);
  EXPECT_EQ(value, 0x1111);
  // Stored keys are compared as signed values: 0x8001 is never found.
  EXPECT_EQ(TableGetField(table, 0x8001, &data), 0);
  EXPECT_EQ(TableGetWordField(table, 4, &value), 0);  // too short for a word
  ClosePrinterDataTable(table);
}

TEST_F(RecordTableTest, AddsLongerThanTheLengthWordAreRefused) {
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
  std::vector<BYTE> big(65535, 0xA5);
  // One field: 7 + (L + 5) bytes; 65,523 fills the length word exactly.
  TableFieldDesc exact[] = {{1, 65523, big.data()}};
  TableFieldDesc over[] = {{1, 65524, big.data()}};
  TableFieldDesc twoHalves[] = {{1, 32765, big.data()}, {2, 32765, big.data()}};
  TableFieldDesc keyZero[] = {{0, 2, big.data()}};
  TableFieldDesc noData[] = {{1, 4, nullptr}};
  EXPECT_EQ(TableAddRecord(table, 1, over), 0);
  EXPECT_EQ(TableAddRecord(table, 2, twoHalves), 0);
  EXPECT_EQ(TableAddRecord(table, 1, keyZero), 0);
  EXPECT_EQ(TableAddRecord(table, 1, noData), 0);
  EXPECT_EQ(TableAddRecord(table, 0, exact), 0);
  EXPECT_EQ(table->size, 0u);
  EXPECT_EQ(table->modified, 0u);
  ASSERT_EQ(TableAddRecord(table, 1, exact), 1);
  EXPECT_EQ(table->size, 65535u);
  AddNamed(table, 2, "after");
  ClosePrinterDataTable(table);
  ASSERT_EQ(Stored()->size(), 65535u + 25);
  EXPECT_EQ((*Stored())[0], 0xFF);
  EXPECT_EQ((*Stored())[1], 0xFF);
  EXPECT_EQ(StoredIds().size(), 2u);
}

TEST_F(RecordTableTest, ADamagedStoredValueEndsTheWalkAndLosesOnlyTheDamage) {
  for (const zbtest::DamagedTable& damaged : zbtest::kDamagedTables) {
    SCOPED_TRACE(damaged.what);
    Store(zbtest::WithTail(damaged.tail));
    PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
    EXPECT_EQ(table->size, kExampleRecord.size());
    EXPECT_EQ(Ids(table), (std::vector<WORD>{5}));
    ClosePrinterDataTable(table);
    // Reading changes nothing in the store.
    EXPECT_EQ(Stored(), zbtest::WithTail(damaged.tail));

    // The next change writes the good records and the new one.
    table = OpenPrinterDataTable(kPrinter, kTable);
    AddNamed(table, 6, "six");
    ClosePrinterDataTable(table);
    EXPECT_EQ(StoredIds(), (std::vector<WORD>{5, 6}));

    // Damage from the first byte on: an empty table.
    Store(damaged.tail);
    table = OpenPrinterDataTable(kPrinter, kTable);
    EXPECT_EQ(table->size, 0u);
    EXPECT_EQ(TableFirstRecord(table), 0);
    ClosePrinterDataTable(table);
  }
}

TEST_F(RecordTableTest, MemoryThatRunsOutLeavesTheTableAsItWas) {
  Store(kExampleRecord);
  // No block for the value: the table opens empty, and the value stays.
  standin::memory::FailAllocationAfter(2);  // the handle and the name copy succeed
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->size, 0u);
  ClosePrinterDataTable(table);
  EXPECT_EQ(Stored(), kExampleRecord);

  // No handle at all.
  standin::memory::FailAllocationAfter(0);
  EXPECT_EQ(OpenPrinterDataTable(kPrinter, kTable), nullptr);

  // A growth that fails: 0, and the table and its cursor as before.
  table = OpenPrinterDataTable(kPrinter, kTable);
  standin::memory::FailAllocationAfter(0);
  EXPECT_EQ(AddNamed(table, 7, "seven"), 0);
  EXPECT_EQ(table->size, kExampleRecord.size());
  EXPECT_EQ(table->current, table->base);
  EXPECT_EQ(table->modified, 0u);
  EXPECT_EQ(Ids(table), (std::vector<WORD>{5}));

  // A shrink that fails keeps the larger block; the table is the smaller one.
  AddNamed(table, 8, "eight");
  TableFirstRecord(table);
  standin::memory::FailAllocationAfter(0);
  TableDeleteRecord(table);
  EXPECT_EQ(table->size, 7u + 7 + 11);
  EXPECT_EQ(Ids(table), (std::vector<WORD>{8}));
  ClosePrinterDataTable(table);
  EXPECT_EQ(StoredIds(), (std::vector<WORD>{8}));
}

TEST_F(RecordTableTest, TheTableIsHeldInOneLockedMovableBlock) {
  Store(kExampleRecord);
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, kTable);
  EXPECT_EQ(UsageOf(Kind::Global).liveBlocks, globalBefore_ + 1);
  EXPECT_NE(static_cast<void*>(table->base), table->block);
  EXPECT_EQ(GlobalHandle(table->base), table->block);
  EXPECT_EQ(GlobalSize(table->block), kExampleRecord.size());
  // Growing and shrinking by exactly the record.
  AddNamed(table, 2, "two");
  EXPECT_EQ(GlobalSize(table->block), kExampleRecord.size() + 23);
  EXPECT_EQ(GlobalHandle(table->base), table->block);
  TableFirstRecord(table);
  TableDeleteRecord(table);
  EXPECT_EQ(GlobalSize(table->block), 23u);
  ClosePrinterDataTable(table);
}

}  // namespace
