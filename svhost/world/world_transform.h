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
#include <vector>

#include "matrix4.h"
#include "project/model.h"

namespace svhost {

class ExpressionEngine;

// Each transform stream's value after its expression.
using TransformValues = std::map<std::string, std::vector<double>>;

TransformValues EvaluateTransform(ExpressionEngine& engine, Layer& layer, double comp_seconds);

Matrix4 LocalMatrix(const TransformValues& values, bool three_d);

// The world matrix; a parent chain that loops (which the host refuses to
// build) stops after a few thousand steps.
Matrix4 WorldMatrix(ExpressionEngine& engine, Layer& layer, double comp_seconds);

} // namespace svhost
