// A plug-in library's PiPL and exports, read from the file's bytes as the
// host reads them before loading it: the resource of a Windows library
// (starts with "MZ") or the .pipl section of an ELF library (anything else).
// Any bytes are read or refused with a PiplError.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pipl/elf_file.h"
#include "pipl/pe_file.h"
#include "pipl/pipl.h"

namespace {

const std::string kFile = "fuzz-input";

void ReadPe(const std::vector<uint8_t>& bytes) {
  svhost::PeExportNames(bytes, kFile);
  if (!svhost::PeHasResources(bytes, kFile)) return;
  if (auto pipl = svhost::PeResource(bytes, kFile, svhost::kPiplResourceType, svhost::kPiplResourceId))
    svhost::DecodePipl(*pipl);
}

void ReadElf(const std::vector<uint8_t>& bytes) {
  svhost::ElfExportNames(bytes, kFile);
  if (auto pipl = svhost::ElfSection(bytes, kFile, ".pipl")) svhost::DecodePipl(*pipl);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    if (svhost::LooksLikePe(bytes))
      ReadPe(bytes);
    else
      ReadElf(bytes);
  } catch (const svhost::PiplError&) {}
  return 0;
}
