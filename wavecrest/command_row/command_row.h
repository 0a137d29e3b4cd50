// The command row: Wavecrest's custom control in the effect panel, in the row
// of the Command parameter. An "Apply" push button writes the keyframes when
// the mouse is released over it; three indicators "1", "2", "3" show which
// ranges are active. Clicks and drags change the button's state in the
// per-instance record and ask the host for a redraw; the draw event shows it.
#pragma once

#include "pf_effect.h"
#include "plugin_gui_api.h"

namespace wavecrest {

// PF_Cmd_EVENT of the effect: clicks, drags and draws of the command row.
// Always PF_Err_NONE.
PF_Err HandleCommandEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                          PF_EventExtra* extra);

// The row on the current drawing context of a draw event.
void DrawCommandRow(PF_InData* in_data, PF_ParamDef* params[], PluginGui_API& surface, PF_EventExtra* extra);

// A push button at (x, y) of the given size; state 0 normal, 1 pressed,
// 2 disabled. The text starts at (x + dx - 4, y + dy), one pixel further
// right and down when pressed.
void DrawButton(int state, int x, int y, int width, int height, int dx, int dy, const char* text);

// A range indicator whose 10 x 10 box has its top-left corner at (x, y);
// state 1 active, 2 inactive.
void DrawRangeIndicator(int state, int x, int y, const char* text);

PF_Err HandleClick(PF_InData* in_data, PF_EventExtra* extra);
PF_Err HandleDrag(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_EventExtra* extra);

} // namespace wavecrest
