// The command row's events: clicks and drags change the "Apply" button's
// state and ask for a redraw; draw events draw the row.
#include "command_row.h"

#include "apply_button.h"
#include "gui_context.h"
#include "keyframes/write_keyframes.h"
#include "plugin_gui_ae_impl.h"
#include "plugin_host_ae_impl.h"
#include "row_layout.h"
#include "sequence_data.h"

namespace wavecrest {

namespace {

// The control's frame and the mouse point as the surface would read them
// (cut to 16 bits); click and drag handlers run without a surface.
RowLayout EventLayout(const PF_EventExtra* extra) {
  const PF_Rect& f = extra->effect_win.current_frame;
  return LayoutOf(PluginRect{int16_t(f.top), int16_t(f.left), int16_t(f.bottom), int16_t(f.right)});
}

PluginPoint EventMouse(const PF_EventExtra* extra) {
  const PF_Point& p = extra->u.do_click.screen_point;
  return PluginPoint{int16_t(p.v), int16_t(p.h)};
}

// After a click or drag: the host is asked to redraw the control now.
void RequestRedraw(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                   PF_EventExtra* extra) {
  PluginHost_AE_Impl host(in_data, out_data, params, output);
  PluginGui_AE_Impl surface(&host, extra);
  surface.InvalidateUI();
  extra->evt_out_flags |= PF_EO_UPDATE_NOW;
}

void Draw(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output, PF_EventExtra* extra) {
  PluginHost_AE_Impl host(in_data, out_data, params, output);
  PluginGui_AE_Impl surface(&host, extra);
  CurrentGuiScope current(surface);
  surface.BeginDraw();
  DrawCommandRow(in_data, params, surface, extra);
  surface.EndDraw();
}

} // namespace

PF_Err HandleClick(PF_InData* in_data, PF_EventExtra* extra) {
  {
    SequenceDataLock<SpectrumSequenceData> lock(in_data);
    if (SpectrumSequenceData* data = lock.Get())
      if (PressApply(*data, EventLayout(extra), EventMouse(extra).h)) extra->u.do_click.send_drag = true;
  }
  extra->evt_out_flags = PF_EO_HANDLED_EVENT;
  return PF_Err_NONE;
}

PF_Err HandleDrag(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_EventExtra* extra) {
  bool changed = false;
  {
    SequenceDataLock<SpectrumSequenceData> lock(in_data);
    if (SpectrumSequenceData* data = lock.Get()) {
      const DragOutcome outcome = TrackApply(*data, EventLayout(extra), EventMouse(extra), extra->u.do_click.last_time);
      changed = outcome.changed;
      // The button is already released and untracked when the run starts.
      // Its result is not shown to the user; a suite the host cannot supply
      // is thrown and ends the command with that error, the record unlocked
      // on the way out and no redraw asked for.
      if (outcome.apply) WriteKeyframes(in_data, out_data, params);
    }
  }
  if (changed) out_data->out_flags |= PF_OutFlag_REFRESH_UI;
  extra->evt_out_flags = PF_EO_HANDLED_EVENT;
  return PF_Err_NONE;
}

PF_Err HandleCommandEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                          PF_EventExtra* extra) {
  switch (extra->e_type) {
    case PF_Event_DO_CLICK:
      HandleClick(in_data, extra); // marks the event handled
      RequestRedraw(in_data, out_data, params, output, extra);
      break;
    case PF_Event_DRAG:
      HandleDrag(in_data, out_data, params, extra);
      RequestRedraw(in_data, out_data, params, output, extra);
      break;
    case PF_Event_DRAW: Draw(in_data, out_data, params, output, extra); break;
    default: break;
  }
  return PF_Err_NONE;
}

} // namespace wavecrest
