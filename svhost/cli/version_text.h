// `svhost --version`: what svhost is and the runtime libraries it runs on,
// so that a user can check an installation (an unpacked package) at once.
#pragma once

#include <string>

namespace svhost {

// "svhost (Solvane effects)", then one line per library svhost uses with
// the version that library reports of itself, then every shared library
// the process has loaded, by path (Linux).
std::string VersionText();

} // namespace svhost
