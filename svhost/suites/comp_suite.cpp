// "AEGP Comp Suite" 4: a composition's frame rate and work area.
#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPCompSuite;
constexpr int kVersion = kAEGPCompSuiteVersion4;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

json ValueArg(A_FpLong v) { return v; }
json ValueArg(const A_Time& t) { return TimeArg(t); }

// Answers one value of a composition: `read` gives it from the model.
template <typename T>
A_Err ReadComp(const char* fn, AEGP_CompH compH, T* out, T (*read)(const Comp&)) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    A_Err err = comp && out ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *out = read(*comp);
    return call.Done(err, {{"comp", comp ? json(comp->id) : json(nullptr)}, {"value", err ? json(nullptr) : ValueArg(*out)}});
  });
}

A_FpLong FrameRate(const Comp& c) { return c.rate.PerSecond(); }
A_Time FrameDuration(const Comp& c) { return A_Time{A_long(c.rate.den), A_u_long(c.rate.num)}; }
A_Time WorkAreaStart(const Comp& c) { return c.workAreaStart; }
A_Time WorkAreaDuration(const Comp& c) { return c.workAreaDuration; }

A_Err GetCompFramerate(AEGP_CompH compH, A_FpLong* fpsPF) noexcept {
  return ReadComp("AEGP_GetCompFramerate", compH, fpsPF, FrameRate);
}

A_Err GetCompFrameDuration(AEGP_CompH compH, A_Time* timeP) noexcept {
  return ReadComp("AEGP_GetCompFrameDuration", compH, timeP, FrameDuration);
}

A_Err GetCompWorkAreaStart(AEGP_CompH compH, A_Time* startPT) noexcept {
  return ReadComp("AEGP_GetCompWorkAreaStart", compH, startPT, WorkAreaStart);
}

A_Err GetCompWorkAreaDuration(AEGP_CompH compH, A_Time* durationPT) noexcept {
  return ReadComp("AEGP_GetCompWorkAreaDuration", compH, durationPT, WorkAreaDuration);
}

// Work area times are kept in the composition's scale, as the host keeps them.
A_Err SetCompWorkAreaStartAndDuration(AEGP_CompH compH, const A_Time* startPT, const A_Time* durationPT) noexcept {
  return Serve(kSite, "AEGP_SetCompWorkAreaStartAndDuration", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    A_Err err = comp && startPT && durationPT && startPT->scale && durationPT->scale ? PF_Err_NONE
                                                                                     : PF_Err_BAD_CALLBACK_PARAM;
    if (!err && durationPT->value <= 0) err = PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      const A_u_long scale = A_u_long(comp->rate.num);
      comp->workAreaStart = Rescale(*startPT, scale);
      comp->workAreaDuration = Rescale(*durationPT, scale);
    }
    return call.Done(err, {{"comp", comp ? json(comp->id) : json(nullptr)},
                    {"start", startPT ? TimeArg(*startPT) : json(nullptr)},
                    {"duration", durationPT ? TimeArg(*durationPT) : json(nullptr)}});
  });
}

const AEGP_CompSuite4 kTable = {GetCompFramerate, GetCompFrameDuration, GetCompWorkAreaStart,
                                GetCompWorkAreaDuration, SetCompWorkAreaStartAndDuration};

} // namespace

void RegisterCompSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
