// "PF Param Utils Suite" 2: the effect changes how its parameters show in the
// effect panel (enabled, disabled, ...).
#include <cstring>

#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// The suite name and version here feed both kSite, which labels every call below, and the
// registration at the bottom, so the three stay in step.
constexpr const char* kSuite = kPFParamUtilsSuite;
constexpr int kVersion = kPFParamUtilsSuiteVersion2;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// Only def->ui_flags is stored, into the parameter at `index`. The name is read only for the log.
// The index must lie in 1..params.size()-1: with four params, 1 to 3 pass and 0 gives
// PF_Err_INVALID_INDEX.
PF_Err SV_CALLCONV UpdateParamUI(PF_ProgPtr ref, PF_ParamIndex index, const PF_ParamDef* def) noexcept {
  return Serve(kSite, "PF_UpdateParamUI", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(ref);
    PF_Err err = PF_Err_NONE;
    // The null checks run before the index check, so ctx->instance is never dereferenced when it
    // is missing.
    if (!ctx || !ctx->instance || !def) {
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else if (index < 1 || size_t(index) >= ctx->instance->params.size()) {
      err = PF_Err_INVALID_INDEX;
    } else {
      ctx->instance->params[size_t(index)].uiFlags = def->ui_flags;
    }
    // Done runs on error paths too, so def is checked again here. strnlen caps the name at the
    // array's size, so a name with no terminator still logs without reading past it.
    return call.Done(err, {{"index", index},
                           {"uiFlags", def ? def->ui_flags : 0},
                           {"name", def ? std::string(def->name, strnlen(def->name, sizeof def->name)) : ""}});
  });
}

// Each stubbed entry logs under its own function name and returns PF_Err_INVALID_CALLBACK without
// writing to any output pointer.
PF_Err Unsupported(const char* fn) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> PF_Err { return call.Done(PF_Err_INVALID_CALLBACK, json::object()); });
}

// Unlike UpdateParamUI, index 0 is accepted here, and an out-of-range index gives
// PF_Err_BAD_CALLBACK_PARAM rather than INVALID_INDEX. On any error *count is left as it was;
// otherwise it is the size of the parameter's keyframes vector.
PF_Err SV_CALLCONV GetKeyframeCount(PF_ProgPtr ref, PF_ParamIndex index, PF_KeyIndex* count) noexcept {
  return Serve(kSite, "PF_GetKeyframeCount", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(ref);
    PF_Err err = PF_Err_NONE;
    if (!ctx || !ctx->instance || !count || index < 0 || size_t(index) >= ctx->instance->params.size())
      err = PF_Err_BAD_CALLBACK_PARAM;
    else
      *count = PF_KeyIndex(ctx->instance->params[size_t(index)].keyframes.size());
    return call.Done(err, {{"index", index}});
  });
}

// The entries must follow the field order of PF_ParamUtilsSuite2. The lambdas capture nothing, so
// they convert to plain function pointers.
const PF_ParamUtilsSuite2 kTable = {
    UpdateParamUI,
    [](PF_ProgPtr, PF_ParamIndex, const A_Time*, const A_Time*, PF_State*) noexcept SV_CALLCONV {
      return Unsupported("PF_GetCurrentState");
    },
    [](PF_ProgPtr, const PF_State*, const PF_State*, A_Boolean*) noexcept SV_CALLCONV {
      return Unsupported("PF_AreStatesIdentical");
    },
    [](PF_ProgPtr, PF_ParamIndex, A_long, A_long, A_u_long, A_long, A_long, A_u_long, A_Boolean*) noexcept SV_CALLCONV {
      return Unsupported("PF_IsIdenticalCheckout");
    },
    [](PF_ProgPtr, PF_ParamIndex, A_long, A_u_long, PF_TimeDir, A_Boolean*, PF_KeyIndex*, A_long*,
       A_u_long*) noexcept SV_CALLCONV { return Unsupported("PF_FindKeyframeTime"); },
    GetKeyframeCount,
    [](PF_ProgPtr, PF_ParamIndex, PF_KeyIndex, A_long*, A_u_long*, PF_ParamDef*) noexcept SV_CALLCONV {
      return Unsupported("PF_CheckoutKeyframe");
    },
    [](PF_ProgPtr, PF_ParamDef*) noexcept SV_CALLCONV { return Unsupported("PF_CheckinKeyframe"); },
    [](PF_ProgPtr, PF_ParamIndex, PF_KeyIndex, A_long*, A_u_long*) noexcept SV_CALLCONV {
      return Unsupported("PF_KeyIndexToTime");
    },
};

} // namespace

void RegisterParamUtilsSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
