/*
 * Records the messages that reach windows of one test class, offers each to an optional per-window
 * handler and falls back to the default procedure. The log and the handler map are function
 * statics because the window procedure is a free callback with no fixture object to reach. SetUp
 * empties both before it registers the class; TearDown destroys leftover windows, checks for leaks
 * and recorded faults, then frees the loaded modules. The loaders put a copy of the fixture module
 * into the mapped system folder under the given name, so a test can have several distinct modules.
 */
#include "window_fixture.h"

#include <standin/system.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zbtest {

namespace {

std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> handlers;
  return handlers;
}

// Logs before asking the handler, so a message the handler swallows still appears in the log, and
// nested sends appear in order of arrival.
LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowTest::Log().push_back(Logged{window, message, wParam, lParam});
  auto it = Handlers().find(window);
  if (it != Handlers().end()) {
    // Works on a copy: a handler that calls Handle for its own window replaces the map entry,
    // which would destroy the function while it runs.
    Handler handler = it->second;
    LRESULT result = 0;
    if (handler(window, message, wParam, lParam, &result)) return result;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void WindowTest::SetUp() {
  MachineTest::SetUp();
  Log().clear();
  Handlers().clear();
  standin::ClearInputScript();
  standin::ClearWindowFaults();
  WNDCLASSW wc{};
  wc.lpfnWndProc = Record;
  // Room for two LONGs, at offsets 0 and 4; the window-long test depends on this size.
  wc.cbWndExtra = 8;
  wc.lpszClassName = kClass;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(6));
  ASSERT_NE(RegisterClassW(&wc), 0);
}

BOOL CALLBACK Collect(HWND w, LPARAM p) {
  reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
  return TRUE;
}

void WindowTest::TearDown() {
  std::vector<HWND> tops;
  // Gathers the handles first, so that no window is destroyed while the enumeration is still
  // walking them.
  EnumWindows(Collect, LPARAM(&tops));
  for (HWND w : tops) DestroyWindow(w);
  EXPECT_EQ(standin::LiveWindows(), 0u);
  EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(standin::WindowFaults(), std::vector<std::string>());
  Handlers().clear();
  standin::ClearInputScript();
  for (HMODULE m : modules_) FreeLibrary(m);
  modules_.clear();
  MachineTest::TearDown();
}

HMODULE WindowTest::LoadFixture(const std::string& name) {
  std::string target = std::string(standin::kSystemFolder) + "\\" + name;
  std::filesystem::copy_file(BinDir() + "/doubles/WINFIX.DLL", standin::MapPath(std::string_view(target)),
                             std::filesystem::copy_options::overwrite_existing);
  HMODULE m = LoadLibraryA(target.c_str());
  EXPECT_NE(m, nullptr) << target;
  if (m) modules_.push_back(m);
  return m;
}

HMODULE WindowTest::LoadFixtureWith(const std::string& name, const std::vector<standin::ResourceItem>& items) {
  // The copy keeps the module's code and takes a new blob in its resource section, which
  // must fit where the fixture's own blob was.
  std::ifstream in(BinDir() + "/doubles/WINFIX.DLL", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string file = all.str();
  Elf32_Ehdr eh;
  memcpy(&eh, file.data(), sizeof eh);
  Elf32_Shdr names;
  // e_shstrndx picks the section header whose data holds the section names; sh_name below is an
  // offset into that data.
  memcpy(&names, file.data() + eh.e_shoff + eh.e_shstrndx * sizeof(Elf32_Shdr), sizeof names);
  std::vector<BYTE> blob = standin::BuildResourceBlob(items);
  bool placed = false;
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    Elf32_Shdr sh;
    memcpy(&sh, file.data() + eh.e_shoff + i * sizeof(Elf32_Shdr), sizeof sh);
    if (strcmp(file.data() + names.sh_offset + sh.sh_name, ".rsrc") != 0) continue;
    EXPECT_LE(blob.size(), sh.sh_size);
    if (blob.size() > sh.sh_size) return nullptr;
    // Clears the whole section so that no tail of the old blob remains behind a shorter new one.
    memset(file.data() + sh.sh_offset, 0, sh.sh_size);
    memcpy(file.data() + sh.sh_offset, blob.data(), blob.size());
    placed = true;
  }
  EXPECT_TRUE(placed);
  std::string target = std::string(standin::kSystemFolder) + "\\" + name;
  // The temporary stream closes at the end of this statement, so the file is complete before
  // LoadLibraryA opens it.
  std::ofstream(standin::MapPath(std::string_view(target)), std::ios::binary) << file;
  HMODULE m = LoadLibraryA(target.c_str());
  EXPECT_NE(m, nullptr) << target;
  if (m) modules_.push_back(m);
  return m;
}

std::vector<BYTE> WindowTest::FixtureResource(HMODULE fixture, int type, int id) {
  HRSRC r = FindResourceW(fixture, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (!r) return {};
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(fixture, r)));
  return std::vector<BYTE>(data, data + SizeofResource(fixture, r));
}

HWND WindowTest::Make(DWORD style, HWND parent, int id, const char16_t* text) {
  return CreateWindowExW(0, kClass, text, style, 10, 20, 300, 200, parent,
                         reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
}

void WindowTest::Handle(HWND window, Handler handler) { Handlers()[window] = std::move(handler); }

std::vector<Logged>& WindowTest::Log() {
  static std::vector<Logged> log;
  return log;
}

std::vector<UINT> WindowTest::MessagesOf(HWND window) {
  std::vector<UINT> out;
  for (const Logged& l : Log())
    if (l.window == window) out.push_back(l.message);
  return out;
}

// Keeps the order and the repeats of `messages`; the order of `wanted` has no effect.
std::vector<UINT> WindowTest::Only(const std::vector<UINT>& messages, std::initializer_list<UINT> wanted) {
  std::vector<UINT> out;
  for (UINT m : messages)
    if (std::find(wanted.begin(), wanted.end(), m) != wanted.end()) out.push_back(m);
  return out;
}

}  // namespace zbtest
