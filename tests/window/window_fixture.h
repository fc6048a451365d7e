// Fixtures of the window-system tests: a window class whose procedure records every
// message and can be given a handler per window, and a check after each test that every
// window went and no fault was recorded.
#pragma once

#include "support/machine.h"

#include <gtest/gtest.h>
#include <standin/input_script.h>
#include <standin/version_info.h>
#include <standin/window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/messages.h>
#include <win/kernel.h>
#include <win/paint.h>
#include <win/window.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zbtest {

struct Logged {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;

class WindowTest : public MachineTest {
 public:
  static std::vector<Logged>& Log();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the fixture module WINFIX.DLL from the machine's system folder (a copy under
  // `name` there); freed at the end of the test.
  HMODULE LoadFixture(const std::string& name = "WINFIX.DLL");
  // Loads a copy of the fixture whose resources are `items` instead of its own.
  HMODULE LoadFixtureWith(const std::string& name, const std::vector<standin::ResourceItem>& items);
  // The fixture's own resource of that type and id.
  static std::vector<BYTE> FixtureResource(HMODULE fixture, int type, int id);

  // A window of the recording class.
  HWND Make(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0, const char16_t* text = u"test");
  // Handles the window's messages before the recorder passes them on.
  static void Handle(HWND window, Handler handler);
  // The messages of one window in the order they arrived.
  static std::vector<UINT> MessagesOf(HWND window);
  static std::vector<UINT> Only(const std::vector<UINT>& messages, std::initializer_list<UINT> wanted);

  static constexpr const char16_t* kClass = u"ZbRecorder";
  std::vector<HMODULE> modules_;
};

}  // namespace zbtest
