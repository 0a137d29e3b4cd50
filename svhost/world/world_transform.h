// Where a layer is in the composition at a moment: its transform streams
// after their expressions, its local matrix and its world matrix through the
// parent chain.
//
// local = translate(position) · orientation (Z · Y · X) · rotateZ · rotateY ·
//         rotateX · scale(scale / 100) · translate(−anchor point)
// world = parent's world · local
//
// A 2D layer uses only its Z rotation and keeps z at 0 (position, anchor
// point and scale in z are left out).
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "matrix4.h"
#include "project/model.h"

namespace svhost {

class ExpressionEngine;

// Each transform stream's value after its expression.
using TransformValues = std::map<std::string, std::vector<double>>;

TransformValues EvaluateTransform(ExpressionEngine& engine, Layer& layer, double comp_seconds);

Matrix4 LocalMatrix(const TransformValues& values, bool three_d);

// The world matrices of the layers at one moment, each layer's computed
// once: a layer's is its parent's (known, or computed first) times its own
// local matrix, so N layers cost N local matrices however long their parent
// chains. A chain that loops (which the host refuses to build) ends where it
// meets itself.
class WorldMatrices {
 public:
  WorldMatrices(ExpressionEngine& engine, double comp_seconds) : engine_(engine), seconds_(comp_seconds) {}
  const Matrix4& Of(Layer& layer);

 private:
  ExpressionEngine& engine_;
  double seconds_;
  std::unordered_map<const Layer*, Matrix4> known_;
};

// The world matrix of one layer (through WorldMatrices).
Matrix4 WorldMatrix(ExpressionEngine& engine, Layer& layer, double comp_seconds);

} // namespace svhost
