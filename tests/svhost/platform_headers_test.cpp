// The headers of platform/ are what an effect includes, in C or in C++: each
// compiles on its own in strict C99 and in C++17, without a warning.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenario_files.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(PlatformHeaders, EachCompilesAloneAsStrictCAndAsCpp) {
  const std::string dir = svtest::ScratchDir();
  const std::string platform = (fs::path(svtest::SourceDir()) / "platform").string();
  const struct {
    const char* language;
    const char* compiler;
  } compilers[] = {{"C", "cc -x c -std=c99 -pedantic"}, {"C++", "c++ -x c++ -std=c++17 -pedantic"}};
  for (const char* header : {"pf_effect.h", "pf_suites.h", "sp_basic.h", "aegp_suites.h", "drawbot_suites.h"}) {
    const std::string source = svtest::WriteText(
        dir + "/" + header + ".src", "#include \"" + std::string(header) + "\"\nint main(void) { return 0; }\n");
    for (const auto& c : compilers) {
      SCOPED_TRACE(std::string(header) + " as " + c.language);
      const std::string log = dir + "/cc.txt";
      EXPECT_EQ(svtest::RunCommand(std::string(c.compiler) + " -Wall -Wextra -Werror -fsyntax-only -I'" + platform +
                                   "' '" + source + "' > '" + log + "' 2>&1"),
                0)
          << svtest::ReadAll(log);
    }
  }
}

} // namespace
