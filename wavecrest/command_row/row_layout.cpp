#include "row_layout.h"

#include <algorithm>

namespace wavecrest {

namespace {

uint16_t Shifted(uint16_t component, int delta) {
  return static_cast<uint16_t>(std::clamp(int(component) + delta, 0, 0xFFFF));
}

PluginColor ShiftedColor(const PluginColor& c, int delta) {
  return PluginColor{Shifted(c.red, delta), Shifted(c.green, delta), Shifted(c.blue, delta)};
}

} // namespace

RowLayout LayoutOf(const PluginRect& frame) { return RowLayout{frame.top, (frame.right - frame.left) / 2}; }

bool InApplyClickArea(const RowLayout& l, int h) { return l.half < h && h < l.half + kApplyWidth; }

bool InApplyDragArea(const RowLayout& l, PluginPoint p) {
  return InApplyClickArea(l, p.h) && l.top + 1 < p.v && p.v < l.top + 14;
}

RowColors ColorsFrom(const PluginColor& bg) {
  return RowColors{bg,
                   ShiftedColor(bg, 0x5000),
                   ShiftedColor(bg, -0x7F00),
                   ShiftedColor(bg, -0x1F00),
                   PluginColor{0xB400, 0xB400, 0xB400},
                   PluginColor{0, 0, 0}};
}

} // namespace wavecrest
