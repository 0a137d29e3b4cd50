// The push buttons of both effects' command rows: where a button is, which
// pointer positions hit it, the colours of its face and edge, and its
// two-pixel edge, raised when up and sunk when pressed. Drawn through the
// current drawing context (gui_context.h), so it draws only during a draw
// event.
#pragma once

#include "plugin_color.h"

// A button's box in window pixels of the control: the face covers left to
// left + width and top to top + height; the edge reaches two pixels beyond
// the right and one beyond the bottom.
struct PushButtonBox {
  int left, top, width, height;
};

// Strictly inside the box's columns: left < h < left + width. A click tests
// only this; the row is a few pixels high.
bool InButtonColumns(const PushButtonBox& box, int h);
// Strictly inside the box: also top < v < top + height. A drag tests this.
bool InButtonBox(const PushButtonBox& box, int h, int v);

// Derived from the background colour component by component (c one 16-bit
// component): light c + 0x5000 (at most 0xFFFF), dark c - 0x7F00 and face
// c - 0x1F00 (each at least 0).
struct ButtonEdgeColors {
  PluginColor light, dark, face;
};
ButtonEdgeColors ButtonColorsFrom(const PluginColor& background);

// The face: the box filled with the face colour.
void GuiFillButtonFace(const PushButtonBox& box, const ButtonEdgeColors& colors);

// The edge, with r = left + width and b = top + height: two lines at the top
// and left ((x, y) to (r + 2, y), (x, y + 1) to (r + 1, y + 1), (x, y) to
// (x, b + 1), (x + 1, y) to (x + 1, b + 1)), then two at the bottom and right
// ((x + 1, b) to (r, b), (x + 2, b - 1) to (r, b - 1), (r, y + 2) to
// (r, b + 1), (r + 1, y + 1) to (r + 1, b + 1)). Up, the top and left are
// light and the bottom and right dark; pressed, the other way round.
void GuiDrawButtonEdge(const PushButtonBox& box, bool pressed, const ButtonEdgeColors& colors);
