// Restarting the simulated machine. Moves and deletions asked for the next restart
// (MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT) are recorded where the platform records
// them: the REG_MULTI_SZ value PendingFileRenameOperations of the Session Manager key,
// pairs of "\??\<path>" and either "" (delete) or "\??\<new path>", with a leading "!"
// when an existing file may be replaced. SimulateRestart applies them in order, as the
// system does early at start-up while no process holds a file, and clears the list.
// Programs registered to run once at the next logon (RunOnce) are not run: they stay in
// the registry for the test to look at.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace standin {

inline constexpr const char* kSessionManagerKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
inline constexpr const char* kPendingMovesValue = "PendingFileRenameOperations";

// Windows paths; an empty target deletes the source (a file, or an empty folder).
struct DelayedMove {
  std::string source;
  std::string target;
  bool replace = false;
};

ZB_API std::vector<DelayedMove> PendingDelayedMoves();
// Appends a move to the list (what MoveFileEx does for a delayed move); false when the
// list cannot be written.
ZB_API bool RecordDelayedMove(const DelayedMove& move);

// Makes MoveFileEx refuse delayed moves (ERROR_ACCESS_DENIED), as for an account that may
// not change how the machine starts; kept for the whole machine.
ZB_API void RefuseDelayedMoves(bool refuse);
ZB_API bool DelayedMovesRefused();

// Applies the recorded moves in order; each step answers ERROR_SUCCESS or the reason it
// failed (a missing source, an existing target without replacement, a folder that is not
// empty, ...). A failed step changes nothing and the next one goes on.
struct RestartStep {
  DelayedMove move;
  DWORD error = ERROR_SUCCESS;
};
ZB_API std::vector<RestartStep> SimulateRestart();

}  // namespace standin
