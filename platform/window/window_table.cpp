// The table of live windows by handle. Handles count up and are never reused, so a
// destroyed window's handle keeps failing; a window's record stays alive while a call
// into one of its procedures holds it, even after the window was destroyed inside it.
#include "window_private.h"

#include <standin/system.h>
#include <standin/window.h>

#include <map>
#include <mutex>

namespace standin::wnd {

namespace {

struct Table {
  std::mutex mutex;
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::vector<Window*> topLevels;
  uintptr_t next = 0x00010002;
};

Table& Windows() {
  static Table* table = new Table;  // lives until the process ends, past every static user
  return *table;
}

void AddTree(Window* w, std::vector<Window*>& out) {
  out.push_back(w);
  for (Window* child : w->children) AddTree(child, out);
}

}  // namespace

Window* FindQuiet(HWND handle) {
  if (!handle) return nullptr;
  Table& t = Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(handle);
  if (it == t.windows.end() || it->second->destroying) return nullptr;
  return it->second.get();
}

Window* Find(HWND handle) {
  Window* w = FindQuiet(handle);
  if (!w) SetLastErrorValue(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::shared_ptr<Window> Hold(Window* window) {
  if (!window) return nullptr;
  Table& t = Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(window->handle);
  return it == t.windows.end() ? nullptr : it->second;
}

HWND Register(std::shared_ptr<Window> window) {
  Table& t = Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  HWND handle = reinterpret_cast<HWND>(t.next);
  t.next += 2;
  window->handle = handle;
  t.windows[handle] = std::move(window);
  return handle;
}

void Unregister(Window* window) {
  std::shared_ptr<Window> keep;  // freed outside the lock
  Table& t = Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(window->handle);
  if (it != t.windows.end()) {
    keep = std::move(it->second);
    t.windows.erase(it);
  }
  std::erase(t.topLevels, window);
}

std::vector<Window*>& TopLevels() { return Windows().topLevels; }

std::vector<Window*> AllWindows() {
  std::vector<Window*> out;
  for (Window* top : Windows().topLevels) AddTree(top, out);
  return out;
}

}  // namespace standin::wnd

namespace standin {

size_t LiveWindows() {
  auto& t = wnd::Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  size_t n = 0;
  for (const auto& [handle, w] : t.windows)
    if (!w->destroying) ++n;
  return n;
}

}  // namespace standin
