// The stand-in's record of mutex waits, for tests: how many waits of this process found
// the mutex owned by another thread and had to wait for it (or time out), so that a test
// can tell a wait that blocked from one that got the mutex at once without timing it.
#pragma once

#include <win/base.h>

#include <cstdint>

namespace standin {

ZB_API uint32_t BlockedMutexWaits();

}  // namespace standin
