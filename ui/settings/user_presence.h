// Whether a user can answer a box on this thread. Calls that the spooler or an outside
// configuration tool makes into the interface library run where nobody sees a box (and a
// box would stop the spooler), so they mark themselves with a NoUserScope; code that
// would ask the user then takes the answer that changes nothing.
#pragma once

class NoUserScope {
 public:
  NoUserScope();
  ~NoUserScope();
  NoUserScope(const NoUserScope&) = delete;
  NoUserScope& operator=(const NoUserScope&) = delete;
};

bool UserCanAnswer();
