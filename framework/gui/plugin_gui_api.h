// PluginGui_API: the drawing surface of a custom control, for one event of
// the host. Effect code draws with pens, paths, fills, images and text on the
// host's surface, asks for drag events, a redraw or an invalidation, reads the
// mouse point, the control's frame and the application's colours, and
// converts points between layer and window coordinates. The order of the
// operations is part of the interface.
#pragma once

#include "plugin_color.h"
#include "plugin_records.h"

#include <cstdint>

class PluginGui_AE_Impl;
class PluginGui_DrawUtils;
class PluginGui_DrawUtilsApi;

class PluginGui_API {
 public:
  // The surface itself while no error is recorded, otherwise null.
  virtual PluginGui_API* CheckValid() = 0;
  // The control's frame in window pixels; always true.
  virtual bool GetFrameRect(PluginRect* frame) = 0;
  // Asks the host to refresh the effect's parameter UI.
  virtual void RequestUIRefresh() = 0;
  // The mouse point of a click or drag event, in window pixels.
  virtual PluginPoint GetMousePoint(PluginPoint* point) = 0;
  // Asks for the drag events that follow a click.
  virtual void RequestDragEvents() = 0;
  virtual PluginGui_DrawUtils* GetDrawUtils() = 0;
  virtual PluginGui_DrawUtilsApi* GetDrawUtilsApi() = 0;
  // Prepares the host's surface for drawing; the outcome is told by
  // CheckValid and GetLastError.
  virtual void BeginDraw() = 0;
  // Strokes what is pending, restores the surface, marks the event handled.
  virtual void EndDraw() = 0;
  // Layer fractions (0..1 of width and height) to window pixels, and back.
  virtual void LayerToWindow(double x, double y, double* windowX, double* windowY) = 0;
  virtual void WindowToLayer(double x, double y, double* layerX, double* layerY) = 0;
  // A pen of width 2 on the target surface.
  virtual void SetWidePen(PluginGui_AE_Impl* target, const PluginColor* color) = 0;
  virtual bool IsArrowToolActive() = 0;
  // Asks the host to redraw the whole control; 0 or the suite error.
  virtual int32_t InvalidateUI() = 0;
  virtual int32_t GetLastError() = 0;
  virtual void FlushSurface() = 0;
  // 8-bit components of one of the application's interface colours.
  virtual int32_t GetAppColor(int32_t which, int32_t* red, int32_t* green, int32_t* blue) = 0;

 protected:
  ~PluginGui_API() = default; // lives on the event handler's stack; never deleted through this interface
};
