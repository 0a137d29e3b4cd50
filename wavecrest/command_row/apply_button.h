// The "Apply" button's life through a press: pure transitions of the
// per-instance record's applyState and trackedButton.
#pragma once

#include "row_layout.h"
#include "sequence_data.h"

namespace wavecrest {

// A click at horizontal position h. Presses and tracks the button when the
// click is in its column and the button is not disabled; otherwise nothing
// is tracked. Returns whether drag events are to be asked for.
bool PressApply(SpectrumSequenceData& data, const RowLayout& layout, int h);

struct DragOutcome {
  bool changed; // the button's look changed
  bool apply;   // released over the button: the keyframes are to be written
};

// A drag event of a tracked press (the release is the last one). The button
// shows pressed while the mouse is over it; a release over it applies, a
// release elsewhere cancels.
DragOutcome TrackApply(SpectrumSequenceData& data, const RowLayout& layout, PluginPoint mouse, bool last);

// The look of an untracked button: disabled when no range is active.
void SettleApply(SpectrumSequenceData& data, bool anyRangeActive);

} // namespace wavecrest
