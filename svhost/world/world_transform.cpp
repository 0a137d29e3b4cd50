#include "world_transform.h"

#include "expr/engine.h"

namespace svhost {

namespace {

constexpr size_t kMaxParents = 4096; // a chain that loops (the host refuses to make one) stops here

double At(const TransformValues& v, const char* stream, size_t i, double fallback) {
  auto it = v.find(stream);
  return it != v.end() && i < it->second.size() ? it->second[i] : fallback;
}

} // namespace

TransformValues EvaluateTransform(ExpressionEngine& engine, Layer& layer, double comp_seconds) {
  TransformValues values;
  for (const auto& name : TransformStreamNames())
    if (layer.transform.count(name)) values[name] = engine.Value(StreamRef::Transform(layer, name), comp_seconds);
  return values;
}

Matrix4 LocalMatrix(const TransformValues& v, bool three_d) {
  const double z = three_d ? 1.0 : 0.0; // 2D layers keep z at 0
  Matrix4 m = Translate(At(v, "position", 0, 0), At(v, "position", 1, 0), z * At(v, "position", 2, 0));
  if (three_d) {
    m = Multiply(m, RotateZ(At(v, "orientation", 2, 0)));
    m = Multiply(m, RotateY(At(v, "orientation", 1, 0)));
    m = Multiply(m, RotateX(At(v, "orientation", 0, 0)));
  }
  m = Multiply(m, RotateZ(At(v, "rotationZ", 0, 0)));
  if (three_d) {
    m = Multiply(m, RotateY(At(v, "rotationY", 0, 0)));
    m = Multiply(m, RotateX(At(v, "rotationX", 0, 0)));
  }
  m = Multiply(m, ScaleBy(At(v, "scale", 0, 100) / 100.0, At(v, "scale", 1, 100) / 100.0,
                          three_d ? At(v, "scale", 2, 100) / 100.0 : 1.0));
  return Multiply(m,
                  Translate(-At(v, "anchorPoint", 0, 0), -At(v, "anchorPoint", 1, 0), -z * At(v, "anchorPoint", 2, 0)));
}

Matrix4 WorldMatrix(ExpressionEngine& engine, Layer& layer, double comp_seconds) {
  Matrix4 m = LocalMatrix(EvaluateTransform(engine, layer, comp_seconds), layer.flags.threeD);
  size_t steps = 0;
  for (Layer* p = layer.parent; p && steps < kMaxParents; p = p->parent, ++steps)
    m = Multiply(LocalMatrix(EvaluateTransform(engine, *p, comp_seconds), p->flags.threeD), m);
  return m;
}

} // namespace svhost
