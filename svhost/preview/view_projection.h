// How a preview sees the composition.
//
// Camera: the host's default camera for a composition without one, at
// [width / 2, height / 2, -zoom] looking along +z, zoom = width / 2 /
// tan(19.8 degrees); a point at depth z = 0 lands on its own x, y.
// Top: orthographic, looking down the y axis onto the x-z plane, x to the
// right and depth (+z) upward in the picture, scaled to fit what is shown.
#pragma once

#include <optional>
#include <vector>

#include "world/matrix4.h"

namespace svhost {

struct ScreenPoint {
  double x = 0.0, y = 0.0;
};

double DefaultCameraZoom(double comp_width);

class CameraView {
 public:
  CameraView(double comp_width, double comp_height);
  double zoom() const { return zoom_; }
  // Nothing for a point at or behind the camera's plane.
  std::optional<ScreenPoint> Project(const Vector3& p) const;
  double Depth(const Vector3& p) const { return p[2] + zoom_; }

 private:
  double cx_, cy_, zoom_;
};

class TopView {
 public:
  // Fits the x-z extent of `points` (and the composition's own width at
  // z = 0) into a picture of the given size, with a margin.
  TopView(const std::vector<Vector3>& points, double comp_width, double image_width, double image_height);
  ScreenPoint Project(const Vector3& p) const { return {ox_ + p[0] * scale_, oy_ - p[2] * scale_}; }
  double scale() const { return scale_; }

 private:
  double scale_ = 1.0, ox_ = 0.0, oy_ = 0.0;
};

} // namespace svhost
