/*
 * Reads a layer's transform object into streams the layer already has, and refuses any other name.
 * A fixed list of stream names decides whether a value is a number or a vector. Vectors are always
 * stored with three components, and every number is bounded to ±1e9. A plain value sets the static
 * value; an object sets keyframes only.
 */
#include "transform_loader.h"

#include "json_check.h"

namespace svhost {

namespace {

bool IsVectorStream(const std::string& name) {
  return name == "anchorPoint" || name == "position" || name == "scale" || name == "orientation";
}

std::vector<double> ReadStreamValue(const nlohmann::json& v, const std::string& path, bool vector) {
  if (!vector) return {ReadNumber(v, path, -1e9, 1e9)};
  if (!v.is_array() || v.size() < 2 || v.size() > 3)
    throw ScenarioError(path, "this stream's value is [x, y] or [x, y, z]", v);
  // With two components given, z stays 0: [5, 6] is stored as [5, 6, 0].
  std::vector<double> out{0.0, 0.0, 0.0};
  for (size_t i = 0; i < v.size(); ++i) out[i] = ReadNumber(v[i], IndexPath(path, i), -1e9, 1e9);
  return out;
}

std::vector<Keyframe> ReadKeyframes(const nlohmann::json& v, const std::string& path, bool vector,
                                    const FrameRate& rate) {
  RequireArray(v, path);
  // An empty keyframe list is refused rather than clearing the stream's keyframes.
  if (v.empty()) throw ScenarioError(path, "give at least one keyframe", v);
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string kp = IndexPath(path, i);
    if (!v[i].is_array() || v[i].size() != 2) throw ScenarioError(kp, "a keyframe is [time, value]", v[i]);
    SetKeyframe(keys, Keyframe{ReadTime(v[i][0], IndexPath(kp, 0), rate, false),
                               ReadStreamValue(v[i][1], IndexPath(kp, 1), vector)});
  }
  return keys;
}

} // namespace

void LoadTransform(const nlohmann::json& spec, const std::string& path, Layer& layer) {
  RequireObject(spec, path);
  for (const auto& [name, value] : spec.items()) {
    const std::string sp = KeyPath(path, name);
    auto it = layer.transform.find(name);
    if (it == layer.transform.end())
      throw ScenarioError(sp, "not a transform stream (anchorPoint, position, scale, orientation, rotationX, "
                              "rotationY, rotationZ, opacity)");
    const bool vector = IsVectorStream(name);
    if (value.is_object()) {
      // The object form carries nothing but keyframes, and the static value is left as it was.
      CheckKeys(value, sp, {"keyframes"}, {"keyframes"});
      it->second.keyframes = ReadKeyframes(value["keyframes"], KeyPath(sp, "keyframes"), vector, layer.comp->rate);
    } else {
      it->second.value = ReadStreamValue(value, sp, vector);
    }
  }
}

} // namespace svhost
