// The effects' command rows as a user sees them in the effect panel, so that
// a button is pressed by name where it is drawn. Each row is 15 pixels high
// and its buttons 50 x 13, one pixel below the frame's top.
//
// Wavecrest counts from `half`, half the control frame's width measured from
// the window's origin (not from the frame's left edge):
//   range indicators "1" "2" "3": 10 x 10 boxes at x = half - 45, - 33, - 21,
//     y = top + 3; they show which ranges are active (a click does nothing)
//   "apply" at x = half: writes every active range's Output keyframes over
//     the work area
// Ripplefold counts from the frame's middle, cx = (left + right) / 2:
//   "repeat" at x = cx - 25: builds the copies and their nulls
//   "clean" at x = cx + 27: deletes them
//
// With the default frame (0, 0, 300, 15): Apply at (175, 7), Repeat at
// (150, 7), Clean at (202, 7).
#pragma once

#include <string>

#include "pf_effect.h"
#include "project/model.h"

namespace svhost {

class Host;

struct CommandButton {
  const char* effect; // the effect's match name
  const char* name;
  bool fromMiddle; // x counts from the frame's middle, else from half its width
  int dx, dy;      // the point pressed (the button's middle), from there and the top
};

// The button `name` of the effect with `match_name`; null when it has none.
const CommandButton* FindCommandButton(const std::string& match_name, const std::string& name);
// The names of the effect's buttons, for messages ("\"repeat\", \"clean\""); empty when it has none.
std::string CommandButtonNames(const std::string& match_name);

// Where `button` is pressed in a control frame.
PF_Point CommandButtonPoint(const CommandButton& button, const PanelFrame& frame);

// A click on `button` of the effect's command row, as the user's.
void PressCommandButton(Host& host, EffectInstance& fx, const CommandButton& button);

} // namespace svhost
