// GetTrayID: the language library's string id of a tray's name, by the tray-name index
// (the source code) that the model's paper-source entries carry. The table is not in
// ascending order.
#include <common/dialog_exports.h>
#include <dialogs/language_library.h>
#include <dialogs/tray_ids.h>
#include <win/kernel.h>

#include <cstring>

#include <iterator>
#include <type_traits>

namespace {

constexpr WORD kTrayNames[15] = {6090, 6091, 6092, 6094, 6095, 6093, 6097, 6096,
                                 6098, 6099, 6100, 6101, 6102, 6103, 6257};

}  // namespace

// An index without a table entry has no name: 0, the id of no string.
ZB_EXPORT WORD WINAPI GetTrayID(WORD sourceCode) {
  static_assert(std::is_same_v<decltype(&GetTrayID), PFN_GetTrayID>);
  return sourceCode < std::size(kTrayNames) ? kTrayNames[sourceCode] : 0;
}

WORD FindTrayNameId(const char* text) {
  if (!text || !LanguageLibrary()) return 0;
  for (WORD index = 0; index <= 13; ++index) {
    char name[64] = {};
    WORD id = GetTrayID(index);
    if (LoadStringA(LanguageLibrary(), id, name, int(sizeof name)) > 0 && strcmp(name, text) == 0) return id;
  }
  return 0;
}
