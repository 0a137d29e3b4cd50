/*
 * Builds the PF_EventExtra for one custom-control event and supplies the point conversion
 * callbacks the effect may call while it handles that event. The callbacks get a pointer to the
 * instance's own Refcon as their refcon, which is how they reach the host and the effect's layer.
 * Each callback runs inside Serve under a call name and hands its error code and a JSON record of
 * its inputs and outputs to call.Done. The layer and composition conversions use the layer's
 * transform at the given time; the other callbacks only check their pointer or refuse.
 */
#include "control_event.h"

#include "host/callbacks.h"
#include "host/host.h"
#include "plugin/plugin.h"
#include "project/layer_transform.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// A null point is recorded as JSON null instead of being read.
json FixedPointJson(const PF_FixedPoint* pt) {
  return pt ? json::array({FromFixed(pt->x), FromFixed(pt->y)}) : json(nullptr);
}

// The composition time, in seconds, of a moment of the effect's layer.
bool CompSeconds(const ControlEvent::Refcon* r, A_long layer_time, A_long time_scale, double* seconds) {
  // A null refcon or a zero or negative scale fails here, before the division. Example: time 60 at
  // scale 30 is 2 s of layer time, and with a layer offset of 1 s the result is 3 s.
  if (!r || time_scale <= 0) return false;
  *seconds = double(layer_time) / double(time_scale) + TimeToSeconds(r->fx->layer->offset);
  return true;
}

PF_Err SV_CALLCONV LayerToCompCb(void* refcon, PF_ContextH, A_long curr_time, A_long time_scale,
                                 PF_FixedPoint* pt) noexcept {
  return Serve(kEventCalls, "layer_to_comp", [&](HostCall& call) -> PF_Err {
    // Captured before the conversion, so the record shows the point both as passed in and as
    // returned.
    const json before = FixedPointJson(pt);
    double seconds = 0.0;
    const auto* r = static_cast<ControlEvent::Refcon*>(refcon);
    // pt is tested first, and on any failure the point is left as it was.
    PF_Err err = pt && CompSeconds(r, curr_time, time_scale, &seconds) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      const Point2 p = LayerToComp(*r->fx->layer, seconds, Point2{FromFixed(pt->x), FromFixed(pt->y)});
      *pt = PF_FixedPoint{ToFixed(p.x), ToFixed(p.y)};
    }
    return call.Done(err, {{"time", curr_time}, {"scale", time_scale}, {"in", before}, {"out", FixedPointJson(pt)}});
  });
}

PF_Err SV_CALLCONV CompToLayerCb(void* refcon, PF_ContextH, A_long curr_time, A_long time_scale,
                                 PF_FixedPoint* pt) noexcept {
  return Serve(kEventCalls, "comp_to_layer", [&](HostCall& call) -> PF_Err {
    const json before = FixedPointJson(pt);
    double seconds = 0.0;
    const auto* r = static_cast<ControlEvent::Refcon*>(refcon);
    PF_Err err = pt && CompSeconds(r, curr_time, time_scale, &seconds) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // p starts at zeros when pt is null, and it is only used while err is still clear.
    Point2 p{pt ? FromFixed(pt->x) : 0.0, pt ? FromFixed(pt->y) : 0.0};
    // CompToLayer can refuse the point; the point then stays unchanged and the call fails with
    // PF_Err_BAD_CALLBACK_PARAM.
    if (!err && !CompToLayer(*r->fx->layer, seconds, &p)) err = PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *pt = PF_FixedPoint{ToFixed(p.x), ToFixed(p.y)};
    return call.Done(err, {{"time", curr_time}, {"scale", time_scale}, {"in", before}, {"out", FixedPointJson(pt)}});
  });
}

// The effect panel shows the control at its own pixels: source and frame
// coincide.
PF_Err SV_CALLCONV SourceToFrameCb(void*, PF_ContextH, PF_FixedPoint* pt) noexcept {
  return Serve(kEventCalls, "source_to_frame", [&](HostCall& call) -> PF_Err {
    return call.Done(pt ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM, {{"point", FixedPointJson(pt)}});
  });
}

PF_Err SV_CALLCONV FrameToSourceCb(void*, PF_ContextH, PF_FixedPoint* pt) noexcept {
  return Serve(kEventCalls, "frame_to_source", [&](HostCall& call) -> PF_Err {
    return call.Done(pt ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM, {{"point", FixedPointJson(pt)}});
  });
}

// Both transform queries are refused with PF_Err_INVALID_CALLBACK and write nothing to their
// outputs.
PF_Err SV_CALLCONV Comp2LayerXformCb(void*, PF_ContextH, A_long, A_long, A_long*, void*) noexcept {
  return Serve(kEventCalls, "get_comp2layer_xform",
               [&](HostCall& call) -> PF_Err { return call.Done(PF_Err_INVALID_CALLBACK, json::object()); });
}

PF_Err SV_CALLCONV Layer2CompXformCb(void*, PF_ContextH, A_long, A_long, void*) noexcept {
  return Serve(kEventCalls, "get_layer2comp_xform",
               [&](HostCall& call) -> PF_Err { return call.Done(PF_Err_INVALID_CALLBACK, json::object()); });
}

PF_Err SV_CALLCONV InfoDrawColorCb(void*, PF_Pixel color) noexcept {
  return Serve(kEventCalls, "info_draw_color", [&](HostCall& call) -> PF_Err {
    return call.Done(PF_Err_NONE, {{"color", {color.alpha, color.red, color.green, color.blue}}});
  });
}

// The Info panel keeps the first line of the last text shown.
PF_Err SV_CALLCONV InfoDrawTextCb(void*, const A_char* text1, const A_char* text2) noexcept {
  return Serve(kEventCalls, "info_draw_text", [&](HostCall& call) -> PF_Err {
    InfoPanel& info = call.host().project().info;
    // A null first line is stored as empty, and count grows with each call whatever the text.
    info.last = text1 ? text1 : "";
    ++info.count;
    return call.Done(PF_Err_NONE, {{"text1", info.last}, {"text2", text2 ? text2 : ""}});
  });
}

} // namespace

int CustomControlIndex(const EffectInstance& fx) {
  const auto& declared = fx.plugin->params;
  // Index 0 is never considered; the first declared parameter with PF_PUI_CONTROL is chosen.
  for (size_t i = 1; i < declared.size(); ++i)
    if (declared[i].def.ui_flags & PF_PUI_CONTROL) return int(i);
  return -1;
}

bool WantsEffectPanelEvents(const EffectInstance& fx) {
  return fx.plugin->customUI && (fx.plugin->customUI->events & PF_CustomEFlag_EFFECT);
}

ControlEvent::ControlEvent(Host& host, EffectInstance& fx, PF_EventType type, const PF_Rect& frame)
    : refcon_{&host, &fx} {
  // May be -1 when the effect declares no control, and it is still written into the context and
  // the window record.
  const int index = CustomControlIndex(fx);
  context_.w_type = PF_Window_EFFECT;
  context_.index = index;
  // extra_ points at context_ and the callbacks get &refcon_, both members of this object. Copying
  // is therefore deleted, and the object must stay alive until the effect has handled the event.
  extra_.contextH = &context_;
  extra_.e_type = type;
  extra_.effect_win.index = index;
  extra_.effect_win.area = frame;
  extra_.effect_win.current_frame = frame;
  extra_.cbs =
      PF_EventCallbacks{&refcon_,        LayerToCompCb,   CompToLayerCb,   Comp2LayerXformCb, Layer2CompXformCb,
                        SourceToFrameCb, FrameToSourceCb, InfoDrawColorCb, InfoDrawTextCb};
}

} // namespace svhost
