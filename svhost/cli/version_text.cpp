#include "version_text.h"

#include <sstream>
#include <vector>

#ifndef SVHOST_NO_MEDIA
#include <cairo.h>
#include <png.h>
#include <sndfile.h>
#include <soxr.h>

#include "expr/engine.h"
#endif
#ifndef _WIN32
#include <link.h>
#endif

namespace svhost {

namespace {

#ifndef _WIN32
// The name of every shared object loaded into the process, in load order
// (a path, but for the kernel's vDSO; the program itself, which has no name
// here, left out).
std::vector<std::string> LoadedLibraries() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) noexcept {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}
#endif

} // namespace

std::string VersionText() {
  std::ostringstream o;
  o << "svhost (Solvane effects)\n";
#ifndef SVHOST_NO_MEDIA
  // Each version as the loaded library reports it (libsndfile and soxr name
  // themselves; the expression engine as its own file of svhost gives it).
  o << "Libraries:\n"
    << "  cairo " << cairo_version_string() << "\n"
    << "  " << sf_version_string() << "\n"
    << "  " << soxr_version() << "\n"
    << "  libpng " << png_get_libpng_ver(nullptr) << "\n"
    << "  " << ExpressionEngineVersion() << "\n";
#endif
#ifndef _WIN32
  o << "Loaded:\n";
  for (const std::string& path : LoadedLibraries()) o << "  " << path << "\n";
#endif
  return o.str();
}

} // namespace svhost
