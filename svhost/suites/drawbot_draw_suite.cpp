// "DRAWBOT Draw Suite" 1: from the drawing reference of a draw event to its
// supplier and surface.
#include "drawbot/drawbot_calls.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

constexpr const char* kSuite = kDRAWBOT_DrawSuite;
constexpr CallSite kSite = SuiteSite(kSuite, 1);

// The session whose drawing reference this is, or null.
DrawingSession* SessionOf(DRAWBOT_DrawRef ref) {
  // A reference resolves only while a drawing session is active and its DrawRef equals the one
  // given, so a reference kept from an earlier draw event resolves to null.
  DrawingSession* session = ActiveDrawing();
  return session && ref && session->DrawRef() == ref ? session : nullptr;
}

PF_Err SV_CALLCONV GetSupplier(DRAWBOT_DrawRef ref, DRAWBOT_SupplierRef* supplier) noexcept {
  return Serve(kSite, "GetSupplier", [&](HostCall& call) -> PF_Err {
    DrawingSession* session = SessionOf(ref);
    // The error is fixed before anything is written: a null out pointer fails the call, and a
    // reference that does not resolve also fails but still writes null into *supplier, so the
    // plug-in is not left holding an old value.
    PF_Err err = session && supplier ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (supplier) *supplier = session ? static_cast<DRAWBOT_SupplierRef>(session->SupplierRef()) : nullptr;
    return call.Done(err, {{"drawRef", RefJson(ref)}, {"supplier", RefJson(supplier ? *supplier : nullptr)}});
  });
}

PF_Err SV_CALLCONV GetSurface(DRAWBOT_DrawRef ref, DRAWBOT_SurfaceRef* surface) noexcept {
  return Serve(kSite, "GetSurface", [&](HostCall& call) -> PF_Err {
    DrawingSession* session = SessionOf(ref);
    // As in GetSupplier: a surface is handed out only for the active session's own drawing
    // reference, otherwise null with BAD_CALLBACK_PARAM.
    PF_Err err = session && surface ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (surface) *surface = session ? static_cast<DRAWBOT_SurfaceRef>(session->SurfaceRef()) : nullptr;
    return call.Done(err, {{"drawRef", RefJson(ref)}, {"surface", RefJson(surface ? *surface : nullptr)}});
  });
}

// Aggregate initialisation fills the suite's fields in declaration order, so the entries must stay
// in the order DRAWBOT_DrawbotSuite1 declares them.
const DRAWBOT_DrawbotSuite1 kTable = {GetSupplier, GetSurface};

} // namespace

void RegisterDrawbotDrawSuite(SuiteRegistry& registry) { registry.Add(kSuite, kDRAWBOT_DrawSuite_Version1, &kTable); }

} // namespace svhost
