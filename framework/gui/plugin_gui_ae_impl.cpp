// PluginGui_AE_Impl: construction and destruction, BeginDraw and EndDraw, and
// the pen, path and font the surface owns while drawing.
#include "plugin_gui_ae_impl.h"

#include "drawbot_exception.h"
#include "plugin_gui_draw_utils.h"
#include "plugin_host_ae_impl.h"
#include "suite_acquire.h"

namespace {

// Every Drawbot suite is acquired and released at this one version, so each release in
// ReleaseDrawbotSuites matches the acquire in AcquireDrawbotSuites.
constexpr int32_t kDrawbotSuiteVersion = 1;

// Both helpers give null records when the surface was built without a host, that is when the
// constructor got a null hostApi.
PF_InData* InDataOf(PluginHost_AE_Impl* host) { return host ? host->inData : nullptr; }
PF_OutData* OutDataOf(PluginHost_AE_Impl* host) { return host ? host->outData : nullptr; }

} // namespace

// The push happens at once, but the guard has no destructor of its own: the matching pop happens
// only through Pop, which EndDraw calls before deleting it.
SurfaceStateGuard::SurfaceStateGuard(DRAWBOT_SurfaceRef surface, const DRAWBOT_SurfaceSuite1* suite)
    : surface_(surface), suite_(suite) {
  const PF_Err err = suite_->PushStateStack(surface_);
  if (err != PF_Err_NONE) throw DRAWBOT_Exception(err);
}

void SurfaceStateGuard::Pop() { suite_->PopStateStack(surface_); }

PluginGui_AE_Impl::PluginGui_AE_Impl(PluginHost_API* hostApi, PF_EventExtra* eventExtra)
    : host(hostApi ? hostApi->GetAEImpl() : nullptr), event(eventExtra) {}

// The path, pen and font are released before the suites because Release goes through
// supplierSuite; after ReleaseDrawbotSuites they could no longer be released.
PluginGui_AE_Impl::~PluginGui_AE_Impl() {
  Release(path);
  Release(pen);
  Release(font);
  ReleaseDrawbotSuites();
}

// Does nothing for a null object or when the supplier suite was never acquired, so the destructor
// may run after a BeginDraw that failed early.
void PluginGui_AE_Impl::Release(void* object) {
  if (object && supplierSuite) supplierSuite->ReleaseObject(static_cast<DRAWBOT_ObjectRef>(object));
}

PF_Err PluginGui_AE_Impl::AcquireDrawbotSuites() {
  struct Wanted {
    const char* name;
    const void** table;
  } wanted[] = {
      {kDRAWBOT_DrawSuite, reinterpret_cast<const void**>(&drawSuite)},
      {kDRAWBOT_SupplierSuite, reinterpret_cast<const void**>(&supplierSuite)},
      {kDRAWBOT_SurfaceSuite, reinterpret_cast<const void**>(&surfaceSuite)},
      {kDRAWBOT_PathSuite, reinterpret_cast<const void**>(&pathSuite)},
  };
  // Stops at the first failure; the suites acquired before it stay in their fields and the
  // destructor releases them.
  for (const Wanted& w : wanted) {
    const PF_Err err =
        AcquireSuiteOnce(InDataOf(host), OutDataOf(host), w.name, kDrawbotSuiteVersion, nullptr, w.table);
    if (err != PF_Err_NONE) return err;
  }
  return PF_Err_NONE;
}

void PluginGui_AE_Impl::ReleaseDrawbotSuites() {
  const struct {
    const char* name;
    const void* table;
  } held[] = {
      {kDRAWBOT_DrawSuite, drawSuite},
      {kDRAWBOT_SupplierSuite, supplierSuite},
      {kDRAWBOT_SurfaceSuite, surfaceSuite},
      {kDRAWBOT_PathSuite, pathSuite},
  };
  // Only suites whose table is set are released, so a partial acquisition releases exactly what it
  // got.
  for (const auto& h : held)
    if (h.table) ReleaseSuiteOnce(InDataOf(host), OutDataOf(host), h.name, kDrawbotSuiteVersion, nullptr);
}

// The drawing reference of the event's context, through the custom UI suite
// held only for this one call.
PF_Err PluginGui_AE_Impl::GetDrawingReference() {
  const void* table = nullptr;
  PF_Err err = AcquireSuiteOnce(InDataOf(host), OutDataOf(host), kPFEffectCustomUISuite, kPFEffectCustomUISuiteVersion1,
                                nullptr, &table);
  if (err != PF_Err_NONE) return err;
  // The custom UI suite is released even when this call fails, and this call's error is returned.
  err = static_cast<const PF_EffectCustomUISuite1*>(table)->PF_GetDrawingReference(event->contextH, &drawRef);
  ReleaseSuiteOnce(InDataOf(host), OutDataOf(host), kPFEffectCustomUISuite, kPFEffectCustomUISuiteVersion1, nullptr);
  return err;
}

void PluginGui_AE_Impl::BeginDraw() {
  lastError = AcquireDrawbotSuites();
  if (lastError != PF_Err_NONE) return;
  lastError = GetDrawingReference();
  // A missing drawing reference leaves supplier and surface null, so CanDraw stays false and every
  // drawing utility does nothing.
  if (!drawRef) return;
  lastError = drawSuite->GetSupplier(drawRef, &supplier);
  // lastError keeps only this result; the GetSupplier error is overwritten.
  lastError = drawSuite->GetSurface(drawRef, &surface);
  surfaceSuite->SetAntiAliasPolicy(surface, kDRAWBOT_AntiAliasPolicy_High);
  // A failed state push throws DRAWBOT_Exception out of BeginDraw, leaving stateGuard null.
  stateGuard = new SurfaceStateGuard(surface, surfaceSuite);
}

void PluginGui_AE_Impl::EndDraw() {
  // Strokes the last pending path with the current pen and releases both before the state is
  // restored, so the stroke uses the state set while drawing.
  SelectPen(nullptr, 0);
  if (stateGuard) {
    stateGuard->Pop();
    delete stateGuard;
    stateGuard = nullptr;
  }
  event->evt_out_flags = PF_EO_HANDLED_EVENT;
}

// Example: a red pen with a pending path of lines, then SelectPen with blue and width 1, strokes
// those lines in red and leaves a blue pen with no path. A path without a pen is kept for the next
// pen.
DRAWBOT_PenRef PluginGui_AE_Impl::SelectPen(const PluginColor* color, int32_t width) {
  if (path && pen) {
    surfaceSuite->StrokePath(surface, pen, path);
    Release(path);
    path = nullptr;
  }
  if (pen) {
    Release(pen);
    pen = nullptr;
  }
  if (color) {
    const DRAWBOT_ColorRGBA rgba = ToDrawbotColor(*color);
    lastError = supplierSuite->NewPen(supplier, &rgba, static_cast<float>(width), &pen);
  }
  return pen;
}

DRAWBOT_PathRef PluginGui_AE_Impl::GetPendingPath() {
  if (!path) {
    supplierSuite->NewPath(supplier, &path);
    // Starting at (penX, penY) lets a LineTo after a pen change continue from the last point.
    if (path) pathSuite->MoveTo(path, penX, penY);
  }
  return path;
}

DRAWBOT_FontRef PluginGui_AE_Impl::GetDefaultFont() {
  if (!font) {
    float size = 0.0f;
    // When the size cannot be read the font stays null and the next call tries again.
    if (supplierSuite->GetDefaultFontSize(supplier, &size) == PF_Err_NONE)
      supplierSuite->NewDefaultFont(supplier, size, &font);
  }
  return font;
}

// Any non-zero lastError, from any step of BeginDraw or SelectPen, makes the surface invalid.
PluginGui_API* PluginGui_AE_Impl::CheckValid() { return lastError == 0 ? this : nullptr; }

int32_t PluginGui_AE_Impl::GetLastError() { return lastError; }

void PluginGui_AE_Impl::FlushSurface() {
  if (surface) surfaceSuite->Flush(surface);
}

PluginGui_DrawUtils* PluginGui_AE_Impl::GetDrawUtils() { return SharedDrawUtils(); }

PluginGui_DrawUtilsApi* PluginGui_AE_Impl::GetDrawUtilsApi() {
  PluginGui_API& api = *this;
  return api.GetDrawUtils();
}

void PluginGui_AE_Impl::SetWidePen(PluginGui_AE_Impl* target, const PluginColor* color) {
  GetDrawUtils()->SetPen(target, color, 2);
}
