/*
 * Keeps one list of the run's inputs and claimed outputs, each with the identity of its file, and
 * refuses an output whose identity matches any entry. AddInput and ClaimOutput append entries,
 * while CheckOutput only compares, so a path checked that way may be checked again but a claimed
 * path cannot be claimed twice.
 */
#include "run_files.h"

#include <sys/stat.h>

#include <filesystem>

#include "output_file.h"

namespace svhost {

namespace fs = std::filesystem;

namespace {

// True for names that reach a device, FIFO or socket, which outputs write
// through instead of replacing.
bool IsSpecialFile(const std::string& path) {
  struct stat st;
  return path != kStandardOutput && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

} // namespace

// Standard output and /dev/stdout share one fixed name and no inode, so claiming both, or either
// one twice, collides.
RunFiles::Identity RunFiles::Identify(const std::string& path) {
  if (path == kStandardOutput || path == "/dev/stdout") return {"standard output", ""};
  Identity id;
  struct stat st;
  // stat follows links, so a symbolic or hard link to an existing file yields the same
  // device:inode pair; a name not yet taken keeps an empty inode and is compared by name alone.
  if (stat(path.c_str(), &st) == 0) id.inode = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  const fs::path resolved = ec ? fs::path() : fs::weakly_canonical(absolute, ec);
  // If making the path absolute or resolving its links fails, the lexically normalised absolute
  // path is used as the name.
  id.name = (ec ? absolute.lexically_normal() : resolved).string();
  return id;
}

bool RunFiles::Identity::operator==(const Identity& other) const {
  return name == other.name || (!inode.empty() && inode == other.inode);
}

void RunFiles::AddInput(const std::string& path, const std::string& role) {
  if (path.empty() || path == kStandardOutput) return;
  entries_.push_back({path, role, Identify(path)});
}

void RunFiles::CheckOutput(const std::string& path, const std::string& role) const {
  // Special files are neither checked nor recorded, so any number of outputs may reach /dev/null.
  if (IsSpecialFile(path)) return;
  const Identity id = Identify(path);
  for (const auto& e : entries_) {
    if (!(e.id == id)) continue;
    throw OutputError(path + ": " + role + " would overwrite " + e.role + (e.path != path ? " (" + e.path + ")" : "") +
                      "; choose another file");
  }
}

void RunFiles::ClaimOutput(const std::string& path, const std::string& role) {
  CheckOutput(path, role);
  if (!IsSpecialFile(path)) entries_.push_back({path, role, Identify(path)});
}

} // namespace svhost
