/*
 * Places label boxes by trying each request's four candidates against the boxes already taken, and
 * reruns a whole pass whenever a label newly joins the left-out set.
 */
#include "label_layout.h"

#include <set>

namespace svhost {

bool LabelBox::Overlaps(const LabelBox& o) const {
  // Boxes that only share an edge do not overlap, since each comparison is strict.
  return left < o.left + o.width && o.left < left + width && top < o.top + o.height && o.top < top + height;
}

bool LabelBox::Inside(double picture_width, double picture_height) const {
  return left >= 0 && top >= 0 && left + width <= picture_width && top + height <= picture_height;
}

namespace {

// The four places beside the point, in the order they are tried.
std::vector<LabelBox> Candidates(const LabelRequest& r) {
  // For a point at x 100 and a name 50 wide, the right boxes start at 110 and the left ones at 40.
  const double right = r.point.x + kLabelGapX, left = r.point.x - kLabelGapX - r.width;
  const double above = r.point.y - kLabelGapY - r.height, below = r.point.y + kLabelGapY;
  return {{right, above, r.width, r.height},
          {right, below, r.width, r.height},
          {left, above, r.width, r.height},
          {left, below, r.width, r.height}};
}

bool Free(const LabelBox& box, const std::vector<LabelBox>& taken, double w, double h) {
  if (!box.Inside(w, h)) return false;
  for (const LabelBox& t : taken)
    if (box.Overlaps(t)) return false;
  return true;
}

} // namespace

LabelLayout PlaceLabels(const std::vector<LabelRequest>& requests, const std::vector<LabelBox>& reserved,
                        double picture_width, double picture_height,
                        const std::function<LabelBox(const std::vector<size_t>& left_out)>& legend_box) {
  std::set<size_t> out;
  for (;;) {
    LabelLayout layout;
    layout.placed.resize(requests.size());
    layout.leftOut.assign(out.begin(), out.end());
    // Each pass starts again from the reserved boxes, so its result holds no box from an earlier
    // pass.
    std::vector<LabelBox> taken = reserved;
    if (!out.empty()) {
      layout.legend = legend_box(layout.leftOut);
      taken.push_back(*layout.legend);
    }
    bool grew = false;
    for (size_t i = 0; i < requests.size(); ++i) {
      if (out.count(i)) continue;
      for (const LabelBox& c : Candidates(requests[i]))
        if (Free(c, taken, picture_width, picture_height)) {
          layout.placed[i] = c;
          taken.push_back(c);
          break;
        }
      // `grew` turns true only when an index newly joins the set, and the set holds at most one
      // index per request, so the loop ends.
      if (!layout.placed[i]) grew = out.insert(i).second || grew;
    }
    if (!grew) return layout;
  }
}

} // namespace svhost
