// The host's reader of Windows libraries (.aex): the PiPL resource and the
// export list, on a small library assembled here and on damaged copies of
// it, and on the .aex files of the Windows build.
#include "pipl/pe_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pipl/pipl.h"
#include "test_paths.h"

namespace {

using svhost::PiplError;
using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A minimal 64-bit Windows library, laid out by hand after the PE32+ format:
// one section at RVA 0x1000 (file offset 0x200) holding a resource tree
// (type name, id, language, data) and an export directory with one name.
struct TinyLibrary {
  static constexpr uint32_t kSectionRva = 0x1000, kSectionFile = 0x200, kSectionSize = 0x200;
  static constexpr size_t kPe = 0x80, kOptional = kPe + 24, kDirectories = kOptional + 112;
  static constexpr size_t kSectionTable = kOptional + 240;
  // Inside the section (offsets from its start; the resource tree starts at 0).
  static constexpr uint32_t kTypeTable = 0x00, kIdTable = 0x18, kLanguageTable = 0x30, kDataEntry = 0x48;
  static constexpr uint32_t kTypeName = 0x58, kPiplData = 0x80, kExports = 0x140, kExportNames = 0x170,
                            kExportName = 0x178;

  Bytes bytes = Bytes(kSectionFile + kSectionSize, 0);
  Bytes pipl;

  explicit TinyLibrary(const std::string& type = "PIPL", uint32_t id = 16000) {
    pipl = svhost::EncodePipl(svhost::ParsePiplTable(
        "kind eFKT\nname \"Tiny\"\n8664 \"EntryPointFunc\"\neVER 0x00090E00\neMNA \"sv Tiny\"\n", "tiny.pipl"));
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, kPe);
    std::memcpy(&bytes[kPe], "PE\0\0", 4);
    Put16(bytes, kPe + 4, 0x8664);     // machine
    Put16(bytes, kPe + 6, 1);          // one section
    Put16(bytes, kPe + 20, 240);       // optional header size
    Put16(bytes, kOptional, 0x20B);    // PE32+
    Put32(bytes, kOptional + 108, 16); // data directories
    Put32(bytes, kDirectories + 0 * 8, kSectionRva + kExports);
    Put32(bytes, kDirectories + 0 * 8 + 4, 40);
    Put32(bytes, kDirectories + 2 * 8, kSectionRva);
    Put32(bytes, kDirectories + 2 * 8 + 4, kExports); // the tree ends where the exports start
    std::memcpy(&bytes[kSectionTable], ".rsrc\0\0\0", 8);
    Put32(bytes, kSectionTable + 8, kSectionSize);
    Put32(bytes, kSectionTable + 12, kSectionRva);
    Put32(bytes, kSectionTable + 16, kSectionSize);
    Put32(bytes, kSectionTable + 20, kSectionFile);

    // Type table: one named entry pointing at the id table.
    Put16(bytes, At(kTypeTable) + 12, 1);
    Put32(bytes, At(kTypeTable) + 16, 0x80000000u | kTypeName);
    Put32(bytes, At(kTypeTable) + 20, 0x80000000u | kIdTable);
    Put16(bytes, At(kTypeName), uint16_t(type.size()));
    for (size_t i = 0; i < type.size(); ++i) Put16(bytes, At(kTypeName) + 2 + 2 * i, uint8_t(type[i]));
    // Id table: one id entry pointing at the language table.
    Put16(bytes, At(kIdTable) + 14, 1);
    Put32(bytes, At(kIdTable) + 16, id);
    Put32(bytes, At(kIdTable) + 20, 0x80000000u | kLanguageTable);
    // Language table: US English, pointing at the data entry.
    Put16(bytes, At(kLanguageTable) + 14, 1);
    Put32(bytes, At(kLanguageTable) + 16, 0x409);
    Put32(bytes, At(kLanguageTable) + 20, kDataEntry);
    Put32(bytes, At(kDataEntry), kSectionRva + kPiplData);
    Put32(bytes, At(kDataEntry) + 4, uint32_t(pipl.size()));
    std::memcpy(&bytes[At(kPiplData)], pipl.data(), pipl.size());

    // Export directory: one name.
    Put32(bytes, At(kExports) + 24, 1);
    Put32(bytes, At(kExports) + 32, kSectionRva + kExportNames);
    Put32(bytes, At(kExportNames), kSectionRva + kExportName);
    std::memcpy(&bytes[At(kExportName)], "EntryPointFunc", 15);
  }

  static size_t At(uint32_t offset) { return kSectionFile + offset; }
};

std::string WriteFile(const std::string& name, const Bytes& bytes) {
  const std::string path = svtest::ScratchDir() + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

// The message of the PiplError that reading the file's PiPL raises.
std::string PiplErrorOf(const std::string& path) {
  try {
    svhost::ReadPluginPipl(path);
  } catch (const PiplError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PeFile, ReadsTheResourceAndTheExportsOfALibrary) {
  const TinyLibrary library;
  const auto data = svhost::PeResource(library.bytes, "tiny.aex", "PiPL", 16000);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(*data, library.pipl);
  EXPECT_EQ(svhost::PeExportNames(library.bytes, "tiny.aex"), std::vector<std::string>{"EntryPointFunc"});

  const std::string path = WriteFile("tiny.aex", library.bytes);
  const svhost::Pipl pipl = svhost::ReadPluginPipl(path);
  EXPECT_EQ(pipl.Text("name"), "Tiny");
  EXPECT_EQ(pipl.Text("eMNA"), "sv Tiny");
  EXPECT_EQ(pipl.Number("eVER"), 0x00090E00u);
  EXPECT_EQ(svhost::ReadLibraryExports(path), std::vector<std::string>{"EntryPointFunc"});
}

TEST(PeFile, TypeNamesMatchWithoutRegardToCaseAndIdsExactly) {
  struct Case {
    const char* storedType;
    uint32_t storedId;
    bool found;
  } cases[] = {
      {"PIPL", 16000, true},  {"PiPL", 16000, true}, {"pipl", 16000, true},
      {"PIPX", 16000, false}, {"PIP", 16000, false}, {"PIPL", 16001, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.storedType) + " " + std::to_string(c.storedId));
    const TinyLibrary library(c.storedType, c.storedId);
    EXPECT_EQ(svhost::PeResource(library.bytes, "t.aex", "PiPL", 16000).has_value(), c.found);
  }
  const TinyLibrary other_type("ICON");
  EXPECT_EQ(PiplErrorOf(WriteFile("icon.aex", other_type.bytes)),
            svtest::ScratchDir() + "/icon.aex: has no PiPL (no resource PiPL 16000)");
}

// Damaged libraries: each gives a PiplError naming the file and what is wrong,
// never a read outside the bytes (the sanitizer build checks that).
TEST(PeFile, DamagedLibrariesAreRefusedWithAClearError) {
  using T = TinyLibrary;
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
    const char* expected; // the message after "<path>: "
  } cases[] = {
      {"no resource directory", [](Bytes& b) { Put32(b, T::kDirectories + 2 * 8, 0); },
       "has no PiPL (no resource directory)"},
      {"resource directory outside every section", [](Bytes& b) { Put32(b, T::kDirectories + 2 * 8, 0x90000); },
       "resource directory points outside the file (RVA 0x90000)"},
      {"type table entry points past the tree",
       [](Bytes& b) { Put32(b, T::At(T::kTypeTable) + 20, 0x80000000u | 0x7000); },
       "resource table points outside the resource directory (offset 28672)"},
      {"type name points past the tree", [](Bytes& b) { Put32(b, T::At(T::kTypeTable) + 16, 0x80000000u | 0x6000); },
       "resource name points outside the resource directory (offset 24576)"},
      {"entry count larger than the tree", [](Bytes& b) { Put16(b, T::At(T::kIdTable) + 14, 0xFFFF); },
       "resource entries points outside the resource directory (offset 40)"},
      {"data entry points past the tree", [](Bytes& b) { Put32(b, T::At(T::kLanguageTable) + 20, 0x5000); },
       "resource data entry points outside the resource directory (offset 20480)"},
      {"data outside every section", [](Bytes& b) { Put32(b, T::At(T::kDataEntry), 0xFFFFFF00u); },
       "resource data points outside the file (RVA 0xffffff00)"},
      {"data longer than its section", [](Bytes& b) { Put32(b, T::At(T::kDataEntry) + 4, 0x10000); },
       "resource data points outside the file (RVA 0x1080)"},
      {"a fourth level", [](Bytes& b) { Put32(b, T::At(T::kLanguageTable) + 20, 0x80000000u | T::kTypeTable); },
       "resource tree is deeper than 3 levels"},
      {"section raw data past the end", [](Bytes& b) { Put32(b, T::kSectionTable + 20, 0x100000); },
       "section .rsrc lies outside the file (offset 1048576, 512 bytes, file size 1024)"},
      {"not PE32+", [](Bytes& b) { Put16(b, T::kOptional, 0x10B); }, "not a 64-bit (PE32+) library"},
      {"no PE signature", [](Bytes& b) { b[T::kPe] = 'X'; }, "not a Windows library (no PE signature)"},
      {"PE header offset past the end", [](Bytes& b) { Put32(b, 0x3C, 0xFFFFFFF0u); },
       "PE signature lies outside the file (offset 4294967280, 4 bytes, file size 1024)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TinyLibrary library;
    c.damage(library.bytes);
    const std::string path = WriteFile("damaged.aex", library.bytes);
    EXPECT_EQ(PiplErrorOf(path), path + ": " + c.expected);
  }
}

TEST(PeFile, DamagedExportTablesAreRefusedWithAClearError) {
  using T = TinyLibrary;
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
    const char* expected;
  } cases[] = {
      {"name table outside every section", [](Bytes& b) { Put32(b, T::At(T::kExports) + 32, 0x8000); },
       "export name table points outside the file (RVA 0x8000)"},
      {"more names than the section holds", [](Bytes& b) { Put32(b, T::At(T::kExports) + 24, 0x40000000); },
       "export name table points outside the file (RVA 0x1170)"},
      {"a name without its end",
       [](Bytes& b) { std::memset(&b[T::At(T::kExportName)], 'A', T::kSectionSize - T::kExportName); },
       "export name runs past the end of the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TinyLibrary library;
    c.damage(library.bytes);
    try {
      svhost::PeExportNames(library.bytes, "t.aex");
      ADD_FAILURE() << "accepted";
    } catch (const PiplError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("t.aex: ") + c.expected);
    }
  }
}

// The tiny library with its section grown by `extra` bytes and its export
// directory listing `count` names, every one at the same `length`-byte name
// (what a crafted file does to make a reader copy one name many times).
Bytes ExportsOfOneName(uint32_t count, uint32_t length) {
  using T = TinyLibrary;
  TinyLibrary library;
  Bytes& b = library.bytes;
  const uint32_t table = T::kSectionSize, name = table + 4 * count, size = name + length + 1;
  b.resize(T::kSectionFile + size, 0);
  Put32(b, T::kSectionTable + 8, size);
  Put32(b, T::kSectionTable + 16, size);
  Put32(b, T::At(T::kExports) + 24, count);
  Put32(b, T::At(T::kExports) + 32, T::kSectionRva + table);
  for (uint32_t i = 0; i < count; ++i) Put32(b, T::At(table) + 4 * i, T::kSectionRva + name);
  std::memset(&b[T::At(name)], 'A', length);
  return b;
}

// What is read and copied of export names is bounded: a name is listed up
// to 4096 bytes (cut, marked "..."), and the names together up to 16 MiB, so
// a file of a few hundred kilobytes cannot ask for gigabytes.
TEST(PeFile, ExportNamesAreBoundedInLengthAndInTotal) {
  const std::vector<std::string> short_enough = svhost::PeExportNames(ExportsOfOneName(2, 4096), "t.aex");
  EXPECT_EQ(short_enough, std::vector<std::string>(2, std::string(4096, 'A')));
  const std::vector<std::string> cut = svhost::PeExportNames(ExportsOfOneName(1, 100000), "t.aex");
  EXPECT_EQ(cut, std::vector<std::string>{std::string(4096, 'A') + "..."});
  // 65536 entries of one 4000-byte name: 262 MB asked for by a 270 KB file.
  try {
    svhost::PeExportNames(ExportsOfOneName(65536, 4000), "t.aex");
    ADD_FAILURE() << "accepted";
  } catch (const PiplError& e) {
    // 4001 bytes a name: the 4193rd passes 16 MiB.
    EXPECT_EQ(std::string(e.what()),
              "t.aex: the export names come to more than 16777216 bytes (after 4193 names): not a plug-in library");
  }
}

// Every shorter copy of the library is refused with an error naming the
// file, never read past its end.
TEST(PeFile, EveryTruncationIsRefused) {
  const TinyLibrary library;
  for (size_t size = 0; size < library.bytes.size(); ++size) {
    SCOPED_TRACE(size);
    const Bytes cut(library.bytes.begin(), library.bytes.begin() + long(size));
    try {
      svhost::PeResource(cut, "cut.aex", "PiPL", 16000);
      ADD_FAILURE() << "accepted";
    } catch (const PiplError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("cut.aex: ", 0), 0u) << e.what();
    }
  }
}

// The .aex files of the Windows build: the same PiPL as the Linux libraries,
// EntryPointFunc their only export. Skipped when there is no Windows build
// (`make windows`; `make windows-check` runs these and fails on a skip).
class BuiltAex : public ::testing::Test {
 protected:
  static std::string Aex(const std::string& name) { return svtest::WindowsBuildDir() + "/" + name + ".aex"; }
  void SetUp() override {
    for (const char* name : {"wavecrest", "ripplefold"})
      if (!std::filesystem::exists(Aex(name))) GTEST_SKIP() << Aex(name) << " is not built (make windows)";
  }
};

TEST_F(BuiltAex, CarryTheSamePiplAsTheLinuxLibraries) {
  const std::pair<std::string, std::string> plugins[] = {{"wavecrest", svtest::WavecrestPlugin()},
                                                         {"ripplefold", svtest::RipplefoldPlugin()}};
  for (const auto& [name, so] : plugins) {
    SCOPED_TRACE(name);
    const Bytes aex = svhost::ReadLibraryFile(Aex(name));
    const auto resource = svhost::PeResource(aex, name, svhost::kPiplResourceType, svhost::kPiplResourceId);
    ASSERT_TRUE(resource.has_value());
    EXPECT_EQ(*resource, svhost::ReadElfSection(so, ".pipl").value()); // the same bytes
    EXPECT_EQ(svhost::ReadLibraryExports(Aex(name)), std::vector<std::string>{"EntryPointFunc"});
    EXPECT_EQ(svhost::ReadLibraryExports(so), std::vector<std::string>{"EntryPointFunc"});
  }
}

// Copies cut inside the headers or inside the PiPL itself: refused with an
// error naming the file.
TEST_F(BuiltAex, TruncatedCopiesAreRefusedWithAClearError) {
  const Bytes aex = svhost::ReadLibraryFile(Aex("wavecrest"));
  const Bytes pipl = svhost::ReadElfSection(svtest::WavecrestPlugin(), ".pipl").value();
  const size_t pipl_at = size_t(std::search(aex.begin(), aex.end(), pipl.begin(), pipl.end()) - aex.begin());
  ASSERT_LT(pipl_at, aex.size()) << "the PiPL bytes are not in the .aex";
  for (size_t size : {size_t(0), size_t(1), size_t(0x3C), size_t(0x100), size_t(0x300), pipl_at, pipl_at + 20,
                      pipl_at + pipl.size() - 1}) {
    SCOPED_TRACE(size);
    const Bytes cut(aex.begin(), aex.begin() + long(size));
    const std::string path = WriteFile("cut.aex", cut);
    const std::string error = PiplErrorOf(path);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
  }
}

} // namespace
