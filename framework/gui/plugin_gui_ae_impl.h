// PluginGui_AE_Impl: the drawing surface over the host's Drawbot suites and
// the PF_EventExtra of one custom-UI event. Built on the event handler's stack
// from the host object of the same call, destroyed before the handler
// returns; nothing of it survives the event.
//
// The pen-and-path state: lines and curves gather in a pending path that
// starts at the current point (penX, penY). Choosing a pen strokes the
// pending path with the previous pen and releases both; a path gathered while
// no pen was chosen waits for the next pen. EndDraw strokes the last path.
#pragma once

#include "drawbot_suites.h"
#include "pf_effect.h"
#include "plugin_gui_api.h"

#include <cstdint>

class PluginHost_API;
class PluginHost_AE_Impl;

// Saves the surface's drawing state on construction (PushStateStack); EndDraw
// restores it and deletes the guard. A failed save raises DRAWBOT_Exception.
class SurfaceStateGuard {
 public:
  SurfaceStateGuard(DRAWBOT_SurfaceRef surface, const DRAWBOT_SurfaceSuite1* suite);
  SurfaceStateGuard(const SurfaceStateGuard&) = delete;
  SurfaceStateGuard& operator=(const SurfaceStateGuard&) = delete;
  void Pop();

 private:
  DRAWBOT_SurfaceRef surface_;
  const DRAWBOT_SurfaceSuite1* suite_;
};

class PluginGui_AE_Impl : public PluginGui_API {
 public:
  PluginGui_AE_Impl(PluginHost_API* hostApi, PF_EventExtra* eventExtra);
  ~PluginGui_AE_Impl();
  PluginGui_AE_Impl(const PluginGui_AE_Impl&) = delete;
  PluginGui_AE_Impl& operator=(const PluginGui_AE_Impl&) = delete;

  // ---- PluginGui_API
  PluginGui_API* CheckValid() override;
  bool GetFrameRect(PluginRect* frame) override;
  void RequestUIRefresh() override;
  PluginPoint GetMousePoint(PluginPoint* point) override;
  void RequestDragEvents() override;
  PluginGui_DrawUtils* GetDrawUtils() override;
  PluginGui_DrawUtilsApi* GetDrawUtilsApi() override;
  void BeginDraw() override;
  void EndDraw() override;
  void LayerToWindow(double x, double y, double* windowX, double* windowY) override;
  void WindowToLayer(double x, double y, double* layerX, double* layerY) override;
  void SetWidePen(PluginGui_AE_Impl* target, const PluginColor* color) override;
  bool IsArrowToolActive() override;
  int32_t InvalidateUI() override;
  int32_t GetLastError() override;
  void FlushSurface() override;
  int32_t GetAppColor(int32_t which, int32_t* red, int32_t* green, int32_t* blue) override;

  // ---- For the drawing utilities
  // Strokes the pending path with the current pen (when both exist), releases
  // both, then makes a pen of the colour and width when a colour is given.
  DRAWBOT_PenRef SelectPen(const PluginColor* color, int32_t width);
  // The pending path, made (starting at the current point) when there is none.
  DRAWBOT_PathRef GetPendingPath();
  // The host's default font, made on first use and kept until destruction.
  DRAWBOT_FontRef GetDefaultFont();
  // True once BeginDraw has obtained a supplier and a surface.
  bool CanDraw() const { return supplier != nullptr && surface != nullptr; }
  // Releases a Drawbot object made by the supplier.
  void Release(void* object);

  PluginHost_AE_Impl* host;
  PF_EventExtra* event;
  const DRAWBOT_DrawbotSuite1* drawSuite = nullptr;
  const DRAWBOT_SupplierSuite1* supplierSuite = nullptr;
  const DRAWBOT_SurfaceSuite1* surfaceSuite = nullptr;
  const DRAWBOT_PathSuite1* pathSuite = nullptr;
  DRAWBOT_DrawRef drawRef = nullptr;
  DRAWBOT_SurfaceRef surface = nullptr;
  DRAWBOT_SupplierRef supplier = nullptr;
  DRAWBOT_PathRef path = nullptr;
  DRAWBOT_PenRef pen = nullptr;
  DRAWBOT_FontRef font = nullptr;
  SurfaceStateGuard* stateGuard = nullptr;
  float penX = 0.0f;
  float penY = 0.0f;
  int32_t lastError = 0;

 private:
  PF_Err AcquireDrawbotSuites();
  void ReleaseDrawbotSuites();
  PF_Err GetDrawingReference();
};
