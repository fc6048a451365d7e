// Nested scopes of calls made where no user can answer, per thread.
#include <ui/settings/user_presence.h>

namespace {
thread_local int g_noUserDepth = 0;
}

NoUserScope::NoUserScope() { ++g_noUserDepth; }
NoUserScope::~NoUserScope() { --g_noUserDepth; }

bool UserCanAnswer() { return g_noUserDepth == 0; }
