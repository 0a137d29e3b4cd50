/*
 * Answers each path query from a macro the build defines, so every location is fixed at compile
 * time. ScratchDir alone works at run time: it names a folder after googletest's running test and
 * empties it first.
 */
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace svtest {

std::string WavecrestPlugin() { return SV_WAVECREST_SO; }
std::string RipplefoldPlugin() { return SV_RIPPLEFOLD_SO; }
std::string SvhostExe() { return SV_SVHOST_EXE; }
std::string SvpiplExe() { return SV_SVPIPL_EXE; }
std::string SvgenExe() { return SV_SVGEN_EXE; }
std::string BuildDir() { return SV_BUILD_DIR; }
std::string SourceDir() { return SV_SOURCE_DIR; }
std::string RenderProbePlugin() { return SV_RENDER_PROBE_SO; }
// For example "leaks_handle" gives <SV_BROKEN_EFFECTS_DIR>/broken_leaks_handle.so.
std::string BrokenEffectPlugin(const std::string& fault) {
  return std::string(SV_BROKEN_EFFECTS_DIR) + "/broken_" + fault + ".so";
}
std::string DataDir() { return SV_TEST_DATA_DIR; }
std::string WindowsBuildDir() { return SV_WINDOWS_BUILD_DIR; }
std::string ExamplesDir() { return SV_EXAMPLES_DIR; }

std::string ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info and the name falls back to "scratch"; a '/' would
  // otherwise nest folders, so it becomes '_'.
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  for (char& c : name)
    if (c == '/') c = '_';
  auto dir = std::filesystem::temp_directory_path() / "svtest" / name;
  // Removing first means a rerun of the same test starts empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

} // namespace svtest
