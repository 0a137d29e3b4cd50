// The effect template (examples/effect_template) as a plug-in engineer uses
// it: a copy built by its Makefile with the C compiler against this build's
// svpipl, headers and export map, put through `svhost validate`, rendered by
// its scenario and shown by `svhost info`; what `info` says of libraries it
// cannot use; and the Linux package, unpacked into an empty folder, running
// its example and building the template with nothing but what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "render/png_file.h"
#include "run_process.h"
#include "scenario_files.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell command with its output (both streams) into `log`.
int RunLogged(const std::string& command, const std::string& log) {
  return svtest::RunCommand(command + " > " + Quoted(log) + " 2>&1");
}

// `make TARGETS` in `dir`, against this build's svhost files.
int Make(const std::string& dir, const std::string& targets) {
  const fs::path source = svtest::SourceDir();
  return RunLogged("make -C " + Quoted(dir) + " SVHOST=" + Quoted(svtest::SvhostExe()) + " SVPIPL=" +
                       Quoted(svtest::SvpiplExe()) + " PLATFORM=" + Quoted((source / "platform").string()) +
                       " EXPORTS=" + Quoted((source / "cmake" / "plugin_exports.map").string()) + " " + targets,
                   dir + "/make.txt");
}

// The template copied into a fresh folder, as the README's walk begins.
std::string CopyTemplate(const std::string& dir) {
  const std::string copy = dir + "/my_effect";
  fs::copy(fs::path(svtest::ExamplesDir()) / "effect_template", copy, fs::copy_options::recursive);
  return copy;
}

std::vector<uint8_t> PixelAt(const svhost::RgbaImage& image, int x, int y) {
  const size_t at = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
  return {image.rgba.begin() + long(at), image.rgba.begin() + long(at) + 4};
}

TEST(EffectTemplate, BuildsWithCcPassesValidateAndRendersItsScenario) {
  const std::string dir = CopyTemplate(svtest::ScratchDir());
  ASSERT_EQ(Make(dir, "validate STRICTNESS=1"), 0) << svtest::ReadAll(dir + "/make.txt");
  const std::string report = svtest::ReadAll(dir + "/make.txt");
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  ASSERT_EQ(Make(dir, "render"), 0) << svtest::ReadAll(dir + "/make.txt");

  // The test card: pixel (x, y) of source frame f is red x, green y, blue f,
  // opaque. Inverted at 100 %: 255 - each; at 50 % every channel is
  // (c * 50 + (255 - c) * 50 + 50) / 100 = 128 whatever c is.
  struct Case {
    const char* png;
    int x, y;
    std::vector<uint8_t> rgba;
  } cases[] = {
      {"card_0.png", 5, 7, {5, 7, 0, 255}},         // no effect: the layer's plain picture
      {"invert_0.png", 5, 7, {250, 248, 255, 255}}, // frame 0
      {"invert_0.png", 63, 47, {192, 208, 255, 255}}, {"invert_1.png", 5, 7, {250, 248, 254, 255}}, // frame 1: blue 1
      {"half_0.png", 0, 0, {128, 128, 128, 255}},     {"half_0.png", 40, 30, {128, 128, 128, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.png) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    const svhost::RgbaImage image = svhost::ReadPng(dir + "/out/" + c.png);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 48);
    EXPECT_EQ(PixelAt(image, c.x, c.y), c.rgba);
  }
}

// `make windows` builds the template's .aex with MinGW-w64: a DLL whose one
// export is the entry point and whose resource holds the same PiPL.
TEST(EffectTemplate, BuildsTheWindowsPluginWithMinGw) {
  if (svtest::RunCommand("command -v x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-windres > /dev/null") != 0)
    GTEST_SKIP() << "MinGW-w64 is not installed (scripts/install-deps windows)";
  const std::string dir = CopyTemplate(svtest::ScratchDir());
  ASSERT_EQ(Make(dir, "windows WIN_EXPORTS=" + Quoted(svtest::SourceDir() + "/cmake/plugin_exports.def")), 0)
      << svtest::ReadAll(dir + "/make.txt");
  const svtest::ProcessResult info = svtest::RunProcess({svtest::SvhostExe(), "info", dir + "/invert.aex", "--json"});
  EXPECT_EQ(info.exitCode, 0) << info.out;
  const json out = json::parse(info.out);
  EXPECT_EQ(out["pipl"]["name"], "Invert");
  EXPECT_EQ(out["pipl"]["matchName"], "tpl Invert");
  EXPECT_EQ(out["exports"], json::array({"EntryPointFunc"}));
}

// NAME renames every file the Makefile builds and reads.
TEST(EffectTemplate, TheEffectsNameIsOneVariable) {
  const std::string dir = CopyTemplate(svtest::ScratchDir());
  for (const char* ext : {".c", ".pipl"}) fs::rename(dir + "/invert" + ext, dir + "/mine" + ext);
  ASSERT_EQ(Make(dir, "NAME=mine"), 0) << svtest::ReadAll(dir + "/make.txt");
  EXPECT_TRUE(fs::is_regular_file(dir + "/mine.so"));
  EXPECT_FALSE(fs::exists(dir + "/invert.so"));
}

TEST(EffectTemplate, InfoShowsTheIntegerSliderWithItsValueAndRanges) {
  const std::string dir = CopyTemplate(svtest::ScratchDir());
  ASSERT_EQ(Make(dir, "invert.so"), 0) << svtest::ReadAll(dir + "/make.txt");
  const svtest::ProcessResult info = svtest::RunProcess({svtest::SvhostExe(), "info", dir + "/invert.so", "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.out;
  const json out = json::parse(info.out);
  // PF_VERSION(1, 0, 0, release, 0) = 1 << 19 | 3 << 9; PIX_INDEPENDENT = 1 << 10.
  EXPECT_EQ(out["pipl"]["version"], 525824);
  EXPECT_EQ(out["globalSetup"]["version"], 525824);
  EXPECT_EQ(out["globalSetup"]["outFlags"], 1024);
  EXPECT_EQ(out["params"],
            json::parse(R"([{"index": 1, "id": 1, "type": "SLIDER", "nameHex": "416d6f756e74", "name": "Amount",
                             "flags": 0, "uiFlags": 0, "uiWidth": 0, "uiHeight": 0, "value": 100, "default": 100,
                             "validMin": 0, "validMax": 100, "sliderMin": 0, "sliderMax": 100}])"));
}

// An entry point compiled as C++ without extern "C" has a mangled name: the
// export map keeps it out, and without a map it is exported mangled. Either
// way `info` still shows the PiPL and the exports, says why the plug-in
// cannot be used, and names the mangled form: exported, or defined (in the
// library's full symbol table) and kept in by the map.
TEST(EffectTemplate, InfoOfAnEntryPointCompiledAsCppSaysWhyAndNamesTheMangledExport) {
  const std::string dir = CopyTemplate(svtest::ScratchDir());
  ASSERT_EQ(Make(dir, "invert_pipl.c"), 0) << svtest::ReadAll(dir + "/make.txt");
  const std::string platform = (fs::path(svtest::SourceDir()) / "platform").string();
  const std::string map = (fs::path(svtest::SourceDir()) / "cmake" / "plugin_exports.map").string();
  const std::string not_exported = "the entry point 'EntryPointFunc' named by its PiPL is not exported";
  const std::string mangled = "_Z14EntryPointFunciP9PF_InDataP10PF_OutDataPP11PF_ParamDefP11PF_LayerDefPv";
  struct Case {
    const char* name;
    std::string linkFlags;
    json exports;
    std::string problem;
  } cases[] = {
      {"with the export map", "-Wl,--version-script=" + Quoted(map), json::array(),
       not_exported + "; the library defines '" + mangled +
           "', its C++ (mangled) form, which is not exported: declare the function extern \"C\""},
      {"without a map", "", json::array({mangled}),
       not_exported + "; '" + mangled + "', its C++ (mangled) form, is: declare the function extern \"C\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string library = dir + "/cpp_" + std::to_string(&c - cases) + ".so";
    ASSERT_EQ(
        RunLogged("c++ -x c++ -fPIC -shared -fvisibility=hidden -I" + Quoted(platform) + " -o " + Quoted(library) +
                      " " + Quoted(dir + "/invert.c") + " " + Quoted(dir + "/invert_pipl.c") + " " + c.linkFlags,
                  dir + "/cc.txt"),
        0)
        << svtest::ReadAll(dir + "/cc.txt");
    const svtest::ProcessResult info = svtest::RunProcess({svtest::SvhostExe(), "info", library, "--json"});
    EXPECT_EQ(info.exitCode, 2);
    const json out = json::parse(info.out);
    EXPECT_EQ(out["pipl"]["name"], "Invert");
    EXPECT_EQ(out["pipl"]["entryPoint"], "EntryPointFunc");
    EXPECT_EQ(out["exports"], c.exports);
    EXPECT_EQ(out["problem"], c.problem);
  }
}

// A library whose constructor crashes takes only `info`'s child process
// down: svhost itself reports the signal.
TEST(EffectTemplate, InfoReportsALibraryWhoseConstructorCrashes) {
  const std::string dir = CopyTemplate(svtest::ScratchDir());
  ASSERT_EQ(Make(dir, "invert_pipl.c"), 0) << svtest::ReadAll(dir + "/make.txt");
  svtest::WriteText(dir + "/crash.c", R"(__attribute__((constructor)) static void Crash(void) { *(volatile int*)0 = 1; }
int EntryPointFunc(void) { return 0; }
)");
  const std::string library = dir + "/crash.so";
  ASSERT_EQ(RunLogged("cc -fPIC -shared -o " + Quoted(library) + " " + Quoted(dir + "/crash.c") + " " +
                          Quoted(dir + "/invert_pipl.c"),
                      dir + "/cc.txt"),
            0)
      << svtest::ReadAll(dir + "/cc.txt");
  EXPECT_EQ(RunLogged(Quoted(svtest::SvhostExe()) + " info " + Quoted(library), dir + "/info.txt"), 2);
  const std::string said = svtest::ReadAll(dir + "/info.txt");
#ifndef __SANITIZE_ADDRESS__
  EXPECT_EQ(said, "svhost: " + library +
                      ": the plug-in crashed with SIGSEGV while it was loaded and asked for its information\n");
#else
  // The sanitizer's own handler takes the fault and ends the process its way
  // (a signal or an exit code, as its options say).
  EXPECT_NE(said.find("svhost: " + library + ": the plug-in "), std::string::npos) << said;
#endif
}

// The Linux package from this build alone, unpacked into an empty folder:
// svhost lists the libraries it loaded, every example runs as
// shipped, and the template builds and passes `svhost validate` with the
// Makefile's own defaults (the package's svpipl, headers and export map).
TEST(DistPackage, UnpackedAloneRunsEveryExampleAndBuildsAndValidatesTheTemplate) {
  const std::string dir = svtest::ScratchDir();
  ASSERT_EQ(RunLogged(Quoted(svtest::SourceDir() + "/scripts/dist-linux") + " " + Quoted(svtest::BuildDir()) + " " +
                          Quoted(dir + "/dist"),
                      dir + "/dist.txt"),
            0)
      << svtest::ReadAll(dir + "/dist.txt");
  std::vector<fs::path> packages;
  for (const auto& entry : fs::directory_iterator(dir + "/dist")) packages.push_back(entry.path());
  ASSERT_EQ(packages.size(), 1u);
  fs::create_directories(dir + "/empty");
  ASSERT_EQ(RunLogged("tar -C " + Quoted(dir + "/empty") + " -xzf " + Quoted(packages[0].string()), dir + "/tar.txt"),
            0);
  std::vector<fs::path> roots;
  for (const auto& entry : fs::directory_iterator(dir + "/empty")) roots.push_back(entry.path());
  ASSERT_EQ(roots.size(), 1u);
  const std::string root = roots[0].string();
  for (const char* file : {"README.md", "MANUAL.md", "LICENSE", "THIRD_PARTY_NOTICES.md", "VERSIONS.txt",
                           "build/svpipl", "platform/pf_effect.h", "cmake/plugin_exports.map",
                           "cmake/plugin_exports.def", "examples/effect_template/Makefile"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(fs::is_regular_file(root + "/" + file));
  }

  // The package's README is its own, and the commands of its first block
  // run there as they are written.
  const std::string readme = svtest::ReadAll(root + "/README.md");
  EXPECT_EQ(readme.rfind("# Solvane effects for Linux\n", 0), 0u) << readme;
  const size_t block = readme.find("```sh\n");
  ASSERT_NE(block, std::string::npos) << readme;
  std::istringstream commands(readme.substr(block + 6, readme.find("```", block + 6) - block - 6));
  std::string command;
  int count = 0;
  while (std::getline(commands, command)) {
    SCOPED_TRACE(command);
    ++count;
    EXPECT_EQ(RunLogged("cd " + Quoted(root) + " && " + command, dir + "/first.txt"), 0)
        << svtest::ReadAll(dir + "/first.txt");
  }
  EXPECT_EQ(count, 3);

  const svtest::ProcessResult version = svtest::RunProcess({root + "/build/svhost", "--version"});
  EXPECT_EQ(version.exitCode, 0);
  for (const char* library : {"libcairo.so", "libsndfile.so", "libsoxr.so", "libpng16.so", "libduktape.so"}) {
    SCOPED_TRACE(library);
    EXPECT_NE(version.out.find(library), std::string::npos) << version.out;
  }

  // Every example runs as shipped, from the package's folder.
  for (const auto& entry : fs::directory_iterator(root + "/examples")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    EXPECT_EQ(RunLogged("cd " + Quoted(root) + " && build/svhost run examples/" + name + ".json --out out/" + name,
                        dir + "/" + name + ".txt"),
              0)
        << svtest::ReadAll(dir + "/" + name + ".txt");
    EXPECT_TRUE(fs::is_regular_file(root + "/out/" + name + "/project.json"));
  }
  EXPECT_EQ(RunLogged("make -C " + Quoted(root + "/examples/effect_template") + " validate STRICTNESS=1",
                      dir + "/template.txt"),
            0)
      << svtest::ReadAll(dir + "/template.txt");
}

} // namespace
