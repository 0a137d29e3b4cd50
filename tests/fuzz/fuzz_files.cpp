/*
 * Gives fuzz inputs a file path inside one temporary folder, made by mkdtemp on the first
 * ScratchDir call through a function-local static and removed with its contents when that static
 * is destroyed at exit.
 */
#include "fuzz_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace svfuzz {

namespace {

struct Scratch {
  std::string dir;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "svfuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the folder's path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder in " + pattern);
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

} // namespace

const std::string& ScratchDir() {
  static const Scratch scratch;
  return scratch.dir;
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchDir() + "/" + name;
  // Truncated so that a shorter input keeps none of the bytes of a longer one written earlier
  // under the same name.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  out.close();
  if (!out) throw std::runtime_error(path + ": cannot write the input");
  return path;
}

} // namespace svfuzz
