// Points between a layer's own pixels and its composition, through the
// layer's 2-D transform (anchor point, scale, Z rotation, position) and those
// of its parents, at a moment of the composition.
#pragma once

#include "model.h"

namespace svhost {

struct Point2 {
  double x = 0.0, y = 0.0;
};

// Layer pixels to composition pixels at `comp_seconds`.
Point2 LayerToComp(const Layer& layer, double comp_seconds, Point2 p);

// Composition pixels to layer pixels; false (and `p` unchanged) when a scale
// of the chain is zero, so that no layer point maps there.
bool CompToLayer(const Layer& layer, double comp_seconds, Point2* p);

} // namespace svhost
