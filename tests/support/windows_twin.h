// The same scenario through the Windows plug-ins. With SVTEST_SVHOST_WINE
// naming svhost-wine (scripts/windows-check sets it), every scenario a test
// runs over the two effects also runs as a user runs it, once through svhost
// on the .so files and once through svhost-wine on the .aex files of the
// Windows build, and the two runs must write the same project.json, trace and
// pictures, apart from the plug-ins' file names. Without it, nothing happens.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_comparison.h"
#include "run_process.h"
#include "test_paths.h"

namespace svtest {

namespace twin_detail {

// Replaces each plug-in path of `doc` by its Windows twin's; false when the
// scenario loads a plug-in that has none (a test effect).
inline bool PointAtWindowsPlugins(nlohmann::json& doc, const std::vector<std::pair<std::string, std::string>>& twins) {
  if (doc.is_object() || doc.is_array()) {
    for (auto& value : doc)
      if (!PointAtWindowsPlugins(value, twins)) return false;
    return true;
  }
  if (!doc.is_string()) return true;
  const std::string text = doc.get<std::string>();
  for (const auto& [linux_path, windows_path] : twins)
    if (text == linux_path) {
      doc = windows_path;
      return true;
    }
  const bool plugin = text.size() > 3 && text.compare(text.size() - 3, 3, ".so") == 0;
  return !plugin;
}

// svhost's own exit code for the run; its output files land in `out`.
inline int RunAsUser(const std::string& program, const std::string& scenario, const std::string& out) {
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  return RunProcess({program, "run", scenario, "--out", out, "--trace", out + "/trace.jsonl"}).exitCode;
}

} // namespace twin_detail

inline void ExpectSameThroughWindowsPlugins(const std::string& scenario_file) {
  const char* wine = std::getenv("SVTEST_SVHOST_WINE");
  if (!wine || !*wine) return;
  namespace fs = std::filesystem;
  const std::vector<std::pair<std::string, std::string>> twins = {
      {WavecrestPlugin(), WindowsBuildDir() + "/wavecrest.aex"},
      {RipplefoldPlugin(), WindowsBuildDir() + "/ripplefold.aex"}};
  nlohmann::json doc;
  std::ifstream(scenario_file) >> doc;
  if (!twin_detail::PointAtWindowsPlugins(doc, twins)) return;
  const fs::path dir = fs::path(scenario_file).parent_path();
  const std::string twin_file = (dir / "scenario.wine.json").string();
  std::ofstream(twin_file) << doc.dump(2);
  const std::string linux_out = (dir / "run.linux").string(), wine_out = (dir / "run.wine").string();
  const int linux_exit = twin_detail::RunAsUser(SvhostExe(), scenario_file, linux_out);
  const int wine_exit = twin_detail::RunAsUser(wine, twin_file, wine_out);
  EXPECT_EQ(linux_exit, wine_exit) << "svhost and svhost-wine ended differently on " << scenario_file;
  RunComparison how;
  how.sameTexts = twins;
  how.sameTexts.emplace_back(scenario_file, twin_file);
  how.sameTexts.emplace_back(linux_out, wine_out);
  for (const auto& [linux_path, windows_path] : twins)
    how.sameTexts.emplace_back(fs::path(linux_path).filename().string(), fs::path(windows_path).filename().string());
  if (auto difference = FirstDifference(linux_out, wine_out, how))
    ADD_FAILURE() << "svhost on the .so and svhost-wine on the .aex wrote different results for " << scenario_file
                  << ": " << *difference;
}

} // namespace svtest
