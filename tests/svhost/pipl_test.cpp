// The PiPL: compiled from a plug-in's table, placed in its library, read back
// by the host before any call.
#include <gtest/gtest.h>

#include "pipl/pipl.h"
#include "test_paths.h"

using svhost::Pipl;
using svhost::PiplError;

// The table mixes a comment line, a '#' inside quotes that must stay in the text, quoted texts and
// numbers in MAJOR.MINOR, hex and decimal forms. It goes through EncodePipl and DecodePipl, so the
// test checks the parser and the binary round trip together.
TEST(Pipl, TableEncodesAndDecodesToTheSameProperties) {
  const std::string table =
      "# comment\n"
      "kind eFKT\nname \"Wave # not a comment\"\ncatg \"Solvane\"\n8664 \"EntryPointFunc\"\n"
      "ePVR 2.0\neSVR 13.0\neVER 0x00090E00\neGLO 68190229\neMNA \"sv Wavecrest\"\n";
  Pipl parsed = svhost::ParsePiplTable(table, "test.pipl");
  Pipl decoded = svhost::DecodePipl(svhost::EncodePipl(parsed));
  // Nine properties: kind, name, catg, 8664, ePVR, eSVR, eVER, eGLO and eMNA. The "# comment" line
  // adds none.
  ASSERT_EQ(decoded.properties.size(), 9u);
  EXPECT_EQ(decoded.Text("name"), "Wave # not a comment");
  EXPECT_EQ(decoded.Text("8664"), "EntryPointFunc");
  // MAJOR.MINOR puts the major in the upper 16 bits and the minor in the lower: 2.0 gives 0x20000.
  EXPECT_EQ(decoded.Number("ePVR"), (2u << 16) | 0u);
  EXPECT_EQ(decoded.Number("eSVR"), 13u << 16);
  EXPECT_EQ(decoded.Number("eVER"), 0x00090E00u);
  // A decimal value is read as a plain number: 68190229 is 0x04108015.
  EXPECT_EQ(decoded.Number("eGLO"), 0x04108015u);
  // An absent key gives an empty optional, not zero.
  EXPECT_FALSE(decoded.Number("eGL2").has_value());
}

// Each bad table must throw PiplError, and the message starts with the file name and the line
// number given to the parser. A repeated key is reported on the line where it appears for the
// second time.
TEST(Pipl, BadTablesAreRefusedWithTheLine) {
  struct Case {
    const char* table;
    const char* expected;
  } cases[] = {
      {"kind eFKT\nkind eFKT\n", "t.pipl:2: key 'kind' appears twice"},
      {"kindx eFKT\n", "t.pipl:1: key 'kindx' is not four characters"},
      {"name Wavecrest\n", "t.pipl:1: value of 'name' must be a quoted text"},
      {"eVER 0x1FFFFFFFF\n", "t.pipl:1: '0x1FFFFFFFF' is not a 32-bit number"},
      {"ePVR 2\n", "t.pipl:1: '2' is not MAJOR.MINOR"},
      {"eGLO\n", "t.pipl:1: a property needs a key and a value"},
      {"kind FX\n", "t.pipl:1: kind 'FX' is not a four-character code"},
      {"eVER 1.16.0\n",
       "t.pipl:1: '1.16.0' is not a version MAJOR.MINOR.BUG (major 0 to 127, minor and bug 0 to 15) or a 32-bit "
       "number"},
      {"eVER 1.1.0.0\n",
       "t.pipl:1: '1.1.0.0' is not a version MAJOR.MINOR.BUG (major 0 to 127, minor and bug 0 to 15) or a 32-bit "
       "number"},
      {"eGLO PIX_INDEPENDANT\n",
       "t.pipl:1: 'PIX_INDEPENDANT' is not an out flag (such as PIX_INDEPENDENT or DEEP_COLOR_AWARE)"},
      {"eGLO PIX_INDEPENDENT ||\n", "t.pipl:1: 'PIX_INDEPENDENT ||' has an empty flag between '|'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    try {
      svhost::ParsePiplTable(c.table, "t.pipl");
      // Reaching this line means ParsePiplTable accepted a table it should refuse.
      ADD_FAILURE() << "accepted";
    } catch (const PiplError& e) {
      EXPECT_STREQ(e.what(), c.expected);
    }
  }
}

// eVER as a version and eGLO as flag names, packed by hand: 1.1.0 is
// 1 << 19 | 1 << 15 | release (3) << 9 = 0x88600; PIX_INDEPENDENT is bit 10,
// DEEP_COLOR_AWARE bit 25, CUSTOM_UI bit 15.
TEST(Pipl, VersionsAndFlagsByName) {
  // The bug field sits at bit 11: 127.15.15 is 127 << 19 | 15 << 15 | 15 << 11 | 3 << 9 =
  // 0x3FFFE00. "1.2" leaves the bug field at 0, giving 0x90600. A hex eVER is kept as it is. Flags
  // combine with '|', may carry the PF_OutFlag_ prefix, may mix with numbers (CUSTOM_UI | 0x1 =
  // 0x8001), and a trailing '#' comment is dropped.
  const struct {
    const char* line;
    const char* key;
    uint32_t number;
  } kCases[] = {
      {"eVER 1.1.0", "eVER", 0x88600u},
      {"eVER 1.2", "eVER", 0x90600u},
      {"eVER 127.15.15", "eVER", 0x3FFFE00u},
      {"eVER 0x00088E00", "eVER", 0x88E00u},
      {"eGLO PIX_INDEPENDENT", "eGLO", 0x400u},
      {"eGLO PF_OutFlag_DEEP_COLOR_AWARE|PIX_INDEPENDENT", "eGLO", 0x2000400u},
      {"eGLO CUSTOM_UI | 0x1   # and a number", "eGLO", 0x8001u},
      {"eGLO 0", "eGLO", 0u},
  };
  // Number returns an optional; comparing it with a plain value checks both that it is present and
  // what it is.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(svhost::ParsePiplTable(c.line, "t.pipl").Number(c.key), c.number);
  }
}

// svpipl refuses an effect's table that lacks what the host needs, naming it.
TEST(Pipl, AnEffectTableNeedsItsMatchName) {
  // A table with every required property gives an empty problem. Each case then drops or empties
  // one of them, or changes the kind. The empty-eMNA case keeps the whole table up to "eMNA" and
  // appends an empty quoted match name.
  const std::string whole = "kind eFKT\nname \"A\"\n8664 \"EntryPointFunc\"\neVER 1.0.0\neGLO 0\neMNA \"x A\"\n";
  EXPECT_EQ(svhost::EffectTableProblem(svhost::ParsePiplTable(whole, "t")), "");
  const struct {
    const char* name;
    std::string table;
    const char* problem;
  } kCases[] = {
      {"no eMNA", "kind eFKT\nname \"A\"\n8664 \"EntryPointFunc\"\neVER 1.0.0\neGLO 0\n",
       "the table has no eMNA: the match name, by which the host finds the effect in a saved project"},
      {"empty eMNA", whole.substr(0, whole.find("eMNA")) + "eMNA \"\"\n", "the match name (eMNA) is empty"},
      {"no eGLO", "kind eFKT\nname \"A\"\n8664 \"EntryPointFunc\"\neVER 1.0.0\neMNA \"x A\"\n",
       "the table has no eGLO: the out flags, which global setup must answer"},
      {"not an effect", "kind AEgx\nname \"A\"\n8664 \"E\"\neVER 1.0.0\neGLO 0\neMNA \"x A\"\n",
       "the kind is 'AEgx', not an effect's eFKT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(svhost::EffectTableProblem(svhost::ParsePiplTable(c.table, "t")), c.problem);
  }
}

// The cuts are 0, 6, 20 and all but the last two bytes. Each must throw PiplError rather than read
// past the end of the vector.
TEST(Pipl, TruncatedBinaryIsRefused) {
  auto bytes = svhost::EncodePipl(svhost::ParsePiplTable("name \"Wavecrest\"\neGLO 1\n", "t"));
  for (size_t cut : {size_t(0), size_t(6), size_t(20), bytes.size() - 2}) {
    std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + long(cut));
    EXPECT_THROW(svhost::DecodePipl(shorter), PiplError) << cut;
  }
}

// A number property that declares fewer than its four bytes is refused, not
// read from the bytes of the property after it.
TEST(Pipl, ShortNumberPropertyIsRefused) {
  const auto bytes = svhost::EncodePipl(svhost::ParsePiplTable("eGLO 7\nname \"Wavecrest\"\n", "t"));
  constexpr size_t kLengthAt = 8 + 12; // the first property's length field
  // Each declared length below four must give the same error, naming the key.
  for (uint8_t length : {0, 1, 2, 3}) {
    SCOPED_TRACE(int(length));
    std::vector<uint8_t> shortened = bytes;
    shortened[kLengthAt] = length;
    try {
      svhost::DecodePipl(shortened);
      ADD_FAILURE() << "accepted";
    } catch (const PiplError& e) {
      EXPECT_STREQ(e.what(), "PiPL number 'eGLO' is truncated");
    }
  }
}

// The PiPL is read from each built plug-in library. Both share kind, category, entry point and the
// ePVR/eSVR values. Only Wavecrest carries eGL2.
TEST(Pipl, EachPluginCarriesItsProperties) {
  struct Case {
    std::string library;
    const char* name;
    const char* matchName;
    uint32_t version, outFlags;
    bool hasOutFlags2;
  } cases[] = {
      {svtest::WavecrestPlugin(), "Wavecrest", "sv Wavecrest", 0x00090E00, 0x04108015, true},
      {svtest::RipplefoldPlugin(), "Ripplefold", "sv Ripplefold", 0x00088E00, 0x04008001, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipl p = svhost::ReadPluginPipl(c.library);
    EXPECT_EQ(p.Text("kind"), "eFKT");
    EXPECT_EQ(p.Text("name"), c.name);
    EXPECT_EQ(p.Text("catg"), "Solvane");
    EXPECT_EQ(p.Text("8664"), "EntryPointFunc");
    EXPECT_EQ(p.Text("eMNA"), c.matchName);
    EXPECT_EQ(p.Number("ePVR"), 2u << 16);
    EXPECT_EQ(p.Number("eSVR"), 13u << 16);
    EXPECT_EQ(p.Number("eVER"), c.version);
    EXPECT_EQ(p.Number("eINF"), 0u);
    EXPECT_EQ(p.Number("eGLO"), c.outFlags);
    EXPECT_EQ(p.Number("aeFL"), 0u);
    // Only the presence of eGL2 is compared, not its value.
    EXPECT_EQ(p.Number("eGL2").has_value(), c.hasOutFlags2);
  }
}

// The svhost executable is a real file without a .pipl section. The error text must start with the
// path that was passed in.
TEST(Pipl, FilesWithoutAPiplAreNamedInTheError) {
  const std::string exe = svtest::SvhostExe();
  try {
    svhost::ReadPluginPipl(exe);
    ADD_FAILURE() << "no error";
  } catch (const PiplError& e) {
    EXPECT_EQ(std::string(e.what()), exe + ": has no PiPL (no .pipl section)");
  }
  // A file that does not exist must also throw PiplError; its message is not checked.
  EXPECT_THROW(svhost::ReadPluginPipl(svtest::DataDir() + "/missing.so"), PiplError);
}
