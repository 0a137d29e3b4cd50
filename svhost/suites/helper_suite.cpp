// "AE Plugin Helper Suite" 1: the tool the user has chosen in the
// application (the arrow unless a test chooses another).
#include "host/host.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

constexpr const char* kSuite = kAEPluginHelperSuite;
constexpr int kVersion = kAEPluginHelperSuiteVersion1;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

PF_Err SV_CALLCONV GetCurrentTool(PF_SuiteTool* tool) noexcept {
  return Serve(kSite, "PF_GetCurrentTool", [&](HostCall& call) -> PF_Err {
    Host& host = call.host();
    const PF_Err err = tool ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (tool) *tool = host.ui().currentTool;
    return call.Done(err, {{"tool", host.ui().currentTool}});
  });
}

const PF_HelperSuite1 kTable = {GetCurrentTool};

} // namespace

void RegisterHelperSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
