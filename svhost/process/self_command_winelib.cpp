// SelfCommand's default in svhost-wine, the Winelib build. Its program,
// svhost-wine.exe.so, is started by Wine's loader (which /proc/self/exe names
// here) through the launcher svhost-wine that lies beside it and sets Wine up:
// the children start through the same launcher, found from the file that
// holds this function.
#include <dlfcn.h>

#include <filesystem>

#include "self_command.h"

namespace svhost {

std::vector<std::string> ThisProgramCommand() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ThisProgramCommand), &info) != 0 && info.dli_fname) {
    std::error_code ignored;
    const std::filesystem::path program = std::filesystem::canonical(info.dli_fname, ignored);
    if (!program.empty()) return {(program.parent_path() / "svhost-wine").string()};
  }
  // Where the program's file cannot be found: the launcher by the name the
  // build gives it, beside the loader's working folder.
  return {"svhost-wine"};
}

} // namespace svhost
