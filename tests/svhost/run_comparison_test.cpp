// The comparison that proves the Windows plug-ins against the Linux ones
// (scripts/windows-check, tests/support/windows_twin.h) names the first
// difference, and lets only the plug-ins' file names and command times differ.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "run_comparison.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// Compares two run output folders with svtest::FirstDifference and checks the text it returns:
// empty when the runs match, otherwise a file name and the place of the first difference. Runs
// makes fresh folders a and b and a RunComparison whose sameTexts pairs list texts of A that count
// as equal to texts of B. Write fills a file, creating its folders first. JSON is compared by
// value whatever the key order, trace.jsonl line by line with its ms allowed to differ, and other
// files byte by byte.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Two fresh output folders A and B in the test's scratch folder.
struct Runs {
  fs::path a, b;
  svtest::RunComparison how;
  Runs() {
    const fs::path scratch = svtest::ScratchDir();
    a = scratch / "a";
    b = scratch / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    // Both the full path pair and the bare file name pair appear, because the messages carry paths
    // and the trace carries bare names.
    how.sameTexts = {{"/l/build/wavecrest.so", "/w/build-win/wavecrest.aex"}, {"wavecrest.so", "wavecrest.aex"}};
  }
  std::string Difference() const {
    auto d = svtest::FirstDifference(a.string(), b.string(), how);
    return d ? *d : "";
  }
};

TEST(RunComparison, PluginNamesAndCommandTimesMayDiffer) {
  Runs runs;
  // Keys in another order, a plug-in path matched through sameTexts and a different ms all count
  // as the same.
  Write(runs.a / "project.json", R"({"messages": ["/l/build/wavecrest.so: returned 4"], "n": 1.5})");
  Write(runs.b / "project.json", R"({"n": 1.5, "messages": ["/w/build-win/wavecrest.aex: returned 4"]})");
  Write(runs.a / "trace.jsonl", "{\"command\": \"RENDER\", \"plugin\": \"wavecrest.so\", \"ms\": 1.25}\n");
  Write(runs.b / "trace.jsonl", "{\"command\": \"RENDER\", \"plugin\": \"wavecrest.aex\", \"ms\": 3.5}\n");
  // The length is given because the bytes include a zero byte that would end a C string.
  Write(runs.a / "frames/f_0.png", std::string("\x89PNG\0\1", 6));
  Write(runs.b / "frames/f_0.png", std::string("\x89PNG\0\1", 6));
  EXPECT_EQ(runs.Difference(), "");
}

TEST(RunComparison, NamesTheFirstDifferenceByFileAndPlace) {
  struct Case {
    const char* name;
    std::string file, a, b, expected;
  };
  // Places are JSON pointer paths in project.json, and a 1-based line number with a path in
  // trace.jsonl. Numbers print in full precision. Other files give a 0-based byte offset with both
  // sizes: the sixth byte differs in the pixel case, so "byte 5 of 7 (A) and 7 (B)".
  const Case cases[] = {
      {"a value deep in project.json", "project.json", R"({"comps": [{"layers": [{"name": "A"}, {"v": 0.1}]}]})",
       R"({"comps": [{"layers": [{"name": "A"}, {"v": 0.30000000000000004}]}]})",
       "project.json: /comps/0/layers/1/v: A 0.1, B 0.30000000000000004"},
      {"a key of one run only", "project.json", R"({"a": 1})", R"({"a": 1, "error": "x"})",
       "project.json: (top): key \"error\" only in B"},
      {"a list of another length", "project.json", R"({"k": [1, 2]})", R"({"k": [1]})",
       "project.json: /k: A has 2 elements, B 1"},
      {"another plug-in name", "project.json", R"({"p": "ripplefold.so"})", R"({"p": "wavecrest.aex"})",
       "project.json: /p: A \"ripplefold.so\", B \"wavecrest.aex\""},
      {"a trace line", "trace.jsonl", "{\"call\": \"A\"}\n{\"call\": \"B\", \"r\": 0}\n",
       "{\"call\": \"A\"}\n{\"call\": \"B\", \"r\": 516}\n", "trace.jsonl: line 2/r: A 0, B 516"},
      {"a trace cut short", "trace.jsonl", "{\"call\": \"A\"}\n{\"call\": \"B\"}\n", "{\"call\": \"A\"}\n",
       "trace.jsonl: line 2: only in A"},
      {"a pixel", "f.png", std::string("\x89PNG\1\2\3", 7), std::string("\x89PNG\1\7\3", 7),
       "f.png: byte 5 of 7 (A) and 7 (B) differs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runs runs;
    Write(runs.a / c.file, c.a);
    Write(runs.b / c.file, c.b);
    EXPECT_EQ(runs.Difference(), c.expected);
  }
}

TEST(RunComparison, AFileWrittenByOneRunOnlyIsADifference) {
  Runs runs;
  Write(runs.a / "project.json", "{}");
  Write(runs.b / "project.json", "{}");
  Write(runs.b / "extra.png", "x");
  // A file found in one folder only is named together with that folder's path.
  EXPECT_EQ(runs.Difference(), "extra.png: only in B (" + runs.b.string() + ")");
}

} // namespace
