#include "window_fixture.h"

#include <algorithm>

namespace zbtest {

namespace {

std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> handlers;
  return handlers;
}

LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowTest::Log().push_back(Logged{window, message, wParam, lParam});
  auto it = Handlers().find(window);
  if (it != Handlers().end()) {
    Handler handler = it->second;
    LRESULT result = 0;
    if (handler(window, message, wParam, lParam, &result)) return result;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void WindowTest::SetUp() {
  Log().clear();
  Handlers().clear();
  standin::ClearInputScript();
  standin::ClearWindowFaults();
  WNDCLASSW wc{};
  wc.lpfnWndProc = Record;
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
  EnumWindows(Collect, LPARAM(&tops));
  for (HWND w : tops) DestroyWindow(w);
  EXPECT_EQ(standin::LiveWindows(), 0u);
  EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(standin::WindowFaults(), std::vector<std::string>());
  Handlers().clear();
  standin::ClearInputScript();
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

std::vector<UINT> WindowTest::Only(const std::vector<UINT>& messages, std::initializer_list<UINT> wanted) {
  std::vector<UINT> out;
  for (UINT m : messages)
    if (std::find(wanted.begin(), wanted.end(), m) != wanted.end()) out.push_back(m);
  return out;
}

}  // namespace zbtest
