/*
 * Implements the in-memory project's lookups and edits: keyframe lists kept sorted by time and
 * read by linear interpolation, layer creation with a default transform and flags chosen from the
 * source's kind, and linear searches over items and layers. Stream::ValueAt returns the static
 * value until the stream has keyframes.
 */
#include "model.h"

#include <algorithm>

namespace svhost {

void SetKeyframe(std::vector<Keyframe>& keys, const Keyframe& key) {
  const double at = TimeToSeconds(key.time);
  for (auto& k : keys) {
    // Times are compared exactly by cross-multiplying in 64 bits, so 15/30 and 1/2 are the same
    // moment; a match keeps its time and takes only the new value.
    if (int64_t(k.time.value) * int64_t(key.time.scale) == int64_t(key.time.value) * int64_t(k.time.scale)) {
      k.value = key.value;
      return;
    }
  }
  // Otherwise the key goes before the first one strictly later, keeping the list sorted: a new key
  // at 1 s lands between keys at 0 s and 2 s.
  auto pos = std::find_if(keys.begin(), keys.end(), [&](const Keyframe& k) { return TimeToSeconds(k.time) > at; });
  keys.insert(pos, key);
}

std::vector<double> KeyframedValue(const std::vector<Keyframe>& keys, double seconds, bool interpolate) {
  // The list must be non-empty, since front() is read without a check.
  if (seconds <= TimeToSeconds(keys.front().time)) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const double t1 = TimeToSeconds(keys[i].time);
    if (seconds < t1) {
      const double t0 = TimeToSeconds(keys[i - 1].time);
      if (!interpolate) return keys[i - 1].value;
      std::vector<double> v = keys[i - 1].value;
      // With 10 at 1 s and 20 at 3 s, reading at 2 s gives f = 0.5 and a value of 15.
      const double f = (seconds - t0) / (t1 - t0);
      // Only components present in both keys blend; any extra ones keep the earlier key's value.
      for (size_t k = 0; k < v.size() && k < keys[i].value.size(); ++k) v[k] += (keys[i].value[k] - v[k]) * f;
      return v;
    }
  }
  return keys.back().value;
}

std::vector<double> Stream::ValueAt(double seconds) const {
  return keyframes.empty() ? value : KeyframedValue(keyframes, seconds, true);
}

std::string Layer::DisplayName() const {
  // The layer's own name is used when set, and also, empty, when there is no source to fall back
  // on.
  if (!name.empty() || !source) return name;
  return source->id;
}

Item* Project::FindItem(const std::string& id) const {
  for (const auto& item : items)
    if (item->id == id) return item.get();
  return nullptr;
}

Layer* Project::FindLayer(const std::string& name) const {
  for (const auto& comp : comps)
    for (const auto& layer : comp->layers)
      if (layer->DisplayName() == name) return layer.get();
  return nullptr;
}

Layer* Project::FindLayerById(A_long id) const {
  for (const auto& comp : comps)
    for (const auto& layer : comp->layers)
      if (layer->id == id) return layer.get();
  return nullptr;
}

Layer* Project::AddLayer(Comp& comp, Item* source, const std::string& name, size_t index) {
  auto layer = std::make_unique<Layer>();
  layer->id = nextLayerId++;
  layer->name = name;
  layer->source = source;
  layer->comp = &comp;
  layer->offset = A_Time{0, A_u_long(comp.rate.num)};
  // Audio items and sourceless layers size the default transform by the composition, so their
  // anchor sits at its centre.
  A_long w = source && source->kind != Item::Kind::Audio ? source->width : comp.width;
  A_long h = source && source->kind != Item::Kind::Audio ? source->height : comp.height;
  layer->transform = DefaultTransform(comp, w, h);
  // Audio turns video off, every other source turns audio off and null items also set the null
  // flag; a sourceless layer keeps both on.
  if (source && source->kind == Item::Kind::Audio) layer->flags.video = false;
  if (source && source->kind != Item::Kind::Audio) layer->flags.audio = false;
  if (source && source->kind == Item::Kind::Null) layer->flags.null = true;
  Layer* raw = layer.get();
  // An index past the end clamps to the bottom of the stack.
  index = std::min(index, comp.layers.size());
  comp.layers.insert(comp.layers.begin() + index, std::move(layer));
  return raw;
}

const std::vector<std::string>& TransformStreamNames() {
  static const std::vector<std::string> names = {"anchorPoint", "position",  "scale",     "orientation",
                                                 "rotationX",   "rotationY", "rotationZ", "opacity"};
  return names;
}

// A 100 x 100 source in a 1920 x 1080 composition gets anchor (50, 50, 0) and position (960, 540,
// 0), putting its centre on the composition's centre.
TransformStreams DefaultTransform(const Comp& comp, A_long width, A_long height) {
  // In the order of TransformStreams::Names().
  return TransformStreams({{{width / 2.0, height / 2.0, 0.0},           // anchorPoint
                            {100.0},                                    // opacity
                            {0.0, 0.0, 0.0},                            // orientation
                            {comp.width / 2.0, comp.height / 2.0, 0.0}, // position
                            {0.0},                                      // rotationX
                            {0.0},                                      // rotationY
                            {0.0},                                      // rotationZ
                            {100.0, 100.0, 100.0}}});                   // scale
}

} // namespace svhost
