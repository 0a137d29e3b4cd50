// SelfCommand's default on Linux. The Winelib build (svhost-wine) leaves
// this file out and provides its own ThisProgramCommand.
#include "self_command.h"

namespace svhost {

// The running executable through the kernel's link to it: exec follows the
// link to the file this process runs, even after that file was replaced.
std::vector<std::string> ThisProgramCommand() { return {"/proc/self/exe"}; }

} // namespace svhost
