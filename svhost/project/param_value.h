// Parameter values as users write them in scenarios and read them in
// project.json: sliders as numbers (fixed sliders converted from 16.16),
// popups and checkboxes as integers, points as [x, y] in layer pixels, layer
// parameters as a layer name (in) and the layer's ID (out).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "model.h"

namespace svhost {

// Writes `value` into a copy of the parameter's definition. Returns "" or the
// reason the value is refused (wrong kind, outside the valid range, unknown
// layer). Layer parameters resolve names through `project`.
std::string ParamFromJson(const nlohmann::json& value, const ParamState& param, const Project& project,
                          PF_ParamDef* out, A_long* layer_id);

nlohmann::json ParamValueToJson(const PF_ParamDef& def, A_long layer_id);
nlohmann::json KeyframeValueToJson(const PF_ParamDef& def, const std::vector<double>& value);

} // namespace svhost
