// "PF ColorParamSuite" 1: a colour parameter's value as floating-point
// channels.
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

constexpr const char* kSuite = kPFColorParamSuite;
constexpr int kVersion = kPFColorParamSuiteVersion1;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// Each 8-bit channel / 255. Anything but a colour parameter is refused.
PF_Err SV_CALLCONV FloatColorFromColorDef(PF_ProgPtr ref, const PF_ParamDef* def, PF_PixelFloat* color) noexcept {
  return Serve(kSite, "PF_GetFloatingPointColorFromColorDef", [&](HostCall& call) -> PF_Err {
    // The context, definition and output must all be present and the parameter must be a colour
    // one; anything else answers PF_Err_BAD_CALLBACK_PARAM.
    PF_Err err = call.Context(ref) && def && color && def->param_type == PF_Param_COLOR ? PF_Err_NONE
                                                                                        : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // PF_PixelFloat is filled alpha first; a channel of 128 becomes about 0.502 and one of 255
      // becomes 1.0.
      const PF_Pixel& v = def->u.cd.value;
      *color = PF_PixelFloat{v.alpha / 255.0f, v.red / 255.0f, v.green / 255.0f, v.blue / 255.0f};
    }
    // The trace names the parameter type, or -1 when no definition was given.
    return call.Done(err, {{"type", def ? def->param_type : -1}});
  });
}

const PF_ColorParamSuite1 kTable = {FloatColorFromColorDef};

} // namespace

void RegisterColorParamSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
