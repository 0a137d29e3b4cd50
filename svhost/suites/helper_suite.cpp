// "AE Plugin Helper Suite" 1: the tool the user has chosen in the
// application (the arrow unless a test chooses another).
#include "host/host.h"
#include "suites.h"

namespace svhost {

namespace {

constexpr const char* kSuite = kAEPluginHelperSuite;
constexpr int kVersion = kAEPluginHelperSuiteVersion1;

PF_Err GetCurrentTool(PF_SuiteTool* tool) {
  Host& host = *CurrentHost();
  const PF_Err err = tool ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (tool) *tool = host.ui().currentTool;
  host.TraceCall("suite", kSuite, kVersion, "PF_GetCurrentTool", {{"tool", host.ui().currentTool}}, err);
  return err;
}

const PF_HelperSuite1 kTable = {GetCurrentTool};

} // namespace

void RegisterHelperSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
