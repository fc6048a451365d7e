// Faults the window system kept from happening: code of a freed module (a window or class
// procedure, a dialog procedure, a timer procedure) is never called once the loader says
// the module is gone, and each such case is recorded. The loader's word that a module
// came back (loaded again, perhaps at the same addresses) clears its range.
#include "window_private.h"

#include <standin/modules.h>
#include <standin/window.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace standin::wnd {

namespace {

struct Faults {
  std::mutex mutex;
  std::vector<std::string> recorded;
  std::vector<ModuleImage> freed;
};

Faults& TheFaults() {
  static auto* f = new Faults;
  return *f;
}

bool In(const ModuleImage& image, const void* address) {
  auto a = reinterpret_cast<uintptr_t>(address);
  return a >= image.start && a < image.end;
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) out += char(c);
    else if (c < 0x800) out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    else out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
  }
  return out;
}

void OnModule(const ModuleImage& image, bool loaded) {
  Faults& f = TheFaults();
  if (loaded) {
    std::lock_guard<std::mutex> lock(f.mutex);
    std::erase_if(f.freed, [&](const ModuleImage& m) { return m.start < image.end && image.start < m.end; });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(f.mutex);
    f.freed.push_back(image);
  }
  for (auto& c : AllClasses()) {
    if (c->system || c->deadCode || !In(image, reinterpret_cast<const void*>(c->proc))) continue;
    c->deadCode = true;
    RecordFault(image.path + " was freed while the class \"" + Utf8(c->name) + "\" of its code is registered");
  }
  for (Window* w : AllWindows()) {
    bool dialogCode = false;
    if (w->dialog && w->extra.size() >= DWL_DLGPROC + 4) {
      uintptr_t proc = 0;
      memcpy(&proc, w->extra.data() + DWL_DLGPROC, 4);
      dialogCode = proc && In(image, reinterpret_cast<const void*>(proc));
    }
    if (!w->deadCode && (In(image, reinterpret_cast<const void*>(w->proc)) || dialogCode)) {
      w->deadCode = true;
      RecordFault(image.path + " was freed while " + Describe(w) + " runs its code");
    }
  }
}

struct Observe {
  Observe() { AddModuleObserver(OnModule); }
} g_observe;

}  // namespace

void RecordFault(const std::string& text) {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.recorded.push_back(text);
}

bool IsDeadCode(const void* address) {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  for (const ModuleImage& m : f.freed)
    if (In(m, address)) return true;
  return false;
}

std::string Describe(Window* w) {
  if (!w) return "no window";
  char head[64];
  snprintf(head, sizeof head, "window %p", static_cast<void*>(w->handle));
  std::string out = head;
  out += " (class \"" + Utf8(w->cls->name) + "\"";
  if (w->style & WS_CHILD) out += ", id " + std::to_string(w->id);
  if (!w->text.empty() && w->text[0] != 0xFFFF) out += ", \"" + Utf8(w->text) + "\"";
  return out + ")";
}

}  // namespace standin::wnd

namespace standin {

std::vector<std::string> WindowFaults() {
  auto& f = wnd::TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  return f.recorded;
}

void ClearWindowFaults() {
  auto& f = wnd::TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.recorded.clear();
}

}  // namespace standin
