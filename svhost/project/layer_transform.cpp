/*
 * Maps points between a layer's pixels and composition pixels. The layer's anchor point, scale, Z
 * rotation and position at a moment are read into a Transform2, and then the parent chain is
 * walked: LayerToComp applies the layer's transform and then its parent's, while CompToLayer
 * undoes the parents first and the layer last.
 */
#include "layer_transform.h"

#include <cmath>

namespace svhost {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The layer's 2-D transform at a moment: comp = R(rotation) * ((p - anchor) * scale) + position,
// rotation clockwise on screen (y points down).
struct Transform2 {
  double anchorX, anchorY, scaleX, scaleY, cosR, sinR, positionX, positionY;
};

// Component i of the stream's value at that time; a missing stream or a shorter value gives the
// fallback, so scale defaults to 100 percent.
double Component(const Layer& layer, const char* stream, size_t i, double seconds, double fallback) {
  auto it = layer.transform.find(stream);
  if (it == layer.transform.end()) return fallback;
  const std::vector<double> v = it->second.ValueAt(seconds);
  return i < v.size() ? v[i] : fallback;
}

Transform2 TransformAt(const Layer& layer, double comp_seconds) {
  // A layer with a 2 s offset, read at composition time 5 s, samples its streams at 3 s.
  const double t = comp_seconds - TimeToSeconds(layer.offset); // streams are keyed in layer time
  const double angle = Component(layer, "rotationZ", 0, t, 0.0) * kPi / 180.0;
  return Transform2{Component(layer, "anchorPoint", 0, t, 0.0),
                    Component(layer, "anchorPoint", 1, t, 0.0),
                    Component(layer, "scale", 0, t, 100.0) / 100.0,
                    Component(layer, "scale", 1, t, 100.0) / 100.0,
                    std::cos(angle),
                    std::sin(angle),
                    Component(layer, "position", 0, t, 0.0),
                    Component(layer, "position", 1, t, 0.0)};
}

} // namespace

Point2 LayerToComp(const Layer& layer, double comp_seconds, Point2 p) {
  const Transform2 m = TransformAt(layer, comp_seconds);
  const double x = (p.x - m.anchorX) * m.scaleX;
  const double y = (p.y - m.anchorY) * m.scaleY;
  Point2 out{x * m.cosR - y * m.sinR + m.positionX, x * m.sinR + y * m.cosR + m.positionY};
  return layer.parent ? LayerToComp(*layer.parent, comp_seconds, out) : out;
}

bool CompToLayer(const Layer& layer, double comp_seconds, Point2* p) {
  Point2 q = *p;
  if (layer.parent && !CompToLayer(*layer.parent, comp_seconds, &q)) return false;
  const Transform2 m = TransformAt(layer, comp_seconds);
  if (m.scaleX == 0.0 || m.scaleY == 0.0) return false;
  const double x = q.x - m.positionX;
  const double y = q.y - m.positionY;
  *p = Point2{(x * m.cosR + y * m.sinR) / m.scaleX + m.anchorX, (-x * m.sinR + y * m.cosR) / m.scaleY + m.anchorY};
  return true;
}

} // namespace svhost
