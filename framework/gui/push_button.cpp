/*
 * Draws a raised or pressed push button through the Gui* drawing functions, which act only during
 * a draw event. Its colours are derived from the background colour, and the hit tests treat the
 * box's borders as outside.
 */
#include "push_button.h"

#include <algorithm>

#include "gui_context.h"

namespace {

uint16_t Shifted(uint16_t component, int delta) {
  // Example: 0xF000 shifted by 0x5000 gives 0x14000, which is clamped to 0xFFFF.
  return static_cast<uint16_t>(std::clamp(int(component) + delta, 0, 0xFFFF));
}

PluginColor ShiftedColor(const PluginColor& c, int delta) {
  return PluginColor{Shifted(c.red, delta), Shifted(c.green, delta), Shifted(c.blue, delta)};
}

} // namespace

// Strict on both sides: with left 10 and width 20, only h from 11 to 29 is inside.
bool InButtonColumns(const PushButtonBox& box, int h) { return box.left < h && h < box.left + box.width; }

bool InButtonBox(const PushButtonBox& box, int h, int v) {
  return InButtonColumns(box, h) && box.top < v && v < box.top + box.height;
}

ButtonEdgeColors ButtonColorsFrom(const PluginColor& bg) {
  // Example: with mid grey 0x8000, light is 0xD000, dark 0x0100 and face 0x6100 in each component.
  return ButtonEdgeColors{ShiftedColor(bg, 0x5000), ShiftedColor(bg, -0x7F00), ShiftedColor(bg, -0x1F00)};
}

void GuiFillButtonFace(const PushButtonBox& box, const ButtonEdgeColors& colors) {
  GuiFillRect(
      PluginRect{int16_t(box.top), int16_t(box.left), int16_t(box.top + box.height), int16_t(box.left + box.width)},
      colors.face);
}

void GuiDrawButtonEdge(const PushButtonBox& box, bool pressed, const ButtonEdgeColors& colors) {
  const int x = box.left, y = box.top, r = box.left + box.width, b = box.top + box.height;
  // Pressing swaps light and dark, so the two-pixel bevel looks sunk instead of raised.
  const PluginColor top_left = pressed ? colors.dark : colors.light;
  const PluginColor bottom_right = pressed ? colors.light : colors.dark;
  GuiDrawLine(x, y, r + 2, y, top_left);
  GuiDrawLine(x, y + 1, r + 1, y + 1, top_left);
  GuiDrawLine(x, y, x, b + 1, top_left);
  GuiDrawLine(x + 1, y, x + 1, b + 1, top_left);
  GuiDrawLine(x + 1, b, r, b, bottom_right);
  GuiDrawLine(x + 2, b - 1, r, b - 1, bottom_right);
  GuiDrawLine(r, y + 2, r, b + 1, bottom_right);
  GuiDrawLine(r + 1, y + 1, r + 1, b + 1, bottom_right);
}
