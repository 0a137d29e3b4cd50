// The record of one event of an effect's custom control in the effect panel:
// the PF_EventExtra with its context (window type PF_Window_EFFECT, index the
// control's parameter), the control's frame, and the point conversion
// callbacks. In the effect panel the source and the frame are one space; the
// layer and composition conversions follow the layer's transform.
#pragma once

#include "pf_effect.h"
#include "project/model.h"

namespace svhost {

class Host;

// The parameter of the effect drawn as a custom control in the effect
// panel (the first declared with PF_PUI_CONTROL), or -1.
int CustomControlIndex(const EffectInstance& fx);

// Whether the effect registered for custom-UI events in the effect panel.
bool WantsEffectPanelEvents(const EffectInstance& fx);

class ControlEvent {
 public:
  ControlEvent(Host& host, EffectInstance& fx, PF_EventType type, const PF_Rect& frame);
  ControlEvent(const ControlEvent&) = delete;
  ControlEvent& operator=(const ControlEvent&) = delete;

  PF_EventExtra& Extra() { return extra_; }
  PF_ContextH Context() { return &context_; }

  // Where the conversion callbacks find the layer.
  struct Refcon {
    Host* host;
    EffectInstance* fx;
  };

 private:
  PF_ContextRecord context_{};
  PF_EventExtra extra_{};
  Refcon refcon_;
};

} // namespace svhost
