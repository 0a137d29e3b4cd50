#include "version_text.h"

#include <sstream>
#include <vector>

#ifndef SVHOST_NO_MEDIA
#include <cairo.h>
#include <duktape.h>
#include <png.h>
#include <sndfile.h>
#include <soxr.h>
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
  // themselves; Duktape, whose library has no such call, by its header).
  const long duk = DUK_VERSION;
  o << "Libraries:\n"
    << "  cairo " << cairo_version_string() << "\n"
    << "  " << sf_version_string() << "\n"
    << "  " << soxr_version() << "\n"
    << "  libpng " << png_get_libpng_ver(nullptr) << "\n"
    << "  duktape " << duk / 10000 << "." << duk / 100 % 100 << "." << duk % 100 << "\n";
#endif
#ifndef _WIN32
  o << "Loaded:\n";
  for (const std::string& path : LoadedLibraries()) o << "  " << path << "\n";
#endif
  return o.str();
}

} // namespace svhost
