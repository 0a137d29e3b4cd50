/*
 * Converts between a stream's slot number and its StreamRef, and tells how many of a stream's
 * values expressions see. RefFromSlot and SlotOf are inverses: slots below kParamSlots index the
 * transform names, and larger ones encode an effect and parameter. DimsOf and Shown trim a 2D
 * layer's spatial streams to two values. LayerWithId and LayerIndexOf find layers by id and by
 * their 1-based position.
 */
#include "stream_slots.h"

#include <algorithm>
#include <stdexcept>

#include "project/param_numbers.h"

namespace svhost {

// For example, slot 73731 is 65536 + 8195, so it resolves to effect 2 (8195 / 4096) and parameter
// 3 (8195 % 4096).
StreamRef RefFromSlot(Layer& layer, int slot) {
  if (slot < kParamSlots) return StreamRef::Transform(layer, TransformStreamNames().at(size_t(slot)));
  const int p = slot - kParamSlots;
  return StreamRef::Param(layer, size_t(p / kParamsPerEffect), size_t(p % kParamsPerEffect));
}

int SlotOf(const StreamRef& s) {
  // An empty transform name marks an effect parameter.
  if (s.transform.empty()) return kParamSlots + int(s.effect) * kParamsPerEffect + int(s.param);
  const auto& names = TransformStreamNames();
  // Unknown names fall through to the throw.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == s.transform) return int(i);
  throw std::invalid_argument("a layer has no stream \"" + s.transform + "\"");
}

namespace {

bool SpatialOf2D(const StreamRef& s) {
  return !s.layer->flags.threeD &&
         (s.transform == "position" || s.transform == "scale" || s.transform == "anchorPoint");
}

} // namespace

std::vector<double> Shown(Layer& layer, int slot, std::vector<double> v) {
  // Only longer values are cut; shorter ones are returned unpadded.
  const size_t dims = DimsOf(RefFromSlot(layer, slot));
  if (v.size() > dims) v.resize(dims);
  return v;
}

size_t DimsOf(const StreamRef& s) {
  if (!s.transform.empty()) {
    // at() throws std::out_of_range for a stream or parameter the layer lacks.
    const size_t n = s.layer->transform.at(s.transform).value.size();
    return SpatialOf2D(s) ? std::min<size_t>(n, 2) : n;
  }
  const ParamState& p = s.layer->effects.at(s.effect)->params.at(s.param);
  return ParamNumbers(p.def, p.layerId).size();
}

Layer& LayerWithId(Comp& current, const std::vector<Comp*>& others, A_long id) {
  // The current composition is searched first, so its layer wins when another composition holds
  // the same id.
  for (auto& l : current.layers)
    if (l->id == id) return *l;
  for (Comp* comp : others)
    for (auto& l : comp->layers)
      if (l->id == id) return *l;
  throw std::runtime_error("the layer is no longer in the composition");
}

int LayerIndexOf(const Layer& layer) {
  const auto& list = layer.comp->layers;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &layer) return int(i) + 1;
  return 0;
}

} // namespace svhost
