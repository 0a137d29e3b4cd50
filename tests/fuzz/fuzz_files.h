// Files the fuzz targets hand to readers that take a path: one private
// folder per process, removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace svfuzz {

// The process's scratch folder, made on first use.
const std::string& ScratchDir();

// Writes the bytes to `name` in the scratch folder and returns its path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

} // namespace svfuzz
