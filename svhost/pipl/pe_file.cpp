/*
 * Finds a resource or the export names in a 64-bit Windows library held as bytes, without loading
 * it. PeFile checks the MZ and PE signatures and the PE32+ magic, records where the data
 * directories start and reads the section table. It then maps RVAs to file offsets through the
 * sections' raw data. ResourceTree walks the resource directory from its root, taking the tree's
 * own offsets relative to that root and bounding them by the directory's size. Each public
 * function builds its own PeFile from the bytes, so every call checks the headers again before
 * reading anything.
 */
#include "pe_file.h"

#include <algorithm>
#include <cstring>

#include "byte_reader.h"

namespace svhost {

namespace {

// Offsets of the fields read in the DOS stub, the file header (from the PE
// signature), the PE32+ optional header, a section header and the export and resource directories.
constexpr uint64_t kNewHeaderAt = 0x3C;
// The file header starts 4 bytes after the PE offset; its section count is at +6 and the optional
// header's size at +20. The optional header follows the 20-byte file header, at +24 from the
// signature.
constexpr uint64_t kSectionCountAt = 6, kOptionalSizeAt = 20, kOptionalAt = 24;
constexpr uint16_t kMagicPe32Plus = 0x20B;
// In a PE32+ optional header the data directory count sits at 108 and the directories (8 bytes
// each: RVA, size) begin at 112.
constexpr uint64_t kDirectoryCountAt = 108, kDirectoriesAt = 112;
constexpr unsigned kExportDirectory = 0, kResourceDirectory = 2;
constexpr uint64_t kSectionHeaderSize = 40;
// Export directory: the number of name pointers at 24 and the RVA of the name pointer table at 32.
constexpr uint64_t kExportNameCountAt = 24, kExportNamesAt = 32;
// A resource table has a 16-byte header whose named and id entry counts sit at 12 and 14, followed
// by 8-byte entries (key, child).
constexpr uint64_t kResourceEntriesAt = 16, kResourceEntrySize = 8;
// In a resource entry's key it marks a name offset instead of an id; in its child it marks a
// subtable instead of a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
// A resource tree has three levels: type, name or id, language.
constexpr unsigned kResourceLevels = 3;

// Filled from a section header: VirtualSize at 8, VirtualAddress at 12, SizeOfRawData at 16,
// PointerToRawData at 20. Offset bounds lookups by rawSize, so only bytes present in the file can
// be mapped.
struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// Zero RVA is what callers take to mean the directory is absent.
struct Directory {
  uint32_t rva = 0, size = 0;
};

class PeFile {
 public:
  // Steps run in header order, and each later offset depends on the earlier reads. The PE offset
  // comes from the DOS stub, and the optional header comes from the PE offset.
  PeFile(const std::vector<uint8_t>& bytes, const std::string& file) : r_(bytes, file) {
    if (!LooksLikePe(bytes)) r_.Fail("not a Windows library (no MZ header)");
    const uint32_t pe = r_.U32(kNewHeaderAt, "PE header offset");
    if (r_.U32(pe, "PE signature") != 0x00004550u) r_.Fail("not a Windows library (no PE signature)");
    const unsigned sections = r_.U16(uint64_t(pe) + kSectionCountAt, "section count");
    const uint16_t optional_size = r_.U16(uint64_t(pe) + kOptionalSizeAt, "optional header size");
    const uint64_t optional = uint64_t(pe) + kOptionalAt;
    if (r_.U16(optional, "optional header") != kMagicPe32Plus) r_.Fail("not a 64-bit (PE32+) library");
    directoryCount_ = r_.U32(optional + kDirectoryCountAt, "data directory count");
    directories_ = optional + kDirectoriesAt;
    // The section table follows the optional header at the size the file header gives, not at a
    // fixed offset.
    const uint64_t table = optional + optional_size;
    // The whole table is required at once, so a short table fails with one message before any
    // header is read.
    r_.Require(table, sections * kSectionHeaderSize, "section table");
    for (unsigned i = 0; i < sections; ++i) {
      const uint64_t at = table + i * kSectionHeaderSize;
      const Section s{r_.U32(at + 12, "section"), r_.U32(at + 8, "section"), r_.U32(at + 20, "section"),
                      r_.U32(at + 16, "section")};
      // A file cut short loses the end of its last sections: refused as a
      // whole, as the system's loader does, not only where it is read.
      const std::vector<uint8_t> name = r_.Bytes(at, 8, "section name");
      // The name is cut at its first NUL; an 8-byte name with no NUL is used whole, since find
      // returns the end.
      r_.Require(s.rawOffset, s.rawSize,
                 "section " + std::string(name.begin(), std::find(name.begin(), name.end(), 0)));
      sections_.push_back(s);
    }
  }

  // An index at or past the file's directory count yields an empty Directory (RVA 0), the same as
  // an absent one.
  Directory DataDirectory(unsigned index) const {
    if (index >= directoryCount_) return {};
    const uint64_t at = directories_ + index * 8;
    return {r_.U32(at, "data directory"), r_.U32(at + 4, "data directory")};
  }

  // The file offset of an RVA whose count bytes lie in one section's data.
  uint64_t Offset(uint64_t rva, uint64_t count, const char* what) const {
    for (const Section& s : sections_) {
      if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize) continue;
      const uint64_t within = rva - s.virtualAddress;
      if (count > s.rawSize - within) break;
      const uint64_t at = s.rawOffset + within;
      r_.Require(at, count, what);
      return at;
    }
    r_.Fail(std::string(what) + " points outside the file (RVA 0x" + Hex(rva) + ")");
  }

  const ByteReader& Reader() const { return r_; }

 private:
  // Digits are inserted at the front, so the most significant comes first. The do/while makes 0
  // print as "0", and 0x1a2 gives "1a2".
  static std::string Hex(uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    do {
      out.insert(out.begin(), digits[v & 15]);
      v >>= 4;
    } while (v);
    return out;
  }

  ByteReader r_;
  uint32_t directoryCount_ = 0;
  uint64_t directories_ = 0;
  std::vector<Section> sections_;
};

// Walks the resource tree. Offsets inside it are relative to its start; the
// leaves hold RVAs of the data.
class ResourceTree {
 public:
  // The root must hold at least one table header (16 bytes) inside a single section. The offsets
  // inside the tree are then bounded by the directory's size.
  ResourceTree(const PeFile& pe, Directory directory)
      : pe_(pe),
        r_(pe.Reader()),
        root_(pe.Offset(directory.rva, kResourceEntriesAt, "resource directory")),
        size_(directory.size) {}

  // The entry of the table at `table` whose key matches; nothing when none.
  std::optional<uint32_t> Find(uint32_t table, const std::string* name, uint32_t id) const {
    // With a name, only named entries (high bit set) whose name matches count; with a null name,
    // only id entries equal to `id` count. The first match in table order is returned as its raw
    // child word.
    const uint64_t at = Node(table, kResourceEntriesAt, "resource table");
    const unsigned named = r_.U16(at + 12, "resource table");
    const unsigned ids = r_.U16(at + 14, "resource table");
    // The whole entry array must lie inside the directory before any entry is read.
    Node(table + kResourceEntriesAt, uint64_t(named + ids) * kResourceEntrySize, "resource entries");
    for (unsigned i = 0; i < named + ids; ++i) {
      const uint64_t entry = at + kResourceEntriesAt + i * kResourceEntrySize;
      const uint32_t key = r_.U32(entry, "resource entry");
      const uint32_t child = r_.U32(entry + 4, "resource entry");
      const bool matches = name ? (key & kHighBit) && SameName(key & ~kHighBit, *name) : !(key & kHighBit) && key == id;
      if (matches) return child;
    }
    return std::nullopt;
  }

  // The first entry of a table (any language).
  std::optional<uint32_t> First(uint32_t table) const {
    // The first entry, whether named or numbered, stands for "any language" at the third level.
    const uint64_t at = Node(table, kResourceEntriesAt, "resource table");
    if (r_.U16(at + 12, "resource table") + r_.U16(at + 14, "resource table") == 0) return std::nullopt;
    return r_.U32(Node(table + kResourceEntriesAt, kResourceEntrySize, "resource entries") + 4, "resource entry");
  }

  static bool IsTable(uint32_t child) { return child & kHighBit; }
  static uint32_t TableOffset(uint32_t child) { return child & ~kHighBit; }

  // A data entry holds the data's RVA and size. That RVA is relative to the image, not the tree,
  // so it goes through PeFile::Offset.
  std::vector<uint8_t> Data(uint32_t leaf) const {
    const uint64_t at = Node(leaf, 16, "resource data entry");
    const uint32_t rva = r_.U32(at, "resource data entry");
    const uint32_t size = r_.U32(at + 4, "resource data entry");
    return r_.Bytes(pe_.Offset(rva, size, "resource data"), size, "resource data");
  }

 private:
  // The file offset of count bytes at `offset` inside the resource directory.
  uint64_t Node(uint64_t offset, uint64_t count, const char* what) const {
    // The check is written so that it cannot wrap. After it, the bytes must also exist in the
    // file.
    if (offset > size_ || count > size_ - offset)
      r_.Fail(std::string(what) + " points outside the resource directory (offset " + std::to_string(offset) + ")");
    r_.Require(root_ + offset, count, what);
    return root_ + offset;
  }

  // Resource names are counted UTF-16 strings; compared as ASCII without case.
  bool SameName(uint32_t offset, const std::string& name) const {
    // The name's offset is relative to the root, and its length is counted in UTF-16 units. Any
    // unit above 0x7F counts as a mismatch, so stored "PIPL" matches "PiPL".
    const uint64_t at = Node(offset, 2, "resource name");
    const unsigned length = r_.U16(at, "resource name");
    Node(offset + 2, uint64_t(length) * 2, "resource name");
    if (length != name.size()) return false;
    for (unsigned i = 0; i < length; ++i) {
      const uint16_t c = r_.U16(at + 2 + 2 * i, "resource name");
      if (c > 0x7F || Upper(char(c)) != Upper(name[i])) return false;
    }
    return true;
  }

  static char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

  // References into the PeFile and its reader, so a ResourceTree must not outlive the PeFile it
  // was built from.
  const PeFile& pe_;
  const ByteReader& r_;
  uint64_t root_;
  uint32_t size_;
};

} // namespace

bool LooksLikePe(const std::vector<uint8_t>& bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

// Building a PeFile throws for bytes that are not a readable PE32+ library, rather than returning
// false.
bool PeHasResources(const std::vector<uint8_t>& bytes, const std::string& file) {
  PeFile pe(bytes, file);
  return pe.DataDirectory(kResourceDirectory).rva != 0;
}

std::optional<std::vector<uint8_t>> PeResource(const std::vector<uint8_t>& bytes, const std::string& file,
                                               const std::string& type, uint32_t id) {
  PeFile pe(bytes, file);
  const Directory directory = pe.DataDirectory(kResourceDirectory);
  if (directory.rva == 0) return std::nullopt;
  ResourceTree tree(pe, directory);
  // The walk matches the type by name at the root (offset 0), then the id, then takes the first
  // language. If a level yields a leaf early, that leaf's data is returned.
  std::optional<uint32_t> node = tree.Find(0, &type, 0);
  if (node && ResourceTree::IsTable(*node)) node = tree.Find(ResourceTree::TableOffset(*node), nullptr, id);
  if (node && ResourceTree::IsTable(*node)) node = tree.First(ResourceTree::TableOffset(*node));
  if (!node) return std::nullopt;
  // Three levels down, the entry must be a leaf (data), never a further table.
  if (ResourceTree::IsTable(*node))
    pe.Reader().Fail("resource tree is deeper than " + std::to_string(kResourceLevels) + " levels");
  return tree.Data(*node);
}

std::vector<std::string> PeExportNames(const std::vector<uint8_t>& bytes, const std::string& file) {
  PeFile pe(bytes, file);
  const Directory directory = pe.DataDirectory(kExportDirectory);
  if (directory.rva == 0) return {};
  const ByteReader& r = pe.Reader();
  // The full 40-byte export directory must lie in one section before its fields are read.
  const uint64_t at = pe.Offset(directory.rva, 40, "export directory");
  const uint32_t count = r.U32(at + kExportNameCountAt, "export directory");
  const uint32_t names_rva = r.U32(at + kExportNamesAt, "export directory");
  if (count == 0) return {};
  // The name pointer table holds `count` 4-byte RVAs; the count is widened so count * 4 cannot
  // overflow.
  const uint64_t names = pe.Offset(names_rva, uint64_t(count) * 4, "export name table");
  ExportNameList out;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t name_rva = r.U32(names + 4 * i, "export name table");
    // Only each name's first byte is required here to lie in a section.
    out.Add(r, pe.Offset(name_rva, 1, "export name"), "export name");
  }
  return out.Take();
}

} // namespace svhost
