/*
 * Parses just enough of a 64-bit ELF file held in memory to return a named section's bytes and the
 * names of its defined symbols, and tells whether a file's machine and class match this build.
 * ElfFile checks the file header and the section table once, at construction; each query then
 * walks the section headers through its ByteReader, so any offset that leaves the buffer throws
 * PiplError. LooksLikeElf and ElfMachineProblem read the raw bytes without ElfFile, so they also
 * take 32-bit files.
 */
#include "elf_file.h"

#include <cstring>

#include "byte_reader.h"

namespace svhost {

namespace {

// Offsets of the fields read, in the ELF64 file header, section header and
// symbol.
constexpr uint64_t kClassAt = 4, kClass64 = 2;
// Field offsets in the ELF64 file header: e_shoff, e_shentsize, e_shnum and e_shstrndx.
constexpr uint64_t kShOffAt = 0x28, kShEntSizeAt = 0x3A, kShNumAt = 0x3C, kShStrNdxAt = 0x3E;
constexpr uint64_t kHeaderSize = 0x40, kSectionHeaderSize = 0x40;
constexpr uint32_t kSectionSymTab = 2, kSectionDynSym = 11;
constexpr uint64_t kSymbolSize = 24;
constexpr unsigned kBindGlobal = 1, kBindWeak = 2;
constexpr unsigned kTypeObject = 1, kTypeFunc = 2;

// The data byte of e_ident (2 means big-endian) and e_machine, which sits at offset 18 in both 32-
// and 64-bit headers.
constexpr uint64_t kDataAt = 5, kMachineAt = 18;

// The machines a plug-in library may have been built for, as e_machine
// numbers them.
const struct {
  uint16_t number;
  const char* name;
} kMachines[] = {{3, "x86 (32-bit)"},      {8, "MIPS"},          {20, "PowerPC"},
                 {21, "PowerPC 64"},       {40, "ARM (32-bit)"}, {62, "x86-64"},
                 {183, "ARM64 (AArch64)"}, {243, "RISC-V"},      {258, "LoongArch"}};

// This build's machine, as e_machine numbers it.
constexpr uint16_t kThisMachine =
#if defined(__x86_64__)
    62;
#elif defined(__aarch64__)
    183;
#elif defined(__i386__)
    3;
#elif defined(__arm__)
    40;
#elif defined(__riscv)
    243;
#else
    0; // unknown: not checked
#endif

std::string MachineName(uint16_t machine) {
  for (const auto& m : kMachines)
    if (m.number == machine) return m.name;
  return "machine " + std::to_string(machine);
}

struct Section {
  uint32_t name, type, link;
  uint64_t offset, size, entrySize;
};

class ElfFile {
 public:
  ElfFile(const uint8_t* data, uint64_t size, const std::string& file) : r_(data, size, file) {
    // A file shorter than the 64-byte header, or whose class byte is not 2 (64-bit), is refused
    // before any section field is read.
    if (size < 4 ||
        std::memcmp(data,
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        r_.Size() < kHeaderSize || r_.U8(kClassAt, "ELF class") != kClass64)
      r_.Fail("not a 64-bit ELF shared library");
    shoff_ = r_.U64(kShOffAt, "section table offset");
    shentsize_ = r_.U16(kShEntSizeAt, "section entry size");
    shnum_ = r_.U16(kShNumAt, "section count");
    shstrndx_ = r_.U16(kShStrNdxAt, "section names index");
    // Entries smaller than an ELF64 section header, a names index outside the table, or a table
    // running past the file fail here, so At(i) for i below Count() and At(shstrndx_) stay in
    // bounds; a file with no sections fails too, since every index is then out of range.
    if (shentsize_ < kSectionHeaderSize || shstrndx_ >= shnum_ || !r_.Has(shoff_, uint64_t(shnum_) * shentsize_))
      r_.Fail("section table is damaged");
  }

  unsigned Count() const { return shnum_; }

  Section At(unsigned i) const {
    // Offsets within an ELF64 section header: sh_name 0, sh_type 4, sh_offset 0x18, sh_size 0x20,
    // sh_link 0x28, sh_entsize 0x38.
    const uint64_t at = shoff_ + uint64_t(i) * shentsize_;
    return {r_.U32(at, "section name"),        r_.U32(at + 4, "section type"),
            r_.U32(at + 0x28, "section link"), r_.U64(at + 0x18, "section offset"),
            r_.U64(at + 0x20, "section size"), r_.U64(at + 0x38, "section entry size")};
  }

  // The name of a section, "" when it points outside the names.
  std::string Name(const Section& s) const {
    const Section names = At(shstrndx_);
    const uint64_t at = names.offset + s.name;
    // The name's offset must fall inside the names section and the file; the loop then stops at a
    // NUL, the file's end or the section's end, whichever comes first.
    if (s.name >= names.size || !r_.Has(at, 1)) return "";
    std::string out;
    for (uint64_t i = at; i < r_.Size() && i < names.offset + names.size; ++i) {
      const char c = char(r_.U8(i, "section name"));
      if (!c) break;
      out += c;
    }
    return out;
  }

  const ByteReader& Reader() const { return r_; }

 private:
  ByteReader r_;
  uint64_t shoff_ = 0;
  unsigned shentsize_ = 0, shnum_ = 0, shstrndx_ = 0;
};

} // namespace

bool LooksLikeElf(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(),
                                          "\x7f"
                                          "ELF",
                                          4) == 0;
}

std::optional<std::vector<uint8_t>> ElfSection(const std::vector<uint8_t>& bytes, const std::string& file,
                                               const std::string& section) {
  return ElfSection(bytes.data(), bytes.size(), file, section);
}

std::optional<std::vector<uint8_t>> ElfSection(const uint8_t* data, uint64_t size, const std::string& file,
                                               const std::string& section) {
  ElfFile elf(data, size, file);
  // The first section whose name matches is returned; nullopt when none does.
  for (unsigned i = 0; i < elf.Count(); ++i) {
    const Section s = elf.At(i);
    if (elf.Name(s) != section) continue;
    // Checked here, before Bytes, so that the message names the section.
    if (!elf.Reader().Has(s.offset, s.size))
      elf.Reader().Fail("section table is damaged (section " + section + " lies outside the file)");
    return elf.Reader().Bytes(s.offset, s.size, "section");
  }
  return std::nullopt;
}

std::string ElfMachineProblem(const uint8_t* data, uint64_t size) {
  if (size <= kMachineAt + 1 ||
      std::memcmp(data,
                  "\x7f"
                  "ELF",
                  4) != 0 ||
      kThisMachine == 0)
    return "";
  // For example, little-endian bytes 0x3E 0x00 give 62, x86-64; a big-endian file reads the same
  // two bytes in the other order.
  const uint16_t machine = data[kDataAt] == 2 ? uint16_t(data[kMachineAt] << 8 | data[kMachineAt + 1])
                                              : uint16_t(data[kMachineAt] | data[kMachineAt + 1] << 8);
  const unsigned bits = data[kClassAt] == kClass64 ? 64 : 32;
  const unsigned our_bits = sizeof(void*) * 8;
  // Machine and word size must both match, so a 32-bit x86 library is refused by an x86-64 build.
  if (machine == kThisMachine && bits == our_bits) return "";
  return "built for " + MachineName(machine) + " (" + std::to_string(bits) + "-bit ELF), not for this system (" +
         MachineName(kThisMachine) + "): this host cannot load it";
}

namespace {

// The names of the defined symbols of the symbol tables of `table_type`:
// global and weak functions and data (exported_only), or functions of any
// binding.
std::vector<std::string> DefinedSymbolNames(const std::vector<uint8_t>& bytes, const std::string& file,
                                            uint32_t table_type, bool exported_only) {
  ElfFile elf(bytes.data(), bytes.size(), file);
  const char* what = table_type == kSectionDynSym ? "dynamic symbol" : "symbol";
  ExportNameList names;
  for (unsigned i = 0; i < elf.Count(); ++i) {
    const Section symbols = elf.At(i);
    if (symbols.type != table_type) continue;
    // A symbol table's sh_link is the index of its string table section.
    if (symbols.link >= elf.Count()) elf.Reader().Fail(std::string(what) + " table names no string table");
    const Section strings = elf.At(symbols.link);
    const ByteReader& r = elf.Reader();
    // Entries are read 24 bytes apart; a 100-byte table, for example, yields entries at 0, 24, 48
    // and 72, and its last 4 bytes are not read.
    for (uint64_t at = symbols.offset; at + kSymbolSize <= symbols.offset + symbols.size; at += kSymbolSize) {
      const uint32_t name = r.U32(at, what);
      const uint8_t info = r.U8(at + 4, what);
      const uint16_t section_index = r.U16(at + 6, what);
      // For example, info 0x12 gives bind 1 (global) and type 2 (function).
      const unsigned bind = info >> 4, type = info & 15;
      // Section index 0 marks an undefined symbol, one the library imports rather than defines.
      if (section_index == 0) continue;
      if (exported_only ? (bind != kBindGlobal && bind != kBindWeak) || (type != kTypeFunc && type != kTypeObject)
                        : type != kTypeFunc)
        continue;
      // The name's offset is checked only against the table's size; the name itself is read by
      // ExportNameList, bounded by the file and kMaxNameBytes.
      if (name >= strings.size) r.Fail(std::string(what) + " name lies outside its string table");
      names.Add(r, strings.offset + name, (std::string(what) + " name").c_str());
    }
  }
  return names.Take();
}

} // namespace

std::vector<std::string> ElfExportNames(const std::vector<uint8_t>& bytes, const std::string& file) {
  return DefinedSymbolNames(bytes, file, kSectionDynSym, true);
}

std::vector<std::string> ElfFunctionNames(const std::vector<uint8_t>& bytes, const std::string& file) {
  return DefinedSymbolNames(bytes, file, kSectionSymTab, false);
}

} // namespace svhost
