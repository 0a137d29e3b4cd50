/*
 * Moves the Apply button through press, drag and release by updating applyState and trackedButton
 * in the instance record. PressApply starts tracking by setting trackedButton to 1. TrackApply
 * acts only while trackedButton is 1 and clears it on a release. SettleApply restores the idle
 * look only when nothing is tracked.
 */
#include "apply_button.h"

namespace wavecrest {

bool PressApply(SpectrumSequenceData& data, const RowLayout& layout, int h) {
  if (InApplyClickArea(layout, h) && data.applyState != kApplyDisabled) {
    data.applyState = kApplyPressed;
    data.trackedButton = 1;
    return true;
  }
  data.trackedButton = 0;
  return false;
}

DragOutcome TrackApply(SpectrumSequenceData& data, const RowLayout& layout, PluginPoint mouse, bool last) {
  DragOutcome outcome{false, false};
  if (data.trackedButton != 1) return outcome;
  const bool inside = InApplyDragArea(layout, mouse);
  // A release over the button applies and leaves outcome.changed false.
  if (inside && last) {
    data.applyState = kApplyNormal;
    data.trackedButton = 0;
    outcome.apply = true;
  } else if (inside) {
    outcome.changed = data.applyState != kApplyPressed;
    data.applyState = kApplyPressed;
  } else {
    outcome.changed = data.applyState != kApplyNormal;
    data.applyState = kApplyNormal;
    if (last) data.trackedButton = 0;
  }
  return outcome;
}

void SettleApply(SpectrumSequenceData& data, bool anyRangeActive) {
  if (data.trackedButton == 0) data.applyState = anyRangeActive ? kApplyNormal : kApplyDisabled;
}

} // namespace wavecrest
