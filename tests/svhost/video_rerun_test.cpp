// A video is the same bytes every time the same scenario renders it: what
// proves one build against another (and a render farm's chunks against each
// other) compares files, so nothing random or dated may go into them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenario_run.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(VideoRerun, TheSameScenarioWritesTheSameBytes) {
  for (const char* file : {"clip.mkv", "clip.mp4", "clip.gif"}) {
    SCOPED_TRACE(file);
    const json scene = {{"items", {{{"id", "card"}, {"pattern", {{"width", 32}, {"height", 24}}}}}},
                        {"comps",
                         {{{"id", "main"},
                           {"width", 64},
                           {"height", 36},
                           {"fps", 10},
                           {"duration", 0.5},
                           {"layers",
                            {{{"name", "Card"},
                              {"source", "card"},
                              {"transform", {{"rotationZ", {{"keyframes", {{0, 0}, {0.5, 90}}}}}}}}}}}}},
                        {"actions", {{{"do", "video"}, {"file", file}}}}};
    const svtest::ScenarioRun first = svtest::RunScenario(scene);
    ASSERT_EQ(first.error, "");
    const std::string bytes = ReadAll(first.OutFile(file));
    ASSERT_FALSE(bytes.empty());
    const svtest::ScenarioRun second = svtest::RunScenario(scene);
    ASSERT_EQ(second.error, "");
    EXPECT_TRUE(ReadAll(second.OutFile(file)) == bytes) << file << " differs between two runs";
  }
}

} // namespace
