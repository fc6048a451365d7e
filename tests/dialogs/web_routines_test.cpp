// The web-access routines that need no sheet: the product codes, the address check and
// escaping of the redirect page, and the program of the registry's HTML association.
#include "support/machine.h"

#include <dialogs/web_access.h>
#include <standin/system.h>
#include <win/registry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Calls the routines directly and compares their results with tables. Product codes and addresses
// need no fixture, while the association tests run on a machine whose registry and files they fill
// themselves. A model word may map to another code, as 2 gives 17, or come back unchanged, as 300
// does.
TEST(WebRoutinesTest, ProductCodesFollowTheModelWord) {
  const std::pair<WORD, int> rows[] = {{0, 10}, {1, 10}, {2, 17}, {3, 6},   {4, 3},   {7, 1},  {8, 0},
                                       {11, 18}, {12, 10}, {19, 10}, {20, 20}, {25, 25}, {300, 300}};
  for (auto [word, code] : rows) EXPECT_EQ(WebProductCode(word), code) << word;
}

// The scheme is matched in any case but kept as written. Unsuitable characters become the percent
// codes of their UTF-8 bytes: U+20AC gives %E2%82%AC. "&" turns into "&amp;" instead, because the
// address lands in an HTML attribute.
TEST(WebRoutinesTest, OnlyHttpAddressesWithAHostReachTheRedirectPageEscaped) {
  const std::pair<const char16_t*, const char*> rows[] = {
      {u"HTTP://x/a b", "HTTP://x/a%20b"},
      {u"https://x/\"><script>", "https://x/%22%3E%3Cscript%3E"},
      {u"http://x/?a=1&b=2", "http://x/?a=1&amp;b=2"},
      {u"http://x/\\^`{|}", "http://x/%5C%5E%60%7B%7C%7D"},
      {u"http://x/\u00e9\u20ac", "http://x/%C3%A9%E2%82%AC"},
      {u"http://x/\U0001F600", "http://x/%F0%9F%98%80"},
      {u"http://x/\t", "http://x/%09"},
      {u"javascript:alert(1)", nullptr},
      {u"file:///C:/", nullptr},
      {u"http://", nullptr},
      {u"http:///path", nullptr},
      {u"", nullptr},
  };
  for (auto [url, expected] : rows) {
    std::string out;
    bool ok = MakeRedirectAddress(reinterpret_cast<const WCHAR*>(url), &out);
    EXPECT_EQ(ok, expected != nullptr) << standin::WideToUtf8(url);
    if (expected) EXPECT_EQ(out, expected) << standin::WideToUtf8(url);
  }
  // A lone surrogate is no character.
  const WCHAR broken[] = {u'h', u't', u't', u'p', u':', u'/', u'/', u'x', 0xD800, 0};
  std::string out;
  EXPECT_FALSE(MakeRedirectAddress(broken, &out));
}

class HtmlAssociationTest : public zbtest::MachineTest {
 protected:
  static void Set(const std::u16string& key, const std::u16string& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(k);
  }
  // The file only has to exist; its content is never run here.
  static void Plant(const std::string& path) {
    std::string host = standin::MapPath(std::string_view(path));
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host) << "program";
  }
};

// The return value tells which extension names a class: 1 for ".htm", 2 for ".html", 0 for
// neither. Whether the command is usable shows only in the program text, so a refused command
// still returns 1 with an empty program.
TEST_F(HtmlAssociationTest, TheCommandsProgramIsTakenAsTheInterpreterWould) {
  Plant("C:\\Browser\\b.exe");
  Plant("C:\\Program Files\\B\\b.exe");
  struct Row {
    const char16_t* command;
    const char* program;  // "" when it is not taken
  };
  const Row rows[] = {
      {u"\"C:\\Program Files\\B\\b.exe\" \"%1\"", "C:\\Program Files\\B\\b.exe"},
      {u"C:\\Browser\\b.exe %1", "C:\\Browser\\b.exe"},
      {u"C:\\Browser\\b.exe -nohome", "C:\\Browser\\b.exe"},
      {u"C:\\Browser\\b.exe\t\"%1\"", "C:\\Browser\\b.exe"},
      {u"\"C:\\Program Files\\B\\b.exe", ""},  // no closing quote
      {u"C:\\Missing\\b.exe %1", ""},
  };
  Set(u".htm", u"htmlfile");
  // Shared by all rows, so an empty result after a filled one proves that the routine clears the
  // buffer.
  WCHAR program[MAX_PATH];
  for (const Row& row : rows) {
    Set(u"htmlfile\\shell\\open\\command", row.command);
    EXPECT_EQ(FindHtmlOpenCommand(program, MAX_PATH), 1) << standin::WideToUtf8(row.command);
    EXPECT_EQ(standin::WideToUtf8(program), row.program) << standin::WideToUtf8(row.command);
  }
  // Only ".html" names a class; none at all.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ".htm");
  // The class and its command are still registered here; without an extension that names them they
  // do not count.
  EXPECT_EQ(FindHtmlOpenCommand(program, MAX_PATH), 0);
  Set(u".html", u"htmlfile");
  EXPECT_EQ(FindHtmlOpenCommand(program, MAX_PATH), 2);
}

}  // namespace
