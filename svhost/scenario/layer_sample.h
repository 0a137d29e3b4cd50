// One layer at one moment, as the "sample" action records it (and as tests
// read a layer's place after changing the project in-process).
#pragma once

#include "project/model.h"

namespace svhost {

class ExpressionEngine;

// The layer at composition time `t` (seconds): each transform stream after
// its expression, the world matrix and where the anchor point lands. The
// engine's remembered values must be current (ForgetValues after a change).
LayerSample SampleLayer(ExpressionEngine& engine, Layer& layer, double t);

} // namespace svhost
