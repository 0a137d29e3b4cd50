/*
 * Draws the marks laid over a preview picture with Cairo: the time stamp, null guides with their
 * names, and the top view's axes and camera. Every text helper sets the same font before measuring
 * or drawing, so widths from TextWidth and heights from Metrics match what TextAt then draws.
 * DrawGuides measures each name, lets PlaceLabels find room for it clear of the reserved boxes and
 * every cross, then draws crosses, placed names and a legend of the rest. DrawTopAxes drops any
 * tick name that would leave the picture or cover a `taken` box, and adds each name it draws to
 * `taken`.
 */
#include "preview_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "axis_ticks.h"

namespace svhost {

namespace {

constexpr double kFontSize = 11.0;
constexpr double kPad = 3.0;    // around text on a backing box
constexpr double kMargin = 4.0; // from the picture's edges

void UseFont(cairo_t* cr) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
}

// The height of a line of text and the ascent above its baseline.
struct LineMetrics {
  double height, ascent;
};

// The height is ascent plus descent rounded up, so lines stacked by it sit a whole number of
// pixels apart; the ascent stays exact because TextAt adds it to a line's top to find the
// baseline.
LineMetrics Metrics(cairo_t* cr) {
  UseFont(cr);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  return {std::ceil(fe.ascent + fe.descent), fe.ascent};
}

double TextWidth(cairo_t* cr, const std::string& text) {
  UseFont(cr);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  // The advance is where following text would start; rounding it up keeps a box built from it at
  // least as wide as the text.
  return std::ceil(te.x_advance);
}

// Text with its top left corner at (left, top).
void TextAt(cairo_t* cr, const std::string& text, double left, double top) {
  UseFont(cr);
  // Cairo places text by its baseline, so the ascent is added to turn the wanted top into a
  // baseline.
  cairo_move_to(cr, left, top + Metrics(cr).ascent);
  cairo_show_text(cr, text.c_str());
}

void BackingBox(cairo_t* cr, const LabelBox& box) {
  // A 65% opaque black box under text keeps it readable over any layer.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.65);
  cairo_rectangle(cr, box.left, box.top, box.width, box.height);
  cairo_fill(cr);
}

void GuideColor(cairo_t* cr) { cairo_set_source_rgba(cr, 0.45, 0.8, 1.0, 1.0); }
// Dim enough that axes never pass for a layer's colour.
void AxisColor(cairo_t* cr) { cairo_set_source_rgba(cr, 0.38, 0.55, 0.7, 1.0); }

std::string Number(double v) {
  char text[32];
  // %.6g keeps six significant digits and drops trailing zeros: 1.5 gives "1.5", 1920 gives
  // "1920", 1234567 gives "1.23457e+06".
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// The legend's lines: a title, then the names left out joined by commas and
// wrapped to `width`; at most `most` lines (2 or more), the last saying how
// many names did not fit.
std::vector<std::string> LegendLines(cairo_t* cr, const std::vector<std::string>& names, double width, size_t most) {
  std::vector<std::string> lines = {"guides not named in the picture:"};
  std::string line;
  size_t in_line = 0, shown = 0;
  // Each name but the last carries a comma, and a name too wide for `width` still goes whole onto
  // a line of its own. With most = 3, two names to a line and five names a to e: "a, b," is pushed
  // when c does not fit, then e does not fit beside "c, d,", so the count line "and 3 more" (5 - 2
  // finished) replaces it.
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string piece = names[i] + (i + 1 < names.size() ? "," : "");
    const std::string joined = line.empty() ? piece : line + " " + piece;
    if (line.empty() || TextWidth(cr, joined) <= width) {
      line = joined;
      ++in_line;
      continue;
    }
    // Pushing this line would leave no line for the names still to come, so the last free line
    // becomes the count instead; `shown` counts only names on finished lines, so the names in
    // `line` are counted too.
    if (lines.size() + 1 >= most) {
      lines.push_back("and " + std::to_string(names.size() - shown) + " more");
      return lines;
    }
    lines.push_back(line);
    shown += in_line;
    line = piece;
    in_line = 1;
  }
  lines.push_back(line);
  return lines;
}

LabelBox LinesBox(cairo_t* cr, const std::vector<std::string>& lines, double left, double top) {
  double width = 0;
  for (const auto& l : lines) width = std::max(width, TextWidth(cr, l));
  // The widest line sets the width; the height is one line height per line, with padding on every
  // side.
  return {left, top, width + 2 * kPad, Metrics(cr).height * double(lines.size()) + 2 * kPad};
}

void DrawLines(cairo_t* cr, const std::vector<std::string>& lines, const LabelBox& box) {
  BackingBox(cr, box);
  GuideColor(cr);
  const double h = Metrics(cr).height;
  for (size_t i = 0; i < lines.size(); ++i) TextAt(cr, lines[i], box.left + kPad, box.top + kPad + h * double(i));
}

constexpr double kCrossArm = 8.0;

void Cross(cairo_t* cr, const ScreenPoint& p) {
  GuideColor(cr);
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, p.x - kCrossArm, p.y);
  cairo_line_to(cr, p.x + kCrossArm, p.y);
  cairo_move_to(cr, p.x, p.y - kCrossArm);
  cairo_line_to(cr, p.x, p.y + kCrossArm);
  cairo_stroke(cr);
}

// The square a cross covers, its strokes' width included.
LabelBox CrossBox(const ScreenPoint& p) {
  // The square reaches one pixel past each arm so that the 1.5-pixel strokes stay inside it.
  const double reach = kCrossArm + 1.0;
  return {p.x - reach, p.y - reach, 2 * reach, 2 * reach};
}

// The x and the depth (z) that a column and a row of the top view show.
double WorldX(const TopView& top, double column) { return (column - top.Project({0, 0, 0}).x) / top.scale(); }
// Both invert TopView::Project, whose origin lands at Project({0,0,0}); the row is subtracted from
// the origin's row because depth grows upward while rows grow downward. With scale 0.5 and the
// origin on row 300, row 100 shows depth (300 - 100) / 0.5 = 400.
double WorldZ(const TopView& top, double row) { return (top.Project({0, 0, 0}).y - row) / top.scale(); }

bool Clear(const LabelBox& box, const std::vector<LabelBox>& taken, double w, double h) {
  // A box is clear only inside the picture and overlapping none of `taken`.
  if (!box.Inside(w, h)) return false;
  return std::none_of(taken.begin(), taken.end(), [&](const LabelBox& t) { return t.Overlaps(box); });
}

} // namespace

std::string StampText(long long frame, double seconds) {
  return "frame " + std::to_string(frame) + "  " + Number(seconds) + " s";
}

LabelBox StampBox(cairo_t* cr, const std::string& text, double picture_height) {
  // The box is one line plus padding high and stands kMargin above the bottom edge: for a
  // 1080-pixel picture and 13-pixel lines it is 19 high with its top at 1080 - 4 - 19 = 1057.
  const double height = Metrics(cr).height + 2 * kPad;
  return {kMargin, picture_height - kMargin - height, TextWidth(cr, text) + 2 * kPad, height};
}

void DrawStamp(cairo_t* cr, const std::string& text, const LabelBox& box) {
  BackingBox(cr, box);
  // Stamp text is white, unlike guide names, to stand apart from them.
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  TextAt(cr, text, box.left + kPad, box.top + kPad);
}

void DrawGuides(cairo_t* cr, const std::vector<Guide>& guides, const std::vector<LabelBox>& reserved,
                double picture_width, double picture_height) {
  std::vector<LabelRequest> requests;
  const double line = Metrics(cr).height;
  for (const Guide& g : guides) requests.push_back({g.point, TextWidth(cr, g.name), line});
  // The legend may take about a quarter of the picture's height, but never fewer than 2 lines:
  // 1080 pixels with 13-pixel lines allow 1080 / 4 / 13 = 20 lines.
  const size_t most_lines = std::max<size_t>(2, size_t(picture_height / 4 / line));
  auto legend_lines = [&](const std::vector<size_t>& left_out) {
    std::vector<std::string> names;
    for (size_t i : left_out) names.push_back(guides[i].name);
    // The width leaves margin and padding on both sides, so the legend box fits inside the
    // margins; the same lambda sizes the box for PlaceLabels and later draws the lines, so the
    // drawn text matches the box.
    return LegendLines(cr, names, picture_width - 2 * (kMargin + kPad), most_lines);
  };
  // A name never lies over a cross, its own or another guide's: the crosses
  // are drawn first and the names must stay readable beside them.
  std::vector<LabelBox> kept_clear = reserved;
  for (const Guide& g : guides) kept_clear.push_back(CrossBox(g.point));
  const LabelLayout layout = PlaceLabels(
      requests, kept_clear, picture_width, picture_height,
      [&](const std::vector<size_t>& left_out) { return LinesBox(cr, legend_lines(left_out), kMargin, kMargin); });
  // Crosses go down after the layout, and names are then drawn over the picture only where
  // PlaceLabels gave them a box; names left out appear only in the legend.
  for (const Guide& g : guides) Cross(cr, g.point);
  GuideColor(cr);
  for (size_t i = 0; i < guides.size(); ++i)
    if (layout.placed[i]) TextAt(cr, guides[i].name, layout.placed[i]->left, layout.placed[i]->top);
  if (layout.legend) DrawLines(cr, legend_lines(layout.leftOut), *layout.legend);
}

void DrawTopAxes(cairo_t* cr, const TopView& top, double picture_width, double picture_height,
                 std::vector<LabelBox>& taken) {
  const double line = Metrics(cr).height;
  AxisColor(cr);
  cairo_set_line_width(cr, 1.0);
  // x along the bottom edge.
  for (const double x : AxisTicks(WorldX(top, 0), WorldX(top, picture_width), 8)) {
    // Each tick is a 6-pixel stroke up from the bottom edge at the tick's projected column; its
    // name is centred on it with its bottom one pixel above the tick's top.
    const double px = top.Project({x, 0, 0}).x;
    cairo_move_to(cr, px, picture_height);
    cairo_line_to(cr, px, picture_height - 6);
    cairo_stroke(cr);
    const std::string text = Number(x);
    const LabelBox box{px - TextWidth(cr, text) / 2, picture_height - 7 - line, TextWidth(cr, text), line};
    // A name that would leave the picture or cover an earlier name is skipped, but its tick stays
    // drawn.
    if (!Clear(box, taken, picture_width, picture_height)) continue;
    TextAt(cr, text, box.left, box.top);
    taken.push_back(box);
  }
  // Depth along the left edge, growing upward.
  for (const double z : AxisTicks(WorldZ(top, picture_height), WorldZ(top, 0), 8)) {
    // The depth range runs from the bottom row's depth (lowest) to the top row's; each tick is a
    // 6-pixel stroke from the left edge with its name starting at x = 8, centred on it vertically.
    const double py = top.Project({0, 0, z}).y;
    cairo_move_to(cr, 0, py);
    cairo_line_to(cr, 6, py);
    cairo_stroke(cr);
    const std::string text = Number(z);
    const LabelBox box{8, py - line / 2, TextWidth(cr, text), line};
    if (!Clear(box, taken, picture_width, picture_height)) continue;
    TextAt(cr, text, box.left, box.top);
    taken.push_back(box);
  }
  for (const auto& [text, left, top_edge] :
       {std::tuple<std::string, double, double>{"x (px)", picture_width - 60, picture_height - 2 * line - 10},
        std::tuple<std::string, double, double>{"z, depth (px)", 8, kMargin}}) {
    // The axis titles go in after the tick names, so a title that would cover one is dropped
    // rather than the tick name.
    const LabelBox box{left, top_edge, TextWidth(cr, text), line};
    if (!Clear(box, taken, picture_width, picture_height)) continue;
    TextAt(cr, text, box.left, box.top);
    taken.push_back(box);
  }
}

LabelBox DrawTopCamera(cairo_t* cr, const TopView& top, const Vector3& camera, const Vector3& frame_left,
                       const Vector3& frame_right, double picture_width, double picture_height) {
  const ScreenPoint at = top.Project(camera);
  const double edge = 14.0;
  // The mark is kept 14 pixels inside each edge; `outside` is true when clamping moved it.
  const ScreenPoint mark{std::clamp(at.x, edge, picture_width - edge), std::clamp(at.y, edge, picture_height - edge)};
  const bool outside = mark.x != at.x || mark.y != at.y;
  // The view's edges through the composition's frame.
  cairo_set_source_rgba(cr, 1.0, 0.85, 0.2, 0.5);
  cairo_set_line_width(cr, 1.0);
  const double dash = 4.0;
  cairo_set_dash(cr, &dash, 1, 0);
  for (const Vector3& end : {frame_left, frame_right}) {
    const ScreenPoint e = top.Project(end);
    // The view lines start at the camera's true projected point, not the clamped mark, so they
    // keep their direction when the camera is off the picture.
    cairo_move_to(cr, at.x, at.y);
    cairo_line_to(cr, e.x, e.y);
  }
  cairo_stroke(cr);
  // Dashing is reset so the triangle and later strokes are solid.
  cairo_set_dash(cr, nullptr, 0, 0);
  // A triangle pointing along +z (up in the picture); off the picture, an
  // arrow at the edge pointing towards the camera instead.
  cairo_set_source_rgba(cr, 1.0, 0.85, 0.2, 1.0);
  // The tip lies 8 pixels from the mark, upward (-1) by default; only a camera past the bottom
  // edge (at.y > mark.y) flips it down towards the camera, while one past the top or a side keeps
  // it up.
  const double dir = outside && at.y > mark.y ? 1.0 : -1.0;
  cairo_move_to(cr, mark.x, mark.y + dir * 8);
  cairo_line_to(cr, mark.x - 7, mark.y - dir * 6);
  cairo_line_to(cr, mark.x + 7, mark.y - dir * 6);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Depth is rounded to whole pixels: -2666.5 prints as "-2667".
  const std::string text = "camera, z " + Number(std::round(camera[2])) + (outside ? " (off the picture)" : "");
  const double line = Metrics(cr).height;
  const double width = TextWidth(cr, text);
  // The name starts 12 pixels right of the mark but moves left so its end stays kMargin inside the
  // right edge; it is centred on the mark vertically.
  const LabelBox box{std::min(mark.x + 12, picture_width - width - kMargin), mark.y - line / 2, width, line};
  TextAt(cr, text, box.left, box.top);
  return box;
}

} // namespace svhost
