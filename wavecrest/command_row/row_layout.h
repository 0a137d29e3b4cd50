// Where the command row's elements sit and which colours they take: pure
// computation over the control's frame and the application's background.
//
// `half` is half the frame's width counted from the window's origin, not
// from the frame's left edge: the "Apply" button starts at x = half.
#pragma once

#include "plugin_color.h"
#include "plugin_records.h"
#include "push_button.h"

namespace wavecrest {

struct RowLayout {
  int top;  // the frame's top
  int half; // (right - left) / 2, truncated toward zero
};

RowLayout LayoutOf(const PluginRect& frame);

constexpr int kApplyWidth = 50;
constexpr int kApplyHeight = 13;
constexpr int kApplyTextDx = 15; // the text's offset into the button, 4 less when drawn
constexpr int kApplyTextDy = 12;
constexpr int kIndicatorSize = 10;

// The button's left and top.
inline int ApplyLeft(const RowLayout& l) { return l.half; }
inline int ApplyTop(const RowLayout& l) { return l.top + 1; }

// The button's box, 50 x 13.
inline PushButtonBox ApplyBox(const RowLayout& l) { return {ApplyLeft(l), ApplyTop(l), kApplyWidth, kApplyHeight}; }

// The top-left corner of the box of range indicator r (0, 1, 2).
inline int IndicatorLeft(const RowLayout& l, int r) { return l.half - 45 + 12 * r; }
inline int IndicatorTop(const RowLayout& l) { return l.top + 3; }

// A click presses "Apply" anywhere in its column: half < h < half + 50.
bool InApplyClickArea(const RowLayout& l, int h);
// While dragging, the button's own rectangle counts, borders excluded:
// half < h < half + 50 and top + 1 < v < top + 14.
bool InApplyDragArea(const RowLayout& l, PluginPoint p);

struct RowColors {
  PluginColor background;
  PluginColor light;      // bg + 0x5000, at most 0xFFFF
  PluginColor dark;       // bg - 0x7F00, at least 0
  PluginColor face;       // bg - 0x1F00, at least 0
  PluginColor buttonText; // 0xB400
  PluginColor black;
};

// The row's colours, each component derived from the background's.
RowColors ColorsFrom(const PluginColor& background);

} // namespace wavecrest
