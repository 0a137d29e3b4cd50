// One draw event of a custom control: the canvas, the Drawbot objects made
// during it, and the drawing reference, supplier and surface the plug-in
// reaches them by. While the host sends the draw event the session is the
// host's active drawing; the Drawbot suites serve it and nothing else.
#pragma once

#include <string>

#include "canvas.h"
#include "drawbot_objects.h"
#include "pf_effect.h"

namespace svhost {

class DrawingSession {
 public:
  // `frame` is the control's frame in window pixels (left, top, right, bottom).
  DrawingSession(uintptr_t* nextNumber, PF_ContextH context, const PF_Rect& frame, const DRAWBOT_ColorRGBA& background);
  DrawingSession(const DrawingSession&) = delete;
  DrawingSession& operator=(const DrawingSession&) = delete;

  PF_ContextH Context() const { return context_; }
  void* DrawRef() const { return drawRef_; }
  void* SupplierRef() const { return supplierRef_; }
  void* SurfaceRef() const { return surfaceRef_; }

  DrawbotCanvas& Canvas() { return canvas_; }
  DrawbotObjects& Objects() { return objects_; }

  // What the plug-in left behind at the end of the event: objects never
  // released and surface states never restored; empty when nothing.
  std::vector<std::string> Leftovers() const;

 private:
  PF_ContextH context_;
  DrawbotObjects objects_;
  DrawbotCanvas canvas_;
  void* drawRef_;
  void* supplierRef_;
  void* surfaceRef_;
};

} // namespace svhost
