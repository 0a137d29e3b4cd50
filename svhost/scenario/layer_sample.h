// One layer at one moment, as the "sample" action records it (and as tests
// read a layer's place after changing the project in-process).
#pragma once

#include "project/model.h"

namespace svhost {

class ExpressionEngine;
class WorldMatrices;

// The layer at composition time `t` (seconds): each transform stream after
// its expression, the world matrix and where the anchor point lands. The
// engine's remembered values must be current (ForgetValues after a change).
LayerSample SampleLayer(ExpressionEngine& engine, Layer& layer, double t);
// The same with the world matrices of that time, shared by the layers
// sampled then (`worlds` was made for time `t`).
LayerSample SampleLayer(ExpressionEngine& engine, WorldMatrices& worlds, Layer& layer, double t);

} // namespace svhost
