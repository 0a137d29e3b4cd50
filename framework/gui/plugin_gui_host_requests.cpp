// PluginGui_AE_Impl: questions and requests that go to the host's
// application suites: the current tool, invalidating the control, and the
// application's interface colours.
#include "plugin_gui_ae_impl.h"

#include "pf_suites.h"
#include "plugin_host_ae_impl.h"
#include "sp_basic.h"
#include "suite_acquire.h"

namespace {

const char* const kAppSuiteAcquireText = "Failed to acquire PFAppSuite4.";
const char* const kAppSuiteReleaseText = "Failed to release PFAppSuite4.";

// The helper suite is asked for without any message, and only from hosts
// whose effect interface is version 12 or later.
const PF_HelperSuite1* AcquireHelperQuietly(PF_InData* in) {
  if (in->version.major < 12 || !in->pica_basicP) return nullptr;
  const void* table = nullptr;
  if (in->pica_basicP->AcquireSuite(kAEPluginHelperSuite, kAEPluginHelperSuiteVersion1, &table) != kSPNoError)
    return nullptr;
  return static_cast<const PF_HelperSuite1*>(table);
}

} // namespace

// Without a way to ask, the arrow is assumed.
bool PluginGui_AE_Impl::IsArrowToolActive() {
  if (!host) return true;
  PF_InData* in = host->inData;
  if (in->appl_id == PF_FourCC("PrMr")) return true;
  const PF_HelperSuite1* helper = AcquireHelperQuietly(in);
  if (!helper) return true;
  PF_SuiteTool tool = PF_SuiteTool_NONE;
  const PF_Err err = helper->PF_GetCurrentTool(&tool);
  in->pica_basicP->ReleaseSuite(kAEPluginHelperSuite, kAEPluginHelperSuiteVersion1);
  return err != PF_Err_NONE || tool == PF_SuiteTool_ARROW;
}

int32_t PluginGui_AE_Impl::InvalidateUI() {
  PF_InData* in = host ? host->inData : nullptr;
  PF_OutData* out = host ? host->outData : nullptr;
  const void* table = nullptr;
  const PF_Err err = AcquireSuiteOnce(in, out, kPFAppSuite, kPFAppSuiteVersion6, kAppSuiteAcquireText, &table);
  if (err != PF_Err_NONE) return err;
  static_cast<const PF_AppSuite6*>(table)->PF_InvalidateRect(event->contextH, nullptr);
  ReleaseSuiteOnce(in, out, kPFAppSuite, kPFAppSuiteVersion6, kAppSuiteReleaseText);
  return 0;
}

int32_t PluginGui_AE_Impl::GetAppColor(int32_t which, int32_t* red, int32_t* green, int32_t* blue) {
  if (!host) return 1;
  return host->GetAppColor(which, red, green, blue);
}
