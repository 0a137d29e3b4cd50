// A stream as one number (its slot), and how many values expressions see of
// it: shared by the expression engines and their natives.
#pragma once

#include <vector>

#include "engine.h"

namespace svhost {

// A stream as one number: a transform stream's index in
// TransformStreamNames(), or kParamSlots + effect * kParamsPerEffect + parameter.
constexpr int kParamSlots = 1 << 16;
constexpr int kParamsPerEffect = 1 << 12;

StreamRef RefFromSlot(Layer& layer, int slot);
int SlotOf(const StreamRef& s);
// The number of values expressions see of a stream: 2 for a 2D layer's
// anchor point, position and scale (their z is the host's own), else all.
size_t DimsOf(const StreamRef& s);
// A stream's numbers as expressions see them (cut to DimsOf).
std::vector<double> Shown(Layer& layer, int slot, std::vector<double> v);

// A layer by its id: in `current` first, then in `others` (the compositions
// expressions have named).
Layer& LayerWithId(Comp& current, const std::vector<Comp*>& others, A_long id);
// A layer's 1-based index in its composition, 0 when it is not there.
int LayerIndexOf(const Layer& layer);

} // namespace svhost
