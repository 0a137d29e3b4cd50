/*
 * Computes where the command row's parts sit, from the control's frame, and which colours they
 * use, from the background; the hit tests measure against the "Apply" button's box.
 */
#include "row_layout.h"

namespace wavecrest {

// For example, a frame with left 20 and right 220 gives half = 100, so the button spans x 100 to
// 150.
RowLayout LayoutOf(const PluginRect& frame) { return RowLayout{frame.top, (frame.right - frame.left) / 2}; }

bool InApplyClickArea(const RowLayout& l, int h) { return InButtonColumns(ApplyBox(l), h); }

bool InApplyDragArea(const RowLayout& l, PluginPoint p) { return InButtonBox(ApplyBox(l), p.h, p.v); }

RowColors ColorsFrom(const PluginColor& bg) {
  const ButtonEdgeColors edge = ButtonColorsFrom(bg);
  return RowColors{bg, edge.light, edge.dark, edge.face, PluginColor{0xB400, 0xB400, 0xB400}, PluginColor{0, 0, 0}};
}

} // namespace wavecrest
