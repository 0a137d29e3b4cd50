// "DRAWBOT Draw Suite" 1: from the drawing reference of a draw event to its
// supplier and surface.
#include "drawbot/drawbot_calls.h"
#include "suites.h"

namespace svhost {

namespace {

constexpr const char* kSuite = kDRAWBOT_DrawSuite;

// The session whose drawing reference this is, or null.
DrawingSession* SessionOf(DRAWBOT_DrawRef ref) {
  DrawingSession* session = ActiveDrawing();
  return session && ref && session->DrawRef() == ref ? session : nullptr;
}

PF_Err GetSupplier(DRAWBOT_DrawRef ref, DRAWBOT_SupplierRef* supplier) {
  DrawingSession* session = SessionOf(ref);
  PF_Err err = session && supplier ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (supplier) *supplier = session ? static_cast<DRAWBOT_SupplierRef>(session->SupplierRef()) : nullptr;
  return TraceDrawbot(kSuite, "GetSupplier", {{"drawRef", RefJson(ref)}, {"supplier", RefJson(supplier ? *supplier : nullptr)}},
                      err);
}

PF_Err GetSurface(DRAWBOT_DrawRef ref, DRAWBOT_SurfaceRef* surface) {
  DrawingSession* session = SessionOf(ref);
  PF_Err err = session && surface ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (surface) *surface = session ? static_cast<DRAWBOT_SurfaceRef>(session->SurfaceRef()) : nullptr;
  return TraceDrawbot(kSuite, "GetSurface", {{"drawRef", RefJson(ref)}, {"surface", RefJson(surface ? *surface : nullptr)}},
                      err);
}

const DRAWBOT_DrawbotSuite1 kTable = {GetSupplier, GetSurface};

} // namespace

void RegisterDrawbotDrawSuite(SuiteRegistry& registry) { registry.Add(kSuite, kDRAWBOT_DrawSuite_Version1, &kTable); }

} // namespace svhost
