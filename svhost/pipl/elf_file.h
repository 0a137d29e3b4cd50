// What the host reads from a 64-bit ELF shared library without loading it:
// a section's bytes (the PiPL lives in ".pipl") and the exported symbols.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace svhost {

// Whether the bytes start like an ELF file (of any class).
bool LooksLikeElf(const std::vector<uint8_t>& bytes);

// Why this system's loader cannot take an ELF file built for another machine
// or word size ("built for ARM64 (AArch64), ..."), from the first bytes of
// the file; "" when they match this build (or are too few to tell). The
// loader itself reports such a file as missing.
std::string ElfMachineProblem(const uint8_t* data, uint64_t size);

// The bytes of the named section, or nothing when there is no such section.
// Throws PiplError naming `file` when the bytes are not a readable ELF64.
std::optional<std::vector<uint8_t>> ElfSection(const std::vector<uint8_t>& bytes, const std::string& file,
                                               const std::string& section);
// The same over `size` bytes at `data` (e.g. a file mapped into memory).
std::optional<std::vector<uint8_t>> ElfSection(const uint8_t* data, uint64_t size, const std::string& file,
                                               const std::string& section);

// The names of the functions and data the library exports (defined global or
// weak symbols of its dynamic symbol table), in table order.
std::vector<std::string> ElfExportNames(const std::vector<uint8_t>& bytes, const std::string& file);

// The names of every function the library defines, exported or not, from
// its full symbol table (".symtab"); none when the library was stripped.
std::vector<std::string> ElfFunctionNames(const std::vector<uint8_t>& bytes, const std::string& file);

} // namespace svhost
