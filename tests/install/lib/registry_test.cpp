// Registry and RegistryValue against the stand-in's registry.
#include "install/lib/registry.h"

#include <standin/kernel_object.h>
#include <standin/registry_store.h>

#include <cstring>
#include <memory>
#include <vector>

#include "install/install_test.h"

namespace {

using standin::registry::GetValue;

class RegistryAccessTest : public zbtest::InstallTest {
 protected:
  // Reads the access list of a key below HKEY_LOCAL_MACHINE in two steps: the call without a
  // buffer only reports the size needed, and the second fills a vector of that size. The bytes are
  // a whole security descriptor, header included, so two keys can be compared with == and one
  // result can be written back with RegSetKeySecurity.
  static std::vector<BYTE> Dacl(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key), ERROR_SUCCESS) << path;
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> bytes(size);
    EXPECT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, bytes.data(), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    return bytes;
  }
};

// Each row takes one value through its whole life: create the key, write, look in the store under
// the full root name, read back, delete. The HKCR row shows that classes are stored under the
// machine's SOFTWARE\Classes.
TEST_F(RegistryAccessTest, RootNamesInAnyCase) {
  struct Case {
    const char* root;
    const char* key;
    const char* storedAt;
  } cases[] = {
      {"HKLM", "SOFTWARE\\Test", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Test"},
      {"hklm", "SOFTWARE\\Test2", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Test2"},
      {"HKCU", "Software\\Test", "HKEY_CURRENT_USER\\Software\\Test"},
      {"Hku", ".Default\\Software\\Test", "HKEY_USERS\\.Default\\Software\\Test"},
      {"HKCR", ".zbq", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.zbq"},
      {"hkcc", "Software\\Test", "HKEY_CURRENT_CONFIG\\Software\\Test"},
  };
  for (const Case& c : cases) {
    // A new object for each row means that no root key cached for an earlier row can help a later
    // one.
    Registry registry;
    ASSERT_TRUE(registry.CreateKey(c.root, c.key)) << c.root;
    RegistryValue value;
    value.type = RegistryValue::kString;
    value.string = c.root;
    // CreateKey has to come first, since WriteValue does not create a missing key.
    ASSERT_TRUE(registry.WriteValue(c.root, c.key, "Name", value)) << c.root;
    EXPECT_TRUE(GetValue(c.storedAt, "Name")) << c.root;
    EXPECT_EQ(registry.ReadString(c.root, c.key, "Name"), c.root);
    // Written as "Name" and found as "name": value names are matched without regard to case.
    EXPECT_TRUE(registry.ValueExists(c.root, c.key, "name"));
    EXPECT_TRUE(registry.DeleteValue(c.root, c.key, "Name"));
    EXPECT_FALSE(registry.ValueExists(c.root, c.key, "Name"));
  }
  // The last look-up of each row missed its deleted value, and such a miss leaves no line in the
  // log.
  EXPECT_EQ(LogText(), "");

  Registry registry;
  RegistryValue value;
  // Only the short root names are known here. The long form fails in both calls, and each adds its
  // own line, hence the same text twice.
  EXPECT_FALSE(registry.CreateKey("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test"));
  EXPECT_FALSE(registry.ReadValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test", "Name", value));
  EXPECT_EQ(LogText(),
            "Registry::getRootKey: invalid root key HKEY_LOCAL_MACHINE\r\n"
            "Registry::getRootKey: invalid root key HKEY_LOCAL_MACHINE\r\n");
}

TEST_F(RegistryAccessTest, CreateKeyMakesOnlyTheMissingKeysWithTheirParentsAccessList) {
  // Held by pointer so that the test can destroy it before its end and then count the key handles
  // that are left.
  auto registryHolder = std::make_unique<Registry>();
  Registry& registry = *registryHolder;
  ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\A"));
  // Give A a list of its own; the keys made below it take it over, A's siblings do not.
  std::vector<BYTE> own = Dacl("Software\\A");
  // The offset adds up the descriptor's header (20 bytes), the list's header (8) and the entry's
  // header (4), so byte 32 is the lowest byte of the mask. This holds while the list directly
  // follows the header, which fits a descriptor read for its DACL alone.
  own[20 + 8 + 4] = 0x01;  // the first entry's access mask, changed
  HKEY a = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\A", 0, KEY_ALL_ACCESS, &a), ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeySecurity(a, DACL_SECURITY_INFORMATION, own.data()), ERROR_SUCCESS);
  // This handle must be closed here, or it would be counted among the live keys at the end of the
  // test.
  RegCloseKey(a);

  // One call makes both B and C, and the trailing backslash does no harm. C gets the changed list
  // by way of B, which took it from A.
  ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\A\\B\\C\\"));
  EXPECT_EQ(Dacl("Software\\A\\B"), own);
  EXPECT_EQ(Dacl("Software\\A\\B\\C"), own);
  ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\Sibling"));
  EXPECT_NE(Dacl("Software\\Sibling"), own);
  // A doubled backslash ends the walk, with success.
  EXPECT_TRUE(registry.CreateKey("HKLM", "Software\\A\\\\D"));
  EXPECT_FALSE(standin::registry::KeyExists("HKEY_LOCAL_MACHINE\\Software\\A\\D"));
  EXPECT_EQ(LogText(), "");
  EXPECT_EQ(standin::LiveObjects("key"), 1u);  // the cached machine root alone
  registryHolder.reset();
  EXPECT_EQ(standin::LiveObjects("key"), 0u);
}

TEST_F(RegistryAccessTest, ValuesAreReadByType) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Values";
  // All bits set, because ReadString prints a DWORD as a signed number: 0xFFFFFFFF comes back as
  // "-1".
  standin::registry::SetDword(key, "All", 0xFFFFFFFFu);
  standin::registry::SetString(key, "Text", "hello");
  const BYTE binary[] = {1, 2, 3};
  standin::registry::SetValue(key, "Bin", REG_BINARY, binary, sizeof binary);
  const char16_t multi[] = u"a\0b\0";
  // The literal adds a terminator of its own to the two written out, so the data is a, 0, b, 0, 0:
  // ten bytes with the double zero that ends a REG_MULTI_SZ.
  standin::registry::SetValue(key, "Multi", REG_MULTI_SZ, multi, sizeof multi);
  const char16_t expand[] = u"%SystemRoot%\\x";
  standin::registry::SetValue(key, "Expand", REG_EXPAND_SZ, expand, sizeof expand);
  // Malformed data: a string without its terminator, a DWORD of two bytes.
  const char16_t open[] = {u'a', u'b', u'c'};
  standin::registry::SetValue(key, "Open", REG_SZ, open, sizeof open);
  const BYTE shortWord[] = {0x34, 0x12};
  standin::registry::SetValue(key, "Short", REG_DWORD, shortWord, sizeof shortWord);
  standin::registry::SetValue(key, "Empty", REG_SZ, nullptr, 0);

  Registry registry;
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Values", "All"), "-1");
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Values", "Text"), "hello");
  // Environment variables are left as they stand; a caller that needs the real path has to expand
  // them.
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Values", "Expand"), "%SystemRoot%\\x");
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Values", "Open"), "abc");
  // The two bytes are taken in little-endian order with the missing upper half as zero: 0x34, 0x12
  // is 0x1234, which is 4660.
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Values", "Short"), "4660");
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Values", "Missing"), "");
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Missing", "Text"), "");
  RegistryValue value;
  // ReadValue accepts a multi-string and sets its type, while ReadString answers an empty string
  // for the same value. Callers that need the parts must use ReadValue.
  EXPECT_TRUE(registry.ReadValue("HKLM", "SOFTWARE\\Values", "Multi", value));
  EXPECT_EQ(value.type, RegistryValue::kMultiString);
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Values", "Multi"), "");
  // A value stored with no data at all is treated like a missing one by both calls, although the
  // store has an entry for it.
  EXPECT_FALSE(registry.ValueExists("HKLM", "SOFTWARE\\Values", "Empty"));
  EXPECT_FALSE(registry.ReadValue("HKLM", "SOFTWARE\\Values", "Empty", value));
  // Checked before the binary value is read, so the line expected afterwards can come only from
  // that read. All the misses above were silent.
  EXPECT_EQ(LogText(), "");
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Values", "Bin"), "");
  EXPECT_EQ(LogText(), "Registry::ReadValue: registry entry Bin had unsupported data type 3\r\n");
}

TEST_F(RegistryAccessTest, WritesGoIntoExistingKeysOnly) {
  Registry registry;
  RegistryValue number;
  number.type = RegistryValue::kNumber;
  number.number = 7;
  EXPECT_FALSE(registry.WriteValue("HKLM", "SOFTWARE\\NotThere", "N", number));
  EXPECT_EQ(LogText(), "");  // a missing key is no failure worth a line
  ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\There"));
  ASSERT_TRUE(registry.WriteValue("HKLM", "SOFTWARE\\There", "N", number));
  auto stored = GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\There", "N");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, DWORD(REG_DWORD));
  EXPECT_EQ(stored->data.size(), 4u);
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\There", "N"), "7");

  RegistryValue text;
  text.type = RegistryValue::kString;
  text.string = "caf\xE9";  // ANSI, stored wide with its terminator
  // The empty name addresses the key's default value.
  ASSERT_TRUE(registry.WriteValue("HKLM", "SOFTWARE\\There", "", text));
  stored = GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\There", "");
  ASSERT_TRUE(stored);
  // Four characters and the terminator at two bytes each make ten bytes; the ANSI byte 0xE9
  // becomes the wide character 0x00E9.
  EXPECT_EQ(stored->data, (std::vector<BYTE>{'c', 0, 'a', 0, 'f', 0, 0xE9, 0, 0, 0}));
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\There", ""), "caf\xE9");

  RegistryValue none;
  // A RegistryValue whose type was never set cannot be written. Unlike a missing key, a failure
  // inside an existing key is logged with its Windows code: 87 is an invalid parameter, and 2 in
  // the deletion below means not found.
  EXPECT_FALSE(registry.WriteValue("HKLM", "SOFTWARE\\There", "X", none));
  EXPECT_FALSE(registry.DeleteValue("HKLM", "SOFTWARE\\There", "Missing"));
  EXPECT_EQ(LogText(),
            "Registry::WriteValue: RegSetValueEx returned with code 87\r\n"
            "Registry::DeleteValue: RegDeleteValue returned error code2\r\n");
}

}  // namespace
