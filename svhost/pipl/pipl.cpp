/*
 * Converts a plug-in's PiPL between three forms: the text table, the binary property list and the
 * library files that carry it. ParsePiplTable checks and types each line by its key. EncodePipl
 * and DecodePipl write and read the little-endian binary form with the same key rules. The library
 * readers check the file with stat, pick PE or ELF by its first bytes and pass the found bytes to
 * DecodePipl, adding the library path to its errors. On systems other than Windows, an ELF
 * library's section is read from a read-only mapping rather than a full read.
 */
#include "pipl.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <fstream>
#include <sstream>

#include "elf_file.h"
#include "pe_file.h"
#include "platform_names.h"

namespace svhost {

namespace {

// Every binary property begins with these four bytes; DecodePipl refuses any other.
const char kVendor[4] = {'8', 'B', 'I', 'M'};

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Whether `size` bytes from `offset` lie within `total` bytes; never wraps.
bool Fits(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

// Reads are bounds-checked as a whole, so a value cut off at the end throws instead of reading
// past the vector.
uint32_t GetU32(const std::vector<uint8_t>& in, size_t at) {
  if (!Fits(at, 4, in.size())) throw PiplError("PiPL is truncated");
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(in[at + i]) << (8 * i);
  return v;
}

// These keys are stored as Pascal strings, whose length byte limits the text to 255 bytes.
bool IsPascalKey(const std::string& key) { return key == "name" || key == "catg" || key == "eMNA"; }

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Base 0 accepts decimal, 0x hexadecimal and leading-0 octal. Trailing characters or a value above
// 32 bits are refused. A negative value such as "-1" wraps to a huge number in stoull and fails
// the range check. The invalid_argument and out_of_range errors from stoull both derive from
// logic_error, so one catch turns both into a PiplError.
uint32_t ParseNumber(const std::string& value, const std::string& where) {
  try {
    size_t used = 0;
    unsigned long long v = std::stoull(value, &used, 0);
    if (used != value.size() || v > 0xFFFFFFFFull) throw std::invalid_argument(value);
    return uint32_t(v);
  } catch (const std::logic_error&) {
    throw PiplError(where + ": '" + value + "' is not a 32-bit number");
  }
}

// Example: "1.2" packs to 0x00010002. "1.2.3" fails because the minor part "2.3" is not a whole
// number.
uint32_t ParseVersion(const std::string& value, const std::string& where) {
  size_t dot = value.find('.');
  if (dot == std::string::npos) throw PiplError(where + ": '" + value + "' is not MAJOR.MINOR");
  uint32_t major = ParseNumber(value.substr(0, dot), where);
  uint32_t minor = ParseNumber(value.substr(dot + 1), where);
  if (major > 0xFFFF || minor > 0xFFFF) throw PiplError(where + ": version part out of range");
  return (major << 16) | minor;
}

// eVER: a 32-bit number or a version "1.1.0" as PF_VERSION packs a release.
uint32_t ParseEffectVersion(const std::string& value, const std::string& where) {
  // A value without a dot is taken as a raw number, so "65536" and "1.0.0" go down different
  // paths.
  if (value.find('.') == std::string::npos) return ParseNumber(value, where);
  if (const std::optional<uint32_t> packed = ParseVersionText(value)) return *packed;
  throw PiplError(where + ": '" + value +
                  "' is not a version MAJOR.MINOR.BUG (major 0 to 127, minor and bug 0 to 15) or a 32-bit number");
}

// eGLO: a 32-bit number, or flags by name joined by '|' ("PIX_INDEPENDENT |
// DEEP_COLOR_AWARE", with or without the PF_OutFlag_ prefix), numbers among them.
uint32_t ParseOutFlags(const std::string& value, const std::string& where) {
  uint32_t flags = 0;
  std::istringstream in(value);
  std::string part;
  // getline yields nothing after a final '|', so "A |" would pass the loop; the check after it
  // refuses such a value. "A||B" yields an empty part and is refused inside the loop.
  while (std::getline(in, part, '|')) {
    part = Trim(part);
    if (part.empty()) throw PiplError(where + ": '" + value + "' has an empty flag between '|'");
    // A part starting with a digit is a number, so hex parts like "0x400" can be mixed with names.
    if (std::isdigit(static_cast<unsigned char>(part[0]))) {
      flags |= ParseNumber(part, where);
    } else if (const std::optional<uint32_t> bit = OutFlagBit(part)) {
      flags |= *bit;
    } else {
      throw PiplError(where + ": '" + part + "' is not an out flag (such as PIX_INDEPENDENT or DEEP_COLOR_AWARE)");
    }
  }
  if (!value.empty() && value.back() == '|') throw PiplError(where + ": '" + value + "' ends with '|'");
  return flags;
}

} // namespace

// Linear search; the first property with the key wins. A table never has duplicates, but a decoded
// PiPL may.
const PiplProperty* Pipl::Find(const std::string& key) const {
  for (const auto& p : properties)
    if (p.key == key) return &p;
  return nullptr;
}

std::string Pipl::Text(const std::string& key) const {
  const auto* p = Find(key);
  return p ? p->text : std::string();
}

// For a text-valued key this returns its number field, which is 0.
std::optional<uint32_t> Pipl::Number(const std::string& key) const {
  const auto* p = Find(key);
  if (!p) return std::nullopt;
  return p->number;
}

bool PiplKeyIsText(const std::string& key) { return key == "kind" || key == "8664" || IsPascalKey(key); }
bool PiplKeyIsVersion(const std::string& key) { return key == "ePVR" || key == "eSVR"; }

// Properties keep the table's order, which EncodePipl keeps in the binary form. Errors name the
// source and the 1-based line.
Pipl ParsePiplTable(const std::string& text, const std::string& source_name) {
  Pipl pipl;
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    const std::string where = source_name + ":" + std::to_string(line_no);
    size_t hash = line.find('#');
    // A '#' starts a comment only when no '"' comes before it on the line (npos counts as after),
    // so a '#' inside quoted text is kept.
    if (hash != std::string::npos && line.find('"') > hash) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    size_t space = line.find_first_of(" \t");
    if (space == std::string::npos) throw PiplError(where + ": a property needs a key and a value");
    PiplProperty prop;
    prop.key = line.substr(0, space);
    // The value is everything after the first space or tab, trimmed, so quoted text may contain
    // spaces.
    std::string value = Trim(line.substr(space));
    if (prop.key.size() != 4) throw PiplError(where + ": key '" + prop.key + "' is not four characters");
    // Duplicate keys are refused, which keeps Find's first match the only one.
    if (pipl.Find(prop.key)) throw PiplError(where + ": key '" + prop.key + "' appears twice");
    if (prop.key == "kind") {
      if (value.size() != 4) throw PiplError(where + ": kind '" + value + "' is not a four-character code");
      prop.text = value;
    } else if (PiplKeyIsText(prop.key)) {
      if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        throw PiplError(where + ": value of '" + prop.key + "' must be a quoted text");
      prop.text = value.substr(1, value.size() - 2);
      // The limit of 255 keeps the text within its single length byte when encoded.
      if (IsPascalKey(prop.key) && prop.text.size() > 255) throw PiplError(where + ": text longer than 255 bytes");
    } else if (PiplKeyIsVersion(prop.key)) {
      prop.number = ParseVersion(value, where);
    } else if (prop.key == "eVER") {
      prop.number = ParseEffectVersion(value, where);
    } else if (prop.key == "eGLO") {
      prop.number = ParseOutFlags(value, where);
    } else {
      prop.number = ParseNumber(value, where);
    }
    pipl.properties.push_back(prop);
  }
  return pipl;
}

// The checks run in list order and only the first gap is reported. After that, the kind must be
// eFKT and the match name non-empty; an empty "name" is accepted.
std::string EffectTableProblem(const Pipl& pipl) {
  static const struct {
    const char* key;
    const char* why;
  } kNeeded[] = {{"kind", "what the library is (eFKT for an effect)"},
                 {"name", "the name the host lists the effect under"},
                 {"eMNA", "the match name, by which the host finds the effect in a saved project"},
                 {"8664", "the entry point's name"},
                 {"eVER", "the effect's version, which global setup must answer"},
                 {"eGLO", "the out flags, which global setup must answer"}};
  for (const auto& n : kNeeded)
    if (!pipl.Find(n.key)) return std::string("the table has no ") + n.key + ": " + n.why;
  if (pipl.Text("kind") != "eFKT") return "the kind is '" + pipl.Text("kind") + "', not an effect's eFKT";
  if (pipl.Text("eMNA").empty()) return "the match name (eMNA) is empty";
  return "";
}

std::vector<uint8_t> EncodePipl(const Pipl& pipl) {
  std::vector<uint8_t> out;
  // Header: version 1, then the property count.
  PutU32(out, 1);
  PutU32(out, uint32_t(pipl.properties.size()));
  for (const auto& p : pipl.properties) {
    std::vector<uint8_t> data;
    if (p.key == "kind") {
      data.assign(p.text.begin(), p.text.end());
    } else if (IsPascalKey(p.key)) {
      // The length byte is the text size, which ParsePiplTable keeps at 255 or less.
      data.push_back(uint8_t(p.text.size()));
      data.insert(data.end(), p.text.begin(), p.text.end());
    } else if (p.key == "8664") {
      data.assign(p.text.begin(), p.text.end());
      data.push_back(0);
    } else {
      // Any key not named above, including ePVR and eSVR, is stored as a 4-byte little-endian
      // number.
      PutU32(data, p.number);
    }
    out.insert(out.end(), kVendor, kVendor + 4);
    out.insert(out.end(), p.key.begin(), p.key.end());
    // The id field is always written as 0.
    PutU32(out, 0);
    PutU32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

Pipl DecodePipl(const std::vector<uint8_t>& bytes) {
  Pipl pipl;
  // Bytes shorter than the 8-byte header fail inside GetU32 with "truncated".
  if (GetU32(bytes, 0) != 1) throw PiplError("PiPL version is not 1");
  uint32_t count = GetU32(bytes, 4);
  size_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    // The check is made again for each property, so a count larger than the data fails here, not
    // by reading past the end.
    if (!Fits(at, 16, bytes.size())) throw PiplError("PiPL is truncated");
    if (std::memcmp(&bytes[at], kVendor, 4) != 0) throw PiplError("PiPL property vendor is not 8BIM");
    PiplProperty p;
    p.key.assign(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    // The id at +8 is skipped.
    uint32_t length = GetU32(bytes, at + 12);
    at += 16;
    if (!Fits(at, length, bytes.size())) throw PiplError("PiPL property '" + p.key + "' is truncated");
    const char* data = reinterpret_cast<const char*>(bytes.data() + at); // may be the end, for length 0
    if (p.key == "kind") {
      p.text.assign(data, length);
    } else if (IsPascalKey(p.key)) {
      // A Pascal string must hold its length byte plus that many bytes. A zero-length property
      // therefore fails: n is 0, and 0 + 1 exceeds 0.
      size_t n = length ? uint8_t(data[0]) : 0;
      if (n + 1 > length) throw PiplError("PiPL string '" + p.key + "' is truncated");
      p.text.assign(data + 1, n);
    } else if (p.key == "8664") {
      // strnlen stays within the property, so a string with no NUL ends at its length.
      p.text.assign(data, strnlen(data, length));
    } else {
      // Shorter than its four bytes, a number would be read from the next property.
      if (length < 4) throw PiplError("PiPL number '" + p.key + "' is truncated");
      p.number = GetU32(bytes, at);
    }
    pipl.properties.push_back(p);
    // Skips the padding: a length of 5 advances 8. Past the last property `at` may exceed the
    // data, and the next Fits check catches that.
    at += (length + 3) & ~size_t(3);
  }
  return pipl;
}

// Plug-in libraries are read whole; nothing larger is taken for one.
constexpr uint64_t kMaxLibraryBytes = uint64_t(1) << 30;

// Only regular files are read (a FIFO would block and a device never ends),
// and only up to kMaxLibraryBytes.
namespace {

// The size of the library file at `path`, after the checks every read of one
// makes.
uint64_t CheckedLibrarySize(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file is accepted.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) throw PiplError(path + ": cannot open: " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw PiplError(path + ": is a folder, not a plug-in file");
  if (!S_ISREG(st.st_mode)) throw PiplError(path + ": is not a regular file (a device, FIFO or socket)");
  if (uint64_t(st.st_size) > kMaxLibraryBytes)
    throw PiplError(path + ": is larger than a plug-in library can be (" + std::to_string(kMaxLibraryBytes >> 20) +
                    " MiB)");
  return uint64_t(st.st_size);
}

} // namespace

// The vector is sized from stat, then cut to what was actually read, in case the file shrank in
// between.
std::vector<uint8_t> ReadLibraryFile(const std::string& path) {
  const uint64_t size = CheckedLibrarySize(path);
  std::ifstream f(path, std::ios::binary);
  if (!f) throw PiplError(path + ": cannot open: " + std::strerror(errno));
  std::vector<uint8_t> file(size_t(size), 0);
  f.read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
  file.resize(size_t(f.gcount()));
  return file;
}

std::optional<std::vector<uint8_t>> ReadElfSection(const std::string& path, const std::string& section) {
  return ElfSection(ReadLibraryFile(path), path, section);
}

namespace {

// Adds the library's path in front of DecodePipl's messages, which name no file.
Pipl DecodeLibraryPipl(const std::string& library_path, const std::vector<uint8_t>& bytes) {
  try {
    return DecodePipl(bytes);
  } catch (const PiplError& e) {
    throw PiplError(library_path + ": " + e.what());
  }
}

// Any file not starting with "MZ" goes to the ELF reader, which throws for bytes that are not a
// readable ELF64. The two PE checks let the message tell a missing resource directory from a
// missing PiPL resource.
Pipl PiplOfLibraryBytes(const std::string& library_path, const std::vector<uint8_t>& file) {
  std::optional<std::vector<uint8_t>> bytes;
  if (LooksLikePe(file)) {
    if (!PeHasResources(file, library_path)) throw PiplError(library_path + ": has no PiPL (no resource directory)");
    bytes = PeResource(file, library_path, kPiplResourceType, kPiplResourceId);
    if (!bytes)
      throw PiplError(library_path + ": has no PiPL (no resource " + kPiplResourceType + " " +
                      std::to_string(kPiplResourceId) + ")");
  } else {
    bytes = ElfSection(file, library_path, ".pipl");
    if (!bytes) throw PiplError(library_path + ": has no PiPL (no .pipl section)");
  }
  return DecodeLibraryPipl(library_path, *bytes);
}

#ifndef _WIN32

// A library file mapped read-only: reading its PiPL then touches only the
// pages of the headers, the section table and the section itself, not the
// whole file (code and debug information). Empty when it cannot be mapped.
class MappedFile {
 public:
  // A zero size is not mapped, since mmap refuses an empty mapping; the object stays empty. The
  // descriptor is closed at once, because the mapping stays valid after close.
  MappedFile(const std::string& path, uint64_t size) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    void* at = size ? mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    close(fd);
    if (at == MAP_FAILED) return;
    data_ = static_cast<const uint8_t*>(at);
    size_ = size;
  }
  // Only a successful mapping is unmapped, with the size it was made with.
  ~MappedFile() {
    if (data_) munmap(const_cast<uint8_t*>(data_), size_t(size_));
  }
  // Copying would unmap the same pages twice.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const uint8_t* Data() const { return data_; }
  uint64_t Size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
};

#endif

} // namespace

Pipl ReadPluginPipl(const std::string& library_path) {
#ifndef _WIN32
  // The size check comes first, so a folder, device or oversize file throws before anything is
  // opened or mapped.
  const MappedFile mapped(library_path, CheckedLibrarySize(library_path));
  // An ELF64 header is 64 bytes; anything shorter is left to the full read, which reports the
  // error.
  constexpr uint64_t kElfHeaderSize = 64;
  if (mapped.Data() && mapped.Size() >= kElfHeaderSize &&
      std::memcmp(mapped.Data(),
                  "\x7f"
                  "ELF",
                  4) == 0) {
    const auto bytes = ElfSection(mapped.Data(), mapped.Size(), library_path, ".pipl");
    if (!bytes) throw PiplError(library_path + ": has no PiPL (no .pipl section)");
    return DecodeLibraryPipl(library_path, *bytes);
  }
#endif
  // PE libraries, files that could not be mapped and all files on Windows come here and are read
  // whole.
  return PiplOfLibraryBytes(library_path, ReadLibraryFile(library_path));
}

std::vector<std::string> ReadLibraryExports(const std::string& library_path) {
  const std::vector<uint8_t> file = ReadLibraryFile(library_path);
  return LooksLikePe(file) ? PeExportNames(file, library_path) : ElfExportNames(file, library_path);
}

std::vector<std::string> ReadLibraryFunctions(const std::string& library_path) {
  const std::vector<uint8_t> file = ReadLibraryFile(library_path);
  // Windows libraries yield an empty list, not an error.
  return LooksLikePe(file) ? std::vector<std::string>{} : ElfFunctionNames(file, library_path);
}

} // namespace svhost
