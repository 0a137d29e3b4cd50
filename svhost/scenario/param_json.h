// Parameter values as users write them in scenarios: sliders as numbers
// (fixed sliders converted to 16.16), popups and checkboxes as integers,
// points as [x, y] in layer pixels, layer parameters as a layer name.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

// Writes `value` into a copy of the parameter's definition. Returns "" or the
// reason the value is refused (wrong kind, outside the valid range, unknown
// layer). Layer parameters resolve names through `project`.
std::string ParamFromJson(const nlohmann::json& value, const ParamState& param, const Project& project,
                          PF_ParamDef* out, A_long* layer_id);

} // namespace svhost
