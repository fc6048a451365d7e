// Settings of the simulated machine itself that no platform interface shows (whether
// delayed moves are refused, whether the machine's registry has been seeded), kept in
// the machine database so that every process of the machine sees them.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <string>

namespace standin {

ZB_API int64_t MachineSetting(const std::string& name, int64_t fallback = 0);
ZB_API void SetMachineSetting(const std::string& name, int64_t value);

}  // namespace standin
