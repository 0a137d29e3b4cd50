// The PiPL: the plug-in's property list, read by the host from the library
// file before any call into the plug-in.
//
// Binary form (little-endian), as compiled into the library's ".pipl" section
// (ELF) or its resource of type PiPL, id 16000 (Windows):
//   uint32 version (1), uint32 count, then count properties, each
//   char vendor[4] ("8BIM"), char key[4], uint32 id (0), uint32 length,
//   length bytes of data padded with zeros to a multiple of 4.
// Data by key: "kind" a four-character code; "name", "catg", "eMNA" a Pascal
// string (length byte, bytes); "8664" a NUL-terminated string; "ePVR", "eSVR"
// uint32 (major << 16 | minor); every other key a uint32.
//
// The source form is a text table in the plug-in's folder, one property a
// line: KEY VALUE, where VALUE is "text", a four-character code, MAJOR.MINOR,
// or an integer (decimal or 0x hexadecimal); eVER also takes a version
// MAJOR.MINOR.BUG ("1.1.0", a release as PF_VERSION packs it) and eGLO out
// flags by name joined by '|' ("PIX_INDEPENDENT | DEEP_COLOR_AWARE"); '#'
// starts a comment.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace svhost {

// Where a Windows library carries its PiPL: a resource of this type and id.
// Resource type names are compared without regard to case, as Windows does
// (resource compilers store them in capitals).
constexpr const char* kPiplResourceType = "PiPL";
constexpr unsigned kPiplResourceId = 16000;

struct PiplError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PiplProperty {
  std::string key;     // four characters
  std::string text;    // string-valued keys and "kind"
  uint32_t number = 0; // integer and version keys
};

struct Pipl {
  std::vector<PiplProperty> properties;

  const PiplProperty* Find(const std::string& key) const;
  std::string Text(const std::string& key) const; // "" when absent
  std::optional<uint32_t> Number(const std::string& key) const;
};

// Whether a key holds text (kind, name, catg, eMNA, 8664) or a number.
bool PiplKeyIsText(const std::string& key);
bool PiplKeyIsVersion(const std::string& key); // ePVR, eSVR

Pipl ParsePiplTable(const std::string& text, const std::string& source_name);
// What an effect's table lacks that the host needs (kind eFKT, name, eMNA,
// 8664, eVER, eGLO), as a sentence; "" when it has them all.
std::string EffectTableProblem(const Pipl& pipl);
std::vector<uint8_t> EncodePipl(const Pipl& pipl);
Pipl DecodePipl(const std::vector<uint8_t>& bytes);

// The whole file; throws PiplError naming it when it cannot be read.
std::vector<uint8_t> ReadLibraryFile(const std::string& path);

// The bytes of the named section of an ELF64 file, or nothing when the file
// has no such section. Throws PiplError when the file is not a readable ELF64.
std::optional<std::vector<uint8_t>> ReadElfSection(const std::string& path, const std::string& section);

// Reads and decodes a plug-in library's PiPL: the ".pipl" section of an ELF
// shared library, or the resource PiPL 16000 of a Windows library (.aex).
Pipl ReadPluginPipl(const std::string& library_path);

// The names a plug-in library exports (ELF dynamic symbols or PE exports).
std::vector<std::string> ReadLibraryExports(const std::string& library_path);
// Every function an ELF library defines, exported or not (its ".symtab");
// none for a stripped or a Windows library.
std::vector<std::string> ReadLibraryFunctions(const std::string& library_path);

} // namespace svhost
