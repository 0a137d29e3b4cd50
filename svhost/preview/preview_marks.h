// What a preview draws over the composition's picture to make it readable:
// the time stamp, the guides of nulls with names that never overlap (a
// legend lists the names that found no free place), and in the top view the
// axes in composition pixels and the camera.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "label_layout.h"
#include "view_projection.h"

namespace svhost {

struct Guide {
  ScreenPoint point;
  std::string name;
};

// "frame 45  1.5 s": the composition's frame number and the time in seconds.
std::string StampText(long long frame, double seconds);

// The stamp's box, in the picture's lower left corner.
LabelBox StampBox(cairo_t* cr, const std::string& text, double picture_height);
void DrawStamp(cairo_t* cr, const std::string& text, const LabelBox& box);

// A cross at each guide's point and its name where it has room (see
// label_layout.h), clear of the `reserved` boxes.
void DrawGuides(cairo_t* cr, const std::vector<Guide>& guides, const std::vector<LabelBox>& reserved,
                double picture_width, double picture_height);

// The top view's axes: x along the bottom edge and depth (z) along the left
// edge, ticked in composition pixels; tick names that would cover a `taken`
// box are left out, and those drawn join `taken`.
void DrawTopAxes(cairo_t* cr, const TopView& top, double picture_width, double picture_height,
                 std::vector<LabelBox>& taken);

// The default camera seen from above at `camera` (x and z of its position):
// a triangle pointing along its view, lines to the composition frame's ends
// at z = 0 (`frame_left`, `frame_right`), and its name with its depth. A
// camera outside the picture is marked at the nearest edge with an arrow
// towards it. Returns the box of its name.
LabelBox DrawTopCamera(cairo_t* cr, const TopView& top, const Vector3& camera, const Vector3& frame_left,
                       const Vector3& frame_right, double picture_width, double picture_height);

} // namespace svhost
