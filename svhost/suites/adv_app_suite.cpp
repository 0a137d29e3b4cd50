// "PF AE Adv App Suite" 1: what an effect shows in the Info panel (the
// project keeps the last text and how many texts were shown).
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kPFAdvAppSuite;
constexpr int kVersion = kPFAdvAppSuiteVersion1;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

PF_Err SV_CALLCONV InfoDrawText(const A_char* line1Z0, const A_char* line2Z0) noexcept {
  return Serve(kSite, "PF_InfoDrawText", [&](HostCall& call) -> PF_Err {
    Host& host = call.host();
    InfoPanel& info = host.project().info;
    info.last = line1Z0 ? line1Z0 : "";
    if (line2Z0 && *line2Z0) info.last += std::string("\n") + line2Z0;
    ++info.count;
    if (info.onText) info.onText(info.last);
    // Shown once per keyframe of a run: the arguments are built only for a trace.
    return call.DoneLazily(PF_Err_NONE, [&]() -> json {
      return {{"line1", line1Z0 ? json(line1Z0) : json(nullptr)}, {"line2", line2Z0 ? json(line2Z0) : json(nullptr)}};
    });
  });
}

PF_Err Unsupported(const char* fn) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> PF_Err { return call.Done(PF_Err_INVALID_CALLBACK, json::object()); });
}

// The calls svhost does not offer, by their place in the table below: each
// slot is UnsupportedCall<its place>, whose arguments are deduced from the slot's
// type.
constexpr const char* kUnsupportedNames[] = {
    "PF_SetProjectDirty",        "PF_SaveProject",       "PF_SaveBackgroundState", "PF_ForceForeground",
    "PF_RestoreBackgroundState", "PF_RefreshAllWindows", "PF_InfoDrawColor",       "PF_InfoDrawText3",
    "PF_InfoDrawText3Plus",      "PF_AppendInfoText"};

template <int Place, class... Args>
PF_Err SV_CALLCONV UnsupportedCall(Args...) noexcept {
  return Unsupported(kUnsupportedNames[Place]);
}

const PF_AdvAppSuite1 kTable = {
    UnsupportedCall<0>, UnsupportedCall<1>, UnsupportedCall<2>, UnsupportedCall<3>,
    UnsupportedCall<4>, UnsupportedCall<5>, InfoDrawText,       UnsupportedCall<6>,
    UnsupportedCall<7>, UnsupportedCall<8>, UnsupportedCall<9>,
};

} // namespace

void RegisterAdvAppSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
