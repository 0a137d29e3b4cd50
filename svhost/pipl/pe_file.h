// What the host reads from a 64-bit Windows library (PE32+, a .aex plug-in)
// without loading it: a resource's bytes from the resource directory (the
// PiPL is type "PiPL", id 16000) and the names the library exports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace svhost {

// Whether the bytes start like a Windows executable ("MZ").
bool LooksLikePe(const std::vector<uint8_t>& bytes);

// Whether the library has a resource directory at all.
bool PeHasResources(const std::vector<uint8_t>& bytes, const std::string& file);

// The data of the resource with the given type name (compared without regard
// to case, as Windows does) and numeric id, in its first language; nothing
// when the library has no such resource. Throws PiplError naming `file` when
// the bytes are not a readable PE32+ library or its directory is damaged.
std::optional<std::vector<uint8_t>> PeResource(const std::vector<uint8_t>& bytes, const std::string& file,
                                               const std::string& type, uint32_t id);

// The exported names, in the order of the export directory (sorted by name,
// as the linker writes them); empty when the library exports nothing.
std::vector<std::string> PeExportNames(const std::vector<uint8_t>& bytes, const std::string& file);

} // namespace svhost
