/*
 * Turns a layer's evaluated transform streams into its local matrix, then chains those matrices up
 * the parent links into a world matrix. EvaluateTransform asks the expression engine for each
 * transform stream the layer has, at one time. LocalMatrix reads those values and uses defaults
 * for streams that are absent. WorldMatrices::Of caches results by layer address, so within one
 * WorldMatrices object each layer's local matrix is computed at most once.
 */
#include "world_transform.h"

#include <unordered_set>

#include "expr/engine.h"

namespace svhost {

namespace {

double At(const TransformValues& v, const char* stream, size_t i, double fallback) {
  auto it = v.find(stream);
  // A missing stream or a vector too short for i gives the fallback. For example, a two-element
  // position read at index 2 returns 0.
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
  // z is 0 for 2D layers, which cancels both position z here and anchor-point z below.
  Matrix4 m = Translate(At(v, "position", 0, 0), At(v, "position", 1, 0), z * At(v, "position", 2, 0));
  if (three_d) {
    m = Multiply(m, RotateZ(At(v, "orientation", 2, 0)));
    m = Multiply(m, RotateY(At(v, "orientation", 1, 0)));
    m = Multiply(m, RotateX(At(v, "orientation", 0, 0)));
  }
  // The Z rotation applies in both 2D and 3D, after orientation in 3D.
  m = Multiply(m, RotateZ(At(v, "rotationZ", 0, 0)));
  if (three_d) {
    m = Multiply(m, RotateY(At(v, "rotationY", 0, 0)));
    m = Multiply(m, RotateX(At(v, "rotationX", 0, 0)));
  }
  // Scale is in percent with a default of 100, so a missing stream gives a factor of 1. A 2D layer
  // always keeps a z factor of 1.
  m = Multiply(m, ScaleBy(At(v, "scale", 0, 100) / 100.0, At(v, "scale", 1, 100) / 100.0,
                          three_d ? At(v, "scale", 2, 100) / 100.0 : 1.0));
  // This factor acts on a point first: it moves the anchor point to the origin, so after scaling
  // and rotation the anchor lands on position.
  return Multiply(m,
                  Translate(-At(v, "anchorPoint", 0, 0), -At(v, "anchorPoint", 1, 0), -z * At(v, "anchorPoint", 2, 0)));
}

const Matrix4& WorldMatrices::Of(Layer& layer) {
  if (const auto it = known_.find(&layer); it != known_.end()) return it->second;
  // The layers from this one up to the first whose matrix is known (or the
  // top of the chain), then their matrices from the top down.
  std::vector<Layer*> chain;
  std::unordered_set<const Layer*> on_chain;
  // The walk stops at a null parent, at a layer already cached, or when insert fails because the
  // layer was already met in this walk.
  for (Layer* l = &layer; l && !known_.count(l) && on_chain.insert(l).second; l = l->parent) chain.push_back(l);
  // The walk is replayed top-down, so each layer's parent is cached before the layer needs it.
  for (auto l = chain.rbegin(); l != chain.rend(); ++l) {
    Matrix4 m = LocalMatrix(EvaluateTransform(engine_, **l, seconds_), (*l)->flags.threeD);
    // With no cached parent (top of the chain, or the link that closes a loop), the local matrix
    // stands alone as the world matrix.
    if (const auto parent = known_.find((*l)->parent); parent != known_.end()) m = Multiply(parent->second, m);
    known_.emplace(*l, m);
  }
  // The returned reference stays valid across later emplaces, because unordered_map does not move
  // its elements on rehash.
  return known_.at(&layer);
}

Matrix4 WorldMatrix(ExpressionEngine& engine, Layer& layer, double comp_seconds) {
  // The cache is a temporary, so the matrix is copied out into the return value before the
  // temporary is destroyed.
  return WorldMatrices(engine, comp_seconds).Of(layer);
}

} // namespace svhost
