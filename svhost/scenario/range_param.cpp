/*
 * Expands a Wavecrest range text into (parameter index, JSON value) pairs. The caller claims and
 * sets these pairs as if each had been written on its own. An empty result means the key is not a
 * range text, and the caller treats it as an ordinary parameter.
 */
#include "scenario/range_param.h"

#include "host/host.h"
#include "keys/range_spec.h"
#include "project/param_names.h"
#include "scenario/scenario.h"

namespace svhost {

using nlohmann::json;

std::vector<std::pair<size_t, json>> RangeTextValues(const EffectInstance& fx, const std::string& key,
                                                     const json& value, const std::string& path) {
  const std::string match_name = fx.plugin->MatchName();
  // Only the "sv Wavecrest" match name and a string value take this path; a number or object for
  // "range1" returns empty.
  if (match_name != "sv Wavecrest" || !value.is_string()) return {};
  int range = 0;
  // Only the exact keys "range1" to "range3" are recognised; "range4" returns empty.
  for (int r = 1; r <= 3; ++r)
    if (key == "range" + std::to_string(r)) range = r;
  if (range == 0) return {};
  RangeSpec spec;
  try {
    spec = ParseRangeSpec(value.get<std::string>(), "\"" + value.get<std::string>() + "\"");
  } catch (const KeysError& e) {
    // Grammar errors from the keys parser become ScenarioError at the key's path.
    throw ScenarioError(path, e.what());
  }
  if (spec.levelsAuto)
    throw ScenarioError(path, "levels=auto measures the song: svhost keys does; a scenario gives the levels", value);
  const Layer& layer = *fx.layer;
  // The source's size is used when both sides are positive; otherwise, as for a source of 0 by 0
  // or no source, the composition's size is used.
  A_long width = layer.source ? layer.source->width : 0, height = layer.source ? layer.source->height : 0;
  if (width <= 0 || height <= 0) width = layer.comp->width, height = layer.comp->height;
  const Corners c = CornersFor(spec, int(width), int(height));
  const std::string prefix = "range" + std::to_string(range);
  std::vector<std::pair<size_t, json>> values;
  auto set = [&](const char* field, const json& v) {
    // Indices are found by name: for "range2", the field "CornerA" looks up "range2CornerA".
    values.emplace_back(size_t(ParamIndexNamed(match_name, prefix + field)), v);
  };
  set("Active", 1);
  set("CornerA", json::array({c.xA, c.yA}));
  set("CornerB", json::array({c.xB, c.yB}));
  if (spec.Gives("type")) set("Type", spec.type);
  if (spec.Gives("falloff")) {
    set("Falloff", spec.falloff);
    // A falloff time is set only for falloff 2 or 3, and custom Min and Max only for preset 6.
    if (spec.falloff == 2 || spec.falloff == 3) set("FalloffTime", spec.falloffTime);
  }
  if (spec.Gives("out")) {
    set("Preset", spec.preset);
    if (spec.preset == 6) {
      set("Min", spec.customMin);
      set("Max", spec.customMax);
    }
  }
  return values;
}

} // namespace svhost
