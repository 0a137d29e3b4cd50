/*
 * Checks and writes the files that actions name inside the output folder. Names are judged after
 * lexical normalisation, with nothing touched on disk, and a checked name is joined to the folder
 * and normalised again before writing.
 */
#include "output_file.h"

#include <filesystem>
#include <stdexcept>

#include "report/project_json.h"

namespace svhost {

namespace fs = std::filesystem;

bool IsOutputFileName(const std::string& name, std::string* problem) {
  const fs::path path(name);
  const fs::path normal = path.lexically_normal();
  if (name.empty()) {
    *problem = "a file name is needed";
  } else if (path.is_absolute() || path.has_root_name()) {
    *problem = "must be relative to the output folder";
  } else if (normal.empty() || normal == "." || !normal.has_filename() || *normal.begin() == "..") {
    *problem = "must name a file inside the output folder";
  } else {
    return true;
  }
  return false;
}

void WriteOutputFile(const std::string& outDir, const std::string& name, const std::string& bytes) {
  const fs::path path = (fs::path(outDir) / fs::path(name)).lexically_normal();
  std::error_code ec;
  // Missing parent folders are created first; a failure there throws before anything is written.
  fs::create_directories(path.parent_path(), ec);
  if (ec) throw std::runtime_error(path.string() + ": cannot create the folder: " + ec.message());
  WriteFileAtomically(path.string(), bytes);
}

} // namespace svhost
