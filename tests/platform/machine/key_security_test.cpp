// Key security and the registry connection of the stand-in's registry.
#include <standin/registry_store.h>
#include <win/files.h>
#include <win/registry.h>

#include <cstring>
#include <vector>

#include "support/machine.h"

namespace {

class KeySecurityTest : public zbtest::MachineTest {
 protected:
  HKEY Create(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  static std::vector<BYTE> Descriptor(HKEY key) {
    DWORD size = 0;
    EXPECT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size), LONG(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> bytes(size);
    EXPECT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, bytes.data(), &size), ERROR_SUCCESS);
    return bytes;
  }

  // A self-relative descriptor whose list has one entry with the given access mask.
  static std::vector<BYTE> OneEntry(DWORD mask) {
    std::vector<BYTE> d(20 + 8 + 20, 0);
    SECURITY_DESCRIPTOR_RELATIVE header = {SECURITY_DESCRIPTOR_REVISION, 0, SE_SELF_RELATIVE | SE_DACL_PRESENT,
                                           0, 0, 0, 20};
    memcpy(d.data(), &header, sizeof header);
    ACL acl = {ACL_REVISION, 0, 28, 1, 0};
    memcpy(d.data() + 20, &acl, sizeof acl);
    BYTE ace[20] = {ACCESS_ALLOWED_ACE_TYPE, 0, 20, 0};
    memcpy(ace + 4, &mask, 4);
    const BYTE sid[12] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};  // the local system
    memcpy(ace + 8, sid, sizeof sid);
    memcpy(d.data() + 28, ace, sizeof ace);
    return d;
  }
};

TEST_F(KeySecurityTest, AccessListsAreReadAndWrittenAsOpaqueDescriptors) {
  HKEY a = Create("SOFTWARE\\A");
  HKEY b = Create("SOFTWARE\\B");
  std::vector<BYTE> initial = Descriptor(a);
  ASSERT_GE(initial.size(), 28u);
  SECURITY_DESCRIPTOR_RELATIVE header;
  memcpy(&header, initial.data(), sizeof header);
  EXPECT_EQ(header.Revision, SECURITY_DESCRIPTOR_REVISION);
  EXPECT_EQ(header.Control & (SE_SELF_RELATIVE | SE_DACL_PRESENT), SE_SELF_RELATIVE | SE_DACL_PRESENT);
  EXPECT_EQ(header.Dacl, 20u);
  EXPECT_EQ(Descriptor(b), initial);  // every new key starts with the default list

  std::vector<BYTE> mine = OneEntry(KEY_READ);
  ASSERT_EQ(RegSetKeySecurity(a, DACL_SECURITY_INFORMATION, mine.data()), ERROR_SUCCESS);
  EXPECT_EQ(Descriptor(a), mine);
  // Copied from key to key through a handle of each, and kept for other handles.
  ASSERT_EQ(RegSetKeySecurity(b, DACL_SECURITY_INFORMATION, Descriptor(a).data()), ERROR_SUCCESS);
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\b", 0, KEY_READ, &again), ERROR_SUCCESS);
  EXPECT_EQ(Descriptor(again), mine);
  RegCloseKey(again);

  // A buffer one byte short is refused with the size needed.
  DWORD size = DWORD(mine.size() - 1);
  std::vector<BYTE> small(size);
  EXPECT_EQ(RegGetKeySecurity(a, DACL_SECURITY_INFORMATION, small.data(), &size), LONG(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, mine.size());

  // Malformed lists and other parts of the descriptor are refused; the key keeps its list.
  std::vector<BYTE> bad = OneEntry(KEY_READ);
  bad[20 + 4] = 2;  // two entries in a list that holds one
  EXPECT_EQ(RegSetKeySecurity(a, DACL_SECURITY_INFORMATION, bad.data()), LONG(ERROR_INVALID_ACL));
  bad = OneEntry(KEY_READ);
  bad[28 + 2] = 24;  // an entry that runs past the list
  EXPECT_EQ(RegSetKeySecurity(a, DACL_SECURITY_INFORMATION, bad.data()), LONG(ERROR_INVALID_ACL));
  bad = OneEntry(KEY_READ);
  bad[20] = 7;  // unknown list revision
  EXPECT_EQ(RegSetKeySecurity(a, DACL_SECURITY_INFORMATION, bad.data()), LONG(ERROR_INVALID_ACL));
  EXPECT_EQ(RegSetKeySecurity(a, OWNER_SECURITY_INFORMATION, mine.data()), LONG(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegGetKeySecurity(a, SACL_SECURITY_INFORMATION, nullptr, &size), LONG(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Descriptor(a), mine);

  // The list goes with the key: a key made again under the same name has the default.
  RegCloseKey(a);
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A"), ERROR_SUCCESS);
  a = Create("SOFTWARE\\A");
  EXPECT_EQ(Descriptor(a), initial);
  RegCloseKey(a);
  RegCloseKey(b);
}

TEST_F(KeySecurityTest, TheLocalMachineIsReachedByConnection) {
  HKEY machine = nullptr, users = nullptr, none = nullptr;
  ASSERT_EQ(RegConnectRegistryA(nullptr, HKEY_LOCAL_MACHINE, &machine), ERROR_SUCCESS);
  ASSERT_EQ(RegConnectRegistryA("", HKEY_USERS, &users), ERROR_SUCCESS);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(machine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExA(users, ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegCloseKey(machine), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(users), ERROR_SUCCESS);
  EXPECT_EQ(RegConnectRegistryA("\\\\other", HKEY_LOCAL_MACHINE, &none), LONG(ERROR_BAD_NETPATH));
  EXPECT_EQ(RegConnectRegistryA(nullptr, HKEY_CURRENT_USER, &none), LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(none, nullptr);
}

}  // namespace
