// Where the tests find the built deliverables and a scratch folder.
#pragma once

#include <string>

namespace svtest {

std::string WavecrestPlugin();
std::string RipplefoldPlugin();
std::string SvhostExe();
std::string SvpiplExe();
std::string SvgenExe();
// The build folder these tests belong to (build/svhost and the plug-ins are
// in it) and the source tree's root.
std::string BuildDir();
std::string SourceDir();
// A test effect that reports what each render hands it and copies its input
// (tests/plugins/render_probe).
std::string RenderProbePlugin();
// Test effects that each break one rule (tests/plugins/broken_effects), by
// their fault as that folder's CMakeLists.txt names it: "writes_outside",
// "leaks_handle", "pipl_disagrees", "crashes_on_value", ...
std::string BrokenEffectPlugin(const std::string& fault);
std::string DataDir();
// The Windows build (`make windows`): wavecrest.aex, ripplefold.aex.
std::string WindowsBuildDir();
// The example scenarios users run (examples/).
std::string ExamplesDir();

// A fresh, empty folder for one test, removed by nobody: under the build's
// temporary area, named after the running test.
std::string ScratchDir();

} // namespace svtest
