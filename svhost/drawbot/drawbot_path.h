// A Drawbot path as the host keeps it: the plug-in's moves, lines, curves,
// arcs and closes, replayed onto a Cairo context whenever the path is filled,
// stroked or used as a clip.
#pragma once

#include <vector>

#include <cairo.h>

namespace svhost {

struct PathOp {
  enum Kind { Move, Line, Curve, Arc, Close };
  Kind kind;
  float v[6]; // Move, Line: x, y; Curve: x1, y1, x2, y2, x3, y3; Arc: cx, cy, radius, start, sweep (degrees)
};

struct DrawbotPath {
  std::vector<PathOp> ops;

  void MoveTo(float x, float y) { ops.push_back({PathOp::Move, {x, y}}); }
  void LineTo(float x, float y) { ops.push_back({PathOp::Line, {x, y}}); }
  void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    ops.push_back({PathOp::Curve, {x1, y1, x2, y2, x3, y3}});
  }
  void Arc(float cx, float cy, float radius, float start, float sweep) {
    ops.push_back({PathOp::Arc, {cx, cy, radius, start, sweep}});
  }
  void Close() { ops.push_back({PathOp::Close, {}}); }
  // A closed rectangle as a subpath of its own.
  void Rect(float left, float top, float width, float height);
};

// Replaces the context's path with the path as it is filled or clipped.
void ReplayForFill(cairo_t* cr, const DrawbotPath& path);

// Replaces the context's path with the path as a pen of `width` strokes it.
//
// Window coordinates name pixel corners. A pen of odd whole width centred on
// whole coordinates would cover two half pixels on each side, so for such
// pens the path runs through pixel centres (half a pixel right and down), and
// the straight end segments of an open subpath give up half a pixel at each
// end along their direction: a line covers the pixel it starts on and stops
// before the pixel it ends on, as lines are drawn on a pixel screen. A
// 1-pixel line from (10, 5) to (20, 5) covers pixels 10 to 19 of row 5; an
// outline through the four corners of a rectangle covers every pixel of its
// border exactly once. Pens of other widths stroke the path as given.
void ReplayForStroke(cairo_t* cr, const DrawbotPath& path, float width);

} // namespace svhost
