// The command row's events: clicks and drags move the buttons' states in the
// instance's record and ask for a redraw; a release over a button runs its
// operation; draw events draw both buttons from the record.
#include "command_buttons.h"

#include <cstdio>
#include <string>

#include "buttons/button_logic.h"
#include "exception_error.h"
#include "gui_context.h"
#include "pf_suites.h"
#include "plugin_gui_ae_impl.h"
#include "plugin_host_ae_impl.h"
#include "push_button.h"
#include "rig/rig.h"
#include "sequence_data.h"
#include "suite_acquire.h"

namespace ripplefold {

namespace {

// Click, drag and draw all lay out from the event's current frame, so they agree on positions as
// long as the frame is unchanged.
ButtonRow EventButtons(const PF_EventExtra* event) { return LayoutButtons(event->effect_win.current_frame); }

// Face first, then text, then edge. A pressed button moves its text one pixel right and down: with
// left 75, textDx 11 and top 11, the text sits at (83, 23) up and (84, 24) pressed.
void DrawButton(const ButtonBox& b, int32_t look, const ButtonColors& c) {
  GuiFillButtonFace(b, c);
  const int pressed = look == kButtonPressed ? 1 : 0;
  GuiDrawText(b.left + b.textDx - 3 + pressed, b.top + b.textDy + pressed, c.text, b.text);
  GuiDrawButtonEdge(b, pressed != 0, c);
}

void DrawRow(PF_InData* in_data, PF_EventExtra* event) {
  // The event is marked handled only once every drawing call has returned.
  event->evt_out_flags = PF_EO_NONE;
  SequenceDataLock<ReplicaSequenceData> lock(in_data);
  ReplicaSequenceData* data = lock.Get();
  // Settling before reading the states shows both buttons up whenever nothing is tracked; without
  // a record both are drawn up.
  if (data) SettleForDraw(*data);
  PluginColor bg;
  GuiGetBackgroundColor(&bg);
  const PF_Rect& f = event->effect_win.current_frame;
  // PluginRect takes top, left, bottom, right, each narrowed to int16_t.
  GuiFillRect(PluginRect{int16_t(f.top), int16_t(f.left), int16_t(f.bottom), int16_t(f.right)}, bg);
  const ButtonColors colors = ColorsFrom(bg);
  const ButtonRow row = EventButtons(event);
  DrawButton(row.repeat, data ? data->repeatState : kButtonUp, colors);
  DrawButton(row.clean, data ? data->cleanState : kButtonUp, colors);
  event->evt_out_flags = PF_EO_HANDLED_EVENT;
}

void Draw(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output, PF_EventExtra* event) {
  PluginHost_AE_Impl host(in_data, out_data, params, output);
  PluginGui_AE_Impl surface(&host, event);
  // The surface stays current while this scope lives, and BeginDraw and EndDraw bracket the whole
  // row.
  CurrentGuiScope current(surface);
  surface.BeginDraw();
  DrawRow(in_data, event);
  surface.EndDraw();
}

void Click(PF_InData* in_data, PF_EventExtra* event) {
  SequenceDataLock<ReplicaSequenceData> lock(in_data);
  if (ReplicaSequenceData* data = lock.Get())
    if (ClickButtons(*data, EventButtons(event), event->u.do_click.screen_point.h)) event->u.do_click.send_drag = true;
  event->evt_out_flags = PF_EO_HANDLED_EVENT;
}

// Shows why an operation stopped; the buttons are already up.
void ReportStop(PF_OutData* out_data, const char* format, A_Err err) {
  // A zero error shows nothing; a nonzero code is printed through the format's %d as an int.
  if (!err) return;
  std::snprintf(out_data->return_msg, sizeof out_data->return_msg, format, int(err));
  out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

// How Repeat or Clean ended: its error, and why it refused when it did.
struct RigRun {
  A_Err err = A_Err(0);
  std::string refusal;
};

// Runs Repeat or Clean. No exception leaves: the caller still puts the
// cursor back and releases what it acquired.
using RigOperation = A_Err (*)(PF_InData*, PF_OutData*, PF_ParamDef*[], std::string*);

// Any exception is turned into an error code by ErrorFromCurrentException, and a refusal written
// before the throw is kept.
RigRun RunGuarded(RigOperation operation, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]) {
  RigRun run;
  try {
    run.err = operation(in_data, out_data, params, &run.refusal);
  } catch (...) {
    run.err = ErrorFromCurrentException();
  }
  return run;
}

// Shows why the operation refused or stopped, if it did.
void ReportRun(PF_OutData* out_data, const char* stopped_format, const RigRun& run) {
  // A refusal takes precedence over the error code. It is copied through "%s", so percent signs in
  // its text are not read as format directives, and snprintf cuts it to the size of return_msg.
  if (run.refusal.empty()) return ReportStop(out_data, stopped_format, run.err);
  std::snprintf(out_data->return_msg, sizeof out_data->return_msg, "%s", run.refusal.c_str());
  out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

void SetCursor(const PF_AppSuite6* app, PF_CursorType cursor) {
  if (app) app->PF_SetCursor(cursor);
}

void Drag(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_EventExtra* event) {
  const void* table = nullptr;
  // The application suite is acquired for each drag event; without it dragging still works and
  // only the cursor changes are skipped.
  const bool have_app =
      AcquireSuiteOnce(in_data, out_data, kPFAppSuite, kPFAppSuiteVersion6, kAppSuiteLoadError, &table) == PF_Err_NONE;
  const auto* app = static_cast<const PF_AppSuite6*>(table);
  bool redraw = false;
  {
    SequenceDataLock<ReplicaSequenceData> lock(in_data);
    if (ReplicaSequenceData* data = lock.Get()) {
      const PF_Point& at = event->u.do_click.screen_point;
      const DragOutcome outcome = DragButtons(*data, EventButtons(event), at.h, at.v, event->u.do_click.last_time);
      redraw = outcome.redraw;
      if (outcome.run == ButtonRun::Repeat) {
        const RigRun run = RunGuarded(Repeat, in_data, out_data, params);
        // Tracking and runMarker are reset after Repeat whatever its result; DragButtons set
        // runMarker to running just before the run.
        data->trackedButton = kTrackNone;
        data->runMarker = kRunMarkerIdle;
        ReportRun(out_data, kRepeatStoppedFormat, run);
      } else if (outcome.run == ButtonRun::Clean) {
        // RunGuarded lets no exception out, so the arrow is put back after Clean however it ended.
        SetCursor(app, PF_Cursor_WATCH_N_WAIT);
        const RigRun run = RunGuarded(Clean, in_data, out_data, params);
        SetCursor(app, PF_Cursor_ARROW);
        ReportRun(out_data, kCleanStoppedFormat, run);
      }
    }
  }
  // The lock's scope has closed by now, and the suite is released only when it was acquired.
  if (have_app) ReleaseSuiteOnce(in_data, out_data, kPFAppSuite, kPFAppSuiteVersion6, kAppSuiteUnloadError);
  // Asks for a UI refresh only when a button's look changed.
  if (redraw) out_data->out_flags |= PF_OutFlag_REFRESH_UI;
  event->evt_out_flags = PF_EO_HANDLED_EVENT;
}

// After a click or drag: the host is asked to redraw the control now.
void RequestRedraw(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                   PF_EventExtra* event) {
  PluginHost_AE_Impl host(in_data, out_data, params, output);
  PluginGui_AE_Impl surface(&host, event);
  surface.InvalidateUI();
  // The flag is ORed in, so the handled flag set by Click or Drag stays.
  event->evt_out_flags |= PF_EO_UPDATE_NOW;
}

} // namespace

void HandleCommandButtonsEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                               PF_EventExtra* event) {
  // Clicks and drags are followed by a redraw request; a draw event needs none.
  switch (event->e_type) {
    case PF_Event_DO_CLICK:
      Click(in_data, event);
      RequestRedraw(in_data, out_data, params, output, event);
      break;
    case PF_Event_DRAG:
      Drag(in_data, out_data, params, event);
      RequestRedraw(in_data, out_data, params, output, event);
      break;
    case PF_Event_DRAW: Draw(in_data, out_data, params, output, event); break;
    default: break;
  }
}

} // namespace ripplefold
