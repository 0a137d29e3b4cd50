/*
 * Turns a recorded DrawbotPath into Cairo path commands. Replay splits the ops into subpaths at
 * moves, closes and arcs, and hands each finished subpath to AppendSubpath. Arcs go to Cairo
 * directly through AppendArc. For strokes of odd whole width every point is shifted by half a
 * pixel, and the outer line ends of an open subpath are pulled back by the same amount.
 */
#include "drawbot_path.h"

#include <cmath>

namespace svhost {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

struct Point {
  double x, y;
};

// One subpath of a stroke: where it starts and its lines and curves.
struct Subpath {
  Point start{0, 0};
  bool startsWithMove = false; // false when it continues from an arc
  std::vector<PathOp> segments;
  bool closed = false;
};

// A curve ends at its third point; moves and lines store their point first.
Point EndOf(const PathOp& op) { return op.kind == PathOp::Curve ? Point{op.v[4], op.v[5]} : Point{op.v[0], op.v[1]}; }

// `p` moved by `amount` along the unit direction from `from` to `to`.
Point Along(Point p, Point from, Point to, double amount) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  // A zero-length segment has no direction, so the point is left where it is.
  if (length == 0.0) return p;
  return Point{p.x + amount * dx / length, p.y + amount * dy / length};
}

void AppendArc(cairo_t* cr, const PathOp& op, double shift) {
  // Degrees become radians; a negative sweep runs counter-clockwise through cairo_arc_negative.
  const double start = op.v[3] * kDegrees, end = (op.v[3] + op.v[4]) * kDegrees;
  cairo_new_sub_path(cr);
  if (op.v[4] >= 0)
    cairo_arc(cr, op.v[0] + shift, op.v[1] + shift, op.v[2], start, end);
  else
    cairo_arc_negative(cr, op.v[0] + shift, op.v[1] + shift, op.v[2], start, end);
}

void AppendSubpath(cairo_t* cr, const Subpath& s, double shift) {
  // Closed subpaths have no ends to trim, and unshifted paths are drawn as given.
  const bool trimEnds = shift != 0.0 && !s.closed;
  const size_t n = s.segments.size();
  Point start{s.start.x + shift, s.start.y + shift};
  // With shift 0.5, a line from (10, 5) to (20, 5) starts at (10.5, 5.5) and is pulled back by 0.5
  // to (10, 5.5).
  if (trimEnds && s.startsWithMove && n > 0 && s.segments[0].kind == PathOp::Line)
    start = Along(start, s.start, EndOf(s.segments[0]), -shift);
  if (s.startsWithMove) cairo_move_to(cr, start.x, start.y);
  // Directions are taken from the unshifted points.
  Point previous = s.start;
  for (size_t i = 0; i < n; ++i) {
    const PathOp& op = s.segments[i];
    const Point end = EndOf(op);
    if (op.kind == PathOp::Curve) {
      cairo_curve_to(cr, op.v[0] + shift, op.v[1] + shift, op.v[2] + shift, op.v[3] + shift, end.x + shift,
                     end.y + shift);
    } else {
      Point to{end.x + shift, end.y + shift};
      // Only a final straight segment is trimmed; the same line (10, 5)–(20, 5) ends at (20.5,
      // 5.5) pulled back to (20, 5.5). A single line has both ends trimmed.
      if (trimEnds && i + 1 == n) to = Along(to, previous, end, -shift);
      cairo_line_to(cr, to.x, to.y);
    }
    previous = end;
  }
  if (s.closed) cairo_close_path(cr);
}

void Replay(cairo_t* cr, const DrawbotPath& path, double shift) {
  cairo_new_path(cr);
  Subpath current;
  bool open = false;
  auto flush = [&] {
    if (open) AppendSubpath(cr, current, shift);
    open = false;
  };
  for (const PathOp& op : path.ops) {
    switch (op.kind) {
      case PathOp::Move:
        flush();
        current = Subpath{Point{op.v[0], op.v[1]}, true, {}, false};
        open = true;
        break;
      case PathOp::Line:
      case PathOp::Curve:
        // With no current point, a lone line only sets the start and draws nothing, while a curve
        // starts at its first control point and is kept.
        if (!open) { // no current point: a line's end, a curve's first point becomes one
          current = Subpath{op.kind == PathOp::Line ? EndOf(op) : Point{op.v[0], op.v[1]}, true, {}, false};
          open = true;
          if (op.kind == PathOp::Line) break;
        }
        current.segments.push_back(op);
        break;
      case PathOp::Close: {
        if (!open) break;
        current.closed = true;
        const Point start = current.start;
        flush();
        // After a close, drawing continues from the closed subpath's start, so a following line
        // begins there.
        current = Subpath{start, true, {}, false};
        open = true;
        break;
      }
      case PathOp::Arc: {
        flush();
        AppendArc(cr, op, shift);
        double x = 0, y = 0;
        // The arc's end becomes the next start, stored unshifted; without a move, following lines
        // join the arc.
        cairo_get_current_point(cr, &x, &y);
        current = Subpath{Point{x - shift, y - shift}, false, {}, false};
        open = true;
        break;
      }
    }
  }
  flush();
}

// True for 1, 3 or 5; false for 2 or 1.5.
bool IsOddWholeWidth(float width) { return width > 0 && std::floor(width) == width && std::fmod(width, 2.0f) == 1.0f; }

} // namespace

void DrawbotPath::Rect(float left, float top, float width, float height) {
  MoveTo(left, top);
  LineTo(left + width, top);
  LineTo(left + width, top + height);
  LineTo(left, top + height);
  Close();
}

void ReplayForFill(cairo_t* cr, const DrawbotPath& path) { Replay(cr, path, 0.0); }

void ReplayForStroke(cairo_t* cr, const DrawbotPath& path, float width) {
  Replay(cr, path, IsOddWholeWidth(width) ? 0.5 : 0.0);
}

} // namespace svhost
