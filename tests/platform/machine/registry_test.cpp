// Registry functions over the machine's registry store.
#include "support/machine.h"

#include <standin/registry_store.h>
#include <win/registry.h>

#include <cstring>

namespace {

class RegistryTest : public zbtest::MachineTest {};

TEST_F(RegistryTest, CreateReportsWhetherTheKeyIsNew) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zembrik\\DrvCfg\\P1", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  // The first call created this parent on the way to P1, so opening it reports an existing key.
  // The lower-case path also shows that key names match without regard to case.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\zembrik", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
  // A key with a sub-key cannot be deleted; the leaf can.
  EXPECT_EQ(RegDeleteKeyA(key, "DrvCfg"), LONG(ERROR_ACCESS_DENIED));
  // Sub-key paths are relative to the open handle. The repeated delete proves that the leaf is
  // really gone.
  EXPECT_EQ(RegDeleteKeyA(key, "DrvCfg\\P1"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(key, "DrvCfg\\P1"), LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), LONG(ERROR_INVALID_HANDLE));
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &missing), LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(missing, nullptr);
}

TEST_F(RegistryTest, KeysAreCreatedOnlyUnderAKeyOpenedWithTheRightToDoSo) {
  // The refused access comes first. In the last pass the child already exists from the pass
  // before, so success there covers opening it.
  for (REGSAM access : {REGSAM(KEY_READ), REGSAM(KEY_READ | KEY_CREATE_SUB_KEY), REGSAM(KEY_ALL_ACCESS)}) {
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, access, &parent), ERROR_SUCCESS);
    HKEY child = nullptr;
    LONG rc = RegCreateKeyExA(parent, "Zembrik", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
    if (access & KEY_CREATE_SUB_KEY) {
      EXPECT_EQ(rc, ERROR_SUCCESS) << access;
      RegCloseKey(child);
    } else {
      EXPECT_EQ(rc, LONG(ERROR_ACCESS_DENIED));
      EXPECT_EQ(child, nullptr);
    }
    RegCloseKey(parent);
  }
}

TEST_F(RegistryTest, QueryFollowsTheSizeProtocolAndConvertsText) {
  // The literal is split because a hex escape takes as many hex digits as follow, and the "a" of
  // "ais" would be read as one. The store is given UTF-8.
  standin::registry::SetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Language", "Fran\xc3\xa7" "ais");
  standin::registry::SetDword("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "Debug", 7);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zembrik", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // With no buffer, a size query succeeds and reports the bytes needed.
  ASSERT_EQ(RegQueryValueExA(key, "Language", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(size, 9u);  // ANSI text with its terminator
  char small[4];
  DWORD smallSize = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "Language", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &smallSize),
            LONG(ERROR_MORE_DATA));
  // The failed read replaces the capacity of 4 with the full size: eight characters and a
  // terminator.
  EXPECT_EQ(smallSize, 9u);
  char text[16];
  // The size is both input and output, so it must be set back to the buffer's capacity before each
  // read.
  size = sizeof text;
  ASSERT_EQ(RegQueryValueExA(key, "Language", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "Fran\xe7" "ais");  // code page 1252
  WCHAR wide[16];
  size = sizeof wide;
  ASSERT_EQ(RegQueryValueExW(key, u"Language", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
  // Nine UTF-16 units of two bytes, terminator included.
  EXPECT_EQ(size, 18u);
  EXPECT_EQ(std::u16string(wide), u"Fran\u00e7ais");
  DWORD value = 0;
  // Left at 18 from the wide read, the size would overstate the four bytes of value.
  size = sizeof value;
  ASSERT_EQ(RegQueryValueExA(key, "Debug", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);
}

TEST_F(RegistryTest, SetEnumerateAndDeleteValues) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zembrik\\Printers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const char text[] = "on";
  // The size is in bytes and counts the terminator: "on" plus one is 3, which the store widens to
  // 6.
  ASSERT_EQ(RegSetValueExA(key, "Mode", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 3), ERROR_SUCCESS);
  BYTE blob[3] = {1, 2, 3};
  ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
  auto stored = standin::registry::GetValue("HKEY_CURRENT_USER\\Software\\Zembrik\\Printers", "Mode");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->data.size(), 6u);  // kept wide, with the terminator

  char name[32];
  DWORD nameSize = sizeof name, type = 0, dataSize = 0;
  // Values are listed in the order they were set, so index 1 is "Blob". A null data pointer asks
  // for the data size alone.
  ASSERT_EQ(RegEnumValueA(key, 1, name, &nameSize, nullptr, &type, nullptr, &dataSize), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Blob");
  // On input the name size counts room for the terminator; on return it does not.
  EXPECT_EQ(nameSize, 4u);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(dataSize, 3u);
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_NO_MORE_ITEMS));
  // Two characters cannot hold "Mode" and its terminator, which need five.
  nameSize = 2;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_MORE_DATA));

  EXPECT_EQ(RegDeleteValueA(key, "Mode"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "Mode"), LONG(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);

  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zembrik", 0, KEY_READ, &parent), ERROR_SUCCESS);
  nameSize = sizeof name;
  ASSERT_EQ(RegEnumKeyExA(parent, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Printers");
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(parent, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_NO_MORE_ITEMS));
  RegCloseKey(parent);
}

}  // namespace
