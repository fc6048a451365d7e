// The spooler's forms: built-in forms of a fresh machine, user forms added and deleted,
// the enumeration's size protocol, and the list seen by a second handle.
#include "support/machine.h"

#include <standin/spooler_store.h>
#include <win/kernel.h>
#include <win/files.h>
#include <win/spooler.h>

#include <string>
#include <vector>

namespace {

// Checks the spooler's form calls through one printer handle that SetUp opens on a printer it has
// just added. Add fills a FORM_INFO_1W and passes it to AddFormW, and Forms runs the two-call
// enumeration and copies the result out, so a list taken before a change stays as it was and must
// be fetched again afterwards. The number of built-in forms is measured rather than fixed, and the
// user forms are found by counting on from it.
class FormsTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    standin::spooler::Printer printer;
    printer.name = "Office";
    printer.driver = "Zembrik XL 4500";
    standin::spooler::AddPrinter(printer);
    // The open finds the printer by name, so it has to come after AddPrinter; it also shows that
    // the add worked, since that result isn't looked at.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, nullptr));
  }
  void TearDown() override {
    // The handle is closed while the machine it belongs to is still set up.
    ClosePrinter(printer_);
    MachineTest::TearDown();
  }

  // An owned copy of one FORM_INFO_1W. The name is copied because pName doesn't outlive the buffer
  // that Forms fills.
  struct Entry {
    DWORD flags;
    std::u16string name;
    SIZEL size;
    RECTL area;
  };
  std::vector<Entry> Forms() {
    // The count starts at 7 so that the zero expected below must have been written by the call.
    DWORD needed = 0, count = 7;
    // The size query has to fail and report the bytes needed. These checks are EXPECTs because an
    // ASSERT can't be used in a function that returns a value.
    EXPECT_FALSE(EnumFormsW(printer_, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 0u);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &count));
    std::vector<Entry> out;
    auto* forms = reinterpret_cast<FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) out.push_back({forms[i].Flags, forms[i].pName, forms[i].Size, forms[i].ImageableArea});
    return out;
  }
  BOOL Add(const char16_t* name, LONG cx, LONG cy, RECTL area) {
    FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(name), {cx, cy}, area};
    return AddFormW(printer_, 1, reinterpret_cast<BYTE*>(&form));
  }

  HANDLE printer_ = nullptr;
};

TEST_F(FormsTest, AFreshMachineListsItsBuiltInForms) {
  auto forms = Forms();
  ASSERT_GT(forms.size(), 40u);
  EXPECT_EQ(forms[0].name, u"Letter");
  EXPECT_EQ(forms[0].flags, DWORD(FORM_BUILTIN));
  // Form sizes are in thousandths of a millimetre: 8.5 inches is 215.9 mm, hence 215900, and 11
  // inches is 279400.
  EXPECT_EQ(forms[0].size.cx, 215900);
  EXPECT_EQ(forms[0].size.cy, 279400);
  EXPECT_EQ(forms[0].area.right, 215900);
  for (const Entry& f : forms) EXPECT_EQ(f.flags, DWORD(FORM_BUILTIN));
}

TEST_F(FormsTest, UserFormsFollowTheBuiltInOnesInTheOrderAdded) {
  // This count is also the index of the first user form.
  size_t builtin = Forms().size();
  ASSERT_TRUE(Add(u"Label 100x150", 100000, 150000, {0, 0, 100000, 150000}));
  // The area is 1000 inside the sheet on each side, so 55000 - 1000 gives the bottom of 54000
  // checked below, which can't be mistaken for the sheet's height.
  ASSERT_TRUE(Add(u"Card", 90000, 55000, {1000, 1000, 89000, 54000}));
  auto forms = Forms();
  ASSERT_EQ(forms.size(), builtin + 2);
  EXPECT_EQ(forms[builtin].name, u"Label 100x150");
  EXPECT_EQ(forms[builtin].flags, DWORD(FORM_USER));
  EXPECT_EQ(forms[builtin + 1].name, u"Card");
  EXPECT_EQ(forms[builtin + 1].area.left, 1000);
  EXPECT_EQ(forms[builtin + 1].area.bottom, 54000);

  // A second handle, as another process would open it, sees the same list.
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Office"), &other, nullptr));
  DWORD needed = 0, count = 0;
  EnumFormsA(other, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsA(other, 1, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, builtin + 2);
  EXPECT_STREQ(reinterpret_cast<FORM_INFO_1A*>(buffer.data())[builtin + 1].pName, "Card");
  ClosePrinter(other);

  // Deleting the first user form keeps the order of the others.
  ASSERT_TRUE(DeleteFormW(printer_, const_cast<LPWSTR>(u"label 100X150")));
  // With the label gone, Card moves from builtin + 1 to builtin.
  forms = Forms();
  ASSERT_EQ(forms.size(), builtin + 1);
  EXPECT_EQ(forms[builtin].name, u"Card");
}

TEST_F(FormsTest, RefusalsCarryThePlatformsErrors) {
  // The geometry rows break one rule each: a width of 0, a right edge of 1001 on a sheet 1000
  // wide, and a left edge of 500 beyond a right edge of 400.
  struct Case {
    const char16_t* name;
    LONG cx, cy;
    RECTL area;
    DWORD error;
  } cases[] = {
      {u"Letter", 1000, 1000, {0, 0, 1000, 1000}, ERROR_FILE_EXISTS},  // names match without regard to case
      {u"", 1000, 1000, {0, 0, 1000, 1000}, ERROR_INVALID_FORM_NAME},
      {u"Zero", 0, 1000, {0, 0, 0, 1000}, ERROR_INVALID_FORM_SIZE},
      {u"Outside", 1000, 1000, {0, 0, 1001, 1000}, ERROR_INVALID_FORM_SIZE},
      {u"Inverted", 1000, 1000, {500, 0, 400, 1000}, ERROR_INVALID_FORM_SIZE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    EXPECT_FALSE(Add(c.name, c.cx, c.cy, c.area));
    EXPECT_EQ(GetLastError(), c.error);
  }
  FORM_INFO_1W builtin{FORM_BUILTIN, const_cast<LPWSTR>(u"Mine"), {1000, 1000}, {0, 0, 1000, 1000}};
  EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<BYTE*>(&builtin)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // The same form was refused for its flag at level 1, so this error shows that the level is
  // checked first.
  EXPECT_FALSE(AddFormW(printer_, 2, reinterpret_cast<BYTE*>(&builtin)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));

  // A built-in form exists but can't be deleted, which gives a different error from a name that
  // isn't in the list.
  EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(u"A4")));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Nothing")));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));

  DWORD needed = 0, count = 0;
  // This would otherwise be a plain size query, so the handle is checked before the buffer.
  EXPECT_FALSE(EnumFormsW(nullptr, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
