// PluginGui_AE_Impl: what the surface reads from and writes into the host's
// event record: the control's frame, the mouse point, drag requests, the
// refresh flag, and point conversions between layer and window.
#include "plugin_gui_ae_impl.h"

#include "plugin_host_ae_impl.h"
#include "value_conversions.h"

namespace {

constexpr double kFixedUnit = 1.0 / 65536.0;

bool InCompWindow(const PF_EventExtra* event) { return event->contextH && event->contextH->w_type == PF_Window_COMP; }

} // namespace

bool PluginGui_AE_Impl::GetFrameRect(PluginRect* frame) {
  const PF_Rect& f = event->effect_win.current_frame;
  frame->top = static_cast<int16_t>(f.top);
  frame->left = static_cast<int16_t>(f.left);
  frame->bottom = static_cast<int16_t>(f.bottom);
  frame->right = static_cast<int16_t>(f.right);
  return true;
}

void PluginGui_AE_Impl::RequestUIRefresh() {
  if (host) host->outData->out_flags |= PF_OutFlag_REFRESH_UI;
}

// The horizontal position is also left in the event's continue_refcon[1],
// where it comes back with the drag events of the same press.
PluginPoint PluginGui_AE_Impl::GetMousePoint(PluginPoint* point) {
  PF_DoClickEventInfo& click = event->u.do_click;
  point->h = static_cast<int16_t>(click.screen_point.h);
  point->v = static_cast<int16_t>(click.screen_point.v);
  click.continue_refcon[1] = static_cast<intptr_t>(static_cast<int64_t>(point->h));
  return *point;
}

void PluginGui_AE_Impl::RequestDragEvents() {
  event->u.do_click.send_drag = true;
  event->evt_out_flags = PF_EO_HANDLED_EVENT;
}

// In the composition panel a layer point goes through the layer's transform
// first; in every panel the host then maps the source to the window.
void PluginGui_AE_Impl::LayerToWindow(double x, double y, double* windowX, double* windowY) {
  PF_InData* in = host->inData;
  PF_FixedPoint point{Fixed(x * in->width), Fixed(y * in->height)};
  PF_EventCallbacks& cbs = event->cbs;
  if (InCompWindow(event))
    cbs.layer_to_comp(cbs.refcon, event->contextH, in->current_time, static_cast<A_long>(in->time_scale), &point);
  cbs.source_to_frame(cbs.refcon, event->contextH, &point);
  *windowX = point.x * kFixedUnit;
  *windowY = point.y * kFixedUnit;
}

void PluginGui_AE_Impl::WindowToLayer(double x, double y, double* layerX, double* layerY) {
  PF_InData* in = host->inData;
  PF_FixedPoint point{Fixed(x), Fixed(y)};
  PF_EventCallbacks& cbs = event->cbs;
  cbs.frame_to_source(cbs.refcon, event->contextH, &point);
  if (InCompWindow(event))
    cbs.comp_to_layer(cbs.refcon, event->contextH, in->current_time, static_cast<A_long>(in->time_scale), &point);
  *layerX = point.x * kFixedUnit / in->width;
  *layerY = point.y * kFixedUnit / in->height;
}
