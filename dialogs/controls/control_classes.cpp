// Registration of the custom-control classes on the language library's instance.
#include <dialogs/controls/custom_controls.h>

#include <win/images.h>
#include <win/paint.h>

#include <iterator>

namespace {

// Drives registration and removal of the control classes from one table, so both follow the same
// order and names. An entry without a name goes through the wide calls with kPclBitmapClass, the
// rest through the ANSI ones. Removal runs backwards through the table, both at shutdown and when
// a registration is refused halfway.
struct ClassEntry {
  const char* name;  // null: the wide-named picture class
  WNDPROC proc;
  UINT style;
  int extra;
  bool windowBrush;
};

// In the order of registration.
constexpr ClassEntry kClasses[] = {
    {kPaperClass, ZembrikPaperControl, CS_HREDRAW | CS_VREDRAW, paper_control::kExtraBytes, true},
    {kTabClass, ZembrikTabControl, CS_HREDRAW | CS_VREDRAW | CS_OWNDC, 20, false},
    {kPrinterBitmapClass, ZembrikPclPrinterBmpControl, CS_HREDRAW | CS_VREDRAW, 20, false},
    {nullptr, ZembrikPclBitmapControl, CS_HREDRAW | CS_VREDRAW, 4, true},
    {kSimpleTextClass, ZembrikSimpleTextControl, CS_HREDRAW | CS_VREDRAW, 4, true},
};

void Unregister(const ClassEntry& entry, HINSTANCE instance) {
  if (entry.name)
    UnregisterClassA(entry.name, instance);
  else
    UnregisterClassW(kPclBitmapClass, instance);
}

}  // namespace

bool RegisterControlClasses(HINSTANCE instance) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  for (size_t i = 0; i < std::size(kClasses); ++i) {
    const ClassEntry& e = kClasses[i];
    // Windows takes a class brush of system colour index plus one. With a null brush nothing is
    // erased, and the control must paint its own background.
    HBRUSH brush = e.windowBrush ? reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)) : nullptr;
    ATOM atom;
    if (e.name) {
      WNDCLASSA wc{e.style, e.proc, 0, e.extra, instance, nullptr, arrow, brush, nullptr, e.name};
      atom = RegisterClassA(&wc);
    } else {
      WNDCLASSW wc{};
      wc.style = e.style;
      wc.lpfnWndProc = e.proc;
      wc.cbWndExtra = e.extra;
      wc.hInstance = instance;
      wc.hCursor = arrow;
      wc.hbrBackground = brush;
      wc.lpszClassName = kPclBitmapClass;
      atom = RegisterClassW(&wc);
    }
    if (!atom) {
      while (i-- > 0) Unregister(kClasses[i], instance);
      return false;
    }
  }
  return true;
}

void UnregisterControlClasses(HINSTANCE instance) {
  // Testing before the decrement lets the unsigned index stop after 0. Windows of these classes
  // must be destroyed first, or Windows refuses the removal.
  for (size_t i = std::size(kClasses); i-- > 0;) Unregister(kClasses[i], instance);
}
