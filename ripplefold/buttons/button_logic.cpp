/*
 * Works out the Repeat and Clean buttons' geometry and state changes without calling the host; the
 * state lives in ReplicaSequenceData's repeatState, cleanState, trackedButton and runMarker.
 * LayoutButtons places both boxes around the frame's middle. ClickButtons then tests only the
 * horizontal position to press a button and record it as tracked. Each later drag event goes to
 * DragButtons, which tests the full box, follows the pointer until the final release and reports
 * which operation to run. SettleForDraw puts both buttons up before a draw when nothing is
 * tracked.
 */
#include "button_logic.h"

namespace ripplefold {

namespace {

constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 13;
constexpr int kRepeatFromCenter = -25;
constexpr int kCleanFromCenter = 27;

// One button's drag: pressed while the pointer is inside, up outside; a
// release outside stops tracking. True when the look changed.
bool FollowPointer(int32_t& state, int32_t& tracked, bool inside, bool last) {
  // Only the pointer's position matters here: inside gives pressed, outside gives up, whatever the
  // state was before.
  const int32_t look = inside ? kButtonPressed : kButtonUp;
  const bool changed = state != look;
  state = look;
  // A release inside is handled by DragButtons before this is reached, so here last means a
  // release outside, which ends tracking.
  if (!inside && last) tracked = kTrackNone;
  return changed;
}

} // namespace

ButtonRow LayoutButtons(const PF_Rect& frame) {
  // Integer division truncates: a frame from 0 to 201 gives cx 100, so Repeat starts at 75 and
  // Clean at 127, spanning 75 to 125 and 127 to 177 with a two-pixel gap.
  const int cx = (frame.left + frame.right) / 2;
  const int top = frame.top + 1;
  return ButtonRow{{{cx + kRepeatFromCenter, top, kButtonWidth, kButtonHeight}, 11, 12, "Repeat"},
                   {{cx + kCleanFromCenter, top, kButtonWidth, kButtonHeight}, 13, 12, "Clean"}};
}

bool InHitRangeH(const ButtonBox& b, int h) { return InButtonColumns(b, h); }
// Both bounds are strict: with top 11 and height 13, only v from 12 to 23 hits.
bool InHitRangeV(const ButtonBox& b, int v) { return b.top < v && v < b.top + b.height; }

ButtonColors ColorsFrom(const PluginColor& bg) { return ButtonColors{ButtonColorsFrom(bg), PluginColor{0, 0, 0}}; }

bool ClickButtons(ReplicaSequenceData& data, const ButtonRow& row, int h) {
  // Repeat is tested first, so it would win if the two ranges ever overlapped; with the layout
  // above they do not.
  if (InHitRangeH(row.repeat, h)) {
    data.repeatState = kButtonPressed;
    data.trackedButton = kTrackRepeat;
    return true;
  }
  if (InHitRangeH(row.clean, h)) {
    data.cleanState = kButtonPressed;
    data.trackedButton = kTrackClean;
    return true;
  }
  // A click off both buttons clears tracking and returns false, so no drag events are asked for.
  data.trackedButton = kTrackNone;
  return false;
}

DragOutcome DragButtons(ReplicaSequenceData& data, const ButtonRow& row, int h, int v, bool last) {
  DragOutcome out;
  // After this block trackedButton is Repeat or none, never Clean, so the Clean block below runs
  // only when Clean was tracked on entry.
  if (data.trackedButton == kTrackRepeat) {
    const bool inside = InButtonBox(row.repeat, h, v);
    if (inside && last) {
      data.repeatState = kButtonUp;
      data.trackedButton = kTrackNone;
      // runMarker is set only for Repeat and stays running until the caller resets it after the
      // run; Clean leaves it untouched.
      data.runMarker = kRunMarkerRunning;
      out.run = ButtonRun::Repeat;
    } else {
      out.redraw = FollowPointer(data.repeatState, data.trackedButton, inside, last);
    }
  }
  if (data.trackedButton == kTrackClean) {
    const bool inside = InButtonBox(row.clean, h, v);
    if (inside && last) {
      data.cleanState = kButtonUp;
      data.trackedButton = kTrackNone;
      out.run = ButtonRun::Clean;
    } else {
      // The OR keeps any redraw already decided above.
      out.redraw = FollowPointer(data.cleanState, data.trackedButton, inside, last) || out.redraw;
    }
  }
  return out;
}

void SettleForDraw(ReplicaSequenceData& data) {
  // While a button is tracked its pressed look is kept, so a redraw in the middle of a drag still
  // shows it down.
  if (data.trackedButton != kTrackNone) return;
  data.repeatState = kButtonUp;
  data.cleanState = kButtonUp;
}

} // namespace ripplefold
