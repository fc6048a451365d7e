// LoadXlatedResource and GetSizeofXlatedResource: a resource of the language library for
// the interface library, named by an id of the language library or by one of the
// interface library's own ids (the manual-duplex instruction pictures).
#include <common/dialog_exports.h>
#include <dialogs/language_library.h>
#include <win/kernel.h>

#include <type_traits>

namespace {

struct ResourcePair {
  WORD driverId;
  WORD languageId;
};
constexpr ResourcePair kResourcePairs[] = {{10000, 6601}, {10001, 6602}, {10002, 6603}};

// The resource of a request, or null: no request, no pair for a driver id, or no such
// resource of that type.
HRSRC Find(const XlatedResourceRequest* request) {
  if (!request || !LanguageLibrary()) return nullptr;
  WORD id = 0;
  if (request->flag) {
    id = request->id;
  } else {
    for (const ResourcePair& pair : kResourcePairs)
      if (pair.driverId == request->id) id = pair.languageId;
  }
  if (id == 0 || request->type == 0 || request->type > 0xFFFF) return nullptr;
  return FindResourceW(LanguageLibrary(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(WORD(request->type)));
}

}  // namespace

ZB_EXPORT HGLOBAL WINAPI LoadXlatedResource(XlatedResourceRequest* request) {
  static_assert(std::is_same_v<decltype(&LoadXlatedResource), PFN_LoadXlatedResource>);
  HRSRC resource = Find(request);
  return resource ? LoadResource(LanguageLibrary(), resource) : nullptr;
}

ZB_EXPORT DWORD WINAPI GetSizeofXlatedResource(XlatedResourceRequest* request) {
  static_assert(std::is_same_v<decltype(&GetSizeofXlatedResource), PFN_GetSizeofXlatedResource>);
  HRSRC resource = Find(request);
  return resource ? SizeofResource(LanguageLibrary(), resource) : 0;
}
