// Keeps every process a check starts inside that check. The check's child
// leads a process group of its own (it is started so: ChildStart), and the
// validator adopts whatever is orphaned below it (Linux's child subreaper),
// so a plug-in that forks, double-forks or starts a new session cannot
// leave a process behind: when the check ends, everything left of it is
// ended and counted, and a check that left processes running fails.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace svhost {

// In the validator, before the first check: descendants whose parent ends
// come back to it instead of to init.
void AdoptOrphanedDescendants();

// After the check's child (the leader of `group`) has ended, and before it
// is reaped (so that its group's ID stays its own): ends (SIGKILL) every
// other process still running in the group or adopted by the validator,
// round after round until none is left, reaps the adopted ones and returns
// how many were still running.
size_t EndLeftoverProcesses(pid_t group);

} // namespace svhost
