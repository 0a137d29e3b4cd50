/*
 * Holds the two ways a preview projects a point: CameraView scales each point's offset from the
 * composition's centre by zoom over its depth from the camera, and TopView fixes a scale and
 * offset once from a set of points, then maps x to the right and z upward.
 */
#include "view_projection.h"

#include <algorithm>
#include <cmath>

namespace svhost {

double DefaultCameraZoom(double comp_width) {
  constexpr double kPi = 3.14159265358979323846;
  return comp_width / 2.0 / std::tan(19.8 * kPi / 180.0);
}

CameraView::CameraView(double comp_width, double comp_height)
    : cx_(comp_width / 2.0), cy_(comp_height / 2.0), zoom_(DefaultCameraZoom(comp_width)) {}

std::optional<ScreenPoint> CameraView::Project(const Vector3& p) const {
  const double d = Depth(p);
  // Depths at or below a millionth of the zoom are refused, so points behind the camera never
  // project and f never grows without bound.
  if (d <= 1e-6 * zoom_) return std::nullopt;
  const double f = zoom_ / d;
  return ScreenPoint{cx_ + (p[0] - cx_) * f, cy_ + (p[1] - cy_) * f};
}

TopView::TopView(const std::vector<Vector3>& points, double comp_width, double image_width, double image_height) {
  double x0 = 0.0, x1 = comp_width, z0 = 0.0, z1 = 0.0;
  for (const auto& p : points) {
    x0 = std::min(x0, p[0]);
    x1 = std::max(x1, p[0]);
    z0 = std::min(z0, p[2]);
    z1 = std::max(z1, p[2]);
  }
  const double margin = 0.1;
  // Widths and depths of at least 1 keep the scale finite when every point shares one depth.
  const double w = std::max(x1 - x0, 1.0), d = std::max(z1 - z0, 1.0);
  scale_ = std::min(image_width * (1 - 2 * margin) / w, image_height * (1 - 2 * margin) / d);
  ox_ = image_width / 2.0 - (x0 + x1) / 2.0 * scale_;
  oy_ = image_height / 2.0 + (z0 + z1) / 2.0 * scale_;
}

} // namespace svhost
