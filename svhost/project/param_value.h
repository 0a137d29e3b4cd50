// Parameter values as users read them in project.json: sliders as numbers
// (fixed sliders converted from 16.16), popups and checkboxes as integers,
// points as [x, y] in layer pixels, layer parameters as the layer's ID.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "model.h"

namespace svhost {

nlohmann::json ParamValueToJson(const PF_ParamDef& def, A_long layer_id);
nlohmann::json KeyframeValueToJson(const PF_ParamDef& def, const std::vector<double>& value);

} // namespace svhost
