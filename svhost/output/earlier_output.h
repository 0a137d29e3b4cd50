// Files an earlier run left under the names this run writes. A run that
// fails part-way must not leave pictures of another run beside a
// project.json that reports its error, so a run removes, before its first
// action, the regular files under every name it would write; what it then
// writes is its own. Symbolic links, devices and FIFOs are left alone (a
// link is the user's way of sending an output elsewhere, and a device is
// written through, never replaced).
#pragma once

#include <string>

namespace svhost {

// Removes `path` when it is a regular file; nothing when it does not exist or
// is anything else. Throws OutputError naming the path and the system's
// reason when a regular file cannot be removed.
void RemoveEarlierOutput(const std::string& path);

} // namespace svhost
