// Wavecrest's ranges by hertz and level in scenarios: "range1":
// "hz=40-120,levels=0.2-0.9" (the grammar of `svhost keys --range`) in an
// effect's "params" or as a "set" action's "param" and "value".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

// The parameter values a range text sets: the range made active, its corner
// points on the effect's layer selecting exactly those bands and levels, and
// its type, falloff and output interval where the text gives them. Empty
// when `key` is not "range1", "range2" or "range3" of a Wavecrest effect or
// `value` is not a text. Throws ScenarioError at `path` for a text the
// grammar refuses.
std::vector<std::pair<size_t, nlohmann::json>> RangeTextValues(const EffectInstance& fx, const std::string& key,
                                                               const nlohmann::json& value, const std::string& path);

} // namespace svhost
