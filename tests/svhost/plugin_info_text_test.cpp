// What `svhost info` prints of what a library's file says: names escaped for
// the terminal, and why a plug-in whose entry point is not exported cannot be
// used, with the mangled C++ form of the name when that is exported.
#include <gtest/gtest.h>

#include "report/plugin_info.h"

namespace {

using nlohmann::json;

// The name holds ESC and BEL, and the exports hold ESC, DEL, a backslash, a tab and a newline. No
// raw ESC or BEL may reach the text. Each control byte appears as \x and two lowercase hex digits,
// and a backslash is doubled so that it cannot be mistaken for an escape.
TEST(PluginInfoText, ControlBytesOfNamesAreShownEscaped) {
  const json info = {{"pipl", {{"name", "Bad\x1b]0;title\x07"}, {"entryPoint", "Entry"}}},
                     {"exports", {"plain", "esc\x1b[2Jcleared", "back\\slash", "del\x7f", "tab\tnewline\n"}}};
  const std::string text = svhost::PluginInfoText(info);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
  EXPECT_NE(text.find("Bad\\x1b]0;title\\x07 ("), std::string::npos) << text;
  // The exports are joined by single spaces after "Exports: ". The newline inside the last export
  // is escaped, so only the closing newline ends the line.
  EXPECT_NE(text.find("Exports: plain esc\\x1b[2Jcleared back\\\\slash del\\x7f tab\\x09newline\\x0a\n"),
            std::string::npos)
      << text;
}

// An exact export of the entry point gives no problem. A C++ mangled form whose length prefix
// matches the name's 14 characters is named with the extern "C" advice. "_Z114EntryPointFuncv"
// declares 114 characters and "_Z15EntryPointFunc2v" mangles a different name, so both give only
// the plain message.
TEST(PluginInfoText, EntryPointProblemNamesAMangledExport) {
  const std::string missing = "the entry point 'EntryPointFunc' named by its PiPL is not exported";
  const std::string extern_c = ", its C++ (mangled) form, is: declare the function extern \"C\"";
  struct Case {
    const char* name;
    json exports;
    std::string problem;
  } cases[] = {
      {"exported", {"other", "EntryPointFunc"}, ""},
      {"missing", {"other"}, missing},
      {"none at all", json::array(), missing},
      {"GCC's form", {"_Z14EntryPointFuncv"}, missing + "; '_Z14EntryPointFuncv'" + extern_c},
      {"in a namespace", {"_ZN2fx14EntryPointFuncEiPv"}, missing + "; '_ZN2fx14EntryPointFuncEiPv'" + extern_c},
      {"Microsoft's form", {"?EntryPointFunc@@YAHH@Z"}, missing + "; '?EntryPointFunc@@YAHH@Z'" + extern_c},
      {"a longer name's length", {"_Z114EntryPointFuncv"}, missing},
      {"another name", {"EntryPointFunc2", "_Z15EntryPointFunc2v"}, missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The PiPL's entry point stays fixed; only the exports change from case to case.
    const json file_info = {{"pipl", {{"entryPoint", "EntryPointFunc"}}}, {"exports", c.exports}};
    EXPECT_EQ(svhost::EntryPointProblem(file_info), c.problem);
  }
}

// Behind an export map the mangled name is not exported but still defined:
// found among the library's functions, it is named with the same advice.
TEST(PluginInfoText, EntryPointProblemNamesAMangledFunctionTheMapKeptIn) {
  const json file_info = {{"pipl", {{"entryPoint", "EntryPointFunc"}}}, {"exports", json::array()}};
  const std::string missing = "the entry point 'EntryPointFunc' named by its PiPL is not exported";
  // The second argument lists the library's defined functions. A mangled match found there gets
  // the "defines ... which is not exported" form of the advice.
  EXPECT_EQ(svhost::EntryPointProblem(file_info, {"helper", "_Z14EntryPointFuncv"}),
            missing +
                "; the library defines '_Z14EntryPointFuncv', its C++ (mangled) form, which is not exported: declare "
                "the function extern \"C\"");
  // A defined function with a different name adds nothing to the message.
  EXPECT_EQ(svhost::EntryPointProblem(file_info, {"helper", "_Z15EntryPointFunc2v"}), missing);
}

// The text decodes what the JSON keeps raw: flags by name, versions, the
// result by name, 16.16 fixed values as decimals, defaults and ranges.
TEST(PluginInfoText, NumbersAreDecoded) {
  // The fixed values divide by 65536: 98304 is 1.5, 655360 is 10, 32768 is 0.5 and 327680 is 5.
  // The point (3145728, 2097152) becomes (48, 32). Version 0x88600 prints as 1.1.0.
  const json info = {{"pipl", {{"name", "N"}, {"matchName", "m N"}, {"version", 0x88600}, {"outFlags", 0x2000400}}},
                     {"globalSetup", {{"result", 0}, {"outFlags", 0x2000400}, {"version", 0x88600}}},
                     {"about", ""},
                     {"numParams", 3},
                     {"params",
                      {{{"index", 1},
                        {"type", "FIX_SLIDER"},
                        {"name", "Size"},
                        {"nameHex", "53697a65"},
                        {"flags", 0},
                        {"uiFlags", 0},
                        {"value", 98304},
                        {"default", 65536},
                        {"validMin", 0},
                        {"validMax", 655360},
                        {"sliderMin", 32768},
                        {"sliderMax", 327680},
                        {"precision", 1},
                        {"displayFlags", 0}},
                       {{"index", 2},
                        {"type", "POINT"},
                        {"name", "At"},
                        {"nameHex", "4174"},
                        {"flags", 0},
                        {"uiFlags", 0},
                        {"value", {3145728, 2097152}},
                        {"default", {3145728, 2097152}},
                        {"restrict", false}}}},
                     {"customUI", nullptr}};
  const std::string text = svhost::PluginInfoText(info);
  // Kind and entry point are absent from this JSON, so they print as empty.
  EXPECT_NE(text.find("PiPL: kind , entry point , version 1.1.0, out flags PIX_INDEPENDENT | DEEP_COLOR_AWARE\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Global setup: PF_Err_NONE (0), out flags PIX_INDEPENDENT | DEEP_COLOR_AWARE, version 1.1.0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Size\" [53697a65] flags 0 ui 0 value 1.5 default 1 range 0 to 10, slider 0.5 to 5, 1 "
                      "decimals\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"At\" [4174] flags 0 ui 0 value (48, 32) default (48, 32)\n"), std::string::npos) << text;
  // The PiPL and global setup agree here, so no warning line may appear.
  EXPECT_EQ(text.find("Warning:"), std::string::npos) << text;
}

// PiPL and a successful global setup that disagree are named one by one;
// a refused global setup is not compared.
TEST(PluginInfoText, DisagreementsOfPiplAndGlobalSetupAreWarned) {
  // Global setup's "develop" version 0x88000 differs from 0x88600 only in the release field, which
  // is 3 << 9 = 0x600. Result 4 is a refused setup, so its zeros are not compared.
  const json pipl = {{"version", 0x88600}, {"outFlags", 0x400}};
  const struct {
    const char* name;
    json globalSetup;
    std::vector<std::string> lines;
  } kCases[] = {
      {"agree", {{"result", 0}, {"outFlags", 0x400}, {"version", 0x88600}}, {}},
      {"flags",
       {{"result", 0}, {"outFlags", 0x2000000}, {"version", 0x88600}},
       {"out flags differ: the PiPL says 0x400, global setup answered 0x2000000; only the PiPL has PIX_INDEPENDENT, "
        "only global setup has DEEP_COLOR_AWARE"}},
      {"version",
       {{"result", 0}, {"outFlags", 0x400}, {"version", 0x88000}},
       {"versions differ: the PiPL says 1.1.0, global setup answered 1.1.0 develop"}},
      {"refused", {{"result", 4}, {"outFlags", 0}, {"version", 0}}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const json info = {{"pipl", pipl}, {"globalSetup", c.globalSetup}, {"about", ""}};
    EXPECT_EQ(svhost::SetupDisagreements(info), c.lines);
    // Each disagreement must also appear in the full text as its own "Warning: " line.
    for (const std::string& line : c.lines)
      EXPECT_NE(svhost::PluginInfoText(info).find("Warning: " + line + "\n"), std::string::npos);
  }
}

} // namespace
