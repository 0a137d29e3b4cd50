// What `svhost info` prints of what a library's file says: names escaped for
// the terminal, and why a plug-in whose entry point is not exported cannot be
// used, with the mangled C++ form of the name when that is exported.
#include <gtest/gtest.h>

#include "report/plugin_info.h"

namespace {

using nlohmann::json;

TEST(PluginInfoText, ControlBytesOfNamesAreShownEscaped) {
  const json info = {{"pipl", {{"name", "Bad\x1b]0;title\x07"}, {"entryPoint", "Entry"}}},
                     {"exports", {"plain", "esc\x1b[2Jcleared", "back\\slash", "del\x7f", "tab\tnewline\n"}}};
  const std::string text = svhost::PluginInfoText(info);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
  EXPECT_NE(text.find("Bad\\x1b]0;title\\x07 ("), std::string::npos) << text;
  EXPECT_NE(text.find("Exports: plain esc\\x1b[2Jcleared back\\\\slash del\\x7f tab\\x09newline\\x0a\n"),
            std::string::npos)
      << text;
}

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
    const json file_info = {{"pipl", {{"entryPoint", "EntryPointFunc"}}}, {"exports", c.exports}};
    EXPECT_EQ(svhost::EntryPointProblem(file_info), c.problem);
  }
}

} // namespace
