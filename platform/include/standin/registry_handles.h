// Registry key handles of the user-mode registry, for the registry areas that live in
// files of their own (connection, key security): a handle names a key by its full path.
#pragma once

#include <win/base.h>

#include <string>

namespace standin {

// The full path of the key behind a handle or predefined root; false for a handle that
// is no key.
ZB_API bool KeyHandlePath(HKEY key, std::string& path);
// A new handle of the key at a full path (closed with RegCloseKey).
ZB_API HKEY NewKeyHandle(const std::string& path);

}  // namespace standin
