// Where a preview writes the names of its guides, so that no two names
// overlap. Each name goes beside its point at the first free place of four
// (right above, right below, left above, left below, in that order); a free
// place lies inside the picture and overlaps no name placed before it, no
// reserved box (the time stamp) and not the legend. A name with no free
// place is left out and listed in the legend instead.
//
// The legend's box depends on the names it lists, so placing repeats until
// the set of names left out no longer grows: a name left out once stays out,
// and the legend only grows with the set, so the last pass places every name
// clear of the legend that lists the others.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "view_projection.h"

namespace svhost {

struct LabelBox {
  double left = 0, top = 0, width = 0, height = 0;
  bool Overlaps(const LabelBox& other) const;
  bool Inside(double picture_width, double picture_height) const;
};

struct LabelRequest {
  ScreenPoint point;            // the guide's point
  double width = 0, height = 0; // the name's size
};

// The gap between a guide's point and its name, sideways and up or down.
inline constexpr double kLabelGapX = 10.0, kLabelGapY = 4.0;

struct LabelLayout {
  std::vector<std::optional<LabelBox>> placed; // per request, nothing when left out
  std::vector<size_t> leftOut;                 // request positions, in order
  std::optional<LabelBox> legend;              // the legend's box, when something is left out
};

// `legend_box` gives the legend's box for the names left out (never called
// with none).
LabelLayout PlaceLabels(const std::vector<LabelRequest>& requests, const std::vector<LabelBox>& reserved,
                        double picture_width, double picture_height,
                        const std::function<LabelBox(const std::vector<size_t>& left_out)>& legend_box);

} // namespace svhost
