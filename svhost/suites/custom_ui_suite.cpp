// "PF Effect Custom UI Suite" 1: the drawing reference of a draw event's
// context. Only the context of the draw event being handled has one.
#include "drawbot/drawbot_calls.h"
#include "host/host.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

constexpr const char* kSuite = kPFEffectCustomUISuite;
constexpr int kVersion = kPFEffectCustomUISuiteVersion1;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

PF_Err SV_CALLCONV GetDrawingReference(const PF_ContextH context, DRAWBOT_DrawRef* ref) noexcept {
  return Serve(kSite, "PF_GetDrawingReference", [&](HostCall& call) -> PF_Err {
    DrawingSession* session = ActiveDrawing();
    const bool drawing = session && context && session->Context() == context;
    if (ref) *ref = drawing ? static_cast<DRAWBOT_DrawRef>(session->DrawRef()) : nullptr;
    const PF_Err err = drawing && ref ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"drawRef", RefJson(ref ? *ref : nullptr)}});
  });
}

const PF_EffectCustomUISuite1 kTable = {GetDrawingReference};

} // namespace

void RegisterCustomUISuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
