/*
 * Deletes a leftover only when symlink_status shows a regular file, so a link itself is judged,
 * not its target; status errors remove nothing.
 */
#include "earlier_output.h"

#include <filesystem>
#include <system_error>

#include "output_file.h"

namespace svhost {

namespace fs = std::filesystem;

void RemoveEarlierOutput(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return;
  if (!fs::remove(path, ec) && ec)
    throw OutputError(path + ": cannot remove the file an earlier run left there: " + ec.message());
}

} // namespace svhost
