// The Repeat and Clean buttons as data: where they are in the control's
// frame, which mouse positions hit them, the colours they are drawn in, and
// how clicks and drags move the record's states. No host calls here.
#pragma once

#include "pf_effect.h"
#include "plugin_color.h"
#include "push_button.h"
#include "sequence_data.h"

namespace ripplefold {

struct ButtonBox : PushButtonBox {
  int textDx, textDy; // text origin offsets (before the -3 of the drawing)
  const char* text;
};

struct ButtonRow {
  ButtonBox repeat;
  ButtonBox clean;
};

// The buttons in the frame (left, top, right, bottom): around its middle
// cx = (left + right) / 2, Repeat from cx - 25 and Clean from cx + 27, both
// 50 x 13 one pixel below the top.
ButtonRow LayoutButtons(const PF_Rect& frame);

// Strictly inside the button's horizontal extent; the vertical test applies
// only while dragging (strictly between top and top + 13).
bool InHitRangeH(const ButtonBox& b, int h);
bool InHitRangeV(const ButtonBox& b, int v);

struct ButtonColors : ButtonEdgeColors {
  PluginColor text;
};

// Derived from the background colour, component by component.
ButtonColors ColorsFrom(const PluginColor& background);

// A click at h: presses the button hit and tracks it. True when the host
// should send drag events.
bool ClickButtons(ReplicaSequenceData& data, const ButtonRow& row, int h);

enum class ButtonRun { None, Repeat, Clean };

struct DragOutcome {
  bool redraw = false;
  ButtonRun run = ButtonRun::None;
};

// A drag event at (h, v), the final release when `last`. A release inside
// the tracked button leaves it up and untracked and says which operation to
// run; for Repeat runMarker is then 0 until the caller ends the run.
DragOutcome DragButtons(ReplicaSequenceData& data, const ButtonRow& row, int h, int v, bool last);

// What a draw shows: with nothing tracked both buttons are up.
void SettleForDraw(ReplicaSequenceData& data);

} // namespace ripplefold
